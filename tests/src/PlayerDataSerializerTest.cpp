// The cloud records: their text format, the merge rules, the write-back to
// the database, and what a hostile text can and cannot do.

#include "CloudRecordTexts.h"
#include "ProgressFixture.h"

#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDatabase.h"

#include "Achievements/AchievementManager.h"
#include "Achievements/Message_AchievementUnlocked.h"
#include "Database/DatabaseManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

using S = PlayerDataSerializer;

// What was logged at the error level or above while `run` ran.
template <typename Run>
std::string errorsLoggedBy(Run run)
{
    const int saved = Logger::mMinimalSeverityToLog;
    Logger::mMinimalSeverityToLog = Logger::Error;
    ::testing::internal::CaptureStderr();
    run();
    const std::string lines = ::testing::internal::GetCapturedStderr();
    Logger::mMinimalSeverityToLog = saved;
    return lines;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++n;
    }
    return n;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cloud texts of the worked example.
const CloudTexts EXAMPLE = {"LP_BONUS:Up;LP_ONE:UP;",
                            "LN_VOLCANO:3,U,4,12500,-1;_m_LN_VOLCANO:1,U,1,800,3;",
                            "ACH_10_DAYS:255;ACH_POISONWATER:102;",
                            "3:UV;7:Uv;",
                            "2:C;5:c;",
                            "1:Uv;"};

// A database holding exactly the progress of the worked example (with the
// mystery pack that the mystery copy of LN_VOLCANO lives in), or the same
// rows with no progress at all.
class ExampleDatabase : public ProgressTest
{
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        mDb.reset();
        mExample = std::make_unique<Kestovar::Testing::TempDatabase>(readFile(ONDREL_DB_SOURCE_DIR "/schema.sql"));
    }

    void TearDown() override
    {
        DatabaseManager::closeDatabase(PlayerDatabase::KEY);
        mExample.reset();
        ProgressTest::TearDown();
    }

    void open(bool withProgress)
    {
        const char* p = withProgress ? "1" : "0";
        const std::string sql =
            std::string("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, HasPlayed, Storyline) VALUES"
                        " (1, 'LP_ONE', ") +
            p + ", " + p + ", 0), (-1, 'LP_BONUS', " + p +
            ", 0, 0), (301, 'LP_MYSTERY', 0, 0, 3);"
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesFinished, BestScore,"
            " CollectibleFound) VALUES"
            " (-1, 'LN_LOADING_SCREEN', '/Levels/loading', 'LP_ONE', 0, 0, 0, 0, -1)," +
            (withProgress ? " (100, 'LN_VOLCANO', '/Levels/v', 'LP_ONE', 3, 1, 4, 12500, -1),"
                            " (30100, 'LN_VOLCANO', '/Levels/mv', 'LP_MYSTERY', 1, 1, 1, 800, 3);"
                          : " (100, 'LN_VOLCANO', '/Levels/v', 'LP_ONE', 0, 0, 0, 0, -1),"
                            " (30100, 'LN_VOLCANO', '/Levels/mv', 'LP_MYSTERY', 0, 0, 0, 0, -1);") +
            "INSERT INTO Achievements (ID, PercentComplete) VALUES ('ACH_10_DAYS', " + (withProgress ? "100" : "0") +
            "), ('ACH_POISONWATER', " + (withProgress ? "40" : "0") +
            ");"
            "INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed) VALUES (3, " +
            p + ", " + p + "), (7, " + p +
            ", 0);"
            "INSERT INTO VexleyChallengeInfo (ID, Completed, LevelName) VALUES (2, " +
            p +
            ", '/Levels/v'), (5, 0, '/Levels/v');"
            "INSERT INTO FoodInfo (ID, Unlocked, HasViewed) VALUES (1, " +
            p + ", 0);";
        ASSERT_TRUE(mExample->exec(sql));
        ASSERT_TRUE(DatabaseManager::openDatabase(mExample->path(), PlayerDatabase::KEY));
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    }

    std::unique_ptr<Kestovar::Testing::TempDatabase> mExample;
};

