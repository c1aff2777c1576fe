/*
 * Runs PlayerDatabases on real SQLite files in a temporary folder, with the shipped database and
 * its update scripts under Content and the player's files under Library. A typical test puts a
 * player file in some state, lets updateDatabaseAt act on it, and then reads the result back from
 * disk with storedVersion, queryRows and files. One call of updateDatabaseAt goes up by one
 * version at most, so a player two versions behind needs two calls. Key 0 stands for the main
 * database and key 1000 for the sibling, each with its own scripts and connection. The connections
 * and the logger's level are process-wide, so the fixture closes and restores them after each
 * test.
 */
#include "PlayerDatabases.h"
#include "ShellTestSupport.h"

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
namespace fs = std::filesystem;

// Holds the tables without a version row, so a test can also build a database that has no version
// by leaving versionRow out.
constexpr const char* kSchema = "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value TEXT);"
                                "CREATE TABLE LevelInfo (Level INTEGER PRIMARY KEY, Stars INTEGER);";

// Name is the primary key of Settings, so running this on a file that already has a version
// replaces the row instead of failing. The kill test uses that to take the shipped copy from 5
// down to 4.
std::string versionRow(int version)
{
    return "INSERT OR REPLACE INTO Settings VALUES ('DatabaseVersion', '" + std::to_string(version) + "');";
}

// A current player file whose version row reads well but one page of a
// table is garbage, as a torn write or a failing disk leaves it.
void makeDamagedPlayer(const std::string& path)
{
    // The version row is written before Filler, which puts it on an early page, away from the one
    // overwritten below. 200 rows of 300 random bytes make about 60,000 bytes, enough to spread
    // Filler over many pages.
    runSql(path, std::string(kSchema) + versionRow(5) +
                     "CREATE TABLE Filler (x BLOB);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                     " INSERT INTO Filler SELECT randomblob(300) FROM n;");
    const long pageSize = std::stol(queryRows(path, "PRAGMA page_size").at(0));
    const long pages = std::stol(queryRows(path, "PRAGMA page_count").at(0));
    // Opening for both reading and writing keeps the existing content; a stream opened for output
    // alone would truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Offsets count pages from 0, so this is the start of the last page but one. With 20 pages of
    // 4096 bytes it is 18 * 4096 = 73728. Exactly one page is overwritten, so the header and the
    // file's size stay as they were.
    file.seekp((pages - 2) * pageSize);
    const std::string garbage(static_cast<size_t>(pageSize), '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// Lists names that start with a dot too, so a left-over temporary file shows up in a comparison.
// The names are sorted because a directory is read in no particular order.
std::vector<std::string> files(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a shipped database at version 5, scripts for the steps from 3 and from 4, and an
// empty Library folder. The player's file is left for the test to make.
class PlayerDatabasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        fs::create_directories(mContent);
        fs::create_directories(mLibrary);
        // The shipped folder is a base folder of the file system handler, as
        // start-up makes it.
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath(mContent, 1);
        runSql(mShipped, std::string(kSchema) + versionRow(5));
        // Each script ends by writing its new version, since the version is an ordinary row that
        // the script itself has to move. The shipped copy has neither Best nor HubInfo, so finding
        // one of them in an upgraded player file shows that the script ran and the shipped file
        // was not simply copied over.
        writeScript(3, "ALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;\n"
                       "UPDATE Settings SET Value='4' WHERE Name='DatabaseVersion';\n");
        writeScript(4, "CREATE TABLE HubInfo (Id INTEGER);\n"
                       "UPDATE Settings SET Value='5' WHERE Name='DatabaseVersion';\n");
    }

    void TearDown() override
    {
        // Tests may leave either connection open. Closing them here comes before the members are
        // destroyed, and with them the folder the files are in.
        DatabaseManager::closeDatabase(0);
        DatabaseManager::closeDatabase(1000);
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    void writeScript(int from, const std::string& sql, const std::string& prefix = "")
    {
        // From 3 with no prefix this gives Content/Data/UpdateScripts/db_update_3_4_lite.sql.
        // Writing a step that SetUp already wrote replaces it, which several tests rely on; the
        // prefix leads to the sibling's folder.
        mRoot.write("Content" + prefix + "/Data/UpdateScripts/db_update_" + std::to_string(from) + "_" +
                        std::to_string(from + 1) + "_lite.sql",
                    sql);
    }

    // A player at `version` who has earned 3 stars on level 1.
    void makePlayer(int version, const std::string& extra = "")
    {
        // The extra SQL runs last, so it can alter the tables and rows made before it.
        runSql(mUser, std::string(kSchema) + versionRow(version) + "INSERT INTO LevelInfo VALUES (1, 3);" + extra);
    }

    // The members below are initialised from this one and from each other in the order they are
    // declared, so the order must stay: the folder, then the paths, then mDatabases.
    Kestovar::Testing::TempFolder mRoot;
    std::string mContent = mRoot.file("Content");
    std::string mLibrary = mRoot.file("Library");
    std::string mShipped = mContent + "/Data/ondrel-Lite.db";
    std::string mUser = mLibrary + "/ondrel-Lite.db";
    PlayerDatabases mDatabases{mContent, mLibrary};
    int mSavedSeverity = 0;
};

TEST_F(PlayerDatabasesTest, FirstRunCopiesTheShippedDatabaseAndOpensIt)
{
    // A missing player file counts as one step, the copy, however high the shipped version is.
    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), 1);
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "5");
    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), 0);

    mDatabases.openUserDatabases(mUser, mLibrary + "/zorrit-Lite.db");
    ASSERT_NE(DatabaseManager::getConnection(0), nullptr);
    EXPECT_EQ(DatabaseManager::getConnection(1000), nullptr) << "no sibling database yet: nothing opens, nothing made";
    EXPECT_FALSE(fs::exists(mLibrary + "/zorrit-Lite.db"));
}

