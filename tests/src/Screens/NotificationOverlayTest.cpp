// The notification overlay: its priority queue and pre-emption, the offer of
// downloadable content, the busy indicator, touches, dropped entries, the
// count of consecutive days, and the reload after a download.

#include "support/game/GameScreenFixtures.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Database/DatabaseManager.h"
#include "Progress/GameSettings.h"
#include "Screens/HDAssetsNotification.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Utilities/DateTime.h"
#include "support/engine/ScreenFixtures.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Drives the overlay singleton with notify calls, broadcasts, touches and a replaceable clock,
// then steps frames and reads its queue, current entry and busy fields. The singleton outlives
// each test, so SetUp puts its fields back to idle and TearDown empties it. An entry waits in the
// queue until a frame takes it up, so checks before and after frame() see different states.
// DayCountTest adds a database and a movable clock for the count of days; ReloadTest adds recorded
// screens for the reload, which drawFrame() triggers.
class OverlayTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        NotificationSingleton* overlay = overlayOf();
        overlay->installCallbacks();
        overlay->registerStandardNotifications();
        // clearNotifications() leaves the kind remembered, so it is emptied here; with "hd_assets"
        // left over, the first offer of the next test would be ignored.
        overlay->mCurrentKind.clear();
        overlay->mCurrentPriority = NotificationSingleton::NO_PRIORITY;
        overlay->mReloadGraphics = false;
        overlay->mShowBusy = false;
        overlay->mBusyTimer = 1.0f;
        overlay->mBusyPos = overlay->mBusyHiddenPos;
        overlay->mBusyAngle = 0.0f;
        // Each test has a GL context of its own.
        overlay->setBusyTexture("/Textures/BUSY_INDICATOR.png");
        overlay->mClock = [] { return 1000L * NotificationSingleton::SECONDS_PER_DAY; };
        // A static: a day looked at in one test would otherwise count as looked at in the next.
        NotificationSingleton::sLastConsecutiveDayCheck = 0;
    }

    void TearDown() override
    {
        overlayOf()->clearNotifications();
        // The overlay outlives the test: a clock that reads a finished test's
        // fields would be called by the next test's frames.
        overlayOf()->mClock = &DateTime::getCurrentUnixLocalTime;
        GameScreenTest::TearDown();
    }

    static NotificationSingleton* overlayOf() { return NotificationSingleton::getInstancePtr(); }
    Notification* current() const { return overlayOf()->mCurrentNotification; }
    Notification* kind(const char* name) const { return overlayOf()->getNotification(name); }

    // An answer of 0 queues nothing; 1 queues the offer as "hd_assets" with priority 2, unless
    // that kind is already the current one.
    void offerDownload(int available = 1)
    {
        PropertyList answer;
        answer.setValueForKey("isDownloadAvailable", Property(available));
        broadcast(MID_DownloadAvailable, answer);
    }
};

TEST_F(OverlayTest, TheLargerPriorityWaitingShowsFirst)
{
    overlayOf()->notify("Toast", "standard", 3.0f, NotificationSingleton::PRIORITY_ACHIEVEMENT);
    offerDownload();
    EXPECT_TRUE(overlayOf()->hasActiveNotification());
    frame();
    EXPECT_EQ(current(), kind("hd_assets"));
    EXPECT_EQ(overlayOf()->mCurrentKind, "hd_assets");
    EXPECT_EQ(overlayOf()->mCurrentPriority, 2);
}

// Against a showing entry the order is the reverse of that among waiting ones: here 0 displaces 2,
// while in the queue the larger number goes first.
TEST_F(OverlayTest, ASmallerPriorityMakesTheShowingOneLeaveAndFollowsIt)
{
    offerDownload();
    run(1.0f);
    Notification* offer = kind("hd_assets");
    ASSERT_EQ(current(), offer);
    ASSERT_EQ(offer->getState(), Notification::NS_SHOWING);

    overlayOf()->notify("Toast", "standard", 3.0f, 0);
    EXPECT_EQ(offer->getState(), Notification::NS_EXITING);
    EXPECT_FLOAT_EQ(offer->mElapsed, offer->mEnterBehavior.transitionLength) << "the entry plays backwards";
    int updates = 0;
    while (current() == offer && updates < 100)
    {
        frame();
        ++updates;
    }
    EXPECT_EQ(offer->getState(), Notification::NS_IDLE);
    EXPECT_EQ(current(), kind("standard")) << "the toast starts in the update in which the offer became idle";
    EXPECT_EQ(kind("standard")->getState(), Notification::NS_ENTERING);
    // The exit takes as long as the entry: 0.4 s, or 24 updates at 60 per second.
    EXPECT_NEAR(updates, 0.4f * 60.0f, 2.0f);
}

