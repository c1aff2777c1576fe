// Every button of the sibling game's menus, pressed by its own program
// (headless, fixed step, from a fresh user folder): the pause overlay, the
// main menu with its quit question, the world select (the second pack's
// tile, a locked tile, the collectibles and achievements), the level select,
// the settings with their profile, reset and credits pages, the collectibles
// gallery, the result popup with its collectible's button, and, opened by id
// as nothing in the game opens them, the hub and the intro comic. Each
// screen's back key is pressed too, and leads where the screen says or
// stays. After each press the frames go on for a second, and the walk saves
// the frame and prints what the top screen shows; the run must hold every
// wait (a screen is on the stack and no press leaves the player stuck), no
// frame may be wholly black or show the missing-texture checkerboard, the
// frames 1, 30 and 60 frames after a press onto, on or off the pause
// overlay or a dialogue show the screen under it (dimmed, no more than a
// small share black), no
// text may be a key with "*S*" or "*L*" after it, and no caption may be drawn
// at under half the height of each of its neighbours. Six taps on the
// language button and a restart read the menus again in the chosen language.

#include "levels/ButtonWalk.h"
#include "levels/QuestionCaptions.h"
#include "levels/WalkChecks.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Kestovar::Testing::Walks;

constexpr int kLevelSelect = 517, kMainMenu = 518, kPause = 520, kPopup = 522, kWorldSelect = 531, kSettings = 525,
              kProfile = 527, kReset = 528, kCredits = 504, kCollectibles = 503, kAchievements = 500, kDialogue = 506,
              kHub = 515, kComic = 507, kGame = 513, kAlert = 512;
// The screens that stand over another one, which stays in view under them:
// the pause overlay, the dialogue and the full-screen alert.
const std::vector<int> kQuestions = {kPause, kDialogue, kAlert};

// What is wrong with a "captions" line: a caption drawn at under half the
// height of each caption next to it.
std::string tinyCaptions(const std::string& captions)
{
    const std::vector<DrawnCaption> found = drawnCaptions(captions);
    std::string problem;
    for (size_t i = 0; i < found.size(); ++i)
    {
        if (found[i].height <= 0.0f)
            continue;
        int neighbours = 0;
        int larger = 0;
        for (size_t j : {i - 1, i + 1})
        {
            if (j >= found.size() || found[j].height <= 0.0f)
                continue;
            ++neighbours;
            larger += found[i].height < 0.5f * found[j].height ? 1 : 0;
        }
        if (neighbours > 0 && larger == neighbours)
            problem += "\"" + found[i].text + "\" is drawn far smaller than its neighbours; ";
    }
    return problem;
}

TEST(ZorritButtonWalkTest, TheChecksFindTextsWithoutRowsAndTinyCaptions)
{
    EXPECT_EQ(unknownTexts("Back | Settings"), "");
    EXPECT_NE(unknownTexts("BACK*L* | Settings"), "");
    EXPECT_NE(unknownTexts("Back | RETRY*S*"), "");
    EXPECT_EQ(tinyCaptions("1 @ 43.0 | Achievements @ 30.0 | Back @ 28.6"), "");
    EXPECT_NE(tinyCaptions("1 @ 43.0 | Achievements @ 9.9 | Back @ 28.6"), "");
    // A sentence beside big digits and a text of its own size is not tiny.
    EXPECT_EQ(tinyCaptions("1 @ 43.0 | To go on, tap 5, 8, then 2. @ 16.5 | This deletes all @ 16.5"), "");
    EXPECT_EQ(tinyCaptions("Treasure @ 0.0 | Back @ 28.6"), "");
}

// The steps of a level's pause overlay back to the main menu.
const Steps kPauseToMainMenu = {screen(kPause), tap(160, 302), screen(kMainMenu)};

