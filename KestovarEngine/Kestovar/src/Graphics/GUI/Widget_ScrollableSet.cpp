/*
 * Scrolls a row of evenly spaced pages sideways and settles on one of them. A shared offset, zero
 * at the first page and more negative toward the last, places the pages. Touch handlers, a linked
 * slider, setIndex and a timed dolly write that offset. On each update the pages are placed from
 * it first, and then the dolly, the finger drag or the free settling moves it, in that order of
 * priority. The slider is not written to while a finger holds it, so the two do not drive each
 * other.
 */
#include "Graphics/GUI/Widget_ScrollableSet.h"

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Math/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

Widget_ScrollableSet::Widget_ScrollableSet(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SCROLLABLE_SET, position, size, WO_Portrait, 1)
{
    mSpacing = 0.7f * getSize().x;
}

Widget_ScrollableSet::~Widget_ScrollableSet() = default;

// An empty set and negative indices give 0, so callers must not take the result as proof that a
// page exists. With 3 pages, 7 becomes 2.
int Widget_ScrollableSet::_clampIndex(int index) const
{
    if (index <= 0 || mCount <= 0)
    {
        return 0;
    }
    return std::min(index, mCount - 1);
}

void Widget_ScrollableSet::addGroup(Widget_Group* page)
{
    if (page == nullptr)
    {
        return;
    }
    const Vector2 own = getWorldPosition();
    // With a width of 100 the spacing is 70, so the third page lands 140 to the right of the set's
    // own x.
    page->setLocalPosition(Vector2(own.x + static_cast<float>(mCount) * mSpacing, own.y + page->getWorldPosition().y));
    mGroups.push_back(page);
    // This base x stays fixed while scrolling; update adds the offset to it, so the shift never
    // accumulates. It is cut to a whole number.
    mGroupBaseX.push_back(static_cast<int32_t>(page->getWorldPosition().x));
    ++mCount;
}

void Widget_ScrollableSet::setIndex(int index)
{
    mIndex = _clampIndex(index);
    mOffset = -static_cast<float>(mIndex) * mSpacing;
    _updateSlider();
}

void Widget_ScrollableSet::dollyTo(int index, float seconds)
{
    mDollyDuration = seconds;
    mDollyTarget = _clampIndex(index);
    // Progress runs from -0.25 to 1.25 but movement happens between 0 and 1. A dolly of 2 seconds
    // thus waits 0.5, moves for 2 and holds for another 0.5.
    mDollyTime = -0.25f;
}

void Widget_ScrollableSet::dollyFromTo(int from, int to, float seconds)
{
    setIndex(from);
    dollyTo(to, seconds);
}

// Reads the page count once, so pages should be added before linking. Five pages give a step of
// 0.0025 and a step count of 4, which the slider draws as five marks.
void Widget_ScrollableSet::linkSlider(Widget_Slider* slider)
{
    mLinkedSlider = slider;
    if (slider == nullptr)
    {
        return;
    }
    if (mCount >= 2)
    {
        slider->mSlideStep = 0.01f / static_cast<float>(mCount - 1);
        slider->mStepCount = mCount - 1;
    }
    else
    {
        slider->mStepCount = 0;
    }
    slider->linkScrollSet(this);
}

void Widget_ScrollableSet::sliderMoved(Widget_Slider* slider)
{
    if (slider == nullptr || slider != mLinkedSlider)
    {
        return;
    }
    const float v = slider->getValue();
    // The slider value is used as a fraction of the whole row. With 5 pages spaced 70 apart, 0.5
    // gives an offset of -140 and index 2.
    mOffset = v * mSpacing * static_cast<float>(1 - mCount);
    mIndex = _clampIndex(static_cast<int>(std::trunc(v * static_cast<float>(mCount - 1) + 0.5f)));
    // Drops leftover fling speed, which would otherwise carry the row away from where the slider
    // put it.
    mVelocity = 0.0f;
}

