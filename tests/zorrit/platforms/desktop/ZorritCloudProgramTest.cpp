// The sibling game's progress follows the player between devices: runs of
// the program, headless with the fixed step, each on its own data folder,
// share one cloud folder. Progress is put into a device's player database
// before its run (as a won level leaves it); the runs carry it over.
//
// The question whether to sync comes once the game has loaded and no screen
// change runs, and only when the cloud store holds progress; the boot's own
// change into the first level is one, so the question comes on the first
// return from the background.

#include "support/engine/SqlFiles.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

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

using Rows = std::vector<std::string>;

const std::string kLevel = "SELECT Stars || ',' || TimesFinished || ',' || BestScore FROM LevelInfo WHERE Name=";
const std::string kSync = "SELECT Value FROM Settings WHERE Name='CloudSync'";
const std::string kPrompted = "SELECT EventValue FROM PlayerData WHERE EventName='CloudSyncPrompted'";

// The boot (into the first level on a first start, else the level select:
// `bootScreen`), then a trip to the background and back, on which the
// question comes; `answerX` taps its left (yes) or right (no) button.
std::string askedAndAnswered(int bootScreen, int answerX)
{
    const std::string x = std::to_string(answerX);
    return "0 wait screen " + std::to_string(bootScreen) +
           "\n"
           "120 background\n"
           "121 foreground\n"
           "122 wait screen 506\n"
           "180 down 1 " +
           x + " 312\n182 up 1 " + x + " 312\n";
}

class ZorritCloudProgramTest : public testing::Test
{
protected:
    // A device whose databases exist before its run: the shipped ones with
    // `sql` applied to the sibling's and the sync switch set.
    void seed(const std::string& name, bool syncOn, const std::string& sql)
    {
        fs::create_directories(library(name));
        fs::copy_file(ZORRIT_PLAYER_DATABASE, database(name));
        fs::copy_file(ONDREL_PLAYER_DATABASE, shared(name));
        runSql(database(name), sql);
        runSql(shared(name),
               std::string("UPDATE Settings SET Value=") + (syncOn ? "1" : "0") + " WHERE Name='CloudSync'");
    }

    // Runs the program on the device's data folder and the shared cloud
    // folder; the script's output lines.
    std::string run(const std::string& name, const std::string& script, int frames)
    {
        Kestovar::Testing::GameRun game{.program = ZORRIT_PROGRAM, .fillEvery = 60, .frames = frames};
        game.dataDir = data(name);
        game.script = Kestovar::Testing::writeScript(
            fs::path(mFolder.path()) / (name + "-" + std::to_string(++mRuns) + ".txt"), "points 320 480\n" + script);
        game.arguments = "--cloud-dir " + Kestovar::Testing::shellQuoted(mFolder.path() + "/cloud");
        const auto [exitCode, output] = game.run();
        EXPECT_EQ(exitCode, 0) << output;
        return Kestovar::Testing::scriptLines(output);
    }

