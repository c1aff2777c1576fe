#pragma once

// The result popup's fixture: the menus' database copy, sounds and play
// screen stand-in, a level of the shipped pack "LP_ONE" being won, the
// achievements of the database, and steps that run the popup frame by frame.

#include "MenuTestSupport.h"

#include "Screens/Screen_Popup.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

class PopupTest : public MenuTest
{
protected:
    static constexpr float FRAME_30 = 1.0f / 30.0f;

    void SetUp() override;
    void TearDown() override;

    // The level being won: pack, level name and index in the pack.
    static void playing(const std::string& pack, const std::string& level, int index, bool bonus = false,
                        bool secret = false);
    // A win's keys: stars, play and par time, surplus fluid.
    static PropertyList win(int stars, float playTime = 20.0f, float parTime = 40.0f, int drops = 7);

    static PropertyList with(PropertyList list, const char* key, const Property& value)
    {
        list.setValueForKey(key, value);
        return list;
    }

    // The play screen's stand-in with the popup over it.
    Ondrel::Screen_Popup* open(const PropertyList& properties);
    Ondrel::Screen_Popup* popup() const { return topAs<Ondrel::Screen_Popup>(); }
    // Frames of `dt` until the condition holds; false after `seconds`.
    bool runUntil(const std::function<bool()>& condition, float seconds = 10.0f, float dt = FRAME_30);
    // Runs until the results are shown (state 7).
    bool runToResults(float dt = FRAME_30);

    // Group 121 with that many sounds (the result music).
    static void resultMusic(int count);
    // An achievement's stored percentage.
    int achievementPercent(const std::string& id) const;
};

} // namespace Kestovar::Testing