void Widget_ScrollableSet::_updateSlider()
{
    if (mLinkedSlider == nullptr || mLinkedSlider->mFinger != nullptr)
    {
        return;
    }
    // Both offsets are negative inside the row, so their ratio runs from 0 to 1. Overscroll is cut
    // to those ends, and a zero last offset gives 0 instead of a division.
    const float last = _lastPageOffset();
    const float r = last != 0.0f ? mOffset / last : 0.0f;
    mLinkedSlider->setValue(r > 0.0f ? std::min(1.0f, r) : 0.0f);
}

bool Widget_ScrollableSet::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)result;
    // Placement comes before the offset changes below, so a change made in this call shows at the
    // next update.
    for (std::size_t i = 0; i < mGroups.size(); ++i)
    {
        mGroups[i]->setLocalPosition(
            Vector2(mOffset + static_cast<float>(mGroupBaseX[i]), mGroups[i]->getWorldPosition().y));
    }
    if (mDollyTarget != -1)
    {
        const float tau = mDollyTime;
        // mIndex keeps the starting page until the dolly ends, so the start point can be worked
        // out afresh on each update.
        const float from = -static_cast<float>(mIndex) * mSpacing;
        const float to = -static_cast<float>(mDollyTarget) * mSpacing;
        // The sine eases in and out: progress 0 gives share 0, 0.5 gives 0.5 and 1 gives 1.
        // Clamping the angle holds the row still before and after the move.
        const float angle = tau <= 0.0f ? -kPi / 2.0f : std::min(tau, 1.0f) * kPi - kPi / 2.0f;
        mOffset = from + (to - from) * (std::sin(angle) / 2.0f + 0.5f);
        // A duration of zero adds 1.25 at once: the first update leaves the row at the start, the
        // second puts it on the target and finishes.
        mDollyTime += mDollyDuration > 0.0f ? elapsedSeconds / mDollyDuration : 1.25f;
        // Kept aside because mDollyTarget is reset on the last update, while the slider still
        // needs the page number.
        const int target = mDollyTarget;
        if (mDollyTime >= 1.25f)
        {
            mIndex = mDollyTarget;
            mDollyTarget = -1;
            mDollyTime = -1.0f;
        }
        if (mLinkedSlider != nullptr && mLinkedSlider->mFinger == nullptr && mCount >= 2)
        {
            const float pages = static_cast<float>(mCount - 1);
            float value;
            if (mDollyTarget != -1 && mDollyTime < 1.0f)
            {
                const float share = mSpacing != 0.0f ? std::fabs(mOffset / mSpacing) / pages : 0.0f;
                value = share > 0.0f ? std::min(1.0f, share) : 0.0f;
            }
            else
            {
                value = std::min(1.0f, static_cast<float>(target) / pages);
            }
            mLinkedSlider->setValue(value);
        }
        return false;
    }
    if (mFinger != nullptr)
    {
        if (elapsedSeconds > 0.0f)
        {
            mVelocity = mMovement / elapsedSeconds;
        }
        _updateSlider();
        return false;
    }
    mVelocity *= mFriction;
    mOffset += mVelocity * elapsedSeconds;
    // Release time is zero on the first update after a release. If the drag did not change the
    // nearest page, the fling direction picks a neighbour, so a short flick still turns one page;
    // moving left goes forward.
    if (mReleaseTime == 0.0f && mIndex == mStartIndex)
    {
        if (mVelocity < 0.0f)
        {
            mIndex = _clampIndex(mIndex + 1);
        }
        else if (mVelocity > 0.0f)
        {
            mIndex = _clampIndex(mIndex - 1);
        }
    }
    mReleaseTime += elapsedSeconds;
    const float last = _lastPageOffset();
    if (mOffset > 0.0f)
    {
        mOffset = scrollSpringToward(mOffset, 0.0f);
        mIndex = 0;
    }
    else if (mOffset < last)
    {
        mOffset = scrollSpringToward(mOffset, last);
        mIndex = std::max(0, mCount - 1);
    }
    else
    {
        const float rest = -static_cast<float>(mIndex) * mSpacing;
        if (mOffset != rest)
        {
            const float d = rest - mOffset;
            // Closes a quarter of the gap per update and snaps once it is below 2 units: a gap of
            // 40 moves by 10, a gap of 1.9 goes straight to rest.
            mOffset = std::fabs(std::trunc(d)) > 1.0f ? mOffset + d / 4.0f : rest;
        }
    }
    _updateSlider();
    return false;
}

