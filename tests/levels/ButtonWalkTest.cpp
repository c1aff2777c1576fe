// Every button of the menus a player meets, pressed by the real program
// (headless, fixed step, from a fresh user folder), each menu reached as a
// player reaches it: the title with its show and quit questions, the
// settings with their profile, reset and credits pages, the pause overlay,
// the level select, the pack select with its locked pack, the main menu,
// the collectibles gallery's level buttons, the result popup with its like
// and post question and, for a player old enough to see them, the title's
// social buttons; the second storyline's pack select with its challenges
// and food pyramid; the pack select's shop and calendar tiles, which open
// their pages in the shop's view in the game's place; and a mystery level's
// win, from the hub to the reveal. Each screen's back key is pressed too,
// and leads where the screen says or stays.
//
// After each press the frames go on: the frame saved a second of frames
// later is drawn (not wholly black, no missing-texture checkerboard); the
// walk then waits for the screen the press leads to, and the run must hold
// every wait (no press leaves the player stuck), never draw a frame without
// a screen, log no missing-content line and show no text without its row.
// A press that opens a question, message or overlay page (the dialogue,
// the full-screen alert, the pause overlay), or is made on one, also has the
// frames 1 and 30 frames after it checked, with the one a second on: the
// screens under the question stay in view, so no more than a small share of
// any of them is black, unless the walk names them dark by design.
//
// The walks are split into cases of their own, each from a fresh user
// folder, so that CTest runs them side by side. The checks of a saved frame
// and of the program's output are tables (kFrameChecks, kOutputChecks): a
// new check is one more row.

#include "levels/ButtonWalk.h"
#include "support/engine/SqlFiles.h"
#include "support/host/PngReader.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using namespace Kestovar::Testing::Walks;

// The screens the walk waits for, by the numbers the program prints.
constexpr int kPlay = 1, kLevelSelect = 2, kTitle = 3, kMainMenu = 4, kPackSelect = 5, kPause = 6, kSettings = 7,
              kPopup = 8, kDialogue = 13, kCollectibles = 14, kPuppetShow = 15, kCredits = 16, kAchievements = 18,
              kAlert = 23, kChallenges = 24, kProfile = 26, kReset = 27, kFoodPyramid = 28, kHub = 29,
              kMysteryShow = 30, kHandOver = 32;
// The screens that stand over another one, which stays in view under them:
// the pause overlay, the dialogue and the full-screen alert.
const std::vector<int> kQuestions = {kPause, kDialogue, kAlert};
// The sibling game's screens, reached through the title's second character.
constexpr int kSiblingPlay = 513, kSiblingMainMenu = 518, kSiblingPause = 520;

// The level the title's lead character opens on a first visit, and the
// first pack's first two levels.
const char* const kSeasonalLevel = "seasonal_01";
const char* const kFirstLevel = "one_01";
const char* const kSecondLevel = "one_02";

// The title's menu slides in a moment after the title comes up.
const Steps kToSettings = {pause(300), tap(32, 428), screen(kSettings)};
const Steps kToProfile = kToSettings + Steps{tap(160, 302), screen(kProfile)};
// From a secret level to the collectibles gallery: the pause overlay's way to
// the title (a secret level's overlay has no list button, and its main-menu
// button stands lower), the seasonal pack's level list and the pack select.
const Steps kPlayToCollectibles = {backKey(),           screen(kPause), tap(160, 302),        screen(kTitle),
                                   pause(300),          tap(70, 330),   screen(kLevelSelect), tap(47, 28),
                                   screen(kPackSelect), pause(400),     tap(48, 440),         screen(kCollectibles)};

// From the pack select: the row dragged all the way to its first tile, then
// `index` tiles on; the tile in the middle is then the row's `index`th.
Steps toPackTile(int index)
{
    Steps steps;
    for (int i = 0; i < 8; ++i)
        steps = steps + Steps{drag(40, 200, 280, 200), pause(20)};
    for (int i = 0; i < index; ++i)
        steps = steps + Steps{drag(280, 200, 40, 200), pause(20)};
    return steps + Steps{pause(40)};
}