    std::string data(const std::string& name) const { return mFolder.path() + "/" + name; }
    std::string library(const std::string& name) const { return data(name) + "/Library"; }
    std::string database(const std::string& name) const { return library(name) + "/zorrit-Lite.db"; }
    std::string shared(const std::string& name) const { return library(name) + "/ondrel-Lite.db"; }
    std::string store() const
    {
        std::ifstream in(mFolder.path() + "/cloud/cloud-store.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Kestovar::Testing::TempFolder mFolder;
    int mRuns = 0;
};

TEST_F(ZorritCloudProgramTest, TwoDevicesOnOneCloudFolderEndWithBothDevicesProgress)
{
    // The first device syncs and has won the first level; it goes to the
    // background (which sends its progress) and quits.
    seed("first", true,
         "UPDATE LevelInfo SET Stars=3, TimesPlayed=2, TimesFinished=2, BestScore=4100 WHERE Name='ZQ_FIRST_DIG'");
    std::string lines = run("first", "0 wait screen 517\n60 background\n61 quit\n", 2000);
    EXPECT_EQ(lines.find("still waiting"), std::string::npos) << lines;
    EXPECT_NE(store().find("ZQ_FIRST_DIG:3,U,2,4100,"), std::string::npos) << store();

    // The second has won another level and was never asked: it is asked
    // once, says yes, and has the first's level; its own goes up.
    seed("second", false,
         "UPDATE LevelInfo SET Stars=2, TimesPlayed=5, TimesFinished=5, BestScore=900 WHERE Name='ZQ_HELD_POOL'");
    lines = run("second", askedAndAnswered(517, 96) + "300 quit\n", 2000);
    EXPECT_EQ(lines.find("still waiting"), std::string::npos) << lines;
    EXPECT_EQ(queryRows(database("second"), kLevel + "'ZQ_FIRST_DIG'"), Rows{"3,2,4100"});
    EXPECT_EQ(queryRows(database("second"), kLevel + "'ZQ_HELD_POOL'"), Rows{"2,5,900"});
    EXPECT_EQ(queryRows(shared("second"), kSync), Rows{"1"});
    EXPECT_EQ(queryRows(database("second"), kPrompted), Rows{"1"});
    EXPECT_NE(store().find("ZQ_HELD_POOL:2,"), std::string::npos) << store();

    // The first, started again, takes the second's level once the game has
    // loaded, without being asked.
    lines = run("first", "0 wait screen 517\n30 quit\n", 2000);
    EXPECT_EQ(lines.find("still waiting"), std::string::npos) << lines;
    EXPECT_EQ(queryRows(database("first"), kLevel + "'ZQ_HELD_POOL'"), Rows{"2,5,900"});
    EXPECT_EQ(queryRows(database("first"), kLevel + "'ZQ_FIRST_DIG'"), Rows{"3,2,4100"});
    EXPECT_EQ(queryRows(database("first"), kPrompted), Rows{"0"});
}

TEST_F(ZorritCloudProgramTest, ADeviceThatSaysNoIsAskedOnceAndTakesNothing)
{
    seed("first", true,
         "UPDATE LevelInfo SET Stars=3, TimesPlayed=2, TimesFinished=2, BestScore=4100 WHERE Name='ZQ_FIRST_DIG'");
    run("first", "0 wait screen 517\n60 background\n61 quit\n", 2000);

    // A first start: asked on its return, it says no; the next return asks
    // nothing, and a second run neither.
    const std::string again = "300 background\n301 foreground\n302 wait screen 506\n";
    std::string lines = run("second", askedAndAnswered(513, 224) + again, 700);
    EXPECT_NE(lines.find("waited for screen 506"), std::string::npos) << lines;
    EXPECT_NE(lines.find("still waiting for screen 506"), std::string::npos) << lines;
    lines = run("second", "0 wait screen 517\n60 background\n61 foreground\n62 wait screen 506\n", 500);
    EXPECT_NE(lines.find("still waiting for screen 506"), std::string::npos) << lines;

    EXPECT_EQ(queryRows(shared("second"), kSync), Rows{"0"});
    EXPECT_EQ(queryRows(database("second"), kPrompted), Rows{"1"});
    EXPECT_EQ(queryRows(database("second"), kLevel + "'ZQ_FIRST_DIG'"), Rows{"0,0,0"});
}

// The question comes only when the cloud store holds progress: a first start
// on an empty cloud folder is not asked on its return from the background.
TEST_F(ZorritCloudProgramTest, AnEmptyCloudFolderBringsNoQuestion)
{
    const std::string lines =
        run("alone", "0 wait screen 513\n120 background\n121 foreground\n122 wait screen 506\n", 600);
    EXPECT_NE(lines.find("still waiting for screen 506"), std::string::npos) << lines;
    EXPECT_EQ(queryRows(database("alone"), kPrompted), Rows{"0"});
    EXPECT_EQ(queryRows(shared("alone"), kSync), Rows{"0"});
}

// Closing the window ends the program without a trip to the background:
// with sync on, its progress still reaches the cloud once before it ends.
TEST_F(ZorritCloudProgramTest, ADeviceThatQuitsSendsItsProgressOnTheWayOut)
{
    seed("first", true,
         "UPDATE LevelInfo SET Stars=3, TimesPlayed=2, TimesFinished=2, BestScore=4100 WHERE Name='ZQ_FIRST_DIG'");
    const std::string lines = run("first", "0 wait screen 517\n30 quit\n", 2000);
    EXPECT_EQ(lines.find("still waiting"), std::string::npos) << lines;
    EXPECT_NE(store().find("ZQ_FIRST_DIG:3,U,2,4100,"), std::string::npos) << store();

    // With sync off nothing goes up.
    seed("second", false,
         "UPDATE LevelInfo SET Stars=2, TimesPlayed=5, TimesFinished=5, BestScore=900 WHERE Name='ZQ_HELD_POOL'");
    run("second", "0 wait screen 517\n30 quit\n", 2000);
    EXPECT_EQ(store().find("ZQ_HELD_POOL:2,"), std::string::npos) << store();
}

} // namespace
