// The player database as built from the repository's SQL, the build tool,
// the value forms the game reads, and the progress transaction.

#include "ProgressFixture.h"

#include "Progress/PlayerDatabase.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseIterator.h"
#include "support/host/CommandRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// The shipped database, read through a connection of its own.
class ShippedDatabase : public ::testing::Test
{
protected:
    // Each test works on its own copy, so the shipped file stays untouched whatever a test runs.
    // overwrite_existing lets the copy replace a file already at that path; without it copy_file
    // reports an error when the target exists.
    void SetUp() override
    {
        std::filesystem::copy_file(ONDREL_SHIPPED_DB, mCopy.path(), std::filesystem::copy_options::overwrite_existing);
    }

    std::vector<std::vector<std::string>> rows(const std::string& sql) { return mCopy.rows(sql); }

    std::set<std::string> columnsOf(const std::string& table)
    {
        std::set<std::string> names;
        for (const auto& row : rows("PRAGMA table_info(" + table + ")"))
        {
            names.insert(row[1]);
        }
        return names;
    }

    Kestovar::Testing::TempDatabase mCopy;
};

// N is deduced from the array, so a list can grow without a change here. The check runs one way: a
// listed column must exist, while extra columns in the table pass. EXPECT rather than ASSERT lets
// one run report all the columns a table lacks.
template <size_t N>
void expectColumns(const std::set<std::string>& have, const char* const (&list)[N], size_t first,
                   const std::string& table)
{
    for (size_t i = first; i < N; ++i)
    {
        // The implicit rowid of an SQLite table can be selected by name but is not listed by
        // table_info, so looking for it would fail on a sound table.
        if (std::string(list[i]) == "rowid")
        {
            continue;
        }
        EXPECT_TRUE(have.count(list[i])) << table << " lacks column " << list[i];
    }
}

TEST_F(ShippedDatabase, HasEveryTableAndSharedColumn)
{
    expectColumns(columnsOf("LevelInfo"), LEVEL_INFO_COLUMNS, 0, "LevelInfo");
    expectColumns(columnsOf("LevelPackInfo"), LEVEL_PACK_INFO_COLUMNS, 0, "LevelPackInfo");
    expectColumns(columnsOf("Settings"), SETTINGS_COLUMNS, 0, "Settings");
    expectColumns(columnsOf("CollectibleInfo"), COLLECTIBLE_INFO_COLUMNS, 0, "CollectibleInfo");
    expectColumns(columnsOf("Achievements"), ACHIEVEMENTS_COLUMNS, 0, "Achievements");
    expectColumns(columnsOf("VexleyChallengeInfo"), VEXLEY_CHALLENGE_INFO_COLUMNS, 0, "VexleyChallengeInfo");
    expectColumns(columnsOf("MysteryChallengeInfo"), MYSTERY_CHALLENGE_INFO_COLUMNS, 0, "MysteryChallengeInfo");
    // The first entry of the PlayerData list is the table's own name.
    EXPECT_STREQ(PLAYER_DATA_COLUMNS[0], PlayerDatabase::PLAYER_DATA);
    // Starting at 1 passes over the table name; from 0 the check would ask for a column called
    // PlayerData.
    expectColumns(columnsOf(PLAYER_DATA_COLUMNS[0]), PLAYER_DATA_COLUMNS, 1, "PlayerData");
    expectColumns(columnsOf("FoodInfo"), FOOD_INFO_COLUMNS, 0, "FoodInfo");
    expectColumns(columnsOf("HubInfo"), HUB_INFO_COLUMNS, 0, "HubInfo");
    // What the engine's achievement manager reads.
    expectColumns(columnsOf("Achievements"), AchievementManager::AchievementDBFieldNames, 0, "Achievements");
}

