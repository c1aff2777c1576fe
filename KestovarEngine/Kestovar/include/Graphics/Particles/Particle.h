#pragma once

#include "Graphics/Particles/BaseParticle.h"
#include "Utilities/Vector2.h"

#include <cstdint>

namespace Kestovar
{

// An effect particle: the physical record plus what drawing needs. Its size
// grows from startSize to the apex `size` until apexStartTime, holds until
// apexEndTime, then moves toward endSize until it dies; its colour fades in
// over fadeInTime and out over the last fadeOutTime seconds.
struct Particle : BaseParticle
{
    // Drawing offset from the position; it turns with the particle.
    Vector2 offset;
    Vector2 startSize;
    Vector2 endSize;
    // Degrees.
    float angle = 0.0f;
    // The lifetime given at birth; -1 for a particle that never expires.
    float initialLifetime = -1.0f;
    // Degrees added to the angle on every update (not per second).
    float omega = 0.0f;
    float fadeOutTime = 0.1f;
    float fadeInTime = 0.0f;
    int32_t textureIndex = 0;
    float apexStartTime = 0.0f;
    float apexEndTime = 0.0f;
    // Growth follows a sine ease-out, shrinking a one-minus-cosine ease-in.
    bool easeGrowth = false;
    bool easeShrink = false;
};

} // namespace Kestovar
