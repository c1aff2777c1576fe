// Collision data of the terrain, per visibility block: the clean-up of shapes
// the fluids handle badly, the cells' edge masks, the collision segments along
// the smoothed outlines and the links from solid cells to their nearest edge.

#include "World/World.h"

#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;

namespace
{

bool isOpen(int material)
{
    return isOpenMaterial(material);
}

// An open side for the tunnel and pinhole rules: empty or algae.
bool isOpenSide(int material)
{
    return material == MT_EMPTY || material == MT_ALGAE;
}

GridCell stepCell(const GridCell& cell, int direction)
{
    switch (direction)
    {
        case World::DIR_UP: return GridCell{cell.mX, cell.mY - 1};
        case World::DIR_RIGHT: return GridCell{cell.mX + 1, cell.mY};
        case World::DIR_DOWN: return GridCell{cell.mX, cell.mY + 1};
        default: return GridCell{cell.mX - 1, cell.mY};
    }
}

} // namespace

template <class E>
int World::_getGridEdgeValue(int x, int y) const
{
    const int columns = mGrid->mCellsX;
    const int rows = mGrid->mCellsY;
    const int c = mMaterialInfo->at(x, y).mMaterial;
    int mask = 0;
    if (y > 0 && E::edge(mMaterialInfo->at(x, y - 1).mMaterial, c))
    {
        mask |= DIR_UP;
    }
    if (x < columns - 1 && E::edge(mMaterialInfo->at(x + 1, y).mMaterial, c))
    {
        mask |= DIR_RIGHT;
    }
    if (y < rows - 1 && E::edge(mMaterialInfo->at(x, y + 1).mMaterial, c))
    {
        mask |= DIR_DOWN;
    }
    if (x > 0 && E::edge(mMaterialInfo->at(x - 1, y).mMaterial, c))
    {
        mask |= DIR_LEFT;
    }
    return mask;
}

template int World::_getGridEdgeValue<ConsiderEdgeDirt>(int, int) const;
template int World::_getGridEdgeValue<ConsiderEdgeCollision>(int, int) const;
template int World::_getGridEdgeValue<ConsiderEdgeRockSmoothing>(int, int) const;
template int World::_getGridEdgeValue<ConsiderEdgeRockOutline>(int, int) const;
template int World::_getGridEdgeValue<ConsiderEdgeDefault>(int, int) const;
template int World::_getGridEdgeValue<ConsiderEdgeEmpty>(int, int) const;
template int World::_getGridEdgeValue<ConsiderEdgeSameRock>(int, int) const;

void World::calculateCollisionForGrid(std::vector<PositionTextureVert>&, std::vector<PositionColorVert>&,
                                      const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const GridCell from{block.mX * blockCells, block.mY * blockCells};
    const GridCell to{std::min(mGrid->mCellsX, from.mX + blockCells), std::min(mGrid->mCellsY, from.mY + blockCells)};
    _calculateCollisionGrid(from, to);
}

