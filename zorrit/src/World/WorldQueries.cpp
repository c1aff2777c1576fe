// Terrain queries: the nearest cell of a material or collision status, the
// nearest edge cell of each inside cell, the ray cast and the material at a
// point; and the world's sound stop.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"

#include "GameKit/TerrainBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Vector2;

// Runs ringSearch around the cell with a material test as the predicate, looking no farther than
// the smaller of radius and GRID_NEAREST_SEARCH_MAX_RADIUS, so a larger request is quietly cut
// down. Without a grid the input cell comes back unchanged.
GridCell World::_getClosestGridCell(const GridCell& cell, int radius, int material) const
{
    if (!mGrid)
    {
        return cell;
    }
    return GameKit::ringSearch(mGrid->mCellsX, mGrid->mCellsY, cell, std::min(radius, GRID_NEAREST_SEARCH_MAX_RADIUS),
                               [&](int x, int y) { return mMaterialGrid->at(x, y).mMaterial == material; });
}

// Works like _getClosestGridCell but compares the collision status and has its own radius cap.
// _calculateClosestEdgeCellsForVisBlock relies on getting the input cell back when nothing
// matched.
GridCell World::_getClosestGridCellFromColStatus(const GridCell& cell, int radius, int status) const
{
    if (!mGrid)
    {
        return cell;
    }
    return GameKit::ringSearch(mGrid->mCellsX, mGrid->mCellsY, cell,
                               std::min(radius, GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS),
                               [&](int x, int y) { return mMaterialGrid->at(x, y).mCollisionStatus == status; });
}

// Fills mClosestEdgeIndex for one square block of cells. The search reaches past the block's
// borders, so the collision statuses of the surrounding cells must be up to date before this runs.
void World::_calculateClosestEdgeCellsForVisBlock(const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const int width = getColumns();
    // The ends are clipped because the last block of a row or column may be partial. With 8-cell
    // blocks and 20 columns, block 2 covers x 16 to 19 instead of running on to 23.
    const int endX = std::min(width, (block.mX + 1) * blockCells);
    const int endY = std::min(getRows(), (block.mY + 1) * blockCells);
    for (int y = block.mY * blockCells; y < endY; ++y)
    {
        for (int x = block.mX * blockCells; x < endX; ++x)
        {
            MaterialInfo& info = mMaterialGrid->at(x, y);
            // Other cells keep whatever index they had, so the index means something only while
            // the status is CS_INSIDE.
            if (info.mCollisionStatus != CS_INSIDE)
            {
                continue;
            }
            const GridCell cell{x, y};
            const GridCell found = _getClosestGridCellFromColStatus(cell, GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS, CS_EDGE);
            // The starting cell is inside, so it can't match CS_EDGE itself; getting it back means
            // no edge was in reach. Otherwise the cell is packed row by row: with width 100, cell
            // (7, 3) becomes 307.
            info.mClosestEdgeIndex = found == cell ? -1 : found.mY * width + found.mX;
        }
    }
}

