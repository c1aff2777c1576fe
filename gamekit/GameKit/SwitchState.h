#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "GameKit/SharedConstants.h"
#include "Utilities/Vector2.h"

#include <set>
#include <vector>

// What both games' switches hold alike: a flip switch stays on once fluid or
// a floating body triggers it; a momentary switch presses the button nearest
// the trigger, stays on while its buttons keep being pressed and turns off
// when its timeout runs out. Each game's switch holds this as a base beside
// its object and keeps its own look, sounds and reports.
namespace GameKit
{

template <class Object>
struct SwitchState
{
    enum SwitchType
    {
        SWITCH_FLIP = 0,
        SWITCH_MOMENTARY = 1
    };

    // The index of the button nearest to `position` by `buttonAt(index)`,
    // which gives a button's world position or false when it has no sprite;
    // -1 when no button has one.
    template <class ButtonAt>
    int nearestButton(const Kestovar::Vector2& position, ButtonAt buttonAt) const
    {
        int nearest = -1;
        float best = 99999.9f;
        for (size_t i = 0; i < mButtons.size(); ++i)
        {
            Kestovar::Vector2 at;
            if (!buttonAt(mButtons[i], at))
            {
                continue;
            }
            const float d = (at - position).length();
            if (d < best)
            {
                best = d;
                nearest = int(i);
            }
        }
        return nearest;
    }

    // Counts a momentary switch's timeout down while it is on; true when it
    // has run out and the switch turns off.
    bool momentaryRunsOut(float dt)
    {
        if (mSwitchType != SWITCH_MOMENTARY || !mOn)
        {
            return false;
        }
        mMomentaryTimer -= dt;
        return mMomentaryTimer <= 0.0f;
    }

    int mSwitchType = SWITCH_FLIP;
    bool mOn = false;
    // A momentary switch's time left before it turns off.
    float mMomentaryTimer = 0.0f;
    float mMomentaryTimeout = SharedConstants::SWITCH_MOMENTARY_DEFAULT_TIMEOUT;
    // The objects whose motors the switch drives.
    std::set<Object*> mConnectedObjects;
    // The buttons' sprite indices and whether each is pressed; a pressed
    // button slides in to mButtonIn from the switch's origin, a released one
    // out to mButtonOut.
    std::vector<int> mButtons;
    std::vector<bool> mButtonPressed;
    float mButtonIn = 2.0f;
    float mButtonOut = 4.0f;
    // The shape fluid must reach ("SpoutCollisionIndex"); -1 for none.
    int mTriggerShape = -1;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
};

} // namespace GameKit