// The title, its quit question, the hand-over to the sibling game and back,
// and the settings pages.
std::vector<Station> titleAndSettings()
{
    return {
        {"title",
         kTitle,
         {},
         {
             {"settings", 32, 428, {screen(kSettings), backKey(), screen(kTitle)}},
             // Without a configuration service the store shows its offline
             // page and gives the title back.
             {"more games", 140, 428, {screen(kTitle)}},
             // The show's question: its back key says no.
             {"show", 160, 355, {screen(kDialogue), backKey(), screen(kTitle)}},
             {"television", 160, 300, {screen(kDialogue)}},
         },
         {}},
        // Yes opens the show's page (outside the game) once the
        // achievement it earns has been told.
        {"show question",
         kDialogue,
         {},
         {
             {"yes", 96, 312, {screen(kTitle), pause(300)}},
         },
         {}},
        {"title",
         kTitle,
         {},
         {
             // The back key asks whether to leave the game.
             backKeyPress({screen(kDialogue)}),
         },
         {}},
        {"quit question",
         kDialogue,
         {},
         {
             {"no", 224, 312, {screen(kTitle), pause(300), backKey(), screen(kDialogue)}},
             backKeyPress({screen(kTitle), pause(300)}),
         },
         {}},
        // The achievements gallery comes alone; an achievement tells what it
        // asks for, and the gallery's way back leads to the title.
        {"title",
         kTitle,
         {},
         {
             {"achievements", 86, 428, {screen(kAchievements), pause(60)}},
         },
         {}},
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
         {backKey(), screen(kTitle), pause(300)}},
        {"title",
         kTitle,
         {},
         {
             // The sibling game boots into its first level; its pause
             // overlay's main-menu button hands back to the title.
             {"sibling character",
              250,
              330,
              {screen(kHandOver), screen(kSiblingMainMenu), screen(kSiblingPlay), pause(60), backKey(),
               screen(kSiblingPause), pause(40), tap(160, 302), screen(kTitle)}},
         },
         {}},
        {"settings",
         kSettings,
         kToSettings,
         {
             {"music", 110, 118, {screen(kSettings)}},
             {"sound", 208, 118, {screen(kSettings)}},
             {"graphics", 160, 249, {screen(kSettings)}},
             {"language", 160, 196, {screen(kSettings)}},
             {"profile", 160, 302, {screen(kProfile), backKey(), screen(kSettings)}},
             {"credits", 160, 355, {screen(kCredits), backKey(), screen(kSettings)}},
             {"back", 47, 38, Steps{screen(kTitle)} + kToSettings},
             backKeyPress({screen(kTitle)}),
         },
         {}},
        {"profile",
         kProfile,
         kToProfile,
         {
             {"reset progress", 160, 115, {screen(kReset), backKey(), screen(kProfile)}},
             {"reset everything", 160, 421, {screen(kDialogue)}},
         },
         {}},
        // Its back key says no and keeps everything.
        {"reset question",
         kDialogue,
         {},
         {
             backKeyPress({screen(kProfile)}),
         },
         {}},
        {"profile",
         kProfile,
         {},
         {
             {"back", 47, 38, {screen(kSettings), tap(160, 302), screen(kProfile)}},
             backKeyPress({screen(kSettings)}),
         },
         {backKey(), screen(kTitle)}},
        {"reset",
         kReset,
         kToProfile + Steps{tap(160, 115), screen(kReset)},
         {
             // One tap each, never the sequence that resets.
             {"A", 80, 318, {screen(kReset)}},
             {"B", 160, 318, {screen(kReset)}},
             {"C", 240, 318, {screen(kReset)}},
             {"back", 47, 38, {screen(kProfile), tap(160, 115), screen(kReset)}},
             backKeyPress({screen(kProfile)}),
         },
         {backKey(), screen(kSettings), backKey(), screen(kTitle)}},
        {"credits",
         kCredits,
         kToSettings + Steps{tap(160, 355), screen(kCredits)},
         {
             {"support", 160, 264, {screen(kCredits)}},
             {"terms", 160, 307, {screen(kCredits)}},
             {"privacy", 160, 350, {screen(kCredits)}},
             {"back", 47, 28, {screen(kSettings), tap(160, 355), screen(kCredits)}},
             backKeyPress({screen(kSettings)}),
         },
         {backKey(), screen(kTitle)}},
    };
}

