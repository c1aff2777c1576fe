/*
 * Turns a finger drag along a track into a stepped value and draws the track, its marks and the
 * handle. The position is held as a fraction of the track, and the value is worked out from it
 * through the range and step. Touch handlers change the fraction and raise a flag; the next update
 * clears the flag, reports the value and passes it to a linked scroll set. Values set from code do
 * not raise the flag, so the scroll set can move the handle without being called back.
 */
#include "Graphics/GUI/Widget_Slider.h"

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

Widget_Slider::Widget_Slider(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SLIDER, position, size, WO_Portrait, 1)
{
    init();
}

Widget_Slider::~Widget_Slider() = default;

// Resets drag and display state but leaves the range and step alone, since the step count is
// derived from them at the end.
void Widget_Slider::init()
{
    mFinger = nullptr;
    mGrabOffset = Vector2(0.0f, 0.0f);
    mFraction = 0.0f;
    mChanged = false;
    mHandleAngle = 0.0f;
    mShowSteps = false;
    mStepSize = Vector2(1.0f, 1.0f);
    _updateStepCount();
}

void Widget_Slider::_updateStepCount()
{
    const double count = std::ceil(static_cast<double>(mMaxValue - mMinValue) / static_cast<double>(mSlideStep));
    // The negated test also catches NaN, and the second one catches the infinity that a zero step
    // gives. Range 0 to 1 with step 0.25 gives 4. The cap is applied in double, before the
    // narrowing cast.
    if (!(count >= 0.0) || !std::isfinite(count))
    {
        mStepCount = 0;
        return;
    }
    mStepCount = static_cast<int32_t>(std::min(count, static_cast<double>(MAX_STEP_MARKS)));
}

void Widget_Slider::setHandleSize(Vector2 size)
{
    mHandleSize = size;
    // The handle's centre travels the width less one handle, so its edges stay on the widget:
    // width 200 and handle 20 leave 180. Setting mHandleSize directly would leave the track length
    // stale.
    mTrackSize = getSize() - Vector2(size.x, 0.0f);
}

float Widget_Slider::getValue() const
{
    const float raw = mMinValue + mFraction * (mMaxValue - mMinValue);
    if (!(mSlideStep > 0.0f))
    {
        return raw;
    }
    // Rounds toward zero to a multiple of the step. Range 0 to 10, step 2 and fraction 0.55 give
    // 5.5, which is cut to 4.
    return mSlideStep * std::trunc(raw / mSlideStep);
}

// Stores the stepped value as a fraction without limiting it to the range, so callers must pass a
// value within it. An empty range gives fraction 0.
void Widget_Slider::setValue(float value)
{
    const float range = mMaxValue - mMinValue;
    if (range == 0.0f)
    {
        mFraction = 0.0f;
        return;
    }
    const float cut = mSlideStep > 0.0f ? mSlideStep * std::trunc(value / mSlideStep) : value;
    mFraction = (cut - mMinValue) / range;
}

// Uses the stepped value, not the raw fraction, so the handle jumps from step to step during a
// drag.
float Widget_Slider::getDisplayedFraction() const
{
    const float range = mMaxValue - mMinValue;
    return range != 0.0f ? (getValue() - mMinValue) / range : 0.0f;
}

Vector2 Widget_Slider::_handleCentre() const
{
    const float a = _getAngle();
    // Subtracting 0.5 measures from the middle of the track: fraction 0 is half a track back, 1 is
    // half a track forward.
    return getWorldPosition() + Vector2(std::cos(a), std::sin(a)) * mTrackSize.x * (getDisplayedFraction() - 0.5f);
}

void Widget_Slider::_setValue()
{
    if (mFinger == nullptr)
    {
        return;
    }
    const float halfTrack = mTrackSize.x / 2.0f;
    // Without a usable track length there is nothing to divide by, so the old value stays.
    if (!(halfTrack > 0.0f))
    {
        return;
    }
    const Vector2 p = widgetOrientationFrame(mOrientation, mFinger->curPos - mGrabOffset - getWorldPosition());
    const float t = std::clamp(p.x / halfTrack, -1.0f, 1.0f);
    // Maps -1..1 to 0..1. With a half track of 90, a finger 45 past the middle gives 0.5 and then
    // fraction 0.75.
    mFraction = t / 2.0f + 0.5f;
    mChanged = true;
}

