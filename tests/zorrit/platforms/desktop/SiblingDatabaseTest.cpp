/*
 * Runs the upgrade and reset of a player's SQLite file against real files in a temporary folder.
 * The fixture builds a shipped database at version 6 and three scripts leading from 3 to 6; a test
 * then makes a player file at some version, calls `PlayerDatabases`, and reads the result back
 * from disk as rows, bytes or folder listings. The tests share process-wide state, namely the file
 * manager's base paths, the connection under `kKey` and the log threshold, so `TearDown` closes
 * the connection and restores the threshold.
 */
#include "PlayerDatabases.h"

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Logger.h"

#include "support/engine/SqlFiles.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Kestovar::Desktop::Testing
{
namespace
{

namespace fs = std::filesystem;

constexpr int kKey = PlayerDatabases::kSiblingKey;
constexpr const char* kSchema = "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value TEXT);"
                                "CREATE TABLE LevelInfo (Level INTEGER PRIMARY KEY, Stars INTEGER);";

using Kestovar::Testing::queryRows;
using Kestovar::Testing::runSql;
using Kestovar::Testing::storedVersion;

// Name is the primary key, so the replace both stamps a new file and restamps an existing one: the
// kill test turns the shipped 6 into 4 this way.
std::string versionRow(int version)
{
    return "INSERT OR REPLACE INTO Settings VALUES ('DatabaseVersion', '" + std::to_string(version) + "');";
}

// Goes last in each script, so a script that stops earlier leaves the old version in place. It
// changes an existing row only and adds none to a versionless file.
std::string bumpTo(int version)
{
    return "UPDATE Settings SET Value='" + std::to_string(version) + "' WHERE Name='DatabaseVersion';\n";
}

std::vector<std::string> files(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, and callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

// The analytics events of the platform category.
class AnalyticsRecorder : public MessageReceiver
{
public:
    AnalyticsRecorder() : MessageReceiver(16) {}
    bool messageRx(const Message& message) override
    {
        if (message.mId == 513)
            events.push_back(message.mProperties);
        return true;
    }
    std::vector<PropertyList> events;
};

class SiblingDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        // One above the highest severity used here, since several tests provoke SQL errors on
        // purpose.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        fs::create_directories(mContent);
        fs::create_directories(mLibrary);
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mContent, 1);
        mDatabases.useSiblingRules();
        // Stamped 6 but without the Best column or HubInfo, so a player file that went through the
        // scripts can be told from one replaced by a copy.
        runSql(mShipped, std::string(kSchema) + versionRow(6));
        writeScript(3, "ALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;\n" + bumpTo(4));
        writeScript(4, "CREATE TABLE HubInfo (Id INTEGER);\n" + bumpTo(5));
        writeScript(5, "INSERT INTO LevelInfo (Level, Stars) VALUES (2, 1);\n" + bumpTo(6));
    }

    void TearDown() override
    {
        // The reset test leaves its connection open; it must not remain under the key when another
        // test expects none there.
        DatabaseManager::closeDatabase(kKey);
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // `from` 3 gives update_db_lite_3_4.sql. `folder` is relative to the temporary root, which
    // lets a test put a script outside the shipped content.
    void writeScript(int from, const std::string& sql, const std::string& folder = "Content")
    {
        mRoot.write(folder + "/Zorrit/Data/UpdateScripts/update_db_lite_" + std::to_string(from) + "_" +
                        std::to_string(from + 1) + ".sql",
                    sql);
    }

    // A player at `version` with 3 stars on level 1.
    void makePlayer(int version, const std::string& extra = "")
    {
        // Needs a path with no database yet, because the schema's plain CREATE TABLE fails on
        // existing tables. `extra` runs last, after the version and level 1 are in.
        runSql(mUser, std::string(kSchema) + versionRow(version) + "INSERT INTO LevelInfo VALUES (1, 3);" + extra);
    }

    // Members initialise in declaration order and each path builds on the ones before, so the root
    // stays first and `mDatabases` after both folders.
    Kestovar::Testing::TempFolder mRoot;
    std::string mContent = mRoot.file("Content");
    std::string mLibrary = mRoot.file("Library");
    std::string mShipped = mContent + "/Zorrit/Data/zorrit-Lite.db";
    std::string mUser = mLibrary + "/zorrit-Lite.db";
    PlayerDatabases mDatabases{mContent, mLibrary};
    int mSavedSeverity = 0;
};

TEST_F(SiblingDatabaseTest, NoPlayerFileCopiesTheShippedOneAndNewerOrEqualFilesAreLeftAlone)
{
    mDatabases.updateDatabaseAt(mUser, mShipped, kKey);
    EXPECT_EQ(readAll(mUser), readAll(mShipped));
    EXPECT_EQ(DatabaseManager::getConnection(kKey), nullptr) << "nothing stays open after the upgrade";

    // Equal to the shipped version, then newer than it.
    for (int version : {6, 9})
    {
        SCOPED_TRACE(version);
        fs::remove(mUser);
        makePlayer(version);
        // Comparing bytes also catches a rewrite that would leave the same rows.
        const std::string before = readAll(mUser);
        mDatabases.updateDatabaseAt(mUser, mShipped, kKey);
        EXPECT_EQ(readAll(mUser), before);
    }
}

TEST_F(SiblingDatabaseTest, OlderFileRunsEveryStepInOrderAtOneStart)
{
    makePlayer(3);
    mDatabases.updateDatabaseAt(mUser, mShipped, kKey);

    EXPECT_EQ(storedVersion(mUser), "6");
    EXPECT_EQ(queryRows(mUser, "SELECT Level, Stars, Best FROM LevelInfo ORDER BY Level"),
              (std::vector<std::string>{"1|3|0", "2|1|0"}))
        << "3 to 4 added the column before 5 to 6 added the row";
    // Only the script from 4 to 5 makes this table, so finding it rules out a plain copy of the
    // shipped file.
    EXPECT_EQ(queryRows(mUser, "SELECT name FROM sqlite_master WHERE name='HubInfo'").size(), 1u);
    EXPECT_EQ(files(mLibrary), std::vector<std::string>{"zorrit-Lite.db"}) << "no work copy stays";
}

TEST_F(SiblingDatabaseTest, FailingStepStopsAtItsVersionWithOneReport)
{
    // The handled schema error lets the rest of its script run; the failure
    // that follows stops it before the version moves.
    writeScript(4, "CREATE TABLE LevelInfo (Level INTEGER);\n"
                   "CREATE TABLE HubInfo (Id INTEGER);\n"
                   "UPDATE NoSuchTable SET x = 1;\n"
                   "UPDATE LevelInfo SET Stars = 0;\n" +
                       bumpTo(5));
    makePlayer(3);
    AnalyticsRecorder analytics;

    mDatabases.updateDatabaseAt(mUser, mShipped, kKey);

    EXPECT_EQ(storedVersion(mUser), "4");
    // Best shows that the step from 3 to 4 was kept, 3 stars that the UPDATE after the failure had
    // no effect, and the missing level 2 that the step from 5 to 6 never ran.
    EXPECT_EQ(queryRows(mUser, "SELECT Level, Stars, Best FROM LevelInfo"), std::vector<std::string>{"1|3|0"});
    EXPECT_TRUE(queryRows(mUser, "SELECT name FROM sqlite_master WHERE name='HubInfo'").empty())
        << "nothing of the failed step reaches the player's file";
    // Exactly one: the handled "already exists" error must not be reported as well.
    ASSERT_EQ(analytics.events.size(), 1u);
    PropertyList& event = analytics.events.front();
    EXPECT_EQ(event["Event"].asString(), "game_action");
    EXPECT_EQ(event["context"].asString(), "update_script");
    EXPECT_EQ(event["action"].asString(), "error");
    EXPECT_NE(event["message"].asString().find("no such table"), std::string::npos);
    EXPECT_EQ(files(mLibrary), std::vector<std::string>{"zorrit-Lite.db"});
}

TEST_F(SiblingDatabaseTest, HandledSchemaErrorLetsTheRestOfItsScriptRun)
{
    writeScript(3, "CREATE TABLE LevelInfo (Level INTEGER);\n"
                   "ALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;\n" +
                       bumpTo(4));
    makePlayer(3);
    AnalyticsRecorder analytics;
    mDatabases.updateDatabaseAt(mUser, mShipped, kKey);
    EXPECT_EQ(storedVersion(mUser), "6");
    EXPECT_EQ(queryRows(mUser, "SELECT Best FROM LevelInfo WHERE Level = 1"), std::vector<std::string>{"0"});
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(SiblingDatabaseTest, MissingOrDownloadedScriptStopsTheUpgradeAtItsVersion)
{
    // A script only in the downloaded content does not count.
    fs::remove(mContent + "/Zorrit/Data/UpdateScripts/update_db_lite_4_5.sql");
    writeScript(4, "CREATE TABLE Planted (x INTEGER);\n" + bumpTo(5), "Library/Orvex/Content");
    // Makes the downloaded folder searchable; otherwise the planted script could be missed merely
    // because no base path led to it.
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mLibrary + "/Orvex/Content", 0);
    makePlayer(3);

    mDatabases.updateDatabaseAt(mUser, mShipped, kKey);

    // The step from 3 to 4 ran, and the existing 5 to 6 script is not used to jump the gap.
    EXPECT_EQ(storedVersion(mUser), "4");
    EXPECT_TRUE(queryRows(mUser, "SELECT name FROM sqlite_master WHERE name='Planted'").empty());
}

TEST_F(SiblingDatabaseTest, ResetLeavesTheShippedFileOpenUnderItsKey)
{
    // The version equals the shipped one, where an update would change nothing; a reset must still
    // drop both level rows.
    makePlayer(6, "INSERT INTO LevelInfo VALUES (7, 2);");
    mDatabases.resetDatabaseAt(mUser, mShipped, kKey);

    EXPECT_EQ(readAll(mUser), readAll(mShipped));
    ASSERT_NE(DatabaseManager::getConnection(kKey), nullptr);
    // Reads through the open connection, not the path, so a count of 0 shows that the key serves
    // the new file and not the player's old one.
    DatabaseIterator row(kKey, "SELECT count(*) FROM LevelInfo");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.getIntAtIndex(0), 0);
}