// A level's pause overlay, the level select, the pack select, the main menu
// and the collectibles gallery's levels.
std::vector<Station> playAndSelects()
{
    return {
        // The level's pause button opens the pause overlay.
        {"seasonal level",
         kPlay,
         {tap(70, 330), level(kSeasonalLevel)},
         {
             {"pause", 26, 26, {screen(kPause)}},
         },
         {}},
        {"pause overlay",
         kPause,
         {},
         {
             {"music", 80, 383, {screen(kPause)}},
             {"sound", 138, 383, {screen(kPause)}},
             // The language change ends the level and rebuilds the overlay
             // alone in the new language; Resume starts the level again.
             {"language",
              223,
              383,
              {screen(kPause), tap(160, 182), level(kSeasonalLevel), backKey(), screen(kPause)},
              "the overlay stands alone once the language change has ended the level"},
             {"resume", 160, 182, {level(kSeasonalLevel), backKey(), screen(kPause)}},
             // The back key resumes too.
             backKeyPress({level(kSeasonalLevel), backKey(), screen(kPause)}),
             {"levels",
              160,
              230,
              {screen(kLevelSelect), tap(55, 115), level(kSeasonalLevel), backKey(), screen(kPause)}},
             {"skip level",
              160,
              326,
              {screen(kLevelSelect), tap(55, 115), level(kSeasonalLevel), backKey(), screen(kPause)}},
             {"main menu", 160, 278, {screen(kTitle)}},
         },
         {}},
        {"level select",
         kLevelSelect,
         {pause(300), tap(70, 330), screen(kLevelSelect)},
         {
             // The achievements gallery comes alone; its way back opens this
             // (the seasonal) pack again.
             {"trophy", 32, 450, {screen(kAchievements), backKey(), screen(kLevelSelect)}},
             {"first level",
              55,
              115,
              {level(kSeasonalLevel), backKey(), screen(kPause), tap(160, 230), screen(kLevelSelect)}},
             {"second level", 125, 118, {screen(kAlert)}},
         },
         {}},
        // The dated level's notice closes on the back key.
        {"date notice",
         kAlert,
         {},
         {
             backKeyPress({screen(kLevelSelect)}),
         },
         {}},
        {"level select",
         kLevelSelect,
         {},
         {
             // The pack select plays its arrival before its buttons take a
             // finger.
             {"back", 47, 28, {screen(kPackSelect), pause(400)}},
         },
         {}},
        {"pack select",
         kPackSelect,
         {},
         {
             // The dated pack in the middle opens its level list, whose way
             // back leads to the title; the seasonal list leads here again.
             {"winter pack",
              160,
              200,
              {screen(kLevelSelect), backKey(), screen(kTitle), tap(70, 330), screen(kLevelSelect), backKey(),
               screen(kPackSelect), pause(400)}},
             // The galleries come alone; their way back leads here again.
             {"achievements", 272, 440, {screen(kAchievements), backKey(), screen(kPackSelect), pause(400)}},
             {"collectibles", 48, 440, {screen(kCollectibles), backKey(), screen(kPackSelect), pause(400)}},
         },
         {}},
        // The second pack, locked, says how many stars it needs.
        {"pack select, the second pack",
         kPackSelect,
         toPackTile(1),
         {
             {"locked pack", 160, 200, {screen(kDialogue)}},
         },
         {}},
        {"locked pack's notice",
         kDialogue,
         {},
         {
             backKeyPress({screen(kPackSelect)}),
         },
         {}},
        {"pack select, the second pack",
         kPackSelect,
         {},
         {
             // The back key leads to the main menu.
             backKeyPress({screen(kMainMenu), tap(160, 200), screen(kPackSelect), pause(400)}),
             {"back", 47, 28, {screen(kMainMenu)}},
         },
         {}},
        {"main menu",
         kMainMenu,
         {},
         {
             {"music note", 60, 260, {screen(kMainMenu)}},
             {"water drop", 262, 268, {screen(kMainMenu)}},
             {"character", 160, 360, {screen(kMainMenu)}},
             {"achievements", 288, 437, {screen(kMainMenu)}},
             {"play", 160, 200, {screen(kPackSelect), pause(400), backKey(), screen(kMainMenu)}},
             // The back key brings the title over the main menu, and the
             // title's lead character opens the seasonal pack's list.
             backKeyPress({screen(kTitle), tap(70, 330), screen(kLevelSelect)}),
         },
         {}},
        // The seasonal pack's way back leads to the pack select (the title's
        // lead character opens this pack again, the others are there).
        {"level select",
         kLevelSelect,
         {},
         {
             backKeyPress({screen(kPackSelect), pause(400), tap(47, 28), screen(kMainMenu)}),
         },
         {}},
        {"main menu",
         kMainMenu,
         {},
         {
             {"title", 32, 437, {screen(kTitle)}},
         },
         {}},
        // The wish button starts its level, from the main menu again.
        {"main menu",
         kMainMenu,
         {tap(70, 330), screen(kLevelSelect), backKey(), screen(kPackSelect), pause(400), tap(47, 28)},
         {
             {"wish", 28, 30, {screen(kPlay)}},
         },
         {}},
        // Last, the collectibles gallery's own levels beside its banner, each
        // left through the pause overlay's way to the title.
        {"collectibles",
         kCollectibles,
         Steps{level("make_a_wish")} + kPlayToCollectibles,
         {
             {"waterslide", 32, 67, Steps{level("waterslide")} + kPlayToCollectibles},
             {"ups and downs", 288, 67, {level("UPS_AND_DOWNS")}},
         },
         {}},
    };
}

