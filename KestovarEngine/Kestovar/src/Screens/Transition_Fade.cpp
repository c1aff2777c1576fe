/*
 * Fades the screen to a colour and back with one full-screen quad. The step from _advanceCover
 * selects which way the quad and text colours are blended, and the draw paints the quad followed
 * by the text.
 */
#include "Screens/Transition_Fade.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"

#include <algorithm>

namespace Kestovar
{

Transition_Fade::Transition_Fade()
{
    mQuadSize = ScreenCoord::sScreenSize;
    // Half the screen size is the centre of the screen, which is the point the quad is placed by.
    mQuadPosition = ScreenCoord::sScreenSize * 0.5f;
}

void Transition_Fade::setup(float duration)
{
    mElapsed = 0.0f;
    mSecondHalf = false;
    mPauseLength = 0.0f;
    mCoverShown = false;
    mDuration = duration;
    mQuadAngle = 0.0f;
    mQuadSize = ScreenCoord::sScreenSize;
    mQuadPosition = ScreenCoord::sScreenSize * 0.5f;
    mStartColor = Color(0, 0, 0, 0);
    mCurrentColor = Color(0, 0, 0, 0);
    mEndColor = Color(0, 0, 0, 255);
    // Drops the font of an earlier run; the property setup sets it again if a font name is given.
    mFont = nullptr;
    mFontDrawColor = Color(0, 0, 0, 0);
}

void Transition_Fade::setup(float duration, const PropertyList& properties)
{
    Transition::setup(duration, properties);
    // Alpha is forced to 255 so that the cover ends opaque, whatever alpha the property had.
    mEndColor = Color(mColor.r, mColor.g, mColor.b, 255);
    if (const Property* in = properties.getValueForKey(tk_fadeIn))
    {
        mTransitionIn = in->asInt() == 1;
    }
    if (const Property* out = properties.getValueForKey(tk_fadeOut))
    {
        mTransitionOut = out->asInt() == 1;
    }
}

unsigned int Transition_Fade::update(float elapsedSeconds)
{
    float t = 0.0f;
    const CoverStep step = _advanceCover(elapsedSeconds, t);
    switch (step)
    {
        case CS_Covering:
            t = std::clamp(t, 0.0f, 1.0f);
            // Starting from transparent black scales the channels along with alpha, as the blend
            // mode in draw needs: a red of 200 at t = 0.5 gives red 100 with alpha 127.
            mCurrentColor = _lerpColor(mStartColor, mEndColor, t);
            mFontDrawColor = _lerpColor(mStartColor, mFontColor, t);
            break;
        case CS_CoverShown:
        case CS_Covered:
            // Sets the exact end colours, since the last covering frame usually falls short of t =
            // 1.
            mCurrentColor = mEndColor;
            mFontDrawColor = mFontColor;
            break;
        case CS_Holding: break;
        case CS_Uncovering:
            t = std::clamp(t, 0.0f, 1.0f);
            mCurrentColor = _lerpColor(mEndColor, mStartColor, t);
            mFontDrawColor = _lerpColor(mFontColor, mStartColor, t);
            break;
        case CS_Finished: mCurrentColor = mStartColor; break;
    }
    return _phaseOf(step);
}

void Transition_Fade::draw()
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _setScreenProjection();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mSpriteBatch.drawQuadColored(mQuadPosition, mQuadAngle, mQuadSize, mCurrentColor);
    _drawFont();
    mSpriteBatch.flush();
}

} // namespace Kestovar
