// Every button of the menus a new player meets, tapped by the real program
// (headless, fixed step, from a fresh user folder): the title, the settings
// with its profile, reset and credits pages, the pause overlay, the level
// select, the pack select, the main menu, the collectibles gallery's level
// buttons and the second storyline's pack select with its challenges and
// food pyramid; and a mystery level's win, from the hub to the reveal.
// After each tap the walk waits for the screen the tap leads to, then saves
// the frame; the run must hold every wait (no tap leaves the player stuck),
// never draw a frame without a screen nor log a missing-content line, and no
// saved frame may be wholly black or show the missing-texture checkerboard.
//
// The checks of a saved frame and of the program's output are tables
// (kFrameChecks, kOutputChecks): a new check is one more row.

#include "levels/ButtonWalk.h"
#include "support/host/GameRun.h"
#include "support/host/PngReader.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
// The sibling game's screens, reached through the title's second character.
constexpr int kSiblingPlay = 513, kSiblingMainMenu = 518, kSiblingPause = 520;

// The level the title's lead character opens on a first visit.
const char* const kSeasonalLevel = "seasonal_01";

// The title's menu slides in a moment after the title comes up.
const Steps kToSettings = {pause(300), tap(32, 428), screen(kSettings)};
const Steps kToProfile = kToSettings + Steps{tap(160, 302), screen(kProfile)};
// From a secret level to the collectibles gallery: the pause overlay's way to
// the title (a secret level's overlay has no list button, and its main-menu
// button stands lower), the seasonal pack's level list and the pack select.
const Steps kPlayToCollectibles = {backKey(),           screen(kPause), tap(160, 302),        screen(kTitle),
                                   pause(300),          tap(70, 330),   screen(kLevelSelect), tap(47, 28),
                                   screen(kPackSelect), pause(400),     tap(48, 440),         screen(kCollectibles)};

// From a level of the secret pack to the second storyline's pack select:
// the pause overlay's way to the title, the seasonal pack's first level won
// by its solution (a star of the first storyline opens the second), the
// result's level list, the pack select, sideways to the row's end, where the
// fifth tile stands, and its tap.
Steps toSecondStoryline()
{
    Steps steps = {backKey(),    screen(kPause),       tap(160, 302),        screen(kTitle),        pause(300),
                   tap(70, 330), screen(kLevelSelect), tap(55, 115),         solve(kSeasonalLevel), screen(kPopup),
                   pause(300),   tap(160, 432),        screen(kLevelSelect), tap(47, 28),           screen(kPackSelect),
                   pause(400)};
    for (int i = 0; i < 5; ++i)
    {
        steps = steps + Steps{drag(280, 200, 40, 200), pause(60)};
    }
    return steps + Steps{tap(160, 200), screen(kPackSelect), pause(400)};
}

