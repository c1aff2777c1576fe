#pragma once

// Helpers for the effect particles the world adds: random values drawn from
// the level's random source and one way to add a particle.
//
// The order of the draws is part of a reproducible run: draw each value in a
// statement of its own (or through betweenVector), never two in one
// expression, whose order of evaluation the language leaves open.

#include "Graphics/Particles/ParticleSet.h"
#include "Utilities/Random.h"
#include "Utilities/Vector2.h"

namespace Ondrel
{
namespace WorldEffects
{

constexpr float kDegreesToRadians = 0.017453292f;

// A value from low to high in steps of (high - low) / 10000.
inline float between(float low, float high)
{
    return low + (high - low) * float(Kestovar::Random::global().next() % 10001) * 0.0001f;
}

// x from lowX to highX, then y from lowY to highY, in that order.
inline Kestovar::Vector2 betweenVector(float lowX, float highX, float lowY, float highY)
{
    const float x = between(lowX, highX);
    const float y = between(lowY, highY);
    return Kestovar::Vector2(x, y);
}

// A fresh rand() % 10001, as the emitters scale it.
inline float r10001()
{
    return float(Kestovar::Random::global().next() % 10001);
}

// True with even chance.
inline bool coin()
{
    return Kestovar::Random::global().next() % 2 == 0;
}

// A whole degree from 0 to 359.
inline float randomDegree()
{
    return float(Kestovar::Random::global().next() % 360);
}

// A whole number of degrees from low to low + spread - 1, in radians, with a
// random sign.
inline float randomSpin(int low, int spread)
{
    const float spin = float(Kestovar::Random::global().next() % spread + low) * kDegreesToRadians;
    return coin() ? -spin : spin;
}

// Adds a particle of mass `mass` at rest apart from its motion
// `position - previous` per step, its size fixed over its life unless the
// caller changes it; returns the particle, or null when the set is full.
// Settings a previous particle of the slot may have left are reset.
inline Kestovar::Particle* addEffect(Kestovar::ParticleSet& set, const Kestovar::Vector2& position,
                                     const Kestovar::Vector2& previous, float angle, const Kestovar::Vector2& size,
                                     float lifetime, float spin, int texture, float mass = 1.0f)
{
    int slot = -1;
    if (!set.addParticle(mass, position, previous, angle, size, Kestovar::Vector2::Zero, Kestovar::Vector2::Zero,
                         lifetime, spin, texture, slot))
    {
        return nullptr;
    }
    Kestovar::Particle& p = set.mParticles[size_t(slot)];
    p.offset = Kestovar::Vector2::Zero;
    p.startSize = size;
    p.fadeInTime = 0.0f;
    p.apexStartTime = 0.0f;
    p.apexEndTime = 0.0f;
    p.easeGrowth = false;
    p.easeShrink = false;
    return &p;
}

} // namespace WorldEffects
} // namespace Ondrel