TEST_F(PlayerDatabasesTest, OlderDatabaseIsUpgradedOneStepAtATimeKeepingProgress)
{
    makePlayer(3);
    // Shipped version 5 less the player's 3.
    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), 2);

    // Only the script from 3 to 4 runs in this call. The player's row gains Best with its default,
    // so 1|3 becomes 1|3|0.
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "4");
    EXPECT_EQ(queryRows(mUser, "SELECT Level, Stars, Best FROM LevelInfo"), std::vector<std::string>{"1|3|0"});
    EXPECT_TRUE(queryRows(mUser, "SELECT name FROM sqlite_master WHERE name='HubInfo'").empty())
        << "only the step from 3 to 4 ran";

    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "5");
    EXPECT_EQ(queryRows(mUser, "SELECT name FROM sqlite_master WHERE name='HubInfo'").size(), 1u);

    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), 0);
    // With nothing left to do, a further call must change nothing.
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "5");
    EXPECT_EQ(files(mLibrary), std::vector<std::string>{"ondrel-Lite.db"}) << "no work copy or side file stays";
}

TEST_F(PlayerDatabasesTest, NewerPlayerDatabaseCountsNegativeAndIsLeftAlone)
{
    makePlayer(7);
    // Shipped 5 less the player's 7. The sign tells a newer file from one that is up to date,
    // which gives 0.
    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), -2);
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "7");
}

TEST_F(PlayerDatabasesTest, FailingStepLeavesThePlayersFileAsItWasAndReportsEachFailure)
{
    // Replaces the fixture's script for this step. The second and fourth statements fail and the
    // others would work, so anything that leaked into the player's file would show: the row would
    // read 1|0|0 instead of 1|3, or the version would be 4.
    writeScript(3, "ALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;\n"
                   "UPDATE NoSuchTable SET x = 1;\n"
                   "UPDATE LevelInfo SET Stars = 0;\n"
                   "INSERT INTO NoSuchTable VALUES (2);\n"
                   "UPDATE Settings SET Value='4' WHERE Name='DatabaseVersion';\n");
    makePlayer(3);
    // Created before the update, so it is listening when the failures are reported.
    MessageRecorder analytics;

    mDatabases.updateDatabaseAt(mUser, mShipped, 0);

    EXPECT_EQ(storedVersion(mUser), "3");
    EXPECT_EQ(queryRows(mUser, "SELECT * FROM LevelInfo"), std::vector<std::string>{"1|3"})
        << "none of the step's statements reached the player's file";
    // Two events mean that the script goes on past the first failing statement, so one run reports
    // each of them.
    ASSERT_EQ(analytics.count(11), 2) << "one analytics event per failing statement";
    for (const RecordedMessage& message : analytics.messages)
    {
        EXPECT_EQ(message.properties["Event"].asString(), "MiscEvent");
        EXPECT_EQ(message.properties["Error"].asString(), "UpdateScript");
        EXPECT_EQ(message.properties["ErrorCode"].asInt(), 1);
        EXPECT_NE(message.properties["Query"].asString().find("NoSuchTable"), std::string::npos);
        EXPECT_NE(message.properties["ErrorDescription"].asString().find("no such table"), std::string::npos);
    }
    EXPECT_EQ(files(mLibrary), std::vector<std::string>{"ondrel-Lite.db"});
    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), 2) << "the step is tried again next time";
}

