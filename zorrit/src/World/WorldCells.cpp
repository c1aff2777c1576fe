// Cell edits every part of the world uses: clearing a cell, flagging blocks
// for re-meshing and the algae and coal decorations.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"

namespace Zorrit
{

using namespace ZC;

// Empties terrain cells, flags their blocks for re-meshing and creates algae and coal dots,
// keeping the per-cell maps in step with the material grid.
void World::_clearCell(const GridCell& cell)
{
    MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
    // Must run before mMaterial is overwritten, since the old material decides which map may hold
    // an entry for this cell.
    switch (info.mMaterial)
    {
        case MT_ICE: mFrozenCells.erase(cell); break;
        case MT_COAL: mCoalDots.erase(cell); break;
        case MT_ALGAE: mAlgaeDots.erase(cell); break;
        default: break;
    }
    info.mMaterial = MT_EMPTY;
    info.mCollisionStatus = CS_OPEN;
    info.mSmoothEdges = 0;
    info.mOutlineEdges = 0;
    info.mCollisionEdges = 0;
    _flagCellForRedraw(cell);
}

void World::_flagCellForRedraw(const GridCell& cell)
{
    if (mBlockDirtyFlags)
    {
        GameKit::flagTerrainBlocksForCell(*mBlockDirtyFlags, cell);
    }
}

World::AlgaeDot& World::_addAlgaeDot(const GridCell& cell)
{
    AlgaeDot& dot = mAlgaeDots[cell];
    GameKit::seedAlgaeDot(dot, mGrid->getCellPos(cell), int(mAlgaeTextures.size()));
    return dot;
}

World::CoalDot& World::_addCoalDot(const GridCell& cell)
{
    // Read before operator[] inserts, so the first dot is seeded with 0 and the second with 1.
    const size_t before = mCoalDots.size();
    CoalDot& dot = mCoalDots[cell];
    GameKit::seedCoalDot(dot, mGrid->getCellPos(cell), int(mCoalTextures.size()), before);
    return dot;
}

} // namespace Zorrit
