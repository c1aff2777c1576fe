// Cloud progress as the shell runs it: the store exists only with a cloud
// folder; the boot's message 41, the prompt's answer, the settings' fetch,
// the clear, the life cycle's push and pull, and the change notifications,
// which are heard only while the application is active. Another store on the
// same folder stands for another device and counts the writes.

#include "ShellTestSupport.h"

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Screens/PlatformMessages.h"

#include "CloudKeyValueStore.h"
#include "support/engine/ScreenFixtures.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Database/DatabaseManager.h"
#include "Messages/Message.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
using Kestovar::Host::CloudKeyValueStore;
using Kestovar::Testing::Journal;
using Kestovar::Testing::RecordingScreen;

constexpr const char* kLevel = "LN_FIRST_DIG";

// Makes a recording screen of every id.
class AnyScreenLoader : public Callback
{
public:
    explicit AnyScreenLoader(Journal& journal) : mJournal(journal) {}
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        request->screen = new RecordingScreen(request->name, mJournal);
    }
    Journal& mJournal;
};

class CloudShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(mFolder.file("Content/Data"));
        std::filesystem::copy_file(ONDREL_PLAYER_DATABASE, mFolder.file("Content/Data/ondrel-Lite.db"));
    }

    void TearDown() override
    {
        mShell.reset();
        Kestovar::Testing::resetScreenManager();
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // Starts the shell, with a cloud folder unless `cloud` is false, on the
    // shared content (the player database only).
    void start(bool cloud = true, ZorritLauncherFactory launchers = {})
    {
        const std::string content = mFolder.file("Content");
        const std::string folder = cloud ? mFolder.file("cloud") : std::string();
        mShell = std::make_unique<ShellHarness>("phone", nullptr, [&](ShellContext& context) {
            context.contentFolder = content;
            context.cloudFolder = folder;
            context.launcherFactory = launchers;
        });
        mShell->start();
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        // The boot's database steps: the shipped copy, then opened.
        send(MID_UpdateDatabases);
        send(MID_OpenDatabases);
        // The screens stand in as recorders.
        Kestovar::Testing::resetScreenManager();
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new AnyScreenLoader(mJournal)), 50);
        mOther = std::make_unique<CloudKeyValueStore>(mFolder.file("cloud"));
        mOther->mChangeCallback = [this](const std::vector<std::string>&) { ++mWrites; };
    }

    bool send(int id, int dialogueId = -1)
    {
        Message message(16, id);
        if (dialogueId >= 0)
            message.mProperties.setValueForKey("ID", Property(dialogueId));
        return mShell->controller->messageRx(message);
    }

    // How many times this device wrote the store since the last call.
    int writes()
    {
        mOther->poll();
        const int count = mWrites;
        mWrites = 0;
        return count;
    }

    // Another device won the level with three stars.
    void otherDeviceWins()
    {
        writes();
        std::string levels;
        mOther->getString("LevelInfo", levels);
        mOther->setString("LevelInfo", levels + std::string(kLevel) + ":3,U,1,500,-1;");
        ASSERT_TRUE(mOther->synchronize());
    }

    std::string stars() const
    {
        const std::vector<std::string> rows =
            queryRows(mShell->libraryFile("ondrel-Lite.db"),
                      "SELECT MAX(Stars) FROM LevelInfo WHERE Name='" + std::string(kLevel) + "'");
        return rows.empty() ? "<none>" : rows.front();
    }

    // The dialogues pushed (on the stack or queued): their "ID"s.
    std::vector<int> dialogues() const
    {
        std::vector<int> ids;
        for (const GameScreen* screen : ScreenManager::mScreenStack)
        {
            if (screen->mName == GameSettings::SCREEN_DIALOGUE)
                ids.push_back(static_cast<const RecordingScreen*>(screen)->mProperties["ID"].asInt());
        }
        for (const ScreenManager::ScreenOperationDetails& queued : ScreenManager::mPrepList)
        {
            if (queued.operation == SO_Push && queued.name == GameSettings::SCREEN_DIALOGUE)
                ids.push_back(queued.properties["ID"].asInt());
        }
        return ids;
    }

    int mSavedSeverity = Logger::mMinimalSeverityToLog;
    Kestovar::Testing::TempFolder mFolder;
    std::unique_ptr<ShellHarness> mShell;
    std::unique_ptr<CloudKeyValueStore> mOther;
    Journal mJournal;
    int mWrites = 0;
};

TEST_F(CloudShellTest, WithoutACloudFolderThereIsNoStoreAndNobodyIsAsked)
{
    start(false);
    MessageRecorder recorder;
    EXPECT_TRUE(send(MID_CloudAvailableQuery));
    ASSERT_NE(recorder.find(MID_CloudAvailable), nullptr);
    EXPECT_EQ(recorder.find(MID_CloudAvailable)->properties["iCloudAvailable"].asInt(), 0);

    otherDeviceWins();
    GameSettings::setCloudSyncSetting(true);
    send(MID_GameLoaded);
    mShell->delegate->applicationWillResignActive();
    mShell->delegate->applicationDidEnterBackground();
    mShell->delegate->applicationWillEnterForeground();
    EXPECT_TRUE(dialogues().empty());
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(stars(), "0");
    // The local steps still run: the serializer holds the database's levels.
    EXPECT_FALSE(PlayerDataSerializer::mLevelInfo.empty());
}

