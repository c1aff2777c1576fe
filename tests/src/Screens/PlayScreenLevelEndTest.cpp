// The play screen's level end and level changes: the rules object's verdicts,
// the restart after a loss, the result handed to the result popup, the
// restart buttons, touches reaching the world, the world's callbacks, the
// bonus level's countdown and clock, the answers of the bonus-failure
// question and the move to the next level.

#include "PlayScreenFixture.h"

#include "Achievements/AchievementManager.h"
#include "Screens/PlayScreenControls.h"
#include "Screens/RequestTokens.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;
using namespace PlayScreenTesting;

namespace
{

// Stands in for the screens the play screen hands on to: it keeps the
// properties of every push of its ids, in order.
class StandInScreen : public GameScreen
{
public:
    StandInScreen(unsigned int id, std::vector<std::pair<unsigned int, PropertyList>>& pushes)
        : GameScreen(id), mPushes(pushes)
    {
    }
    void loadPropertyList(const PropertyList& properties) override { mPushes.emplace_back(mName, properties); }
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}

private:
    std::vector<std::pair<unsigned int, PropertyList>>& mPushes;
};

// Answers load requests with a StandInScreen for a fixed set of ids. A request that already has a
// screen, or whose id is not in the set, passes through untouched, which is how the play screen
// itself still comes from its own loader.
class StandInLoader : public Callback
{
public:
    StandInLoader(std::set<unsigned int> ids, std::vector<std::pair<unsigned int, PropertyList>>& pushes)
        : mIds(std::move(ids)), mPushes(pushes)
    {
    }
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        if (request->screen == nullptr && mIds.count(request->name) != 0)
        {
            // The new screen is handed over through the request. The loader keeps no pointer to it
            // and does not delete it.
            request->screen = new StandInScreen(request->name, mPushes);
        }
    }

private:
    std::set<unsigned int> mIds;
    std::vector<std::pair<unsigned int, PropertyList>>& mPushes;
};

// Reduces a property list to its key names. Comparing the whole set makes a test fail on an extra
// key as well as on a lacking one, whatever the order of the keys.
std::set<std::string> keysOf(const PropertyList& properties)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : properties)
    {
        keys.insert(key);
    }
    return keys;
}

class PlayScreenEndTest : public PlayScreenProgressTest
{
protected:
    void SetUp() override
    {
        PlayScreenProgressTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to
        // be looked for here before the database is used.
        if (HasFatalFailure())
        {
            return;
        }
        // The pointer is kept as a member because TearDown has to hand the same loader back for
        // removal.
        mStandIns = SharedPtr<Callback>(
            new StandInLoader({ST_Popup, ST_Dialogue, ST_MenuOverlay, ST_LevelSelect, ST_Collectibles}, mPushes));
        ScreenManager::addScreenLoader(mStandIns, 10);
        // Later numbers depend on these values: a par time of 60 feeds the score sums, and 18
        // stored losses put the twentieth two losses away. The achievement rows go in before
        // loadAchievements is called on their table.
        ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET ParTime = 60, Unlocked = 1 WHERE Name = 'LN_A';"
                             "INSERT INTO PlayerData (EventName, EventValue) VALUES ('PoisonWaterLosses', 18);"
                             "INSERT INTO Achievements (ID) VALUES ('ACH_POISONWATER'), ('ACH_OCD');"
                             "INSERT INTO CollectibleInfo (ID, Basename) VALUES (4, 'item_4');"));
        AchievementManager::getInstancePtr()->loadAchievements(PlayerDatabase::KEY, "Achievements");
    }

    void TearDown() override
    {
        clearScreens();
        ScreenManager::removeScreenLoader(mStandIns);
        PlayScreenProgressTest::TearDown();
    }

    // The properties of the pushes of one screen id, in order.
    std::vector<PropertyList> pushesOf(unsigned int id) const
    {
        // The result is a copy taken at the time of the call. Pushes made later do not appear in
        // it, so a test that waits for a push has to call this again each time.
        std::vector<PropertyList> found;
        for (const auto& [name, properties] : mPushes)
        {
            if (name == id)
            {
                found.push_back(properties);
            }
        }
        return found;
    }

    // The analytics events whose "Event" is "game_action".
    std::vector<PropertyList> gameActions() const
    {
        std::vector<PropertyList> found;
        for (const MessageLog::Entry& entry : mLog.entries)
        {
            if (entry.id == MID_AnalyticsEvent && entry.properties.keyExists("Event") &&
                entry.properties["Event"].asString() == "game_action")
            {
                found.push_back(entry.properties);
            }
        }
        return found;
    }

    // Frames until `done` holds (at most `limit`), the first included.
    template <class F>
    int framesUntil(F done, int limit = 1200)
    {
        // The condition is tested before each frame, so the result is 0 when it already holds.
        // Reaching the limit raises no failure here; callers have to check afterwards that what
        // they waited for has happened.
        int frames = 0;
        while (!done() && frames < limit)
        {
            frame();
            ++frames;
        }
        return frames;
    }

    static GameState& rulesOf(Screen_WaterTest* screen) { return *screen->mWorld->mGameState; }

    // Goal items counted by the rules object, `filled` of them filled.
    static void goalItems(GameState& rules, int count, int filled)
    {
        // The first `filled` items succeed and the rest stay open: a count of 3 with 1 filled
        // gives one success and two open goals. The items are appended, so a second call on the
        // same rules object adds to the first.
        for (int i = 0; i < count; ++i)
        {
            SecondaryGoal goal;
            goal.mGoalType = 1;
            goal.mSucceeded = i < filled;
            rules.mSecondaryGoals.push_back(goal);
        }
    }

    // The achievement needs a row with a number in it, because std::stod throws on text that it
    // cannot convert.
    double percentOf(const std::string& achievement) const
    {
        return std::stod(mDb.scalar("SELECT PercentComplete FROM Achievements WHERE ID = '" + achievement + "'"));
    }

    std::vector<std::pair<unsigned int, PropertyList>> mPushes;
    SharedPtr<Callback> mStandIns;
};

