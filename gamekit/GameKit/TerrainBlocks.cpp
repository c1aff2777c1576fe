/*
 * Sets flags in the block grid around a changed cell and never clears one, so the flags of several
 * changes add up.
 */
#include "GameKit/TerrainBlocks.h"

namespace GameKit
{

void flagTerrainBlocksForCell(IndexGrid<int>& dirty, const GridCell& cell)
{
    const int x = cell.mX;
    const int y = cell.mY;
    const int bx = x >> TERRAIN_BLOCK_SHIFT;
    const int by = y >> TERRAIN_BLOCK_SHIFT;
    if (x < 0 || y < 0 || bx >= dirty.mWidth || by >= dirty.mHeight)
    {
        return;
    }
    const int lastX = dirty.mWidth - 1;
    const int lastY = dirty.mHeight - 1;
    dirty.at(bx, by) = 1;
    // Column 42 in block 1 is 10 past the left edge at 32 and flags block 0 too; column 43 does
    // not. The bx and by tests keep neighbours inside the grid.
    const bool nearLeft = x - (bx << TERRAIN_BLOCK_SHIFT) < TERRAIN_BLOCK_MARGIN && bx > 0;
    const bool nearRight = ((bx + 1) << TERRAIN_BLOCK_SHIFT) - x < TERRAIN_BLOCK_MARGIN && bx < lastX;
    const bool nearBottom = ((by + 1) << TERRAIN_BLOCK_SHIFT) - y < TERRAIN_BLOCK_MARGIN && by < lastY;
    const bool nearTop = y - (by << TERRAIN_BLOCK_SHIFT) < TERRAIN_BLOCK_MARGIN && by > 0;
    for (int dy : {-1, 0, 1})
    {
        // A diagonal neighbour is flagged only when both edges are near.
        if ((dy < 0 && !nearTop) || (dy > 0 && !nearBottom))
        {
            continue;
        }
        dirty.at(bx, by + dy) = 1;
        if (nearLeft)
        {
            dirty.at(bx - 1, by + dy) = 1;
        }
        if (nearRight)
        {
            dirty.at(bx + 1, by + dy) = 1;
        }
    }
}

} // namespace GameKit
