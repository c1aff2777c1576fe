// The sibling game's progress in the cloud store: the question asked once,
// merges that raise the database and are sent back, another device's
// records and ours converging, and clearing.

#include "ZorritFixture.h"

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Screens/ScreenIds.h"

#include "Screens/ScreenManager.h"
#include "support/host/CloudStores.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestovar;
using Zorrit::CloudProgressSync;
using Zorrit::GameSettings;
using S = Zorrit::PlayerDataSerializer;

namespace ZorritTest
{
namespace
{

class SiblingCloudSync : public ZorritProgressTest, protected Kestovar::Testing::CloudStores
{
protected:
    void SetUp() override
    {
        ZorritProgressTest::SetUp();
        S::resetAll();
        openStores();
        mSync = std::make_unique<CloudProgressSync>(mStore.get());
        mSync->mGameHasLoaded = true;
    }

    void TearDown() override
    {
        mSync.reset();
        S::resetAll();
        ZorritProgressTest::TearDown();
    }

    std::unique_ptr<CloudProgressSync> mSync;
};

TEST_F(SiblingCloudSync, WithSyncOffThePlayerIsAskedOnceAndNeverDuringATransition)
{
    loadTexts("CLOUD_SYNC_PROMPT_HEADER\tSync?\nCLOUD_SYNC_PROMPT_BODY\tEverywhere\n");
    mSync->getRemotePlayerData();
    EXPECT_TRUE(queueSummary().empty()) << "nothing stored: nobody is asked";

    remoteWrites("AchievementInfo", "A_1:255;");
    ScreenManager::commitScreenChanges(7, 1.0f);
    mSync->poll(); // the change notification reads the store
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync()) << "not during a transition";
    ScreenManager::reset();
    ScreenManager::mFlushMethod = SCM_Deferred;
    clearQueue();

    mSync->getRemotePlayerData();
    const PropertyList* dialogue = pushedProperties(Zorrit::SID_Dialogue);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ((*dialogue)["DialogueType"].asInt(), 1);
    EXPECT_EQ((*dialogue)["Header"].asString(), "Sync?");
    EXPECT_EQ((*dialogue)["Body"].asString(), "Everywhere");
    EXPECT_EQ((*dialogue)["ID"].asInt(), 16);
    EXPECT_TRUE(GameSettings::hasPromptedForCloudSync());

    clearQueue();
    mSync->getRemotePlayerData();
    EXPECT_EQ(pushedProperties(Zorrit::SID_Dialogue), nullptr);
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(S::mAchievementInfo.empty()) << "nothing merged with sync off";
}

TEST_F(SiblingCloudSync, AnotherDevicesProgressAndOursConvergeInTheStoreAndTheDatabase)
{
    GameSettings::setCloudSyncSetting(true);
    ASSERT_TRUE(GameSettings::getCloudSyncSetting());
    // Ours: A1 with 3 stars. Theirs: B1 with 3 stars and 9 finishes, a pack
    // unlocked, a collectible found.
    remoteWrites("LevelInfo", "B1:3,U,9,5000,C2_3;");
    remoteWrites("LevelPackInfo", "P_EMPTY:UP;");
    remoteWrites("CollectibleInfo", "C2_3:Uv;");
    writes();

    mSync->initLocalPlayerData();
    mSync->poll(); // the change notification reads, merges and sends back
    EXPECT_EQ(scalar("SELECT Stars || ',' || TimesFinished || ',' || BestScore || ',' || CollectibleFound"
                     " FROM LevelInfo WHERE Name='B1'"),
              "3,9,5000,C2_3");
    EXPECT_EQ(scalar("SELECT Unlocked FROM CollectibleInfo WHERE BaseName='C2_3'"), "1");
    // The merged progress went back: the store now holds ours as well.
    EXPECT_EQ(writes(), 1);
    const std::string levels = stored("LevelInfo");
    EXPECT_EQ(levels, S::serializeLevelInfo());
    EXPECT_NE(levels.find("A1:3,U,"), std::string::npos);
    EXPECT_NE(levels.find("B1:3,U,9,5000,C2_3;"), std::string::npos);

    // The same records again change nothing and write nothing.
    mSync->getRemotePlayerData();
    EXPECT_EQ(writes(), 0);

    // Another device writes over the records with less: ours notices the
    // store lacks our progress and writes it back.
    remoteWrites("LevelInfo", "B1:1,u,2,10,;");
    writes();
    mSync->poll();
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(stored("LevelInfo"), S::serializeLevelInfo());
    EXPECT_NE(stored("LevelInfo").find("B1:3,U,9,5000,C2_3;"), std::string::npos);
    EXPECT_EQ(scalar("SELECT TimesFinished FROM LevelInfo WHERE Name='B1'"), "9");
}

TEST_F(SiblingCloudSync, ClearingWritesFourEmptyRecords)
{
    GameSettings::setCloudSyncSetting(true);
    mSync->initLocalPlayerData();
    mSync->sendPlayerDataToCloud();
    ASSERT_NE(stored("LevelInfo"), "");
    mSync->clearCloudData();
    for (const char* key : CloudProgressSync::KEYS)
    {
        EXPECT_EQ(stored(key), "") << key;
    }
}

} // namespace
} // namespace ZorritTest
