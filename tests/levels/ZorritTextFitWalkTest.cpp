// Every text the sibling game draws fits its widget and none runs onto
// another widget, in each of the five languages of its text table on each of
// the three screens it is made for: the real program, started headless from
// a fresh user folder in the language (LANGUAGE) as the device (--device),
// walks its screens from the hub (the development entry) through a level,
// its pause overlay, the collectibles, its result, the level select, the
// achievements, the main menu, the settings with their profile, reset and
// credits pages, the world select with its gallery buttons and a locked
// pack's dialogue. On each screen it prints the texts that do not fit (the
// script's "fit" line) and those that a picture covers or that run onto a
// button or a switch (its "covered" line), the height each text is drawn at
// (its "captions" line: a question's heading stands at least as large as its
// body), and the pictures it draws with their sizes (its "pictures" line),
// and saves the frame, where the walk reads what the lines cannot: the hub
// tile's banner carries its name, the level's title lies on its card, the
// achievements' title stays off its banner's round ends, and the
// collectibles' Back button stands clear of the bar the split draws over the
// top of the screen. The level's title card and
// ground are made at least as large as each device draws them; on the
// high-resolution phone every picture of the world and level selects (their
// tiles, frames, locks, tube and buttons) and of the collectibles (their
// boxes) is too.

#include "levels/ButtonWalk.h"
#include "levels/DrawnPictures.h"
#include "levels/QuestionCaptions.h"
#include "levels/WalkScript.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing::Walks;

constexpr int kAchievements = 500, kCollectibles = 503, kCredits = 504, kDialogue = 506, kHub = 515, kLevelSelect = 517,
              kMainMenu = 518, kPause = 520, kPopup = 522, kSettings = 525, kProfile = 527, kReset = 528,
              kWorldSelect = 531;

// The pixels of a frame within a box given in fractions of the screen that
// `wanted` takes.
int countIn(const Image& image, float x0, float y0, float x1, float y1,
            const std::function<bool(const uint8_t*)>& wanted)
{
    int count = 0;
    for (int y = int(y0 * float(image.height)); y < int(y1 * float(image.height)) && y < image.height; ++y)
        for (int x = int(x0 * float(image.width)); x < int(x1 * float(image.width)) && x < image.width; ++x)
            count += wanted(&image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4]) ? 1 : 0;
    return count;
}

bool white(const uint8_t* p)
{
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}

// What is wrong with a saved frame of a screen; empty when nothing is.
using FrameLook = std::function<std::string(const Image&)>;

const uint8_t* pixel(const Image& image, int x, int y)
{
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
}

// The hub tile's title banner carries the storyline's name: white letters
// across the banner's gold. The banner's rows are those that run gold over
// a tenth of the screen's width; the letters, the white between the gold
// at either end of such a row.
std::string bannerLettered(const Image& image)
{
    const auto gold = [](const uint8_t* p) {
        return p[0] >= 200 && p[0] <= 245 && p[1] >= 165 && p[1] <= 215 && p[2] >= 60 && p[2] <= 125 &&
               p[0] - p[1] >= 20 && p[0] - p[1] <= 60;
    };
    int rows = 0;
    int letters = 0;
    for (int y = 0; y < image.height; ++y)
    {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < image.width; ++x)
            if (gold(pixel(image, x, y)))
            {
                first = first < 0 ? x : first;
                last = x;
                ++count;
            }
        if (count * 10 < image.width)
            continue;
        ++rows;
        for (int x = first; x < last; ++x)
            letters += white(pixel(image, x, y)) ? 1 : 0;
    }
    if (rows == 0)
        return "no gold banner";
    if (letters * 2000 < image.width * image.height)
        return "the banner's letters: " + std::to_string(letters) + " white pixels";
    return "";
}

