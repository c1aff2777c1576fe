#pragma once

// The machinery of a particle fluid step that both games share: the
// bit-pattern roots, the neighbour grid and the per-cell particle lists, the
// pair pressure and viscosity terms, the minimum-distance constraints, the
// lonely-particle rule, the dispatch of contacts to their behaviours, the
// damped particles and the position history. Each game's Fluids keeps its
// own kinds, pair rules and passes and calls these.

#include "GameKit/FluidTypes.h"
#include "GameKit/FluidsSimd.h"
#include "GameKit/Grid.h"
#include "Graphics/Particles/FluidParticleSet.h"
#include "Utilities/AABB.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace GameKit
{

// The approximate root of a non-negative float: its bit pattern less the
// bits of 1.0, halved (arithmetic shift), plus the bits of 1.0.
inline float fastSqrt(float x)
{
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = ((bits - 0x3f800000) >> 1) + 0x3f800000;
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The bit-pattern inverse root with one Newton step.
inline float fastInvSqrt(float x)
{
    const float half = x * 0.5f;
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5f3759df - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y * (1.5f - half * y * y);
}

// The neighbour grid over `bounds` with cells of side `h`: floor(|extent| /
// h) cells per axis (at least one), origin at (min.x, max.y) and a negative
// height, so row 0 is the top row. Refuses (with a log line naming `owner`,
// and leaving the grid as it was) an h that is not a positive finite number
// or that would give more than `maxCells` cells.
bool shapeFluidGrid(Grid& grid, const Kestovar::AABB& bounds, float h, long maxCells, const char* owner);

// Fills each cell's list with the cells around it that lie inside the grid
// (itself included), as x + y * columns, visiting columns in the outer loop.
void buildNeighborLists(IndexGrid<NeighborList>& lists, int columns, int rows);

// The cell a coordinate offset falls in along one axis: truncated toward
// zero and clamped to [0, count - 1] (NaN gives 0).
inline int clampedCellOf(float offset, float cellSize, int count)
{
    const float cell = offset / cellSize;
    if (!(cell >= 1.0f))
    {
        return 0;
    }
    return cell < float(count) ? int(cell) : count - 1;
}

// Takes the handle of (type, index) out of a cell's list; a cell outside the
// lists or a handle not in it is left alone.
void removeFromCellList(IndexGrid<std::vector<ParticleDescription>>& cells, int cell, int type, int index);

// Files every live particle of the sets in the list of the cell holding it,
// type by type and slot by slot: a particle whose cell changed (or that has
// none, cellIndex -1) leaves its old list and is appended to the new one.
// `makeHandle(type, slot)` gives the handle stored.
template <typename MakeHandle>
void fileParticlesInCells(const Grid& grid, IndexGrid<std::vector<ParticleDescription>>& cells,
                          Kestovar::FluidParticleSet* const* sets, int setCount, MakeHandle makeHandle)
{
    const int columns = grid.mCellsX;
    const int rows = grid.mCellsY;
    const Kestovar::Vector2 origin = grid.mOrigin;
    const float cellWidth = grid.mCellWidth;
    const float cellHeight = grid.mCellHeight;
    for (int t = 0; t < setCount; ++t)
    {
        Kestovar::FluidParticleSet& pool = *sets[t];
        if (pool.mParticles.empty())
        {
            continue;
        }
        for (uint32_t i = 0; i <= pool.mHighestIndex; ++i)
        {
            Kestovar::FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            const int index = clampedCellOf(p.position.x - origin.x, cellWidth, columns) +
                              clampedCellOf(p.position.y - origin.y, cellHeight, rows) * columns;
            if (index != p.cellIndex)
            {
                removeFromCellList(cells, p.cellIndex, t, int(i));
                p.cellIndex = index;
                cells[index].push_back(makeHandle(t, int(i)));
            }
        }
    }
}

// The pressure of a pair, before halving: q k (density sum - 2 rest
// density) + q^2 k_near (near density sum). F is float or a lane vector.
template <typename F, typename S>
inline F pairPressure(F q, S stiffness, F densitySum, S twiceRestDensity, S nearStiffness, F nearDensitySum)
{
    return q * stiffness * (densitySum - twiceRestDensity) + q * q * nearStiffness * nearDensitySum;
}

// The viscous pull on one particle of a pair toward the pair's average
// velocity: (average - own velocity) q viscosity mass (0.5 / dt).
template <typename F, typename S>
inline F viscousPull(F towardAverage, F q, S viscosity, S mass, S halfOverDt)
{
    return towardAverage * q * viscosity * mass * halfOverDt;
}

// Pushes apart the pairs closer than `limit`, in list order, each push
// seeing the earlier ones: the positions move along their difference by
// (limit - r) x `resolution`, shared by mass (the heavier moves less).
// Pairs are named by index into `mass` and `position`; the pairs of one A
// come together. A pair whose masses add up to nothing does not push.
void applyPairConstraints(const int* listA, const int* listB, unsigned count, const float* mass,
                          Kestovar::Vector2* position, float limit, float limitSqr, float resolution);

// The lonely-particle rule of one kind: a particle's timer (its `lifetime`)
// restarts while its density exceeds `orphanDensity` or its squared speed
// exceeds `orphanSpeedSqr`, and otherwise grows by dt; `remove(slot)` is
// called once it reaches `orphanLifetime`. An orphan density above 999
// switches the rule off.
template <typename Remove>
void ageOrphans(Kestovar::FluidParticleSet& pool, float orphanDensity, float orphanSpeedSqr, float orphanLifetime,
                float dt, Remove remove)
{
    if (!(orphanDensity <= 999.0f) || pool.mParticles.empty())
    {
        return;
    }
    for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
    {
        Kestovar::FluidParticle& p = pool.mParticles[i];
        if (!p.alive)
        {
            continue;
        }
        if (p.density > orphanDensity || p.velocity.lengthSquared() > orphanSpeedSqr)
        {
            p.lifetime = 0.0f;
            continue;
        }
        p.lifetime += dt;
        if (p.lifetime >= orphanLifetime)
        {
            remove(int(i));
        }
    }
}

// Hands each behaviour's contacts of the step to its callback (behaviours
// in the order they were added), then empties its list. By index: a
// callback may register further behaviours.
template <typename Behavior>
void dispatchCollisionBehaviors(std::vector<std::unique_ptr<Behavior>>& behaviors)
{
    for (size_t n = 0; n < behaviors.size(); ++n)
    {
        CollisionBehavior& behavior = *behaviors[n];
        if (behavior.mRecords.empty())
        {
            continue;
        }
        if (behavior.mCallback)
        {
            behavior.mDispatch.mRecords.clear();
            behavior.mDispatch.mRecords.swap(behavior.mRecords);
            behavior.mCallback->invoke(&behavior.mDispatch);
        }
        behavior.mRecords.clear();
    }
}

// Scales the implied velocity of each damped particle by its factor and
// counts its steps down; an entry leaves the list when fewer than one step
// is left or when `isCurrent(handle)` says its particle is gone.
// `particleOf(handle)` gives the particle.
template <typename IsCurrent, typename ParticleOf>
void applyDampedParticles(std::list<DampedParticle>& damped, IsCurrent isCurrent, ParticleOf particleOf)
{
    for (auto it = damped.begin(); it != damped.end();)
    {
        if (!isCurrent(it->mParticle))
        {
            it = damped.erase(it);
            continue;
        }
        Kestovar::FluidParticle& p = particleOf(it->mParticle);
        p.previousPosition = p.position + (p.previousPosition - p.position) * it->mFactor;
        if (--it->mFramesLeft < 1)
        {
            it = damped.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Moves one fluid's particles a step (nothing when none is alive) and hands
// each slot up to the highest in use, with its place t in the size range,
// (density - densityMin) / densityRange, to sizeOf(particle, t). An empty
// range (NaN) gives 1 above densityMin and 0 otherwise.
template <typename SizeOf>
void stepAndSizeByDensity(Kestovar::FluidParticleSet& pool, float dt, float densityMin, float densityRange,
                          SizeOf sizeOf)
{
    if (pool.mLiveCount <= 0)
    {
        return;
    }
    pool.updateParticles(dt);
    for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
    {
        Kestovar::FluidParticle& p = pool.mParticles[i];
        float t = (p.density - densityMin) / densityRange;
        if (!(t == t))
        {
            t = p.density > densityMin ? 1.0f : 0.0f;
        }
        sizeOf(p, t);
    }
}

// Shifts the first `length` history positions of every slot up to the
// highest in use (the oldest drops out) and puts the position in front.
void shiftHistory(Kestovar::FluidParticleSet& pool, int length);

} // namespace GameKit
