// Progress follows the player between devices: two runs of the program,
// headless with the fixed step, each with a fresh user folder, share one
// cloud folder. The first, with syncing on, wins the first level of the
// first pack through the menus by its recorded solution and leaves for the
// background; the second is asked once whether to sync, answers yes, and
// has the first's stars in its own player database. A run on an empty cloud
// folder is never asked.

#include "support/engine/SqlFiles.h"
#include "support/host/GameRun.h"
#include "support/host/ScriptWriter.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Kestovar::Testing::queryRows;
using Kestovar::Testing::runSql;

namespace
{

// An input script in frames, each line `gap` frames after the one before.
class Script : public Kestovar::Testing::ScriptWriter
{
public:
    // A level's recorded solution, from the moment the level takes a finger;
    // the stars it records.
    int solve(const std::string& level)
    {
        line(1, "wait level " + level);
        const long start = mFrame;
        std::ifstream in(fs::path(LEVEL_SOLUTIONS_DIR) / (level + ".txt"));
        int stars = -1;
        for (std::string text; std::getline(in, text);)
        {
            const std::string outcome = "# outcome: won, stars ";
            if (text.rfind(outcome, 0) == 0)
                stars = std::stoi(text.substr(outcome.size()));
            std::istringstream words(text.substr(0, text.find('#')));
            std::string first, rest;
            if (!(words >> first) || first == "points")
                continue;
            std::getline(words, rest);
            if (rest.rfind(" quit", 0) == 0)
                continue;
            mFrame = start + std::stol(first);
            mText << mFrame << rest << "\n";
        }
        line(1, "wait screen 8");
        return stars;
    }
};

class CloudProgramTest : public testing::Test
{
protected:
    // Runs the program on the data folder `name` and the shared cloud
    // folder; the script's output lines.
    std::string run(const std::string& name, const Script& script)
    {
        Kestovar::Testing::GameRun game{.program = ONDREL_PROGRAM, .device = "phone", .fillEvery = 60, .frames = 20000};
        game.dataDir = data(name);
        game.script = Kestovar::Testing::writeScript(fs::path(mFolder.path()) / (name + ".txt"), script.text());
        game.arguments = "--cloud-dir " + Kestovar::Testing::shellQuoted(mFolder.path() + "/cloud");
        const auto [exitCode, output] = game.run();
        EXPECT_EQ(exitCode, 0);
        return Kestovar::Testing::scriptLines(output);
    }

    std::string data(const std::string& name) const { return mFolder.path() + "/" + name; }
    std::string database(const std::string& name) const { return data(name) + "/Library/ondrel-Lite.db"; }

    Kestovar::Testing::TempFolder mFolder;
};

TEST_F(CloudProgramTest, AWinOnOneDeviceReachesAnotherThatSaysYesToSyncing)
{
    // The first device: syncing already on.
    fs::create_directories(data("first") + "/Library");
    fs::copy_file(ONDREL_PLAYER_DATABASE, database("first"));
    runSql(database("first"), "UPDATE Settings SET Value=1 WHERE Name='CloudSync'");
    const std::vector<std::string> seasonal = queryRows(
        ONDREL_PLAYER_DATABASE, "SELECT Filename FROM LevelInfo WHERE PackName='LP_ZQJ_AMORINE' ORDER BY ID LIMIT 1");
    ASSERT_EQ(seasonal.size(), 1u);

    // Through the menus to the first pack, whose first visit starts its
    // first level; won, then the game leaves for the background.
    Script first;
    first.ageGate();
    first.line(1, "wait screen 3");
    first.tap(60, 70, 440);
    first.line(1, "wait level " + fs::path(seasonal[0]).filename().string());
    first.line(60, "key back");
    first.line(1, "wait screen 6");
    first.tap(40, 160, 230);
    first.line(1, "wait screen 2");
    first.line(60, "key back");
    first.line(1, "wait screen 5");
    first.pause(240); // the arrival and any unlock play first
    for (int i = 0; i < 8; ++i)
    {
        first.line(1, "down 1 40 200");
        for (int step = 1; step <= 12; ++step)
            first.line(1, "move 1 " + std::to_string(40 + 240 * step / 12) + " 200");
        first.line(1, "up 1 280 200");
    }
    first.tap(40, 160, 200);
    const int stars = first.solve("one_01");
    ASSERT_GT(stars, 0);
    first.line(120, "background");
    first.line(1, "quit");
    const std::string firstRun = run("first", first);
    EXPECT_EQ(firstRun.find("still waiting"), std::string::npos) << firstRun;
    const std::string won = "SELECT MAX(Stars) FROM LevelInfo WHERE Filename='/Levels/one_01'";
    ASSERT_EQ(queryRows(database("first"), won), std::vector<std::string>{std::to_string(stars)});
    EXPECT_EQ(queryRows(database("first"), "SELECT EventValue FROM PlayerData WHERE EventName='CloudSyncPrompted'"),
              std::vector<std::string>{"0"})
        << "syncing was on: nobody was asked";

    // The second device: a first start; the question comes once the title
    // has booted, and yes brings the first device's stars.
    Script second;
    second.ageGate();
    second.line(1, "wait screen 13");
    second.tap(60, 96, 312);
    second.line(120, "wait screen 3");
    second.line(60, "quit");
    const std::string secondRun = run("second", second);
    EXPECT_EQ(secondRun.find("still waiting"), std::string::npos) << secondRun;
    EXPECT_EQ(queryRows(database("second"), won), std::vector<std::string>{std::to_string(stars)});
    EXPECT_EQ(queryRows(database("second"), "SELECT Value FROM Settings WHERE Name='CloudSync'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(queryRows(database("second"), "SELECT EventValue FROM PlayerData WHERE EventName='CloudSyncPrompted'"),
              std::vector<std::string>{"1"});
}

// The question comes only when the cloud store holds progress: a first start
// on an empty cloud folder is never asked, neither after the title's boot
// nor on a return to the foreground, and its syncing stays off.
TEST_F(CloudProgramTest, AnEmptyCloudFolderBringsNoQuestion)
{
    Script alone;
    alone.ageGate();
    alone.line(1, "wait screen 3");
    alone.line(120, "screens");
    alone.line(1, "background");
    alone.line(1, "foreground");
    alone.line(120, "screens");
    alone.line(1, "quit");
    const std::string lines = run("alone", alone);
    EXPECT_EQ(lines.find("still waiting"), std::string::npos) << lines;
    std::istringstream in(lines);
    int stacks = 0;
    for (std::string line; std::getline(in, line);)
    {
        const size_t at = line.find("screens: ");
        if (at == std::string::npos)
            continue;
        ++stacks;
        EXPECT_EQ((line.substr(at + 8) + " ").find(" 13 "), std::string::npos) << "the question is up: " << line;
    }
    EXPECT_EQ(stacks, 2) << lines;
    EXPECT_EQ(queryRows(database("alone"), "SELECT EventValue FROM PlayerData WHERE EventName='CloudSyncPrompted'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(queryRows(database("alone"), "SELECT Value FROM Settings WHERE Name='CloudSync'"),
              std::vector<std::string>{"0"});
}

} // namespace
