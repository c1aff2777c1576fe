// The sibling game's screens that the development entry opens (--screen: the
// intro comic and the storyline hub, which nothing in the game opens) and its
// menus, each opened once the boot has ended and left by each of its ways
// out: its end, its restart, the back key, and the back key twice; and the
// achievements the world select opens through the scroll group's split,
// whose back key closes the split with them. A way that would leave no
// screen leads to the main menu. The checks of each run are
// levels/WaysOutWalk.h's.

#include "levels/WaysOutWalk.h"

#include <gtest/gtest.h>

namespace
{

using namespace Kestovar::Testing::Walks;

// Screens by the numbers the program prints.
constexpr int kAchievements = 500, kAchievementsTest = 501, kAnimationTest = 502, kCollectibles = 503, kCredits = 504,
              kDebugMenu = 505, kDialogue = 506, kComic = 507, kAlert = 512, kPlay = 513, kHub = 515,
              kLevelSelect = 517, kMainMenu = 518, kPause = 520, kPopup = 522, kPuppetShow = 523, kScrollGroup = 524,
              kSettings = 525, kProfile = 527, kReset = 528, kWorldSelect = 531;
// The comic's restart button, at its top right.
constexpr int kRestartX = 294, kRestartY = 26;

std::string opens(int id)
{
    return "--screen " + std::to_string(id);
}

// A screen opened by the entry: its back key leads to `to`.
WayOut menu(const char* name, int id, int to)
{
    return {name, opens(id), Steps{screen(id), pause(60)} + backTo(name, to)};
}

std::vector<WayOut> ways()
{
    return {
        // The comic opens alone: its back key, once or after a restart,
        // leaves no screen, and the main menu comes. Twice: the second press
        // reaches the main menu, which asks whether to quit.
        {"the comic restarted, then the back key twice",
         opens(kComic),
         {screen(kComic), pause(60), snapshot("the comic"), report("texts"), tap(kRestartX, kRestartY), screen(kComic),
          pause(60), snapshot("the comic restarted"), backKey(), backKeyAgain(), screen(kDialogue), pause(30),
          snapshot("the main menu's quit question"), report("texts"), backKey(), screen(kMainMenu), pause(30),
          snapshot("the main menu"), report("texts")}},
        menu("the comic", kComic, kMainMenu),
        // Its end (about forty seconds) opens the level select.
        {"the comic's end", opens(kComic),
         Steps{screen(kComic), screen(kLevelSelect), pause(60)} +
             backTo("the level select after the comic", kMainMenu)},
        // Twice: the second press reaches the main menu, which asks whether
        // to quit.
        {"the hub's back key twice",
         opens(kHub),
         {screen(kHub), pause(60), snapshot("the hub"), report("texts"), backKey(), backKeyAgain(), screen(kDialogue),
          pause(30), snapshot("the main menu's quit question"), report("texts"), backKey(), screen(kMainMenu),
          pause(60), snapshot("the main menu after the hub"), report("texts")}},
        // The world select's trophy opens the achievements through the scroll
        // group's split; their back key closes the split too.
        {"the world select's achievements", opens(kWorldSelect),
         Steps{screen(kWorldSelect), pause(60), tap(224, 336), screen(kAchievements), pause(60)} +
             backTo("the achievements", kWorldSelect)},
        {"the world select's collectibles", opens(kWorldSelect),
         Steps{screen(kWorldSelect), pause(60), tap(96, 336), screen(kCollectibles), pause(60)} +
             backTo("the collectibles", kWorldSelect)},
        // The menus and pages, as the entry opens them.
        menu("the main menu", kMainMenu, kDialogue),
        menu("the world select", kWorldSelect, kMainMenu),
        menu("the level select", kLevelSelect, kMainMenu),
        menu("the settings", kSettings, kMainMenu),
        menu("the profile", kProfile, kSettings),
        menu("the reset page", kReset, kProfile),
        menu("the credits", kCredits, kSettings),
        menu("the achievements alone", kAchievements, kWorldSelect),
        menu("the collectibles alone", kCollectibles, kMainMenu),
        // Over the first level, where a first start's boot leads.
        menu("the scroll group", kScrollGroup, kPlay),
        menu("the pause overlay", kPause, kPlay),
        menu("the dialogue", kDialogue, kPlay),
        menu("the alert", kAlert, kPlay),
        menu("the debug menu", kDebugMenu, kPlay),
        menu("the result popup", kPopup, kLevelSelect),
        menu("the cut-scene", kPuppetShow, kLevelSelect),
        menu("the achievements test", kAchievementsTest, kMainMenu),
        menu("the animation test", kAnimationTest, kMainMenu),
    };
}

class ZorritWaysOutWalk : public testing::TestWithParam<WayOut>
{
};

TEST_P(ZorritWaysOutWalk, EveryWayOutLeadsToAScreenThatShowsSomething)
{
    walkWayOut(ZORRIT_PROGRAM, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, ZorritWaysOutWalk, testing::ValuesIn(ways()),
                         [](const testing::TestParamInfo<WayOut>& info) { return wayName(info.param); });

} // namespace
