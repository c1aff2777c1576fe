// Levels as a player or level maker runs them with `zorrit --level`,
// headless with the fixed step: a level left to run with its pour stacked on
// one line ends at the usual pace, a spout speed no level can hold is
// refused naming its file, a level whose objects are missing says so and
// goes back to the main menu, a level outside the packs won ends at the
// main menu through "next" with no high score to claim, a bonus level's
// result keeps its texts and tube in place, each restart of a level plays the
// same frames, and the first level's hint comes to a player who has not dug
// yet and never to one who has.

#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include "Graphics/Textures/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(ZORRIT_CONTENT_DIR) / "Zorrit" / "Levels";

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ZorritLevelRunTest : public ::testing::Test
{
protected:
    // Copies a shipped level into a folder "Levels" of its own, under
    // another name (so it has no row), with `edit` applied to its objects
    // file (none when `objects` is false); the image's path.
    fs::path copyLevel(const std::string& level, const std::string& name, bool objects = true,
                       const std::function<std::string(std::string)>& edit = nullptr)
    {
        const fs::path folder = fs::path(mFolder.path()) / "Levels";
        fs::create_directories(folder);
        fs::copy_file(kLevels / (level + ".png"), folder / (name + ".png"), fs::copy_options::overwrite_existing);
        if (objects)
        {
            const std::string text = readText(kLevels / (level + ".xml"));
            std::ofstream(folder / (name + ".xml")) << (edit ? edit(text) : text);
        }
        return folder / (name + ".png");
    }

    // The program's output (standard output and error) for a run of the
    // level; `script` is written to a file first when given.
    Kestovar::Testing::CommandRun run(const fs::path& level, const std::string& data, const std::string& script,
                                      const std::string& more = std::string())
    {
        Kestovar::Testing::GameRun game{.program = ZORRIT_PROGRAM, .device = "phone"};
        game.dataDir = mFolder.path() + "/" + data;
        game.arguments = "--level " + Kestovar::Testing::shellQuoted(level.string()) + " " + more;
        if (!script.empty())
        {
            game.script =
                Kestovar::Testing::writeScript(fs::path(mFolder.path()) / (data + ".txt"), "points 320 480\n" + script);
        }
        return game.run();
    }

    Kestovar::Testing::TempFolder mFolder;
};

// A minute and a half of the level whose pour stacks on one line in a
// closed pocket (it froze the program some 7 s in); its stacked steam and
// water are flung out of play and removed, and the run ends as any does.
TEST_F(ZorritLevelRunTest, AnIdleLevelWhosePourStacksOnOneLineEndsAsAnyDoes)
{
    const auto result = run(kLevels / "zq_two_doors.png", "idle", "", "--frames 5400 --fill-every 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("level zq_two_doors: undecided"), std::string::npos) << result.output;
}

// A spout's speed of 2^31 would have the step walk some two billion cells
// per particle: it is refused, with a line naming the object's file and the
// property, and the level plays at the spout's usual speed.
TEST_F(ZorritLevelRunTest, ASpoutSpeedNoLevelCanHoldIsRefusedNamingTheFile)
{
    const fs::path level = copyLevel("zq_first_dig", "fast_spout", true, [](std::string text) {
        const std::string file = "<Property name=\"Filename\" value=\"/Zorrit/Objects/spout.hs\"/>";
        const size_t at = text.find(file);
        return at == std::string::npos
                   ? text
                   : text.insert(at + file.size(), "<Property name=\"ParticleSpeed\" value=\"2147483648\"/>");
    });
    const auto result = run(level, "fast", "", "--frames 600 --fill-every 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("/Zorrit/Objects/spout.hs: property \"ParticleSpeed\" must be from -1000 to 1000"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("level fast_spout: undecided"), std::string::npos) << result.output;
}

// Without its objects a level would count as won on its first frame: it
// says it cannot be played, and the back key leads to the main menu.
TEST_F(ZorritLevelRunTest, ALevelWithoutItsObjectsSaysSoAndGoesBackToTheMainMenu)
{
    const fs::path level = copyLevel("zq_first_dig", "no_objects", false);
    const auto result = run(level, "broken",
                            "0 wait screen 512\n"
                            "40 texts\n"
                            "60 key back\n"
                            "61 wait screen 518\n"
                            "90 quit\n",
                            "--frames 2000 --fill-every 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("texts: This level"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("waited for screen 518"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("level no_objects: won"), std::string::npos) << result.output;
}

// A level opened from a file (no row) won by its solution: the popup claims
// no high score, and its "next", with no level after it, goes to the main
// menu rather than to an empty screen.
// A level's recorded solution as script lines that wait for the level under
// the name `as`; `last` is set to the frame of its last line.
std::string solutionScript(const std::string& level, const std::string& as, long& last)
{
    std::istringstream lines(readText(fs::path(ZORRIT_SOLUTIONS_DIR) / (level + ".txt")));
    std::string script;
    last = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty() || line[0] == '#' || line.rfind("points", 0) == 0 || line.find(" quit") != std::string::npos)
        {
            continue;
        }
        last = std::stol(line);
        const size_t wait = line.find(" wait level ");
        script += wait == std::string::npos ? line + "\n" : line.substr(0, wait) + " wait level " + as + "\n";
    }
    return script;
}