TEST_F(PlayerDatabasesTest, SchemaChangesAlreadyInPlaceAreIgnoredButBrokenOnesCount)
{
    struct Case
    {
        const char* name;
        const char* alter;
        const char* expectedVersion;
        int analyticsEvents;
    };
    // The player file made below already has the column Best and the table LevelInfo, so SQLite
    // refuses the first two statements as well. Those refusals mean the wanted result is in place,
    // so the step goes on to version 4 without an event. The last two changed nothing that was
    // wanted, so they hold the player at 3 and report one event each.
    const Case cases[] = {
        {"column already there", "ALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;", "4", 0},
        {"table already there", "CREATE TABLE LevelInfo (Level INTEGER);", "4", 0},
        {"misspelt alter", "ALTER TABLE LevelInfo ADDD COLUMN Other INTEGER;", "3", 1},
        {"alter of a missing table", "ALTER TABLE Nowhere ADD COLUMN Other INTEGER;", "3", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before may have left the file at version 4, and the schema cannot be created a
        // second time in the same file.
        fs::remove(mUser);
        makePlayer(3, "ALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;");
        writeScript(3, std::string(c.alter) + "\nUPDATE Settings SET Value='4' WHERE Name='DatabaseVersion';\n");
        // A new recorder for each case starts the count at zero.
        MessageRecorder analytics;
        mDatabases.updateDatabaseAt(mUser, mShipped, 0);
        EXPECT_EQ(storedVersion(mUser), c.expectedVersion);
        EXPECT_EQ(analytics.count(11), c.analyticsEvents);
    }
}

TEST_F(PlayerDatabasesTest, UnreadablePlayerFilesAreKeptAsideAndReplacedByTheShippedCopy)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The three files fail at different depths: a sound database without a version, a file that is
    // no database, and one whose version reads as 5 although a page is ruined.
    const Case cases[] = {
        {"no version row", [](const std::string& path) { runSql(path, std::string(kSchema)); }},
        {"not a database", [](const std::string& path) { std::ofstream(path) << "these bytes were progress once"; }},
        {"damaged pages", makeDamagedPlayer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Also removes the file the previous case set aside; otherwise there would be more than
        // the two names expected below.
        fs::remove_all(mLibrary);
        fs::create_directories(mLibrary);
        c.make(mUser);
        // The bytes are read before the update, because afterwards this path holds the shipped
        // copy.
        std::ifstream before(mUser, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

        // For the damaged file both versions are 5, so their difference would be 0. The answer 1
        // shows that the count looks further than the version row.
        EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0), 1);
        mDatabases.updateDatabaseAt(mUser, mShipped, 0);

        EXPECT_EQ(storedVersion(mUser), "5");
        const std::vector<std::string> names = files(mLibrary);
        ASSERT_EQ(names.size(), 2u);
        // In the sorted list the plain name comes before the longer one that starts with it.
        EXPECT_EQ(names[0], "ondrel-Lite.db");
        // Searching backwards from position 0 can only match at the start, so this checks the
        // prefix and leaves the rest of the name open.
        ASSERT_EQ(names[1].rfind("ondrel-Lite.db.unreadable-", 0), 0u) << names[1];
        std::ifstream aside(mLibrary + "/" + names[1], std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>()), original)
            << "the player's file is kept, byte for byte";
        // Taking the list also empties it. The same mDatabases serves all three cases, so without
        // that the next case would find this path in its list too.
        EXPECT_EQ(mDatabases.takeFilesSetAside(), std::vector<std::string>{mLibrary + "/" + names[1]});
        EXPECT_TRUE(mDatabases.takeFilesSetAside().empty()) << "the player is told once";
    }
}