std::vector<Station> stations()
{
    const Button music = {"music", 233, 358, {screen(kPause)}};
    return {
        // A new player's first start plays the first level, whose pause
        // button opens the pause overlay.
        {"first level",
         kGame,
         {level("zq_first_dig")},
         {
             {"pause", 26, 26, {screen(kPause)}},
         },
         {}},
        {"pause overlay",
         kPause,
         {},
         {
             {"sound", 86, 358, {screen(kPause)}},
             music,
             {"voice", 86, 408, {screen(kPause)}},
             {"subtitles", 233, 408, {screen(kPause)}},
             {"resume", 160, 129, {level("zq_first_dig"), backKey(), screen(kPause)}},
             {"levels",
              160,
              172,
              {screen(kLevelSelect), pause(60), tap(64, 115), level("zq_first_dig"), backKey(), screen(kPause)},
              "the level list comes in through a fade to black"},
             {"collectibles", 160, 259, {screen(kCollectibles), pause(30), backKey(), screen(kPause)}},
             {"next level", 160, 216, {level("zq_held_pool"), backKey(), screen(kPause)}},
             // The back key resumes the level.
             backKeyPress({level("zq_held_pool"), backKey(), screen(kPause)}),
             {"main menu", 160, 302, {screen(kMainMenu)}},
         },
         {}},
        {"main menu",
         kMainMenu,
         {},
         {
             {"more games", 96, 192, {screen(kMainMenu)}},
             {"first link", 243, 446, {screen(kMainMenu)}},
             {"second link", 288, 446, {screen(kMainMenu)}},
             {"hero", 192, 336, {screen(kMainMenu)}},
             {"faucet", 45, 288, {screen(kMainMenu)}},
             {"decoration", 275, 269, {screen(kMainMenu)}},
             {"settings", 32, 446, {screen(kSettings), backKey(), screen(kMainMenu)}},
             // The back key asks whether to leave the game.
             backKeyPress({screen(kDialogue)}),
         },
         {}},
        {"quit question",
         kDialogue,
         {},
         {
             {"no", 224, 312, {screen(kMainMenu), backKey(), screen(kDialogue)}},
             backKeyPress({screen(kMainMenu)}),
         },
         {}},
        {"main menu",
         kMainMenu,
         {},
         {
             // Play starts the second pack, not played yet; the next Play
             // opens the world select.
             {"play", 96, 144, Steps{level("zo_black_ooze"), backKey()} + kPauseToMainMenu},
             {"play again", 96, 144, {screen(kWorldSelect)}},
         },
         {}},
        // The world select shows the current pack, the second.
        {"world select",
         kWorldSelect,
         {},
         {
             {"second pack", 160, 201, {screen(kLevelSelect), pause(60)}},
         },
         {}},
        {"level select",
         kLevelSelect,
         {},
         {
             {"achievements", 272, 24, {screen(kAchievements), pause(30)}},
         },
         {}},
        // An achievement tells what it asks for.
        {"achievements",
         kAchievements,
         {},
         {
             {"an achievement", 58, 140, {screen(kDialogue)}},
         },
         {}},
        {"achievement's notice",
         kDialogue,
         {},
         {
             backKeyPress({screen(kAchievements)}),
         },
         {backKey(), screen(kLevelSelect)}},
        {"level select",
         kLevelSelect,
         {},
         {
             {"first level",
              64,
              115,
              {level("zo_black_ooze"), backKey(), screen(kPause), tap(160, 172), screen(kLevelSelect), pause(60)}},
             {"locked level", 128, 115, {screen(kLevelSelect)}},
             // The back key leads to the main menu, whose Play opens the
             // world select on the second pack again.
             backKeyPress({screen(kMainMenu), tap(96, 144), screen(kWorldSelect), pause(60), tap(160, 201),
                           screen(kLevelSelect), pause(60)}),
             {"back", 48, 24, {screen(kMainMenu), tap(96, 144), screen(kWorldSelect)}},
         },
         {}},
        // The first pack's tile carries the collectibles and achievements;
        // the third pack is locked.
        {"world select",
         kWorldSelect,
         {swipe(60, 260, 90), pause(60)},
         {
             {"collectibles", 96, 336, {screen(kCollectibles), pause(30), backKey(), screen(kWorldSelect)}},
             // The achievements' back key closes the scroll group's split
             // with them, as the collectibles' does.
             {"achievements", 224, 336, {screen(kAchievements), backKey(), screen(kWorldSelect)}},
         },
         {swipe(260, 60, 90), pause(60), swipe(260, 60, 90), pause(60)}},
        {"world select",
         kWorldSelect,
         {},
         {
             {"locked pack", 160, 201, {screen(kDialogue)}},
         },
         {}},
        {"locked pack's notice",
         kDialogue,
         {},
         {
             {"OK", 160, 312, {screen(kWorldSelect)}},
         },
         {}},
        {"world select",
         kWorldSelect,
         {},
         {
             {"back", 48, 24, {screen(kMainMenu), tap(96, 144), screen(kWorldSelect)}},
             // The back key leads to the main menu too.
             backKeyPress({screen(kMainMenu), tap(96, 144), screen(kWorldSelect), pause(60)}),
         },
         {}},
        // The first pack's tile opens its level list.
        {"world select",
         kWorldSelect,
         {swipe(60, 260, 90), pause(60)},
         {
             {"first pack",
              160,
              201,
              {screen(kLevelSelect), pause(60), backKey(), screen(kMainMenu), tap(32, 446), screen(kSettings)}},
         },
         {}},
        {"settings",
         kSettings,
         {},
         {
             {"sound", 230, 115, {screen(kSettings)}},
             {"music", 230, 163, {screen(kSettings)}},
             {"voice", 230, 211, {screen(kSettings)}},
             {"subtitles", 230, 259, {screen(kSettings)}},
             {"profile", 86, 374, {screen(kProfile)}},
         },
         {}},
        // With a cloud store the cloud row shows under the reset button; its
        // switch turns sync on.
        {"profile",
         kProfile,
         {},
         {
             {"cloud sync", 240, 154, {screen(kProfile)}},
             {"reset progress", 160, 105, {screen(kReset)}},
         },
         {}},
        // One tap on each of the eleven buttons, in order: never the order
        // that resets.
        {"reset",
         kReset,
         {},
         {
             {"1", 54, 182, {screen(kReset)}},
             {"2", 124, 182, {screen(kReset)}},
             {"3", 195, 182, {screen(kReset)}},
             {"4", 265, 182, {screen(kReset)}},
             {"5", 54, 249, {screen(kReset)}},
             {"6", 124, 249, {screen(kReset)}},
             {"7", 195, 249, {screen(kReset)}},
             {"8", 265, 249, {screen(kReset)}},
             {"9", 54, 316, {screen(kReset)}},
             {"10", 124, 316, {screen(kReset)}},
             {"11", 195, 316, {screen(kReset)}},
             // The back key and the back button lead to the profile.
             backKeyPress({screen(kProfile), tap(160, 105), screen(kReset)}),
             {"back", 64, 446, {screen(kProfile)}},
         },
         {}},
        {"profile",
         kProfile,
         {},
         {
             // The back key and the back button lead to the settings.
             backKeyPress({screen(kSettings), tap(86, 374), screen(kProfile)}),
             {"back", 64, 446, {screen(kSettings)}},
         },
         {}},
        {"settings",
         kSettings,
         {},
         {
             {"credits", 233, 374, {screen(kCredits)}},
         },
         {}},
        {"credits",
         kCredits,
         {},
         {
             {"fonts", 160, 259, {screen(kCredits)}},
             {"first link", 121, 312, {screen(kCredits)}},
             {"second link", 198, 312, {screen(kCredits)}},
             {"back", 64, 446, {screen(kSettings), tap(233, 374), screen(kCredits)}},
             backKeyPress({screen(kSettings), tap(233, 374), screen(kCredits)}),
             // The credits' own level, then back through the main menu to
             // the settings.
             {"level", 294, 355,
              Steps{level("s1_water_level"), backKey()} + kPauseToMainMenu + Steps{tap(32, 446), screen(kSettings)}},
         },
         {}},
        // The language goes round the five the texts carry and on to the
        // second; the menu then shows it.
        {"settings",
         kSettings,
         {},
         {
             {"language 1", 160, 316, {screen(kSettings)}},
             {"language 2", 160, 316, {screen(kSettings)}},
             {"language 3", 160, 316, {screen(kSettings)}},
             {"language 4", 160, 316, {screen(kSettings)}},
             {"language 5", 160, 316, {screen(kSettings)}},
             {"language 6", 160, 316, {screen(kSettings)}},
             // The back key and the back button lead to the main menu.
             backKeyPress({screen(kMainMenu), tap(32, 446), screen(kSettings)}),
             {"back", 64, 446, {screen(kMainMenu)}},
         },
         {}},
    };
}

