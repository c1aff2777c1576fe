// The sibling progress serializer: the four record texts written from the
// database, cloud texts merged back field by field into the maps and the
// rows, and the merge's properties (never lowering, idempotent, the same
// whatever the order of two texts).

#include "ZorritFixture.h"

#include "Progress/PlayerDataSerializer.h"
#include "Progress/SiblingDatabase.h"

#include "Achievements/AchievementManager.h"
#include "Achievements/Message_AchievementUnlocked.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Kestovar;
using S = Zorrit::PlayerDataSerializer;

namespace ZorritTest
{
namespace
{

class Serializer : public ZorritProgressTest
{
protected:
    void SetUp() override
    {
        ZorritProgressTest::SetUp();
        S::resetAll();
        // A small world of its own: two packs, two levels, two achievements
        // and two collectibles.
        ASSERT_TRUE(exec("DELETE FROM LevelPackInfo; DELETE FROM LevelInfo; DELETE FROM CollectibleInfo;"
                         "DELETE FROM Achievements;"
                         "INSERT INTO LevelPackInfo (ID, Storyline, PackName, IsLevelPack, Unlocked) VALUES"
                         " (1, 1000, 'LP_1', 1, 1), (2, 1000, 'LP_2', 1, 0);"
                         "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesFinished,"
                         " BestScore, CollectibleFound) VALUES"
                         " (1, 'L1_2', '/L/1', 'LP_1', 3, 1, 4, 2600, ''),"
                         " (2, 'L2_1', '/L/2', 'LP_2', 0, 0, 0, 0, '');"
                         "INSERT INTO Achievements (ID, PercentComplete) VALUES ('A_7', 40), ('A_8', 100);"
                         "INSERT INTO CollectibleInfo (ID, Type, BaseName, Unlocked, HasViewed) VALUES"
                         " (1, 0, 'sock', 1, 0), (2, 0, 'hat', 0, 0);"));
        AchievementManager::getInstancePtr()->loadAchievements(Zorrit::SiblingDatabase::KEY, "Achievements");
    }

    void TearDown() override
    {
        S::resetAll();
        ZorritProgressTest::TearDown();
    }

    std::vector<std::string> texts() const
    {
        return {S::serializeLevelPackInfo(), S::serializeLevelInfo(), S::serializeAchievementInfo(),
                S::serializeCollectibleInfo()};
    }