// The result popup of the first pack's first level, and what comes after it:
// the first pack's level list and the second storyline's pack select. The
// title's social buttons show to a player of 13 or more.
std::vector<Station> resultPopup()
{
    // The popup's results count up before its buttons take a finger.
    const Steps won = {solve(kFirstLevel), screen(kPopup), pause(300)};
    // From the first pack's level list, its first level again.
    const Steps again = Steps{screen(kLevelSelect), tap(55, 115)} + won;
    return {
        {"title",
         kTitle,
         {},
         {
             {"social network", 234, 428, {screen(kTitle)}},
             {"micro-blog", 288, 428, {screen(kTitle)}},
         },
         {}},
        // The first pack from the pack select, as the seasonal level's pause
        // overlay leads there: its first visit starts its first level.
        {"result popup",
         kPopup,
         Steps{tap(70, 330), level(kSeasonalLevel), backKey(), screen(kPause), tap(160, 230), screen(kLevelSelect),
               tap(47, 28), screen(kPackSelect), pause(400)} +
             toPackTile(0) + Steps{tap(160, 200)} + won,
         {
             // The like goes to the social network's stand-in, and the
             // popup asks whether to post the result too.
             {"like", 70, 336, {screen(kDialogue)}},
         },
         {}},
        // The question's back key does nothing (only its buttons answer);
        // its "OK" posts, and the popup comes back.
        {"post question",
         kDialogue,
         {},
         {
             backKeyPress({screen(kDialogue)}),
             {"OK", 96, 312, {screen(kPopup), pause(60)}},
         },
         {}},
        {"result popup",
         kPopup,
         {},
         {
             {"replay", 80, 384, won},
             {"levels", 160, 432, again},
             // The back key leads to the level list too.
             backKeyPress(again),
             {"next", 240, 384, {level(kSecondLevel)}},
         },
         {}},
        // The first pack's list (from the second level's pause overlay): its
        // way back leads to the title, whose lead character opens the
        // seasonal list, and that list's way back to the pack select.
        {"first pack's level select",
         kLevelSelect,
         {backKey(), screen(kPause), tap(160, 230)},
         {
             backKeyPress({screen(kTitle), pause(300), tap(70, 330), screen(kLevelSelect), tap(47, 28),
                           screen(kPackSelect), pause(400)}),
         },
         {}},
        // With a star of the first storyline the pack select's fifth tile
        // switches storylines; the second storyline's page's middle buttons
        // open the challenges and the food pyramid, whose way back leads
        // there again.
        {"second storyline's packs",
         kPackSelect,
         toPackTile(4) + Steps{tap(160, 200), screen(kPackSelect), pause(400)},
         {
             {"challenges", 122, 442, {screen(kChallenges), backKey(), screen(kPackSelect), pause(400)}},
             {"food pyramid", 198, 442, {screen(kFoodPyramid), backKey(), screen(kPackSelect), pause(400)}},
             // Its back key leads to the main menu.
             backKeyPress({screen(kMainMenu)}),
         },
         {}},
        // The profile of a player signed in to the social network (by the
        // like) with a cloud store: the cloud switch, the posting switch and
        // the social network's log-out show as rows under the reset button.
        {"profile, signed in",
         kProfile,
         Steps{tap(32, 437), screen(kTitle)} + kToProfile,
         {
             {"cloud sync", 160, 163, {screen(kProfile)}},
             {"posting", 160, 259, {screen(kProfile)}},
             {"log out", 160, 211, {screen(kProfile)}},
         },
         {}},
    };
}

// A walk of the menus: its stations, from a first start whose age gate's
// wheel is turned `ageTurns` times (five years each), with a cloud store
// or without.
struct MenuWalk
{
    const char* name;
    int ageTurns;
    bool cloud;
    std::vector<Station> (*stations)();
};

