/*
 * Moves one plain coloured quad of screen size over the screen and off again. Setup chooses where
 * it enters and leaves, update places it between start, cover and end position according to the
 * step from _advanceCover, and draw paints it with the text on top. Positions are given as
 * fractions of the screen and stored in pixels, so they are fixed when setup runs.
 */
#include "Screens/Transition_Wipe.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"

namespace Kestovar
{

namespace
{

// Fractions of the screen with no pixel offset added: on a 480 by 320 screen (1.5, 0.5) becomes
// (720, 160).
Vector2 toPixels(const Vector2& relative)
{
    return ScreenCoord(relative, Vector2()).toScreen();
}

} // namespace

Transition_Wipe::Transition_Wipe()
{
    mQuadSize = ScreenCoord::sScreenSize;
}

// Gives the centre of the quad before and after the wipe. 1.5 and -0.5 lie one whole screen from
// the middle, so a quad of screen size is just out of sight. An unknown side returns false with
// both outputs untouched, and the callers then keep their positions.
bool Transition_Wipe::sidePositions(int side, Vector2& entry, Vector2& exit)
{
    switch (side)
    {
        case 0:
            entry = Vector2(1.5f, 0.5f);
            exit = Vector2(-0.5f, 0.5f);
            return true;
        case 1:
            entry = Vector2(-0.5f, 0.5f);
            exit = Vector2(1.5f, 0.5f);
            return true;
        case 2:
            entry = Vector2(0.5f, 1.5f);
            exit = Vector2(0.5f, -0.5f);
            return true;
        case 3:
            entry = Vector2(0.5f, -0.5f);
            exit = Vector2(0.5f, 1.5f);
            return true;
        default: return false;
    }
}

void Transition_Wipe::setup(float duration)
{
    mElapsed = 0.0f;
    mSecondHalf = false;
    mPauseLength = 0.0f;
    mDuration = duration;
    mQuadAngle = 0.0f;
    mQuadSize = ScreenCoord::sScreenSize;
    mQuadColor = Color(0, 0, 0, 255);
    mStartPosition = toPixels(Vector2(0.5f, 1.5f));
    mCoverPosition = toPixels(Vector2(0.5f, 0.5f));
    mEndPosition = toPixels(Vector2(0.5f, -1.5f));
    mCurrentPosition = mStartPosition;
}

void Transition_Wipe::setup(float duration, const PropertyList& properties)
{
    Transition::setup(duration, properties);
    Vector2 entry;
    Vector2 exit;
    if (const Property* both = properties.getValueForKey(tk_wipeDirection))
    {
        if (sidePositions(both->asInt(), entry, exit))
        {
            mStartPosition = toPixels(entry);
            mEndPosition = toPixels(exit);
            mCurrentPosition = mStartPosition;
        }
    }
    // Read after the shared direction, so it replaces the entry; the exit stays as set before.
    if (const Property* in = properties.getValueForKey(tk_wipeDirectionIn))
    {
        if (sidePositions(in->asInt(), entry, exit))
        {
            mStartPosition = toPixels(entry);
            mCurrentPosition = mStartPosition;
        }
    }
    if (const Property* out = properties.getValueForKey(tk_wipeDirectionOut))
    {
        if (sidePositions(out->asInt(), entry, exit))
        {
            // The number still names the entry side: 0 leaves at x = -0.5, opposite to where a
            // quad with side 0 comes in.
            mEndPosition = toPixels(exit);
        }
    }
    if (const Property* in = properties.getValueForKey(tk_wipeIn))
    {
        mTransitionIn = in->asInt() == 1;
    }
    if (const Property* out = properties.getValueForKey(tk_wipeOut))
    {
        mTransitionOut = out->asInt() == 1;
    }
}

unsigned int Transition_Wipe::update(float elapsedSeconds)
{
    float t = 0.0f;
    const CoverStep step = _advanceCover(elapsedSeconds, t);
    switch (step)
    {
        // Easing changes the pace, not the path: an eased value of 0.5 is halfway between start
        // and cover.
        case CS_Covering: mCurrentPosition = mStartPosition + (mCoverPosition - mStartPosition) * _ease(t); break;
        case CS_CoverShown:
        case CS_Covered:
        // Pinned to the cover position so that no strip of the screen shows while it is covered or
        // held.
        case CS_Holding: mCurrentPosition = mCoverPosition; break;
        case CS_Uncovering: mCurrentPosition = mCoverPosition + (mEndPosition - mCoverPosition) * _ease(t); break;
        case CS_Finished: mCurrentPosition = mEndPosition; break;
    }
    return _phaseOf(step);
}

void Transition_Wipe::draw()
{
    _setScreenProjection();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mSpriteBatch.drawQuadColored(mCurrentPosition, mQuadAngle, mQuadSize, mQuadColor);
    // Added to the batch after the quad, so that the text is not hidden by it.
    _drawFont();
    mSpriteBatch.flush();
}

} // namespace Kestovar