// The achievements' title (white) keeps off its banner's round ends: the
// banner is found by its fill in the top quarter of the screen, each end
// as wide as half its height.
std::string titleInsideBanner(const Image& image)
{
    const auto fill = [](const uint8_t* p) {
        return std::abs(p[0] - 200) < 16 && std::abs(p[1] - 120) < 16 && std::abs(p[2] - 60) < 16;
    };
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int y = 0; y < image.height / 4; ++y)
        for (int x = 0; x < image.width; ++x)
            if (fill(pixel(image, x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return "no banner";
    const int end = (bottom + 1 - top) / 2;
    int ends = 0;
    for (int y = top; y <= bottom; ++y)
        for (int k = 0; k < end; ++k)
            ends += (white(pixel(image, left + k, y)) ? 1 : 0) + (white(pixel(image, right - k, y)) ? 1 : 0);
    return ends > 0 ? std::to_string(ends) + " white title pixels on the banner's ends" : "";
}

// The collectibles' Back button (orange, at x 0.15 and y 0.045-0.105) shows
// whole: nothing of the split's dark blue top bar lies across its middle.
std::string backClearOfTheBar(const Image& image)
{
    const auto bar = [](const uint8_t* p) { return p[2] > p[0] + 10 && p[0] < 90; };
    const int under = countIn(image, 0.1f, 0.05f, 0.2f, 0.1f, bar);
    return under > 0 ? std::to_string(under) + " pixels of the bar over the Back button" : "";
}

// The level's title (white letters) lies on its card: the card is found by
// its body's blue in the top third of the screen, and no white there (below
// the pause and restart buttons) lies off it.
std::string titleOnItsCard(const Image& image)
{
    const auto body = [](const uint8_t* p) { return p[2] > p[0] + 40 && p[2] >= 60 && p[2] <= 170 && p[1] < 150; };
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int y = 0; y < image.height / 3; ++y)
        for (int x = 0; x < image.width; ++x)
            if (body(pixel(image, x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right - left < image.width / 2)
        return "no title card";
    int on = 0, off = 0;
    for (int y = image.height / 10; y < image.height / 3; ++y)
        for (int x = 0; x < image.width; ++x)
            if (white(pixel(image, x, y)))
                ++(x >= left && x <= right && y >= top && y <= bottom ? on : off);
    if (off > 0)
        return std::to_string(off) + " white pixels of the title off its card";
    if (on * 4000 < image.width * image.height)
        return "no title on the card";
    return "";
}

// The pictures made at least as large as every device draws them: the
// level's title card and the play screen's ground (the terrain's fills and
// the backdrops).
const char* const kMadeToSize[] = {"/Zorrit/Textures/hud_title.png",
                                   "/Zorrit/Textures/hud_title_tab_right.png",
                                   "/Zorrit/Textures/materials_dirt.pvr",
                                   "/Zorrit/Textures/materials_stone_small.pvr",
                                   "/Zorrit/Textures/materials_ice.pvr",
                                   "/Zorrit/Textures/materials_rock_backdrop.pvr",
                                   "/Zorrit/Textures/materials_rock_backdrop-bright.pvr"};

bool madeToSize(const std::string&, const std::string& file)
{
    return std::find(std::begin(kMadeToSize), std::end(kMadeToSize), file) != std::end(kMadeToSize);
}

// A screen whose texts are checked: the steps that reach it, its screen,
// and what its frame must show; and whether every picture it shows is made
// at least as large as the high-resolution phone draws it.
struct Stop
{
    const char* name;
    Steps reach;
    FrameLook look = nullptr;
    bool picturesMadeLargeEnough = false;
    // What its pictures line names (a start of each file's path).
    std::vector<std::string> pictured{};
    // For a question, the keys of its heading and body texts.
    const char* heading = nullptr;
    const char* body = nullptr;
};

// The device whose pictures are checked against the sizes it draws them at.
constexpr const char* kPictureDevice = "phone-hd";

// A plain white square that widgets tint into panels: any size shows it alike.
const std::vector<std::string> kFlatPictures = {"/Zorrit/Textures/panel_white.png"};

std::vector<Stop> stops()
{
    // From the first pack's tile of the world select to the third, locked
    // one, and back.
    const Steps twoPacksOn = {swipe(260, 60, 90), pause(60), swipe(260, 60, 90), pause(60)};
    const Steps twoPacksBack = {swipe(60, 260, 90), pause(60), swipe(60, 260, 90), pause(60)};
    return {
        {"hub", {screen(kHub)}, bannerLettered},
        // No star yet: the tile plays the second pack's first level, whose
        // title shows for three seconds.
        {"level",
         {tap(160, 150), level("zo_black_ooze")},
         titleOnItsCard,
         false,
         {"/Zorrit/Textures/hud_title", "/Zorrit/Textures/materials_dirt.pvr",
          "/Zorrit/Textures/materials_stone_small.pvr", "/Zorrit/Textures/materials_ice.pvr",
          "/Zorrit/Textures/materials_rock_backdrop.pvr", "/Zorrit/Textures/materials_rock_backdrop-bright.pvr"}},
        {"pause overlay", {backKey(), screen(kPause)}},
        {"collectibles from the pause overlay", {tap(160, 259), screen(kCollectibles)}, backClearOfTheBar, true},
        {"result", {backKey(), screen(kPause), tap(160, 129), solve("zo_black_ooze"), screen(kPopup), pause(90)}},
        {"level select", {backKey(), screen(kLevelSelect)}, nullptr, true},
        {"achievements", {tap(272, 24), screen(kAchievements)}, titleInsideBanner},
        {"main menu", {backKey(), screen(kLevelSelect), tap(48, 24), screen(kMainMenu), pause(60)}},
        {"settings", {tap(32, 446), screen(kSettings)}},
        {"profile", {tap(86, 374), screen(kProfile)}},
        {"reset", {tap(160, 105), screen(kReset)}},
        {"credits", {tap(64, 446), screen(kProfile), tap(64, 446), screen(kSettings), tap(233, 374), screen(kCredits)}},
        {"world select",
         {tap(64, 446), screen(kSettings), backKey(), screen(kMainMenu), pause(80), tap(96, 144), screen(kWorldSelect)},
         nullptr,
         true},
        {"collectibles from the world select",
         {swipe(60, 260, 90), pause(60), tap(96, 336), screen(kCollectibles)},
         backClearOfTheBar,
         true},
        {"a locked pack's dialogue",
         Steps{backKey(), screen(kWorldSelect)} + twoPacksOn + Steps{tap(160, 201), screen(kDialogue)},
         nullptr,
         false,
         {},
         "PACK_LOCKED_HEADER",
         "PACK_LOCKED_BODY"},
        {"achievements from the world select",
         Steps{backKey(), screen(kWorldSelect)} + twoPacksBack + Steps{tap(224, 336), screen(kAchievements)},
         titleInsideBanner},
    };
}

struct Setting
{
    const char* device;
    const char* code; // the value of LANGUAGE
    const char* name;
};

void PrintTo(const Setting& setting, std::ostream* out)
{
    *out << setting.name << " on " << setting.device;
}

class ZorritTextFitWalk : public testing::TestWithParam<Setting>
{
};

TEST_P(ZorritTextFitWalk, EveryTextFitsAndNoneRunsOntoAnotherWidget)
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    const std::vector<Stop> all = stops();
    const bool picturesChecked = std::string(GetParam().device) == kPictureDevice;
    for (const Stop& stop : all)
    {
        // Texts are fitted as the screen is built; some slide in.
        script.run(stop.reach + Steps{pause(59)});
        script.shot(1, stop.name);
        script.line(0, "fit");
        script.line(0, "covered");
        script.line(0, "captions");
        script.line(0, "pictures");
    }
    script.line(30, "quit");
    Kestovar::Testing::GameRun game{
        .program = ZORRIT_PROGRAM, .device = GetParam().device, .fillEvery = 60, .frames = 40000};
    game.dataDir = data.path() + "/data";
    game.script = Kestovar::Testing::writeScript(fs::path(data.path()) / "walk.txt", script.text());
    game.arguments = "--screen " + std::to_string(kHub);
    game.environment = "LANGUAGE=" + std::string(GetParam().code);
    const auto [exitCode, output] = game.run();
    ASSERT_EQ(exitCode, 0) << output;

    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), script.waits()) << stuck;
    const std::vector<std::string> fits = printed(output, "fit");
    const std::vector<std::string> covered = printed(output, "covered");
    const std::vector<std::string> pictures = printed(output, "pictures");
    const std::vector<std::string> captions = printed(output, "captions");
    ASSERT_EQ(fits.size(), all.size()) << output;
    ASSERT_EQ(captions.size(), all.size()) << output;
    ASSERT_EQ(covered.size(), all.size()) << output;
    ASSERT_EQ(pictures.size(), all.size()) << output;
    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE(all[i].name);
        EXPECT_EQ(fits[i], "ok");
        EXPECT_EQ(covered[i], "ok");
        if (all[i].heading != nullptr)
        {
            EXPECT_EQ(headingSmallerThanBody(captions[i], shippedText(all[i].heading, GetParam().code),
                                             shippedText(all[i].body, GetParam().code)),
                      "");
        }
        if (picturesChecked && all[i].picturesMadeLargeEnough)
        {
            EXPECT_FALSE(drawnPictures(pictures[i]).empty()) << pictures[i];
            EXPECT_EQ(upscaledPictures(pictures[i], kFlatPictures), "") << "pictures drawn larger than made";
        }
        EXPECT_EQ(picturesDrawnLarger(pictures[i], madeToSize), "") << "drawn larger than made";
        for (const std::string& file : all[i].pictured)
            EXPECT_NE(pictures[i].find(" " + file), std::string::npos) << file << " not drawn: " << pictures[i];
        Image image;
        ASSERT_TRUE(readImage(script.shots()[i].second, image));
        for (const FrameCheck& check : kFrameChecks)
        {
            const std::string problem = check(image);
            EXPECT_TRUE(problem.empty()) << problem;
        }
        if (all[i].look)
        {
            const std::string problem = all[i].look(image);
            EXPECT_TRUE(problem.empty()) << problem;
        }
    }
}

std::vector<Setting> settings()
{
    const Setting languages[] = {{"", "en", "English"},
                                 {"", "fr", "French"},
                                 {"", "it", "Italian"},
                                 {"", "de", "German"},
                                 {"", "es", "Spanish"}};
    std::vector<Setting> all;
    for (const char* device : {"phone", "phone-hd", "tablet-hd"})
        for (Setting language : languages)
        {
            language.device = device;
            all.push_back(language);
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndDevices, ZorritTextFitWalk, testing::ValuesIn(settings()),
                         [](const testing::TestParamInfo<Setting>& info) {
                             std::string name = std::string(info.param.name) + "_" + info.param.device;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

} // namespace