std::vector<Station> stations()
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
             {"show", 160, 355, {screen(kDialogue), backKey(), screen(kTitle)}},
             {"television", 160, 300, {screen(kDialogue), backKey(), screen(kTitle)}},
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
         },
         {backKey(), screen(kTitle)}},
        {"profile",
         kProfile,
         kToProfile,
         {
             {"reset progress", 160, 115, {screen(kReset), backKey(), screen(kProfile)}},
             {"reset everything", 160, 421, {screen(kDialogue), backKey(), screen(kProfile)}},
             {"back", 47, 38, {screen(kSettings), tap(160, 302), screen(kProfile)}},
         },
         {backKey(), screen(kSettings), backKey(), screen(kTitle)}},
        {"reset",
         kReset,
         kToProfile + Steps{tap(160, 115), screen(kReset)},
         {
             // One tap each, never the sequence that resets.
             {"A", 80, 318, {screen(kReset)}},
             {"B", 160, 318, {screen(kReset)}},
             {"C", 240, 318, {screen(kReset)}},
             {"back", 47, 38, {screen(kProfile), tap(160, 115), screen(kReset)}},
         },
         {backKey(), screen(kProfile), backKey(), screen(kSettings), backKey(), screen(kTitle)}},
        {"credits",
         kCredits,
         kToSettings + Steps{tap(160, 355), screen(kCredits)},
         {
             {"support", 160, 264, {screen(kCredits)}},
             {"terms", 160, 307, {screen(kCredits)}},
             {"privacy", 160, 350, {screen(kCredits)}},
             {"back", 47, 28, {screen(kSettings), tap(160, 355), screen(kCredits)}},
         },
         {backKey(), screen(kSettings), backKey(), screen(kTitle)}},
        {"pause overlay",
         kPause,
         {tap(70, 330), level(kSeasonalLevel), backKey(), screen(kPause)},
         {
             {"music", 80, 383, {screen(kPause)}},
             {"sound", 138, 383, {screen(kPause)}},
             {"language", 223, 383, {screen(kPause)}},
             {"resume", 160, 182, {level(kSeasonalLevel), backKey(), screen(kPause)}},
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
        // The title's achievements gallery comes alone; its way back leads to
        // the title again.
        {"title",
         kTitle,
         {pause(300)},
         {
             {"achievements", 86, 428, {screen(kAchievements), backKey(), screen(kTitle), pause(300)}},
         },
         {}},
        {"level select",
         kLevelSelect,
         {tap(70, 330), screen(kLevelSelect)},
         {
             // The achievements gallery comes alone; its way back opens this
             // (the seasonal) pack again.
             {"trophy", 32, 450, {screen(kAchievements), backKey(), screen(kLevelSelect)}},
             {"first level",
              55,
              115,
              {level(kSeasonalLevel), backKey(), screen(kPause), tap(160, 230), screen(kLevelSelect)}},
             {"second level", 125, 118, {screen(kAlert), backKey(), screen(kLevelSelect)}},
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
        // The second character's packs: with a star of the first storyline
        // (the seasonal level won by its solution) the pack select's fifth
        // tile switches storylines; their page's middle buttons open the
        // challenges and the food pyramid, whose way back leads there again.
        {"second storyline's packs",
         kPackSelect,
         toSecondStoryline(),
         {
             {"challenges", 122, 442, {screen(kChallenges), backKey(), screen(kPackSelect), pause(400)}},
             {"food pyramid", 198, 442, {screen(kFoodPyramid), backKey(), screen(kPackSelect), pause(400)}},
         },
         {}},
    };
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

// The age gate of a first start: the wheel turned to 5, continue, and
// continue again on the notice; then the title, until its menu has come in.
void passAgeGate(Script& script)
{
    script.ageGate();
    script.run({screen(kTitle), pause(500)});
}

// Runs the program on the script from the user folder `data` and checks what
// every walk holds to: each wait held, in order (no tap left the player where
// the walk could not go on), the output checks and the frame checks. Returns
// the program's output.
std::string runWalk(Script& script, const Kestovar::Testing::TempFolder& data, const std::string& name,
                    const std::string& options = "")
{
    script.line(60, "quit");
    Kestovar::Testing::GameRun game{.program = ONDREL_PROGRAM, .device = "phone", .fillEvery = 60, .frames = 60000};
    game.dataDir = data.path() + "/data";
    game.script = Kestovar::Testing::writeScript(fs::path(data.path()) / (name + ".txt"), script.text());
    game.arguments = "--verbose " + options;
    const auto [exitCode, output] = game.run();
    EXPECT_EQ(exitCode, 0);

    expectRunWalkedWell(output, script.waits(), script.shots());
    return output;
}

TEST(ButtonWalkTest, EveryMenuButtonLeadsToAScreenThatShowsSomething)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    passAgeGate(script);
    for (const Station& station : stations())
    {
        script.run(station.reach);
        for (const Button& button : station.buttons)
        {
            script.press(station.screen, button.x, button.y, std::string(station.name) + ": " + button.name);
            script.run(button.after);
        }
        script.run(station.leave);
    }
    runWalk(script, data, "walk");
    // "More games" without a configuration service showed the shipped
    // offline page in place of the game.
    std::ifstream page(fs::path(data.path()) / "data/Library/webview.html");
    std::ostringstream shown;
    shown << page.rdbuf();
    EXPECT_NE(shown.str().find("More games cannot be shown now."), std::string::npos) << shown.str();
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
    runWalk(first, data, "first");

    // The hub dragged up to its end, where the mystery story's Play lies.
    Script second(data.path());
    second.run({screen(kHub), pause(60), drag(250, 400, 250, 200), pause(20), tap(230, 227), screen(kPackSelect),
                pause(300), report("texts"), tap(160, 200), solve("mystery_01"), screen(kPuppetShow)});
    second.shot(60, "the mystery's cut-scene");
    second.run({screen(kMysteryShow), report("screens")});
    second.shot(90, "the mystery reveal over the result");
    second.run({screen(kLevelSelect), report("screens")});
    const std::string output = runWalk(second, data, "second", "--screen 29");
    std::vector<std::string> stacks;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        if (const size_t at = line.find(": screens: "); line.rfind("script: ", 0) == 0 && at != std::string::npos)
        {
            stacks.push_back(line.substr(at + 11));
        }
    }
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
    const size_t texts = output.find(": texts: ");
    ASSERT_NE(texts, std::string::npos);
    EXPECT_NE((output.substr(texts, output.find('\n', texts) - texts) + " | ").find(" | 0/2 | "), std::string::npos)
        << output.substr(texts, output.find('\n', texts) - texts);
}

} // namespace
