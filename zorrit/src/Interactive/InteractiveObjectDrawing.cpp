// An object draws once per layer in two passes that the world puts around
// the fluids: background (background sprites and, in layer 0, the vacuum's
// wind) and foreground (the other sprites). The editor and the debug view
// add the polygons and constraints as coloured lines.

#include "Interactive/InteractiveObject.h"

#include "GameKit/EditorKit.h"
#include "GameKit/ObjectMotion.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/MathConstants.h"
#include "Utilities/Rect.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using Kestovar::Color;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;

namespace
{

constexpr const char* WIND_TEXTURE = "/Zorrit/Textures/pattern_wind_zone.png";

// Clamps before narrowing, because a bare cast would wrap: 300 gives 255 here, not 44, and -5
// gives 0.
uint8_t channel(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

void InteractiveObject::drawBackground(SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    for (SpriteInfo& info : mBackgroundSprites)
    {
        if (info.mLayer == layer)
        {
            info.mSprite->draw(batch);
        }
    }
    // A cone that was switched off keeps being drawn while mVacuumTime is below 1, which leaves
    // drawVacuum time to fade it out.
    if (layer == 0 && hasVacuum() && (mVacuumOn || mVacuumTime < 1.0f))
    {
        drawVacuum(batch);
    }
    if (layer != 2)
    {
        return;
    }
    if (debug)
    {
        debugDrawShapes(batch, Color::Red, width);
        debugDrawConstraints(batch, width);
    }
    else if (mWorld != nullptr && mWorld->isLevelEditor() && hasVacuum())
    {
        debugDrawShape(mVacuumShape, batch, Color::Red, width);
    }
}

void InteractiveObject::draw(SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    for (SpriteInfo& info : mForegroundSprites)
    {
        if (info.mLayer == layer)
        {
            info.mSprite->draw(batch);
        }
    }
    if (layer == 2 && debug)
    {
        debugDrawShapes(batch, Color::Red, width);
        debugDrawConstraints(batch, width);
    }
}

void InteractiveObject::drawVacuum(SpriteBatch* batch)
{
    const int rays = mVacuumRayCount;
    // Two rays are the least that span an area, and a single one would make the divisor rays - 1
    // zero below.
    if (rays < 2)
    {
        return;
    }
    if (!mWindTexture)
    {
        mWindTexture = Kestovar::TextureManager::getManager()->getTexture(
            WIND_TEXTURE, Kestovar::SharedPtr<Kestovar::Callback>(), Kestovar::FileManager::PLATFORM_TAGGED, false);
    }
    // The polygon starts with one or two base points, followed by one tip for each ray. Callers
    // must check hasVacuum() first, since the index is used untested.
    const std::vector<Vector2>& cone = mGlobalShapes[size_t(mVacuumShape)];
    const Vector2 p0 = cone[0];
    const Vector2 c1 = mVacuumCenterCount == 2 ? cone[1] : p0;
    const float reach = transformVector(Vector2(mVacuumMaxDistance, 0.0f)).length();
    const float chord = (cone.back() - cone[0]).length();
    const float gap = (c1 - p0).length();
    // Force 10 or less gives mWindSpeedMin and 100 or more mWindSpeedMax; 55 gives k = 0.5,
    // halfway between them.
    const float k = std::clamp((mVacuumForce - 10.0f) / 90.0f, 0.0f, 1.0f);
    const float speed = mWindSpeedMin + (mWindSpeedMax - mWindSpeedMin) * k;
    const float scroll = speed * (mVacuumBlows ? -1.0f : 1.0f) * mElapsedTime;
    // The fade is complete once mVacuumTime reaches 0.5. At 0.25 fadeIn is 0.5, so the wind has
    // half its opacity whether it is coming or going.
    const float fadeIn = std::min(1.0f, 2.0f * mVacuumTime);
    const float fade = mVacuumOn ? fadeIn : 1.0f - fadeIn;
    const int alpha = int(float(ZC::FAN_OPACITY_BASE) * fade);
    for (int i = 0; i < rays; ++i)
    {
        const float t = float(i) / float(rays - 1);
        // Origins run from cone[1] back to cone[0] because the polygon goes round: the first tip
        // follows cone[1] and the last one closes to cone[0]. Swapping the ends would cross the
        // rays.
        const Vector2 origin = c1 + (p0 - c1) * t;
        const Vector2& tip = cone[size_t(mVacuumCenterCount + i)];
        const size_t inner = size_t(2 * i);
        const size_t outer = inner + 1;
        mVacuumDrawPositions[inner] = origin;
        mVacuumDrawPositions[outer] = tip;
        // V is measured along the ray, so a shortened ray cuts the pattern off instead of
        // squeezing it. With a reach of 200, a ray of length 50 runs from 200 to 150 and a full
        // one from 200 to 0, before mWindScaleV and scroll are applied.
        const float u = chord * t * mWindScaleU;
        mVacuumDrawUVs[inner] = Vector2(u, reach * mWindScaleV + scroll);
        mVacuumDrawUVs[outer] = Vector2(u, (reach - (tip - origin).length()) * mWindScaleV + scroll);
        mVacuumDrawColors[outer] = Color(0, 0, 0, 0);
        if (gap >= 2.0f)
        {
            // A wide base fades at its two sides: with 5 rays, rays 0 and 4 get 0 and rays 1 to 3
            // the full alpha.
            const bool edge = i == 0 || i == rays - 1;
            const uint8_t a = edge ? 0 : channel(alpha);
            mVacuumDrawColors[inner] = Color(a, a, a, a);
        }
        else
        {
            // A fan from a point: brightest along the middle ray.
            const float middle = std::clamp(std::sin(Kestovar::kPi * t), 0.0f, 1.0f);
            // With alpha 100 the middle ray gets 150, the ray at t = 0.25 gets 106 and the outer
            // two get 0. An alpha of 200 would give 300 in the middle, which channel caps at 255.
            const uint8_t w = channel(int(float(int(1.5f * float(alpha))) * middle));
            mVacuumDrawColors[inner] = Color(w, w, w, w);
        }
    }
    batch->drawVerts(ZC::WORLD_LAYER_BG - 1, mWindTexture, unsigned(2 * rays), true, mVacuumDrawPositions.data(),
                     mVacuumDrawUVs.data(), mVacuumDrawColors.data(), Kestovar::VertexColorBlendMultiply);
}

void InteractiveObject::debugDrawShape(int shape, SpriteBatch* batch, const Color& colour, float width)
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
    {
        return;
    }
    const std::vector<Vector2>& polygon = mGlobalShapes[size_t(shape)];
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        // The modulo closes the outline: in a square the last line goes from corner 3 to corner 0.
        batch->drawLineColored(polygon[i], polygon[(i + 1) % polygon.size()], width, colour);
    }
}