// What the database of the example gives: the example's texts, with the
// untouched mystery pack among the packs.
const CloudTexts FROM_EXAMPLE_DATABASE = {"LP_BONUS:Up;LP_MYSTERY:up;LP_ONE:UP;",
                                          EXAMPLE.levels,
                                          EXAMPLE.achievements,
                                          EXAMPLE.collectibles,
                                          EXAMPLE.challenges,
                                          EXAMPLE.food};

TEST_F(ExampleDatabase, DatabaseProgressBecomesTheExampleTexts)
{
    open(true);
    EXPECT_TRUE(S::initAndMergeLocalInfo());
    EXPECT_EQ(CloudTexts::current(), FROM_EXAMPLE_DATABASE);
    // Nothing new the second time.
    EXPECT_FALSE(S::initAndMergeLocalLevelInfo());
    EXPECT_FALSE(S::initAndMergeLocalAchievementInfo());
}

TEST_F(ExampleDatabase, ExampleTextsRoundTripByteForByteAndReachTheDatabase)
{
    open(false);
    ASSERT_TRUE(EXAMPLE.merge());
    EXPECT_EQ(CloudTexts::current(), EXAMPLE);
    EXPECT_FALSE(EXAMPLE.merge()) << "a second identical merge finds nothing new";

    // The merge wrote the example's progress into the rows: read back from
    // the database alone, it gives the same texts.
    S::resetAll();
    S::initAndMergeLocalInfo();
    EXPECT_EQ(CloudTexts::current(), FROM_EXAMPLE_DATABASE);
    EXPECT_EQ(mExample->scalar("SELECT PercentComplete FROM Achievements WHERE ID='ACH_POISONWATER'"), "40.00000381");
    EXPECT_EQ(mExample->scalar("SELECT PercentComplete FROM Achievements WHERE ID='ACH_10_DAYS'"), "100.0");
}

TEST_F(ExampleDatabase, EmptyTextsAndMapsAreEmpty)
{
    open(false);
    EXPECT_FALSE(CloudTexts().merge());
    EXPECT_EQ(CloudTexts::current(), CloudTexts());
    EXPECT_EQ(mExample->scalar("SELECT group_concat(Stars || Unlocked) FROM LevelInfo"), "00,00,00");
}

class Serializer : public ProgressTest
{
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    }

    // Every table of the database as text, to tell whether anything changed.
    std::string dump() const
    {
        std::string all;
        for (const char* table : {"Settings", "PlayerData", "LevelInfo", "LevelPackInfo", "CollectibleInfo", "FoodInfo",
                                  "Achievements", "VexleyChallengeInfo", "MysteryChallengeInfo", "HubInfo"})
        {
            for (const auto& row : mDb->rows(std::string("SELECT * FROM ") + table))
            {
                for (const std::string& cell : row)
                {
                    all += cell + "|";
                }
                all += "\n";
            }
        }
        return all;
    }

    std::string level(const char* name, const char* pack) const
    {
        return mDb->scalar(std::string("SELECT Stars || ',' || Unlocked || ',' || TimesFinished || ',' || BestScore"
                                       " || ',' || CollectibleFound FROM LevelInfo WHERE Name='") +
                           name + "' AND PackName='" + pack + "'");
    }
};

TEST_F(Serializer, LevelKeys)
{
    struct Case
    {
        const char* key;
        const char* name;
        int mask;
    } cases[] = {
        {"LN_VOLCANO", "LN_VOLCANO", 14},
        {"_m_LN_VOLCANO", "LN_VOLCANO", 16},
        {"_m_", "_m_", 14},
        {"_m_X", "X", 16},
        {"m_LN", "m_LN", 14},
        {"", "", 14},
    };
    for (const Case& c : cases)
    {
        int mask = 0;
        EXPECT_EQ(S::decodeLevelAndStorylineBitmaskFromKey(c.key, mask), c.name) << c.key;
        EXPECT_EQ(mask, c.mask) << c.key;
    }
    EXPECT_EQ(S::levelAndStorylineToKey("LN_VOLCANO", 3), "_m_LN_VOLCANO");
    for (int storyline : {-1, 0, 1, 2})
    {
        EXPECT_EQ(S::levelAndStorylineToKey("LN_VOLCANO", storyline), "LN_VOLCANO");
    }
    EXPECT_EQ(S::getStorylineForPack("LP_MYSTERY"), 3);
    EXPECT_EQ(S::getStorylineForPack("LP_GONE"), -1);
}