// The second toast has the same 0 as the showing one and the offer has 2, so neither makes it
// leave.
TEST_F(OverlayTest, EqualOrLargerPrioritiesWait)
{
    overlayOf()->notify("First", "standard", 3.0f, 0);
    frame();
    Notification* toast = current();
    overlayOf()->notify("Second", "standard", 3.0f, 0);
    offerDownload();
    frame();
    EXPECT_EQ(current(), toast);
    EXPECT_NE(toast->getState(), Notification::NS_EXITING);
    EXPECT_EQ(overlayOf()->mQueue.size(), 2u);
}

TEST_F(OverlayTest, TheDownloadOfferIsQueuedOnceAndTheAnswerStopsThere)
{
    MessageLog later; // registered after the overlay: sees only what it leaves
    offerDownload(0);
    EXPECT_FALSE(overlayOf()->hasActiveNotification());
    offerDownload(1);
    offerDownload(1);
    EXPECT_EQ(overlayOf()->mQueue.size(), 2u) << "while only waiting, a second offer is queued";
    // Takes one of the two offers out of the queue to show it, which leaves 1.
    frame();
    offerDownload(1);
    EXPECT_EQ(overlayOf()->mQueue.size(), 1u) << "while showing, it is ignored";
    // The overlay consumes all four answers, the one of 0 included.
    EXPECT_EQ(later.count(MID_DownloadAvailable), 0);

    // After clearing, the overlay still remembers the offer's kind.
    overlayOf()->clearNotifications();
    offerDownload(1);
    EXPECT_FALSE(overlayOf()->hasActiveNotification());
}

TEST_F(OverlayTest, AnEntryOfAnUnregisteredKindIsDroppedAndTheNextOneShows)
{
    ScopedQuietLogs quiet;
    // Priority 5 puts it ahead of the toast, so it is taken up first; dropping it must not use up
    // the single frame below.
    overlayOf()->notify("Lost", "nobody", 3.0f, 5);
    overlayOf()->notify("Toast", "standard", 3.0f, 0);
    frame();
    EXPECT_EQ(current(), kind("standard"));
    EXPECT_TRUE(overlayOf()->mQueue.empty());
}

TEST_F(OverlayTest, TheBusyIndicatorSpinsInAndGivesUpAfterAMinute)
{
    NotificationSingleton* overlay = overlayOf();
    overlay->mShowBusy = true;
    overlay->mBusyTimer = 0.0f;
    const Vector2 hidden = overlay->mBusyHiddenPos;
    const Vector2 shown = overlay->mBusyShownPos;
    frame(0.1f);
    EXPECT_NEAR(overlay->mBusyPos.x, hidden.x + 0.2f * (shown.x - hidden.x), 1e-3f) << "a fifth of the way";
    EXPECT_NEAR(overlay->mBusyTimer, 0.05f, 1e-6f) << "at most 0.05 s per update";
    EXPECT_NEAR(overlay->mBusyAngle, 0.2f * static_cast<float>(M_PI), 1e-4f);

    int updates = 1;
    // updates starts at 1 because the frame above counts too. 60 / 0.05 gives 1200 updates, and
    // the flag drops in the one after.
    while (overlay->mShowBusy && updates < 2000)
    {
        frame(0.1f);
        ++updates;
    }
    EXPECT_EQ(updates, 1201) << "60 s of timer at 0.05 s per update";
    EXPECT_NEAR(overlay->mBusyPos.x, shown.x, 1e-2f);
    EXPECT_LT(overlay->mBusyAngle, static_cast<float>(M_PI) + 1e-5f);
    EXPECT_GT(overlay->mBusyAngle, -static_cast<float>(M_PI));
    run(0.45f);
    EXPECT_NEAR(overlay->mBusyPos.x, shown.x, 1e-2f) << "it stays for half a second";
    run(2.0f);
    EXPECT_NEAR(overlay->mBusyPos.x, hidden.x, 0.5f) << "then slides out";
}

TEST_F(OverlayTest, ATouchDownOnTheToastStaysThereOthersReachTheScreens)
{
    Testing::Journal journal;
    ScreenManager::addScreenLoader(SharedPtr<Callback>(new Testing::RecordingScreenLoader(journal, {300})), 10);
    push(300);
    frame();
    overlayOf()->notify("Toast", "standard", -1.0f, 0);
    run(1.0f);
    const AABB box = current()->mWidgetManager.getBoundingArea();
    const Vector2 inside = (box.mMin + box.mMax) * 0.5f;
    const Vector2 outside(screenSize().x / 2.0f, 20.0f);
    journal.clear();

    // The overlay keeps finger 1's touch down on the toast, but the move and the lift of that
    // finger still pass to the screen. Finger 2 goes down away from the toast and passes too.
    touchDown(inside, 1);
    touchMove(inside + Vector2(1, 0), inside, 1);
    touchUp(inside, 1);
    touchDown(outside, 2);
    EXPECT_EQ(journal, (Testing::Journal{"300:moved1", "300:up1", "300:down2"}));
    clearScreens(); // before the journal goes
}

