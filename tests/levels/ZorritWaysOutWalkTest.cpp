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

std::vector<WayOut> ways()
{
    return {
        // The comic opens alone: its back key, once or after a restart,
        // leaves no screen, and the main menu comes. Twice: the second press
        // reaches the main menu, which asks whether to quit.
        comicRestartedThenBackTwice(kComic, kDialogue, kMainMenu),
        backWay("the comic", kComic, kMainMenu),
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
        backWay("the main menu", kMainMenu, kDialogue),
        backWay("the world select", kWorldSelect, kMainMenu),
        backWay("the level select", kLevelSelect, kMainMenu),
        backWay("the settings", kSettings, kMainMenu),
        backWay("the profile", kProfile, kSettings),
        backWay("the reset page", kReset, kProfile),
        backWay("the credits", kCredits, kSettings),
        backWay("the achievements alone", kAchievements, kWorldSelect),
        backWay("the collectibles alone", kCollectibles, kMainMenu),
        // Over the first level, where a first start's boot leads.
        backWay("the scroll group", kScrollGroup, kPlay),
        backWay("the pause overlay", kPause, kPlay),
        backWay("the dialogue", kDialogue, kPlay),
        backWay("the alert", kAlert, kPlay),
        backWay("the debug menu", kDebugMenu, kPlay),
        backWay("the result popup", kPopup, kLevelSelect),
        backWay("the cut-scene", kPuppetShow, kLevelSelect),
        backWay("the achievements test", kAchievementsTest, kMainMenu),
        backWay("the animation test", kAnimationTest, kMainMenu),
    };
}

TEST_P(WaysOutWalk, EveryWayOutLeadsToAScreenThatShowsSomething)
{
    walkWayOut(ZORRIT_PROGRAM, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, WaysOutWalk, testing::ValuesIn(ways()), wayName);

} // namespace
