#pragma once

#include "Graphics/GUI/Widget.h"

#include <cstdint>
#include <list>
#include <map>

namespace Kestovar
{

// Catches any number of fingers and remembers where the lost ones were last
// seen, so that a play screen can treat every touch itself. Every update
// reports the number of caught fingers (valInt1) and of lost fingers waiting
// for the owner (valInt2); the owner takes each id of mLostFingers with
// getLostFingerPosition and then calls lostFingerHandled.
class Widget_FingerCatcher : public Widget
{
public:
    struct CaughtFingerInfo
    {
        int32_t updatesHeld = 0;
        FingerInfo* finger = nullptr;
    };

    Widget_FingerCatcher(int id, Vector2 position, Vector2 size);
    Widget_FingerCatcher& operator=(const Widget_FingerCatcher& other) = default;
    ~Widget_FingerCatcher() override;

    Vector2 getLostFingerPosition(int touchId) const;
    void lostFingerHandled(int touchId);

    void reset() override { mCaughtFingers.clear(); }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;
    bool _releaseFinger(int touchId, FingerInfo* finger);

    std::map<int, CaughtFingerInfo> mCaughtFingers;
    std::map<int, Vector2> mLastPositions;
    std::list<int> mLostFingers;
    bool mAcceptsEnteringFingers = true;
};

} // namespace Kestovar