    // Every column the merge may write, as one text per table (achievements
    // as their progress bytes).
    std::string rows() const
    {
        return scalar("SELECT group_concat(PackName || '=' || Unlocked, ' ') FROM LevelPackInfo") + "|" +
               scalar("SELECT group_concat(Name || '=' || Stars || ',' || Unlocked || ',' || TimesFinished || ',' ||"
                      " BestScore || ',' || CollectibleFound, ' ') FROM LevelInfo") +
               "|" +
               scalar("SELECT group_concat(ID || '=' || CAST(round(PercentComplete * 2.55) AS INTEGER), ' ')"
                      " FROM Achievements") +
               "|" + scalar("SELECT group_concat(BaseName || '=' || Unlocked || HasViewed, ' ') FROM CollectibleInfo") +
               "|" + scalar("SELECT COUNT(*) FROM LevelInfo");
    }
};

TEST_F(Serializer, TheDatabaseWritesTheFourRecordTexts)
{
    ASSERT_TRUE(exec("UPDATE LevelInfo SET CollectibleFound='sock' WHERE Name='L1_2'"));
    EXPECT_TRUE(S::initAndMergeLocalInfo());
    EXPECT_EQ(texts(), (std::vector<std::string>{"LP_1:Up;LP_2:up;", "L1_2:3,U,4,2600,sock;L2_1:0,u,0,0,;",
                                                 "A_7:102;A_8:255;", "hat:uv;sock:Uv;"}));
    // Loading the same rows again changes nothing.
    EXPECT_FALSE(S::initAndMergeLocalLevelPackInfo());
    EXPECT_FALSE(S::initAndMergeLocalLevelInfo());
    EXPECT_FALSE(S::initAndMergeLocalAchievementInfo());
    EXPECT_FALSE(S::initAndMergeLocalCollectibleInfo());

    S::resetAll();
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(Serializer, RemoteRecordsOnlyRaiseStoredValues)
{
    S::initAndMergeLocalInfo();
    const std::string before = rows();
    const struct
    {
        const char* name;
        std::string packs, levels, achievements, collectibles;
        bool changed;
        // The map record that results, and the rows afterwards.
        std::string text;
        std::string after;
    } cases[] = {
        {"nothing", "", "", "", "", false, "", before},
        {"a played flag the database has no column for", "LP_2:uP;", "", "", "", true, "LP_2:uP;", before},
        {"a lower level record raises only the finishes", "", "L1_2:1,u,9,100,;", "", "", true, "L1_2:3,U,9,2600,;",
         "LP_1=1 LP_2=0|L1_2=3,1,9,2600, L2_1=0,0,0,0,|A_7=102 A_8=255|sock=10 hat=00|2"},
        {"three fields merge as zeros", "", "L2_1:3,U,7;", "", "", false, "L2_1:0,u,0,0,;", before},
        {"a complete achievement against 40 per cent", "", "", "A_7:255;", "", true, "A_7:255;",
         "LP_1=1 LP_2=0|L1_2=3,1,4,2600, L2_1=0,0,0,0,|A_7=255 A_8=255|sock=10 hat=00|2"},
        {"254 against a complete one", "", "", "A_8:254;", "", false, "A_8:255;", before},
        {"a found collectible and an unlocked pack", "LP_2:Up;", "L2_1:2,U,1,500,hat;", "", "hat:UV;", true,
         "L2_1:2,U,1,500,hat;", "LP_1=1 LP_2=1|L1_2=3,1,4,2600, L2_1=2,1,1,500,hat|A_7=102 A_8=255|sock=10 hat=11|2"},
        {"keys without rows are left out", "LP_9:UP;", "L9_9:3,U,1,1,;", "A_99:255;", "cap:UV;", false, "", before},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the stored rows.
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=(PackName='LP_1');"
                         "UPDATE LevelInfo SET Stars=3, Unlocked=1, TimesFinished=4, BestScore=2600,"
                         " CollectibleFound='' WHERE Name='L1_2';"
                         "UPDATE LevelInfo SET Stars=0, Unlocked=0, TimesFinished=0, BestScore=0,"
                         " CollectibleFound='' WHERE Name='L2_1';"
                         "UPDATE Achievements SET PercentComplete=(CASE ID WHEN 'A_7' THEN 40 ELSE 100 END);"
                         "UPDATE CollectibleInfo SET Unlocked=(BaseName='sock'), HasViewed=0;"));
        S::resetAll();
        S::initAndMergeLocalInfo();
        EXPECT_EQ(S::mergeRemoteInfo(c.packs, c.levels, c.achievements, c.collectibles), c.changed);
        if (!c.text.empty())
        {
            const std::string all = S::serializeLevelPackInfo() + S::serializeLevelInfo() +
                                    S::serializeAchievementInfo() + S::serializeCollectibleInfo();
            EXPECT_NE(all.find(c.text), std::string::npos) << all;
        }
        EXPECT_EQ(rows(), c.after);
        // Nothing the database does not know is kept to go back to the cloud.
        const std::string all = S::serializeLevelPackInfo() + S::serializeLevelInfo() + S::serializeAchievementInfo() +
                                S::serializeCollectibleInfo();
        for (const char* unknown : {"LP_9", "L9_9", "A_99", "cap"})
        {
            EXPECT_EQ(all.find(unknown), std::string::npos) << all;
        }
    }
}

// The maps hold the best of everything seen since they were last emptied,
// the database what the player has now. A cloud record that raises nothing
// writes nothing; one that raises a field writes that field as it came,
// never the map's older best: progress the player reset stays reset.
TEST_F(Serializer, OnlyWhatACloudRecordRaisesIsWrittenAsItCame)
{
    S::initAndMergeLocalInfo();
    // The player resets the level, its pack, the achievement and the
    // collectible; the maps still hold them.
    ASSERT_TRUE(exec("UPDATE LevelInfo SET Stars=0, Unlocked=0, TimesFinished=0, BestScore=0 WHERE Name='L1_2';"
                     "UPDATE LevelPackInfo SET Unlocked=0 WHERE PackName='LP_1';"
                     "UPDATE Achievements SET PercentComplete=0 WHERE ID='A_8';"
                     "UPDATE CollectibleInfo SET Unlocked=0 WHERE BaseName='sock';"));
    const std::string reset = rows();
    EXPECT_FALSE(S::mergeRemoteInfo("LP_1:up;", "L1_2:0,u,0,0,;", "A_8:0;", "sock:uv;"));
    EXPECT_EQ(rows(), reset);
    // More finishes than the map knows: the record reaches the row as it
    // came (one star, 100 points), not the map's three stars and 2600.
    EXPECT_TRUE(S::deserializeAndMergeLevelInfo("L1_2:1,u,7,100,;"));
    EXPECT_EQ(scalar("SELECT Stars || ',' || Unlocked || ',' || TimesFinished || ',' || BestScore FROM LevelInfo"
                     " WHERE Name='L1_2'"),
              "1,0,7,100");
}

TEST_F(Serializer, ACompleteAchievementFromTheCloudIsReportedOnceAsComplete)
{
    S::initAndMergeLocalInfo();
    mMessages->sent.clear();
    EXPECT_TRUE(S::deserializeAndMergeAchievementInfo("A_7:255;"));
    EXPECT_FALSE(S::deserializeAndMergeAchievementInfo("A_7:255;"));
    EXPECT_EQ(scalar("SELECT PercentComplete FROM Achievements WHERE ID='A_7'"), "100.0");
    const auto reports = mMessages->withId(Message_AchievementUnlocked::kMessageId);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].properties[Message_AchievementUnlocked::kPropAchievementIdentifier].asString(), "A_7");
    EXPECT_FLOAT_EQ(reports[0].properties[Message_AchievementUnlocked::kPropAchievementPercent].asFloat(), 100.0f);

    // 100 per cent and 255 map onto each other, and every byte survives the
    // trip through the stored percentage.
    EXPECT_EQ(S::percentToProgress(100.0), 255);
    EXPECT_EQ(S::percentToProgress(40.0), 102);
    for (int progress = 0; progress <= 255; ++progress)
    {
        EXPECT_EQ(S::percentToProgress(static_cast<float>(S::progressToPercent(static_cast<uint8_t>(progress)))),
                  progress);
    }
}

