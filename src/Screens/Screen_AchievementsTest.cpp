/*
 * Sets up the shared achievements test screen with its screen id, its layout file and the
 * achievement manager instance.
 */
#include "Screens/Screen_AchievementsTest.h"

#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"

namespace Ondrel
{

Screen_AchievementsTest::Screen_AchievementsTest()
    : AchievementsTestScreen({ST_AchievementsTest, "/Data/SN_AchievementTest.xml", false},
                             Kestovar::AchievementManager::getInstancePtr())
{
}

} // namespace Ondrel