void PrintTo(const MenuWalk& walk, std::ostream* out)
{
    *out << walk.name;
}

class MenuButtonWalk : public testing::TestWithParam<MenuWalk>
{
};

// The age gate of a first start; then the title, until its menu has come in.
void passAgeGate(Script& script, int turns = 1)
{
    script.ageGate(turns);
    script.run({screen(kTitle), pause(500)});
}

TEST_P(MenuButtonWalk, EveryButtonAndBackKeyLeadsOnToADrawnScreen)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    passAgeGate(script, GetParam().ageTurns);
    walkStations(script, GetParam().stations(), kQuestions);
    std::string options;
    if (GetParam().cloud)
    {
        fs::create_directories(fs::path(data.path()) / "cloud");
        options = "--cloud-dir '" + data.path() + "/cloud'";
    }
    const WalkRun run = runWalk(ONDREL_PROGRAM, data.path(), "walk", script, options);
    expectWalkedWell(run);
    // "More games" without a configuration service showed the shipped
    // offline page in place of the game.
    for (const Press& press : run.presses)
    {
        if (press.what != "title: more games")
            continue;
        std::ifstream page(fs::path(data.path()) / "data/Library/webview.html");
        std::ostringstream shown;
        shown << page.rdbuf();
        EXPECT_NE(shown.str().find("More games cannot be shown now."), std::string::npos) << shown.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuButtonWalk,
                         testing::Values(MenuWalk{"TitleAndSettings", 1, false, titleAndSettings},
                                         MenuWalk{"PlayAndSelects", 1, false, playAndSelects},
                                         MenuWalk{"ResultPopup", 3, true, resultPopup}),
                         [](const testing::TestParamInfo<MenuWalk>& info) { return std::string(info.param.name); });

// The shop's and the calendar's tiles of the pack select (rows a player's
// database gains with downloaded packs; the shipped packs have none) open
// their pages in the shop's view in place of the game, which then comes
// back. The first start makes the player's database; the rows go in before
// the second.
TEST(ButtonWalkTest, TheShopAndCalendarTilesOpenTheirPagesAndTheGameGoesOn)
{
    Kestovar::Testing::TempFolder data;
    {
        Script first(data.path());
        passAgeGate(first);
        expectWalkedWell(runWalk(ONDREL_PROGRAM, data.path(), "first", first));
    }
    // After the dated winter pack: the shop's tile, then the calendar's,
    // whose date has passed, so that the pack select opens it (with its
    // present) and moves to it on arrival.
    Kestovar::Testing::runSql(
        data.path() + "/data/Library/ondrel-Lite.db",
        "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TileTexture, PackType, Hidden, PackIcon,"
        " StartDate, Storyline, DisplayPackName) VALUES"
        " (11, 'MERCH_CALLOUT', 1, 0, 'pack_tile_one', 1, 0, 'pack_icon_bonus', NULL, 0, 'PACK_BONUS_NAME'),"
        " (12, 'CALENDAR_PROMO', 0, 0, 'pack_tile_winter', 2, 0, 'pack_icon_winter', '2020-12-01 00:00:00', 0,"
        " 'PACK_WINTER_NAME')");
    // The pack select as the seasonal level's pause overlay leads there.
    const std::vector<Station> stations = {
        {"pack select, the calendar's tile",
         kPackSelect,
         {screen(kTitle), pause(300), tap(70, 330), level(kSeasonalLevel), backKey(), screen(kPause), tap(160, 230),
          screen(kLevelSelect), tap(47, 28), screen(kPackSelect), pause(400)},
         {{"calendar", 160, 200, {screen(kPackSelect)}}},
         {}},
        {"pack select, the shop's tile",
         kPackSelect,
         {drag(40, 200, 280, 200), pause(60)},
         {{"shop", 160, 200, {screen(kPackSelect)}}},
         {}},
    };
    Script second(data.path());
    walkStations(second, stations, kQuestions);
    const WalkRun run = runWalk(ONDREL_PROGRAM, data.path(), "second", second);
    expectWalkedWell(run);
    // The shop's view showed its page in place of the game.
    EXPECT_TRUE(fs::exists(fs::path(data.path()) / "data/Library/webview.html"));
}