TEST_F(Serializer, HostileOrBrokenRecordsChangeNoRow)
{
    S::initAndMergeLocalInfo();
    const std::string before = rows();
    const std::vector<std::string> stored = texts();
    const struct
    {
        const char* packs;
        const char* levels;
        const char* achievements;
        const char* collectibles;
    } cases[] = {
        {"LP_2' OR '1'='1:UP;", "L2_1' OR '1'='1:3,U,9,9,;", "A_7' OR '1'='1:255;", "hat' OR '1'='1:UV;"},
        {"LP_2:U:P;", "L2_1:3,U,-1,5,;", "A_7:256;", "hat;UV;"},
        {":UP;", "L2_1:3,U,5,99999999999,;", "A_7:-1;", ":UV;"},
        {"", "L2_1:3,U,5,5,it's;", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levels);
        EXPECT_FALSE(S::mergeRemoteInfo(c.packs, c.levels, c.achievements, c.collectibles));
        EXPECT_EQ(rows(), before);
    }
    EXPECT_EQ(texts(), stored);
}

// Random level records over a few keys, some of them malformed.
std::string randomLevels(std::mt19937& random)
{
    static const char* const keys[] = {"L1_2", "L2_1", "L9_9"};
    // Two different names for one level's collectible must merge to the
    // same one whatever the order.
    static const char* const collectibles[] = {"sock", "hat", "", ""};
    std::string text;
    const int count = std::uniform_int_distribution<int>(0, 4)(random);
    for (int i = 0; i < count; ++i)
    {
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        text += std::string(keys[pick(0, 2)]) + ":" + std::to_string(pick(0, 3)) + "," + (pick(0, 1) ? "U" : "u") +
                "," + std::to_string(pick(0, 20)) + "," + std::to_string(pick(0, 5000)) + "," +
                collectibles[pick(0, 3)] + ";";
    }
    return text;
}

