#pragma once

#include "Graphics/Particles/BaseParticle.h"

#include <cstdint>

namespace Kestovar
{

// A fluid particle: the base record plus a short position history and the
// per-particle slots the game's fluid simulation owns.
struct FluidParticle : BaseParticle
{
    static constexpr int HistoryLength = 8;

    // Past positions, newest at index 0. Filled with the position on add;
    // owners shift the entries they use once per frame.
    Vector2 history[HistoryLength];
    // Simulation-owned; the colour-mapping writers interpolate by it.
    float density = 0.0f;
    float nearDensity = 0.0f;
    // Signed; the three-colour writer picks a colour by its sign.
    float temperature = 0.0f;
    // Blend factor toward a third colour (clamped to [0, 1] when drawn).
    float mixAmount = 0.0f;
    // Every writer draws only the particles whose subType equals its argument.
    int32_t subType = 0;
    // Simulation-owned neighbour-grid cell; -1 until the simulation files
    // the particle into a cell.
    int32_t cellIndex = 0;
};

} // namespace Kestovar