TEST_F(ZorritLevelRunTest, ALevelOutsideThePacksWonEndsAtTheMainMenuThroughNext)
{
    const fs::path level = copyLevel("zq_first_dig", "loose_level");
    long last = 0;
    std::string script = solutionScript("zq_first_dig", "loose_level", last);
    // The popup, its results shown, its "next".
    const auto at = [last](long frame) { return std::to_string(last + frame) + " "; };
    script += at(1) + "wait screen 522\n" + at(300) + "texts\n" + at(301) + "down 1 234 384\n" + at(303) +
              "up 1 234 384\n" + at(304) + "wait screen 518\n" + at(330) + "quit\n";
    const auto result = run(level, "loose", script, "--frames 6000 --fill-every 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("level loose_level at frame"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("waited for screen 522"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("New high score!"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("waited for screen 518"), std::string::npos) << result.output;
}

// A bonus level's result: its texts fit, and the tube that rises under the
// bonus characters stands clear of the buttons (it lay under Retry and Back).
TEST_F(ZorritLevelRunTest, ABonusLevelsResultFitsItsTextsAndKeepsItsTubeOffTheButtons)
{
    long last = 0;
    std::string script = solutionScript("zb_rising", "zb_rising", last);
    const auto at = [last](long frame) { return std::to_string(last + frame) + " "; };
    script += at(1) + "wait screen 522\n" + at(150) + "fit\n" + at(150) + "covered\n" + at(151) + "quit\n";
    const auto result = run(kLevels / "zb_rising.png", "bonus", script, "--frames 6000 --fill-every 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(": fit: ok\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(": covered: ok\n"), std::string::npos) << result.output;
}

// The picture of a screenshot the program took; empty when it cannot be read.
std::vector<uint8_t> pictureOf(const fs::path& file)
{
    const std::string bytes = readText(file);
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string error;
    if (!Kestovar::decodeImageFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 4096, rgba, width,
                                   height, error))
    {
        rgba.clear();
    }
    return rgba;
}

// Whether two pictures of the same size show the same scene: no channel of
// any pixel more than `tolerance` apart. A particle, bubble or effect drawn
// elsewhere differs by far more; the water's shading drifts by a few steps
// over restarts in one process (not from the random source).
bool sameScene(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
        {
            return false;
        }
    }
    return true;
}