// The hub and the comic, which the program opens by id.
std::vector<Station> hubStations()
{
    return {
        {"hub",
         kHub,
         {},
         {
             // No star yet: the storyline's tile plays the second pack.
             {"play", 160, 300, Steps{level("zo_black_ooze"), backKey()} + kPauseToMainMenu},
         },
         {}},
    };
}

// Runs the sibling's program on the script (with `extra` options).
WalkRun walk(const std::string& dataDir, const std::string& name, Script& script, const std::string& extra = "")
{
    return runWalk(ZORRIT_PROGRAM, dataDir, name, script, extra);
}

// Every check of a run (levels/ButtonWalk.h's) and its captions.
void expectSiblingWalkedWell(const WalkRun& run)
{
    expectWalkedWell(run);
    const std::vector<std::string> captions = printed(run.output, "captions");
    for (size_t i = 0; i < run.shots.size() && i < captions.size(); ++i)
    {
        SCOPED_TRACE(run.shots[i].first);
        const std::string problem = tinyCaptions(captions[i]);
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

void press(Script& script, const std::vector<Station>& all)
{
    walkStations(script, all, kQuestions, {"texts", "captions"});
}

TEST(ZorritButtonWalkTest, EveryMenuButtonLeadsToAScreenThatShowsItsTexts)
{
    Kestovar::Testing::TempFolder data;
    {
        SCOPED_TRACE("the menus");
        Script script(data.path());
        press(script, stations());
        std::filesystem::create_directories(std::filesystem::path(data.path()) / "cloud");
        const WalkRun run = walk(data.path(), "walk", script, "--cloud-dir '" + data.path() + "/cloud'");
        expectSiblingWalkedWell(run);
        // The second pack's tile opened the second pack's list (the walk
        // plays that pack's first level from it), and the locked tile says
        // what it needs.
        const std::vector<std::string> texts = printed(run.output, "texts");
        // The profile's cloud switch reads what it is set to.
        int found = 0;
        for (size_t i = 0; i < run.shots.size() && i < texts.size(); ++i)
        {
            if (run.shots[i].first == "world select: locked pack")
            {
                ++found;
                EXPECT_NE(texts[i].find("Locked"), std::string::npos) << texts[i];
            }
            if (run.shots[i].first == "profile: cloud sync")
            {
                ++found;
                EXPECT_NE(texts[i].find("| On | Cloud sync"), std::string::npos) << texts[i];
            }
        }
        EXPECT_EQ(found, 2);
        // The quit question dims the main menu under it, as the pause
        // overlay dims the level: the menu's frame before the back key, and
        // the question's a second after it.
        Image menu, question;
        for (const auto& [what, shot] : run.shots)
        {
            if (what == "main menu: decoration")
            {
                EXPECT_TRUE(readImage(shot, menu)) << what;
            }
            if (what == "main menu: back key")
            {
                EXPECT_TRUE(readImage(shot, question)) << what;
            }
        }
        EXPECT_LT(edgeLight(question) * 10, edgeLight(menu) * 6) << "the main menu is not dimmed under the question";
        // "More games" showed the referral store's page (with no
        // configuration service, the shipped offline page) and came back.
        std::ifstream page(std::filesystem::path(data.path()) / "data" / "Library" / "webview.html");
        std::stringstream shown;
        shown << page.rdbuf();
        EXPECT_NE(shown.str().find("<title>More games</title>"), std::string::npos) << "the page: " << shown.str();
        // The sixth tap left the second language of the five.
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find("Jouer"), std::string::npos) << texts.back();
    }
    {
        // A restart keeps the language: the pack's level list, the main
        // menu and the settings read in it.
        SCOPED_TRACE("after a restart");
        Script script(data.path());
        script.run({screen(kLevelSelect), pause(60)});
        script.line(0, "texts");
        script.run({backKey(), screen(kMainMenu), pause(60)});
        script.line(0, "texts");
        script.run({tap(32, 446), screen(kSettings), pause(30)});
        script.line(0, "texts");
        const WalkRun run = walk(data.path(), "restart", script);
        expectSiblingWalkedWell(run);
        const std::vector<std::string> texts = printed(run.output, "texts");
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_NE(texts[2].find("Français"), std::string::npos) << texts[2];
    }
}

// The result popup of the first level (the first start plays it), won by its
// solution; then the second pack's second level, whose treasure gives the
// popup its collectible's button.
std::vector<Station> popupStations()
{
    // The popup's numbers count up and its buttons slide in first.
    const Steps won = {solve("zq_first_dig"), screen(kPopup), pause(300)};
    // From the first pack's level list, its first level again.
    const Steps again = Steps{screen(kLevelSelect), pause(60), tap(64, 115)} + won;
    return {
        {"result popup",
         kPopup,
         won,
         {
             {"hero's tube", 64, 240, {screen(kPopup)}},
             {"replay", 86, 384, won},
             // Without a collectible the back button stands in the middle.
             {"back", 160, 432, again},
             backKeyPress(again),
             {"next", 234, 384, {level("zq_held_pool")}},
         },
         {}},
        // The main menu's Play starts the second pack; its first level won,
        // "next" plays the treasure's level.
        {"result popup with a collectible",
         kPopup,
         Steps{backKey()} + kPauseToMainMenu +
             Steps{tap(96, 144), solve("zo_black_ooze"), screen(kPopup), pause(300), tap(234, 384),
                   solve("zo_treasure"), screen(kPopup), pause(300)},
         {
             {"collectible", 234, 432, {screen(kCollectibles), pause(30), backKey(), screen(kPopup), pause(60)}},
             {"back", 86, 432, {screen(kLevelSelect)}},
         },
         {}},
    };
}

// The result popup's buttons and back key, and its collectible's.
TEST(ZorritButtonWalkTest, EveryResultPopupButtonLeadsOn)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    press(script, popupStations());
    expectSiblingWalkedWell(walk(data.path(), "popup", script));
}

