// Outside text that reaches the progress store's helpers: stored hub
// statements run only as one read-only statement, and the like label's
// localised format is filled, never interpreted.

#include "ProgressFixture.h"

#include "Drawing/LikeLabel.h"
#include "Progress/HubCounterQuery.h"
#include "Progress/PlayerDatabase.h"

#include <gtest/gtest.h>

using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// Built on ProgressTest because HubCounterQuery takes no database argument and needs the player
// database to be open.
class HubCounters : public ProgressTest
{
};

TEST_F(HubCounters, StoredStatementsGiveTheirNumbers)
{
    const auto tile = mDb->rows("SELECT DuckSQL1, DuckSQL2, ItemSQL1, ItemSQL2 FROM HubInfo WHERE ID=1");
    ASSERT_EQ(tile.size(), 1u);
    // In the order of the selected columns, as counted on the fixture's progress.
    const int expected[] = {5, 12, 2, 5};
    for (int i = 0; i < 4; ++i)
    {
        int value = -1;
        EXPECT_TRUE(HubCounterQuery::firstInt(tile[0][i], value)) << tile[0][i];
        EXPECT_EQ(value, expected[i]) << tile[0][i];
    }
    int value = -1;
    // The recursion yields 1, 2, 3 and 4, which add up to 10. A statement may begin with WITH, and
    // the comment and blanks after it must not count as a second statement.
    EXPECT_TRUE(HubCounterQuery::firstInt("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4)"
                                          " SELECT SUM(x) FROM n -- four\n  ",
                                          value));
    EXPECT_EQ(value, 10);
}

TEST_F(HubCounters, AnythingButOneReadOnlyStatementIsRefused)
{
    const std::string rows = mDb->scalar("SELECT COUNT(*) FROM LevelInfo");
    // "SELECT 1; SELECT 2" writes nothing and is refused for its second statement alone. SQLite
    // reports BEGIN and ATTACH as read-only, so a check of that flag by itself would let them
    // pass.
    const char* refused[] = {
        "SELECT 1; DELETE FROM LevelInfo",
        "SELECT 1; SELECT 2",
        "DELETE FROM LevelInfo",
        "UPDATE LevelInfo SET Stars=3",
        "INSERT INTO Settings (Name, Value) VALUES ('X', 1)",
        "DROP TABLE LevelInfo",
        "ATTACH DATABASE '/tmp/elsewhere.db' AS other",
        "PRAGMA writable_schema=1",
        "PRAGMA journal_mode=OFF",
        "CREATE TABLE Sneaky (x)",
        "BEGIN",
        "",
        "not sql at all",
    };
    for (const char* sql : refused)
    {
        int value = -7;
        EXPECT_FALSE(HubCounterQuery::firstInt(sql, value)) << sql;
        // A refused statement must leave the caller's value untouched, not set it to 0.
        EXPECT_EQ(value, -7) << sql;
    }
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM LevelInfo"), rows);
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM Settings WHERE Name='X'"), "0");

    // The ordinary database layer works as before afterwards.
    int stars = -1;
    EXPECT_TRUE(PlayerDatabase::firstInt("SELECT Stars FROM LevelInfo WHERE Name='LN_TWO_WAYS'", {}, stars));
    EXPECT_EQ(stars, 2);
    // A transaction left open or a read-only mode left on by a refused statement would show in
    // this write.
    EXPECT_TRUE(PlayerDatabase::execute("UPDATE LevelInfo SET Stars=3 WHERE Name='LN_TWO_WAYS'"));
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_TWO_WAYS'"), "3");
}

TEST(LikeLabel, CountsAsShown)
{
    // From 10000 on the count is shortened to one decimal, cut and not rounded: 999999 gives
    // 999.9K, not 1000K. A zero decimal is dropped, so 2000000 gives 2M. 9999 and -1 stay plain.
    struct Case
    {
        int likes;
        const char* text;
    } cases[] = {{0, "0"},           {123, "123"},    {9999, "9999"},  {10000, "10K"},    {12345, "12.3K"},
                 {999999, "999.9K"}, {1000000, "1M"}, {2000000, "2M"}, {1500000, "1.5M"}, {-1, "-1"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(LikeLabel::countText(c.likes), c.text) << c.likes;
    }
}

TEST(LikeLabel, TheFormatIsFilledNeverInterpreted)
{
    // The first %s is replaced and a later one stays. Given to a printf function, %n would write
    // to memory and %x or %d would read arguments that were not passed.
    struct Case
    {
        const char* format;
        const char* filled;
    } cases[] = {
        {"%s people like this", "12K people like this"},
        {"Gefällt %s Personen", "Gefällt 12K Personen"},
        // Anything else with a '%' stays as written.
        {"%n%n%s %x %d 100%", "%n%n12K %x %d 100%"},
        {"%s and %s", "12K and %s"},
        {"no placeholder", "no placeholder"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LikeLabel::fill(c.format, "12K"), c.filled) << c.format;
    }
    // A long localised text is kept whole.
    const std::string longFormat = std::string(2000, 'x') + "%s";
    // 2000 letters plus the one character that replaces the two of "%s".
    EXPECT_EQ(LikeLabel::fill(longFormat, "7").size(), 2001u);
}

} // namespace
