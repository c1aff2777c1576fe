// Progress across processes: two installations sharing one cloud store
// folder converge, and a process killed in the middle of progress writes
// leaves a readable database holding every committed write. The other side
// of each test is tests/src/ProgressHelper.cpp, run as a child process.

#include "ProgressFixture.h"

#include "Progress/PlayerDatabase.h"

#include "CloudKeyValueStore.h"
#include "Database/DatabaseManager.h"
#include "support/host/ChildProcess.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// A child process running the helper.
class Child : public Kestovar::Testing::ChildProcess
{
public:
    // The helper checks its argument count exactly: "device" needs four more strings after it and
    // "writer" one, or it prints its usage and exits with status 2.
    explicit Child(const std::vector<std::string>& arguments) : ChildProcess(PROGRESS_HELPER, arguments) {}
};

// Gives a test its own player database: the fixture copied into the folder under name, then
// changed by sql, which may hold several statements. The name must be new in the folder, because
// the first copy has no overwrite option and throws when the target exists.
std::string copyOfFixture(const Kestovar::Testing::TempFolder& folder, const std::string& name, const std::string& sql)
{
    const std::string path = folder.file(name);
    std::filesystem::copy_file(ONDREL_FIXTURE_DB, path);
    Kestovar::Testing::TempDatabase editor;
    // TempDatabase runs SQL on its own file; point one at the copy.
    std::filesystem::copy_file(path, editor.path(), std::filesystem::copy_options::overwrite_existing);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
    // failed edit the path is still returned and the test goes on.
    EXPECT_TRUE(editor.exec(sql)) << sql;
    // This copies just the one database file, so the edit must have reached it by now and not sit
    // in a journal beside it.
    std::filesystem::copy_file(editor.path(), path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

// Flattens the stored progress into one string, so that two databases can be compared with a
// single EXPECT_EQ. Each cell is followed by a comma and each row by a newline: a pack row of
// LP_TWO, 1 and 0 becomes "LP_TWO,1,0,". It reads a copy, so the database at path is not opened.
std::string progressRows(const std::string& path)
{
    Kestovar::Testing::TempDatabase reader;
    std::filesystem::copy_file(path, reader.path(), std::filesystem::copy_options::overwrite_existing);
    std::string all;
    // Without ORDER BY the row order is unspecified, and equal databases could give different
    // strings.
    for (const char* sql : {"SELECT PackName, Unlocked, HasPlayed FROM LevelPackInfo ORDER BY ID",
                            "SELECT Name, PackName, Stars, Unlocked, TimesFinished, BestScore, CollectibleFound"
                            " FROM LevelInfo ORDER BY ID",
                            "SELECT ID, PercentComplete FROM Achievements ORDER BY ID",
                            "SELECT ID, Unlocked, HasViewed FROM CollectibleInfo ORDER BY ID",
                            "SELECT ID, Completed FROM VexleyChallengeInfo ORDER BY ID",
                            "SELECT ID, Unlocked, HasViewed FROM FoodInfo ORDER BY ID"})
    {
        for (const auto& row : reader.rows(sql))
        {
            for (const std::string& cell : row)
            {
                all += cell + ",";
            }
            all += "\n";
        }
    }
    return all;
}

// Each device starts with progress that the other lacks, and on LN_MUD_RUN each is ahead in
// different fields, so neither database can simply replace the other. The merge must take the
// better value field by field, in both directions.
TEST(ProgressProcesses, TwoDevicesOnOneStoreFolderConverge)
{
    Kestovar::Testing::TempFolder folder;
    const std::string a = copyOfFixture(folder, "a.db",
                                        "UPDATE LevelInfo SET Stars=3, BestScore=100, Unlocked=1"
                                        " WHERE Name='LN_MUD_RUN';"
                                        "UPDATE CollectibleInfo SET Unlocked=1 WHERE ID=2;"
                                        "UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName='LP_TWO';"
                                        "UPDATE Achievements SET PercentComplete=100 WHERE ID='ACH_OCD';");
    const std::string b = copyOfFixture(folder, "b.db",
                                        "UPDATE LevelInfo SET Stars=1, BestScore=900, TimesFinished=5"
                                        " WHERE Name='LN_MUD_RUN';"
                                        "UPDATE LevelInfo SET Stars=2, Unlocked=1 WHERE Name='LN_STEAM_UP';"
                                        "UPDATE VexleyChallengeInfo SET Completed=1 WHERE ID=5;"
                                        "UPDATE FoodInfo SET Unlocked=1 WHERE ID=0;");
    // Both devices hold the progress of both.
    const std::string merged =
        "SELECT (SELECT Stars=3 AND BestScore=900 AND TimesFinished=5 AND Unlocked=1 FROM LevelInfo"
        " WHERE Name='LN_MUD_RUN')"
        " AND (SELECT Stars=2 AND Unlocked=1 FROM LevelInfo WHERE Name='LN_STEAM_UP')"
        " AND (SELECT Unlocked FROM CollectibleInfo WHERE ID=2)"
        " AND (SELECT Completed FROM VexleyChallengeInfo WHERE ID=5)"
        " AND (SELECT Unlocked FROM FoodInfo WHERE ID=0)"
        " AND (SELECT Unlocked FROM LevelPackInfo WHERE PackName='LP_TWO')"
        " AND (SELECT PercentComplete > 99.9 FROM Achievements WHERE ID='ACH_OCD')";
    const std::string store = folder.file("cloud");

    // Both children run at the same time on one folder. Each polls until the merged query answers
    // 1 on its own database and the store's texts have stayed the same for over 400 ms, or it
    // gives up after 30 seconds with status 3.
    Child deviceA({"device", a, store, merged, "30"});
    Child deviceB({"device", b, store, merged, "30"});
    ASSERT_TRUE(deviceA.started());
    ASSERT_TRUE(deviceB.started());
    // The output is read before waiting, so that a child cannot hang on a full pipe. Reading A
    // first does not hold up B's merging, since the helper prints its texts once, after its loop.
    const std::string textsA = deviceA.readAll();
    const std::string textsB = deviceB.readAll();
    EXPECT_EQ(deviceA.wait(), 0) << textsA;
    EXPECT_EQ(deviceB.wait(), 0) << textsB;

    EXPECT_EQ(textsA, textsB);
    // The texts show what each device last saw in the store; the rows show that the merge also
    // reached each database.
    EXPECT_EQ(progressRows(a), progressRows(b));
    // Stars 3 and U come from device A, 5 finishes and the best score of 900 from device B.
    EXPECT_NE(textsA.find("LN_MUD_RUN:3,U,5,900,-1;"), std::string::npos) << textsA;

    // The store holds the same texts.
    Host::CloudKeyValueStore reader(store);
    std::string fromStore;
    // The order must match CloudProgressSync::KEYS, by which the helper joins its texts; the same
    // values in another order would fail the comparison.
    for (const char* key :
         {"LevelInfo", "LevelPackInfo", "CollectibleInfo", "VexleyChallengeInfo", "AchievementInfo", "VexleyFoodInfo"})
    {
        std::string value;
        EXPECT_TRUE(reader.getString(key, value)) << key;
        fromStore += value + "\n";
    }
    EXPECT_EQ(fromStore, textsA);
}

// Unlike ProgressTest this fixture holds no open player database; each round opens and closes its
// own.
class KilledWriter : public Kestovar::Testing::QuietLogs
{
};

// Merge number i sets the finish count and best score of the levels to i in one transaction, and i
// is printed after the commit. The rows therefore tell which merge was the last to be stored, and
// the printed numbers tell which merges must not be lost.
TEST_F(KilledWriter, LeavesAReadableDatabaseWithEveryCommittedWrite)
{
    // The fixed seed repeats the same delays on each run, though scheduling still shifts the exact
    // moment of the kill.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round)
    {
        Kestovar::Testing::TempFolder folder;
        // A merge raises values and does not lower them, so a fixture score above i would survive
        // and break the equal pairs checked below.
        const std::string path =
            copyOfFixture(folder, "progress.db", "UPDATE LevelInfo SET TimesFinished=0, BestScore=0");

        Child writer({"writer", path});
        ASSERT_TRUE(writer.started());
        // The writer's output is drained as it comes, so it never waits on a
        // full pipe: the kill finds it at any moment of its work.
        std::atomic<long> committed = 0;
        // The thread ends when the killed child's output closes and readLine returns false. It
        // holds references to writer and committed, so it must be joined before they go out of
        // scope.
        std::thread drain([&writer, &committed] {
            std::string line;
            while (writer.readLine(line))
            {
                // std::stol throws on an empty string, and an exception leaving the thread would
                // end the whole test program.
                if (!line.empty())
                {
                    committed = std::stol(line);
                }
            }
        });
        // Once it is writing, at a random moment.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (committed == 0 && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Up to 40 ms in microsecond steps, so that the kills land in different parts of a merge.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        writer.kill();
        drain.join();
        // A child that had failed and exited by itself would not report the signal, so this also
        // shows that the writer was still running.
        EXPECT_EQ(writer.wait(), -SIGKILL);
        // Checked after the join: an ASSERT returns from the test, and destroying a thread that is
        // still joinable terminates the program.
        ASSERT_GT(committed.load(), 0) << "round " << round;

        // Reopened as the game opens it: readable, intact, and each merge is
        // there in full or not at all.
        ASSERT_TRUE(DatabaseManager::openDatabase(path, PlayerDatabase::KEY)) << "round " << round;
        std::string integrity;
        // SQLite answers with the single row "ok" when it finds no damage, and with descriptions
        // of the problems otherwise.
        EXPECT_TRUE(PlayerDatabase::firstText("PRAGMA integrity_check", {}, integrity));
        EXPECT_EQ(integrity, "ok");
        // DISTINCT folds levels with the same pair into one row, so a second row means that some
        // levels missed the merge. The loading screen is left out because the writer skips it, and
        // it would add a row of zeros.
        auto it = PlayerDatabase::rows("SELECT DISTINCT TimesFinished, BestScore FROM LevelInfo"
                                       " WHERE Name!='LN_LOADING_SCREEN'",
                                       {});
        ASSERT_TRUE(it.next()) << "round " << round;
        const long finished = it.getLongAtIndex(0);
        EXPECT_EQ(it.getLongAtIndex(1), finished);
        EXPECT_FALSE(it.next()) << "a merge was written only in part, round " << round;
        EXPECT_GE(finished, committed.load()) << "a committed merge was lost, round " << round;
        // The kill can fall between a commit and its print, which leaves one merge unreported:
        // after a last printed 41 the database may hold 41 or 42.
        EXPECT_LE(finished, committed.load() + 1) << "round " << round;
        // The next round opens another file under the same key.
        DatabaseManager::closeDatabase(PlayerDatabase::KEY);
    }
}

} // namespace