// What the start will not open at all is not a damaged database: a link to
// the player's file kept elsewhere, a named pipe or a folder at its name is
// left as it is, the file a link leads to keeps its bytes, nothing is set
// aside and no fresh copy takes its place.
TEST_F(PlayerDatabasesTest, APlayerFileTheStartWillNotOpenIsNeverReplaced)
{
    // Lies outside Library, so the listing of Library never includes it.
    const std::string kept = mRoot.file("Elsewhere/ondrel-Lite.db");
    struct Case
    {
        const char* name;
        std::function<void(const std::string& user, const std::string& kept)> make;
        const char* reason;
    };
    // The three differ in what is at the player's path, and each has its own wording in the
    // reason. The folder has another folder inside it, so it is not empty when the game meets it.
    const Case cases[] = {
        {"a link to the player's file",
         [](const std::string& user, const std::string& kept) { fs::create_symlink(kept, user); },
         "is a symbolic link"},
        {"a named pipe", [](const std::string& user, const std::string&) { ::mkfifo(user.c_str(), 0644); },
         "is a named pipe"},
        {"a folder", [](const std::string& user, const std::string&) { fs::create_directories(user + "/inner"); },
         "is a folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mLibrary);
        fs::remove_all(mRoot.file("Elsewhere"));
        fs::create_directories(mLibrary);
        fs::create_directories(mRoot.file("Elsewhere"));
        // A sound database at the shipped version, so neither age nor damage can be why it is
        // refused through the link.
        runSql(kept, std::string(kSchema) + versionRow(5) + "INSERT INTO LevelInfo VALUES (1, 3);");
        std::ifstream before(kept, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
        c.make(mUser, kept);
        // Looks at the link itself and not at what it leads to, so the check below notices a link
        // that was replaced by a file.
        const fs::file_status status = fs::symlink_status(mUser);

        std::string reason;
        // Called on the class without an object; it fills in a reason that holds the quoted path
        // followed by what was found there.
        EXPECT_FALSE(PlayerDatabases::playerFileUsable(mUser, reason));
        EXPECT_NE(reason.find("'" + mUser + "' " + c.reason), std::string::npos) << reason;
        // The number of steps is not checked here. The call is made because it too must leave the
        // path as it is.
        mDatabases.getDatabaseUpdateSteps(mUser, mShipped, 0);
        mDatabases.updateDatabaseAt(mUser, mShipped, 0);

        EXPECT_EQ(files(mLibrary), std::vector<std::string>{"ondrel-Lite.db"}) << "nothing set aside or made";
        EXPECT_EQ(fs::symlink_status(mUser).type(), status.type());
        EXPECT_TRUE(mDatabases.takeFilesSetAside().empty());
        std::ifstream after(kept, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), original)
            << "the player's file keeps its bytes";
    }
    // Once the file itself is back, it is the player's progress that opens.
    fs::remove_all(mUser);
    // The last case left a folder at the player's path, which had to go before the file could be
    // moved there.
    fs::rename(kept, mUser);
    std::string reason;
    EXPECT_TRUE(PlayerDatabases::playerFileUsable(mUser, reason)) << reason;
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(queryRows(mUser, "SELECT Stars FROM LevelInfo WHERE Level = 1"), std::vector<std::string>{"3"});
}

// SQLite opens a database's side files by name: a named pipe there would
// hold the open for good, and a folder or a link would be taken for a
// journal or removed. Anything at a side name that is not a regular file
// refuses the player's file, says which, and every file stays; a regular
// side file (a crash's hot journal) is SQLite's to use.
TEST_F(PlayerDatabasesTest, SideFilesThatAreNoRegularFileRefuseThePlayerFileAndStay)
{
    // One version behind the shipped 5, so an update that went ahead would change the bytes
    // compared below.
    makePlayer(4);
    std::ifstream in(mUser, std::ios::binary);
    const std::string progress((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct
    {
        const char* kind;
        void (*make)(const std::string& side);
        const char* reason; // nullptr: usable
    } kinds[] = {
        {"a named pipe", [](const std::string& side) { ::mkfifo(side.c_str(), 0644); }, "is a named pipe"},
        {"a folder", [](const std::string& side) { fs::create_directory(side); }, "is a folder"},
        {"a link", [](const std::string& side) { fs::create_symlink("elsewhere", side); }, "is a symbolic link"},
        {"a regular file", [](const std::string& side) { std::ofstream(side) << ""; }, nullptr},
    };
    for (const char* suffix : {"-journal", "-wal", "-shm"})
    {
        for (const auto& k : kinds)
        {
            SCOPED_TRACE(std::string(suffix) + ", " + k.kind);
            const std::string side = mUser + suffix;
            k.make(side);
            const fs::file_type type = fs::symlink_status(side).type();
            std::string reason;
            bool sideFile = false;
            // The optional third argument tells a refusal caused by a side file from one caused by
            // the player's file itself.
            EXPECT_EQ(PlayerDatabases::playerFileUsable(mUser, reason, &sideFile), k.reason == nullptr);
            // No update is run beside the regular side file. It could take the player to version
            // 5, and the later rounds compare with the bytes of version 4.
            if (k.reason != nullptr)
            {
                EXPECT_TRUE(sideFile);
                EXPECT_NE(reason.find("'" + side + "' " + k.reason), std::string::npos) << reason;
                mDatabases.updateDatabaseAt(mUser, mShipped, 0);
                EXPECT_EQ(fs::symlink_status(side).type(), type) << "the side file stays";
                std::ifstream after(mUser, std::ios::binary);
                EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()),
                          progress)
                    << "the player's file is not upgraded, moved or replaced";
                // The outer parentheses keep the comma between the two names from being read by
                // the macro as another argument.
                EXPECT_EQ(files(mLibrary),
                          (std::vector<std::string>{"ondrel-Lite.db", "ondrel-Lite.db" + std::string(suffix)}));
            }
            // Removes the pipe, the empty folder or the link itself, so the next kind can be made
            // under the same name.
            fs::remove(side);
        }
    }
}

// The errors of a damaged file used as it is name the file.
TEST_F(PlayerDatabasesTest, DatabaseErrorsNameTheirFile)
{
    makeDamagedPlayer(mUser);
    // Opens the file directly through DatabaseManager, past the checks that would set a damaged
    // file aside.
    ASSERT_TRUE(DatabaseManager::openDatabase(mUser, 0));
    // The fixture silenced the logger, so errors have to be let through again. The capture starts
    // after the open, so it holds only what the two queries below print.
    Logger::mMinimalSeverityToLog = Logger::Error;
    ::testing::internal::CaptureStderr();
    {
        // Counting and adding up the rows has to walk the whole table, so the scan comes to the
        // overwritten page. The inner block ends the iterator before the next statement runs.
        DatabaseIterator rows(0, "SELECT count(*), sum(length(x)) FROM Filler");
        while (rows.next())
        {
        }
    }
    DatabaseManager::queryDatabase(0, "UPDATE NoSuchTable SET x = 1");
    const std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("malformed"), std::string::npos) << lines;
    std::istringstream in(lines);
    size_t errors = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.find("Database error") != std::string::npos)
        {
            ++errors;
            EXPECT_NE(line.find(mUser), std::string::npos) << line;
        }
    }
    // One error comes from the scan of the damaged table and one from the update of a table that
    // does not exist.
    EXPECT_EQ(errors, 2u) << lines;
}

