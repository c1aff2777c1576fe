// Every text the main game draws fits its widget and stands clear of the
// others, in each of the five languages of its text table, on the phone,
// the high-resolution phone and the high-resolution tablet: the real
// program, started headless from a fresh user folder as the device in the
// language (LANGUAGE), walks its screens and, on each, prints the texts that
// do not fit (the script's "fit" line: a text drawn wider or taller than its
// widget's room, off the screen, or shrunk too small to read) and those a
// picture covers or that run into another text (the "covered" line), and
// the height each text is drawn at (the "captions" line), where a question's
// heading stands at least as large as its body; on the high-resolution phone
// it also reads every button's picture, which is made at least as large as
// the screen draws it (the "pictures" line). One walk goes from the hub (the
// development entry) through the main menu, the pack select and its
// galleries, the title with its questions, its settings, profile, reset and
// credits pages, the test screens (--dev-buttons) and the pause overlay to a
// level list; another wins the seasonal level and goes through the
// pack select to the second storyline's packs, their challenges, their food
// pyramid and their first level's result and level list; a third opens the
// sibling game's content download.

#include "levels/ButtonWalk.h"
#include "levels/DrawnPictures.h"
#include "levels/QuestionCaptions.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing::Walks;

// Screens by the numbers the program prints.
constexpr int kLevelSelect = 2, kTitle = 3, kMainMenu = 4, kPackSelect = 5, kPause = 6, kSettings = 7, kPopup = 8,
              kDialogue = 13, kCollectibles = 14, kCredits = 16, kAnimationTest = 17, kAchievements = 18,
              kAchievementsTest = 19, kAlert = 23, kChallenges = 24, kProfile = 26, kReset = 27, kFoodPyramid = 28,
              kHub = 29, kDownload = 31, kAgeGate = 35;

// A screen whose texts are checked: the steps that reach it, and the screen;
// for a question, the keys of its heading and body texts.
struct Stop
{
    const char* name;
    Steps reach;
    int screen;
    const char* heading = nullptr;
    const char* body = nullptr;
};

// From the hub, pushed over the title at the first start, through the menus.
std::vector<Stop> menusWalk()
{
    return {
        {"hub", {}, kHub},
        {"main menu", {backKey()}, kMainMenu},
        {"pack select", {tap(160, 200)}, kPackSelect},
        {"achievements", {pause(400), tap(272, 440)}, kAchievements},
        {"pack select again", {backKey()}, kPackSelect},
        {"collectibles", {pause(400), tap(48, 440)}, kCollectibles},
        {"pack select once more", {backKey()}, kPackSelect},
        {"main menu again", {pause(400), tap(47, 28)}, kMainMenu},
        {"title", {tap(32, 437)}, kTitle},
        {"the show's question", {pause(300), tap(160, 355)}, kDialogue},
        {"title again", {backKey()}, kTitle},
        {"the quit question", {backKey()}, kDialogue, "ARE_YOU_SURE_BASIC", "QUIT_APP"},
        {"settings", {backKey(), screen(kTitle), pause(300), tap(32, 428)}, kSettings},
        {"profile", {tap(160, 302)}, kProfile},
        {"reset", {tap(160, 115)}, kReset},
        {"profile again", {backKey()}, kProfile},
        {"settings again", {backKey()}, kSettings},
        {"credits", {tap(160, 355)}, kCredits},
        {"settings once more", {report("texts"), backKey()}, kSettings},
        {"title once more", {backKey()}, kTitle},
        {"animation test", {pause(300), tap(195, 19)}, kAnimationTest},
        {"title after the test", {backKey()}, kTitle},
        {"achievements test", {pause(300), tap(245, 19)}, kAchievementsTest},
        {"title last", {backKey()}, kTitle},
        {"pause overlay", {pause(300), tap(70, 330), level("seasonal_01"), backKey()}, kPause},
        {"level select", {tap(160, 230)}, kLevelSelect},
        {"a locked level's alert", {tap(125, 118)}, kAlert},
    };
}