// Counts days in real rows. DateLastPlayed holds a day number, not seconds, and starts at 1000
// with a count of 0, so day 1001 is the first to follow on. Time moves only when a test sets mNow;
// frames do not advance it.
class DayCountTest : public OverlayTest
{
protected:
    DayCountTest()
        : mDatabase("CREATE TABLE PlayerData (EventName TEXT, EventValue INTEGER);"
                    "INSERT INTO PlayerData VALUES ('DateLastPlayed', 1000), ('ConsecutiveDaysPlayed', 0);"
                    "CREATE TABLE Achievements (ID TEXT PRIMARY KEY, Hidden INTEGER, PreEarnedDescription TEXT,"
                    " EarnedDescription TEXT, Image TEXT, Points INTEGER, PercentComplete REAL,"
                    " SortingGroup INTEGER, FacebookDescription TEXT, GameCenterID TEXT);"
                    "INSERT INTO Achievements VALUES ('ACH_10_DAYS', 0, 'a', 'b', 'c.png', 10, 0, 1, 'd', 'gc');")
    {
    }

    void SetUp() override
    {
        OverlayTest::SetUp();
        ASSERT_TRUE(DatabaseManager::openDatabase(mDatabase.path(), DatabaseManager::MAIN_GAME_DATABASE_KEY));
        AchievementManager::getInstancePtr()->loadAchievements("Achievements");
        // Has to follow the base SetUp, which installs a fixed clock. The lambda reads this
        // fixture, and the base TearDown replaces it before the fixture is destroyed.
        overlayOf()->mClock = [this] { return mNow; };
    }

    void TearDown() override
    {
        DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        OverlayTest::TearDown();
    }

    // The first update of a day (at noon) and a few more.
    void playOnDay(long day)
    {
        // Noon leaves room for the 3600 s and 1800 s that tests add later without reaching the
        // next day.
        mNow = day * NotificationSingleton::SECONDS_PER_DAY + 43200;
        frame();
        frame();
    }

    std::string row(const char* name) const
    {
        return mDatabase.scalar(std::string("SELECT EventValue FROM PlayerData WHERE EventName='") + name + "'");
    }

    Kestovar::Testing::TempDatabase mDatabase;
    long mNow = 0;
};

TEST_F(DayCountTest, TenDaysInARowEarnTheAchievement)
{
    // The stored count is one less than the days played in a row: day 1000 stands at 0, 1001 gives
    // 1, and 1008 gives 8, which is nine days and not yet enough.
    for (long day = 1001; day <= 1008; ++day)
    {
        playOnDay(day);
        EXPECT_EQ(row("ConsecutiveDaysPlayed"), std::to_string(day - 1000));
        EXPECT_EQ(row("DateLastPlayed"), std::to_string(day));
    }
    EXPECT_EQ(mLog.count(MID_AchievementUnlocked), 0);
    EXPECT_FALSE(overlayOf()->hasActiveNotification());

    playOnDay(1009); // the tenth day
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "9");
    EXPECT_EQ(mDatabase.scalar("SELECT PercentComplete FROM Achievements WHERE ID='ACH_10_DAYS'"), "100.0");
    EXPECT_EQ(mLog.count(MID_AchievementUnlocked), 1);
    EXPECT_EQ(overlayOf()->mCurrentKind, "standard") << "its toast shows";
}

TEST_F(DayCountTest, AGapResetsTheCountAndASecondLookOnTheSameDayWritesNothing)
{
    playOnDay(1001);
    playOnDay(1002);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "2");
    playOnDay(1005);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "0");
    EXPECT_EQ(row("DateLastPlayed"), "1005");

    // Later the same day, even with the rows changed behind its back, the
    // overlay does not look again until the next day starts.
    mDatabase.exec("UPDATE PlayerData SET EventValue=1004 WHERE EventName='DateLastPlayed'");
    // Still day 1005. Another look would find 1004, take 1005 as the day after it and raise the
    // count to 1.
    mNow += 3600;
    run(1.0f);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "0");
    // The count goes by the row, not by the day last looked at: from 1005, day 1006 would have
    // followed on and given 1.
    playOnDay(1006);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "0") << "1004 to 1006 is a gap";
    EXPECT_EQ(row("DateLastPlayed"), "1006");
}

