#pragma once

// What both games' spouts and emitters do alike: the emission accumulator
// that turns a rate into whole particles per step (the fraction carries
// over, also while nothing is queued), and the clearing of a spout's mouth
// before a new particle appears there.

#include "GameKit/FluidStep.h"

#include "Utilities/Vector2.h"

namespace GameKit
{

// Adds rate x dt to the accumulator and takes its whole part out: the number
// of particles owed in this step.
inline int takeWholeParticles(float& accumulator, float rate, float dt)
{
    accumulator += rate * dt;
    const int owed = int(accumulator);
    accumulator -= float(owed);
    return owed;
}

// Moves every one of the `count` recent particles (handles of the game's
// fluids) that lies within sqrt(`reachSqr`) of the spawn point `p` straight
// away from it, together with its previous position, by its distance plus
// 0.001. Passes repeat, at most three, until one moves nothing. Handles
// whose slot was freed or reused since are skipped.
template <class FluidsT, class Handle>
void clearSpoutMouth(FluidsT& fluids, const Handle* recent, int count, const Kestovar::Vector2& p, float reachSqr)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        bool moved = false;
        for (int i = 0; i < count; ++i)
        {
            const Handle& handle = recent[i];
            if (!fluids.isParticleCurrent(handle))
            {
                continue;
            }
            auto& particle = fluids.getParticlesForFluid(handle.mFluidType)->mParticles[size_t(handle.mParticleIndex)];
            const Kestovar::Vector2 d = particle.position - p;
            const float q = d.x * d.x + d.y * d.y;
            if (!(q < reachSqr) || q <= 0.0f)
            {
                continue;
            }
            const float distance = fastSqrt(q);
            const Kestovar::Vector2 direction = d * fastInvSqrt(q);
            const Kestovar::Vector2 push = direction * (distance + 0.001f);
            particle.position += push;
            particle.previousPosition += push;
            moved = true;
        }
        if (!moved)
        {
            break;
        }
    }
}

} // namespace GameKit