// The level is seeded when it loads: restarted with the restart button, it
// shows the same picture the same time after each restart (its bubbles and
// effects drawn from the same random numbers), in this process and in a
// fresh one. (That its frames do not depend on the progress saved either is
// PlayScreenEnds.ALevelPlaysTheSameFramesHoweverItIsReached.)
TEST_F(ZorritLevelRunTest, EachRestartPlaysTheSameFramesInThisProcessAndAFreshOne)
{
    // The restart button, then, once the level takes a finger again, a
    // picture 90 frames on.
    const auto restart = [](int times) {
        std::string script = "0 wait level zq_held_pool\n";
        int at = 0;
        const auto line = [&](int gap, const std::string& event) {
            at += gap;
            script += std::to_string(at) + " " + event + "\n";
        };
        for (int n = 1; n <= times; ++n)
        {
            line(30, "down 1 67 26");
            line(2, "up 1 67 26");
            line(1, "wait level zq_held_pool");
            line(90, "screenshot restart" + std::to_string(n) + ".png");
        }
        line(1, "quit");
        return script;
    };
    const auto twice = run(kLevels / "zq_held_pool.png", "twice", restart(2));
    ASSERT_EQ(twice.exitCode, 0) << twice.output;
    const std::vector<uint8_t> first = pictureOf(fs::path(mFolder.path()) / "restart1.png");
    const std::vector<uint8_t> second = pictureOf(fs::path(mFolder.path()) / "restart2.png");
    ASSERT_FALSE(first.empty()) << twice.output;
    EXPECT_TRUE(sameScene(first, second, 16)) << "the second restart";

    fs::remove(fs::path(mFolder.path()) / "restart1.png");
    const auto fresh = run(kLevels / "zq_held_pool.png", "fresh", restart(1));
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
    EXPECT_TRUE(pictureOf(fs::path(mFolder.path()) / "restart1.png") == first) << "a fresh process";
}

// The first level of a new player's first start teaches digging with a hint
// ("Drag a finger through the dirt") that fades in some seconds into the
// level. A player who waits sees it; a player who digs at once never does:
// its text is not shown and no white letters stand where it would.
TEST_F(ZorritLevelRunTest, TheFirstLevelsHintComesBeforeTheFirstStrokeAndNeverAfterIt)
{
    struct Case
    {
        const char* name;
        const char* stroke; // script lines after the level's wait; none: no finger
        bool hint;
    };
    const Case cases[] = {
        {"waits", "", true},
        {"digs", "30 down 1 162 82\n31 move 1 162 86\n32 move 1 162 90\n33 move 1 162 94\n34 up 1 162 94\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string script = "0 wait level zq_first_dig\n" + std::string(c.stroke);
        // A look every second for eight seconds, with the picture of the
        // last.
        for (int frame = 60; frame <= 480; frame += 60)
            script += std::to_string(frame) + " texts\n";
        script += "480 screenshot hint_" + std::string(c.name) + ".png\n481 quit\n";
        Kestovar::Testing::GameRun game{.program = ZORRIT_PROGRAM, .device = "phone", .fillEvery = 60};
        game.dataDir = mFolder.path() + "/" + c.name;
        game.script = Kestovar::Testing::writeScript(fs::path(mFolder.path()) / (std::string(c.name) + ".txt"),
                                                     "points 320 480\n" + script);
        game.arguments = "--frames 3000";
        const auto result = game.run();
        ASSERT_EQ(result.exitCode, 0) << result.output;

        std::vector<std::string> texts;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t at = line.find(": texts: "); line.rfind("script: ", 0) == 0 && at != std::string::npos)
                texts.push_back(line.substr(at + 9));
        ASSERT_EQ(texts.size(), 8u) << result.output;
        const auto shows = [](const std::string& line) { return line.find("Drag a finger") != std::string::npos; };
        if (c.hint)
            EXPECT_TRUE(shows(texts.back())) << texts.back();
        else
            for (const std::string& line : texts)
                EXPECT_FALSE(shows(line)) << line;

        // The hint's white letters in the band across the level where it
        // stands.
        const std::vector<uint8_t> rgba =
            pictureOf(fs::path(mFolder.path()) / ("hint_" + std::string(c.name) + ".png"));
        ASSERT_EQ(rgba.size(), size_t(320) * 480 * 4);
        int white = 0;
        for (int y = 144; y < 192; ++y)
            for (int x = 32; x < 288; ++x)
            {
                const uint8_t* p = &rgba[(size_t(y) * 320 + x) * 4];
                white += p[0] > 230 && p[1] > 230 && p[2] > 230 ? 1 : 0;
            }
        if (c.hint)
            EXPECT_GT(white, 500) << "the hint's letters";
        else
            EXPECT_LT(white, 50) << "no hint";
    }
}

} // namespace
