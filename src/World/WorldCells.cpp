// Cell edits that every part of the world uses: clearing a cell, flagging
// blocks for re-meshing and the algae and coal decorations.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"

namespace Ondrel
{

using namespace OndrelConstants;

void World::_clearCell(const GridCell& cell)
{
    MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
    if (info.mMaterial == MT_ALGAE)
    {
        mAlgaeDots.erase(cell);
    }
    else if (info.mMaterial == MT_COAL)
    {
        mCoalDots.erase(cell);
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
    if (!mVisBlockDirty)
    {
        return;
    }
    GameKit::flagTerrainBlocksForCell(*mVisBlockDirty, cell);
}

World::AlgaeDot& World::_addAlgaeDot(const GridCell& cell)
{
    AlgaeDot& dot = mAlgaeDots[cell];
    GameKit::seedAlgaeDot(dot, mGrid->getCellPos(cell), int(mAlgaeTextures.size()));
    return dot;
}

World::CoalDot& World::_addCoalDot(const GridCell& cell)
{
    const size_t before = mCoalDots.size();
    CoalDot& dot = mCoalDots[cell];
    GameKit::seedCoalDot(dot, mGrid->getCellPos(cell), int(mCoalTextures.size()), before);
    return dot;
}

} // namespace Ondrel