TEST_F(ShippedDatabase, HoldsTheNamedRowsAndConsistentContent)
{
    std::set<std::string> settings;
    for (const auto& row : rows("SELECT Name FROM Settings"))
    {
        settings.insert(row[0]);
    }
    // These names are looked up as exact text, so renaming a setting in the SQL fails here;
    // further settings in the table do no harm.
    for (const char* name : {"CloudSync", "AllowFacebookPublishing", "DatabaseVersion", "MusicOn", "AudioOn",
                             "RateAppAvailable", "Graphics", "TargetFramerate"})
    {
        EXPECT_TRUE(settings.count(name)) << name;
    }
    std::set<std::string> events;
    for (const auto& row : rows("SELECT EventName FROM PlayerData"))
    {
        events.insert(row[0]);
    }
    for (const char* name : PLAYER_DATA_EVENTS)
    {
        EXPECT_TRUE(events.count(name)) << name;
    }
    EXPECT_EQ(rows("SELECT EventValue FROM PlayerData WHERE EventName='GUID'")[0][0], "-1");

    // Every level belongs to a pack; key texts never hold quotes.
    EXPECT_TRUE(rows("SELECT Name FROM LevelInfo WHERE PackName NOT IN (SELECT PackName FROM LevelPackInfo)").empty());
    // Inside an SQL literal a quote is doubled, so '''' is a text of one single quote. instr gives
    // its position counted from 1, or 0 when absent, so any hit makes the condition true and
    // returns the offending row.
    EXPECT_TRUE(rows("SELECT Name FROM LevelInfo WHERE instr(Name, '''') OR instr(PackName, '''')").empty());
    EXPECT_TRUE(rows("SELECT ID FROM Achievements WHERE instr(ID, '''')").empty());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LevelInfo WHERE Name='LN_LOADING_SCREEN'")[0][0], "1");
    EXPECT_EQ(rows("SELECT Storyline FROM LevelPackInfo WHERE PackName='LP_MYSTERY'")[0][0], "3");
    EXPECT_FALSE(rows("SELECT ID FROM LevelInfo WHERE Unlocked=1").empty());
}

// Runs the build tool; its exit status and what it printed.
int runTool(const std::string& arguments, std::string& output)
{
    // 2>&1 folds the error stream into the captured text, so the tests can search it for the
    // tool's messages.
    const auto run = Kestovar::Testing::runCommand(std::string(PLAYERDB_TOOL) + " " + arguments + " 2>&1");
    // The text is appended, not replaced: a caller that runs the tool twice has to clear its
    // string in between, or it would also match the earlier run's messages.
    output += run.output;
    return run.exitCode;
}

// Three runs cover the three exit codes: 0 for a finished build, 1 for a script that fails, 2 for
// a wrong option.
TEST(PlayerDbTool, BuildsFromScriptsInOrderAndNeverLeavesAHalfBuiltFile)
{
    Kestovar::Testing::TempFolder folder;
    const std::string schema = folder.write("schema.sql", "CREATE TABLE Settings (Name TEXT, Value INTEGER);\n");
    const std::string rows = folder.write("rows.sql", "-- a comment\nINSERT INTO Settings VALUES ('A', 1);\n");
    const std::string bad = folder.write("bad.sql", "INSERT INTO Settings VALUES ('B', 2);\n\n"
                                                    "INSERT INTO Missing VALUES (1);\n");
    const std::string out = folder.file("Data/test.db");

    std::string output;
    ASSERT_EQ(runTool("--out " + out + " " + schema + " " + rows, output), 0) << output;
    Kestovar::Testing::TempDatabase copy;
    std::filesystem::copy_file(out, copy.path(), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(copy.scalar("SELECT Value FROM Settings WHERE Name='A'"), "1");

    // A failing statement names its script and line, and the database made
    // before stays as it was.
    output.clear();
    // The schema script runs a second time with the same output path. Its CREATE TABLE has to
    // succeed again for the error to come from bad.sql, so the build must not start from the
    // tables of the finished file.
    EXPECT_EQ(runTool("--out " + out + " " + schema + " " + bad, output), 1);
    EXPECT_NE(output.find("bad.sql:3: no such table: Missing"), std::string::npos) << output;
    std::filesystem::copy_file(out, copy.path(), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM Settings"), "1");
    // A failed build must not leave its temporary file beside the database either.
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));

    output.clear();
    EXPECT_EQ(runTool("--bogus", output), 2);
    EXPECT_NE(output.find("unknown option --bogus"), std::string::npos);
}

class PlayerDatabaseValues : public ProgressTest
{
};

