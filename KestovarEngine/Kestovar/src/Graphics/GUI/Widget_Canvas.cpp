/*
 * Turns the touches given to two widgets into results that update() hands out. Widget_Canvas holds
 * up to two fingers and one pending event; accept and release calls set the event, and update()
 * reports and clears it, or reports a pinch when nothing is pending and both slots are filled.
 * Widget_ClassicControls queues nothing and works out a side and a spread from the current
 * positions. Both keep plain FingerInfo pointers, so a finger must be released or reset before its
 * object goes away.
 */
#include "Graphics/GUI/Widget_Canvas.h"

#include "Graphics/GUI/FingerInfo.h"

namespace Kestovar
{

namespace
{
// Positive when the fingers move apart and negative when they close in: 100 apart last time and
// 120 apart now gives 20.
float spread(const FingerInfo* a, const FingerInfo* b)
{
    return (a->curPos - b->curPos).length() - (a->lastPos - b->lastPos).length();
}
} // namespace

Widget_Canvas::Widget_Canvas(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_CANVAS, position, size, WO_Portrait, 1)
{
}

Widget_Canvas::~Widget_Canvas() = default;

bool Widget_Canvas::_takeSlot(int touchId, FingerInfo* finger)
{
    // The first slot fills before the second, and releasing the first finger moves the second one
    // down, so a second finger is never held without a first.
    if (mFirstFinger == nullptr)
    {
        mFirstFinger = finger;
        mFirstFingerId = touchId;
        return true;
    }
    if (mSecondFinger == nullptr)
    {
        mSecondFinger = finger;
        mSecondFingerId = touchId;
        return true;
    }
    return false;
}

bool Widget_Canvas::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    if (!_takeSlot(touchId, finger))
    {
        return false;
    }
    mPressTime = 0.0f;
    mSavedPosition = finger->curPos;
    mPendingEvent = CE_FINGER_DOWN;
    return true;
}

bool Widget_Canvas::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    if (!mAcceptsEnteringFingers || !_takeSlot(touchId, finger))
    {
        return false;
    }
    mPressTime = -1.0f;
    return true;
}

bool Widget_Canvas::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    // Only a lone finger drags; with two held, update() reports a pinch instead. The step itself
    // is read later, in update().
    if (finger == mFirstFinger && mFirstFinger != nullptr && mSecondFinger == nullptr)
    {
        mPendingEvent = CE_DRAG;
    }
    return false;
}

bool Widget_Canvas::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

bool Widget_Canvas::_releaseFinger(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger != nullptr && finger == mFirstFinger)
    {
        // A tap needs both a short press and a short distance from the saved position. With limits
        // of 0.3 seconds and 10 units, a 0.2 second press that ends 4 units away is a tap, but one
        // that ends exactly 10 units away is not.
        const bool tap = mPressTime < mTapDuration && (mSavedPosition - finger->curPos).length() < mTapDistance;
        if (tap)
        {
            mPendingEvent = CE_TAP;
            mSavedPosition = finger->curPos;
        }
        else if (mSecondFinger != nullptr)
        {
            // The second finger carries on as the first, so no finger-up is raised while the
            // canvas is still held.
            mPendingEvent = CE_NONE;
        }
        else
        {
            mPendingEvent = CE_FINGER_UP;
            mSavedPosition = finger->curPos;
        }
        mFirstFinger = mSecondFinger;
        // With no second finger the old id stays in place, because update() still has to report it
        // with the tap or finger-up raised above.
        if (mSecondFinger != nullptr)
        {
            mFirstFingerId = mSecondFingerId;
            mSecondFingerId = 0;
        }
        mSecondFinger = nullptr;
        return true;
    }
    if (finger != nullptr && finger == mSecondFinger)
    {
        mSecondFinger = nullptr;
        return true;
    }
    return false;
}

void Widget_Canvas::releaseFingerUp(int touchId, FingerInfo* finger)
{
    _releaseFinger(touchId, finger);
}

bool Widget_Canvas::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    return _releaseFinger(touchId, finger);
}

void Widget_Canvas::notifyFingerLost(int touchId, FingerInfo* finger)
{
    _releaseFinger(touchId, finger);
}

void Widget_Canvas::reset()
{
    mFirstFinger = nullptr;
    mSecondFinger = nullptr;
}