// --- The win ------------------------------------------------------------------

TEST_F(PlayScreenEndTest, AWinHandsTheResultToThePopupAfterItsDelayAndStoresTheBestScore)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    GameState& rules = rulesOf(screen);
    // play() has already marked the level undecided, so three filled goals do not end it. The test
    // first checks that the level is still running and then sets the win itself, which gives the
    // delay a known starting frame.
    goalItems(rules, 3, 3);
    frame();
    EXPECT_EQ(screen->mGoalsFilled, 3);
    EXPECT_FALSE(screen->mLevelOver);

    rules.mWon = true;
    const int frames = framesUntil([&] { return !pushesOf(ST_Popup).empty(); });
    // The win's first frame counts twice; the push shows one frame later.
    EXPECT_NEAR(frames * STEP, 3.25f, 2.0f * STEP);
    EXPECT_TRUE(screen->mLevelCompleted);
    EXPECT_TRUE(screen->mIsPaused);

    const std::vector<PropertyList> popups = pushesOf(ST_Popup);
    ASSERT_EQ(popups.size(), 1u);
    const PropertyList& result = popups[0];
    EXPECT_EQ(keysOf(result),
              (std::set<std::string>{"Stars", "PlayTime", "ParTime", "Drops", "SoundIndex", "NewStars", "IsHiScore"}));
    EXPECT_EQ(result["Stars"].asInt(), 3);
    EXPECT_EQ(result["NewStars"].asInt(), 1); // 2 stored
    EXPECT_FLOAT_EQ(result["ParTime"].asFloat(), 60.0f);
    EXPECT_EQ(result["Drops"].asInt(), 0);
    EXPECT_EQ(result["IsHiScore"].asInt(), 1);
    // More than three seconds pass before the popup comes, yet the play time stays below one: the
    // wait after the win is not counted as play.
    EXPECT_LT(result["PlayTime"].asFloat(), 1.0f);
    // (par 60 - 0 s) x 10 + 3 stars x 100 + 0 drops x 10, over the stored 500.
    EXPECT_EQ(level("BestScore"), "900");
    // The finish is stored with the result, not left pending.
    EXPECT_EQ(level("TimesFinished"), "2");
    EXPECT_EQ(screen->mPendingTimesFinished, 0);

    const std::vector<PropertyList> actions = gameActions();
    // Stops the test when fewer than two actions were logged; the unsigned size() - 2 below would
    // otherwise wrap round to a huge index. The stars are reported just before the time, and both
    // come last.
    ASSERT_GE(actions.size(), 2u);
    const PropertyList& stars = actions[actions.size() - 2];
    EXPECT_EQ(stars["type"].asString(), "score_stars");
    EXPECT_EQ(stars["message"].asInt(), 3);
    EXPECT_EQ(actions.back()["type"].asString(), "score_time");
}