TEST_F(PlayerDatabaseValues, TruthValuesNumbersAndDatesReadAsTheGameExpects)
{
    ASSERT_TRUE(
        mDb->exec("UPDATE LevelInfo SET Unlocked=2, StartDate=NULL WHERE Name='LN_VOLCANO'"
                  " AND PackName='LP_ONE';"
                  "UPDATE LevelInfo SET StartDate='2014-01-02 00:00:00' WHERE Name='LN_MUD_RUN';"
                  "UPDATE PlayerData SET EventValue=NULL, EventStringValue=NULL WHERE EventName='TobbelTouched'"));
    struct Case
    {
        const char* sql;
        // The four expected values belong to result columns 0 to 3 in this order. The first two
        // queries start with Unlocked, and the first selects it twice, so that one stored 2 is
        // read both as true and as the number 2.
        bool truth;
        int number;
        // Seconds since 1970 in UTC: 2 January 2014 is day 16072, and 16072 * 86400 = 1388620800.
        long date;
        const char* text;
    } cases[] = {
        // A truth value of 2 is true; a NULL date is 0 seconds.
        {"SELECT Unlocked, Unlocked, strftime('%s', StartDate), Name FROM LevelInfo"
         " WHERE Name='LN_VOLCANO' AND PackName='LP_ONE'",
         true, 2, 0, "LN_VOLCANO"},
        {"SELECT Unlocked, Stars, strftime('%s', StartDate), PackName FROM LevelInfo WHERE Name='LN_MUD_RUN'", false, 0,
         1388620800, "LP_TWO"},
        // NULL reads as false, 0 and the empty text.
        {"SELECT EventValue, EventValue, EventValue, EventStringValue FROM PlayerData"
         " WHERE EventName='TobbelTouched'",
         false, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        auto it = PlayerDatabase::rows(c.sql, {});
        ASSERT_TRUE(it.next()) << c.sql;
        EXPECT_EQ(it.getBoolAtIndex(0), c.truth) << c.sql;
        EXPECT_EQ(it.getIntAtIndex(1), c.number) << c.sql;
        EXPECT_EQ(it.getLongAtIndex(2), c.date) << c.sql;
        EXPECT_EQ(it.getStringAtIndex(3), c.text) << c.sql;
    }
}

// Three rows tell the outcomes apart: the outer change ends as 1, the rolled-back inner one stays
// 0, the committed inner one ends as 3. The inner braces matter, because a Transaction that was
// not rolled back takes effect when it goes out of scope.
TEST_F(PlayerDatabaseValues, TransactionsCommitTogetherNestAndRollBack)
{
    {
        PlayerDatabase::Transaction outer;
        ASSERT_TRUE(outer.isOpen());
        PlayerDatabase::execute("UPDATE LevelInfo SET Stars=1 WHERE Name='LN_MUD_RUN'");
        {
            PlayerDatabase::Transaction inner;
            PlayerDatabase::execute("UPDATE LevelInfo SET Stars=2 WHERE Name='LN_STEAM_UP'");
            // This undoes the change to LN_STEAM_UP alone; the outer transaction stays usable and
            // keeps its own earlier update.
            inner.rollback();
        }
        {
            PlayerDatabase::Transaction inner;
            PlayerDatabase::execute("UPDATE LevelInfo SET Stars=3 WHERE Name='LN_LAVA_LAKE'");
        }
        // Nothing is in the file before the outermost transaction ends.
        EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "0");
    }
    // The outer transaction has ended with its block, so mDb, which still read 0 inside it, now
    // sees the new values.
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "1");
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_STEAM_UP'"), "0");
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_LAVA_LAKE'"), "3");

    EXPECT_TRUE(PlayerDatabase::execute("UPDATE LevelInfo SET Stars=1 WHERE Name=?", {"LN_MUD_RUN"}));
    // LN_MUD_RUN already has 1 star from the transaction above, yet the count is 1: SQLite counts
    // the rows an UPDATE matches, even if their values stay the same.
    EXPECT_EQ(PlayerDatabase::changedRows(), 1);
    // An update that matches no row still succeeds, so execute's result cannot tell whether the
    // row exists; changedRows can.
    EXPECT_TRUE(PlayerDatabase::execute("UPDATE LevelInfo SET Stars=1 WHERE Name=?", {"NO_SUCH_LEVEL"}));
    EXPECT_EQ(PlayerDatabase::changedRows(), 0);
}

} // namespace