// The checks themselves: each finds what it looks for in a frame or a log
// line the program makes, and passes what the game shows as it should.
TEST(ButtonWalkTest, ChecksFindThePlaceholderAndMissingContent)
{
    Image placeholder;
    ASSERT_TRUE(readImage(fs::path(ONDREL_CONTENT_DIR) / "Textures/NO_TEX.png", placeholder));
    // The placeholder shown at a third of its colour, as a faded or tinted
    // sprite shows it, and three times its size.
    Image dim = placeholder;
    for (size_t i = 0; i < dim.rgba.size(); ++i)
    {
        dim.rgba[i] = i % 4 == 3 ? dim.rgba[i] : uint8_t(dim.rgba[i] * 0.5);
    }
    Image big;
    big.width = placeholder.width * 3;
    big.height = placeholder.height * 3;
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            for (int c = 0; c < 4; ++c)
                big.rgba.push_back(
                    placeholder.rgba[(size_t(y / 3) * size_t(placeholder.width) + size_t(x / 3)) * 4 + size_t(c)]);
    // The pack tile that is magenta on purpose, top to bottom, and black.
    auto shade = [](uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1) {
        Image image;
        image.width = 16;
        image.height = 64;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const float t = float(y) / float(image.height - 1);
                image.rgba.insert(image.rgba.end(), {uint8_t(r0 + (r1 - r0) * t), uint8_t(g0 + (g1 - g0) * t),
                                                     uint8_t(b0 + (b1 - b0) * t), 255});
            }
        return image;
    };
    const Image tile = shade(230, 110, 200, 90, 20, 80);
    const Image black = shade(0, 0, 0, 0, 0, 0);
    // The title's television: colour bars in a black frame.
    Image bars;
    bars.width = 60;
    bars.height = 20;
    const uint8_t colours[7][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                   {255, 0, 255},   {255, 0, 0},   {0, 0, 255}};
    for (int y = 0; y < bars.height; ++y)
        for (int x = 0; x < bars.width; ++x)
        {
            const int bar = (x - 9) / 6;
            const bool frame = x < 9 || bar >= 7 || y < 3 || y >= 17;
            bars.rgba.insert(bars.rgba.end(),
                             {frame ? uint8_t(0) : colours[bar][0], frame ? uint8_t(0) : colours[bar][1],
                              frame ? uint8_t(0) : colours[bar][2], 255});
        }

    const struct
    {
        const char* name;
        const Image& image;
        size_t failing; // the checks that complain, by row of kFrameChecks
    } frames[] = {
        {"the placeholder", placeholder, 1u << 1},
        {"the placeholder dimmed", dim, 1u << 1},
        {"the placeholder enlarged", big, 1u << 1},
        {"the magenta pack tile", tile, 0},
        {"colour bars", bars, 0},
        {"black", black, 1u << 0},
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        for (size_t row = 0; row < kFrameChecks.size(); ++row)
        {
            EXPECT_EQ(!kFrameChecks[row](frame.image).empty(), ((frame.failing >> row) & 1) != 0) << "row " << row;
        }
    }

    const struct
    {
        const char* line;
        bool missing;
    } lines[] = {
        {"[Kestovar] DEBUG:FileManager::_readFail - complete fail [/Textures/pack_icon.png]", true},
        {"[Kestovar] ERROR:image list '/Textures/boot_01.imagelist' not found", true},
        {"[Kestovar] ERROR:Skeleton - file [/Skeletons/nobody.skeleton] not found", true},
        {"[Kestovar] ERROR:font file /Fonts/None-12.fnt could not be read as a font (handler files)", true},
        {"[Kestovar] ERROR:ERROR loading sound {/Audio/none.wav} -- file not found", true},
        {"[QJX] ERROR:World: level image \"/Levels/none.png\" not found; the level is not loaded", true},
        {"[Kestovar] DEBUG:FileManager::_readFail - complete fail [/Levels/waterslide.png]", true},
        // Lines that only look alike.
        {"[Kestovar] DEBUG:touchUp WARNING - removed finger not found in map! [1]  fingerCount:0", false},
        {"[Kestovar] ERROR:Skeleton [TOBBEL] line 4: bone name [hip] used twice", false},
        {"script: 12: waited for screen 3", false},
    };
    for (const auto& line : lines)
    {
        EXPECT_EQ(Kestovar::Testing::unexcusedMissingContent(std::string("first\n") + line.line + "\nlast").size(),
                  line.missing ? 1u : 0u)
            << line.line;
    }
}

