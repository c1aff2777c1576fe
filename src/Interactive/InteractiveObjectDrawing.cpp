// An object draws in three passes that the world interleaves with terrain
// and fluids: background (background sprites and the vacuum's wind zone),
// main (the other sprites) and foreground (nothing here; kinds use it). The
// editors and the debug view add the polygons, constraints and bounds as
// thin bars.

#include "Interactive/InteractiveObject.h"

#include "Math/MathConstants.h"
#include "World/World.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;

namespace
{

using Kestovar::kPi;
constexpr float DEFAULT_DEBUG_WIDTH = 0.2f;

// The bar is a quad centred midway between the two points, as long as their distance and turned
// along their difference. From (0, 0) to (3, 4) it is centred on (1.5, 2), 5 long and turned by
// about 0.93 radians.
void drawBar(SpriteBatch* batch, const Vector2& from, const Vector2& to, const Color& colour, float width)
{
    const Vector2 d = to - from;
    batch->drawQuadColored((from + to) * 0.5f, std::atan2(d.y, d.x), Vector2(d.length(), width), colour);
}

// Clamping comes before the narrowing cast, which would otherwise wrap: 300 would become 44
// instead of 255.
uint8_t channel(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

// Covers the main pass only; the background sprites and the wind need their own call to
// drawBackground.
void InteractiveObject::draw(SpriteBatch* batch)
{
    draw(batch, false, DEFAULT_DEBUG_WIDTH);
}

void InteractiveObject::drawBackground(SpriteBatch* batch, bool debug, float width)
{
    for (SpriteInfo& info : mBackgroundSprites)
    {
        info.mSprite->draw(batch);
    }

    // VACUUM_REQUESTED marks a vacuum whose polygon is not built yet, so it must not be used as an
    // index. Two rays are the minimum because t below divides by n - 1. A vacuum that is off is
    // still drawn for one second after the switch, which leaves time for its fade.
    if (mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED && mVacuumRayCount >= 2 &&
        (mVacuumOn || mVacuumTime < 1.0f))
    {
        // Fetched the first time the wind is drawn and then kept, so an object whose wind never
        // shows does not ask for it.
        if (!mWindTexture)
        {
            mWindTexture = Kestovar::TextureManager::getManager()->getTexture(
                "/Textures/pattern_wind_zone.png", Kestovar::SharedPtr<Kestovar::Callback>(),
                Kestovar::FileManager::PLATFORM_TAGGED, false);
        }
        // The polygon holds one or two centre points first and then one arc point for each ray, so
        // ray i ends at index mVacuumCenterCount + i.
        const std::vector<Vector2>& polygon = mWorldShapes[size_t(mVacuumShape)];
        const Vector2 c0 = polygon[0];
        const Vector2 c1 = mVacuumCenterCount == 2 ? polygon[1] : c0;
        const float reach = transformVector(Vector2(mVacuumMaxDistance, 0.0f)).length();
        const float arcWidth = (polygon.back() - polygon[0]).length();
        const float centreLength = (c1 - c0).length();

        // Forces from 10 to 100 map to 0 to 1, and forces outside that are held at the ends. A
        // force of 55 gives 0.5, a scroll speed halfway between the minimum and the maximum.
        const float k = std::clamp((mVacuumForce - 10.0f) / 90.0f, 0.0f, 1.0f);
        const float speed = mWindSpeedMin + (mWindSpeedMax - mWindSpeedMin) * k;
        const float scroll = speed * (mVacuumBlows ? 1.0f : -1.0f) * mLifeTime;
        // Fades in over the first half second: 0.25 s after the switch gives 0.5. When the vacuum
        // is off the value is inverted, so the wind reaches zero at 0.5 s, well before the
        // condition above stops drawing it.
        float fade = std::clamp(2.0f * mVacuumTime, 0.0f, 1.0f);
        if (!mVacuumOn)
        {
            fade = 1.0f - fade;
        }
        const int alpha = int(float(OndrelConstants::FAN_OPACITY_BASE) * fade);

        const int n = mVacuumRayCount;
        for (int i = 0; i < n; ++i)
        {
            const float t = float(i) / float(n - 1);
            // Runs from c1 to c0, against the order of the centres, because the outline goes c0,
            // c1 and then the arc: the first arc point lies next to c1 and the last one next to
            // c0.
            const Vector2 centre = c1 + (c0 - c1) * t;
            const Vector2& arc = polygon[size_t(mVacuumCenterCount + i)];
            const size_t inner = size_t(2 * i);
            const size_t outer = inner + 1;
            // Each ray fills two neighbouring vertices, the centre at 2i and the arc point at 2i +
            // 1, so the three draw arrays must already hold at least 2n entries.
            mVacuumDrawPositions[inner] = centre;
            mVacuumDrawPositions[outer] = arc;
            const float u = arcWidth * t * mWindScaleU;
            // The share of the full reach that this ray covers; a reach of zero counts as fully
            // covered to avoid dividing by it. A shortened ray cuts the pattern off instead of
            // squeezing it: with reach 10 and a ray of 4, v runs from 10 to 6 times the scale, a
            // span of 4.
            const float along = reach > 0.0f ? (arc - centre).length() / reach : 1.0f;
            mVacuumDrawUVs[inner] = Vector2(u, reach * mWindScaleV + scroll);
            mVacuumDrawUVs[outer] = Vector2(u, reach * (1.0f - along) * mWindScaleV + scroll);
            mVacuumDrawColors[outer] = Color(0, 0, 0, 0);
            if (centreLength < 2.0f)
            {
                // A fan from a point: brightest along the middle ray.
                const float middle = std::clamp(std::sin(kPi * t), 0.0f, 1.0f);
                // The factor can push the value past a byte: alpha 200 gives 300 on the middle
                // ray, which channel holds at 255. The first and last rays get zero, so the sides
                // of the fan vanish softly.
                const int v = int(float(int(float(alpha) * 1.5f)) * middle);
                mVacuumDrawColors[inner] = Color(channel(v), channel(v), channel(v), channel(v));
            }
            else if (i == 0 || i == n - 1)
            {
                // With two separate centres only the two side rays are transparent; the rays
                // between them share one brightness.
                mVacuumDrawColors[inner] = Color(0, 0, 0, 0);
            }
            else
            {
                mVacuumDrawColors[inner] = Color(channel(alpha), channel(alpha), channel(alpha), channel(alpha));
            }
        }
        batch->drawVerts(OndrelConstants::WORLD_LAYER_BG - 1, mWindTexture, unsigned(2 * n), true,
                         mVacuumDrawPositions.data(), mVacuumDrawUVs.data(), mVacuumDrawColors.data(),
                         Kestovar::VertexColorBlendMultiply);
    }

    if (debug)
    {
        debugDrawShapes(batch, Color::Red, width);
        debugDrawConstraints(batch, width);
    }
    else if (mWorld != nullptr && mWorld->mEditorMode && mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED)
    {
        debugDrawShape(mVacuumShape, batch, Color::Red, width);
    }
}

void InteractiveObject::draw(SpriteBatch* batch, bool debug, float width)
{
    for (SpriteInfo& info : mSprites)
    {
        info.mSprite->draw(batch);
    }
    if (debug)
    {
        debugDrawShapes(batch, Color::Red, width);
        debugDrawConstraints(batch, width);
    }
}

void InteractiveObject::debugDrawShape(int shape, SpriteBatch* batch, const Color& colour, float width)
{
    // An index outside the list draws nothing, so -1 for no shape is accepted.
    if (shape < 0 || size_t(shape) >= mWorldShapes.size())
    {
        return;
    }
    const std::vector<Vector2>& polygon = mWorldShapes[size_t(shape)];
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        // The remainder closes the outline: with four points, the last bar runs from point 3 back
        // to point 0.
        drawBar(batch, polygon[i], polygon[(i + 1) % polygon.size()], colour, width);
    }
}

void InteractiveObject::debugDrawShapes(SpriteBatch* batch, const Color& colour, float width)
{
    for (size_t s = 0; s < mWorldShapes.size(); ++s)
    {
        debugDrawShape(int(s), batch, colour, width);
    }
}

void InteractiveObject::debugDrawConstraints(SpriteBatch* batch, float width)
{
    if (mConstraintType == CONSTRAINT_PIN)
    {
        // mPinToObject is the arm from the pin to the object at swing angle zero. Turned by the
        // two limits it gives the yellow bars, and turned by the offset that _applyConstraints
        // last stored it gives the green one.
        drawBar(batch, mPinPosition, mPinPosition + Node::rotate(mPinToObject, mPinMinAngle), Color::Yellow, width);
        drawBar(batch, mPinPosition, mPinPosition + Node::rotate(mPinToObject, mPinMaxAngle), Color::Yellow, width);
        drawBar(batch, mPinPosition, mPinPosition + Node::rotate(mPinToObject, mPinAngleOffset), Color::Green, width);
    }
    else if (mConstraintType == CONSTRAINT_PATH)
    {
        const int segments = _pathSegmentCount();
        for (int s = 0; s < segments; ++s)
        {
            // For a closed path s + 1 reaches the number of points in the last round, which
            // _pathPoint turns back into point 0.
            drawBar(batch, _pathPoint(s), _pathPoint(s + 1), Color::Green, width);
        }
    }
}

void InteractiveObject::debugDrawAABB(SpriteBatch* batch, const Color& colour, float width)
{
    // The frame is a quarter larger than the bounds, and 0.625 is half of 1.25, so the bars meet
    // at the corners. Bounds 8 wide give bars 10 long, with the sides 5 from the middle.
    const Vector2 size = mBounds.mMax - mBounds.mMin;
    const Vector2 middle = mBounds.getCenter();
    batch->drawQuadColored(Vector2(middle.x, middle.y + 0.625f * size.y), 0.0f, Vector2(1.25f * size.x, width), colour);
    batch->drawQuadColored(Vector2(middle.x, middle.y - 0.625f * size.y), 0.0f, Vector2(1.25f * size.x, width), colour);
    batch->drawQuadColored(Vector2(middle.x - 0.625f * size.x, middle.y), 0.0f, Vector2(width, 1.25f * size.y), colour);
    batch->drawQuadColored(Vector2(middle.x + 0.625f * size.x, middle.y), 0.0f, Vector2(width, 1.25f * size.y), colour);
}

// Indexes count through the background sprites first and then the main ones: with three background
// sprites, index 4 is mSprites[1]. An index outside both lists gives a zero size.
Vector2 InteractiveObject::getSpriteWorldSizeAt(int index) const
{
    const SpriteInfo* info = nullptr;
    if (index >= 0 && size_t(index) < mBackgroundSprites.size())
    {
        info = &mBackgroundSprites[size_t(index)];
    }
    else if (index >= 0 && size_t(index) - mBackgroundSprites.size() < mSprites.size())
    {
        info = &mSprites[size_t(index) - mBackgroundSprites.size()];
    }
    if (info == nullptr)
    {
        return Vector2::Zero;
    }
    return info->mSprite->getCurrentSize() * info->mSprite->getWorldScale();
}

} // namespace Ondrel