TEST_F(Serializer, LevelRecordMerge)
{
    struct Case
    {
        S::LevelInfo map;
        S::LevelInfo incoming;
        bool changed;
        S::LevelInfo result;
    } cases[] = {
        // The higher stars, finishes and score; the unlocked flag raised.
        {{1, 0, 2, 100, -1}, {3, 1, 1, 300, -1}, true, {3, 1, 2, 300, -1}},
        {{3, 1, 5, 900, 2}, {1, 0, 2, 100, -1}, false, {3, 1, 5, 900, 2}},
        // A found collectible is kept; one is taken where none was.
        {{3, 0, 0, 0, -1}, {2, 0, 0, 0, 5}, true, {3, 0, 0, 0, 5}},
        {{3, 0, 0, 0, 3}, {2, 0, 0, 0, -1}, false, {3, 0, 0, 0, 3}},
        // Of two different found collectibles the lower id wins, whichever
        // side holds it.
        {{3, 0, 0, 0, 3}, {2, 0, 0, 0, 5}, false, {3, 0, 0, 0, 3}},
        {{3, 0, 0, 0, 5}, {2, 0, 0, 0, 3}, true, {3, 0, 0, 0, 3}},
        {{3, 0, 0, 0, 4}, {2, 0, 0, 0, 0}, true, {3, 0, 0, 0, 0}},
        // Unsigned comparison of the counts.
        {{0, 0, 7, 7, -1}, {0, 0, 4000000000u, 4000000000u, -1}, true, {0, 0, 4000000000u, 4000000000u, -1}},
    };
    for (const Case& c : cases)
    {
        S::LevelInfo info = c.map;
        const S::LevelInfo& in = c.incoming;
        EXPECT_EQ(info.merge(in.stars, in.unlocked, in.timesFinished, in.bestScore, in.collectibleFound), c.changed);
        EXPECT_EQ(info.stars, c.result.stars);
        EXPECT_EQ(info.unlocked, c.result.unlocked);
        EXPECT_EQ(info.timesFinished, c.result.timesFinished);
        EXPECT_EQ(info.bestScore, c.result.bestScore);
        EXPECT_EQ(info.collectibleFound, c.result.collectibleFound);
    }
}

TEST_F(Serializer, TextsAreParsedRecordByRecord)
{
    // Records are kept only for rows the database has: these are the keys
    // the texts below name.
    ASSERT_TRUE(mDb->exec("INSERT INTO CollectibleInfo (ID, Unlocked, Basename, HasViewed) VALUES "
                          "(8, 0, 'c8', 0), (9, 0, 'c9', 0), (12, 0, 'c12', 0), (16, 0, 'c16', 0)"));
    ASSERT_TRUE(mDb->exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName) "
                          "VALUES (9000, 'LN_FUTURE', '/Levels/future', 'LP_ONE')"));
    struct Case
    {
        const char* text;
        const char* serialized;
    } cases[] = {
        // Malformed records are skipped; a missing letter is neither flag.
        {"7:UV;;8:uV", "7:UV;8:uV;"},
        {"9:U;10:;x;11:U:V;12:uv", "9:Uv;12:uv;"},
        // Number keys: decimal, hexadecimal after 0x, octal after 0.
        {"0x10:UV;010:Uv;", "8:Uv;16:UV;"},
    };
    for (const Case& c : cases)
    {
        S::resetAll();
        S::deserializeAndMergeCollectibleInfo(c.text);
        EXPECT_EQ(S::serializeCollectibleInfo(), c.serialized) << c.text;
    }

    struct LevelCase
    {
        const char* text;
        const char* serialized;
    } levels[] = {
        // Fewer than five values: nothing but the key.
        {"LN_FUTURE:3;", "LN_FUTURE:0,u,0,0,-1;"},
        {"LN_FUTURE:2,Up,0x10,017,4;", "LN_FUTURE:2,U,16,15,4;"},
        {"LN_FUTURE:two,x,,9z,z;", "LN_FUTURE:0,u,0,9,0;"},
        {"LN_FUTURE:1,U,2,3,;", "LN_FUTURE:0,u,0,0,-1;"},
    };
    for (const LevelCase& c : levels)
    {
        S::resetAll();
        S::deserializeAndMergeLevelInfo(c.text);
        EXPECT_EQ(S::serializeLevelInfo(), c.serialized) << c.text;
    }
}

