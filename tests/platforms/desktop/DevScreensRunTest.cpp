// The developer buttons of the title and the main menu, tapped by the real
// program headless from a first start: with --dev-buttons they show, open the
// animation test (17) and the achievements test (19), whose captions fit
// their buttons, and hide again by their third button; without the option
// the menus show none of them.

#include "support/host/GameRun.h"
#include "support/host/ScriptWriter.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Screens by the numbers the program prints, and the taps in the phone's
// 320 x 480 points.
constexpr int kLevelSelect = 2, kTitle = 3, kMainMenu = 4, kPackSelect = 5, kPause = 6, kAnimationTest = 17,
              kAchievementsTest = 19;
constexpr int kAnimX = 195, kAchX = 245, kDevX = 294, kDevY = 19;

class Script : public Kestovar::Testing::ScriptWriter
{
public:
    // A test screen opened by its button, its texts checked for fit, and
    // back to the menu that opened it.
    void testScreen(int x, int screen, int menu)
    {
        tap(20, x, kDevY);
        waitScreen(screen);
        line(60, "fit");
        line(1, "key back");
        waitScreen(menu);
    }
};

// Whether a texts line holds a caption, a whole text of its own.
bool holds(const std::string& texts, const char* caption)
{
    return (" | " + texts + " | ").find(std::string(" | ") + caption + " | ") != std::string::npos;
}

// The "texts" and "fit" lines of a run, in order.
std::vector<std::string> reports(const std::string& output, const std::string& kind)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        const std::string mark = ": " + kind + ": ";
        if (const size_t at = line.find(mark); line.rfind("script: ", 0) == 0 && at != std::string::npos)
            found.push_back(line.substr(at + mark.size()));
    }
    return found;
}

std::string run(const Kestovar::Testing::TempFolder& data, const Script& script, const std::string& options)
{
    Kestovar::Testing::GameRun game{.program = ONDREL_PROGRAM, .device = "phone", .fillEvery = 60, .frames = 20000};
    game.dataDir = data.path() + "/data";
    game.script = Kestovar::Testing::writeScript(fs::path(data.path()) / "walk.txt", script.textEndingAfter(30));
    game.arguments = options;
    const auto [exitCode, output] = game.run();
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(output.find("still waiting for"), std::string::npos) << output;
    return output;
}

// A first start to the title, once its menu has slid in, and its texts.
Script toTheTitlesTexts()
{
    Script script;
    script.ageGate();
    script.waitScreen(kTitle);
    script.line(400, "texts");
    return script;
}

TEST(DevScreensRun, TheOptionShowsTheDeveloperButtonsWhichOpenTheTestScreens)
{
    Kestovar::Testing::TempFolder data;
    Script script = toTheTitlesTexts();
    script.testScreen(kAnimX, kAnimationTest, kTitle);
    script.line(400, "texts");
    script.testScreen(kAchX, kAchievementsTest, kTitle);
    // "Dev" hides the three.
    script.tap(400, kDevX, kDevY);
    script.line(30, "texts");
    // The main menu: through the seasonal level, its list and the packs.
    script.tap(10, 70, 330);
    script.line(1, "wait level seasonal_01");
    script.line(40, "key back");
    script.waitScreen(kPause);
    script.tap(30, 160, 230);
    script.waitScreen(kLevelSelect);
    script.tap(30, 47, 28);
    script.waitScreen(kPackSelect);
    script.tap(400, 47, 28);
    script.waitScreen(kMainMenu);
    script.line(60, "texts");
    script.testScreen(kAnimX, kAnimationTest, kMainMenu);
    script.testScreen(kAchX, kAchievementsTest, kMainMenu);
    const std::string output = run(data, script, "--dev-buttons");

    const std::vector<std::string> texts = reports(output, "texts");
    ASSERT_EQ(texts.size(), 4u) << output;
    for (size_t i : {0u, 1u, 3u})
    {
        SCOPED_TRACE(texts[i]);
        for (const char* caption : {"Anim", "Ach", "Dev"})
            EXPECT_TRUE(holds(texts[i], caption)) << caption;
    }
    EXPECT_FALSE(holds(texts[2], "Anim")) << "hidden by Dev: " << texts[2];
    const std::vector<std::string> fits = reports(output, "fit");
    ASSERT_EQ(fits.size(), 4u) << output;
    for (const std::string& fit : fits)
        EXPECT_EQ(fit, "ok");
}

TEST(DevScreensRun, WithoutTheOptionTheMenusShowNoDeveloperButton)
{
    Kestovar::Testing::TempFolder data;
    const std::string output = run(data, toTheTitlesTexts(), "");
    const std::vector<std::string> texts = reports(output, "texts");
    ASSERT_EQ(texts.size(), 1u) << output;
    for (const char* caption : {"Anim", "Ach", "Dev"})
        EXPECT_FALSE(holds(texts[0], caption)) << caption << " in " << texts[0];
}

} // namespace