void InteractiveObject::debugDrawShapes(SpriteBatch* batch, const Color& colour, float width)
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s)
    {
        debugDrawShape(int(s), batch, colour, width);
    }
}

void InteractiveObject::debugDrawConstraints(SpriteBatch* batch, float width)
{
    if (mConstraintMode == CONSTRAINT_PIN)
    {
        // Yellow lines mark the two limits and green the present angle, each being mPinOffset
        // turned about the pin. With the default limits the yellow ones lie half a turn apart.
        batch->drawLineColored(mPinPosition, mPinPosition + Node::rotate(mPinOffset, mPinMinAngle), width,
                               Color::Yellow);
        batch->drawLineColored(mPinPosition, mPinPosition + Node::rotate(mPinOffset, mPinMaxAngle), width,
                               Color::Yellow);
        batch->drawLineColored(mPinPosition, mPinPosition + Node::rotate(mPinOffset, mPinAngle), width, Color::Green);
    }
    else if (mConstraintMode == CONSTRAINT_PATH)
    {
        const int segments = _pathSegmentCount();
        for (int s = 0; s < segments; ++s)
        {
            batch->drawLineColored(GameKit::ObjectMotion::pathPoint(mPath, s),
                                   GameKit::ObjectMotion::pathPoint(mPath, s + 1), width, Color::Blue);
        }
    }
}

void InteractiveObject::debugDrawAABB(SpriteBatch* batch, const Color& colour, float thickness)
{
    GameKit::drawHighlightBox(*batch, Kestovar::SharedPtr<Kestovar::Texture>(), Kestovar::Rect(), mAABB, colour,
                              thickness);
}

} // namespace Zorrit
