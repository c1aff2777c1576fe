#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AchievementsTestScreen.h"

namespace Zorrit
{

// A developer screen (501) that steps through the achievements and replays
// their unlock banners (GameKit/AchievementsTestScreen.h). The player's
// progress is kept on entry and put back on exit, so replays (which end with
// a reset) cost the player nothing.
class Screen_AchievementsTest : public GameKit::AchievementsTestScreen<OndrelScreen>
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_AchievementTest.xml";

    Screen_AchievementsTest();
};

} // namespace Zorrit
