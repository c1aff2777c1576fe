/*
 * Runs SELECT statements against a temporary database and reads the results through the iterator's
 * typed getters. The fixture opens the database under a key, and each iterator names that key, not
 * a connection. A row must first be reached with next(); the tests pin down what the getters
 * return on a row, on SQL NULL, and when no row or column is there to read.
 */
#include <gtest/gtest.h>

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"
#include "support/engine/TempDatabase.h"

using namespace Kestovar;
using Kestovar::Testing::TempDatabase;

namespace
{

const int kIteratorKey = 1000;

class DatabaseIteratorTest : public ::testing::Test
{
protected:
    DatabaseIteratorTest()
        : mDb("CREATE TABLE Things (ID TEXT, Count INTEGER, Stamp INTEGER, Ratio REAL, Flag INTEGER,"
              " Tint TEXT, SortingGroup INTEGER);"
              "INSERT INTO Things VALUES ('b', 7, 5000000000, 0.25, 1, '10 20 30', 2);"
              "INSERT INTO Things VALUES ('a', -3, -1, 2.5, 0, '300 -5 128', 1);"
              "INSERT INTO Things VALUES ('c', NULL, NULL, NULL, NULL, NULL, 3);")
    {
    }

    void SetUp() override
    {
        // Some tests provoke database errors on purpose, so the threshold is set above the highest
        // severity used here; TearDown puts it back to 0 because it is a static shared with other
        // tests.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), kIteratorKey));
    }

    void TearDown() override
    {
        // The connection is closed before mDb is destroyed, since members outlive TearDown.
        DatabaseManager::closeDatabase(kIteratorKey);
        Logger::mMinimalSeverityToLog = 0;
    }

    TempDatabase mDb;
};

TEST_F(DatabaseIteratorTest, TypedGettersReadEachRow)
{
    DatabaseIterator it(kIteratorKey, "ID, Count, Stamp, Ratio, Flag, Tint", "Things", "", "SortingGroup ASC");
    struct Row
    {
        std::string id;
        int count;
        long stamp;
        float ratio;
        bool flag;
        Color tint;
    };
    // Colour components are clamped to 0..255, so '300 -5 128' reads as 255, 0, 128, and alpha is
    // filled in as 255. The stamp 5000000000 does not fit in 32 bits, which catches a getter that
    // narrows it.
    const Row expected[] = {
        {"a", -3, -1, 2.5f, false, Color(255, 0, 128, 255)},
        {"b", 7, 5000000000L, 0.25f, true, Color(10, 20, 30, 255)},
        // SQL NULL: numbers read as 0, text as "", a colour as white.
        {"c", 0, 0, 0.0f, false, Color::White},
    };
    for (const Row& row : expected)
    {
        ASSERT_TRUE(it.next());
        EXPECT_EQ(it.getStringAtIndex(0), row.id);
        EXPECT_EQ(it.getIntAtIndex(1), row.count);
        EXPECT_EQ(it.getLongAtIndex(2), row.stamp);
        EXPECT_FLOAT_EQ(it.getFloatAtIndex(3), row.ratio);
        EXPECT_EQ(it.getBoolAtIndex(4), row.flag);
        EXPECT_EQ(it.getColorAtIndex(5), row.tint);
    }
    EXPECT_EQ(it.getStringAtIndex(0), "c");
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next()) << "stepping past the end stays at the end";
}

TEST_F(DatabaseIteratorTest, WithoutARowEveryGetterGivesItsDefault)
{
    // Four ways to have no row: a key that was never opened, a column that does not exist, a
    // statement never stepped, and a query that matches nothing. The first two end up without a
    // statement as well.
    DatabaseIterator noConnection(kIteratorKey + 1, "ID", "Things");
    DatabaseIterator badSql(kIteratorKey, "SELECT Nope FROM Things");
    DatabaseIterator notStarted(kIteratorKey, "ID, Count", "Things");
    DatabaseIterator exhausted(kIteratorKey, "ID", "Things", "ID=?", SQLParams{"nobody"});
    DatabaseIterator* iterators[] = {&noConnection, &badSql, &notStarted, &exhausted};
    EXPECT_FALSE(noConnection.next());
    EXPECT_FALSE(badSql.next());
    EXPECT_FALSE(exhausted.next());
    for (DatabaseIterator* it : iterators)
    {
        // The missing-row default is -1, which differs from the 0 that a stored NULL gives, so
        // callers can tell the two apart unless -1 is itself a stored value.
        EXPECT_EQ(it->getIntAtIndex(0), -1);
        EXPECT_EQ(it->getLongAtIndex(0), -1);
        EXPECT_EQ(it->getFloatAtIndex(0), -1.0f);
        EXPECT_FALSE(it->getBoolAtIndex(0));
        EXPECT_EQ(it->getStringAtIndex(0), "");
        EXPECT_EQ(it->getColorAtIndex(0), Color::White);
    }
    EXPECT_FALSE(noConnection.hasStatement());
    EXPECT_FALSE(badSql.hasStatement());

    // A column outside the select list reads as the default too.
    DatabaseIterator it(kIteratorKey, "ID", "Things", "ID=?", SQLParams{"a"});
    // The iterator is on a valid row here, so the defaults below come from the column index alone.
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getIntAtIndex(1), -1);
    EXPECT_EQ(it.getIntAtIndex(-1), -1);
    EXPECT_EQ(it.getStringAtIndex(7), "");
}

TEST_F(DatabaseIteratorTest, EveryConstructorPreparesTheSameSelect)
{
    // Groups 2 and 3 pass the condition, which are b and c; descending order gives "cb".
    DatabaseIterator fromSql(kIteratorKey, "SELECT ID FROM Things WHERE SortingGroup >= ? ORDER BY ID DESC",
                             SQLParams{2});
    DatabaseIterator fromParts(kIteratorKey, "ID", "Things", "SortingGroup >= ?", "ID DESC", SQLParams{2});
    // Without an order argument, the parameters directly follow the condition.
    DatabaseIterator fromWhere(kIteratorKey, "ID", "Things", "SortingGroup >= 2 AND ID = ?", SQLParams{"c"});
    std::string a, b;
    while (fromSql.next())
    {
        a += fromSql.getStringAtIndex(0);
    }
    while (fromParts.next())
    {
        b += fromParts.getStringAtIndex(0);
    }
    EXPECT_EQ(a, "cb");
    EXPECT_EQ(b, "cb");
    ASSERT_TRUE(fromWhere.next());
    EXPECT_EQ(fromWhere.getStringAtIndex(0), "c");
    EXPECT_FALSE(fromWhere.next());
}

} // namespace
