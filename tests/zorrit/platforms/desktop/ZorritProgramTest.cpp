#include "support/host/GameRun.h"

#include "support/engine/PictureFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class ZorritProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zorrit-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mData = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(mData, ec);
    }

    Kestovar::Testing::CommandRun run(const std::string& arguments) const
    {
        return Kestovar::Testing::GameRun{
            .program = ZORRIT_PROGRAM, .fixedStep = false, .dataDir = (mData / "data").string(), .arguments = arguments}
            .run();
    }

    fs::path mData;
};

// The start-up steps as the program reports them with --verbose.
std::vector<std::string> startUpSteps(const std::string& output)
{
    std::vector<std::string> steps;
    std::istringstream lines(output);
    const std::string marker = "start-up: ";
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            steps.push_back(line.substr(at + marker.size()));
    }
    return steps;
}

TEST_F(ZorritProgramTest, FirstStartMakesThePlayerDatabaseAndSavesTheLastFrame)
{
    const fs::path shot = mData / "shot.png";
    const auto result = run("--fixed-step --frames 60 --screenshot " + shot.string());
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::ifstream png(shot, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(fs::is_regular_file(mData / "data/Library/zorrit-Lite.db"));
    EXPECT_TRUE(fs::is_directory(mData / "data/Library/Orvex"));
    // The main game's database, for the rows the sibling code keeps there.
    EXPECT_TRUE(fs::is_regular_file(mData / "data/Library/ondrel-Lite.db"));

    // What the build makes for the program is all there.
    for (const char* missing : {"texture archive not found", "kestex.bin", "textureSettings.xml' not found",
                                "tweakables file not found", "SQL script not found", "could not copy"})
        EXPECT_EQ(result.output.find(missing), std::string::npos) << missing << "\n" << result.output;
}

using Picture = Kestovar::Testing::PictureFile;

// A decoded PNG file (no pixels when it cannot be read).
Picture pictureOf(const fs::path& file)
{
    return Kestovar::Testing::readPictureFile(file.string());
}

std::vector<uint8_t> pixelsOf(const fs::path& file)
{
    return pictureOf(file).rgba;
}

bool allBlack(const std::vector<uint8_t>& rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0)
            return false;
    return true;
}

// A screen pushed from the command line covers the main menu before its boot
// has loaded the fonts (the boot waits while the menu is covered): the
// alert's caption must show in the screenshot all the same. The band across
// the middle of the alert's panel, where the caption lies, is compared
// between a long caption and a one-letter one.
TEST_F(ZorritProgramTest, TheCaptionOfAScreenPushedFromTheCommandLineShowsInItsScreenshot)
{
    const fs::path folder = mData / "caption";
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << "points 320 480\n"
                                            "0 wait screen 512\n"
                                            "21 screenshot alert.png\n"
                                            "22 quit\n";
    const auto shoot = [&](const std::string& caption) {
        const auto result = run("--fixed-step --frames 200 --screen 512 --screen-prop Text=" + caption + " --script " +
                                (folder / "script.txt").string());
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return pictureOf(folder / "alert.png");
    };
    const Picture hello = shoot("HELLO_THERE");
    const Picture letter = shoot("I");
    ASSERT_FALSE(hello.rgba.empty());
    ASSERT_EQ(hello.width, letter.width);
    ASSERT_EQ(hello.height, letter.height);

    // The caption is white over the panel's dark water.
    const auto white = [](const Picture& p, size_t i) {
        return p.rgba[i] > 200 && p.rgba[i + 1] > 200 && p.rgba[i + 2] > 200;
    };
    int helloWhite = 0;
    int letterWhite = 0;
    for (uint32_t y = hello.height * 40 / 100; y < hello.height * 54 / 100; ++y)
        for (uint32_t x = hello.width / 10; x < hello.width * 9 / 10; ++x)
        {
            const size_t i = (size_t(y) * hello.width + x) * 4;
            helloWhite += white(hello, i) ? 1 : 0;
            letterWhite += white(letter, i) ? 1 : 0;
        }
    EXPECT_GT(helloWhite, 1500) << "the caption's letters";
    EXPECT_GT(letterWhite, 50) << "the one letter";
    EXPECT_GT(helloWhite, 4 * letterWhite) << helloWhite << " against " << letterWhite;
}