TEST_F(CloudShellTest, TheBootAsksOnceAndAYesTurnsSyncOnAndMergesAtOnce)
{
    start();
    MessageRecorder recorder;
    EXPECT_TRUE(send(MID_CloudAvailableQuery));
    EXPECT_EQ(recorder.find(MID_CloudAvailable)->properties["iCloudAvailable"].asInt(), 1);

    // An empty store asks nothing.
    EXPECT_TRUE(send(MID_GameLoaded));
    EXPECT_TRUE(dialogues().empty());

    otherDeviceWins();
    EXPECT_TRUE(send(MID_GameLoaded));
    EXPECT_EQ(dialogues(), (std::vector<int>{CloudProgressSync::PROMPT_DIALOGUE_ID}));
    EXPECT_TRUE(GameSettings::hasPromptedForCloudSync());
    EXPECT_EQ(stars(), "0") << "nothing is merged while sync is off";
    EXPECT_FALSE(send(MID_CloudFetch)) << "the settings' fetch does nothing with sync off";
    EXPECT_TRUE(send(MID_GameLoaded));
    EXPECT_EQ(dialogues().size(), 1u) << "asked once";

    // Another dialogue's answer is not the prompt's.
    EXPECT_FALSE(send(MID_DialogueButtonA, 3));
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());

    EXPECT_TRUE(send(MID_DialogueButtonA, CloudProgressSync::PROMPT_DIALOGUE_ID));
    EXPECT_TRUE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(stars(), "3");
    EXPECT_EQ(writes(), 1) << "the merged progress goes back once";

    EXPECT_TRUE(send(MID_DialogueButtonB, CloudProgressSync::PROMPT_DIALOGUE_ID));
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(writes(), 0);
}

TEST_F(CloudShellTest, ProgressGoesUpInTheBackgroundAndComesDownInTheForeground)
{
    start();
    GameSettings::setCloudSyncSetting(true);
    // Before the boot's message, another device's news is not acted on.
    otherDeviceWins();
    mShell->controller->cloudSync()->poll();
    EXPECT_EQ(stars(), "0");
    send(MID_GameLoaded);
    EXPECT_EQ(stars(), "3");
    EXPECT_EQ(writes(), 1);

    // Leaving for the background pushes (nothing new: no write) and stops
    // listening; news that comes meanwhile waits for the return.
    mShell->delegate->applicationWillResignActive();
    mShell->delegate->applicationDidEnterBackground();
    EXPECT_EQ(writes(), 0);
    DatabaseManager::updateEntry(PlayerDatabases::kMainKey, "LevelInfo", "Stars=?", "Name=?",
                                 SQLParams{SQLValue(3), SQLValue("LN_TWO_WAYS")});
    mShell->delegate->applicationDidEnterBackground();
    EXPECT_EQ(writes(), 1) << "a local win goes up once";

    writes();
    std::string levels;
    mOther->getString("LevelInfo", levels);
    mOther->setString("LevelInfo", levels + "LN_VOLCANO:2,U,1,100,-1;");
    ASSERT_TRUE(mOther->synchronize());
    mShell->controller->cloudSync()->poll();
    EXPECT_EQ(
        queryRows(mShell->libraryFile("ondrel-Lite.db"), "SELECT MAX(Stars) FROM LevelInfo WHERE Name='LN_VOLCANO'"),
        std::vector<std::string>{"0"})
        << "not heard in the background";
    mShell->delegate->applicationWillEnterForeground();
    EXPECT_EQ(
        queryRows(mShell->libraryFile("ondrel-Lite.db"), "SELECT MAX(Stars) FROM LevelInfo WHERE Name='LN_VOLCANO'"),
        std::vector<std::string>{"2"});
    mShell->delegate->applicationDidBecomeActive();

    // Active again: a change is heard through the notification.
    otherDeviceWins();
    DatabaseManager::updateEntry(PlayerDatabases::kMainKey, "LevelInfo", "Stars=?", "Name=?",
                                 SQLParams{SQLValue(0), SQLValue(kLevel)});
    EXPECT_FALSE(send(MID_CloudFetch));
    EXPECT_EQ(stars(), "3") << "the settings' fetch merges with sync on";
}

TEST_F(CloudShellTest, WhileTheSiblingGameRunsNothingMovesButAClearStillClears)
{
    start(true, [](const std::string&) -> std::unique_ptr<ZorritLauncher> {
        struct Idle : ZorritLauncher
        {
            void setDelegate(ZorritDemoAppDelegate*) override {}
            void setKestovarLanguage(Language) override {}
            void updateAudioPreferences(bool, bool) override {}
            void loadZorritGame() override {}
            void stopGame() override {}
            void suspended() override {}
        };
        return std::make_unique<Idle>();
    });
    GameSettings::setCloudSyncSetting(true);
    send(MID_GameLoaded);
    writes();
    EXPECT_TRUE(send(MID_RequestZorritGame));
    ASSERT_TRUE(mShell->controller->zorritGameActive());

    otherDeviceWins();
    mShell->controller->getRemotePlayerData();
    mShell->delegate->applicationWillResignActive();
    mShell->delegate->applicationDidEnterBackground();
    EXPECT_EQ(stars(), "0");
    EXPECT_EQ(writes(), 0);

    // Message 105 comes through the sibling game's own forwarder on the
    // phone; the controller's clear runs all the same.
    mShell->controller->clearCloudData();
    mOther->poll();
    for (const char* key : CloudProgressSync::KEYS)
    {
        std::string value = "<none>";
        EXPECT_TRUE(mOther->getString(key, value)) << key;
        EXPECT_EQ(value, "") << key;
    }
}

} // namespace
} // namespace Ondrel::Testing