void World::_calculateCollisionGrid(GridCell from, GridCell to)
{
    const int columns = mGrid->mCellsX;
    const int rows = mGrid->mCellsY;
    from.mX = std::max(from.mX, 0);
    from.mY = std::max(from.mY, 0);
    to.mX = std::min(to.mX, columns - 1);
    to.mY = std::min(to.mY, rows - 1);

    const auto material = [this](int x, int y) { return int(mMaterialInfo->at(x, y).mMaterial); };
    const auto inside = [columns, rows](int x, int y) { return x >= 0 && y >= 0 && x < columns && y < rows; };
    // The sum of the neighbour bits of the cell's solid (non-empty) neighbours.
    const auto pattern = [&](int x, int y) {
        int p = 0;
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                if ((dx != 0 || dy != 0) && inside(x + dx, y + dy) && material(x + dx, y + dy) != MT_EMPTY)
                {
                    p += mNeighbourBits[size_t((dy + 1) * 3 + dx + 1)];
                }
            }
        }
        return p;
    };
    const auto hasNeighbourOf = [&](int x, int y, int m) {
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                if ((dx != 0 || dy != 0) && inside(x + dx, y + dy) && material(x + dx, y + dy) == m)
                {
                    return true;
                }
            }
        }
        return false;
    };

    // Clean-up. Removing a cell can change what its neighbours should be, so
    // after each removal the scan steps back and looks at them again.
    int x = from.mX;
    int y = from.mY;
    while (x <= to.mX)
    {
        while (y <= to.mY)
        {
            bool stepBack = false;
            const int m = material(x, y);
            if (m == MT_COAL || m == MT_ALGAE)
            {
                if (!hasNeighbourOf(x, y, m))
                {
                    _clearCell(GridCell{x, y});
                }
            }
            else if (m != MT_EMPTY)
            {
                if (x > 0 && y > 0 && x < columns - 1 && y < rows - 1)
                {
                    const int p = pattern(x, y);
                    bool remove = false;
                    if (m >= MT_DIRT && m <= MT_ROCK_SHADOW)
                    {
                        if (p == 11 && x > 1 && y > 1)
                        {
                            remove = !(isOpen(material(x, y - 2)) && isOpen(material(x - 2, y)));
                        }
                        else if (p == 22 && x < columns - 2 && y > 1)
                        {
                            remove = !(isOpen(material(x + 2, y)) && isOpen(material(x, y - 2)));
                        }
                        else if (p == 104 && x > 1 && y < rows - 2)
                        {
                            remove = !(isOpen(material(x - 2, y)) && isOpen(material(x, y + 2)));
                        }
                        else if (p == 208)
                        {
                            remove = true;
                            if (m == MT_DIRT && x < columns - 2 && y < rows - 2 && pattern(x + 1, y) == 104 &&
                                pattern(x, y + 1) == 22 && pattern(x + 1, y + 1) == 11)
                            {
                                _clearCell(GridCell{x + 1, y});
                                _clearCell(GridCell{x, y + 1});
                                _clearCell(GridCell{x + 1, y + 1});
                            }
                        }
                        if (m != MT_DIRT && _getGridEdgeValue<ConsiderEdgeSameRock>(x, y) == 0)
                        {
                            remove = true;
                        }
                    }
                    if (remove || mSmoothingMasks.count(p) != 0)
                    {
                        _clearCell(GridCell{x, y});
                        stepBack = true;
                    }
                }
            }
            else
            {
                int open = 0;
                int direction = 0;
                bool up = false;
                bool down = false;
                bool left = false;
                bool right = false;
                if (inside(x, y - 1) && isOpenSide(material(x, y - 1)))
                {
                    ++open;
                    direction = DIR_UP;
                    up = true;
                }
                if (inside(x, y + 1) && isOpenSide(material(x, y + 1)))
                {
                    ++open;
                    direction = DIR_DOWN;
                    down = true;
                }
                if (inside(x - 1, y) && isOpenSide(material(x - 1, y)))
                {
                    ++open;
                    direction = DIR_LEFT;
                    left = true;
                }
                if (inside(x + 1, y) && isOpenSide(material(x + 1, y)))
                {
                    ++open;
                    direction = DIR_RIGHT;
                    right = true;
                }
                if (open == 0)
                {
                    // A pinhole: open it up to 3 x 3.
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        for (int dy = -1; dy <= 1; ++dy)
                        {
                            if (inside(x + dx, y + dy) && material(x + dx, y + dy) == MT_DIRT)
                            {
                                _clearCell(GridCell{x + dx, y + dy});
                                stepBack = true;
                            }
                        }
                    }
                }
                else if (open == 2)
                {
                    direction = up && down ? DIR_UP : (left && right ? DIR_LEFT : 0);
                }
                if ((open == 1 || open == 2) && direction != 0)
                {
                    // Widen a one-cell tunnel along its length.
                    GridCell cell{x, y};
                    Direction walk = Direction(direction);
                    while (_expandTunnel(cell, walk, columns, rows))
                    {
                        cell = stepCell(cell, walk);
                        if (cell.mX < from.mX || cell.mX >= to.mX || cell.mY < from.mY || cell.mY >= to.mY)
                        {
                            break;
                        }
                    }
                }
            }
            if (stepBack)
            {
                x = x < 2 ? x : x - 2;
                y = y < 2 ? y + 1 : y - 1;
                continue;
            }
            ++y;
        }
        ++x;
        y = from.mY;
    }

    // Edge masks.
    for (x = from.mX; x <= to.mX; ++x)
    {
        for (y = from.mY; y <= to.mY; ++y)
        {
            MaterialInfo& info = mMaterialInfo->at(x, y);
            info.mCollisionLayers = 3;
            switch (info.mMaterial)
            {
                case MT_DIRT:
                    info.mSmoothEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeDirt>(x, y));
                    info.mOutlineEdges = info.mSmoothEdges;
                    info.mCollisionEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeCollision>(x, y));
                    break;
                case MT_ROCK:
                case MT_ROCK_HILIGHT:
                case MT_ROCK_SHADOW:
                    info.mSmoothEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeRockSmoothing>(x, y));
                    info.mOutlineEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeRockOutline>(x, y));
                    info.mCollisionEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeCollision>(x, y));
                    break;
                case MT_ALGAE:
                case MT_COAL:
                    info.mSmoothEdges = 0;
                    info.mOutlineEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeEmpty>(x, y));
                    info.mCollisionEdges = 0;
                    break;
                case MT_ROOM:
                    info.mSmoothEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeDefault>(x, y));
                    info.mOutlineEdges = info.mSmoothEdges;
                    info.mCollisionEdges = uint8_t(_getGridEdgeValue<ConsiderEdgeCollision>(x, y));
                    break;
                default:
                    info.mSmoothEdges = 0;
                    info.mOutlineEdges = 0;
                    info.mCollisionEdges = 0;
                    break;
            }
        }
    }
}