TEST_F(PlayerDatabasesTest, MissingOrUnversionedShippedCopyReplacesNothing)
{
    // A script from 3 to 4 is there to run, so the player staying at 3 shows that no step is taken
    // while the shipped version is unknown.
    makePlayer(3);
    for (const char* shipped : {"missing", "unversioned"})
    {
        SCOPED_TRACE(shipped);
        // In the first round nothing takes the place of the removed file; in the second it is made
        // again without a version row.
        fs::remove(mShipped);
        if (std::string(shipped) == "unversioned")
            runSql(mShipped, kSchema);
        mDatabases.updateDatabaseAt(mUser, mShipped, 0);
        EXPECT_EQ(storedVersion(mUser), "3");
        EXPECT_EQ(queryRows(mUser, "SELECT * FROM LevelInfo"), std::vector<std::string>{"1|3"});

        mDatabases.resetDatabaseAt(mUser, mShipped, 0);
        EXPECT_EQ(storedVersion(mUser), "3") << "a reset with no usable shipped copy keeps the player's file";
        // The reset leaves key 0 open on the file it kept, so the game still has a database.
        EXPECT_NE(DatabaseManager::getConnection(0), nullptr);
    }
}

TEST_F(PlayerDatabasesTest, ResetRestoresTheShippedCopyAndLeavesItOpen)
{
    makePlayer(5);
    // Key 0 is open on the player's file when the reset begins, so the reset has to deal with a
    // file in use.
    mDatabases.openUserDatabases(mUser, mLibrary + "/zorrit-Lite.db");
    mDatabases.resetDatabaseAt(mUser, mShipped, 0);

    // The shipped LevelInfo has no rows, so an empty result means that the player's row of 3 stars
    // was replaced.
    EXPECT_TRUE(queryRows(mUser, "SELECT * FROM LevelInfo").empty()) << "progress is gone";
    DatabaseIterator rows(0, "SELECT Value FROM Settings WHERE Name='DatabaseVersion'");
    ASSERT_TRUE(rows.next()) << "key 0 is open on the fresh copy";
    EXPECT_EQ(rows.getIntAtIndex(0), 5);
}

