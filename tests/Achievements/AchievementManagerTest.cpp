/*
 * Runs the achievement manager against a temporary SQLite file and checks three places after each
 * report: the stored row, the broadcast message and the queue of achievements to publish. The
 * fixture opens the database under a key, loads a small text table and then loads three rows, so
 * each test starts from the same known progress. Two small listeners copy what the manager sends
 * out, one for broadcast messages and one for on-screen notifications. The last test does its own
 * setup, because it uses a different database key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Achievements/AchievementManager.h"
#include "Achievements/Message_AchievementUnlocked.h"
#include "Containers/MemberCallback.h"
#include "Database/DatabaseManager.h"
#include "Messages/MessageReceiver.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "support/engine/TempDatabase.h"

using namespace Kestovar;
using Kestovar::Testing::TempDatabase;

namespace
{

// One received message flattened into plain values, so a test can check it after the message
// itself is gone.
struct Sent
{
    int category;
    int id;
    std::string identifier;
    std::string gameCenterID;
    float percent;
};

// Listens like the platform shell's forwarder and records what it hears.
class PlatformListener : public MessageReceiver
{
public:
    PlatformListener() : MessageReceiver(63) {}
    bool messageRx(const Message& message) override
    {
        const PropertyList& p = message.mProperties;
        sent.push_back({message.mCategory, message.mId,
                        p[Message_AchievementUnlocked::kPropAchievementIdentifier].asString(),
                        p[Message_AchievementUnlocked::kPropAchievementGameCenterID].asString(),
                        p[Message_AchievementUnlocked::kPropAchievementPercent].asFloat()});
        return true;
    }
    std::vector<Sent> sent;
};

class NotificationListener
{
public:
    // The parameters are copied out of the untyped pointer, so they can be read after the callback
    // has returned.
    void onNotify(void* data) { shown.push_back(*static_cast<AchievementNotificationParameters*>(data)); }
    SharedPtr<Callback> callback()
    {
        // The callback is given this listener's address, so the listener has to outlive any report
        // that may notify it.
        return static_pointer_cast<Callback>(SharedPtr<MemberCallback<NotificationListener>>(
            new MemberCallback<NotificationListener>(this, &NotificationListener::onNotify)));
    }
    std::vector<AchievementNotificationParameters> shown;
};

// Rows are inserted as SPLASH, FLOOD, ALL but have sorting groups 2, 1 and 3, so insertion order
// cannot pass for sorted order. The stored percentages 0, 10 and 100 cover untouched, partial and
// complete.
const char* const kSchema =
    "CREATE TABLE Achievements (ID TEXT PRIMARY KEY, Hidden INTEGER, PreEarnedDescription TEXT,"
    " EarnedDescription TEXT, Image TEXT, Points INTEGER, PercentComplete REAL, SortingGroup INTEGER,"
    " FacebookDescription TEXT, GameCenterID TEXT);"
    "INSERT INTO Achievements VALUES ('ACH_SPLASH', 0, 'Get wet', 'Got wet', 'splash.png', 10, 0, 2,"
    " 'I got wet!', 'gc.splash');"
    "INSERT INTO Achievements VALUES ('ACH_FLOOD', 1, 'Flood it', 'Flooded', 'flood.png', 50, 10, 1,"
    " 'Flood!', 'gc.flood');"
    "INSERT INTO Achievements VALUES ('ACH_ALL', 0, 'Everything', 'All done', 'all.png', 100, 100, 3,"
    " 'All!', 'gc.all');";

class AchievementManagerTest : public ::testing::Test
{
protected:
    AchievementManagerTest() : mDb(kSchema) {}

    void SetUp() override
    {
        // A threshold above Fatal silences the log, including the errors that the failure tests
        // cause on purpose. TearDown puts it back to 0.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), mKey));
        // Only the prefix and ACH_SPLASH have texts, so a test that checks notification wording
        // has to report that achievement.
        const std::string names = "TEXT_ID\tENGLISH\n"
                                  "ACHIEVEMENT_UNLOCKED_PREFIX\tAchievement unlocked:\t\n"
                                  "ACH_SPLASH\tMaking a Splash\t\n";
        TextManager::mLanguagesToLoad.clear();
        TextManager::parseScriptTable(names.data(), names.size());
        // The path must be set before loading, because it is joined to each row's image name at
        // that point: "/Textures/" and "flood.png" become "/Textures/flood.png".
        mManager.mImagePath = "/Textures/";
        mManager.loadAchievements(mKey, "Achievements");
    }

    void TearDown() override
    {
        DatabaseManager::closeDatabase(mKey);
        TextManager::mDictionary.clear();
        Logger::mMinimalSeverityToLog = 0;
    }

    // Reads the value through the temporary database instead of the manager, so a change that
    // stayed in memory does not count as stored.
    std::string storedPercent(const std::string& id)
    {
        return mDb.scalar("SELECT PercentComplete FROM Achievements WHERE ID = '" + id + "'");
    }

    int mKey = DatabaseManager::MAIN_GAME_DATABASE_KEY;
    TempDatabase mDb;
    AchievementManager mManager;
    PlatformListener mPlatform;
};

TEST_F(AchievementManagerTest, LoadsRowsInSortingOrder)
{
    const std::deque<Achievement>& all = mManager.getAchievements();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].identifier, "ACH_FLOOD");
    EXPECT_EQ(all[1].identifier, "ACH_SPLASH");
    EXPECT_EQ(all[2].identifier, "ACH_ALL");

    const Achievement& flood = all[0];
    EXPECT_TRUE(flood.hidden);
    EXPECT_EQ(flood.preEarnedDescription, "Flood it");
    EXPECT_EQ(flood.earnedDescription, "Flooded");
    EXPECT_EQ(flood.facebookDescription, "Flood!");
    EXPECT_EQ(flood.gameCenterID, "gc.flood");
    EXPECT_EQ(flood.imagePath, "/Textures/flood.png");
    EXPECT_EQ(flood.points, 50);
    EXPECT_FLOAT_EQ(flood.percentComplete, 10.0f);

    const std::map<std::string, Achievement*>& byID = mManager.getAchievementsByID();
    ASSERT_EQ(byID.size(), 3u);
    // Comparing addresses shows that the map points into the deque and holds no copies, so a
    // change seen through one is seen through the other.
    EXPECT_EQ(byID.at("ACH_SPLASH"), &all[1]);
    EXPECT_EQ(mManager.getDatabaseKey(), mKey);
    EXPECT_EQ(mManager.getTableName(), "Achievements");
}

// Of the first three reports only one changes anything, which is why a single message and a single
// queue entry are expected after them.
TEST_F(AchievementManagerTest, AReportWritesBroadcastsAndQueuesOnce)
{
    EXPECT_TRUE(mManager.reportAchievement("ACH_SPLASH", 50.0f, false));
    EXPECT_FALSE(mManager.reportAchievement("ACH_SPLASH", 50.0f, false)) << "an unchanged percentage is free";
    EXPECT_FALSE(mManager.reportAchievement("ACH_UNKNOWN", 100.0f, true));

    EXPECT_EQ(storedPercent("ACH_SPLASH"), "50.0");
    ASSERT_EQ(mPlatform.sent.size(), 1u);
    EXPECT_EQ(mPlatform.sent[0].category, 16);
    EXPECT_EQ(mPlatform.sent[0].id, 0);
    EXPECT_EQ(mPlatform.sent[0].identifier, "ACH_SPLASH");
    EXPECT_EQ(mPlatform.sent[0].gameCenterID, "gc.splash");
    EXPECT_FLOAT_EQ(mPlatform.sent[0].percent, 50.0f);
    ASSERT_EQ(mManager.getCompletedToPublish().size(), 1u);
    EXPECT_EQ(mManager.getCompletedToPublish()[0]->identifier, "ACH_SPLASH");

    // Partial progress is written with the percentage's fixed-point value.
    EXPECT_TRUE(mManager.reportAchievement("ACH_FLOOD", 33.3f, false));
    // The float nearest to 33.3 is about 33.299999237, which becomes 33.29999924 at eight
    // decimals.
    EXPECT_EQ(storedPercent("ACH_FLOOD"), "33.29999924");
    // The queue takes partial progress too: neither 50 nor 33.3 percent is a finished achievement.
    EXPECT_EQ(mManager.getCompletedToPublish().size(), 2u);
    mManager.clearCompletedAchievementsToPublishToFacebook();
    EXPECT_TRUE(mManager.getCompletedToPublish().empty());

    // An identifier that would widen the statement's condition matches nothing.
    EXPECT_FALSE(mManager.reportAchievement("x' OR '1'='1", 1.0f, false));
    // ACH_ALL is a row this report did not name, so a write that reached every row would show up
    // here as 1.0.
    EXPECT_EQ(storedPercent("ACH_ALL"), "100.0");
}

TEST_F(AchievementManagerTest, NotificationOnlyWhenAskedAndSet)
{
    NotificationListener notes;
    EXPECT_TRUE(mManager.reportAchievement("ACH_SPLASH", 100.0f, true)); // no callback set yet
    mManager.mNotificationCallback = notes.callback();
    // Going down to 90 is accepted as a change. It is also needed, because reporting 100 twice in
    // a row would return false and the notification below would not be tried.
    EXPECT_TRUE(mManager.reportAchievement("ACH_SPLASH", 90.0f, false));
    EXPECT_TRUE(notes.shown.empty());
    EXPECT_TRUE(mManager.reportAchievement("ACH_SPLASH", 100.0f, true));
    ASSERT_EQ(notes.shown.size(), 1u);
    // The text is the translated prefix, a space and the achievement's translated name, not its
    // identifier.
    EXPECT_EQ(notes.shown[0].text, "Achievement unlocked: Making a Splash");
    EXPECT_FLOAT_EQ(notes.shown[0].displayTime, 3.0f);
    // All three changes were broadcast, whether or not a notification was asked for or a callback
    // was set.
    EXPECT_EQ(mPlatform.sent.size(), 3u);
}

// Each case makes the write fail in a different way, then checks that memory, messages,
// notifications and the queue are all as they were before the report.
TEST_F(AchievementManagerTest, AFailedWriteIsNeitherKeptNorAnnounced)
{
    NotificationListener notes;
    mManager.mNotificationCallback = notes.callback();
    struct Case
    {
        const char* name;
        const char* sabotage; // SQL run on the file before the report
        bool closeDatabase;
    };
    // The cases share one file and run in order, so the row deleted by the second stays gone for
    // any case placed after it.
    const Case cases[] = {
        {"the update is refused",
         "CREATE TRIGGER NoWrites BEFORE UPDATE ON Achievements"
         " BEGIN SELECT RAISE(ABORT, 'read only'); END;",
         false},
        {"the row is gone", "DELETE FROM Achievements WHERE ID = 'ACH_SPLASH';", false},
        {"the database is closed", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetUp has already opened this key, so opening it again is expected to succeed. A case
        // that closes the database relies on this line to be followed by another.
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), mKey));
        // The trigger is removed first, so the next case fails for its own reason and not for the
        // earlier one.
        ASSERT_TRUE(mDb.exec("DROP TRIGGER IF EXISTS NoWrites;"));
        ASSERT_TRUE(mDb.exec(c.sabotage));
        if (c.closeDatabase)
        {
            DatabaseManager::closeDatabase(mKey);
        }
        EXPECT_FALSE(mManager.reportAchievement("ACH_SPLASH", 100.0f, true));
        // The achievement was loaded before the row was deleted, so it is still found in memory.
        // The percentage staying at 0 shows that the cached value is not changed ahead of a
        // successful write.
        EXPECT_FLOAT_EQ(mManager.getAchievementsByID().at("ACH_SPLASH")->percentComplete, 0.0f);
        EXPECT_TRUE(mPlatform.sent.empty());
        EXPECT_TRUE(notes.shown.empty());
        EXPECT_TRUE(mManager.getCompletedToPublish().empty());
    }
}

TEST_F(AchievementManagerTest, ResynchroniseAndReset)
{
    // Stored: SPLASH 0, FLOOD 10, ALL 100.
    mManager.sendAchievementsToPlatform();
    // SPLASH has no progress and is left out. The other two arrive by identifier, ALL before
    // FLOOD, and not by sorting group, which would put FLOOD first.
    ASSERT_EQ(mPlatform.sent.size(), 2u);
    EXPECT_EQ(mPlatform.sent[0].identifier, "ACH_ALL");
    EXPECT_FLOAT_EQ(mPlatform.sent[0].percent, 100.0f);
    EXPECT_EQ(mPlatform.sent[1].identifier, "ACH_FLOOD");
    EXPECT_FLOAT_EQ(mPlatform.sent[1].percent, 10.0f);
    EXPECT_TRUE(mManager.getCompletedToPublish().empty());

    mPlatform.sent.clear();
    mManager.resetAchievementProgress();
    EXPECT_TRUE(mPlatform.sent.empty());
    for (const Achievement& a : mManager.getAchievements())
    {
        EXPECT_EQ(a.percentComplete, 0.0f) << a.identifier;
    }
    // The sum started at 110, so zero here shows the reset reached the file as well as the loaded
    // objects.
    EXPECT_EQ(mDb.scalar("SELECT sum(PercentComplete) FROM Achievements"), "0.0");
}

// A reload appends new rows instead of replacing the old ones, so three loads of three rows give
// nine. A pointer queued before the reloads must still lead to the same object.
TEST_F(AchievementManagerTest, ReloadingKeepsEarlierReferencesValid)
{
    ASSERT_TRUE(mManager.reportAchievement("ACH_SPLASH", 20.0f, false));
    const Achievement* reported = mManager.getCompletedToPublish()[0];
    mManager.loadAchievements(mKey, "Achievements");
    mManager.loadAchievements(mKey, "Achievements");
    EXPECT_EQ(mManager.getAchievements().size(), 9u);
    EXPECT_EQ(mManager.getCompletedToPublish()[0], reported);
    EXPECT_EQ(reported->identifier, "ACH_SPLASH");
    // The identifier now maps to the newest row, which holds the stored 20.
    EXPECT_EQ(mManager.getAchievementsByID().at("ACH_SPLASH"), &mManager.getAchievements()[7]);
    EXPECT_FLOAT_EQ(mManager.getAchievementsByID().at("ACH_SPLASH")->percentComplete, 20.0f);

    AchievementManager empty;
    // A table that does not exist leaves the manager empty, and a report to it then fails like any
    // unknown identifier.
    empty.loadAchievements(mKey, "NoSuchTable");
    EXPECT_TRUE(empty.getAchievements().empty());
    EXPECT_FALSE(empty.reportAchievement("ACH_SPLASH", 1.0f, false));
    EXPECT_EQ(AchievementManager::getInstancePtr(), AchievementManager::getInstancePtr());
}

TEST(AchievementSiblingDatabase, LoadsFromKey1000)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    TempDatabase db(kSchema);
    ASSERT_TRUE(DatabaseManager::openDatabase(db.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
    AchievementManager manager;
    manager.loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
    EXPECT_EQ(manager.getAchievements().size(), 3u);
    // No text table is loaded in this test, so the report does not ask for a notification.
    EXPECT_TRUE(manager.reportAchievement("ACH_ALL", 50.0f, false));
    EXPECT_EQ(db.scalar("SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_ALL'"), "50.0");
    // Closed by hand, since no fixture does it, and before the temporary database goes out of
    // scope.
    DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
    Logger::mMinimalSeverityToLog = 0;
}

} // namespace