// The seasonal level won from the title, its result, the pack select, the
// row's last tile (the second storyline's), its challenges and food pyramid,
// and its first pack's first level won, its result and its level list.
std::vector<Stop> secondStorylineWalk()
{
    Steps sideways;
    for (int i = 0; i < 5; ++i)
        sideways = sideways + Steps{drag(280, 200, 40, 200), pause(60)};
    return {
        {"title", {}, kTitle},
        {"result", {pause(300), tap(70, 330), solve("seasonal_01")}, kPopup},
        {"result's buttons", {pause(120)}, kPopup},
        {"level select", {pause(120), tap(160, 432)}, kLevelSelect},
        {"pack select", {tap(47, 28)}, kPackSelect},
        {"second storyline's pack select", Steps{pause(400)} + sideways + Steps{tap(160, 200)}, kPackSelect},
        {"challenges", {pause(400), tap(122, 442)}, kChallenges},
        {"second storyline's packs again", {backKey()}, kPackSelect},
        {"food pyramid", {pause(400), tap(198, 442)}, kFoodPyramid},
        {"second storyline's packs once more", {backKey()}, kPackSelect},
        {"second storyline's result", {pause(400), tap(160, 200), solve("vexley_01")}, kPopup},
        {"second storyline's result's buttons", {pause(120)}, kPopup},
        {"second storyline's level select", {pause(120), tap(160, 432)}, kLevelSelect},
    };
}

// The sibling game's content download, opened by its id (without the
// content a player meets it from the pack select's sibling tile).
std::vector<Stop> downloadWalk()
{
    return {{"download", {}, kDownload}};
}

struct Language
{
    const char* code; // the value of LANGUAGE
    const char* name;
    const char* credit; // a line of the credits in the language
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.name;
}

// The devices whose screens the walks read: the phone, the high-resolution
// phone (the same points, twice the pixels) and the high-resolution tablet
// (more points, in another shape).
const char* const kDevices[] = {"phone", "phone-hd", "tablet-hd"};

// The device whose pictures are made at least as large as it draws them.
const char* const kPictureDevice = "phone-hd";

// The buttons of a "pictures" line whose picture is drawn larger than it was
// made: "button 0 /Textures/button.png 128x64 at 192x58" for each, joined by
// " | "; empty when none is.
std::string upscaledButtons(const std::string& pictures)
{
    return picturesDrawnLarger(pictures, [](const std::string& kind, const std::string&) { return kind == "button"; });
}

class TextFitWalk : public testing::TestWithParam<std::tuple<Language, const char*>>
{
protected:
    const Language& language() const { return std::get<0>(GetParam()); }
    bool picturesChecked() const { return std::string(std::get<1>(GetParam())) == kPictureDevice; }