// A script played headless with --screen, --record and --fill-every: its wait
// holds once the boot has ended and the pushed alert settles (over the level
// the boot leads into), its texts lines and screenshots show the alert before
// a tap on its close button and the screen below after, and the recording,
// played again, does the same.
TEST_F(ZorritProgramTest, ScriptReplaysHeadlessAndItsRecordingReplaysAlike)
{
    const fs::path folder = mData / "walk";
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << "points 320 480\n"
                                            "0 wait screen 512\n"
                                            "20 texts\n"
                                            "21 screenshot alert.png\n"
                                            "25 down 1 269 120\n"
                                            "27 up 1 269 120\n"
                                            "70 texts\n"
                                            "71 screenshot after.png\n"
                                            "72 quit\n";
    const std::string common = "--fixed-step --fill-every 4 --frames 600 --screen 512 --screen-prop Text=HELLO_THERE ";
    const auto played = run(common + "--script " + (folder / "script.txt").string() + " --record " +
                            (folder / "recorded.txt").string());
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const std::string held = "waited for screen 512";
    const size_t heldAt = played.output.find(held);
    ASSERT_NE(heldAt, std::string::npos) << played.output;
    const size_t frameAt = played.output.rfind("script: frame ", heldAt);
    ASSERT_NE(frameAt, std::string::npos);
    const long wait = std::stol(played.output.substr(frameAt + 14));
    EXPECT_GT(wait, 1) << "the alert comes once the boot has ended";
    auto at = [&](long offset) { return "script: frame " + std::to_string(wait + offset) + ": texts: "; };
    EXPECT_NE(played.output.find(at(20) + "HELLO_THERE\n"), std::string::npos) << played.output;
    EXPECT_NE(played.output.find(at(70)), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find(at(70) + "HELLO_THERE"), std::string::npos) << played.output;

    // Frames saved as screenshots are filled whatever --fill-every says.
    const std::vector<uint8_t> alert = pixelsOf(folder / "alert.png");
    const std::vector<uint8_t> after = pixelsOf(folder / "after.png");
    ASSERT_FALSE(alert.empty());
    ASSERT_EQ(after.size(), alert.size());
    EXPECT_FALSE(allBlack(alert));
    EXPECT_FALSE(allBlack(after)) << "the screen under the alert";
    EXPECT_NE(after, alert) << "the tap closed the alert";

    // The recording holds the events where they happened, without the wait.
    std::ifstream recordedFile(folder / "recorded.txt");
    const std::string recorded((std::istreambuf_iterator<char>(recordedFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        recorded.find(std::to_string(wait + 25) + " down 1 269 120\n" + std::to_string(wait + 27) + " up 1 269 120\n"),
        std::string::npos)
        << recorded;
    EXPECT_EQ(recorded.find("wait"), std::string::npos) << recorded;

    // From a first start again: the boot then leads where it led before.
    fs::remove_all(mData / "data");
    const auto replayed = run(common + "--script " + (folder / "recorded.txt").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_NE(replayed.output.find(at(20) + "HELLO_THERE\n"), std::string::npos) << replayed.output;
    EXPECT_EQ(replayed.output.find(at(70) + "HELLO_THERE"), std::string::npos) << replayed.output;
}

TEST_F(ZorritProgramTest, StartUpRunsItsStepsOnceInOrderBeforeTheFirstFrame)
{
    const auto result = run("--frames 2 --verbose");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> expected = {
        "screen size",        "random seed",        "log level",
        "screen coordinates", "platform constants", "orientation",
        "content folder",     "texture archive",    "social clients",
        "user folders",       "localization",       "user store",
        "message forwarder",  "player database",    "achievements",
        "texture settings",   "transitions",        "cloud folder handler",
        "download folder",    "download flags",     "downloaded content",
        "demo content",       "tweakables",         "layers",
        "screen loader",      "main menu",          "reachability",
    };
    EXPECT_EQ(startUpSteps(result.output), expected);
}

// `--level` plays a level image outside any pack and prints its outcome at the
// end; the shipped fixture's script cuts the plug and wins, and a second run
// draws the same last frame.
TEST_F(ZorritProgramTest, ALevelRunWinsWithItsScriptAndPlaysTheSameTwice)
{
    const fs::path levels = fs::path(KESTOVAR_CONTENT_DIR) / "Zorrit" / "Levels";
    std::string frames[2];
    for (int i = 0; i < 2; ++i)
    {
        // Each run from a first start: a second start's menu boot leads to
        // the level select first, so the level would begin frames later.
        const fs::path shot = mData / ("shot" + std::to_string(i) + ".png");
        const auto result = run("--data-dir " + (mData / ("data" + std::to_string(i))).string() +
                                " --fixed-step --level " + (levels / "dig_win.png").string() + " --script " +
                                (levels / "dig_win.script").string() + " --screenshot " + shot.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(": waited for level dig_win"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("level dig_win: won, stars 0 of 0\n"), std::string::npos) << result.output;
        const std::vector<uint8_t> pixels = pixelsOf(shot);
        ASSERT_FALSE(pixels.empty());
        frames[i].assign(pixels.begin(), pixels.end());
    }
    EXPECT_TRUE(frames[0] == frames[1]) << "the same frames and verdict";

    // No such image: the run says so and the outcome reads "not loaded".
    const auto missing = run("--fixed-step --frames 5 --level " + (mData / "Levels" / "none.png").string());
    EXPECT_NE(missing.output.find("level none: not loaded"), std::string::npos) << missing.output;
}

// A level of the command line takes the place of every screen once the main
// menu's boot has ended: the menu's boot leads into play by itself, and its
// widgets must not stay over the level.
TEST_F(ZorritProgramTest, ALevelOfTheCommandLineIsAloneOnScreen)
{
    const fs::path levels = fs::path(KESTOVAR_CONTENT_DIR) / "Zorrit" / "Levels";
    const fs::path script = mData / "look.txt";
    std::ofstream(script) << "points 320 480\n"
                             "0 wait level zq_first_dig\n"
                             "60 texts\n"
                             "61 quit\n";
    const auto result =
        run("--fixed-step --level " + (levels / "zq_first_dig.png").string() + " --script " + script.string());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t texts = result.output.find(": texts: ");
    ASSERT_NE(texts, std::string::npos) << result.output;
    const std::string shown = result.output.substr(texts, result.output.find('\n', texts) - texts);
    EXPECT_NE(shown.find("zq_first_dig"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Play"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("More games"), std::string::npos) << shown;
}

// The closing walk: the first level, its pause overlay, the level list, and
// back from the level select to the main menu.
TEST_F(ZorritProgramTest, BackFromTheLevelSelectReachesTheMainMenu)
{
    const fs::path script = mData / "walk" / "zorrit_level_select_back.txt";
    fs::create_directories(script.parent_path());
    fs::copy_file(fs::path(KESTOVAR_FIXTURES_DIR) / "Scripts" / "zorrit_level_select_back.txt", script);
    const auto result = run("--fixed-step --frames 2000 --script " + script.string());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t levels = result.output.find("waited for screen 517");
    ASSERT_NE(levels, std::string::npos) << result.output;
    const size_t menu = result.output.find("waited for screen 518", levels);
    ASSERT_NE(menu, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("texts: More games | Play", menu), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("still waiting"), std::string::npos) << result.output;
}

} // namespace
