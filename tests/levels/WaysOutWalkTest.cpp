// The main game's screens that the development entry opens (--screen, as the
// README shows it: the intro comic, the intro cut-scene, the storyline hub,
// the mystery reveal, the number-spinner test and the frame-rate probe) and
// its menus, each opened over the title and left by each of its ways out:
// its end, its restart, the back key, and the back key twice. A way that
// would leave no screen leads to the title (the comic restarted, then left).
// The checks of each run are levels/WaysOutWalk.h's.

#include "levels/WaysOutWalk.h"

#include <gtest/gtest.h>

namespace
{

using namespace Kestovar::Testing::Walks;

// Screens by the numbers the program prints.
constexpr int kLevelSelect = 2, kTitle = 3, kMainMenu = 4, kPackSelect = 5, kSettings = 7, kComic = 12, kDialogue = 13,
              kCollectibles = 14, kPuppetShow = 15, kCredits = 16, kAchievements = 18, kChallenges = 24, kProfile = 26,
              kReset = 27, kFoodPyramid = 28, kHub = 29, kMysteryShow = 30, kSpinnerTest = 34;

std::vector<WayOut> ways()
{
    return {
        // The comic's restart pops every screen and pushes a fresh comic: its
        // back key then leaves no screen, and the title comes. Twice: the
        // second press reaches the title, which asks whether to quit.
        comicRestartedThenBackTwice(kComic, kDialogue, kTitle),
        backWay("the comic", kComic, kTitle),
        // Its end (about forty seconds) replaces every screen with the level
        // select.
        {"the comic's end", opens(kComic),
         Steps{screen(kComic), screen(kLevelSelect), pause(30)} + backTo("the level select after the comic", kTitle)},
        {"the intro cut-scene's back key",
         opens(kPuppetShow) + " --screen-prop PuppetShowFile=/PuppetShows/intro_01.ps",
         Steps{screen(kPuppetShow), pause(60)} + backTo("the cut-scene", kLevelSelect)},
        {"the intro cut-scene's end", opens(kPuppetShow) + " --screen-prop PuppetShowFile=/PuppetShows/intro_01.ps",
         Steps{screen(kPuppetShow), pause(30), snapshot("the cut-scene"), report("texts"), screen(kLevelSelect),
               pause(30), snapshot("the level select after the cut-scene"), report("texts")}},
        {"the hub's back key twice",
         opens(kHub),
         {screen(kHub), pause(60), snapshot("the hub"), report("texts"), backKey(), backKeyAgain(), screen(kMainMenu),
          pause(60), snapshot("the main menu after the hub"), report("texts")}},
        // The reveal alone, with no result popup under it: its back key skips
        // it, and so does its end.
        backWay("the mystery reveal", kMysteryShow, kTitle),
        {"the mystery reveal's end",
         opens(kMysteryShow),
         {screen(kMysteryShow), pause(30), snapshot("the mystery reveal"), screen(kTitle), pause(30),
          snapshot("the title after the reveal"), report("texts")}},
        backWay("the number-spinner test", kSpinnerTest, kTitle),
        // The probe ignores the back key (it measures for a moment) and ends
        // on the pack select.
        {"the frame-rate probe's end",
         opens(1) + " --screen-prop Level=/Levels/first_pour.png --screen-prop PerformanceTest=1",
         {screen(22), pause(30), snapshot("the probe"), report("texts"), screen(kPackSelect), pause(400),
          snapshot("the pack select after the probe"), report("texts")}},
        // The menus, each opened alone over the title.
        backWay("the level select", kLevelSelect, kTitle),
        backWay("the pack select", kPackSelect, kMainMenu),
        backWay("the settings", kSettings, kTitle),
        backWay("the profile", kProfile, kSettings),
        backWay("the reset page", kReset, kProfile),
        backWay("the credits", kCredits, kTitle),
        backWay("the collectibles", kCollectibles, kTitle),
        backWay("the achievements", kAchievements, kTitle),
        backWay("the challenges", kChallenges, kTitle),
        backWay("the food pyramid", kFoodPyramid, kTitle),
        // The main menu's back key brings the title over it.
        backWay("the main menu", kMainMenu, kTitle),
    };
}

TEST_P(WaysOutWalk, EveryWayOutLeadsToAScreenThatShowsSomething)
{
    // A first start answers the age gate before the entry opens its screen.
    walkWayOut(ONDREL_PROGRAM, GetParam(), [](Script& script) { script.ageGate(); });
}

INSTANTIATE_TEST_SUITE_P(Screens, WaysOutWalk, testing::ValuesIn(ways()), wayName);

} // namespace
