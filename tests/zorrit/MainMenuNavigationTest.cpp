// Where the end of the hero's Play animation leads, and the quit question's
// answer, on the sibling test database.

#include "ZorritFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/Screen_MainMenu.h"

#include "Messages/BroadcastManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::Screen_MainMenu;

namespace ZorritMainMenuNavigationTest
{
namespace
{

using MainMenuNavigation = ZorritTest::ZorritProgressTest;

TEST_F(MainMenuNavigation, ThePlayAnimationsEndLeadsToTheFirstLevelOrTheWorldSelect)
{
    const struct
    {
        // In the first case the second level has been played 3 times and the first not at all, yet
        // level 513 is expected: only the first level's count decides.
        const char* name;
        const char* rows;
        const char* push;
    } cases[] = {
        {"first level unplayed",
         "(950,'ZZ1','/Zorrit/Levels/one_a','LP_ONE',0),(951,'ZZ2','/Zorrit/Levels/one_b','LP_ONE',3)", "push 513"},
        {"first level played", "(950,'ZZ1','/Zorrit/Levels/one_a','LP_ONE',2)", "push 531"},
        // Nothing to lead to: the menu is not left locked.
        {"no LP_ONE rows", "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the fixture or the case before left, so that each case sees only its own
        // rows.
        ASSERT_TRUE(exec("DELETE FROM LevelInfo WHERE PackName='LP_ONE'"));
        // With no rows the statement would end after VALUES and fail as SQL, so the insert is
        // skipped.
        if (*c.rows != '\0')
        {
            ASSERT_TRUE(exec(std::string("INSERT INTO LevelInfo (ID, Name, Filename, PackName, TimesPlayed) "
                                         "VALUES ") +
                             c.rows));
        }
        buildStack({Zorrit::SID_MenuBackground});
        Screen_MainMenu menu;
        // Called directly, as if the animation had just ended, so no frames are needed.
        menu.heroPlayAnimationEnded();
        const std::vector<std::string> queued = queueSummary();
        if (c.push == nullptr)
        {
            EXPECT_TRUE(queued.empty());
        }
        else
        {
            ASSERT_FALSE(queued.empty());
            // Only the last queued operation is compared; others may come before it.
            EXPECT_EQ(queued.back(), c.push);
        }
        EXPECT_FALSE(menu.isInputLocked());
        // The queue outlives the menu object, and leftovers would show up in the next case's
        // summary.
        clearQueue();
    }
}

} // namespace
} // namespace ZorritMainMenuNavigationTest