TEST_F(PlayScreenEndTest, ABestScoreOfZeroIsBeatenWithoutAHighScoreAndAFoundItemIsStored)
{
    // A stored best of 0 is the case in which a better score brings no high-score mark. Three
    // stored stars cannot be beaten by a level without goals, so NewStars stays away too. The
    // sighting flag is already 1, so the find is reported as an ordinary one.
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET BestScore = 0, Stars = 3 WHERE Name = 'LN_A';"
                         "INSERT INTO PlayerData (EventName, EventValue) VALUES ('FirstCollectibleSighted', 1);"));
    Screen_WaterTest* screen = play(levelMap(20, 30), PropertyList(), "<Objects/>");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->mWorld->mCollectibleCallback);
    // The callback is invoked by hand with the data of a find, so the map needs no item of its
    // own. The camera's position is used to give the icon a known place: half of the 320 x 480
    // screen, which is (160, 240).
    World::CollectibleNotificationParameters found;
    found.mID = 4;
    found.mPosition = screen->mCamera->getPosition();
    found.mSize = Vector2(2.0f, 2.0f);
    mLog.clear();
    screen->mWorld->mCollectibleCallback->invoke(&found);
    EXPECT_EQ(screen->mCollectibleID, 4);
    EXPECT_TRUE(screen->mNewCollectibleFound);
    const Widget* icon = widgetOf(screen, Screen_WaterTest::HUD_FOUND_COLLECTIBLE);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->mVisible);
    // The camera's centre is the screen's centre.
    EXPECT_NEAR(icon->getLocalPosition().x, 160.0f, 0.5f);
    EXPECT_NEAR(icon->getLocalPosition().y, 240.0f, 0.5f);
    ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
    EXPECT_EQ(mLog.last(MID_AnalyticsEvent)->properties["CollectibleCollected"].asInt(), 4);

    rulesOf(screen).mWon = true;
    framesUntil([&] { return !pushesOf(ST_Popup).empty(); });
    ASSERT_EQ(pushesOf(ST_Popup).size(), 1u);
    // This has to be a copy. pushesOf returns a temporary list, and a reference to its element
    // would dangle after this statement.
    const PropertyList result = pushesOf(ST_Popup)[0];
    EXPECT_FALSE(result.keyExists("IsHiScore"));
    EXPECT_FALSE(result.keyExists("NewStars"));
    EXPECT_EQ(result["CollectibleID"].asInt(), 4);
    EXPECT_EQ(result["IsNewCollectible"].asInt(), 1);
    EXPECT_EQ(result["CollectibleName"].asString(), "ITEM_NAME_4");
    EXPECT_EQ(result["VexleyCollectible"].asInt(), 0);
    // (60 - 0) x 10 with no stars.
    EXPECT_EQ(level("BestScore"), "600");
    EXPECT_EQ(level("CollectibleFound"), "4");
    EXPECT_EQ(mDb.scalar("SELECT Unlocked FROM CollectibleInfo WHERE ID = 4"), "1");
    // The found item is cleared once it has been handed on and stored.
    EXPECT_EQ(screen->mCollectibleID, -1);
}

// A win's whole result (best score, stars, finish, play and play time, the
// next level's unlock) is stored when the result is handed on, before the
// popup comes; the popup's commit then adds nothing. A replay from the
// result counts one play more and stores its own time.
TEST_F(PlayScreenEndTest, AWinIsStoredWholeWhenTheResultIsHandedOnAndAReplayCountsOnce)
{
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, IsBonus, ParTime, Unlocked) VALUES"
                         " (30, 'LN_B', 'b', 'LP_TEST', 0, 45, 0);"));
    GameSettings::currentLevelIndex = 0;
    const std::string map = levelMap(20, 30);
    Screen_WaterTest* screen = play(map);
    ASSERT_NE(screen, nullptr);
    // The replay reloads the level from its row.
    const std::string path = screen->mLevelPath;
    // The extension is cut off because the Filename column holds the name without it; the level
    // path is built from the column, as 'b' becomes "b.png" in the next-level test.
    ASSERT_TRUE(
        mDb.exec("UPDATE LevelInfo SET Filename = '" + path.substr(0, path.size() - 4) + "' WHERE Name = 'LN_A'"));

    struct Attempt
    {
        float mTime;
        int mStars;
        const char* mStored; // Stars|TimesFinished|TimesPlayed|PlayTime
    };
    // Stored before: 2 stars, 1 finish, 3 plays, 10 s.
    const Attempt attempts[] = {{7.98f, 3, "3|2|4|17"}, {3.5f, 1, "3|3|5|20"}};
    for (size_t a = 0; a < 2; ++a)
    {
        SCOPED_TRACE(a);
        const Attempt& attempt = attempts[a];
        // Fetched anew in each round, because the replay at the end of the round throws the old
        // world away together with its rules object.
        GameState& rules = rulesOf(screen);
        goalItems(rules, 3, attempt.mStars);
        screen->mLevelTime = attempt.mTime;
        rules.mWon = true;
        // The popup of the first attempt stays in the list, so the wait has to be for one push
        // more than before and not for a list that is no longer empty.
        const size_t before = pushesOf(ST_Popup).size();
        framesUntil([&] { return pushesOf(ST_Popup).size() > before; });
        ASSERT_EQ(pushesOf(ST_Popup).size(), before + 1);
        // SQL joins the four columns into one text, so that a single comparison covers them and a
        // failure shows them side by side.
        const std::string stored = "Stars || '|' || TimesFinished || '|' || TimesPlayed || '|' || PlayTime";
        EXPECT_EQ(level(stored), attempt.mStored);
        EXPECT_EQ(mDb.scalar("SELECT Unlocked FROM LevelInfo WHERE Name = 'LN_B'"), "1");
        // Checked for the first attempt only. By the same sum the second is worth (60 - 3) x 10 +
        // 100 = 670, which is below the 830 already stored.
        if (a == 0)
        {
            // (60 - 7) x 10 + 300, over the stored 500.
            EXPECT_EQ(level("BestScore"), "830");
        }

        // The popup's entry commits the play it shows: already stored.
        PlayScreenControls::find()->preloadLevel(true);
        EXPECT_EQ(level(stored), attempt.mStored);

        // Played again from the result: the level is thrown away and loaded
        // anew; its rules are kept undecided as the first time.
        const int ready = mLog.count(MID_LevelReady);
        screen->replayLevel(false);
        framesUntil([&] { return mLog.count(MID_LevelReady) > ready; }, 240);
        ASSERT_EQ(mLog.count(MID_LevelReady), ready + 1);
        ASSERT_NE(screen->mWorld, nullptr);
        // play() did this for the first world only. The reloaded level has a new rules object and
        // again no goals, so it would be won at once before the next attempt sets its own verdict.
        undecided(rulesOf(screen));
    }
}