// Returns true for an object or terrain hit. On a miss hitPosition is the end point and
// hitDistance is slightly more than the ray's length. minDistance holds back terrain cells only;
// objects are accepted at any distance.
bool World::raycast(const Vector2& start, const Vector2& end, float minDistance,
                    Kestovar::SharedPtr<Kestovar::Callback> filter, const std::vector<int>& ignored,
                    RaycastResults& result)
{
    result.hitObject = nullptr;
    result.hitMaterial = 0;
    result.hitPosition = end;
    // The extra 0.01 lets a hit right at the end pass the strict comparison with best: on a ray of
    // length 5, best starts at 5.01.
    result.hitDistance = (end - start).length() + 0.01f;
    float best = result.hitDistance;
    // The objects come first, each offered to the filter, then asked for its
    // own ray test when its box meets the ray's; the terrain is searched up
    // to the nearest object hit.
    const Kestovar::AABB rayBox(Vector2(std::min(start.x, end.x), std::min(start.y, end.y)),
                                Vector2(std::max(start.x, end.x), std::max(start.y, end.y)));
    for (InteractiveObject* object : mObjects)
    {
        if (filter)
        {
            RaycastFilterParameters parameters;
            parameters.mObject = object;
            filter->invoke(&parameters);
            if (parameters.mSkip)
            {
                continue;
            }
        }
        if (!object->mAABB.intersects(rayBox))
        {
            continue;
        }
        float distance = 0.0f;
        Vector2 hit;
        // The test writes into locals, so an object that is missed or lies farther away can't
        // disturb the hit already stored.
        Vector2 normal = result.hitNormal;
        if (object->rayIntersect(start, end, distance, hit, normal, true) && distance < best)
        {
            result.hitObject = object;
            result.hitPosition = hit;
            result.hitNormal = normal;
            best = distance;
        }
    }

    if (mGrid)
    {
        const GridCell c0 = mGrid->getCellForPosNoClip(start);
        // Uses the nearest object's hit position when there is one, so the walk doesn't go on
        // behind it. Neither end is clipped to the grid.
        const GridCell c1 = mGrid->getCellForPosNoClip(result.hitPosition);
        // The longer axis sets the number of steps, so that axis moves one cell a step. From (2,
        // 3) to (6, 5), n is 4 and the step (1, 0.5), visiting (2, 3), (3, 3), (4, 4) and (5, 4);
        // the last cell is not tested.
        const int n = std::max(std::abs(c1.mX - c0.mX), std::abs(c1.mY - c0.mY));
        if (n >= 1)
        {
            const Vector2 step(float(c1.mX - c0.mX) / float(n), float(c1.mY - c0.mY) / float(n));
            Vector2 position(float(c0.mX), float(c0.mY));
            for (int s = 0; s < n; ++s, position += step)
            {
                const GridCell cell{int(position.x), int(position.y)};
                // Skips instead of stopping, because a ray that starts outside the grid may still
                // enter it on a later step.
                if (!isInsideGrid(cell.mX, cell.mY))
                {
                    continue;
                }
                const int material = mMaterialGrid->at(cell.mX, cell.mY).mMaterial;
                if (material == MT_EMPTY || std::find(ignored.begin(), ignored.end(), material) != ignored.end())
                {
                    continue;
                }
                const Vector2 centre = mGrid->getCellPos(cell);
                const float d = (centre - start).length();
                // Distance is measured to the cell's centre, which can lie beyond an object hit
                // even when the cell is on the way to it; the object then stays the result.
                if (d >= minDistance && d < best)
                {
                    result.hitObject = nullptr;
                    result.hitMaterial = unsigned(material);
                    result.hitCell = cell;
                    result.hitPosition = centre;
                    result.hitDistance = d;
                    return true;
                }
            }
        }
    }
    if (result.hitObject != nullptr)
    {
        result.hitDistance = best;
        return true;
    }
    return false;
}

// Adapts the full ray cast to ObjectWorld's smaller result. Material and cell are dropped, so a
// terrain hit shows as true with a null mObject.
bool World::raycast(const Vector2& start, const Vector2& end, float minimumDistance,
                    const Kestovar::SharedPtr<Kestovar::Callback>& filter, const std::vector<int>& ignoredMaterials,
                    ObjectWorld::RaycastResults& results)
{
    RaycastResults hit;
    const bool found = raycast(start, end, minimumDistance, filter, ignoredMaterials, hit);
    results.mDistance = hit.hitDistance;
    results.mPoint = hit.hitPosition;
    results.mObject = hit.hitObject;
    return found;
}

int World::getMaterialForPosition(const Vector2& p) const
{
    if (!mGrid)
    {
        return MT_EMPTY;
    }
    // No bounds check follows, so the lookup depends on getCellForPos giving a cell inside the
    // grid.
    const GridCell cell = mGrid->getCellForPos(p);
    return mMaterialGrid->at(cell.mX, cell.mY).mMaterial;
}

// Stops the instances but keeps the pointers, so they remain available afterwards; empty slots are
// skipped.
void World::stopSounds()
{
    const auto stop = [](const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& sound) {
        if (sound)
        {
            sound->stop();
        }
    };
    stop(mDigSound);
    for (size_t i = 0; i < mSpoutSounds.size(); ++i)
    {
        // The timers are indexed alongside the sounds, so mSpoutSoundTimers must be at least as
        // long as mSpoutSounds.
        mSpoutSoundTimers[i] = 0.0f;
        stop(mSpoutSounds[i]);
    }
    for (const auto& sound : mFanSounds)
    {
        stop(sound);
    }
    for (const auto& sound : mRaySounds)
    {
        stop(sound);
    }
    stop(mVacuumSound);
    stop(mSwitchSound);
}

} // namespace Zorrit
