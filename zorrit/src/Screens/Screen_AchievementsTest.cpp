/*
 * Gives the shared achievements test screen its id, its layout and the achievement manager to work
 * on.
 */
#include "Screens/Screen_AchievementsTest.h"

#include "Screens/ScreenIds.h"

#include "Achievements/AchievementManager.h"

namespace Zorrit
{

Screen_AchievementsTest::Screen_AchievementsTest()
    : AchievementsTestScreen({SID_AchievementsTest, LAYOUT, true}, Kestovar::AchievementManager::getInstancePtr())
{
}

} // namespace Zorrit