// Applies one finger movement to the offset and picks the nearest page. It does nothing during a
// dolly, which owns the offset then.
void Widget_ScrollableSet::_updateFinger(bool first)
{
    if (mDollyTarget != -1)
    {
        return;
    }
    if (first)
    {
        mVelocity = 0.0f;
        mMovement = 0.0f;
    }
    else if (mFinger != nullptr)
    {
        mMovement = mFinger->curPos.x - mFinger->lastPos.x;
    }
    const float proposed = mOffset + mMovement;
    if (proposed > 0.0f || proposed < _lastPageOffset())
    {
        // Past either end the row follows at half speed, so it feels held back; dragging 20 beyond
        // the first page moves it 10.
        mOffset += mMovement / 2.0f;
    }
    else
    {
        mOffset = proposed;
    }
    if (mSpacing > 0.0f)
    {
        // Adding half a spacing rounds to the nearest page: with spacing 70, offset -100 gives 135
        // / 70, cut to 1. The limit is applied before the cast to keep the number within int
        // range.
        const float nearest = std::trunc((mSpacing / 2.0f + std::fabs(std::trunc(mOffset))) / mSpacing);
        mIndex = _clampIndex(static_cast<int>(std::min(nearest, static_cast<float>(std::max(0, mCount - 1)))));
    }
}

bool Widget_ScrollableSet::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)finger;
    if (mEnabled && mFingerId == -1 && mDollyTarget == -1)
    {
        // Stores only the id and returns false. mFinger stays unset until a move or stay arrives,
        // so update does not treat this as a drag yet.
        mFingerId = touchId;
        mStartIndex = mIndex;
        _updateFinger(true);
    }
    return false;
}

bool Widget_ScrollableSet::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    if (!mEnabled || mFinger != nullptr)
    {
        return false;
    }
    mFingerId = touchId;
    mStartIndex = mIndex;
    mFinger = finger;
    _updateFinger(true);
    return true;
}

bool Widget_ScrollableSet::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    mFinger = finger;
    _updateFinger(false);
    return false;
}

bool Widget_ScrollableSet::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

void Widget_ScrollableSet::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    // Arms the flick check in update. The velocity is kept on purpose, since that check and the
    // glide use it.
    mReleaseTime = 0.0f;
    mFinger = nullptr;
    mFingerId = -1;
}

bool Widget_ScrollableSet::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    releaseFingerUp(touchId, finger);
    return true;
}

void Widget_ScrollableSet::notifyFingerLost(int touchId, FingerInfo* finger)
{
    releaseFingerUp(touchId, finger);
}

void Widget_ScrollableSet::widgetDestroyed(Widget* widget)
{
    if (widget == static_cast<Widget*>(mLinkedSlider))
    {
        mLinkedSlider = nullptr;
    }
    for (std::size_t i = 0; i < mGroups.size(); ++i)
    {
        if (static_cast<Widget*>(mGroups[i]) == widget)
        {
            // The two lists are matched by position, so both entries must go together. The page
            // itself is not deleted here.
            mGroups.erase(mGroups.begin() + static_cast<std::ptrdiff_t>(i));
            mGroupBaseX.erase(mGroupBaseX.begin() + static_cast<std::ptrdiff_t>(i));
            mCount = static_cast<int32_t>(mGroups.size());
            mIndex = _clampIndex(mIndex);
            break;
        }
    }
}

} // namespace Kestovar