// The frames check of the presses: a game that stopped drawing runs the
// script's lines at once, all on one frame, and the run may end before the
// saved frame's line.
TEST(ButtonWalkTest, TheFramesCheckFindsAPressAfterWhichNoFrameWasDrawn)
{
    const std::vector<Press> presses = {{"title: settings", 0}, {"title: more games", 2}};
    const std::string drawing = "script: frame 100: screens: 3\nscript: frame 160: screens: 7\n"
                                "script: frame 300: screens: 3\nscript: frame 360: screens: 3\n";
    EXPECT_EQ(framesStopped(drawing, presses), std::vector<std::string>{});
    const std::string stopped = "script: frame 100: screens: 3\nscript: frame 160: screens: 7\n"
                                "script: frame 300: screens: 3\nscript: frame 301: screens: 3\n";
    ASSERT_EQ(framesStopped(stopped, presses).size(), 1u);
    EXPECT_EQ(framesStopped(stopped, presses)[0].rfind("title: more games: pressed on frame 300", 0), 0u)
        << framesStopped(stopped, presses)[0];
    const std::string ended = "script: frame 100: screens: 3\nscript: frame 160: screens: 7\n"
                              "script: frame 300: screens: 3\n";
    EXPECT_EQ(framesStopped(ended, presses),
              std::vector<std::string>{"title: more games: the run ended before its frame was saved"});
}

// The checks of the frames around a question: a frame mostly black where
// the screen under the question should be is found, a dimmed screen and a
// screen's own black outlines are not; and a press onto or off a question
// whose frames the walk did not check is found.
TEST(ButtonWalkTest, TheQuestionChecksFindBlackUnderAQuestionAndPressesLeftUnchecked)
{
    // A question's panel (brown) across the middle of a 40 x 60 frame, over
    // `under` above and below it, and a black outline `outline` rows thick.
    const auto frame = [](uint8_t under, int outline) {
        Image image;
        image.width = 40;
        image.height = 60;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const bool panel = y >= 15 && y < 45;
                const uint8_t v = y < outline ? 0 : under;
                image.rgba.insert(image.rgba.end(),
                                  {panel ? uint8_t(80) : v, panel ? uint8_t(50) : v, panel ? uint8_t(40) : v, 255});
            }
        return image;
    };
    const struct
    {
        const char* name;
        Image image;
        bool black;
    } frames[] = {
        {"a question over nothing", frame(0, 0), true},
        {"a question over a dimmed screen", frame(40, 0), false},
        {"a question over a dimmed screen with a black outline", frame(40, 3), false},
        {"a question over a screen half gone", frame(40, 14), true},
    };
    for (const auto& f : frames)
        EXPECT_EQ(!blackWhereAScreenShouldBe(f.image).empty(), f.black) << f.name;
    EXPECT_LT(edgeLight(frame(40, 0)) * 10, edgeLight(frame(90, 0)) * 6);

    // Two "screens" lines a press, with the dialogue (13) on top before or
    // after the press, or both when a press leaves it where it is.
    const std::string output = "script: frame 10: screens: 3\nscript: frame 70: screens: 3 13\n"
                               "script: frame 80: screens: 3 13\nscript: frame 140: screens: 3 13\n"
                               "script: frame 150: screens: 3 13\nscript: frame 210: screens: 3\n"
                               "script: frame 220: screens: 3\nscript: frame 280: screens: 7\n";
    const std::vector<int> questions = {13};
    const std::vector<Press> looked = {{"title: back key", 0, Look::Over},
                                       {"quit question: a picture", 2},
                                       {"quit question: no", 4, Look::Dark},
                                       {"title: settings", 6}};
    EXPECT_EQ(questionsUnlooked(output, looked, questions), std::vector<std::string>{});
    const std::vector<Press> unlooked = {
        {"title: back key", 0}, {"quit question: a picture", 2}, {"quit question: no", 4}, {"title: settings", 6}};
    EXPECT_EQ(
        questionsUnlooked(output, unlooked, questions),
        (std::vector<std::string>{"title: back key: screens 3, then 3 13", "quit question: no: screens 3 13, then 3"}));
}

