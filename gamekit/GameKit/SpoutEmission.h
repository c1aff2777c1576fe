#pragma once

// What both games' spouts and emitters do alike: the emission accumulator
// that turns a rate into whole particles per step (the fraction carries
// over, also while nothing is queued), and the clearing of a spout's mouth
// before a new particle appears there.

#include "GameKit/FluidStep.h"

#include "Utilities/Vector2.h"

#include <utility>
#include <vector>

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

// Adds the percentage band of an outlet drawn with `probability` (0-1) to
// `bands`: the first is [0, p - 1], each later one [h + 1, h + 1 + p] after
// the previous high end h, p = (int)(probability x 100).
inline void appendPercentBand(std::vector<std::pair<int, int>>& bands, float probability)
{
    const int p = int(probability * 100.0f);
    if (bands.empty())
    {
        bands.emplace_back(0, p - 1);
    }
    else
    {
        const int h = bands.back().second;
        bands.emplace_back(h + 1, h + 1 + p);
    }
}

// The first band holding `draw` (low <= draw <= high), -1 for none.
inline int pickPercentBand(const std::vector<std::pair<int, int>>& bands, int draw)
{
    for (size_t i = 0; i < bands.size(); ++i)
    {
        if (draw >= bands[i].first && draw <= bands[i].second)
        {
            return int(i);
        }
    }
    return -1;
}

// Makes room for a drip at `p`: every recent particle (a ring of handles,
// newest first) nearer than sqrt(`reachSqr`) is moved straight away from p,
// with its previous position, to the distance `reach` + 0.001. At most three
// passes, stopping after one that moves nothing; stale handles are skipped.
template <class FluidsT, class Ring>
void clearDripSpawn(FluidsT& fluids, const Ring& recent, const Kestovar::Vector2& p, float reachSqr, float reach)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        bool moved = false;
        for (int k = 0; k < recent.mCount; ++k)
        {
            int index = recent.mHead - k;
            if (index < 0)
            {
                index += recent.mCapacity;
            }
            const auto& handle = recent.mData[index];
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
            const Kestovar::Vector2 push = d * (fastInvSqrt(q) * (reach - distance + 0.001f));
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
