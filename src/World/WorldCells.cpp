// Cell edits that every part of the world uses: clearing a cell, flagging
// blocks for re-meshing and the algae and coal decorations.

#include "World/World.h"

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
    IndexGrid<int>& dirty = *mVisBlockDirty;
    const int x = cell.mX;
    const int y = cell.mY;
    const int bx = x >> VIS_BLOCK_SHIFT_SIZE;
    const int by = y >> VIS_BLOCK_SHIFT_SIZE;
    if (bx < 0 || by < 0 || bx >= dirty.mWidth || by >= dirty.mHeight)
    {
        return;
    }
    const int lastX = dirty.mWidth - 1;
    const int lastY = dirty.mHeight - 1;
    dirty.at(bx, by) = 1;
    const bool nearLeft = x - (bx << VIS_BLOCK_SHIFT_SIZE) < 11 && bx > 0;
    const bool nearRight = ((bx + 1) << VIS_BLOCK_SHIFT_SIZE) - x < 11 && bx < lastX;
    const bool nearBottom = ((by + 1) << VIS_BLOCK_SHIFT_SIZE) - y < 11 && by < lastY;
    const bool nearTop = y - (by << VIS_BLOCK_SHIFT_SIZE) < 11 && by > 0;
    for (int dy : {-1, 0, 1})
    {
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