TEST_F(Serializer, MergingIsIdempotentNeverLowersAndIgnoresOrder)
{
    std::mt19937 random(20261215);
    const std::string stored = rows();
    for (int round = 0; round < 40; ++round)
    {
        const std::string first = randomLevels(random);
        const std::string second = randomLevels(random);
        const std::string packs = std::string("LP_2:") + (round % 2 ? "Up;" : "uP;");
        const std::string achievements = "A_7:" + std::to_string(round * 6) + ";";
        SCOPED_TRACE(first + " / " + second);
        // The store's own merge of two texts agrees whatever their order.
        EXPECT_EQ(S::mergeCloudTexts(S::CLOUD_LEVEL_INFO, first, second),
                  S::mergeCloudTexts(S::CLOUD_LEVEL_INFO, second, first));

        std::vector<std::string> outcomes;
        for (const bool swapped : {false, true})
        {
            ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=(PackName='LP_1');"
                             "UPDATE LevelInfo SET Stars=3, Unlocked=1, TimesFinished=4, BestScore=2600,"
                             " CollectibleFound='' WHERE Name='L1_2';"
                             "UPDATE LevelInfo SET Stars=0, Unlocked=0, TimesFinished=0, BestScore=0,"
                             " CollectibleFound='' WHERE Name='L2_1';"
                             "UPDATE Achievements SET PercentComplete=(CASE ID WHEN 'A_7' THEN 40 ELSE 100 END);"));
            ASSERT_EQ(rows(), stored);
            S::resetAll();
            S::initAndMergeLocalInfo();
            const std::string a = swapped ? second : first;
            const std::string b = swapped ? first : second;
            S::mergeRemoteInfo(packs, a, achievements, "");
            S::mergeRemoteInfo(packs, b, achievements, "");
            // The same texts again report no change and write nothing.
            EXPECT_FALSE(S::mergeRemoteInfo(packs, b, achievements, ""));
            EXPECT_FALSE(S::mergeRemoteInfo(packs, a, achievements, ""));
            outcomes.push_back(rows() + "#" + S::serializeLevelInfo() + S::serializeLevelPackInfo() +
                               S::serializeAchievementInfo());

            // Nothing stored went down: L1_2 keeps at least 3 stars,
            // 4 finishes and 2600.
            EXPECT_GE(std::stoi(scalar("SELECT Stars FROM LevelInfo WHERE Name='L1_2'")), 3);
            EXPECT_GE(std::stoi(scalar("SELECT TimesFinished FROM LevelInfo WHERE Name='L1_2'")), 4);
            EXPECT_GE(std::stoi(scalar("SELECT BestScore FROM LevelInfo WHERE Name='L1_2'")), 2600);
            EXPECT_GE(std::stod(scalar("SELECT PercentComplete FROM Achievements WHERE ID='A_7'")), 40.0);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM LevelInfo"), "2");
        }
        EXPECT_EQ(outcomes[0], outcomes[1]);
    }
}

} // namespace
} // namespace ZorritTest