bool Widget_Slider::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (!mEnabled || mFinger != nullptr)
    {
        return false;
    }
    mFinger = finger;
    // Remembers where on the handle the finger landed, so the handle does not jump under it. This
    // must be taken before _setValue changes the handle's position.
    mGrabOffset = finger->curPos - _handleCentre();
    if (std::fabs(mGrabOffset.x) > mHandleSize.x || std::fabs(mGrabOffset.y) > mHandleSize.y)
    {
        // A touch further off than one handle size counts as a tap on the track, and the handle
        // moves straight to the finger.
        mGrabOffset = Vector2(0.0f, 0.0f);
    }
    _setValue();
    return true;
}

bool Widget_Slider::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget_Slider::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    _setValue();
    return false;
}

bool Widget_Slider::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

void Widget_Slider::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    mFinger = nullptr;
}

// Returns false while a finger is held, and keeps following it outside the widget; the clamp in
// _setValue stops the handle at the track's end.
bool Widget_Slider::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    if (mFinger == nullptr)
    {
        return true;
    }
    _setValue();
    return false;
}

void Widget_Slider::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    mFinger = nullptr;
}

void Widget_Slider::widgetDestroyed(Widget* widget)
{
    if (widget == static_cast<Widget*>(mLinkedSet))
    {
        mLinkedSet = nullptr;
    }
}

bool Widget_Slider::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    if (!mChanged)
    {
        return false;
    }
    // Cleared before the set is called, so one batch of finger events is reported once.
    mChanged = false;
    result.valFloat1 = getValue();
    if (mLinkedSet != nullptr)
    {
        mLinkedSet->sliderMoved(this);
    }
    return true;
}

void Widget_Slider::draw(SpriteBatch* batch)
{
    if (!isWidgetTextureValid(mBGTexture) || !isWidgetTextureValid(mHandleTexture))
    {
        return;
    }
    const Color colour = mEnabled ? Color::White : Color(96, 96, 96, 96);
    const float a = _getAngle();
    const int layer = getLayer();
    const Vector2 world = getWorldPosition();
    const Vector2 axis(std::cos(a), std::sin(a));
    const float track = mTrackSize.x;
    batch->drawQuad(layer, mBGTexture, world + mDrawOffset, a, getSize(), widgetTextureOwnRect(mBGTexture), colour,
                    VertexColorBlendMultiply);
    if (mShowSteps && mStepCount > 0)
    {
        const Vector2 first = world + axis * track * -0.5f;
        const Vector2 last = world + axis * track * 0.5f;
        if (isWidgetTextureValid(mLineTexture))
        {
            batch->drawQuad(layer, mLineTexture, (first + last) / 2.0f, a,
                            Vector2(last.x - first.x, mStepSize.y / 3.0f), widgetTextureOwnRect(mLineTexture), colour,
                            VertexColorBlendMultiply);
        }
        if (isWidgetTextureValid(mStepTexture))
        {
            const Rect stepRect = widgetTextureOwnRect(mStepTexture);
            // The bound is inclusive, so a count of 4 draws five marks, from -0.5 to 0.5 of the
            // track. The count check above keeps the division valid.
            for (int32_t i = 0; i <= mStepCount; ++i)
            {
                const float f = static_cast<float>(i) / static_cast<float>(mStepCount) - 0.5f;
                batch->drawQuad(layer, mStepTexture, world + axis * track * f, a, mStepSize, stepRect, colour,
                                VertexColorBlendMultiply);
            }
        }
    }
    // A negative index, or one above the step count, hides the marker.
    if (mMarkerIndex >= 0 && mStepCount > 0 && mMarkerIndex <= mStepCount)
    {
        // The step's own mark when the slider has one, else the handle's
        // picture, in the marker's colour.
        const bool step = isWidgetTextureValid(mStepTexture);
        const SharedPtr<Texture>& mark = step ? mStepTexture : mHandleTexture;
        const float f = static_cast<float>(mMarkerIndex) / static_cast<float>(mStepCount) - 0.5f;
        batch->drawQuad(layer, mark, world + axis * track * f + mDrawOffset, a, step ? mStepSize : mHandleSize,
                        widgetTextureOwnRect(mark), mMarkerColor, VertexColorBlendMultiply);
    }
    batch->drawQuad(layer, mHandleTexture, _handleCentre() + mDrawOffset, a + mHandleAngle, mHandleSize,
                    widgetTextureOwnRect(mHandleTexture), colour, VertexColorBlendMultiply);
    Widget::draw(batch);
}

} // namespace Kestovar
