// Drawing a goal item: the back sprites, the water fill masked by the body,
// the front sprite, and over everything the mega item's shockwave ring and
// the teleporting item's arrival flash.

#include "Interactive/StarSeed.h"

#include "DrawHelpers.h"
#include "World.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;

namespace
{

constexpr float kIntroLength = 2.5f;

} // namespace

void StarSeed::draw(SpriteBatch* batch, bool debug, float width)
{
    if (!mVisible || mState == SEED_TELEPORT_SPIRAL)
    {
        return;
    }
    _drawBody(batch);
    if (debug)
    {
        debugDrawShapes(batch, Color::Red, width);
    }
}

void StarSeed::_drawBody(SpriteBatch* batch)
{
    for (size_t i = 0; i < 2 && i < mSprites.size(); ++i)
    {
        mSprites[i].mSprite->draw(batch);
    }
    batch->flush();
    batch->start();
    float target = 0.0f;
    if (mState == SEED_FULL)
    {
        target = mFillDown ? 2.0f : -2.0f;
    }
    else
    {
        const float f = float(mParticleCount) / float(std::max(1, mParticlesToHatch));
        target = mFillDown ? 1.0f - f : f - 1.0f;
    }
    mFillLevel += 0.5f * (target - mFillLevel);
    if (mSprites.size() > 2)
    {
        drawMasked(mSprites[2].mSprite, mFillTexture, Kestovar::Rect(mFillScroll, mFillLevel, 1.0f, 1.0f), mTint);
    }
    if (mSprites.size() > 3)
    {
        mSprites[3].mSprite->draw(batch);
    }
}

void StarSeed::drawForeground(SpriteBatch* batch, bool, float)
{
    if (!mVisible || (mStarType != STAR_MEGA && mStarType != STAR_TELEPORT))
    {
        return;
    }
    bool drewOver = false;
    if (mState == SEED_IDLE && mStarType == STAR_TELEPORT && mIntroTime <= kIntroLength)
    {
        _drawShockwaveIntro(batch);
        drewOver = true;
    }
    if (mShockwaveTime > 0.0f)
    {
        const float k = 1.0f - mShockwaveTime / OndrelConstants::MEGADUCK_SHOCKWAVE_TIME;
        batch->flush();
        drawShockwave(getWorldPosition(), k * k * k, Color::White, 100.0f, 4.0f, 32, true, 0.0f, 10, 7.5f);
        batch->start();
        drewOver = true;
    }
    if (mState == SEED_TELEPORT_SPIRAL && mIntroStep)
    {
        _drawShockwaveIntro(batch);
    }
    if (drewOver)
    {
        _drawBody(batch);
    }
}

void StarSeed::_drawShockwaveIntro(SpriteBatch* batch)
{
    const float t = mIntroTime;
    if (t <= 0.5f && mWorld != nullptr)
    {
        // A white flash over the level, gone at half a second.
        const float c = std::clamp(1.0f - std::min(1.0f, 2.0f * (t - 0.25f)), 0.0f, 1.0f);
        const int v = int(c * 255.0f + 0.5f);
        const Kestovar::AABB& bounds = mWorld->mLevelBounds;
        batch->drawQuadColored((bounds.mMin + bounds.mMax) * 0.5f, 0.0f, bounds.mMax - bounds.mMin, Color(v, v, v, v));
    }
    batch->flush();
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    const float p = 0.4f * t;
    drawShockwave(mSpawnPosition, p * p * p, Color::White, 125.0f, 50.0f, 64, false, 7.0f, 10, 50.0f);
    glDisable(GL_COLOR_LOGIC_OP);
    batch->start();
}

} // namespace Ondrel