bool Widget_Canvas::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (mFirstFinger != nullptr && mPressTime >= 0.0f)
    {
        mPressTime += elapsedSeconds;
    }
    switch (mPendingEvent)
    {
        case CE_FINGER_DOWN:
        case CE_TAP:
        case CE_FINGER_UP:
            result.valInt1 = mPendingEvent;
            result.valInt2 = mFirstFingerId;
            result.valFloat1 = mSavedPosition.x;
            result.valFloat2 = mSavedPosition.y;
            mPendingEvent = CE_NONE;
            return true;
        case CE_DRAG:
            // The finger may have gone since the drag was raised, through reset() for example, and
            // then there is no step to read.
            if (mFirstFinger != nullptr)
            {
                const Vector2 step = mFirstFinger->curPos - mFirstFinger->lastPos;
                result.valInt1 = CE_DRAG;
                result.valInt2 = mFirstFingerId;
                result.valFloat1 = step.x;
                result.valFloat2 = step.y;
                mPendingEvent = CE_NONE;
                return true;
            }
            break;
        default: break;
    }
    // Reached once no other event is waiting, so a pinch is reported even when the spread is zero.
    if (mFirstFinger != nullptr && mSecondFinger != nullptr)
    {
        result.valInt1 = CE_PINCH;
        result.valInt2 = mFirstFingerId;
        result.valFloat1 = spread(mFirstFinger, mSecondFinger);
        return true;
    }
    mPendingEvent = CE_NONE;
    return false;
}

Widget_ClassicControls::Widget_ClassicControls(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_CLASSIC_CONTROLS, position, size, WO_Portrait, 1)
{
    mMovable = false;
}

Widget_ClassicControls::~Widget_ClassicControls() = default;

bool Widget_ClassicControls::_takeSlot(FingerInfo* finger)
{
    if (mFirstFinger == nullptr)
    {
        mFirstFinger = finger;
        return true;
    }
    if (mSecondFinger == nullptr)
    {
        mSecondFinger = finger;
        return true;
    }
    return false;
}

void Widget_ClassicControls::_dropFinger(FingerInfo* finger)
{
    if (finger == nullptr)
    {
        return;
    }
    // Moving the second finger down a slot keeps the first slot filled while a finger is held;
    // update() tests that slot alone to decide whether the control is touched.
    if (finger == mFirstFinger)
    {
        mFirstFinger = mSecondFinger;
        mSecondFinger = nullptr;
    }
    else if (finger == mSecondFinger)
    {
        mSecondFinger = nullptr;
    }
}

bool Widget_ClassicControls::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    return _takeSlot(finger);
}

bool Widget_ClassicControls::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    return _takeSlot(finger);
}

bool Widget_ClassicControls::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget_ClassicControls::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

void Widget_ClassicControls::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _dropFinger(finger);
}

bool Widget_ClassicControls::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _dropFinger(finger);
    return true;
}

void Widget_ClassicControls::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _dropFinger(finger);
}

void Widget_ClassicControls::reset()
{
    mFirstFinger = nullptr;
    mSecondFinger = nullptr;
}

bool Widget_ClassicControls::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    // Zero means no finger: a held finger gives 1 or -1, so the caller can tell the two apart.
    if (mFirstFinger == nullptr)
    {
        result.valFloat1 = 0.0f;
        result.valFloat2 = 0.0f;
        return true;
    }
    const Vector2 d = mFirstFinger->curPos - getWorldPosition();
    float side;
    // In landscape the widget's left and right lie along world y, and the two landscape
    // orientations point opposite ways. With d.y = 5, WO_LandscapeOther gives 1 and WO_Landscape
    // gives -1.
    if (mOrientation == WO_Landscape || mOrientation == WO_LandscapeOther)
    {
        side = d.y > 0.0f ? 1.0f : -1.0f;
        if (mOrientation == WO_Landscape)
        {
            side = -side;
        }
    }
    else
    {
        side = d.x > 0.0f ? 1.0f : -1.0f;
        if (mOrientation == WO_PortraitUpsideDown)
        {
            side = -side;
        }
    }
    result.valFloat1 = side;
    result.valFloat2 = mSecondFinger != nullptr ? spread(mFirstFinger, mSecondFinger) : 0.0f;
    return true;
}

} // namespace Kestovar
