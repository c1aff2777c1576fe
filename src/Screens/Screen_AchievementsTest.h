#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AchievementsTestScreen.h"

namespace Ondrel
{

// A developer screen (19) that steps through the achievements and replays
// their unlock banners (GameKit/AchievementsTestScreen.h). It leaves every
// achievement's progress at 0: a replay ends with a reset, and so does
// leaving.
class Screen_AchievementsTest : public GameKit::AchievementsTestScreen<OndrelScreen>
{
public:
    Screen_AchievementsTest();
};

} // namespace Ondrel