TEST(ZorritButtonWalkTest, TheHubAndTheComicOpenAloneAndLeadOn)
{
    Kestovar::Testing::TempFolder data;
    {
        SCOPED_TRACE("the hub");
        Script script(data.path());
        script.run({screen(kHub), pause(60)});
        press(script, hubStations());
        expectSiblingWalkedWell(walk(data.path(), "hub", script, "--screen 515"));
    }
    {
        // The comic alone (nothing drawn under it): its first panel shows,
        // and it ends on the level select.
        SCOPED_TRACE("the comic");
        Script script(data.path());
        script.run({screen(kComic), pause(120)});
        script.line(0, "screenshot comic.png");
        script.wait("screen " + std::to_string(kLevelSelect));
        const WalkRun run = walk(data.path(), "comic", script, "--screen 507");
        expectSiblingWalkedWell(run);
        Image image;
        ASSERT_TRUE(readImage(std::filesystem::path(data.path()) / "comic.png", image));
        for (const FrameCheck& check : kFrameChecks)
        {
            const std::string problem = check(image);
            EXPECT_TRUE(problem.empty()) << problem;
        }
    }
}

// A player file that cannot be read is set aside and the player is told by
// a notice across the top of the screen, as the main game tells; a new
// player's first start shows none.
TEST(ZorritButtonWalkTest, APlayerFileSetAsideIsToldOf)
{
    // The notice's white letters in the band across the top.
    auto letters = [](const std::filesystem::path& shot) {
        Image image;
        EXPECT_TRUE(readImage(shot, image)) << shot;
        int count = 0;
        for (int y = 18; y < 56 && y < image.height; ++y)
            for (int x = 100; x < 300 && x < image.width; ++x)
            {
                const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
                count += p[0] > 220 && p[1] > 220 && p[2] > 220 ? 1 : 0;
            }
        return count;
    };
    std::vector<int> shown;
    for (const bool unreadable : {true, false})
    {
        SCOPED_TRACE(unreadable ? "an unreadable player file" : "a new player");
        Kestovar::Testing::TempFolder data;
        const std::filesystem::path library = std::filesystem::path(data.path()) / "data" / "Library";
        std::filesystem::create_directories(library);
        if (unreadable)
            std::ofstream(library / "zorrit-Lite.db") << "not a database";
        Script script(data.path());
        script.run({screen(513), pause(30)});
        script.line(0, "screenshot start.png");
        expectSiblingWalkedWell(walk(data.path(), "start", script));
        shown.push_back(letters(std::filesystem::path(data.path()) / "start.png"));
    }
    EXPECT_GT(shown[0], 300) << "the notice";
    EXPECT_LT(shown[1], 50) << "no notice";
}

