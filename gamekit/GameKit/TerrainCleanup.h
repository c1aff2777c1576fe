#pragma once

#include "GameKit/Grid.h"
#include "GameKit/TerrainPolicy.h"

#include <algorithm>

// The preparation pass over a terrain block before it is meshed: shapes the
// fluids handle badly are eroded (closed pockets, one-cell tunnels, lone
// cells, sharp corners, lumps), then every cell's three edge masks are set.
// Both games run it over their own cell records; a record has the fields
// mMaterial, mCollisionStatus, mSmoothEdges, mOutlineEdges and mCollisionEdges.
namespace GameKit
{

// The edge mask of the cell (x, y) for a set of edge-making neighbour
// materials; a side at the border of the grid is never an edge.
template <class Cell>
int terrainEdgeValue(const IndexGrid<Cell>& cells, int x, int y, MaterialSet edgeMaking)
{
    int mask = 0;
    if (y > 0 && inSet(edgeMaking, cells.at(x, y - 1).mMaterial))
    {
        mask |= EDGE_UP;
    }
    if (x < cells.mWidth - 1 && inSet(edgeMaking, cells.at(x + 1, y).mMaterial))
    {
        mask |= EDGE_RIGHT;
    }
    if (y < cells.mHeight - 1 && inSet(edgeMaking, cells.at(x, y + 1).mMaterial))
    {
        mask |= EDGE_DOWN;
    }
    if (x > 0 && inSet(edgeMaking, cells.at(x - 1, y).mMaterial))
    {
        mask |= EDGE_LEFT;
    }
    return mask;
}

// The cell one step in an edge direction.
inline GridCell stepCell(const GridCell& cell, int direction)
{
    switch (direction)
    {
        case EDGE_UP: return GridCell{cell.mX, cell.mY - 1};
        case EDGE_RIGHT: return GridCell{cell.mX + 1, cell.mY};
        case EDGE_DOWN: return GridCell{cell.mX, cell.mY + 1};
        default: return GridCell{cell.mX - 1, cell.mY};
    }
}

// One step of tunnel widening at `cell`, walking in `direction`: of the two
// side cells (A on the walker's left) the first solid soft one is cleared.
// True when both sides were solid, so the tunnel is one cell wide here.
template <class Cell, class ClearCell>
bool expandTerrainTunnel(const IndexGrid<Cell>& cells, const TerrainMaterialPolicy& policy, const GridCell& cell,
                         int direction, ClearCell&& clearCell)
{
    if (!inSet(policy.loose, cells.at(cell.mX, cell.mY).mMaterial))
    {
        return false;
    }
    GridCell first;
    GridCell second;
    switch (direction)
    {
        case EDGE_UP:
            first = GridCell{cell.mX - 1, cell.mY};
            second = GridCell{cell.mX + 1, cell.mY};
            break;
        case EDGE_DOWN:
            first = GridCell{cell.mX + 1, cell.mY};
            second = GridCell{cell.mX - 1, cell.mY};
            break;
        case EDGE_RIGHT:
            first = GridCell{cell.mX, cell.mY - 1};
            second = GridCell{cell.mX, cell.mY + 1};
            break;
        default:
            first = GridCell{cell.mX, cell.mY + 1};
            second = GridCell{cell.mX, cell.mY - 1};
            break;
    }
    const auto materialOf = [&](const GridCell& c) {
        const bool inside = c.mX >= 0 && c.mY >= 0 && c.mX < cells.mWidth && c.mY < cells.mHeight;
        return inside ? int(cells.at(c.mX, c.mY).mMaterial) : -1;
    };
    const int a = materialOf(first);
    const int b = materialOf(second);
    const bool firstSolid = a >= 0 && !inSet(policy.loose, a);
    const bool secondSolid = b >= 0 && !inSet(policy.loose, b);
    if (firstSolid && a == policy.softMaterial)
    {
        clearCell(first);
    }
    else if (secondSolid && b == policy.softMaterial)
    {
        clearCell(second);
    }
    return firstSolid && secondSolid;
}

// The preparation pass over the cells from..to (both included, clamped to
// the grid), columns outer and rows inner. `clearCell(GridCell)` empties a
// cell the way its world does (decorations, fields, redraw flags);
// `edgeCell(Cell&)` is called on every cell of the edge pass before its masks
// are set.
template <class Cell, class ClearCell, class EdgeCell>
void cleanUpTerrain(IndexGrid<Cell>& cells, const TerrainMaterialPolicy& policy, GridCell from, GridCell to,
                    ClearCell&& clearCell, EdgeCell&& edgeCell)
{
    const int columns = cells.mWidth;
    const int rows = cells.mHeight;
    from.mX = std::max(from.mX, 0);
    from.mY = std::max(from.mY, 0);
    to.mX = std::min(to.mX, columns - 1);
    to.mY = std::min(to.mY, rows - 1);

    const auto material = [&cells](int x, int y) { return int(cells.at(x, y).mMaterial); };
    const auto inside = [columns, rows](int x, int y) { return x >= 0 && y >= 0 && x < columns && y < rows; };
    const auto loose = [&policy](int m) { return inSet(policy.loose, m); };
    const auto pattern = [&](int x, int y) {
        int p = 0;
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                if ((dx != 0 || dy != 0) && inside(x + dx, y + dy) && material(x + dx, y + dy) != 0)
                {
                    p += kNeighbourWeights[(dy + 1) * 3 + dx + 1];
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

    // Removing a cell can change what its neighbours should be, so after each
    // removal the scan steps back and looks at them again.
    int x = from.mX;
    int y = from.mY;
    while (x <= to.mX)
    {
        while (y <= to.mY)
        {
            bool stepBack = false;
            const int m = material(x, y);
            if (inSet(policy.lonely, m))
            {
                if (!hasNeighbourOf(x, y, m))
                {
                    clearCell(GridCell{x, y});
                }
            }
            else if (m != 0)
            {
                if (x > 0 && y > 0 && x < columns - 1 && y < rows - 1)
                {
                    const int p = pattern(x, y);
                    bool remove = false;
                    if (inSet(policy.cornerRules, m))
                    {
                        if (p == 11 && x > 1 && y > 1)
                        {
                            remove = !(loose(material(x, y - 2)) && loose(material(x - 2, y)));
                        }
                        else if (p == 22 && x < columns - 2 && y > 1)
                        {
                            remove = !(loose(material(x + 2, y)) && loose(material(x, y - 2)));
                        }
                        else if (p == 104 && x > 1 && y < rows - 2)
                        {
                            remove = !(loose(material(x - 2, y)) && loose(material(x, y + 2)));
                        }
                        else if (p == 208)
                        {
                            remove = true;
                            if (m == policy.softMaterial && x < columns - 2 && y < rows - 2 &&
                                pattern(x + 1, y) == 104 && pattern(x, y + 1) == 22 && pattern(x + 1, y + 1) == 11)
                            {
                                clearCell(GridCell{x + 1, y});
                                clearCell(GridCell{x, y + 1});
                                clearCell(GridCell{x + 1, y + 1});
                            }
                        }
                    }
                    if (inSet(policy.rockClass, m) && terrainEdgeValue(cells, x, y, policy.rockClass) == 0)
                    {
                        remove = true;
                    }
                    if (remove || kErosionTable.remove[p])
                    {
                        clearCell(GridCell{x, y});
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
                if (inside(x, y - 1) && inSet(policy.openSides, material(x, y - 1)))
                {
                    ++open;
                    direction = EDGE_UP;
                    up = true;
                }
                if (inside(x, y + 1) && inSet(policy.openSides, material(x, y + 1)))
                {
                    ++open;
                    direction = EDGE_DOWN;
                    down = true;
                }
                if (inside(x - 1, y) && inSet(policy.openSides, material(x - 1, y)))
                {
                    ++open;
                    direction = EDGE_LEFT;
                    left = true;
                }
                if (inside(x + 1, y) && inSet(policy.openSides, material(x + 1, y)))
                {
                    ++open;
                    direction = EDGE_RIGHT;
                    right = true;
                }
                if (open == 0)
                {
                    // A closed pocket opens up to 3 x 3.
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        for (int dy = -1; dy <= 1; ++dy)
                        {
                            if (inside(x + dx, y + dy) && material(x + dx, y + dy) == policy.softMaterial)
                            {
                                clearCell(GridCell{x + dx, y + dy});
                                stepBack = true;
                            }
                        }
                    }
                }
                else if (open == 2)
                {
                    direction = up && down ? EDGE_UP : (left && right ? EDGE_LEFT : 0);
                }
                if ((open == 1 || open == 2) && direction != 0)
                {
                    // Widen a one-cell tunnel along its length.
                    GridCell cell{x, y};
                    while (expandTerrainTunnel(cells, policy, cell, direction, clearCell))
                    {
                        cell = stepCell(cell, direction);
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
            Cell& info = cells.at(x, y);
            edgeCell(info);
            const int m = info.mMaterial;
            if (m < 0 || m >= TerrainMaterialPolicy::MAX_MATERIALS)
            {
                info.mSmoothEdges = 0;
                info.mOutlineEdges = 0;
                info.mCollisionEdges = 0;
                continue;
            }
            info.mSmoothEdges = uint8_t(terrainEdgeValue(cells, x, y, policy.edges[EDGE_SMOOTHING][m]));
            info.mOutlineEdges = uint8_t(terrainEdgeValue(cells, x, y, policy.edges[EDGE_OUTLINE][m]));
            info.mCollisionEdges = uint8_t(terrainEdgeValue(cells, x, y, policy.edges[EDGE_COLLISION][m]));
        }
    }
}

} // namespace GameKit