TEST_F(PlayerDatabasesTest, SiblingDatabaseStepsUseTheSiblingsOwnScripts)
{
    const std::string shipped = mContent + "/Zorrit/Data/zorrit-Lite.db";
    const std::string user = mLibrary + "/zorrit-Lite.db";
    runSql(shipped, std::string(kSchema) + versionRow(2));
    runSql(user, std::string(kSchema) + versionRow(1));
    // The main database has scripts from 3 and 4 only, so looking in its folder for a step from 1
    // would find nothing.
    writeScript(1, "CREATE TABLE Portals (Id INTEGER);\nUPDATE Settings SET Value='2' WHERE Name='DatabaseVersion';",
                "/Zorrit");
    // The second argument is the version the step starts from, so 1 gives 1_2 in the name, and key
    // 1000 adds the Zorrit folder. Both paths start at the content folder that was given to the
    // constructor.
    EXPECT_EQ(mDatabases.updateScriptPath(1000, 1), mContent + "/Zorrit/Data/UpdateScripts/db_update_1_2_lite.sql");
    EXPECT_EQ(mDatabases.archiveDescriptionPath(0, 1), mContent + "/Data/UpdateScripts/orvex_update_1_2_lite.xml");

    EXPECT_EQ(mDatabases.getDatabaseUpdateSteps(user, shipped, 1000), 1);
    mDatabases.updateDatabaseAt(user, shipped, 1000);
    EXPECT_EQ(storedVersion(user), "2");
    EXPECT_EQ(queryRows(user, "SELECT name FROM sqlite_master WHERE name='Portals'").size(), 1u);
}

TEST_F(PlayerDatabasesTest, UpdateScriptsAreReadFromTheShippedFolderOnly)
{
    // Downloaded content sits ahead of the shipped content in the search
    // order; its copy of a step must never run against the player's data.
    Kestovar::Testing::TempFolder downloads;
    downloads.write("Data/UpdateScripts/db_update_3_4_lite.sql",
                    "DROP TABLE LevelInfo;\nUPDATE Settings SET Value='4' WHERE Name='DatabaseVersion';\n");
    // The lower number 0 goes ahead of the shipped folder's 1, so an ordinary search by relative
    // name would find the downloaded script first.
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(downloads.path(), 0);
    makePlayer(3);

    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "4");
    // Both scripts set version 4, so the version cannot tell which one ran. The row that is still
    // there does, because the downloaded script drops its table.
    EXPECT_EQ(queryRows(mUser, "SELECT Level, Stars FROM LevelInfo"), std::vector<std::string>{"1|3"});
}

TEST_F(PlayerDatabasesTest, LeftOverWorkCopyOfAnInterruptedUpgradeIsReplaced)
{
    makePlayer(3);
    // Neither file holds anything SQLite could use, so the upgrade can only work if it starts from
    // a new copy. The old journal has to go as well, since SQLite looks for one by name beside the
    // database it opens.
    std::ofstream(PlayerDatabases::upgradeCopyPath(mUser)) << "half a database";
    std::ofstream(PlayerDatabases::upgradeCopyPath(mUser) + "-journal") << "and its journal";
    // The unfinished copies of a run killed while copying, under the atomic
    // writer's names.
    std::ofstream(mLibrary + "/.ondrel-Lite.db.upgrade.tmp-AbCdEf012345") << "a copy cut short";
    std::ofstream(mLibrary + "/.ondrel-Lite.db.tmp-AbCdEf012345") << "a copy cut short";
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    EXPECT_EQ(storedVersion(mUser), "4");
    // The listing includes names with a leading dot, so both cut-short copies must be gone as
    // well.
    EXPECT_EQ(files(mLibrary), std::vector<std::string>{"ondrel-Lite.db"});
}