// The first item the player finds, of either kind, sets the sighting flag
// and is reported as the first; every later find is reported as found.
TEST_F(PlayScreenEndTest, EveryFoundItemIsReportedTheFirstOneAsTheFirst)
{
    struct Case
    {
        bool mFood;
    };
    for (const Case& c : {Case{false}, Case{true}})
    {
        SCOPED_TRACE(c.mFood ? "food" : "collectible");
        // The flag is put back to 0 for each kind, because the first pass leaves it at 1 and the
        // second kind would then no longer be the first find.
        ASSERT_TRUE(mDb.exec("DELETE FROM PlayerData WHERE EventName = 'FirstCollectibleSighted';"
                             "INSERT INTO PlayerData (EventName, EventValue) VALUES ('FirstCollectibleSighted', 0);"));
        Screen_WaterTest* screen = play(levelMap(20, 30));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->mWorld->mCollectibleCallback);
        World::CollectibleNotificationParameters found;
        found.mID = 4;
        found.mFood = c.mFood;
        found.mPosition = screen->mCamera->getPosition();
        found.mSize = Vector2(2.0f, 2.0f);
        mLog.clear();
        screen->mWorld->mCollectibleCallback->invoke(&found);
        ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
        EXPECT_EQ(mLog.last(MID_AnalyticsEvent)->properties["FirstCollectibleCollected"].asInt(), 4);
        EXPECT_EQ(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName = 'FirstCollectibleSighted'"), "1");

        // The same item is now reported as a ghost. The flag set by the first call changes the key
        // from FirstCollectibleCollected to CollectibleCollected, and the ghost mark makes
        // NewCollectible 0. Food differs from a collectible only in the last value checked.
        found.mGhost = true;
        screen->mWorld->mCollectibleCallback->invoke(&found);
        ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 2);
        const PropertyList& second = mLog.last(MID_AnalyticsEvent)->properties;
        EXPECT_EQ(second["CollectibleCollected"].asInt(), 4);
        EXPECT_EQ(second["NewCollectible"].asInt(), 0);
        EXPECT_EQ(second["VexleyCollectible"].asInt(), c.mFood ? 1 : 0);
        clearScreens();
    }
}

// --- Losses -----------------------------------------------------------------------

// Every fluid verdict, lava at the goal included, runs the lose sequence and
// restarts the level by itself 2.5 s later, without a result.
TEST_F(PlayScreenEndTest, ALostLevelRestartsByItselfWithoutAResult)
{
    struct Case
    {
        int reason;
        const char* type;
        const char* message; // null: no "message" key
    };
    const Case cases[] = {
        {1, "water", "no_water"},      {3, "steem", "no_steam"}, {4, "water", "no_water"},
        {6, "water", "contamination"}, {7, "sludge", nullptr},   {8, "lava", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        clearScreens();
        // Pushes outlive the screens that made them, so they are dropped here; otherwise the check
        // for no popup would also see those of the earlier cases.
        mPushes.clear();
        Screen_WaterTest* screen = play(levelMap(20, 30));
        ASSERT_NE(screen, nullptr);
        // A count other than 0 is needed to show that the loss is what resets it. The log is
        // cleared next, so that the single action expected below can only come from the loss.
        screen->mPendingTimesRetried = 3;
        mLog.clear();
        GameState& rules = rulesOf(screen);
        rules.mLost = true;
        rules.mGameOverReason = c.reason;
        frame();
        EXPECT_TRUE(screen->mLosing);
        EXPECT_EQ(screen->mPendingTimesRetried, 0);
        std::vector<PropertyList> actions = gameActions();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0]["action"].asString(), "fail");
        EXPECT_EQ(actions[0]["type"].asString(), c.type);
        EXPECT_EQ(actions[0].keyExists("message"), c.message != nullptr);
        if (c.message != nullptr)
        {
            EXPECT_EQ(actions[0]["message"].asString(), c.message);
        }

        const int frames = framesUntil([&] { return screen->mLevelTransition != nullptr; });
        // The frame that started the loss ran before the count began, hence the one that is added.
        EXPECT_NEAR((frames + 1) * STEP, 2.5f, 2.0f * STEP);
        EXPECT_TRUE(screen->mChangingLevel);
        EXPECT_FALSE(screen->mLosing);
        EXPECT_TRUE(pushesOf(ST_Popup).empty());
        actions = gameActions();
        // The automatic restart is reported with the same "retry" action as a press of the restart
        // button.
        EXPECT_EQ(actions.back()["action"].asString(), "retry");
    }
}

