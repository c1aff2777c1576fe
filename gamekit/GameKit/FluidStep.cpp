#include "GameKit/FluidStep.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace GameKit
{

using Kestovar::Logger;
using Kestovar::Vector2;

bool shapeFluidGrid(Grid& grid, const Kestovar::AABB& bounds, float h, long maxCells, const char* owner)
{
    const float extentX = std::fabs(bounds.mMax.x - bounds.mMin.x);
    const float extentY = std::fabs(bounds.mMax.y - bounds.mMin.y);
    const float columnsF = std::floor(extentX / h);
    const float rowsF = std::floor(extentY / h);
    if (!(h > 0.0f) || !std::isfinite(h) || !(columnsF * rowsF <= float(maxCells)))
    {
        Logger::printf("ZQJ", Logger::Error, "%s: H %g gives no usable neighbour grid; keeping the old one\n", owner,
                       double(h));
        return false;
    }
    // At least one cell per axis, so that every position has a cell.
    const int columns = std::max(1, static_cast<int>(columnsF));
    const int rows = std::max(1, static_cast<int>(rowsF));
    grid._setGridResolution(Vector2(bounds.mMin.x, bounds.mMax.y), bounds.mMax.x - bounds.mMin.x,
                            bounds.mMin.y - bounds.mMax.y, columns, rows);
    return true;
}

void buildNeighborLists(IndexGrid<NeighborList>& lists, int columns, int rows)
{
    lists.resize(columns, rows);
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            NeighborList& list = lists.at(x, y);
            list.mCount = 0;
            for (int cx = x - 1; cx <= x + 1; ++cx)
            {
                for (int cy = y - 1; cy <= y + 1; ++cy)
                {
                    if (cx >= 0 && cx < columns && cy >= 0 && cy < rows)
                    {
                        list.mCells[list.mCount++] = cx + cy * columns;
                    }
                }
            }
        }
    }
}

void removeFromCellList(IndexGrid<std::vector<ParticleDescription>>& cells, int cell, int type, int index)
{
    if (cell < 0 || cell >= cells.size())
    {
        return;
    }
    std::vector<ParticleDescription>& list = cells[cell];
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->mFluidType == type && it->mParticleIndex == index)
        {
            list.erase(it);
            return;
        }
    }
}

// A's position stays in a register through its run of pairs, so that a push
// sees every earlier one. A branch per pair decides whether it pushes:
// choosing the result by a bit mask instead would make every pair wait for
// the one before it (a push needs the position the last one left), which
// costs far more than the mispredicted branches.
void applyPairConstraints(const int* listA, const int* listB, unsigned count, const float* mass, Vector2* position,
                          float limit, float limitSqr, float resolution)
{
    for (unsigned n = 0; n < count;)
    {
        const int a = listA[n];
        Vector2 pa = position[a];
        const float massA = mass[a];
        for (; n < count && listA[n] == a; ++n)
        {
            const int b = listB[n];
            const Vector2 pb = position[b];
            const Vector2 diff = pb - pa;
            const float d2 = diff.lengthSquared();
            if (!(d2 < limitSqr))
            {
                continue;
            }
            const float bothMasses = massA + mass[b];
            if (!(bothMasses > 0.0f))
            {
                continue;
            }
            // The push along the normal, as a multiple of the difference
            // (the difference itself when the two nearly coincide). Only
            // the path through d and its inverse waits for the last push;
            // the share is worked out beside it.
            const float d = FluidsSimd::fastSqrtInPlace(d2);
            const float push = (limit - d) * resolution;
            const float inverse = d > 1e-8f ? 1.0f / d : 1.0f;
            const float share = mass[b] / bothMasses;
            pa -= diff * (push * share * inverse);
            position[b] = pb + diff * (push * (1.0f - share) * inverse);
        }
        position[a] = pa;
    }
}

void shiftHistory(Kestovar::FluidParticleSet& pool, int length)
{
    length = std::min(length, int(Kestovar::FluidParticle::HistoryLength));
    for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
    {
        Kestovar::FluidParticle& p = pool.mParticles[i];
        for (int n = length - 1; n > 0; --n)
        {
            p.history[n] = p.history[n - 1];
        }
        p.history[0] = p.position;
    }
}

} // namespace GameKit