TEST_F(DayCountTest, AlreadyCountedTodayIsNotLookedAtAgainUntilTomorrow)
{
    mDatabase.exec("UPDATE PlayerData SET EventValue=1001 WHERE EventName='DateLastPlayed'");
    playOnDay(1001);
    // The row moves back a day, as if the check had not run: on the same day
    // the overlay leaves it; the next day counts from what it finds.
    mDatabase.exec("UPDATE PlayerData SET EventValue=1000 WHERE EventName='DateLastPlayed'");
    // A second look now would go from 1000 to 1001 and store a count of 1.
    mNow += 1800;
    run(0.5f);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "0");
    EXPECT_EQ(row("DateLastPlayed"), "1000");
    playOnDay(1002);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "0") << "two days after 1000";
}

TEST_F(DayCountTest, WithoutTheDateRowNothingIsWritten)
{
    mDatabase.exec("DELETE FROM PlayerData WHERE EventName='DateLastPlayed'");
    // With the row in place, these two days would give a count of 2.
    playOnDay(1001);
    playOnDay(1002);
    EXPECT_EQ(row("ConsecutiveDaysPlayed"), "0");
}

// The tests set mReloadGraphics by hand in place of a finished download, and drawFrame() acts on
// it by the screen on top: 1 holds the reload back, 3 is made again, and 7 stays while the
// characters are reloaded.
class ReloadTest : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new Testing::RecordingScreenLoader(mJournal, {1, 3, 7})),
                                       10);
    }
    void TearDown() override
    {
        // The character manager is a singleton, so character 0 would still be there for the next
        // test.
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(0);
        OverlayTest::TearDown();
    }
    // A member, so it is still there during TearDown, when a local of the test would be gone.
    Testing::Journal mJournal;
};

TEST_F(ReloadTest, MenusAreMadeAgainAfterADownloadOtherScreensWait)
{
    ScopedQuietLogs quiet; // the characters' files are not shipped yet
    SkeletonActor* tobbel = CharacterManager::getInstancePtr()->createSkeletonActorWithID(0);
    ASSERT_NE(tobbel, nullptr);
    push(1); // the play screen
    frame();
    overlayOf()->mReloadGraphics = true;
    drawFrame();
    EXPECT_TRUE(overlayOf()->mReloadGraphics) << "pending while the play screen is on top";

    ScreenManager::popAllScreens();
    push(7); // the settings: characters only
    frame();
    GameScreen* settings = top();
    drawFrame();
    EXPECT_FALSE(overlayOf()->mReloadGraphics);
    frame();
    EXPECT_EQ(top(), settings);
    EXPECT_NE(CharacterManager::getInstancePtr()->getSkeletonActorWithID(0), nullptr);
    EXPECT_EQ(CharacterManager::getInstancePtr()->getSkeletonActorWithID(1), nullptr) << "only held ones";

    ScreenManager::popAllScreens();
    push(3); // the title: made again
    frame();
    GameScreen* title = top();
    overlayOf()->mReloadGraphics = true;
    // Drops the entries of the first push, so the one enter and one exit counted below come from
    // the reload. Addresses could not prove it, as a new screen may get the old one's memory.
    mJournal.clear();
    drawFrame();
    frame();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, 3u);
    EXPECT_NE(ScreenManager::getScreenSerial(top()), 0u);
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "C:enter"), 1);
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "C:exit"), 1);
    (void)title;
}

TEST_F(OverlayTest, NothingIsDrawnWhileNotificationsAreNotAllowed)
{
    overlayOf()->mShowBusy = true;
    overlayOf()->mBusyTimer = 0.0f;
    overlayOf()->mBusyPos = overlayOf()->mBusyShownPos;
    GameSettings::mAllowNotifications = false;
    drawFrame();
    const Vector2 at = overlayOf()->mBusyShownPos;
    EXPECT_EQ(readSurface().atFromTop(static_cast<int>(at.x), static_cast<int>(at.y)), (Testing::Rgba{0, 0, 0, 255}));
    // The setting is static and has to be true again for later tests; a failed EXPECT above still
    // lets this line run.
    GameSettings::mAllowNotifications = true;
    drawFrame();
    // Samples 0.4 of the height below the centre, inside the indicator's half height of 0.5.
    const Testing::Rgba ring =
        readSurface().atFromTop(static_cast<int>(at.x), static_cast<int>(at.y + 0.4f * overlayOf()->mBusySize.y));
    EXPECT_GT(ring.r, 100) << ring;
}

} // namespace