TEST_F(PlayScreenEndTest, ContaminatedWaterCountsEachLossAndReportsTheTwentieth)
{
    // The database lives through both rounds and starts at 18, so the first loss stores 19 and the
    // second 20. The order matters: the achievement has to stand at 0 percent after the first and
    // at 100 after the second.
    for (int loss : {19, 20})
    {
        SCOPED_TRACE(loss);
        clearScreens();
        Screen_WaterTest* screen = play(levelMap(20, 30));
        ASSERT_NE(screen, nullptr);
        rulesOf(screen).mLost = true;
        rulesOf(screen).mGameOverReason = 6;
        frame();
        frame(); // a loss already running is not counted again
        EXPECT_EQ(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName = 'PoisonWaterLosses'"),
                  std::to_string(loss));
        EXPECT_DOUBLE_EQ(percentOf("ACH_POISONWATER"), loss == 20 ? 100.0 : 0.0);
    }
}

TEST_F(PlayScreenEndTest, TheRetryAchievementNeedsExactlySevenRetries)
{
    for (int retries : {6, 7, 8})
    {
        SCOPED_TRACE(retries);
        // Both the stored percentage and the manager's own progress are set back. Otherwise the
        // 100 percent reached with 7 retries would still be there when 8 is tried.
        ASSERT_TRUE(mDb.exec("UPDATE Achievements SET PercentComplete = 0"));
        AchievementManager::getInstancePtr()->resetAchievementProgress();
        clearScreens();
        Screen_WaterTest* screen = play(levelMap(20, 30));
        ASSERT_NE(screen, nullptr);
        screen->mPendingTimesRetried = retries;
        rulesOf(screen).mWon = true;
        // The achievement is decided in the first frame of the win, so there is no need to wait
        // for the popup.
        frame();
        EXPECT_DOUBLE_EQ(percentOf("ACH_OCD"), retries == 7 ? 100.0 : 0.0);
    }
}

// --- Restart buttons, touches and the world's callbacks ---------------------------------

TEST_F(PlayScreenEndTest, TwoRestartTapsInOneFadeReplayOnce)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    const Widget* restart = widgetOf(screen, Screen_WaterTest::HUD_RESTART);
    ASSERT_NE(restart, nullptr);
    mLog.clear();
    tap(restart);
    ASSERT_NE(screen->mLevelTransition, nullptr);
    // The address of the running fade is kept to show that the second tap neither replaces nor
    // restarts it. The pending count and the single "retry" action show that the tap is not
    // counted either.
    const Transition* fade = screen->mLevelTransition.get();
    tap(restart);
    EXPECT_EQ(screen->mLevelTransition.get(), fade);
    EXPECT_EQ(screen->mPendingTimesRetried, 1);
    int retries = 0;
    for (const PropertyList& action : gameActions())
    {
        retries += action["action"].asString() == "retry" ? 1 : 0;
    }
    EXPECT_EQ(retries, 1);
}

// The stored retry count grows by each retry; the streak that decides the
// retry achievement restarts after a loss without touching it.
TEST_F(PlayScreenEndTest, TheStoredRetriesKeepTheirHistory)
{
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET TimesRetried = 4 WHERE Name = 'LN_A'"));
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        // A press is ignored while a fade is running, so the fade is removed before each press to
        // make both of them count: 4 stored and 2 new give 6.
        screen->mLevelTransition.reset();
        screen->_restartPressed();
    }
    screen->preloadLevel(true);
    EXPECT_EQ(level("TimesRetried"), "6");
    rulesOf(screen).mLost = true;
    rulesOf(screen).mGameOverReason = 1;
    // The presses leave a fade and the changing state behind. Both are cleared so that the loss
    // meets a level in play.
    screen->mLevelTransition.reset();
    screen->mChangingLevel = false;
    frame();
    EXPECT_EQ(screen->mPendingTimesRetried, 0);
    // The streak is back at 0 by now, yet the stored number stays at 6. A commit therefore must
    // not write the streak over the column.
    screen->preloadLevel(true);
    EXPECT_EQ(level("TimesRetried"), "6");
}

TEST_F(PlayScreenEndTest, AFingerOnThePlayFieldReachesTheWorldInWorldUnits)
{
    PropertyList skip;
    skip.setValueForKey("SkipIntro", Property(1));
    Screen_WaterTest* screen = play(levelMap(20, 30), skip);
    ASSERT_NE(screen, nullptr);
    run(0.1f);
    // The expected position is worked out from the camera after the touch was handled. A camera
    // still gliding could have moved in between and made the two disagree.
    ASSERT_FALSE(screen->mCameraController->isAnimating());
    // On so small a level the character button over Tobbel's room covers
    // the screen; it is put aside.
    Widget* character = widgetOf(screen, Screen_WaterTest::HUD_CHARACTER_BUTTON);
    ASSERT_NE(character, nullptr);
    character->mVisible = false;
    const Vector2 point(100.0f, 300.0f);
    touchDown(point, 3);
    frame();
    const std::vector<World::TouchEvent>& queue = screen->mWorld->mTouchQueue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].mKind, TOUCH_DOWN);
    EXPECT_EQ(queue[0].mTouchId, 3);
    const Vector2 p = screen->mCamera->getPosition();
    const Vector2 s = screen->mCamera->getSize();
    // The point lies 100 / 320 = 0.3125 of the view's width from its left edge and 300 / 480 =
    // 0.625 of its height below the top. World y grows upwards while screen y grows downwards,
    // hence the subtraction from the upper edge.
    EXPECT_NEAR(queue[0].mPosition.x, p.x - s.x / 2.0f + point.x / 320.0f * s.x, 1e-3f);
    EXPECT_NEAR(queue[0].mPosition.y, p.y + s.y / 2.0f - point.y / 480.0f * s.y, 1e-3f);
}

