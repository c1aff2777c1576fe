// Terrain queries: nearest cells by material or collision status, the first
// cell of a material along a path, the material at or near a position, and
// the ray cast against objects and terrain.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"

#include "Interactive/InteractiveObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::Vector2;

namespace
{

// Rounds half away from zero for positive values: the integer part, plus one
// when the fraction is at least 0.5.
int roundCoordinate(float v)
{
    // int() drops the fraction, so 2.4 leaves 0.4 and stays 2, while 2.5 leaves exactly 0.5 and
    // becomes 3.
    const int whole = int(v);
    return v - float(whole) >= 0.5f ? whole + 1 : whole;
}

} // namespace

// Compares each candidate's collision status with the wanted one through ringSearch. The caller's
// radius is only a request, cut down to the edge search limit. Without a grid the input cell comes
// back unchanged, so getting the same cell back does not prove that it has the status.
GridCell World::_getClosestGridCellFromColStatus(const GridCell& cell, int radius, int status) const
{
    if (!mGrid)
    {
        return cell;
    }
    const int limit = std::min(radius, GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS);
    return GameKit::ringSearch(mGrid->mCellsX, mGrid->mCellsY, cell, limit,
                               [&](int x, int y) { return mMaterialInfo->at(x, y).mCollisionStatus == status; });
}

// Works like the collision status search, but compares materials and has a radius limit of its
// own.
GridCell World::_getClosestGridCell(const GridCell& cell, int radius, int material) const
{
    if (!mGrid)
    {
        return cell;
    }
    const int limit = std::min(radius, GRID_NEAREST_SEARCH_MAX_RADIUS);
    return GameKit::ringSearch(mGrid->mCellsX, mGrid->mCellsY, cell, limit,
                               [&](int x, int y) { return mMaterialInfo->at(x, y).mMaterial == material; });
}

// Samples the straight line at steps of one cell length, beginning with `from` itself, and returns
// the first sample of the material. From (0,0) to (3,4) the length is 5, and step 2 gives 1.2 and
// 1.6, which round to (1,2). `from` also comes back when nothing matches, so a caller that must
// tell the two apart has to check its material.
GridCell World::_getClosestGridCellAlongPath(const GridCell& from, const GridCell& to, int material) const
{
    // Equal cells must leave here: their distance is zero and the loop divides by it.
    if (!mGrid || from == to)
    {
        return from;
    }
    const Vector2 d(float(to.mX - from.mX), float(to.mY - from.mY));
    const float length = d.length();
    const int steps = std::min(int(length), GRID_NEAREST_SEARCH_MAX_PATH_LENGTH);
    for (int t = 0; t <= steps; ++t)
    {
        const float f = float(t) / length;
        const GridCell p{roundCoordinate(float(from.mX) + d.x * f), roundCoordinate(float(from.mY) + d.y * f)};
        // The ends may lie outside the grid, so the bounds test has to come before the lookup.
        if (isInsideGrid(p.mX, p.mY) && mMaterialInfo->at(p.mX, p.mY).mMaterial == material)
        {
            return p;
        }
    }
    return from;
}

int World::getMaterialForPosition(const Vector2& position) const
{
    if (!mGrid)
    {
        return MT_EMPTY;
    }
    const GridCell cell = mGrid->getCellForPos(position);
    return mMaterialInfo->at(cell.mX, cell.mY).mMaterial;
}

// Tests a square block of cells around the position, not a true circle, so a match in a corner
// counts too. With cells 2 by 2 and a radius of 5, n is 3 and the block is 7 by 7 cells.
bool World::_isMaterialInCircle(const Vector2& position, float radius, int material) const
{
    // Written as a negated comparison so that a NaN radius is turned away together with zero.
    if (!mGrid || !(radius * radius > 0.0f))
    {
        return false;
    }
    const GridCell c = mGrid->getCellForPos(position);
    const int n = int(std::ceil(radius / std::max(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs)));
    // Clamping to the grid keeps the lookups below in range near the border.
    const int x0 = std::max(c.mX - n, 0);
    const int x1 = std::min(c.mX + n, mGrid->mCellsX - 1);
    const int y0 = std::max(c.mY - n, 0);
    const int y1 = std::min(c.mY + n, mGrid->mCellsY - 1);
    for (int x = x0; x <= x1; ++x)
    {
        for (int y = y0; y <= y1; ++y)
        {
            if (mMaterialInfo->at(x, y).mMaterial == material)
            {
                return true;
            }
        }
    }
    return false;
}

// Finds the nearest object first, then walks the terrain only as far as that object's hit point;
// terrain in front of it replaces the object. When nothing is hit, the point stays at `to` and the
// distance at slightly more than the ray's length.
bool World::raycast(const Vector2& from, const Vector2& to, float minimumTerrainDistance,
                    SharedPtr<Kestovar::Callback> objectFilter, std::vector<MaterialType>& passThrough,
                    RaycastResults& results)
{
    results.mObject = nullptr;
    results.mHitMaterial = MT_EMPTY;
    results.mPoint = to;
    // The extra 0.01 lets an object hit exactly at `to` pass the strict comparison with `best`.
    results.mDistance = (to - from).length() + 0.01f;
    float best = results.mDistance;
    Kestovar::AABB rayBox(from, from);
    rayBox.expandToInclude(to);

    for (InteractiveObject* object : mObjects)
    {
        if (objectFilter)
        {
            // Made afresh for each object, so a skip set for one does not carry over to the next.
            RaycastFilterParameters filter;
            filter.mObject = object;
            objectFilter->invoke(&filter);
            if (filter.mSkip)
            {
                continue;
            }
        }
        float distance = 0.0f;
        Vector2 point;
        // The box test is the cheap one and goes first; distance and point are used only after
        // rayIntersect reports a hit.
        if (object->mBounds.intersects(rayBox) && object->rayIntersect(from, to, distance, point) && distance < best)
        {
            results.mObject = object;
            results.mPoint = point;
            best = distance;
        }
    }

    if (mGrid)
    {
        const GridCell c0 = mGrid->getCellForPos(from);
        const GridCell c1 = mGrid->getCellForPos(results.mPoint);
        const int dx = c1.mX - c0.mX;
        const int dy = c1.mY - c0.mY;
        // One step per cell along the longer axis. From (2,2) to (6,4) n is 4 and the cells are
        // (2,2), (3,2), (4,3) and (5,3); the end cell is not sampled. When both ends share a cell,
        // n is 0 and the loop, with its division, does not run.
        const int n = std::max(std::abs(dx), std::abs(dy));
        for (int s = 0; s < n; ++s)
        {
            const GridCell cell{int(float(c0.mX) + float(s) * float(dx) / float(n)),
                                int(float(c0.mY) + float(s) * float(dy) / float(n))};
            const int material = mMaterialInfo->at(cell.mX, cell.mY).mMaterial;
            if (material == MT_EMPTY ||
                std::find(passThrough.begin(), passThrough.end(), MaterialType(material)) != passThrough.end())
            {
                continue;
            }
            const Vector2 centre = mGrid->getCellPos(cell);
            const float distance = (centre - from).length();
            // Terrain distance is measured to the cell's centre. A cell nearer than the minimum
            // does not end the walk; later cells are still tried.
            if (distance < best && distance >= minimumTerrainDistance)
            {
                results.mObject = nullptr;
                results.mHitMaterial = material;
                results.mPoint = centre;
                results.mDistance = distance;
                return true;
            }
        }
    }

    if (results.mObject != nullptr)
    {
        // While objects were compared only `best` was updated, so the distance is stored here.
        results.mDistance = best;
        return true;
    }
    return false;
}

} // namespace Ondrel
