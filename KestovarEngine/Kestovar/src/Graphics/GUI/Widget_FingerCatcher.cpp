/*
 * Keeps track of fingers by touch id and leaves their meaning to the caller. Accepting a finger
 * files it in mCaughtFingers; lifting, leaving or losing it moves the id to mLostFingers, where it
 * stays until lostFingerHandled() is called for it. update() just reports how many entries each
 * holds.
 */
#include "Graphics/GUI/Widget_FingerCatcher.h"

#include "Graphics/GUI/FingerInfo.h"

#include <algorithm>

namespace Kestovar
{

Widget_FingerCatcher::Widget_FingerCatcher(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_FINGER_CATCHER, position, size, WO_Portrait, 1)
{
}

Widget_FingerCatcher::~Widget_FingerCatcher() = default;

Vector2 Widget_FingerCatcher::getLostFingerPosition(int touchId) const
{
    // Positions outlast the finger, since a release updates the entry and does not erase it. An id
    // never seen gives (0, 0), which looks the same as a real touch there.
    auto found = mLastPositions.find(touchId);
    return found != mLastPositions.end() ? found->second : Vector2(0.0f, 0.0f);
}

void Widget_FingerCatcher::lostFingerHandled(int touchId)
{
    // Removes one entry per call, so an id caught and lost twice before it is handled needs two
    // calls.
    auto found = std::find(mLostFingers.begin(), mLostFingers.end(), touchId);
    if (found != mLostFingers.end())
    {
        mLostFingers.erase(found);
    }
}

bool Widget_FingerCatcher::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    result.valInt1 = static_cast<int>(mCaughtFingers.size());
    result.valInt2 = static_cast<int>(mLostFingers.size());
    return true;
}

bool Widget_FingerCatcher::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    CaughtFingerInfo info;
    info.finger = finger;
    mCaughtFingers[touchId] = info;
    mLastPositions[touchId] = finger->curPos;
    return true;
}

bool Widget_FingerCatcher::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    return mAcceptsEnteringFingers && acceptNewFingerDown(touchId, finger);
}

bool Widget_FingerCatcher::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    mLastPositions[touchId] = finger->curPos;
    auto caught = mCaughtFingers.find(touchId);
    if (caught != mCaughtFingers.end())
    {
        ++caught->second.updatesHeld;
    }
    return false;
}

bool Widget_FingerCatcher::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

bool Widget_FingerCatcher::_releaseFinger(int touchId, FingerInfo* finger)
{
    auto caught = mCaughtFingers.find(touchId);
    // Only a caught id becomes lost, so a second release of the same touch does not list it twice.
    if (caught != mCaughtFingers.end())
    {
        mCaughtFingers.erase(caught);
        mLostFingers.push_back(touchId);
    }
    if (finger != nullptr)
    {
        mLastPositions[touchId] = finger->curPos;
    }
    return true;
}

void Widget_FingerCatcher::releaseFingerUp(int touchId, FingerInfo* finger)
{
    _releaseFinger(touchId, finger);
}

bool Widget_FingerCatcher::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    return _releaseFinger(touchId, finger);
}

void Widget_FingerCatcher::notifyFingerLost(int touchId, FingerInfo* finger)
{
    _releaseFinger(touchId, finger);
}

} // namespace Kestovar
