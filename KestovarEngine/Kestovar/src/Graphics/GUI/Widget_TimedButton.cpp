/*
 * A button with a countdown that taps start and pause. A touch only flips the running state and
 * notes the tap; the next update reports that tap once, counts the time down and switches the
 * button off when it reaches zero. Drawing reads the same state to show the remaining time as a
 * ring and the elapsed time as a segment laid over the picture.
 */
#include "Graphics/GUI/Widget_TimedButton.h"

#include "Graphics/CircleHelper.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"
#include "Math/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

Widget_TimedButton::Widget_TimedButton(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_TIMED_BUTTON, position, size, WO_Portrait, 1)
{
}

Widget_TimedButton::~Widget_TimedButton() = default;

void Widget_TimedButton::setActiveTexture(SharedPtr<Texture> texture)
{
    mActiveTexture = texture;
    if (isWidgetTextureValid(mActiveTexture))
    {
        mActiveTexRect = widgetTextureOwnRect(mActiveTexture);
    }
}

void Widget_TimedButton::setInactiveTexture(SharedPtr<Texture> texture)
{
    mInactiveTexture = texture;
    if (isWidgetTextureValid(mInactiveTexture))
    {
        mInactiveTexRect = widgetTextureOwnRect(mInactiveTexture);
    }
}

float Widget_TimedButton::getRemainingFraction() const
{
    // A time above the full time (or no full time at all) must not ask for
    // more than one whole turn of the dial.
    if (!(mMaxTime > 0.0f))
    {
        return 0.0f;
    }
    const float fraction = mTimeRemaining / mMaxTime;
    return std::clamp(fraction, 0.0f, 1.0f);
}

// Disabling also stops the countdown but keeps the remaining time; enabling does not start it
// again, which takes a tap.
void Widget_TimedButton::setEnabled(bool enabled)
{
    mActive = enabled;
    if (!enabled)
    {
        mRunning = false;
    }
}

bool Widget_TimedButton::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    if (!mActive)
    {
        return false;
    }
    if (mRunning)
    {
        mRunning = false;
        mTapped = true;
    }
    else if (mTimeRemaining > 0.0f)
    {
        // With no time left a tap is still taken by the button, but nothing starts and no tap is
        // reported.
        mRunning = true;
        mTapped = true;
    }
    return true;
}

bool Widget_TimedButton::update(float elapsedSeconds, WidgetActionRet& result)
{
    // A tap that pauses the button leaves mRunning false, so mTapped is needed here for that tap
    // to be reported.
    if (!mRunning && !mTapped)
    {
        return false;
    }
    result.valBool = mTapped;
    mTapped = false;
    mTimeRemaining -= elapsedSeconds;
    if (mTimeRemaining <= 0.0f)
    {
        mTimeRemaining = 0.0f;
        // Running out makes the button refuse touches until setEnabled(true) is called.
        mActive = false;
        mRunning = false;
    }
    mBlinkCounter = (mBlinkCounter + 1) % 16;
    result.valInt1 = mRunning ? 1 : 0;
    result.valFloat1 = mTimeRemaining;
    // Unlike getRemainingFraction this is not limited to 1: 90 left of 60 reports 1.5.
    result.valFloat2 = mMaxTime > 0.0f ? mTimeRemaining / mMaxTime : 0.0f;
    return true;
}

void Widget_TimedButton::draw(SpriteBatch* batch)
{
    const Vector2 centre = getWorldPosition() + mDrawOffset;
    const float width = getSize().x;
    const float angle = _getAngle();
    const float degrees = angle * kRadiansToDegrees;
    const float remaining = getRemainingFraction();
    const SharedPtr<Texture>& texture = mActive ? mActiveTexture : mInactiveTexture;
    if (isWidgetTextureValid(texture))
    {
        if (mActive)
        {
            // The ring reaches 4 units beyond the button's edge. A quarter of the time left gives
            // 90 degrees here and 270 for the elapsed segment below.
            CircleHelper::drawFilledCircleSegment(centre, degrees, width / 2.0f + 4.0f, remaining * 360.0f, false,
                                                  mRingColor);
        }
        batch->drawQuad(getLayer(), texture, centre, angle, getSize(), mActive ? mActiveTexRect : mInactiveTexRect,
                        Color::White, VertexColorBlendMultiply);
        // Submits the picture now and restarts the batch, so the segments drawn next come after it
        // instead of before.
        batch->flush();
        batch->start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    if (mActive)
    {
        // The counter runs from 0 to 15, so the flash shows for 3 of every 16 updates; its pace
        // follows the update rate, not the clock.
        if (mRunning && mBlinkCounter <= 2)
        {
            CircleHelper::drawFilledCircleSegment(centre, degrees, width / 2.0f, 360.0f, true, Color(102, 102, 0, 102));
        }
        CircleHelper::drawFilledCircleSegment(centre, degrees + 180.0f, width / 2.0f, (1.0f - remaining) * 360.0f, true,
                                              mElapsedColor);
    }
}

} // namespace Kestovar
