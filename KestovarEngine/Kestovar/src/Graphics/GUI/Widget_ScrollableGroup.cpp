/*
 * Scrolls a group of widgets inside a smaller window by dragging, gliding or a timed move.
 * mOffset, the group's shift from mBasePosition, is the shared state: finger callbacks, snapTo and
 * update change it, and update applies it to the group. A timed move has priority over the finger,
 * and a held finger over the glide. setGroup has to run first, as it sets the bounds that the
 * other methods clamp to.
 */
#include "Graphics/GUI/Widget_ScrollableGroup.h"

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Math/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

float scrollSpringToward(float offset, float bound)
{
    const float d = bound - offset;
    // Because of the truncation, a gap below 4 closes at once. An offset 100 past the bound goes
    // to 50, 25, 12.5, 6.25 and 3.125, then lands on the bound instead of creeping toward it
    // forever.
    if (std::fabs(std::trunc(d)) > 3.0f)
    {
        return offset + d / 2.0f;
    }
    return bound;
}

Widget_ScrollableGroup::Widget_ScrollableGroup(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SCROLLABLE_GROUP, position, size, WO_Portrait, 1)
{
    init();
    mBasePosition = position;
}

Widget_ScrollableGroup::~Widget_ScrollableGroup() = default;

void Widget_ScrollableGroup::init()
{
    mFinger = nullptr;
    mFingerId = -1;
    mGroup = nullptr;
    mOffset = Vector2(0.0f, 0.0f);
    mVelocity = Vector2(0.0f, 0.0f);
    mFriction = 0.9f;
    mDirectionMask = Vector2(1.0f, 1.0f);
    // -1 means that no timed move is running.
    mDollyTime = -1.0f;
    mOverscroll = 200;
}

// Computes the bounds once from the present sizes, so call it again after either size changes.
// Content 500 wide in a window of 300 may shift from -100 to 100; content smaller than the window
// gets 0 and cannot be scrolled on that axis.
void Widget_ScrollableGroup::setGroup(Widget_Group* group)
{
    mGroup = group;
    if (group == nullptr)
    {
        return;
    }
    mGroupSize = group->getSize();
    const Vector2 own = getSize();
    const Vector2 half = (mGroupSize - own) / 2.0f;
    mMaxOffset = Vector2(std::max(0.0f, half.x), std::max(0.0f, half.y));
    mMinOffset = -mMaxOffset;
}

bool Widget_ScrollableGroup::_widgetPositionToOffset(int widgetId, Vector2& offset) const
{
    if (mGroup == nullptr)
    {
        return false;
    }
    Widget* member = mGroup->getWidget(widgetId);
    if (member == nullptr)
    {
        return false;
    }
    // Shifting the group by the opposite of the member's place within it brings that member to the
    // centre. On failure the output is left unwritten, so callers must check the result.
    offset = -(member->getWorldPosition() - mGroup->getWorldPosition());
    return true;
}

Vector2 Widget_ScrollableGroup::_relativePositionToOffset(const Vector2& relative) const
{
    // Relative positions run from -1 to 1 with 0 in the middle. With sizes 500 and 300, x = 1
    // gives -100, the lowest allowed offset.
    return -relative * (mGroupSize - getSize()) / 2.0f;
}

Vector2 Widget_ScrollableGroup::_clampInBounds(const Vector2& offset) const
{
    // std::clamp needs low <= high, which setGroup ensures by making the minimum the negative of a
    // maximum that is at least 0.
    return Vector2(std::clamp(offset.x, mMinOffset.x, mMaxOffset.x), std::clamp(offset.y, mMinOffset.y, mMaxOffset.y));
}

void Widget_ScrollableGroup::snapTo(int widgetId)
{
    Vector2 target;
    if (_widgetPositionToOffset(widgetId, target))
    {
        // The mask has a factor per axis; a 0 there holds the offset at 0 and locks that axis.
        mOffset = _clampInBounds(target) * mDirectionMask;
    }
}

void Widget_ScrollableGroup::snapTo(Vector2 relative)
{
    mOffset = _clampInBounds(_relativePositionToOffset(relative)) * mDirectionMask;
}

void Widget_ScrollableGroup::dollyTo(int widgetId, float seconds)
{
    Vector2 target;
    if (_widgetPositionToOffset(widgetId, target))
    {
        _dollyFromTo(mOffset, target, seconds);
    }
}

void Widget_ScrollableGroup::dollyTo(Vector2 relative, float seconds)
{
    _dollyFromTo(mOffset, _relativePositionToOffset(relative), seconds);
}

void Widget_ScrollableGroup::_dollyFromTo(Vector2 from, Vector2 to, float seconds)
{
    // Both ends are clamped, so the whole path stays in bounds. A move begun while overscrolled
    // starts from the bound.
    mDollyStart = _clampInBounds(from);
    mDollyEnd = _clampInBounds(to);
    mDollyTime = 0.0f;
    mDollyDuration = seconds;
}