// A shake lasts 0.4 s at normal speed and 0.4 x the game speed when the game
// is slowed down; while the camera glides, explosions do not shake it.
TEST_F(PlayScreenEndTest, ExplosionsShakeTheCameraForAGameSpeedScaledTime)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->mWorld->mBombCallback);
    struct Case
    {
        float speed;
        bool large;
        bool shakingAfter0_3s;
    };
    // At 0.3 s a large blast at normal speed has 0.1 s of its 0.4 s left. At half speed it lasts
    // 0.4 x 0.5 = 0.2 s and is over. The small blast does start a shake, but it too has ended by
    // then.
    for (const Case& c : {Case{1.0f, true, true}, Case{0.5f, true, false}, Case{1.0f, false, false}})
    {
        // The shake of the case before is removed, so that a count of 1 can only mean the new one.
        screen->mCamera->clearAnimations();
        screen->mCameraController->clearQueue();
        screen->mGameSpeed = c.speed;
        World::BombNotificationParameters bomb;
        bomb.mFromObject = c.large;
        screen->mWorld->mBombCallback->invoke(&bomb);
        EXPECT_EQ(screen->mCamera->getAnimationCount(), 1u);
        screen->mCamera->update(0.3f);
        EXPECT_EQ(screen->mCamera->getAnimationCount(), c.shakingAfter0_3s ? 1u : 0u) << c.speed << c.large;
    }
    screen->mGameSpeed = 1.0f;
    screen->mCamera->clearAnimations();
    screen->mCameraController->queueMovement(screen->mCamera->getPosition() + Vector2(0.0f, 5.0f),
                                             screen->mCamera->getSize(), 1.0f, 0.0f, 0.0f, false);
    screen->mCameraController->update(0.1f);
    ASSERT_TRUE(screen->mCameraController->isAnimating());
    // The glide may hold animations of its own, so the count is compared with the one before the
    // blast and not with 0.
    const size_t before = screen->mCamera->getAnimationCount();
    World::BombNotificationParameters bomb;
    bomb.mFromObject = true;
    screen->mWorld->mBombCallback->invoke(&bomb);
    EXPECT_EQ(screen->mCamera->getAnimationCount(), before);
}

// --- Bonus levels -------------------------------------------------------------------------

class PlayScreenBonusTest : public PlayScreenEndTest
{
protected:
    // Loads a level whose objects file marks it as a bonus level with the given number of seconds
    // on its clock. Returns null when the screen did not come up, so callers have to check.
    Screen_WaterTest* playBonus(int seconds)
    {
        const std::string objects = "<Objects><Properties><Property name=\"BonusLevel\" value=\"1\"/>"
                                    "<Property name=\"BonusTimer\" value=\"" +
                                    std::to_string(seconds) + "\"/></Properties></Objects>";
        Screen_WaterTest* screen = play(levelMap(20, 30), PropertyList(), objects);
        if (screen != nullptr)
        {
            // The title card is over: the countdown starts.
            screen->mTitleTimer = 0.0f;
            screen->mBonusTime = 0.0f;
        }
        return screen;
    }

    static std::string textOf(Screen_WaterTest* screen, int id)
    {
        const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(screen, id));
        return label != nullptr ? label->mText : std::string("<none>");
    }
};

