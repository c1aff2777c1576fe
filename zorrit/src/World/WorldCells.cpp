// Cell edits every part of the world uses: clearing a cell, flagging blocks
// for re-meshing and the algae and coal decorations.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"

#include "Utilities/Random.h"

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

void World::_clearCell(const GridCell& cell)
{
    MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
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
    Random& random = Random::global();
    AlgaeDot& dot = mAlgaeDots[cell];
    dot.mPosition = mGrid->getCellPos(cell);
    const int sprites = mAlgaeTextures.empty() ? 5 : int(mAlgaeTextures.size());
    dot.mSpriteIndex = int(random.next() % sprites);
    dot.mBaseAngle = float(random.next() % 360) * kDegreesToRadians;
    dot.mAngle = dot.mBaseAngle;
    const float s = 1.8f + 0.013f * float(random.next() % 100);
    dot.mBaseSize = Vector2(s, s);
    dot.mSize = dot.mBaseSize;
    dot.mGrowTime = 0.0f;
    dot.mRockSpeed = 0.01f + 0.0001f * float(random.next() % 25);
    return dot;
}

World::CoalDot& World::_addCoalDot(const GridCell& cell)
{
    Random& random = Random::global();
    const size_t before = mCoalDots.size();
    CoalDot& dot = mCoalDots[cell];
    dot.mPosition = mGrid->getCellPos(cell);
    const int sprites = mCoalTextures.empty() ? 5 : int(mCoalTextures.size());
    dot.mSpriteIndex = int(random.next() % sprites);
    dot.mAngle = float(random.next() % 360) * kDegreesToRadians;
    const float s = 1.8f + 0.013f * float(random.next() % 100);
    dot.mSize = Vector2(s, s);
    dot.mGlowColor = Kestovar::Color::White;
    dot.mGlow = float(random.next() % 10001) * 0.00004f;
    dot.mGlowRising = true;
    dot.mSparkles = before % 3 == 0;
    return dot;
}

} // namespace Zorrit
