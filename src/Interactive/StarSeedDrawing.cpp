// Drawing a goal item: the back sprites, the water fill masked by the body,
// the front sprite, and over everything the mega item's shockwave ring and
// the teleporting item's two intros: the spiral of stars that draws it in
// and the flash and ring of its arrival.

#include "Interactive/StarSeed.h"

#include "Drawing/DrawHelpers.h"
#include "Math/MathConstants.h"
#include "World/World.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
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

// Must match the 0.4 in _drawShockwaveIntro: 0.4 * 2.5 = 1, so the arrival ring reaches full
// progress just as drawForeground stops drawing it.
constexpr float kIntroLength = 2.5f;
using Kestovar::kPi;

// Rounds to the nearest step, so 0.5 gives 128. The clamp keeps values outside 0 to 1 from leaving
// the 0 to 255 channel range.
int unitChannel(float value)
{
    return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

// During the spiral state the normal body stays hidden, because drawForeground draws that state's
// intros instead.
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

// Besides drawing, each call moves mFillLevel, and drawForeground can call this a second time
// after draw. The size checks let an item with fewer than four sprites draw those it has.
void StarSeed::_drawBody(SpriteBatch* batch)
{
    for (size_t i = 0; i < 2 && i < mSprites.size(); ++i)
    {
        mSprites[i].mSprite->draw(batch);
    }
    // drawMasked does not go through the batch, so the queued back sprites must be flushed first
    // to end up beneath the water.
    batch->flush();
    batch->start();
    float target = 0.0f;
    if (mState == SEED_FULL)
    {
        target = mFillDown ? 2.0f : -2.0f;
    }
    else
    {
        // The target runs from -1 when empty to 0 at the full count, or from 1 to 0 with
        // mFillDown: 10 of 40 particles give -0.75 or 0.75. A full item heads for 2 or -2 instead.
        // The max avoids dividing by zero.
        const float f = float(mParticleCount) / float(std::max(1, mParticlesToHatch));
        target = mFillDown ? 1.0f - f : f - 1.0f;
    }
    // Closes half the remaining gap per call: from 0 towards -1 the level goes to -0.5, then
    // -0.75.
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
        // Progress rises from 0 to 1 as mShockwaveTime falls to 0. Cubing it makes the ring start
        // slowly: halfway through, it is only at 0.125.
        const float k = 1.0f - mShockwaveTime / OndrelConstants::MEGADUCK_SHOCKWAVE_TIME;
        batch->flush();
        drawShockwave(getWorldPosition(), k * k * k, Color::White, 100.0f, 4.0f, 32, true, 0.0f, 10, 7.5f);
        batch->start();
        drewOver = true;
    }
    if (mState == SEED_TELEPORT_SPIRAL)
    {
        if (mIntroStep)
        {
            _drawShockwaveIntro(batch);
        }
        else
        {
            _drawSpiralIntro(batch);
        }
    }
    // These effects cover the item that draw already put down, so the body is drawn again on top.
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
        // The flash holds full white until 0.25 and has faded to 128 at 0.5, after which the quad
        // is no longer drawn. Alpha equals the colour channels, as the premultiplied blending
        // needs.
        const int v = int(c * 255.0f + 0.5f);
        const Kestovar::AABB& bounds = mWorld->mLevelBounds;
        batch->drawQuadColored((bounds.mMin + bounds.mMax) * 0.5f, 0.0f, bounds.mMax - bounds.mMin, Color(v, v, v, v));
    }
    if (t <= 0.5f && mSprites.size() > 2)
    {
        // The empty outline swells to one and a half times the body, then
        // shrinks back and darkens.
        float k = 1.0f + 0.5f * (1.0f - std::cos(2.0f * kPi * t));
        float g = 1.0f;
        if (t >= 0.25f)
        {
            // Both formulas give 1.5 at 0.25, so the size does not jump. At 0.5, w is about 0.71,
            // leaving the outline at 1.15 times its size and 29% brightness.
            const float w = std::sin((t - 0.25f) * kPi);
            k = 1.5f - 0.5f * w;
            g = 1.0f - w;
        }
        const Vector2 at = mSprites[2].mSprite->getWorldPosition();
        _drawEmptyHud(batch, at, k, Color(unitChannel(g), unitChannel(g), unitChannel(g), 255));
    }
    // XOR makes a white ring invert the colours beneath it. The flush keeps the queued quads out
    // of this mode, and it must be switched off before the batch draws again.
    batch->flush();
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    const float p = 0.4f * t;
    drawShockwave(mSpawnPosition, p * p * p, Color::White, 125.0f, 50.0f, 64, false, 7.0f, 10, 50.0f);
    glDisable(GL_COLOR_LOGIC_OP);
    batch->start();
}