bool World::_expandTunnel(GridCell& cell, Direction& direction, int columns, int rows)
{
    if (!isOpen(mMaterialInfo->at(cell.mX, cell.mY).mMaterial))
    {
        return false;
    }
    GridCell first;
    GridCell second;
    switch (direction)
    {
        case DIR_UP:
            first = GridCell{cell.mX - 1, cell.mY};
            second = GridCell{cell.mX + 1, cell.mY};
            break;
        case DIR_DOWN:
            first = GridCell{cell.mX + 1, cell.mY};
            second = GridCell{cell.mX - 1, cell.mY};
            break;
        case DIR_RIGHT:
            first = GridCell{cell.mX, cell.mY - 1};
            second = GridCell{cell.mX, cell.mY + 1};
            break;
        default:
            first = GridCell{cell.mX, cell.mY + 1};
            second = GridCell{cell.mX, cell.mY - 1};
            break;
    }
    const auto materialOf = [&](const GridCell& c) {
        const bool inside = c.mX >= 0 && c.mY >= 0 && c.mX < columns && c.mY < rows;
        return inside ? int(mMaterialInfo->at(c.mX, c.mY).mMaterial) : -1;
    };
    const int a = materialOf(first);
    const int b = materialOf(second);
    const bool firstSolid = a >= 0 && !isOpen(a);
    const bool secondSolid = b >= 0 && !isOpen(b);
    if (firstSolid && a == MT_DIRT)
    {
        _clearCell(first);
    }
    else if (secondSolid && b == MT_DIRT)
    {
        _clearCell(second);
    }
    return firstSolid && secondSolid;
}

void World::createCollisionForGrid(std::vector<PositionTextureVert>& fill, std::vector<PositionColorVert>& edge,
                                   const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const GridCell from{block.mX * blockCells, block.mY * blockCells};
    const GridCell to{std::min(mGrid->mCellsX, from.mX + blockCells), std::min(mGrid->mCellsY, from.mY + blockCells)};
    _processSmoothingStrips(from, to, MT_DIRT, ConsiderSameAll(), ETF_COLLISION, fill, edge, 4, CL_TERRAIN, -1);
    _processSmoothingStrips(from, to, MT_ALGAE, ConsiderSameAlgae(), ETF_OUTLINE, fill, edge, 4, CL_ALGAE, -1);
}

void World::_considerOutlineForCollision(const GridCell& cell, const Vector2& start, const Vector2& end, const Vector2&,
                                         int layer)
{
    MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
    const uint8_t old = info.mCollisionStatus;
    info.mCollisionStatus = CS_EDGE;
    if (old == CS_EDGE)
    {
        // Of two segments the one whose middle passes closest to the cell
        // centre wins.
        const Vector2 centre = mGrid->getCellPos(cell);
        float tOld = 0.0f;
        float tNew = 0.0f;
        Kestovar::VectorTools::closestPointOnLineSegment(info.mSegmentStart, info.mSegmentEnd, centre, tOld);
        Kestovar::VectorTools::closestPointOnLineSegment(start, end, centre, tNew);
        if (std::fabs(0.5f - tOld) <= std::fabs(0.5f - tNew))
        {
            return;
        }
    }
    info.mSegmentStart = start;
    info.mSegmentEnd = end;
    info.mCollisionLayers = uint8_t(layer);
}

void World::_calculateClosestEdgeCellsForVisBlock(const GridCell& block)
{
    const int blockCells = 1 << VIS_BLOCK_SHIFT_SIZE;
    const int columns = mGrid->mCellsX;
    const int endX = std::min(columns, (block.mX + 1) * blockCells);
    const int endY = std::min(mGrid->mCellsY, (block.mY + 1) * blockCells);
    for (int y = block.mY * blockCells; y < endY; ++y)
    {
        for (int x = block.mX * blockCells; x < endX; ++x)
        {
            MaterialInfo& info = mMaterialInfo->at(x, y);
            if (info.mCollisionStatus != CS_SOLID)
            {
                continue;
            }
            const GridCell cell{x, y};
            const GridCell found = _getClosestGridCellFromColStatus(cell, GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS, CS_EDGE);
            info.mClosestEdgeIndex = found == cell ? -1 : found.mY * columns + found.mX;
        }
    }
}

} // namespace Ondrel