    // Runs the walk from a fresh user folder, with the fit of every stop
    // (and of the age gate first) and the texts a picture covers there;
    // expects each "ok", and a question's heading drawn at least as large as
    // its body. On the device whose pictures are checked, every button's
    // picture on every stop is made at least as large as it is drawn.
    // Returns the program's output.
    std::string walk(const std::vector<Stop>& stops, const std::string& options)
    {
        Kestovar::Testing::TempFolder data;
        Script script(data.path());
        std::vector<std::string> names{"age gate"};
        const Steps reports = picturesChecked()
                                  ? Steps{report("fit"), report("covered"), report("captions"), report("pictures")}
                                  : Steps{report("fit"), report("covered"), report("captions")};
        script.run(Steps{screen(kAgeGate), pause(59)} + reports);
        script.ageGate();
        for (const Stop& stop : stops)
        {
            // Texts are fitted as the screen is built; some slide in.
            script.run(stop.reach + Steps{screen(stop.screen), pause(59)} + reports);
            names.emplace_back(stop.name);
        }
        script.line(30, "quit");
        Kestovar::Testing::GameRun game{
            .program = ONDREL_PROGRAM, .device = std::get<1>(GetParam()), .fillEvery = 60, .frames = 30000};
        game.dataDir = data.path() + "/data";
        game.script = Kestovar::Testing::writeScript(fs::path(data.path()) / "walk.txt", script.text());
        game.arguments = options;
        game.environment = "LANGUAGE=" + std::string(language().code);
        const auto [exitCode, output] = game.run();
        EXPECT_EQ(exitCode, 0) << output;

        std::string stuck;
        waitsHeld(output, stuck);
        EXPECT_EQ(stuck, "");
        for (const char* check : {"fit", "covered"})
        {
            const std::vector<std::string> reports = printed(output, check);
            EXPECT_EQ(reports.size(), names.size()) << output;
            for (size_t i = 0; i < reports.size() && i < names.size(); ++i)
                EXPECT_EQ(reports[i], "ok") << check << " on the " << names[i];
        }
        const std::vector<std::string> captions = printed(output, "captions");
        EXPECT_EQ(captions.size(), names.size()) << output;
        for (size_t i = 0; i < stops.size() && i + 1 < captions.size(); ++i)
        {
            if (stops[i].heading != nullptr)
            {
                EXPECT_EQ(headingSmallerThanBody(captions[i + 1], shippedText(stops[i].heading, language().code),
                                                 shippedText(stops[i].body, language().code)),
                          "")
                    << "on the " << stops[i].name;
            }
        }
        if (picturesChecked())
        {
            const std::vector<std::string> pictures = printed(output, "pictures");
            EXPECT_EQ(pictures.size(), names.size()) << output;
            for (size_t i = 0; i < pictures.size() && i < names.size(); ++i)
                EXPECT_EQ(upscaledButtons(pictures[i]), "") << "buttons drawn larger than made on the " << names[i];
        }
        return output;
    }
};

TEST(TextFitWalkChecks, AQuestionsHeadingAndBodyAreFoundByTheirTexts)
{
    const std::string heading = "Locked";
    const std::string body = "Earn %d more stars to open this pack.";
    struct Case
    {
        const char* captions;
        bool wrong;
    };
    const Case cases[] = {
        {"OK @ 31.0 | Earn 12 more stars to  open this pack.  @ 21.0 | Locked @ 23.6", false},
        {"OK @ 55.0 | Earn 12 more stars to open  this pack. @ 42.0 | Locked @ 33.0", true},
        {"OK @ 31.0 | Earn more stars to open this pack. @ 21.0 | Locked @ 23.6", true},
        {"OK @ 31.0 | Earn 12 more stars to open this pack. @ 21.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headingSmallerThanBody(c.captions, heading, body).empty(), !c.wrong) << c.captions;
    // Each language reads its own column of the table.
    EXPECT_FALSE(shippedText("QUIT_APP", "en").empty());
    EXPECT_NE(shippedText("QUIT_APP", "de"), shippedText("QUIT_APP", "en"));
}

TEST_P(TextFitWalk, TheMenusTextsFitTheirWidgets)
{
    const std::string output = walk(menusWalk(), "--screen 29 --dev-buttons");
    // The credits are in the language too.
    const size_t at = output.find(": texts: ");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string credits = output.substr(at, output.find('\n', at) - at);
    EXPECT_NE(credits.find(language().credit), std::string::npos) << credits;
}

TEST_P(TextFitWalk, TheSecondStorylinesTextsFitTheirWidgets)
{
    walk(secondStorylineWalk(), "");
}

TEST_P(TextFitWalk, TheDownloadScreensTextsFitTheirWidgets)
{
    walk(downloadWalk(), "--screen " + std::to_string(kDownload));
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitWalk,
                         testing::Combine(testing::Values(Language{"en", "English", "Made with the Kestovar engine"},
                                                          Language{"fr", "French", "Fait avec le moteur Kestovar"},
                                                          Language{"it", "Italian", "Fatto con il motore Kestovar"},
                                                          Language{"de", "German", "Gemacht mit der Kestovar-Engine"},
                                                          Language{"es", "Spanish", "Hecho con el motor Kestovar"}),
                                          testing::ValuesIn(kDevices)),
                         [](const testing::TestParamInfo<TextFitWalk::ParamType>& info) {
                             std::string device = std::get<1>(info.param);
                             std::replace(device.begin(), device.end(), '-', '_');
                             return std::string(std::get<0>(info.param).name) + "_" + device;
                         });

} // namespace