TEST_F(Serializer, PackRecordRaisesOnlyWhatIsNewAndWritesOnlyImprovements)
{
    S::initAndMergeLocalInfo();
    ASSERT_TRUE(mDb->exec("UPDATE LevelPackInfo SET HasPlayed=0 WHERE PackName='LP_BONUS'"));
    // LP_BONUS is unlocked and not played, in the map as in the database.
    EXPECT_TRUE(S::deserializeAndMergeLevelPackInfo("LP_BONUS:uP;"));
    EXPECT_EQ(mDb->scalar("SELECT Unlocked || HasPlayed FROM LevelPackInfo WHERE PackName='LP_BONUS'"), "11");
    EXPECT_NE(S::serializeLevelPackInfo().find("LP_BONUS:UP;"), std::string::npos);
    EXPECT_FALSE(S::deserializeAndMergeLevelPackInfo("LP_BONUS:uP;"));

    // A record never lowers a flag of the map or of the row.
    EXPECT_FALSE(S::deserializeAndMergeLevelPackInfo("LP_ONE:up;"));
    EXPECT_EQ(mDb->scalar("SELECT Unlocked || HasPlayed FROM LevelPackInfo WHERE PackName='LP_ONE'"), "11");

    // The map's record is written back even when the text brings nothing:
    // a row that fell behind the map catches up.
    ASSERT_TRUE(mDb->exec("UPDATE LevelPackInfo SET HasPlayed=0 WHERE PackName='LP_ONE'"));
    EXPECT_FALSE(S::deserializeAndMergeLevelPackInfo("LP_ONE:up;"));
    EXPECT_EQ(mDb->scalar("SELECT HasPlayed FROM LevelPackInfo WHERE PackName='LP_ONE'"), "1");
}

TEST_F(Serializer, LevelRecordsReachOnlyTheRowsOfTheirStorylines)
{
    S::initAndMergeLocalInfo();
    // The plain key updates the storyline-0 row, the "_m_" key the mystery row.
    EXPECT_TRUE(S::deserializeAndMergeLevelInfo("LN_VOLCANO:2,U,3,5000,-1;"));
    EXPECT_EQ(level("LN_VOLCANO", "LP_ONE"), "2,1,3,5000,-1");
    EXPECT_EQ(level("LN_VOLCANO", "LP_MYSTERY"), "0,0,0,0,-1");
    EXPECT_TRUE(S::deserializeAndMergeLevelInfo("_m_LN_VOLCANO:1,U,1,800,0;"));
    EXPECT_EQ(level("LN_VOLCANO", "LP_MYSTERY"), "1,1,1,800,0");
    EXPECT_EQ(level("LN_VOLCANO", "LP_ONE"), "2,1,3,5000,-1");

    // Lower values change neither the map nor the row; a found collectible
    // is not replaced.
    EXPECT_FALSE(S::deserializeAndMergeLevelInfo("LN_VOLCANO:1,u,1,10,-1;_m_LN_VOLCANO:0,u,0,0,7;"));
    EXPECT_EQ(level("LN_VOLCANO", "LP_ONE"), "2,1,3,5000,-1");
    EXPECT_EQ(level("LN_VOLCANO", "LP_MYSTERY"), "1,1,1,800,0");

    // "LN_VOLCANO:2,u,0,0,5" against stars 3: only the collectible changes.
    EXPECT_TRUE(S::deserializeAndMergeLevelInfo("LN_FIRST_DIG:2,u,0,0,5;"));
    EXPECT_EQ(level("LN_FIRST_DIG", "LP_ONE"), "3,1,2,1200,5");
}