void StarSeed::_drawEmptyHud(SpriteBatch* batch, const Vector2& position, float scale, const Color& colour)
{
    if (mSprites.size() < 3 || !mEmptyHudTexture)
    {
        return;
    }
    Kestovar::Sprite* sprite = mSprites[2].mSprite;
    const Kestovar::SharedPtr<Kestovar::SpriteAnimation>& animation = sprite->getCurrentAnimation();
    if (!animation || animation->getCurrentFrame() == nullptr)
    {
        return;
    }
    const Vector2 spriteScale = sprite->getWorldScale();
    Vector2 at;
    float angle = 0.0f;
    Vector2 size;
    Kestovar::Rect frame;
    animation->projectCurrentFrame(position, sprite->getWorldAngle(), Vector2(spriteScale.x, -spriteScale.y), at, angle,
                                   size, frame, false);
    // The scale is applied after the projection, so it changes the quad's size but not its centre.
    batch->drawQuad(mEmptyHudTexture, at, angle, size * scale, colour, Kestovar::VertexColorBlendMultiply);
}

void StarSeed::_drawSpiralIntro(SpriteBatch* batch)
{
    const float t = mIntroTime;
    // Grows from 0 to its peak of 170 at t = 8. The same formula 0.2 earlier gives the tails'
    // radius.
    const float radius = 170.0f * std::sin(t * kPi / 16.0f);
    const float earlier = 170.0f * std::sin((t - 0.2f) * kPi / 16.0f);

    // 1. The level darkens while the spiral turns.
    if (mWorld != nullptr)
    {
        const Kestovar::AABB& bounds = mWorld->mLevelBounds;
        batch->drawQuadColored((bounds.mMin + bounds.mMax) * 0.5f, 0.0f, bounds.mMax - bounds.mMin,
                               Color(0, 0, 0, unitChannel(std::min(0.25f * t, 0.5f))));
    }
    // The darkening quad needs normal blending, so it is flushed before the switch to additive,
    // where overlapping arms brighten each other.
    batch->flush();
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
    batch->start();

    // 2. Fifteen rings of arms closing in on the spawn point, each arm a
    // white teardrop from where it was a fifth of a second ago with a star
    // at its head.
    const float degrees = kPi / 180.0f;
    const int layer = batch->getCurrentLayer();
    for (int i = 0; i < 15; ++i)
    {
        // Ring i appears once radius reaches 5 * i and vanishes past 100 + 5 * i. At radius 85,
        // ring 0 is 15 from the centre and ring 14 is 85; ring 14 closes at the peak of 170.
        const float a = 100.0f + 5.0f * float(i) - radius;
        if (a < 0.0f || a > 100.0f)
        {
            continue;
        }
        const float b = 100.0f + 5.0f * float(i) - earlier;
        // Later rings have fewer arms: 24 on ring 0, down to 4 on ring 14.
        const int arms = int(24.0f - 1.4285714f * float(i));
        for (int j = 0; j < arms; ++j)
        {
            const float share = 360.0f * float(j) / float(arms);
            // Each unit an arm moves inward turns it by 5 degrees, on top of a steady 30 degrees
            // per unit of time, which bends the paths into a spiral.
            const float headAngle = (share - 5.0f * a + 30.0f * t) * degrees;
            const float tailAngle = (share - 5.0f * b + 30.0f * (t - 0.2f)) * degrees;
            const Vector2 head = mSpawnPosition + Vector2(std::cos(headAngle), std::sin(headAngle)) * a;
            Vector2 tail = mSpawnPosition + Vector2(std::cos(tailAngle), std::sin(tailAngle)) * b;
            const Vector2 reach = tail - head;
            const float length = reach.length();
            // Limits the streak to 6 units however fast the arm moves, keeping its direction.
            if (length > 6.0f)
            {
                tail = head + reach * (6.0f / length);
            }
            batch->drawTeardropColored(layer, head, tail, 0.2f, Color(63, 63, 63, 63),
                                       Kestovar::VertexColorBlendMultiply, false);
            if (mStarTextureYellow)
            {
                // Neighbouring stars spin in opposite directions, and the turn unwinds to 0 at the
                // centre.
                const float turn = (j % 2 == 0 ? 1.0f : -1.0f) * a / 4.0f;
                batch->drawQuad(mStarTextureYellow, head, turn, Vector2(2.25f, 2.25f), Color::White,
                                Kestovar::VertexColorBlendMultiply);
            }
        }
    }
    // The arms must be drawn before normal blending returns, or they would lose their additive
    // glow.
    batch->flush();
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch->start();

    // 3. The item's outline, small while the spiral is wide, grows to its
    // place as the rings close.
    if (mSprites.size() > 2)
    {
        // The max holds s at 0.2 until radius passes 100; at 170 it is about 0.32. The same factor
        // scales the outline and its distance from the spawn point.
        const float s = 0.6f + 0.4f * std::sin(std::max(0.0f, (radius - 100.0f) / 280.0f) * kPi - kPi / 2.0f);
        const Vector2 at = mSpawnPosition + (mSprites[2].mSprite->getWorldPosition() - mSpawnPosition) * s;
        _drawEmptyHud(batch, at, s, Color::White);
    }
}

} // namespace Ondrel
