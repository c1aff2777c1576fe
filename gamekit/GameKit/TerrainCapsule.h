#pragma once

#include "GameKit/Grid.h"
#include "Utilities/AABB.h"

#include <algorithm>
#include <cmath>

namespace GameKit
{

// Visits the cells whose centre lies closer than `radius` to the segment
// a-b (a capsule), columns outer and rows inner, over the range of the two
// points' clamped cells widened by n = ceil(radius / larger cell side) and
// clamped to the grid. visit(cell, centre, axisPoint) gets each cell and the
// nearest point of the segment to its centre. Returns the box spanned by the
// centres of the range's first and last cells (invalid when nothing was
// visited because the radius is not a number).
template <class Visit>
Kestovar::AABB forEachCellInCapsule(const Grid& grid, const Kestovar::Vector2& a, const Kestovar::Vector2& b,
                                    float radius, Visit&& visit)
{
    Kestovar::AABB box;
    const GridCell ca = grid.getCellForPos(a);
    const GridCell cb = grid.getCellForPos(b);
    // No capsule reaches past the grid, however large its radius.
    const float reach = std::ceil(radius / std::max(grid.mCellWidthAbs, grid.mCellHeightAbs));
    if (std::isnan(reach))
    {
        return box;
    }
    const float most = float(grid.mCellsX + grid.mCellsY);
    const int n = int(std::clamp(reach, -most, most));
    const int x0 = std::max(0, std::min(ca.mX, cb.mX) - n);
    const int x1 = std::min(grid.mCellsX - 1, std::max(ca.mX, cb.mX) + n);
    const int y0 = std::max(0, std::min(ca.mY, cb.mY) - n);
    const int y1 = std::min(grid.mCellsY - 1, std::max(ca.mY, cb.mY) + n);
    box.expandToInclude(grid.getCellPos(GridCell{x0, y0}));
    box.expandToInclude(grid.getCellPos(GridCell{x1, y1}));

    const Kestovar::Vector2 d = b - a;
    const float length = d.length();
    const Kestovar::Vector2 u = length > 1e-8f ? d * (1.0f / length) : d;
    const float radiusSqr = radius * radius;
    for (int x = x0; x <= x1; ++x)
    {
        for (int y = y0; y <= y1; ++y)
        {
            const GridCell cell{x, y};
            const Kestovar::Vector2 p = grid.getCellPos(cell);
            const float t = std::clamp((p - a).dot(u), 0.0f, length);
            const Kestovar::Vector2 axisPoint = a + u * t;
            if ((p - axisPoint).lengthSquared() >= radiusSqr)
            {
                continue;
            }
            visit(cell, p, axisPoint);
        }
    }
    return box;
}

} // namespace GameKit