bool Widget_ScrollableGroup::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)result;
    if (mGroup == nullptr)
    {
        return false;
    }
    // Applies the offset as it stands on entry; what the rest of this call changes reaches the
    // group on the next update.
    mGroup->setLocalPosition(Vector2(mBasePosition + mOffset));
    if (mDollyTime != -1.0f)
    {
        mDollyTime += elapsedSeconds;
        // A duration of zero or less counts as finished, so the move jumps to its end and stops in
        // this call.
        const float f = mDollyDuration > 0.0f ? mDollyTime / mDollyDuration : 1.0f;
        const float angle = f <= 0.0f ? 0.0f : (f >= 1.0f ? kPi : f * kPi);
        // Half a cosine wave starts and stops gently: a quarter of the time gives about 0.146 of
        // the way, half the time gives 0.5.
        const float w = 0.5f - 0.5f * std::cos(angle);
        mOffset = (mDollyStart + (mDollyEnd - mDollyStart) * w) * mDirectionMask;
        if (mDollyTime >= mDollyDuration)
        {
            mDollyTime = -1.0f;
        }
        return false;
    }
    if (mFinger != nullptr)
    {
        if (elapsedSeconds > 0.0f)
        {
            // The speed of the latest drag step is kept so that the content glides on after
            // release. Friction and spring don't act while the finger is held.
            mVelocity = mMovement / elapsedSeconds;
        }
        return false;
    }
    // Friction is applied per call, so the glide depends on the frame rate.
    mVelocity *= mFriction;
    mOffset += mVelocity * elapsedSeconds;
    if (mOffset.x > mMaxOffset.x)
    {
        mOffset.x = scrollSpringToward(mOffset.x, mMaxOffset.x);
    }
    else if (mOffset.x < mMinOffset.x)
    {
        mOffset.x = scrollSpringToward(mOffset.x, mMinOffset.x);
    }
    if (mOffset.y > mMaxOffset.y)
    {
        mOffset.y = scrollSpringToward(mOffset.y, mMaxOffset.y);
    }
    else if (mOffset.y < mMinOffset.y)
    {
        mOffset.y = scrollSpringToward(mOffset.y, mMinOffset.y);
    }
    return false;
}

void Widget_ScrollableGroup::_updateFinger(bool first)
{
    // A running timed move ignores the finger.
    if (mDollyTime != -1.0f)
    {
        return;
    }
    if (first)
    {
        // A new touch stops a glide at once.
        mVelocity = Vector2(0.0f, 0.0f);
        mMovement = Vector2(0.0f, 0.0f);
    }
    else if (mFinger != nullptr)
    {
        mMovement = mFinger->curPos - mFinger->lastPos;
    }
    mMovement *= mDirectionMask;
    Vector2 proposed = mOffset + mMovement;
    const float overscroll = static_cast<float>(mOverscroll);
    auto axis = [overscroll](float offset, float movement, float proposedValue, float low, float high) {
        if (proposedValue > high)
        {
            // Past a bound the content follows at half speed, up to the overscroll limit. With a
            // bound of 100 and a limit of 200, offset 100 moved by 20 becomes 110, while 295 moved
            // by 10 would pass 300 and stays at 295.
            return proposedValue <= high + overscroll ? offset + movement / 2.0f : offset;
        }
        if (proposedValue < low)
        {
            return proposedValue >= low - overscroll ? offset + movement / 2.0f : offset;
        }
        return proposedValue;
    };
    proposed.x = axis(mOffset.x, mMovement.x, proposed.x, mMinOffset.x, mMaxOffset.x);
    proposed.y = axis(mOffset.y, mMovement.y, proposed.y, mMinOffset.y, mMaxOffset.y);
    mOffset = proposed * mDirectionMask;
}

bool Widget_ScrollableGroup::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)finger;
    if (mEnabled && mFingerId == -1)
    {
        mFingerId = touchId;
        _updateFinger(true);
    }
    // Returns false even when the touch was recorded. mFinger stays unset until a move, stay or
    // enter callback supplies it.
    return false;
}

bool Widget_ScrollableGroup::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    if (!mEnabled || mFinger != nullptr)
    {
        return false;
    }
    mFinger = finger;
    mFingerId = touchId;
    _updateFinger(true);
    return true;
}

bool Widget_ScrollableGroup::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    mFinger = finger;
    _updateFinger(false);
    return false;
}

bool Widget_ScrollableGroup::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

void Widget_ScrollableGroup::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    mFinger = nullptr;
    mFingerId = -1;
}

bool Widget_ScrollableGroup::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    releaseFingerUp(touchId, finger);
    return true;
}

void Widget_ScrollableGroup::notifyFingerLost(int touchId, FingerInfo* finger)
{
    releaseFingerUp(touchId, finger);
}

void Widget_ScrollableGroup::widgetDestroyed(Widget* widget)
{
    if (widget == static_cast<Widget*>(mGroup))
    {
        // Clearing the pointer makes update return early instead of using a destroyed group.
        mGroup = nullptr;
    }
}

} // namespace Kestovar
