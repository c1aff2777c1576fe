// Cell edits that every part of the world uses: clearing a cell, flagging
// blocks for re-meshing and the algae and coal decorations.

#include "World/World.h"

#include "GameKit/TerrainBlocks.h"

#include "Utilities/Random.h"

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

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
    Random& random = Random::global();
    AlgaeDot& dot = mAlgaeDots[cell];
    const int textures = mAlgaeTextures.empty() ? 5 : int(mAlgaeTextures.size());
    dot.mTextureIndex = random.next() % textures;
    dot.mBaseAngle = float(random.next() % 360) * kDegreesToRadians;
    dot.mAngle = dot.mBaseAngle;
    const float s = float(random.next() % 100) * 0.013f + 1.8f;
    dot.mBaseSize = Vector2(s, s);
    dot.mSize = dot.mBaseSize;
    dot.mAnimTime = 0.0f;
    dot.mAnimSpeed = float(random.next() % 25) * 0.0001f + 0.01f;
    dot.mPosition = mGrid->getCellPos(cell);
    return dot;
}

World::CoalDot& World::_addCoalDot(const GridCell& cell)
{
    Random& random = Random::global();
    const size_t before = mCoalDots.size();
    CoalDot& dot = mCoalDots[cell];
    const int textures = mCoalTextures.empty() ? 5 : int(mCoalTextures.size());
    dot.mTextureIndex = random.next() % textures;
    dot.mAngle = float(random.next() % 360) * kDegreesToRadians;
    const float s = float(random.next() % 100) * 0.013f + 1.8f;
    dot.mSize = Vector2(s, s);
    dot.mColor = Kestovar::Color::White;
    dot.mGlowPhase = float(random.next() % 10001) * 0.00004f;
    dot.mGlowRising = 1;
    dot.mGlows = before % 3 == 0 ? 1 : 0;
    dot.mPosition = mGrid->getCellPos(cell);
    return dot;
}

} // namespace Ondrel