// A won mystery level plays its cut-scene, then its result popup with the
// mystery reveal over it, and ends on the pack's level list. The first start
// earns a star (the other storylines' tiles of the hub stay locked without
// one); the second start opens the hub through the development entry, its
// mystery story, its pack and its first level, won by its solution.
TEST(ButtonWalkTest, AWonMysteryLevelPlaysItsCutSceneThenTheRevealOverItsResult)
{
    Kestovar::Testing::TempFolder data;
    Script first(data.path());
    passAgeGate(first);
    first.run({tap(70, 330), solve(kSeasonalLevel), screen(kPopup)});
    expectWalkedWell(runWalk(ONDREL_PROGRAM, data.path(), "first", first));

    // The hub dragged up to its end, where the mystery story's Play lies.
    Script second(data.path());
    second.run({screen(kHub), pause(60), drag(250, 400, 250, 200), pause(20), tap(230, 227), screen(kPackSelect),
                pause(300), report("texts"), tap(160, 200), solve("mystery_01"), screen(kPuppetShow)});
    second.shot(60, "the mystery's cut-scene");
    second.run({screen(kMysteryShow), report("screens")});
    second.shot(90, "the mystery reveal over the result");
    second.run({screen(kLevelSelect), report("screens")});
    const WalkRun run = runWalk(ONDREL_PROGRAM, data.path(), "second", second, "--screen 29");
    expectWalkedWell(run);
    const std::vector<std::string> stacks = printed(run.output, "screens");
    EXPECT_EQ(stacks, (std::vector<std::string>{"2 8 30", "2"}));
    // The reveal's duck hops in over the result's buttons: its yellow in the
    // frame's lowest quarter.
    ASSERT_EQ(second.shots().size(), 2u);
    Image reveal;
    ASSERT_TRUE(readImage(second.shots()[1].second, reveal));
    EXPECT_GT(reveal.countNear(0, reveal.height * 3 / 4, reveal.width, reveal.height, 245, 215, 70, 40),
              reveal.width * reveal.height / 400)
        << "no duck in the reveal";
    // The mystery pack select counts one star a mystery level: none of two.
    const std::vector<std::string> texts = printed(run.output, "texts");
    ASSERT_FALSE(texts.empty());
    EXPECT_NE((texts[0] + " | ").find(" | 0/2 | "), std::string::npos) << texts[0];
}

// The quit question the title asks on the back key dims the whole title
// under it, and no caption of the title shows through its panel's edge: the
// tip on the characters' wall ("Tap a friend to start playing!", white
// letters; the menu has not come in yet) is covered whole or left whole,
// never cut in two by the panel.
TEST(ButtonWalkTest, TheTitlesQuitQuestionDimsTheTitleAndCutsNoCaption)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    script.ageGate();
    script.run({screen(kTitle), pause(30)});
    script.shot(30, "the title");
    script.run({backKey(), screen(kDialogue), pause(40)});
    script.shot(30, "the quit question");
    expectWalkedWell(runWalk(ONDREL_PROGRAM, data.path(), "quit", script));
    ASSERT_EQ(script.shots().size(), 2u);
    Image title, question;
    ASSERT_TRUE(readImage(script.shots()[0].second, title));
    ASSERT_TRUE(readImage(script.shots()[1].second, question));
    ASSERT_EQ(title.width, question.width);
    ASSERT_EQ(title.height, question.height);
    const int w = title.width, h = title.height;
    const auto at = [](const Image& image, int x, int y) {
        return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    };

    // Above and below the panel the title is drawn at well under its light.
    EXPECT_LT(edgeLight(question) * 10, edgeLight(title) * 6) << "the title is not dimmed under the question";

    // The tip's rows on the title: white letters between 0.55 and 0.8 of the
    // height.
    int tipTop = -1, tipBottom = -1;
    for (int y = h * 55 / 100; y < h * 80 / 100; ++y)
        for (int x = w / 20; x < w * 19 / 20; ++x)
            if (const uint8_t* p = at(title, x, y); p[0] > 240 && p[1] > 240 && p[2] > 240)
            {
                tipTop = tipTop < 0 ? y : tipTop;
                tipBottom = y;
            }
    ASSERT_GE(tipTop, 0) << "no tip on the title";
    // The panel's lowest row: its gold rim down the middle of the screen.
    int panelBottom = -1;
    for (int y = 0; y < h; ++y)
        if (const uint8_t* p = at(question, w / 2, y);
            std::abs(p[0] - 236) < 25 && std::abs(p[1] - 196) < 25 && std::abs(p[2] - 110) < 30)
            panelBottom = y;
    ASSERT_GE(panelBottom, 0) << "no panel";
    EXPECT_FALSE(panelBottom >= tipTop && panelBottom <= tipBottom)
        << "the panel's edge (row " << panelBottom << ") cuts through the tip (rows " << tipTop << "-" << tipBottom
        << ")";
}

} // namespace
