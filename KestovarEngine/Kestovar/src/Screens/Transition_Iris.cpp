/*
 * Covers the screen with a ring of square blades that swing and grow, then opens it again by
 * running the same motion backwards. The blades are anchored on a circle through the screen
 * corners. Setup stores the timing and blade options and rebuilds the anchors, update turns the
 * step from _advanceCover into one shared angle and scale, and draw places the blades from those
 * two values. A change of blade count or screen size takes effect only once the anchors are
 * rebuilt.
 */
#include "Screens/Transition_Iris.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

Transition_Iris::Transition_Iris()
{
    _initBladeAnchors();
}

Transition_Iris::~Transition_Iris()
{
    mBladeTexture = SharedPtr<Texture>();
}

float Transition_Iris::_radius()
{
    // Half the screen diagonal: a 960 by 640 screen gives the length of (480, 320), about 577.
    return (ScreenCoord::sScreenSize * 0.5f).length();
}

void Transition_Iris::_initBladeAnchors()
{
    mBlades.clear();
    const float radius = _radius();
    const Vector2 centre = ScreenCoord::sScreenSize * 0.5f;
    for (int k = 0; k < mBladeCount; ++k)
    {
        // Spreads the blades evenly over a full turn in radians: with 4 blades, k = 1 gives a
        // quarter turn. A count of zero or less leaves mBlades empty.
        const float a = static_cast<float>(k) / static_cast<float>(mBladeCount) * 6.2831855f;
        BladeInfo blade;
        blade.anchor = centre + Vector2(radius * std::cos(a), radius * std::sin(a));
        // atan2 wraps the angle into -pi to pi, so the fourth of 4 blades gets -pi/2 instead of 3
        // pi/2.
        blade.angle = std::atan2(radius * std::sin(a), radius * std::cos(a));
        mBlades.push_back(blade);
    }
}

void Transition_Iris::setup(float duration)
{
    mElapsed = 0.0f;
    mSecondHalf = false;
    mPauseLength = 0.0f;
    mCoverShown = false;
    mDuration = duration;
    _initBladeAnchors();
}

void Transition_Iris::setup(float duration, const PropertyList& properties)
{
    Transition::setup(duration, properties);
    if (const Property* pause = properties.getValueForKey(tk_pauseLength))
    {
        mPauseLength = pause->asFloat();
    }
    if (const Property* count = properties.getValueForKey(tk_irisBladeCount))
    {
        mBladeCount = count->asInt();
        // The anchors depend on the count, and draw walks mBlades, so they are rebuilt as soon as
        // the count changes.
        _initBladeAnchors();
    }
    if (const Property* texture = properties.getValueForKey(tk_irisTextureName))
    {
        mBladeTexture = TextureManager::getManager()->getTexture(texture->asString(), SharedPtr<Callback>(),
                                                                 FileManager::PLATFORM_TAGGED, false);
    }
    if (const Property* angle = properties.getValueForKey(tk_irisMaxAngle))
    {
        mMaxAngle = angle->asFloat();
    }
    if (const Property* in = properties.getValueForKey(tk_irisIn))
    {
        // Just the integer 1 switches this on. Another value switches it off, and a missing key
        // leaves the flag alone.
        mTransitionIn = in->asInt() == 1;
    }
    if (const Property* out = properties.getValueForKey(tk_irisOut))
    {
        mTransitionOut = out->asInt() == 1;
    }
}

unsigned int Transition_Iris::update(float elapsedSeconds)
{
    // A long frame would swallow the animation: count at most 1/30 s.
    float frame = elapsedSeconds > 0.0f ? std::min(elapsedSeconds, 0.033333335f) : 0.0f;
    float t = 0.0f;
    const CoverStep step = _advanceCover(frame, t);
    switch (step)
    {
        case CS_Covering:
            t = std::clamp(t, 0.0f, 1.0f);
            // The angle is in degrees: with mMaxAngle 90, t = 0.5 gives 45. The scale runs from
            // mOpenScale to mClosedScale in step with it.
            mCurrentAngle = t * mMaxAngle;
            mCurrentScale = mOpenScale + (mClosedScale - mOpenScale) * t;
            mFontDrawColor = _lerpColor(mFontStartColor, mFontColor, t);
            break;
        case CS_CoverShown:
        case CS_Covered:
            // Sets the exact closed pose, since the last covering frame may have stopped short of
            // t = 1.
            mCurrentAngle = mMaxAngle;
            mCurrentScale = mClosedScale;
            break;
        case CS_Holding:
        case CS_Uncovering:
            t = std::clamp(t, 0.0f, 1.0f);
            // Mirror of the covering step: t = 0 is fully closed, so holding there keeps the
            // screen covered, and t = 1 is fully open.
            mCurrentAngle = mMaxAngle * (1.0f - t);
            mCurrentScale = mClosedScale + (mOpenScale - mClosedScale) * t;
            mFontDrawColor = _lerpColor(mFontColor, mFontStartColor, t);
            break;
        case CS_Finished: break;
    }
    return _phaseOf(step);
}

float Transition_Iris::bladeSide() const
{
    return _radius() * mCurrentScale;
}

// Turns the offset (h, h) by the blade's angle and adds it to the anchor. A square centred on the
// result keeps one corner on the anchor at whatever angle. The index k is not checked and must be
// below mBlades.size().
Vector2 Transition_Iris::bladePosition(int k) const
{
    const BladeInfo& blade = mBlades[k];
    const float theta = blade.angle + mCurrentAngle * 0.017453292f;
    const float h = bladeSide() * 0.5f;
    return blade.anchor + Vector2(h * std::cos(theta) - h * std::sin(theta), h * std::sin(theta) + h * std::cos(theta));
}

void Transition_Iris::draw()
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    _setScreenProjection();
    const float side = bladeSide();
    // Grey squares stand in for the blades as long as there is no texture with a GL name.
    const bool textured = mBladeTexture && mBladeTexture->hasGLTexture();
    for (int k = 0; k < static_cast<int>(mBlades.size()); ++k)
    {
        const float theta = mBlades[k].angle + mCurrentAngle * 0.017453292f;
        const Vector2 position = bladePosition(k);
        if (textured)
        {
            // The extra quarter turn changes how the image lies on the blade; the area covered by
            // a square stays the same.
            mSpriteBatch.drawQuad(mBladeTexture, position, theta + kPi * 0.5f, Vector2(side, side), mTexRect,
                                  mCornerColors, VertexColorBlendMultiply);
        }
        else
        {
            const uint8_t g = bladeGrey(k);
            mSpriteBatch.drawQuadColored(position, theta, Vector2(side, side), Color(g, g, g, 255));
        }
    }
    _drawFont();
    mSpriteBatch.flush();
}

} // namespace Kestovar