// An unavailable level stays closed, but a better result for it is kept.
TEST_F(Serializer, UnavailableLevelKeepsItsBetterResultButStaysClosed)
{
    S::initAndMergeLocalInfo();
    EXPECT_TRUE(S::deserializeAndMergeLevelInfo("LN_LAVA_LAKE:3,U,2,4000,4;"));
    EXPECT_EQ(level("LN_LAVA_LAKE", "LP_TWO"), "3,0,2,4000,4");
    // Once available, the next merge opens it.
    ASSERT_TRUE(mDb->exec("UPDATE LevelInfo SET Available=1 WHERE Name='LN_LAVA_LAKE'"));
    EXPECT_FALSE(S::deserializeAndMergeLevelInfo("LN_LAVA_LAKE:3,U,2,4000,4;"));
    EXPECT_EQ(level("LN_LAVA_LAKE", "LP_TWO"), "3,1,2,4000,4");
}

TEST_F(Serializer, AchievementRecordsRaiseThePercentageAndReportIt)
{
    ASSERT_TRUE(mDb->exec("UPDATE Achievements SET PercentComplete=40 WHERE ID='ACH_10_DAYS';"
                          "UPDATE Achievements SET PercentComplete=100 WHERE ID='ACH_OCD'"));
    AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    S::initAndMergeLocalInfo();
    EXPECT_NE(S::serializeAchievementInfo().find("ACH_10_DAYS:102;"), std::string::npos);

    EXPECT_TRUE(S::deserializeAndMergeAchievementInfo("ACH_10_DAYS:255;ACH_OCD:255;ACH_UNKNOWN:200;"));
    // 255 is 100 percent, never more.
    EXPECT_EQ(mDb->scalar("SELECT PercentComplete FROM Achievements WHERE ID='ACH_10_DAYS'"), "100.0");
    const auto reports = mMessages->withId(Message_AchievementUnlocked::kMessageId);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].properties[Message_AchievementUnlocked::kPropAchievementIdentifier].asString(), "ACH_10_DAYS");
    EXPECT_FLOAT_EQ(reports[0].properties[Message_AchievementUnlocked::kPropAchievementPercent].asFloat(), 100.0f);
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM Achievements WHERE ID='ACH_UNKNOWN'"), "0");
}

TEST_F(Serializer, ChallengeCollectibleAndFoodRecords)
{
    S::initAndMergeLocalInfo();
    EXPECT_TRUE(S::deserializeAndMergeVexleyChallengeInfo("1:C;2:c;99:C;"));
    EXPECT_EQ(mDb->scalar("SELECT group_concat(ID || '=' || Completed) FROM VexleyChallengeInfo"), "1=1,2=1,5=0");
    EXPECT_TRUE(S::deserializeAndMergeCollectibleInfo("0:uV;3:UV;"));
    EXPECT_EQ(mDb->scalar("SELECT group_concat(ID || Unlocked || HasViewed) FROM CollectibleInfo"),
              "001,111,200,311,700");
    EXPECT_EQ(mDb->scalar("SELECT group_concat(Unlocked || HasViewed) FROM FoodInfo"), "00,00,11");
    EXPECT_TRUE(S::deserializeAndMergeVexleyFoodInfo("1:UV;"));
    EXPECT_EQ(mDb->scalar("SELECT group_concat(Unlocked || HasViewed) FROM FoodInfo"), "00,11,11");
    // Challenge 99 has no row: it is left out.
    EXPECT_EQ(S::serializeVexleyChallengeInfo(), "1:C;2:C;5:c;");
}

