/*
 * Covers the static database layer that keeps connections by integer key: opening and closing,
 * building query text, running statements with bound values, and the helpers that read a value and
 * write it back. Most of the tests share a small LevelInfo table. Results are often checked
 * through TempDatabase and not through the manager, so an error in the manager's own reading
 * cannot hide an error in its writing. Failures are reported as false, 0 or a null connection, and
 * the tests also check that a failed call left the stored data as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"
#include "support/engine/TempDatabase.h"

using namespace Kestovar;
using Kestovar::Testing::TempDatabase;

namespace
{

const int kKey = 0;

class DatabaseManagerTest : public ::testing::Test
{
protected:
    DatabaseManagerTest()
        : mDb("CREATE TABLE LevelInfo (ID TEXT PRIMARY KEY, Pack INTEGER, Level INTEGER, Stars INTEGER,"
              " Score INTEGER CHECK (Score <= 100000), Name TEXT);"
              "INSERT INTO LevelInfo VALUES ('L1', 1, 1, 3, 9999, 'first');"
              "INSERT INTO LevelInfo VALUES ('L2', 1, 2, -1, 500, 'second');"
              "INSERT INTO LevelInfo VALUES ('L3', 2, 1, 5, 99990, 'third');")
    {
    }

    void SetUp() override
    {
        // The severity threshold is static, so TearDown must restore it for tests that run later.
        Logger::mMinimalSeverityToLog = Logger::Fatal;
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), kKey));
    }

    void TearDown() override
    {
        DatabaseManager::closeDatabase(kKey);
        Logger::mMinimalSeverityToLog = 0;
    }

    // Reads one cell as text, and gives an empty string when no row has that id. The id is pasted
    // into the SQL, so it must not contain a quote.
    std::string stored(const std::string& column, const std::string& id)
    {
        return mDb.scalar("SELECT " + column + " FROM LevelInfo WHERE ID = '" + id + "'");
    }

    TempDatabase mDb;
};

TEST(DatabaseQueryText, BuildersJoinOnlyTheGivenParts)
{
    struct Case
    {
        std::string built;
        std::string expected;
    };
    // An empty condition or order drops its keyword along with it; a bare WHERE or ORDER BY would
    // not parse.
    const Case cases[] = {
        {DatabaseManager::constructQuery("ID", "LevelInfo", "", ""), "SELECT ID FROM LevelInfo"},
        {DatabaseManager::constructQuery("ID", "LevelInfo", "Pack=1", "Level ASC"),
         "SELECT ID FROM LevelInfo WHERE Pack=1 ORDER BY Level ASC"},
        {DatabaseManager::constructQuery("ID", "LevelInfo", "", "Level ASC"),
         "SELECT ID FROM LevelInfo ORDER BY Level ASC"},
        {DatabaseManager::constructUpdateQuery("LevelInfo", "Stars=?", ""), "UPDATE LevelInfo SET Stars=?"},
        {DatabaseManager::constructUpdateQuery("LevelInfo", "Stars=?", "ID=?"),
         "UPDATE LevelInfo SET Stars=? WHERE ID=?"},
        {DatabaseManager::constructDeleteQuery("LevelInfo", ""), "DELETE FROM LevelInfo"},
        {DatabaseManager::constructDeleteQuery("LevelInfo", "Pack=?"), "DELETE FROM LevelInfo WHERE Pack=?"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST(DatabaseOpen, MissingOrForeignFilesAreReportedAndLeftAlone)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    TempDatabase db;
    // SQLite can create a file that is absent when it opens one, so the test checks the disk as
    // well as the return value.
    const std::string missing = db.folder() + "/missing.db";
    EXPECT_FALSE(DatabaseManager::openDatabase(missing, 7));
    EXPECT_FALSE(std::filesystem::exists(missing)) << "opening must never create a database";
    EXPECT_EQ(DatabaseManager::getConnection(7), nullptr);

    // SQLite may accept such a file on opening and notice the wrong header only when it first
    // reads it, so a successful open call alone would not prove that this is a database.
    const std::string foreign = db.writeFile("notes.db", "this is not a database, but it is a player's file\n");
    EXPECT_FALSE(DatabaseManager::openDatabase(foreign, 7));
    EXPECT_EQ(DatabaseManager::getConnection(7), nullptr);
    std::ifstream in(foreign);
    std::string firstLine;
    std::getline(in, firstLine);
    EXPECT_EQ(firstLine, "this is not a database, but it is a player's file") << "the file must stay untouched";
    Logger::mMinimalSeverityToLog = 0;
}

// Both databases have the same table and differ only in the stored value, so reading 1 or 2 tells
// which connection answered.
TEST(DatabaseOpen, ReopeningAKeyReplacesItsConnectionAndAFailedReopenKeepsIt)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    TempDatabase first("CREATE TABLE T (v INTEGER); INSERT INTO T VALUES (1);");
    TempDatabase second("CREATE TABLE T (v INTEGER); INSERT INTO T VALUES (2);");
    ASSERT_TRUE(DatabaseManager::openDatabase(first.path(), 5));
    {
        // An iterator still holding a statement of the old connection keeps working.
        DatabaseIterator open(5, "v", "T");
        // The key now leads to the second database, but the iterator prepared its statement
        // earlier and must still read 1 from the first. The old connection therefore has to last
        // until that statement is finished.
        ASSERT_TRUE(DatabaseManager::openDatabase(second.path(), 5));
        ASSERT_TRUE(open.next());
        EXPECT_EQ(open.getIntAtIndex(0), 1);
    }
    EXPECT_EQ(DatabaseManager::sumColAsInt(5, "v", "T", ""), 2);

    // The new connection has to be proven good before the old one is given up, or this call would
    // leave the key without a database.
    EXPECT_FALSE(DatabaseManager::openDatabase(second.folder() + "/absent.db", 5));
    EXPECT_EQ(DatabaseManager::sumColAsInt(5, "v", "T", ""), 2) << "a failed reopen keeps the open connection";

    DatabaseManager::closeDatabase(5);
    EXPECT_EQ(DatabaseManager::getConnection(5), nullptr);
    DatabaseManager::closeDatabase(5); // closing twice is harmless
    Logger::mMinimalSeverityToLog = 0;
}

TEST_F(DatabaseManagerTest, QueryDatabaseRunsStatementsThatYieldNoRows)
{
    struct Case
    {
        int key;
        std::string sql;
        bool ok;
    };
    // Success means that the statement ran to its end without producing a row. An UPDATE that
    // matches nothing therefore succeeds, while a valid SELECT with rows fails, as does an empty
    // string.
    const Case cases[] = {
        {kKey, "INSERT INTO LevelInfo (ID, Pack, Level, Stars, Score) VALUES ('L9', 3, 1, 0, 0)", true},
        {kKey, "UPDATE LevelInfo SET Stars = 2 WHERE ID = 'nobody'", true},
        {kKey, "SELECT ID FROM LevelInfo", false},
        {kKey, "UPDATE NoSuchTable SET x = 1", false},
        {kKey, "this is not sql", false},
        {kKey, "", false},
        {kKey + 1, "UPDATE LevelInfo SET Stars = 0", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DatabaseManager::queryDatabase(c.key, c.sql), c.ok) << c.sql;
    }
    EXPECT_EQ(stored("Pack", "L9"), "3");
    EXPECT_EQ(stored("Stars", "L1"), "3") << "no statement for a closed key may reach the open one";
}

TEST_F(DatabaseManagerTest, BoundValuesSurviveQuotesAndInjectionLookingText)
{
    const std::string hostile[] = {
        "O'Brien",
        "x'); DROP TABLE LevelInfo; --",
        "1' OR '1'='1",
        "\"double\" and 'single' quotes; semicolons; -- comment",
        std::string("nul\0inside", 10),
        "\xE3\x81\x82 UTF-8",
    };
    for (const std::string& text : hostile)
    {
        // The values bind in order across the whole statement: the text goes to the placeholder in
        // SET and "L1" to the one in WHERE.
        ASSERT_TRUE(DatabaseManager::updateEntry(kKey, "LevelInfo", "Name=?", "ID=?", SQLParams{text, "L1"}));
        DatabaseIterator it(kKey, "Name", "LevelInfo", "ID=?", SQLParams{"L1"});
        ASSERT_TRUE(it.next());
        EXPECT_EQ(it.getStringAtIndex(0), text);
    }
    EXPECT_EQ(mDb.scalar("SELECT count(*) FROM LevelInfo"), "3") << "the table and its rows must be intact";

    // A value that would widen the condition if spliced into the text matches nothing.
    EXPECT_EQ(DatabaseManager::numResults(kKey, "ID", "LevelInfo", "ID=?", SQLParams{"1' OR '1'='1"}), 0);
    // Deleting no rows still counts as success, so the row count is what shows that nothing was
    // removed.
    EXPECT_TRUE(DatabaseManager::deleteEntry(kKey, "LevelInfo", "ID=?", SQLParams{"L2' OR '1'='1"}));
    EXPECT_EQ(mDb.scalar("SELECT count(*) FROM LevelInfo"), "3");
    EXPECT_TRUE(DatabaseManager::deleteEntry(kKey, "LevelInfo", "ID=?", SQLParams{"L2"}));
    EXPECT_EQ(mDb.scalar("SELECT count(*) FROM LevelInfo"), "2");
}

TEST_F(DatabaseManagerTest, PlaceholdersAndValuesMustMatch)
{
    // Too few values and too many are both refused before anything is written. SQLite treats an
    // unbound placeholder as NULL, so without this check the first call could run with a condition
    // that matches nothing and still report success.
    EXPECT_FALSE(DatabaseManager::updateEntry(kKey, "LevelInfo", "Stars=?", "ID=?", SQLParams{1}));
    EXPECT_FALSE(DatabaseManager::updateEntry(kKey, "LevelInfo", "Stars=1", "ID='L1'", SQLParams{"L1"}));
    EXPECT_EQ(stored("Stars", "L1"), "3");
    DatabaseIterator it(kKey, "ID", "LevelInfo", "Pack=?");
    EXPECT_FALSE(it.next()) << "a placeholder without a value must not read as NULL";
}

TEST_F(DatabaseManagerTest, ReadModifyWriteHelpers)
{
    enum Op
    {
        Increment,
        Largest,
        Addition
    };
    struct Case
    {
        const char* name;
        Op op;
        const char* column;
        int value;
        const char* id;
        bool result;
        const char* storedAfter;
    };
    // The result is true only when a new value was stored. An equal value is not larger, so 5
    // against 5 returns false. The schema cases go just over the limit of 100000: 99990 + 11 =
    // 100001 is refused and 99990 stays. Adding -600 to 500 gives -100, so the sum is not held at
    // zero.
    const Case cases[] = {
        {"increment 9999", Increment, "Score", 0, "L1", true, "10000"},
        {"a stored -1 is never incremented", Increment, "Stars", 0, "L2", false, "-1"},
        {"increment without a row", Increment, "Stars", 0, "none", false, ""},
        {"largest: 3 below the stored 5", Largest, "Stars", 3, "L3", false, "5"},
        {"largest: 5 equal to the stored 5", Largest, "Stars", 5, "L3", false, "5"},
        {"largest: 7 above the stored 5", Largest, "Stars", 7, "L3", true, "7"},
        {"largest without a row", Largest, "Stars", 7, "none", false, ""},
        {"largest refused by the schema", Largest, "Score", 100001, "L3", false, "99990"},
        {"addition", Addition, "Score", 25, "L2", true, "525"},
        {"addition of a negative amount", Addition, "Score", -600, "L2", true, "-100"},
        {"addition without a row", Addition, "Score", 1, "none", false, ""},
        {"addition refused by the schema", Addition, "Score", 11, "L3", false, "99990"},
    };
    // The schema cases make statements fail on purpose, so logging is turned down further than
    // SetUp left it.
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the same rows, so the order of the table does not matter and an
        // earlier write cannot affect a later result.
        ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET Stars = 3, Score = 9999 WHERE ID = 'L1';"
                             "UPDATE LevelInfo SET Stars = -1, Score = 500 WHERE ID = 'L2';"
                             "UPDATE LevelInfo SET Stars = 5, Score = 99990 WHERE ID = 'L3';"));
        const SQLParams where{c.id};
        bool result = false;
        switch (c.op)
        {
            case Increment: result = DatabaseManager::incrementValue(kKey, "LevelInfo", c.column, "ID=?", where); break;
            case Largest:
                result =
                    DatabaseManager::updateEntryWithLargestValue(kKey, "LevelInfo", c.column, c.value, "ID=?", where);
                break;
            case Addition:
                result = DatabaseManager::updateEntryViaAddition(kKey, "LevelInfo", c.column, c.value, "ID=?", where);
                break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(stored(c.column, c.id), c.storedAfter);
    }
}

TEST_F(DatabaseManagerTest, IncrementPastTheIntRangeDoesNotWrap)
{
    ASSERT_TRUE(
        mDb.exec("CREATE TABLE Counter (ID TEXT, Plays INTEGER); INSERT INTO Counter VALUES ('c', 2147483647);"));
    // The stored value is the largest 32-bit int. Adding 1 in int arithmetic would overflow, while
    // SQLite integers hold 64 bits, so the sum must be formed in the wider type.
    EXPECT_TRUE(DatabaseManager::incrementValue(kKey, "Counter", "Plays", "ID=?", SQLParams{"c"}));
    EXPECT_EQ(mDb.scalar("SELECT Plays FROM Counter"), "2147483648");
}

TEST_F(DatabaseManagerTest, SumsAndCounts)
{
    // The -1 of L2 is summed like any other number: 3 - 1 + 5 = 7 for the table, and 3 - 1 = 2 for
    // pack 1.
    EXPECT_EQ(DatabaseManager::sumColAsInt(kKey, "Stars", "LevelInfo", ""), 7);
    EXPECT_EQ(DatabaseManager::sumColAsInt(kKey, "Stars", "LevelInfo", "Pack=?", SQLParams{1}), 2);
    // This overload takes a complete SELECT and sums the column it yields; L3 is the only row of
    // pack 2, with level 1.
    EXPECT_EQ(DatabaseManager::sumColAsInt(kKey, "SELECT Level FROM LevelInfo WHERE Pack=?", SQLParams{2}), 1);
    // A sum over no rows is 0, the same answer as for an unknown column or a closed key, so the
    // caller cannot tell these apart from the result.
    EXPECT_EQ(DatabaseManager::sumColAsInt(kKey, "Stars", "LevelInfo", "Pack=?", SQLParams{9}), 0);
    EXPECT_EQ(DatabaseManager::sumColAsInt(kKey, "Nope", "LevelInfo", ""), 0);
    EXPECT_EQ(DatabaseManager::sumColAsInt(kKey + 1, "Stars", "LevelInfo", ""), 0);
    EXPECT_EQ(DatabaseManager::numResults(kKey, "ID", "LevelInfo", ""), 3);
    // Only L1 has both pack 1 and level 1... the bound pair here is pack 1 and level 2, which
    // matches L2 alone.
    EXPECT_EQ(DatabaseManager::numResults(kKey, "ID", "LevelInfo", "Pack=? AND Level=?", SQLParams{1, 2}), 1);
    EXPECT_EQ(DatabaseManager::numResults(kKey, "ID", "NoSuchTable", ""), 0);
    EXPECT_EQ(DatabaseManager::numResults(kKey + 1, "ID", "LevelInfo", ""), 0);
}

} // namespace