TEST_F(PlayScreenBonusTest, TheCountdownAndTheClockShowTheirTextsOnTime)
{
    Screen_WaterTest* screen = playBonus(10);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->mIsBonusLevel);
    ASSERT_TRUE(screen->mWaitingForTilt);
    struct Step
    {
        float until; // seconds since the countdown started
        const char* text;
    };
    // Kept in a variable for the whole loop, because the step below holds only a pointer to its
    // characters.
    const std::string go = TextManager::getString("GO");
    float elapsed = 0.0f;
    for (const Step& step : {Step{0.2f, "3"}, Step{0.7f, "2"}, Step{1.2f, "1"}, Step{1.7f, go.c_str()}})
    {
        // Times are given from the start of the countdown, so only the part not yet played is run:
        // 0.2 s, then 0.5 s for each further text.
        run(step.until - elapsed);
        elapsed = step.until;
        EXPECT_EQ(textOf(screen, Screen_WaterTest::HUD_TITLE), step.text) << step.until;
        EXPECT_TRUE(screen->mWaitingForTilt);
    }
    // Runs the remaining 0.3 s of the two seconds and one step more, so that rounding in the
    // summed steps cannot leave the countdown just short of its end.
    run(2.0f - elapsed + STEP);
    EXPECT_FALSE(screen->mWaitingForTilt);
    EXPECT_FALSE(widgetOf(screen, Screen_WaterTest::HUD_TITLE)->mVisible);

    // The clock, from its first frame.
    frame();
    EXPECT_TRUE(widgetOf(screen, Screen_WaterTest::HUD_BONUS_COUNTER)->mVisible);
    // The frame above has already moved the clock on by one step.
    elapsed = STEP;
    // Only whole seconds are taken off: after 1.5 s the clock shows 10 - 1 = 9, after 9.5 s it
    // shows 1. At 10.5 s it reads 0 and the level still goes on, because time is up only when the
    // result falls below zero.
    for (const Step& step : {Step{0.5f, "0:10"}, Step{1.5f, "0:09"}, Step{9.5f, "0:01"}, Step{10.5f, "0:00"}})
    {
        run(step.until - elapsed);
        elapsed = step.until;
        EXPECT_EQ(textOf(screen, Screen_WaterTest::HUD_BONUS_COUNTER), step.text) << step.until;
    }
    EXPECT_FALSE(screen->mShowResult);
    EXPECT_TRUE(pushesOf(ST_Dialogue).empty());

    // 75 s read as minutes and seconds.
    screen->mBonusTimer = 75;
    screen->mBonusTime = 0.0f;
    frame();
    EXPECT_EQ(textOf(screen, Screen_WaterTest::HUD_BONUS_COUNTER), "1:15");
}

TEST_F(PlayScreenBonusTest, TimeUpWithNoGoalAsksToTryAgainAndOnlyItsOwnAnswerReplays)
{
    Screen_WaterTest* screen = playBonus(1);
    ASSERT_NE(screen, nullptr);
    // 2 s of countdown, then the clock runs out when 2 whole seconds have
    // passed (1 - 2 = -1).
    const int frames = framesUntil([&] { return !pushesOf(ST_Dialogue).empty(); });
    EXPECT_NEAR(frames * STEP, 4.0f, 4.0f * STEP);
    const std::vector<PropertyList> dialogues = pushesOf(ST_Dialogue);
    ASSERT_EQ(dialogues.size(), 1u);
    const PropertyList& question = dialogues[0];
    EXPECT_EQ(question["DialogueType"].asInt(), 1);
    EXPECT_EQ(question["ID"].asInt(), 6);
    EXPECT_EQ(question["Header"].asString(), TextManager::getString("BONUS_FAIL_TITLE"));
    EXPECT_EQ(question["Body"].asString(), TextManager::getString("BONUS_FAIL_BODY"));
    EXPECT_TRUE(pushesOf(ST_Popup).empty());
    EXPECT_TRUE(screen->mLevelFailed);
    // The level time holds the two seconds of the clock without the countdown before it, and the
    // par time is the bonus level's own limit of 1 s.
    EXPECT_NEAR(screen->mLevelTime, 2.0f, 2.0f * STEP);
    EXPECT_FLOAT_EQ(screen->mParTime, 1.0f);
    const int token = RequestTokens::tokenOf(question);
    ASSERT_NE(token, 0);

    // Another screen's answer with the same small id (a network error's OK)
    // does not replay the level.
    PropertyList stranger;
    // The first answer has the right id and no token, the second has the right id with another
    // token. Neither may start a replay, so both parts have to match.
    stranger.setValueForKey("ID", Property(6));
    broadcast(MID_DialogueButtonA, stranger);
    stranger.setValueForKey(RequestTokens::KEY, Property(token + 1000));
    broadcast(MID_DialogueButtonA, stranger);
    EXPECT_EQ(screen->mLevelTransition, nullptr);

    PropertyList yes;
    yes.setValueForKey("ID", Property(6));
    yes.setValueForKey(RequestTokens::KEY, Property(token));
    broadcast(MID_DialogueButtonA, yes);
    ASSERT_NE(screen->mLevelTransition, nullptr);
    EXPECT_TRUE(screen->mChangingLevel);
    EXPECT_EQ(screen->mPendingTimesRetried, 1);
    // The replay waits for its countdown again, as at the first start.
    EXPECT_TRUE(screen->mWaitingForTilt);
    // Answered once: the same answer again does nothing more.
    screen->mLevelTransition.reset();
    broadcast(MID_DialogueButtonA, yes);
    EXPECT_EQ(screen->mLevelTransition, nullptr);
}

TEST_F(PlayScreenBonusTest, LeavingAFailedBonusLevelGoesToTheCollectibles)
{
    Screen_WaterTest* screen = playBonus(1);
    ASSERT_NE(screen, nullptr);
    framesUntil([&] { return !pushesOf(ST_Dialogue).empty(); });
    ASSERT_EQ(pushesOf(ST_Dialogue).size(), 1u);
    PropertyList no;
    no.setValueForKey("ID", Property(6));
    no.setValueForKey(RequestTokens::KEY, Property(RequestTokens::tokenOf(pushesOf(ST_Dialogue)[0])));
    broadcast(MID_DialogueButtonB, no);
    EXPECT_TRUE(screen->mLeaveLevel);
    // The pause is lifted by hand so that the following frames can carry out the leaving.
    screen->mIsPaused = false;
    framesUntil([&] { return !pushesOf(ST_Collectibles).empty(); }, 120);
    EXPECT_EQ(pushesOf(ST_Collectibles).size(), 1u);
    // Leaving after a failure still counts as a play: 3 were stored before.
    EXPECT_EQ(level("TimesPlayed"), "4");
}