TEST_F(SiblingDatabaseTest, VersionlessOrUnreadablePlayerFileIsMovedAsideNotDeleted)
{
    const std::string notADatabase = "these bytes are no SQLite file, but the player may want them back";
    for (bool versionless : {true, false})
    {
        SCOPED_TRACE(versionless ? "no version row" : "not a database");
        fs::remove_all(mLibrary);
        fs::create_directories(mLibrary);
        if (versionless)
            runSql(mUser, std::string(kSchema) + "INSERT INTO LevelInfo VALUES (1, 3);");
        else
            mRoot.write("Library/zorrit-Lite.db", notADatabase);
        const std::string before = readAll(mUser);

        mDatabases.updateDatabaseAt(mUser, mShipped, kKey);

        EXPECT_EQ(readAll(mUser), readAll(mShipped));
        // Each pass expects one entry, so taking the list must also empty it.
        const std::vector<std::string> aside = mDatabases.takeFilesSetAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readAll(aside.front()), before) << "the player's file is kept as it was";
        // The fresh copy and the file set aside, with no work copy beside them.
        EXPECT_EQ(files(mLibrary).size(), 2u);
    }
}

// A long step killed at several points: the player's file is always whole,
// at the old version or the new one, and the next start finishes the job.
TEST_F(SiblingDatabaseTest, KillingTheProgramDuringAnUpgradeLeavesAReadableDatabase)
{
    std::string slow = "PRAGMA synchronous=OFF;\nALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;\n";
    // Levels 100 to 3099 stay clear of the player's level 1, so a complete upgrade holds 3001
    // rows.
    for (int i = 0; i < 3000; ++i)
        slow += "INSERT INTO LevelInfo (Level, Stars) VALUES (" + std::to_string(100 + i) + ", 1);\n";
    writeScript(3, slow + bumpTo(4));
    // Lowers the shipped version to 4, which makes the slow script the only step.
    runSql(mShipped, versionRow(4));

    auto freshPlayer = [this] {
        fs::remove_all(mLibrary);
        fs::create_directories(mLibrary);
        makePlayer(3);
    };
    freshPlayer();
    // An uninterrupted run sets the time scale: if it takes 200 ms, the kills come about 10, 60,
    // 120 and 180 ms after the fork.
    const auto started = std::chrono::steady_clock::now();
    mDatabases.updateDatabaseAt(mUser, mShipped, kKey);
    const auto length = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(storedVersion(mUser), "4");

    int killedMidway = 0;
    for (double fraction : {0.05, 0.3, 0.6, 0.9})
    {
        SCOPED_TRACE(fraction);
        freshPlayer();
        // Empties the stdio buffers so that the child inherits no pending output it could print a
        // second time.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            mDatabases.updateDatabaseAt(mUser, mShipped, kKey);
            // Ends the child without exit handlers, destructors or the rest of the test run, which
            // belong to the parent.
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(length * fraction));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing still writes to the files when they are
        // checked.
        waitpid(child, &status, 0);
        // A child that finished before the signal exits normally and is not counted.
        killedMidway += WIFSIGNALED(status) ? 1 : 0;

        const std::string version = storedVersion(mUser);
        ASSERT_TRUE(version == "3" || version == "4") << "version '" << version << "'";
        EXPECT_EQ(queryRows(mUser, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_EQ(queryRows(mUser, "SELECT Stars FROM LevelInfo WHERE Level = 1"), std::vector<std::string>{"3"});

        mDatabases.updateDatabaseAt(mUser, mShipped, kKey);
        EXPECT_EQ(storedVersion(mUser), "4");
        // The same total whether the kill came before or after the new version was in place: no
        // row is lost or inserted twice.
        EXPECT_EQ(queryRows(mUser, "SELECT count(*) FROM LevelInfo"), std::vector<std::string>{"3001"});
        EXPECT_EQ(files(mLibrary), std::vector<std::string>{"zorrit-Lite.db"});
    }
    // Checked over all four kills, since timing may let a single child finish first.
    EXPECT_GT(killedMidway, 0) << "at least one kill must land during the upgrade";
}

} // namespace
} // namespace Kestovar::Desktop::Testing