// CloudTexts from the cloud are outside input: keys that cannot name a row never
// reach the database or the maps, and values are held to their ranges.
TEST_F(Serializer, HostileCloudTextsChangeNoRow)
{
    S::initAndMergeLocalInfo();
    const CloudTexts before = CloudTexts::current();
    const std::string rows = dump();
    const CloudTexts hostile = {"x' OR '1'='1:UP;LP_TWO' --:UP;\x01:UP;",
                                "LN_MUD_RUN' OR '1'='1:3,U,9,99999,2;' OR 1=1 --:3,U,9,9,9;",
                                "ACH_10_DAYS' OR '1'='1:255;",
                                "1 OR 1=1:UV;-1:UV;4294967296:UV;7abc:UV;",
                                "0x:C;5;DELETE FROM LevelInfo:C;",
                                "':UV;"};
    EXPECT_FALSE(hostile.merge());
    EXPECT_EQ(dump(), rows);
    EXPECT_EQ(CloudTexts::current(), before);
}

// A field outside what its column holds refuses the record with an error
// line; stars above 3 count as 3.
TEST_F(Serializer, RemoteValuesOutsideTheirColumnsAreRefused)
{
    S::initAndMergeLocalInfo();
    struct Case
    {
        const char* record;
        const char* row; // LN_MUD_RUN of LP_TWO after the merge
        bool refused;
    } cases[] = {
        {"LN_MUD_RUN:255,U,4294967296,4294967296,-1;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:1,U,2147483648,5,-1;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:1,U,5,99999999999999999999,-1;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:1,U,-5,7,-1;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:1,U,5,-7,-1;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:1,U,5,7,-9;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:1,U,5,7,3000000000;", "0,0,0,0,-1", true},
        {"LN_MUD_RUN:255,U,2147483647,2147483647,2147483647;", "3,1,2147483647,2147483647,2147483647", false},
        {"LN_MUD_RUN:-3,u,0,0,-1;", "0,0,0,0,-1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        S::resetAll();
        ASSERT_TRUE(mDb->exec("UPDATE LevelInfo SET Stars=0, Unlocked=0, TimesFinished=0, BestScore=0,"
                              " CollectibleFound=-1 WHERE Name='LN_MUD_RUN'"));
        const std::string errors = errorsLoggedBy([&] { S::deserializeAndMergeLevelInfo(c.record); });
        EXPECT_EQ(level("LN_MUD_RUN", "LP_TWO"), c.row);
        EXPECT_EQ(S::mLevelInfo.count("LN_MUD_RUN"), c.refused ? 0u : 1u);
        EXPECT_EQ(occurrences(errors, "LN_MUD_RUN"), c.refused ? 1u : 0u) << errors;
    }

    S::resetAll();
    const std::string errors = errorsLoggedBy(
        [] { EXPECT_TRUE(S::deserializeAndMergeAchievementInfo("ACH_OCD:300;ACH_WHO:-4;ACH_10_DAYS:200;")); });
    EXPECT_EQ(S::serializeAchievementInfo(), "ACH_10_DAYS:200;");
    EXPECT_EQ(occurrences(errors, "ACH_OCD"), 1u) << errors;
    EXPECT_EQ(occurrences(errors, "ACH_WHO"), 1u) << errors;
}

// A level, pack or achievement the database does not know (another
// installation's, or a name made up) is left out: it changes no row, is not
// kept in the maps and so is not written back to the cloud again and again.
TEST_F(Serializer, UnknownKeysAreLeftOut)
{
    S::initAndMergeLocalInfo();
    const std::string rows = dump();
    const CloudTexts before = CloudTexts::current();
    EXPECT_FALSE(S::deserializeAndMergeLevelInfo("LN_FROM_A_NEWER_GAME:2,U,1,10,-1;"));
    EXPECT_FALSE(S::deserializeAndMergeLevelPackInfo("LP_NEWER:UP;"));
    EXPECT_FALSE(S::deserializeAndMergeAchievementInfo("ACH_NEWER:255;"));
    EXPECT_FALSE(S::deserializeAndMergeCollectibleInfo("4000:UV;"));
    EXPECT_EQ(dump(), rows);
    EXPECT_EQ(CloudTexts::current(), before);
    // Nor does the store's own merge of two texts keep them.
    EXPECT_EQ(S::mergeCloudTexts(S::CLOUD_LEVEL_PACK_INFO, "LP_NEWER:UP;", "LP_NEWEST:uP;"), "");
}

} // namespace