// Killing the game while an upgrade runs leaves the player's database
// readable: at the old version with all its progress, or at the new one. The
// kills land at several points of an upgrade whose length is measured first.
TEST_F(PlayerDatabasesTest, KillingTheGameDuringAnUpgradeLeavesAReadableDatabase)
{
    // A long step: one commit per statement. Durability of the work copy is
    // not what is tested (a killed process loses no written data), so it
    // skips the flushes to keep the test quick.
    std::string slow = "PRAGMA synchronous=OFF;\nALTER TABLE LevelInfo ADD COLUMN Best INTEGER DEFAULT 0;\n";
    // The levels run from 100 to 3099 and so never clash with the player's level 1. A finished
    // step therefore leaves 3001 rows.
    for (int i = 0; i < 3000; ++i)
        slow += "INSERT INTO LevelInfo (Level, Stars) VALUES (" + std::to_string(100 + i) + ", 1);\n";
    slow += "UPDATE Settings SET Value='4' WHERE Name='DatabaseVersion';\n";
    writeScript(3, slow);
    // Lowers the shipped version from 5 to 4. Otherwise, when a kill lands after the step is
    // complete, the next update would go on to 5 and the checks for 4 would fail.
    runSql(mShipped, versionRow(4)); // one step to go, whenever the kill lands

    auto freshPlayer = [this] {
        fs::remove_all(mLibrary);
        fs::create_directories(mLibrary);
        makePlayer(3);
    };
    freshPlayer();
    const auto started = std::chrono::steady_clock::now();
    // A whole run in this process, timed to place the kills.
    mDatabases.updateDatabaseAt(mUser, mShipped, 0);
    const auto length = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(storedVersion(mUser), "4");

    int killedMidway = 0;
    // If the measured run took 200 ms, the kills come after 10, 60, 120, 180 and 200 ms. The
    // child's pace varies, so the late ones may find it already finished.
    for (double fraction : {0.05, 0.3, 0.6, 0.9, 1.0})
    {
        SCOPED_TRACE(fraction);
        freshPlayer();
        // The child inherits a copy of any text still in the output buffers, which could then be
        // printed twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            mDatabases.updateDatabaseAt(mUser, mShipped, 0);
            // Leaves without running destructors or exit handlers, so the child neither removes
            // the folder the parent is still using nor carries on with the test run.
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(length * fraction));
        // SIGKILL cannot be caught, so the child gets no chance to clean up. If it has already
        // finished, its process id stays reserved until waitpid collects it, so the signal cannot
        // hit another process.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Counts only children that the signal ended; one that finished first has exited normally
        // with 0.
        killedMidway += WIFSIGNALED(status) ? 1 : 0;

        const std::string version = storedVersion(mUser);
        // Which version is found depends on where the kill landed, so both are accepted, but an
        // empty or different one is not.
        ASSERT_TRUE(version == "3" || version == "4") << "version '" << version << "'";
        EXPECT_EQ(queryRows(mUser, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        // Holds at either version, since the script never touches the row of level 1 apart from
        // adding Best to it.
        EXPECT_EQ(queryRows(mUser, "SELECT Stars FROM LevelInfo WHERE Level = 1"), std::vector<std::string>{"3"});
        if (version == "3")
        {
            EXPECT_EQ(queryRows(mUser, "SELECT count(*) FROM LevelInfo"), std::vector<std::string>{"1"})
                << "an interrupted step leaves none of its rows behind";
        }

        // The next start finishes the job, and nothing of the killed run stays.
        mDatabases.updateDatabaseAt(mUser, mShipped, 0);
        EXPECT_EQ(storedVersion(mUser), "4");
        // The player's own row and the 3000 from the script. Rows kept from the killed run would
        // clash with the script's inserts or change this count.
        EXPECT_EQ(queryRows(mUser, "SELECT count(*) FROM LevelInfo"), std::vector<std::string>{"3001"});
        EXPECT_EQ(files(mLibrary), std::vector<std::string>{"ondrel-Lite.db"});
    }
    // If each child had finished before its kill, the checks above would have seen only completed
    // upgrades.
    EXPECT_GT(killedMidway, 0) << "at least one kill must land during the upgrade";
}

} // namespace
} // namespace Ondrel::Testing
