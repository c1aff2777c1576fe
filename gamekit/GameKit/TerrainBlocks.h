#pragma once

#include "GameKit/Grid.h"

// The terrain's blocks of 32 x 32 cells, re-meshed when flagged, and the
// searches over the cells both games make.
namespace GameKit
{

// Cells per block side: 1 << TERRAIN_BLOCK_SHIFT.
inline constexpr int TERRAIN_BLOCK_SHIFT = 5;
// A change closer than this many cells to a block's edge re-meshes the
// neighbouring block too (its strips reach into this block).
inline constexpr int TERRAIN_BLOCK_MARGIN = 11;

// Flags the block of the cell and, when the cell lies within the margin of a
// block edge, the neighbouring blocks across it (diagonals included). Cells
// outside the block grid flag nothing.
void flagTerrainBlocksForCell(IndexGrid<int>& dirty, const GridCell& cell);

// The nearest cell around `cell` for which match(x, y) holds, by rings 1 to
// limit - 1: each ring row by row from the top, each row from the centre
// column outward, right before left. Cells outside the grid are skipped; the
// cell itself comes back when nothing matches (also for a limit below 2).
template <class Match>
GridCell ringSearch(int columns, int rows, const GridCell& cell, int limit, Match&& match)
{
    const auto test = [&](int x, int y) { return x >= 0 && y >= 0 && x < columns && y < rows && match(x, y); };
    for (int k = 1; k < limit; ++k)
    {
        for (int dy = -k; dy <= k; ++dy)
        {
            const bool edgeRow = dy == -k || dy == k;
            for (int dx = edgeRow ? 0 : k; dx <= k; ++dx)
            {
                const int y = cell.mY + dy;
                if (test(cell.mX + dx, y))
                {
                    return GridCell{cell.mX + dx, y};
                }
                if (dx > 0 && test(cell.mX - dx, y))
                {
                    return GridCell{cell.mX - dx, y};
                }
            }
        }
    }
    return cell;
}

} // namespace GameKit