// The main menu's loading bar is drawn only while the boot loads: not on
// the menu once the boot has ended (the menu stays on top while the first
// level comes in), nor when the player comes back to the menu from a pack's
// level list. The pictures line names the bar ("bar 60") while it is shown.
TEST(ZorritButtonWalkTest, TheMainMenusLoadingBarShowsOnlyWhileTheBootLoads)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    // The boot and the hand-over to the first level, frame by frame.
    for (int i = 0; i < 70; ++i)
    {
        script.line(1, "screens");
        script.line(0, "pictures");
    }
    script.run({level("zq_first_dig"), backKey(), screen(kPause), tap(160, 172), screen(kLevelSelect), pause(60),
                tap(48, 24), screen(kMainMenu), pause(60)});
    script.line(0, "screens");
    script.line(0, "pictures");
    script.shot(1, "the main menu from a level list");
    const WalkRun run = walk(data.path(), "bar", script);
    expectWalkedWell(run);

    const std::vector<std::string> stacks = printed(run.output, "screens");
    const std::vector<std::string> pictures = printed(run.output, "pictures");
    ASSERT_EQ(stacks.size(), 71u) << run.output;
    ASSERT_EQ(pictures.size(), stacks.size()) << run.output;
    const auto menuOnTop = [](const std::string& stack) {
        return stack == "518" || (stack.size() > 4 && stack.compare(stack.size() - 4, 4, " 518") == 0);
    };
    const auto bar = [](const std::string& line) { return (" | " + line).find(" | bar 60 ") != std::string::npos; };
    int booting = 0, booted = 0;
    for (size_t i = 0; i + 1 < stacks.size(); ++i)
    {
        if (!menuOnTop(stacks[i]))
            continue;
        if (bar(pictures[i]))
        {
            EXPECT_EQ(booted, 0) << "the bar again after the boot, frame " << i + 1 << ": " << pictures[i];
            ++booting;
        }
        else
        {
            ++booted;
        }
    }
    EXPECT_GT(booting, 10) << "no bar while booting";
    EXPECT_GT(booted, 0) << "the menu never on top after its boot";
    // Back from the level list: the menu and its buttons, without the bar.
    ASSERT_TRUE(menuOnTop(stacks.back())) << stacks.back();
    EXPECT_FALSE(bar(pictures.back())) << pictures.back();
    EXPECT_NE(pictures.back().find("button 200 "), std::string::npos) << pictures.back();
}

} // namespace
