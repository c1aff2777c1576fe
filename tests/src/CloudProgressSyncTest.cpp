// When progress is read from, merged with and written to the cloud store,
// and the one-time question whether to sync.

#include "ProgressFixture.h"

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"

#include "support/host/CloudStores.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

class CloudSync : public ProgressTest, protected Kestovar::Testing::CloudStores
{
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        openStores();
        mSync = std::make_unique<CloudProgressSync>(mStore.get());
        mSync->mGameHasLoaded = true;
    }

    void TearDown() override
    {
        mSync.reset();
        ProgressTest::TearDown();
    }

    std::unique_ptr<CloudProgressSync> mSync;
};

TEST_F(CloudSync, WithSyncOffThePlayerIsAskedOnceWhenTheCloudHasProgress)
{
    loadTexts("CLOUD_SYNC_PROMPT_HEADER\tSync?\nCLOUD_SYNC_PROMPT_BODY\tKeep progress on all devices\n");
    // Nothing in the cloud: nobody is asked.
    mSync->getRemotePlayerData();
    EXPECT_TRUE(queued().empty());

    remoteWrites("LevelInfo", "");
    // While a transition runs the question waits for the next read.
    ScreenManager::commitScreenChanges(7, 1.0f);
    mSync->poll();
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync());
    ScreenManager::reset();
    ScreenManager::mFlushMethod = SCM_Deferred;

    mSync->getRemotePlayerData();
    ASSERT_EQ(queueSummary(), (std::vector<std::string>{"push 13"}));
    const PropertyList& dialogue = queued()[0].properties;
    EXPECT_EQ(dialogue["DialogueType"].asInt(), 1);
    EXPECT_EQ(dialogue["Header"].asString(), "Sync?");
    EXPECT_EQ(dialogue["Body"].asString(), "Keep progress on all devices");
    EXPECT_EQ(dialogue["ID"].asInt(), CloudProgressSync::PROMPT_DIALOGUE_ID);
    EXPECT_EQ(ScreenManager::mFlushMethod, SCM_Immediate);
    EXPECT_TRUE(GameSettings::hasPromptedForCloudSync());

    clearScreenQueue();
    mSync->getRemotePlayerData();
    EXPECT_TRUE(queued().empty());
    // Nothing was merged or written with sync off.
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(PlayerDataSerializer::mLevelInfo.empty());
}

TEST_F(CloudSync, WithSyncOnOnlyImprovementsOrMissingProgressCauseAWrite)
{
    GameSettings::setCloudSyncSetting(true);
    mSync->initLocalPlayerData();
    mSync->updateLocalPlayerDataAndSendToCloud();
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(stored("LevelInfo"), PlayerDataSerializer::serializeLevelInfo());

    // The cloud holds just what we hold: nothing is written.
    mSync->getRemotePlayerData();
    EXPECT_EQ(writes(), 0);

    // An improvement from another device is merged and the merged progress
    // written back once.
    remoteWrites("LevelInfo", stored("LevelInfo") + "LN_MUD_RUN:3,U,1,777,-1;");
    writes();
    mSync->poll();
    EXPECT_EQ(mDb->scalar("SELECT Stars || BestScore FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "3777");
    EXPECT_EQ(writes(), 1);
    mSync->poll();
    EXPECT_EQ(writes(), 0);

    // Another device wrote over our progress with less: ours goes back.
    remoteWrites("CollectibleInfo", "");
    writes();
    mSync->poll();
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(stored("CollectibleInfo"), "0:uv;1:UV;2:uv;3:Uv;7:uv;");
}

// This device saves a win before it has polled since another device saved
// one: the save merges with the other's record under the store's lock, and
// this device then hears of the other's win.
TEST_F(CloudSync, ASaveKeepsWhatAnotherDeviceWroteSinceTheLastPoll)
{
    // The levels the other device wins (a record is kept only for a level
    // the database has).
    ASSERT_TRUE(mDb->exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES "
                          "(9000, 'LN_ELSEWHERE_0', '/Levels/e0', 'LP_ONE'), "
                          "(9001, 'LN_ELSEWHERE_1', '/Levels/e1', 'LP_ONE'), "
                          "(9002, 'LN_ELSEWHERE_2', '/Levels/e2', 'LP_ONE')"));
    GameSettings::setCloudSyncSetting(true);
    mSync->initLocalPlayerData();
    mSync->updateLocalPlayerDataAndSendToCloud();
    for (int i = 0; i < 3; ++i)
    {
        const std::string theirs = "LN_ELSEWHERE_" + std::to_string(i) + ":3,U,1,50" + std::to_string(i) + ",-1;";
        remoteWrites("LevelInfo", stored("LevelInfo") + theirs);
        ASSERT_TRUE(mDb->exec("UPDATE LevelInfo SET Stars=2, Unlocked=1, TimesFinished=" + std::to_string(i + 1) +
                              ", BestScore=300 WHERE Name='LN_MUD_RUN'"));
        mSync->updateLocalPlayerDataAndSendToCloud();
        const std::string levels = stored("LevelInfo");
        EXPECT_NE(levels.find(theirs), std::string::npos) << levels;
        EXPECT_NE(levels.find("LN_MUD_RUN:2,U," + std::to_string(i + 1) + ",300,"), std::string::npos) << levels;
    }
    mSync->poll();
    EXPECT_EQ(PlayerDataSerializer::serializeLevelInfo(), stored("LevelInfo"));
}

TEST_F(CloudSync, NotificationsWaitForTheGameToLoad)
{
    GameSettings::setCloudSyncSetting(true);
    mSync->mGameHasLoaded = false;
    remoteWrites("LevelInfo", "LN_MUD_RUN:2,U,1,10,-1;");
    mSync->poll();
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "0");
    mSync->mGameHasLoaded = true;
    mSync->getRemotePlayerData();
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "2");
}

TEST_F(CloudSync, NothingMovesWhileTheSiblingGameRunsButClearingStillClears)
{
    GameSettings::setCloudSyncSetting(true);
    remoteWrites("LevelInfo", "LN_MUD_RUN:2,U,1,10,-1;");
    writes();
    mSync->mSiblingGameActive = true;
    mSync->poll();
    mSync->initLocalPlayerData();
    mSync->updateLocalPlayerDataAndSendToCloud();
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "0");
    EXPECT_TRUE(PlayerDataSerializer::mLevelInfo.empty());
    EXPECT_EQ(writes(), 0);

    mSync->clearCloudData();
    EXPECT_EQ(writes(), 1);
    for (const char* key : CloudProgressSync::KEYS)
    {
        EXPECT_EQ(stored(key), "") << key;
    }
}

TEST_F(CloudSync, WithoutAStoreOnlyTheLocalStepsRun)
{
    CloudProgressSync offline(nullptr);
    GameSettings::setCloudSyncSetting(true);
    EXPECT_FALSE(offline.isAvailable());
    offline.updateLocalPlayerDataAndSendToCloud();
    EXPECT_FALSE(PlayerDataSerializer::mLevelInfo.empty());
    offline.getRemotePlayerData();
    offline.clearCloudData();
    offline.poll();
    EXPECT_FALSE(PlayerDataSerializer::mLevelInfo.empty());
    EXPECT_EQ(writes(), 0);
}

} // namespace