// --- Moving on -------------------------------------------------------------------------------

// The next level is the pack's next playable level in order (a bonus level
// between is passed over); after the pack's last level the level list
// follows instead of a level that does not exist.
TEST_F(PlayScreenEndTest, TheNextLevelIsThePacksNextPlayableOneAndThePacksEndLeadsToTheLevelList)
{
    // The rows go in out of ID order on purpose. Taking the order of insertion would lead to LN_C,
    // and not passing over bonus levels would lead to LN_BONUS with its ID of 20; only ID order
    // without bonus levels gives LN_B.
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, IsBonus, ParTime) VALUES"
                         " (50, 'LN_C', 'c', 'LP_TEST', 0, 33),"
                         " (20, 'LN_BONUS', 'bonus', 'LP_TEST', 1, 10),"
                         " (30, 'LN_B', 'b', 'LP_TEST', 0, 45);"));
    GameSettings::currentLevelIndex = 0;
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(PlayScreenControls::find(), static_cast<PlayScreenControls*>(screen));

    PlayScreenControls::find()->nextLevel(true, false);
    EXPECT_EQ(GameSettings::currentLevelName, "LN_B");
    // The index counts the playable levels only: LN_A is 0, LN_B is 1 and LN_C is 2, with the
    // bonus level left out.
    EXPECT_EQ(GameSettings::currentLevelIndex, 1);
    EXPECT_FALSE(GameSettings::currentLevelIsBonus);
    EXPECT_EQ(screen->mNextLevelPath, "b.png");
    EXPECT_FLOAT_EQ(screen->mParTime, 45.0f);
    EXPECT_TRUE(screen->mNextLevelPending);
    EXPECT_NE(screen->mLevelTransition, nullptr);
    // The screen reports itself as still loading for as long as the next level is pending.
    EXPECT_FALSE(screen->finishedLoading());
    EXPECT_EQ(level("TimesPlayed"), "4");
    EXPECT_EQ(gameActions().back()["action"].asString(), "next");

    // The first move is called off halfway and the settings are pointed at the pack's last level,
    // so the second part starts as if LN_C had just been played.
    screen->mLevelTransition.reset();
    screen->mNextLevelPending = false;
    GameSettings::currentLevelName = "LN_C";
    GameSettings::currentLevelIndex = 2;
    // The second argument changes the reported action from "next" to "skip".
    screen->nextLevel(true, true);
    EXPECT_EQ(gameActions().back()["action"].asString(), "skip");
    EXPECT_EQ(screen->mLevelTransition, nullptr);
    EXPECT_TRUE(screen->mNextPackPending);
    // Behind the standard fade.
    framesUntil([&] { return !pushesOf(ST_LevelSelect).empty(); }, 120);
    EXPECT_EQ(pushesOf(ST_LevelSelect).size(), 1u);
}

// The result popup commits the finished play when it enters; the next level
// that follows does not count that play a second time.
TEST_F(PlayScreenEndTest, ACommittedPlayIsCountedOnceWhenTheNextLevelFollows)
{
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, IsBonus, ParTime) VALUES"
                         " (30, 'LN_B', 'b', 'LP_TEST', 0, 45);"));
    GameSettings::currentLevelIndex = 0;
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    const int before = std::stoi(level("TimesPlayed"));
    PlayScreenControls::find()->preloadLevel(true);
    EXPECT_EQ(std::stoi(level("TimesPlayed")), before + 1);
    // In the test above, nextLevel itself raised the stored plays from 3 to 4. Here preloadLevel
    // has already written the play, so the same call has to leave the number alone.
    PlayScreenControls::find()->nextLevel(false, false);
    EXPECT_EQ(std::stoi(level("TimesPlayed")), before + 1);
    EXPECT_EQ(GameSettings::currentLevelName, "LN_B");
}

TEST_F(PlayScreenEndTest, TheBackKeyOpensThePauseOverlayOnce)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    // Both presses come before a frame has applied the first push, so the screen itself has to
    // remember that the overlay is already on its way.
    screen->backKeyPressed();
    screen->backKeyPressed();
    frame();
    EXPECT_EQ(pushesOf(ST_MenuOverlay).size(), 1u);
    EXPECT_TRUE(screen->mIsPaused);
    // Called by hand in place of the overlay's closing. It ends the pause and lets the key open
    // the overlay again; the count then reaches 2 because the list keeps the first push.
    screen->regainedTop();
    EXPECT_FALSE(screen->mIsPaused);
    screen->backKeyPressed();
    frame();
    EXPECT_EQ(pushesOf(ST_MenuOverlay).size(), 2u);
}

} // namespace
