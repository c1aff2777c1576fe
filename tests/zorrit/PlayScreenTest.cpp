// The sibling play screen (513) on a real GL context and a copy of the test
// database: text-map goal levels served from memory, the shipped layout,
// screens above it built by a recording loader.

#include "PlayScreenFixture.h"

namespace ZorritTest
{
namespace
{

// Drives the same load twice through the memory file handler: first with reads answered as they
// are asked, then with reads held back and answered by hand so that the layout half finishes
// before the level half.
TEST_F(PlayScreen, LoadsInTwoHalvesInEitherOrderAndReportsReadyOnce)
{
    const std::string path = addLevel("halves", goalObjects());
    for (bool levelLast : {false, true})
    {
        SCOPED_TRACE(levelLast ? "the level finishes last" : "the level finishes first");
        if (top() != nullptr)
        {
            // The second pass starts from an empty stack. The frame after the pop lets the removal
            // take effect before the same level is pushed again.
            ScreenManager::popScreen(true);
            frame();
        }
        // Both passes share one message log, so it is emptied here to make the counts of one
        // further down belong to a single load.
        mMessages->sent.clear();
        // Must come before play(), whose push and first frame already ask for the files.
        mFiles.setDeferred(levelLast);
        Screen_Game* screen = play(path);
        ASSERT_NE(screen, nullptr);
        if (levelLast)
        {
            // Every read waits, answered in the order asked: the level image
            // first, the layout later; the image's answer asks for the
            // objects file, which waits behind the layout.
            EXPECT_FALSE(screen->mLevelLoaded);
            EXPECT_FALSE(screen->mWidgetsLoaded);
            // Answers one read at a time and stops the moment the layout is in, which leaves the
            // objects file still waiting. The pending count ends the loop if the layout never
            // arrives, so a failure shows up in the checks below and not as a hang.
            while (!screen->mWidgetsLoaded && mFiles.pendingCount() > 0)
            {
                mFiles.answerNext();
            }
            EXPECT_TRUE(screen->mWidgetsLoaded);
            EXPECT_FALSE(screen->mLevelLoaded);
            EXPECT_FALSE(screen->finishedLoading());
            // A whole frame with one half loaded: the ready message must not go out on the
            // strength of the widgets alone.
            frame();
            EXPECT_TRUE(mMessages->withId(Screen_Game::MESSAGE_LEVEL_READY).empty());
            // Loops because an answer may ask for a further file, as the level image does for its
            // objects file.
            while (mFiles.pendingCount() > 0)
            {
                mFiles.answerPending();
            }
            mFiles.setDeferred(false);
        }
        else
        {
            EXPECT_TRUE(screen->mLevelLoaded);
        }
        EXPECT_TRUE(screen->finishedLoading());
        EXPECT_TRUE(screen->mReady);
        // Exactly one of each message per load, whichever half came last. A second ready message
        // would mean that both halves reported.
        EXPECT_EQ(mMessages->withId(Screen_Game::MESSAGE_LEVEL_READY).size(), 1u);
        EXPECT_EQ(mMessages->withId(Screen_Game::MESSAGE_HIDE_BANNER).size(), 1u);
        ASSERT_NE(widgetOf(Screen_Game::HUD_PAUSE), nullptr);
        EXPECT_TRUE(widgetOf(Screen_Game::HUD_PAUSE)->mEnabled);
        // 320 x 480 points: at most 80 columns.
        EXPECT_EQ(screen->mWorld->mMaxGridWidth, 80);
        EXPECT_EQ(screen->mLevelPath, path);
    }
}

TEST_F(PlayScreen, ThePushKeysSetTheCameraAndTheLevel)
{
    // No "Level": the default test level; a one-character meta file is none.
    PropertyList list;
    // At 320 x 480 a height of 20 gives a width of 20 * 320 / 480 = 13.33, not the 10 asked for.
    // That is still narrower than the level, which is what brings on the widening checked below.
    list.setValueForKey("CameraSize", Property(Vector2(10.0f, 20.0f)));
    list.setValueForKey("MetaFile", Property(std::string("x")));
    list.setValueForKey("JustWatching", Property(1));
    // Pushed directly because play() would put a "Level" key into the list, and the default is
    // what is wanted here.
    push(Zorrit::SID_Game, list);
    frame();
    auto* screen = dynamic_cast<Screen_Game*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mLevelPath, Screen_Game::DEFAULT_LEVEL);
    EXPECT_FALSE(screen->mPlaying);
    EXPECT_TRUE(screen->finishedLoading()) << "the shipped test level loads with its own objects file";
    // The level (19.2 units) is wider than the camera: both axes widen.
    EXPECT_NEAR(screen->mLevelCameraSize.x, 19.2f, 1e-3f);
    // The width grows from 13.33 to 19.2, a factor of 1.44, and the height by the same factor from
    // 20 to 28.8, so the aspect is kept.
    EXPECT_NEAR(screen->mLevelCameraSize.y, 20.0f * 19.2f / (20.0f * 320.0f / 480.0f), 1e-3f);
    EXPECT_FALSE(screen->mWorld->mObjects.empty());
}

TEST_F(PlayScreen, TheCameraSizeFollowsTheScreenAspect)
{
    // The screen is never pushed and runs no frame; the property list alone decides the camera
    // size. The named level is not among the served files, so no level width can widen the result
    // as in the test above.
    Screen_Game screen;
    PropertyList list;
    list.setValueForKey("CameraSize", Property(Vector2(10.0f, 20.0f)));
    list.setValueForKey("Level", Property(std::string("/Zorrit/Levels/none.png")));
    screen.loadPropertyList(list);
    // The height is kept and the width derived from it: 20 * 320 / 480 = 13.333. The 10 from the
    // list is not used as it stands.
    EXPECT_NEAR(screen.mLevelCameraSize.x, 13.333f, 1e-3f);
    EXPECT_FLOAT_EQ(screen.mLevelCameraSize.y, 20.0f);
    EXPECT_FALSE(screen.mLevelLoaded);
}

TEST_F(PlayScreen, TheWorldStepsOneAndAHalfTimesPerFrameAndStandsStillUnderAnotherScreen)
{
    Screen_Game* screen = play(addLevel("steps", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    // Four frames cover two full turns of the pattern. Either phase is accepted below, since the
    // frames run while loading decide which one comes first.
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i)
    {
        frame();
        steps.push_back(screen->mLastSteps);
    }
    // Once and twice in turn: 1.5 steps a frame.
    EXPECT_TRUE(steps == (std::vector<int>{1, 2, 1, 2}) || steps == (std::vector<int>{2, 1, 2, 1}))
        << ::testing::PrintToString(steps);

    // The frame after the push puts the alert on top before the play time is sampled; from there
    // on the world must not move.
    push(Zorrit::SID_FullScreenAlert, PropertyList());
    frame();
    const float time = screen->mPlayTime;
    // A mark that stepping would not leave behind, as a stepped frame stores 1 or 2. If it is
    // still -1 after a second, the step count was not written at all.
    screen->mLastSteps = -1;
    run(1.0f);
    EXPECT_TRUE(screen->mFrozen);
    EXPECT_EQ(screen->mPlayTime, time);
    EXPECT_EQ(screen->mLastSteps, -1);
}

TEST_F(PlayScreen, TwoBackKeysOpenOnePauseOverlay)
{
    Screen_Game* screen = play(addLevel("pause", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    // Drops what loading wrote to the journal, so the count below covers the two key presses
    // alone.
    mJournal.clear();
    // Both presses come before any frame, while the overlay asked for by the first one is not up
    // yet. This is the case in which a second overlay could slip in.
    screen->backKeyPressed();
    screen->backKeyPressed();
    frame();
    frame();
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "520:enter"), 1) << ::testing::PrintToString(mJournal);
}

TEST_F(PlayScreen, AWinWritesTheRowAndHandsTheScoresToThePopup)
{
    const std::string path = addLevel("win", goalObjects());
    // The row's Filename is the level path without ".png". ParTime 40 and BestScore 0 are the
    // values the time bonus and the high score below are worked out from.
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesPlayed, "
                         "IgnoreInStarCount, Type, IsBonus, ParTime, BestScore) VALUES "
                         "(700, 'W1', '/Zorrit/Levels/win', 'P_W', 0, 1, 0, 0, 0, 0, 40, 0)"));
    Screen_Game* screen = play(path);
    // The rules decide; the screen takes the win on its next frame, which
    // stores it: make this attempt 30 s long, and the clock stops there.
    ASSERT_TRUE(runUntil([&] { return screen->mWorld->mGameState->isGameWon(); }, 20.0f));
    screen->mPlayTime = 30.0f;
    frame();
    ASSERT_TRUE(screen->mWon);
    EXPECT_FALSE(screen->mLost);
    EXPECT_FALSE(widgetOf(Screen_Game::HUD_PAUSE)->mEnabled);
    // Without a tube to ride out of, the popup comes 2.75 s after the win.
    run(2.5f);
    EXPECT_FALSE(screen->mResultsPushed);
    // 2.5 s have gone by without the popup, and up to 0.5 s more takes in the 2.75 s mark.
    ASSERT_TRUE(runUntil([&] { return screen->mResultsPushed; }, 0.5f));
    EXPECT_TRUE(screen->mFrozen);
    // Gives the pushed popup time to be entered, so that the journal holds its entry when it is
    // counted.
    run(1.0f);

    const PropertyList& keys = screen->mResultKeys;
    // Par 40 less 30 s played leaves 10 s of bonus, at 20 points a second: 200.
    EXPECT_EQ(keys["ScoreTime"].asInt(), 200);
    EXPECT_EQ(keys["BonusTime"].asInt(), 10);
    EXPECT_EQ(keys["ScoreStars"].asInt(), 0);
    EXPECT_EQ(keys["ScoreOverflow"].asInt(), 20 * screen->mWorld->mGameState->getGoalOverflow());
    EXPECT_EQ(keys["Stars"].asInt(), 0);
    // The stored best was 0, so a time score of 200 already beats it.
    EXPECT_EQ(keys["IsHighScore"].asInt(), 1);
    EXPECT_EQ(keys["IsBonus"].asInt(), 0);
    EXPECT_EQ(keys["IsSecret"].asInt(), 0);
    EXPECT_TRUE(keys.keyExists("LocationTag"));
    EXPECT_TRUE(keys.keyExists("ZorritHeadUp"));
    // The row belongs to a made-up pack with no collectible attached, so neither of these optional
    // keys may appear.
    EXPECT_FALSE(keys.keyExists("AttemptPackUnlock"));
    EXPECT_FALSE(keys.keyExists("CollectibleID"));
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "522:enter"), 1);

    EXPECT_EQ(count("SELECT TimesPlayed FROM LevelInfo WHERE ID=700"), 1);
    // The insert above gave TimesFinished no value; the win must still leave a 1 there.
    EXPECT_EQ(count("SELECT TimesFinished FROM LevelInfo WHERE ID=700"), 1);
    EXPECT_EQ(count("SELECT PlayTime FROM LevelInfo WHERE ID=700"), 30);
    // The stored best is the sum of the three partial scores handed to the popup, so row and popup
    // cannot disagree.
    EXPECT_EQ(count("SELECT BestScore FROM LevelInfo WHERE ID=700"),
              keys["ScoreTime"].asInt() + keys["ScoreStars"].asInt() + keys["ScoreOverflow"].asInt());
    // Three score messages follow, in order.
    std::vector<std::string> parts;
    for (const SentMessage& m : mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT))
    {
        // Other analytics events share this message id; the success action picks out the score
        // messages while keeping their order.
        if (m.properties["action"].asString() == "success")
        {
            parts.push_back(m.properties["type"].asString());
        }
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"score_stars", "score_time", "score_overflow"}));
}

TEST_F(PlayScreen, ALossRestartsByItselfOneAndAHalfSecondsLater)
{
    // The spout pours water but the generator takes steam, so the rules call the level lost
    // without any help from the test.
    Screen_Game* screen = play(addLevel("lose", goalObjects("steam")));
    ASSERT_TRUE(runUntil([&] { return screen->mLost; }, 1.0f));
    const auto fails = mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT);
    ASSERT_FALSE(fails.empty());
    EXPECT_EQ(fails.back().properties["action"].asString(), "fail");
    // The generator takes only steam: reason 1 says so.
    EXPECT_EQ(fails.back().properties["type"].asString(), "out_of_steam");
    run(1.4f);
    // The timer is checked next to the missing transition, to show that the wait has not yet run
    // out and the restart was not simply missed.
    EXPECT_LT(screen->mOutcomeTimer, 1.5f);
    EXPECT_FALSE(screen->mTransition) << "not before 1.5 s";
    ASSERT_TRUE(runUntil([&] { return screen->mTransition != nullptr; }, 0.2f));
    // Starting the restart clears the loss and counts one retry, while the fade is still running.
    EXPECT_FALSE(screen->mLost);
    EXPECT_EQ(screen->mRetries, 1);
    // The fade covers the screen, the level loads again and the fade ends.
    ASSERT_TRUE(runUntil([&] { return screen->finishedLoading() && !screen->mTransition; }, 2.0f));
    // The reload wrote the lost attempt's retry.
    EXPECT_EQ(screen->mRetries, 0);
}

TEST_F(PlayScreen, TheFailureWordComesFromTheReasonAndTheFirstGenerator)
{
    Screen_Game* screen = play(addLevel("words", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    Zorrit::Generator* generator = nullptr;
    for (Zorrit::InteractiveObject* o : screen->mWorld->mObjects)
    {
        // Keeps the first generator found in object order; once set, later objects no longer
        // replace it. It is the one failureWord() reads.
        generator = generator ? generator : dynamic_cast<Zorrit::Generator*>(o);
    }
    ASSERT_NE(generator, nullptr);
    struct Case
    {
        int reason;
        float killKind;
        std::set<int> allowed;
        const char* word;
    };
    using namespace Zorrit::ZC;
    // Reason 2 goes by the sign of the kill kind: above zero hot, zero black, below zero cold.
    // Reason 1 goes by the allowed fluid, with words for water and steam. Reasons 3 to 5 have no
    // word, whatever the generator holds.
    const Case cases[] = {
        {2, 1.0f, {FT_WATER}, "hot_ooze"},        {2, 0.0f, {FT_WATER}, "black_ooze"},
        {2, -1.0f, {FT_WATER}, "cold_ooze"},      {1, 0.0f, {FT_WATER}, "out_of_water"},
        {1, 0.0f, {FT_STEAM}, "out_of_steam"},    {1, 0.0f, {FT_BLACK_OOZE}, "unknown_failure"},
        {3, 1.0f, {FT_WATER}, "unknown_failure"}, {4, -1.0f, {FT_WATER}, "unknown_failure"},
        {5, 0.0f, {FT_WATER}, "unknown_failure"},
    };
    for (const Case& c : cases)
    {
        // The fields of the live generator are overwritten in place. No frame runs between this
        // and the call, so the simulation cannot change them first.
        generator->mKillKind = c.killKind;
        generator->mAllowedFluids = c.allowed;
        EXPECT_EQ(screen->failureWord(c.reason), c.word) << c.reason << " " << c.killKind;
    }
}

TEST_F(PlayScreen, CameraFitPullBackAndHeads)
{
    // A tall level (24 x 150 cells: 19.2 x 120 units) under a 10 x 20 camera
    // widened to the level's width.
    std::string tall;
    for (int row = 0; row < 150; ++row)
    {
        tall += std::string(24, row >= 148 ? '#' : '.') + "\n";
    }
    PropertyList list;
    list.setValueForKey("CameraSize", Property(Vector2(10.0f, 20.0f)));
    Screen_Game* screen = play(addLevel("tall", goalObjects(), tall), list);
    ASSERT_TRUE(screen->finishedLoading());
    // 19.2 over the 13.33 that a height of 20 gives on this screen: 1.44, for a camera height of
    // 28.8. The level is 120 tall, so there is something to slide over.
    const float widen = 19.2f / (20.0f * 320.0f / 480.0f);
    EXPECT_NEAR(screen->mLevelCameraSize.y, 20.0f * widen, 1e-3f);
    ASSERT_NE(screen->mSlider, nullptr);
    EXPECT_TRUE(screen->mSlider->mVisible);
    EXPECT_TRUE(screen->mSlideIn);

    // Pulled back: 0.4 below the bottom at once, 10 below by 5 this frame.
    const Kestovar::AABB& bounds = screen->mWorld->mWorldBounds;
    const float half = screen->mCamera->getSize().y * 0.5f;
    // Each pair holds how far the view's lower edge is put below the world and how far a single
    // clip call must bring it back.
    for (auto [below, moved] : {std::pair{0.4f, 0.4f}, std::pair{10.0f, 5.0f}})
    {
        // The opening slide may still have movements queued; they are ended first so that the
        // position set next is the one being clipped.
        screen->mCameraController->clearQueue();
        screen->mCameraController->endMovement(true);
        // The position is the camera's centre, so the lower edge lies half a view height beneath
        // it. With a view 28.8 high and below = 0.4, the centre sits 14 above the world's bottom,
        // 0.4 less than the 14.4 it needs.
        screen->mCamera->setPosition(Vector2(screen->mCamera->getPosition().x, bounds.mMin.y + half - below));
        const float before = screen->mCamera->getPosition().y;
        // The view edges are stored apart from the camera. No frame runs here to refresh them, so
        // they are recomputed by hand to match the new position before the clip is called.
        screen->mViewMin = screen->mCamera->getPosition() - screen->mCamera->getSize() * 0.5f;
        screen->mViewMax = screen->mCamera->getPosition() + screen->mCamera->getSize() * 0.5f;
        screen->_clipCameraToWorld();
        EXPECT_NEAR(screen->mCamera->getPosition().y - before, moved, 1e-3f) << below;
    }

    // A short level hides the slider and parks the camera at the lower left.
    Screen_Game* shortLevel = play(addLevel("short", goalObjects()));
    ASSERT_TRUE(shortLevel->finishedLoading());
    EXPECT_FALSE(shortLevel->mSlider->mVisible);
    const Kestovar::AABB& b = shortLevel->mWorld->mWorldBounds;
    // (The camera may since have zoomed in on the hero.)
    EXPECT_NEAR(shortLevel->mStartCameraPos.x, b.mMin.x + shortLevel->mLevelCameraSize.x * 0.5f, 1e-3f);
    EXPECT_NEAR(shortLevel->mStartCameraPos.y, b.mMin.y + shortLevel->mLevelCameraSize.y * 0.5f, 1e-3f);
}

TEST_F(PlayScreen, NextOnAPacksLastLevelGoesToItsLevelSelect)
{
    Screen_Game* screen = play(addLevel("last", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    // These statics tell the screen where in the pack it stands; the level file served above has
    // no row of its own. In the test database A4 has no successor in P_A.
    GameSettings::currentLevelPackName = "P_A";
    GameSettings::currentLevelIndex = 3;
    GameSettings::currentLevelName = "A4";
    // Next is chosen from the results popup, so one is put on top for nextLevel() to take away.
    push(Zorrit::SID_Popup, PropertyList());
    frame();
    mJournal.clear();
    screen->nextLevel(false, false);
    frame();
    // Time for the change of screens to finish before the stack is examined.
    run(2.0f);
    // No level follows: the play screen itself is left for the level select.
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_Game), nullptr);
    EXPECT_EQ(GameSettings::currentLevelIndex, 3);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_Popup), nullptr) << "the popup is taken off";
    EXPECT_NE(ScreenManager::getScreenWithName(Zorrit::SID_LevelSelect), nullptr);
}

TEST_F(PlayScreen, AWinFocusesOnTheHeroWhoseMarkerOpensTheDoorsAndRidesOutToThePopup)
{
    // The tube added under the hero is what makes the hero ride out; without one the popup follows
    // on a timer alone.
    Screen_Game* screen = play(addLevel("ride", withObject(goalObjects(), exitTube())));
    ASSERT_TRUE(screen->finishedLoading());
    SkeletonActor* hero = screen->mHero;
    ASSERT_NE(hero, nullptr) << "a level with a portal has the hero";
    ASSERT_NE(hero->getSkeleton(), nullptr);
    // The hero stands under the first portal and lands there.
    const Vector2 stand = screen->mWorld->getPortalPosition() + Zorrit::ZC::TOBBEL_OFFSET;
    EXPECT_NEAR(hero->getSkeleton()->getLocalPosition().x, stand.x, 1e-4f);
    EXPECT_NEAR(hero->getSkeleton()->getLocalPosition().y, stand.y, 1e-4f);
    EXPECT_EQ(screen->mLandingAnimation, "tube_land_head_up");
    EXPECT_TRUE(screen->hasExitTube());
    // Taken before the win, because the ride shrinks the hero and the check below compares against
    // this size.
    const float scale = hero->getSkeleton()->getLocalScale().x;

    ASSERT_TRUE(runUntil([&] { return screen->mWon; }, 20.0f));
    Zorrit::Door* door = screen->mWorld->mPortals.front()->mDoors.front();
    EXPECT_FALSE(door->mOpened) << "the last door to be satisfied stays shut until the hero opens it";

    // The outcome timer at which each step happened.
    float focus = -1.0f, win = -1.0f, doors = -1.0f, ride = -1.0f, popup = -1.0f;
    std::string winAnimation;
    // The frame limit keeps a missing popup from hanging the test; popup then stays -1 and the
    // checks after the loop fail.
    for (int i = 0; i < 600 && !screen->mResultsPushed; ++i)
    {
        // Kept because the timer is not relied on in the frame that pushes the popup; that frame's
        // time is taken as the previous value plus one step.
        const float before = screen->mOutcomeTimer;
        frame();
        const float t = screen->mResultsPushed ? before + STEP : screen->mOutcomeTimer;
        if (focus < 0.0f && screen->mFocusedAfterWin)
        {
            focus = t;
            EXPECT_TRUE(screen->mHoldFocus);
        }
        if (win < 0.0f && screen->mWinAnimationStarted)
        {
            win = t;
            // Has to be read now: the ride puts a tube animation in its place, and both the
            // animation's length and the head direction are looked up by this name later.
            winAnimation = hero->getCurrentAnimationName();
            EXPECT_TRUE(hero->isCurrentAnimationMemberOfGroup("Win")) << winAnimation;
        }
        if (doors < 0.0f && door->mOpened)
        {
            doors = t;
        }
        if (ride < 0.0f && screen->mHeroRiding)
        {
            ride = t;
            EXPECT_NE(screen->mRidePipe, nullptr);
            EXPECT_EQ(hero->getCurrentAnimationName(), screen->mHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown");
            // In the tube the hero is drawn at three quarters of the standing size and in pass 0;
            // pass 1 is back once the ride is over.
            EXPECT_NEAR(hero->getSkeleton()->getLocalScale().x, 0.75f * scale, 1e-6f);
            EXPECT_EQ(screen->mWorld->mHeroDrawPass, 0);
        }
        if (screen->mResultsPushed)
        {
            popup = t;
        }
    }
    // The tolerance of one and a half steps allows for an event being noticed a frame late.
    EXPECT_NEAR(focus, 0.5f, 1.5f * STEP);
    EXPECT_NEAR(win, 1.0f, 1.5f * STEP);
    // The doors open somewhere between the start and the end of the win animation. A range is
    // checked because the marker's place depends on which animation was picked.
    EXPECT_GT(doors, win) << "the marker comes during the animation";
    EXPECT_LT(doors, win + hero->getAnimationLength(winAnimation));
    EXPECT_NEAR(ride, win + hero->getAnimationLength(winAnimation), 3.0f * STEP);
    // Out along 13 units at 65/13 a second: progress 1.5 after 0.3 s.
    EXPECT_NEAR(popup - ride, 0.3f, 1.5f * STEP);
    EXPECT_FALSE(screen->mHeroRiding);
    EXPECT_EQ(screen->mWorld->mHeroDrawPass, 1);
    // The dive is the one win animation that sends the hero off head down; the popup is told so
    // that it can match.
    EXPECT_EQ(screen->mResultKeys["ZorritHeadUp"].asInt(), winAnimation == "win_4_dive" ? 0 : 1);
    run(1.0f);
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "522:enter"), 1);
}

TEST_F(PlayScreen, ALossPlaysTheFailAnimationOfItsReasonAndRestartsOnceItEnded)
{
    struct Case
    {
        int reason;
        const char* animation;
        bool flashes;
    };
    const Case cases[] = {
        {4, "FailCold", true}, {3, "fail_hot_1", true}, {2, "FailSludge", true}, {1, "fail_1_slump", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        Screen_Game* screen = play(addLevel("fail" + std::to_string(c.reason), goalObjects()));
        ASSERT_TRUE(screen->finishedLoading());
        ASSERT_NE(screen->mHero, nullptr);
        // The loss is forced through the rules with a chosen reason, so that each of the four can
        // be reached from the same water level. The screen takes it up on the next frame.
        screen->mWorld->mGameState->_lose(c.reason);
        frame();
        ASSERT_TRUE(screen->mLost);
        EXPECT_EQ(screen->mFailAnimation, c.animation);
        EXPECT_EQ(screen->mHero->getCurrentAnimationName(), c.animation);
        // Compares two truth values, so it also fails when the door flashes for reason 1, where it
        // must not.
        EXPECT_EQ(screen->mWorld->mPortals.front()->mDoors.front()->mFlashTotal == 15, c.flashes);
        EXPECT_FALSE(screen->mAutoReplay);
        // Removes the lost level before its restart comes due, so each case begins with an empty
        // stack.
        ScreenManager::popScreen(true);
        frame();
    }

    // A fail animation still playing at 1.5 s holds the restart back.
    Screen_Game* screen = play(addLevel("hold", goalObjects("steam")));
    ASSERT_TRUE(runUntil([&] { return screen->mLost; }, 1.0f));
    SkeletonActor* hero = screen->mHero;
    ASSERT_NE(hero, nullptr);
    const float length = hero->getAnimationLength(screen->mFailAnimation);
    // The animation is started again about 1 s after the loss and has to be running when the timer
    // passes 1.5 s.
    ASSERT_GT(length, 0.5f);
    run(1.0f);
    // Played once from its beginning, so that its end falls later than the usual restart time.
    hero->playAnimation(screen->mFailAnimation, 0.0f, Kestovar::APM_Once, -1, false);
    run(0.6f);
    EXPECT_GT(screen->mOutcomeTimer, 1.5f);
    EXPECT_FALSE(screen->mTransition) << "the fail animation has not ended";
    // Started 0.6 s ago, the animation has less than its full length left, so that length is
    // enough of a limit.
    ASSERT_TRUE(runUntil([&] { return screen->mTransition != nullptr; }, length));
    EXPECT_FALSE(screen->mLost);
    ASSERT_TRUE(runUntil([&] { return screen->finishedLoading() && !screen->mTransition; }, 2.0f));
    EXPECT_EQ(screen->mHero, hero) << "the reloaded level has the same hero";
}

TEST_F(PlayScreen, OnAPacksFirstLevelTheHeroRidesInDownATubeAndLandsUnderThePortal)
{
    // Has to be set before the push, since the hero's way in is settled while the level loads.
    // Index 0 is a pack's first level.
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelPackIndex = 1;
    // A tube along row 2, high above the hero: 8 object units, 6.4 world units.
    const std::string tube = object(
        "entry_tube", 14, 2, {{"Type", "pipe"}, {"Filename", "/Zorrit/Objects/pipe.hs"}, {"PathPoints", "0 0,8 0"}});
    Screen_Game* screen = play(addLevel("arrive", withObject(goalObjects(), tube)));
    ASSERT_TRUE(screen->finishedLoading());
    SkeletonActor* hero = screen->mHero;
    ASSERT_NE(hero, nullptr);
    // play() has run a frame already, and the short ride must not be over by then.
    ASSERT_TRUE(screen->mHeroRiding);
    EXPECT_TRUE(screen->mRidingIn);
    EXPECT_NE(screen->mRidePipe, nullptr);
    EXPECT_EQ(screen->mWorld->mHeroDrawPass, 0);
    const float riding = hero->getSkeleton()->getLocalScale().x;
    EXPECT_NEAR(riding, 0.75f * Zorrit::World::HERO_SCALE, 1e-6f);
    // In along 6.4 units at 50/6.4 a second: 0.128 s, on the tube all the way.
    int frames = 0;
    // The limit of 60 frames stops the loop if the ride never ends.
    while (screen->mHeroRiding && frames < 60)
    {
        // 7.6 is 9.5 cells of 0.8, the distance from the middle of the 24 rows up to the centre of
        // row 2. The height must not change along the level tube.
        EXPECT_NEAR(hero->getSkeleton()->getLocalPosition().y, 7.6f, 1e-3f) << frames;
        frame();
        ++frames;
    }
    // The way in ends at progress 1, unlike the way out, which goes on to 1.5: 6.4 / 50 = 0.128 s.
    EXPECT_NEAR(frames * STEP, 0.128f, 1.5f * STEP);
    const Vector2 stand = screen->mWorld->getPortalPosition() + Zorrit::ZC::TOBBEL_OFFSET;
    EXPECT_NEAR(hero->getSkeleton()->getLocalPosition().x, stand.x, 1e-4f);
    EXPECT_NEAR(hero->getSkeleton()->getLocalPosition().y, stand.y, 1e-4f);
    EXPECT_NEAR(hero->getSkeleton()->getLocalScale().x, Zorrit::World::HERO_SCALE, 1e-6f);
    EXPECT_EQ(screen->mLandingAnimation, screen->mHeadUp ? "tube_land_head_up" : "tube_land_head_down");
    EXPECT_EQ(hero->getCurrentAnimationName(), screen->mLandingAnimation);
    EXPECT_EQ(screen->mWorld->mHeroDrawPass, 1);
}

TEST_F(PlayScreen, WithTwoGoalsTheFirstFailureMarksTheLastHead)
{
    Screen_Game* screen = play(addLevel("heads", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    Zorrit::GameState& rules = *screen->mWorld->mGameState;
    // The served objects define no secondary goals, so two are put straight into the live rules,
    // neither of them failed.
    rules.mSecondaryGoals.assign(2, Zorrit::GameState::SecondaryGoal{});
    // The screen sees the two goals intact first, so the failure set next is a change it has to
    // notice.
    frame();
    rules.mSecondaryGoals[0].mFailed = true;
    frame();
    const auto texture = [&](int id) { return labelOf(id) != nullptr ? labelOf(id)->mBGTexture.get() : nullptr; };
    // The heads are used up from the last one: one failure marks 102 and leaves 101 and 100 as
    // they were.
    EXPECT_EQ(texture(102), screen->mHeadSkull[0].get());
    EXPECT_NE(texture(101), screen->mHeadSkull[0].get());
    EXPECT_NE(texture(100), screen->mHeadSkull[0].get());
    EXPECT_EQ(screen->mFailures, 1);
}

TEST_F(PlayScreen, ABonusLevelHidesTheHudAndClimbsAtSixUnitsASecond)
{
    // 24 x 250 cells: 200 units tall, the balloon half way up.
    std::string tall;
    for (int row = 0; row < 250; ++row)
    {
        tall += std::string(24, row >= 248 ? '#' : '.') + "\n";
    }
    // The bonus flag sits in the properties of the list itself, not in those of an object. Row 125
    // of 250 puts the balloon in the middle of the level.
    const std::string objects =
        "<Objects><Properties><Property name=\"BonusLevel\" value=\"1\"/></Properties>" +
        object(
            "b", 12, 125,
            {{"Type", "waterballoon"}, {"Filename", "/Zorrit/Objects/balloon.hs"}, {"InitialParticles", "water 5"}}) +
        "</Objects>";
    Screen_Game* screen = play(addLevel("bonus", objects, tall));
    ASSERT_TRUE(screen->finishedLoading());
    ASSERT_TRUE(screen->mWorld->mIsBonusLevel);
    const Zorrit::WaterBalloon* balloon = screen->mWorld->mBonusBalloon;
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(screen->mHero, nullptr) << "bonus levels have no hero";
    EXPECT_FALSE(screen->mSlider->mVisible);
    for (int id : {100, 101, 102})
    {
        EXPECT_FALSE(shown(id)) << id;
    }
    // Each frame the camera climbs 6 units a second while the balloon (as
    // the last frame left it) is not above its centre, else it jumps to it.
    int climbs = 0;
    for (int i = 0; i < 60; ++i)
    {
        // Both heights are read before the frame, because the camera follows the balloon's
        // position from the frame before.
        const float camera = screen->mCamera->getPosition().y;
        const float b = balloon->getWorldPosition().y;
        frame();
        // With the balloon above the centre the camera takes its height outright; otherwise it
        // rises by a sixth of a second's worth of nothing more than speed times step, 6 * STEP.
        const float expected = b > camera ? b : camera + 6.0f * STEP;
        EXPECT_NEAR(screen->mCamera->getPosition().y, expected, 1e-3f) << i;
        climbs += b > camera ? 0 : 1;
    }
    // Makes sure that the steady climb was really exercised; if the camera merely followed the
    // balloon, the loop above would pass without testing the speed.
    EXPECT_GT(climbs, 30);
}

TEST_F(PlayScreen, MusicFadesInToHalfVolumeAndOutWithTheWin)
{
    // Set before the push, as the fixture turns music off for each test.
    GameSettings::musicOn = true;
    // Not a pack's first level, so the hero does not ride in down a tube here.
    GameSettings::currentLevelIndex = 1;
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->setMusicVolume(0.0f);
    Screen_Game* screen = play(addLevel("music", withObject(goalObjects(), exitTube())));
    ASSERT_TRUE(screen->finishedLoading());
    // The fade runs at twice the frame time toward 3: half way after 0.75 s.
    while (screen->mTitleTimer > 0.0f && screen->mMusicFadeTimer < 1.5f)
    {
        frame();
    }
    // At 1.5 of 3 the fade is half done, and half of the full 0.5 is 0.25.
    EXPECT_NEAR(sound->getMusicVolume(), 0.25f, 0.01f);
    // A further second adds 2 to the fade timer, which takes it past 3 and ends the fade.
    run(1.0f);
    EXPECT_FLOAT_EQ(sound->getMusicVolume(), 0.5f);
    EXPECT_FALSE(screen->mMusicFadeIn);

    // A win fades it out over a second.
    ASSERT_TRUE(runUntil([&] { return screen->mWon; }, 20.0f));
    ASSERT_TRUE(runUntil([&] { return screen->mOutcomeTimer >= 0.5f; }, 1.0f));
    // The volume falls in a straight line with the outcome timer: at 0.5 s it is 0.5 * 0.5 = 0.25,
    // at 1 s zero.
    EXPECT_NEAR(sound->getMusicVolume(), 0.5f * (1.0f - screen->mOutcomeTimer), 1e-4f);
    ASSERT_TRUE(runUntil([&] { return screen->mOutcomeTimer >= 1.0f; }, 1.0f));
    EXPECT_FLOAT_EQ(sound->getMusicVolume(), 0.0f);
    EXPECT_TRUE(screen->mMusicFadeIn) << "armed again for the next level";
    // A static setting that outlives the screen, so it is put back for whatever runs next.
    GameSettings::musicOn = false;
}

TEST_F(PlayScreen, FromTheEditorAWinShowsTheFluidScoreAndPushesNoPopup)
{
    PropertyList list;
    list.setValueForKey("CameFromEditor", Property(1));
    Screen_Game* screen = play(addLevel("edited", goalObjects()), list);
    ASSERT_TRUE(runUntil([&] { return screen->mWon; }, 20.0f));
    EXPECT_TRUE(widgetOf(Screen_Game::HUD_PAUSE)->mEnabled) << "the editor keeps its way back";
    ASSERT_TRUE(runUntil([&] { return screen->mResultsPushed; }, 3.0f));
    // Waits on past the moment the results are due, so that a popup pushed by mistake would be in
    // the journal by now.
    run(1.0f);
    const int overflow = screen->mWorld->mGameState->getGoalOverflow();
    ASSERT_NE(labelOf(Screen_Game::HUD_TITLE), nullptr);
    // The goal is 20 and the overflow counts what came on top of it: an overflow of 3 reads
    // "(23/20)".
    EXPECT_EQ(labelOf(Screen_Game::HUD_TITLE)->getText(), "LEVEL WON! (" + std::to_string(overflow + 20) + "/20)");
    EXPECT_TRUE(shown(Screen_Game::HUD_TITLE));
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "522:enter"), 0);
}

TEST_F(PlayScreen, TheEndOfALevelReportsItsAchievementsInOrder)
{
    const char* ids[] = {"ACH_QEL_THREE", "ACH_QEL_SIX",    "ACH_QEL_ONE",     "ACH_QUICK_FINISH", "ACH_ALL_FILES",
                         "ACH_TEN_FILES", "ACH_FIRST_FILE", "ACH_PERSISTENCE", "ACH_ONE_BONUS",    "ACH_ALL_BONUSES"};
    for (const char* id : ids)
    {
        // The rows have to be there before loadAchievements() reads the table below.
        ASSERT_TRUE(mDb.exec(std::string("INSERT INTO Achievements (ID) VALUES ('") + id + "')"));
    }
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    achievements->loadAchievements(DatabaseManager::SIBLING_GAME_DATABASE_KEY, "Achievements");
    ASSERT_TRUE(mShared.exec("INSERT INTO LevelInfo VALUES ('LP_ZQJ_AMORINE', 1, 0)"));
    // Two finished levels with three stars make up the pack P_Q, and one locked, unfinished level
    // stands for the bonus pack. The cases below change these rows step by step.
    ASSERT_TRUE(mDb.exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, TimesPlayed, "
                         "TimesFinished) VALUES (801, 'Q1', '/Zorrit/Levels/q1', 'P_Q', 3, 1, 0, 1), "
                         "(802, 'Q2', '/Zorrit/Levels/q2', 'P_Q', 3, 1, 0, 1), "
                         "(803, 'X1', '/Zorrit/Levels/x1', 'LP_BONUS', 0, 0, 0, 0)"));
    GameSettings::currentLevelPackName = "P_Q";
    GameSettings::currentLevelName = "Q1";

    struct Case
    {
        const char* name;
        const char* sql; // applied before the case, on top of the cases before it
        int pack, level, restarts;
        float playTime;
        std::vector<std::string> expected;
    };
    // The second case takes one step back from the first: 6 restarts and not 7, 25.5 s and not 25,
    // two stars on one level. The third reaches persistence through 7 stored plays with no
    // restarts. In the last, having all files reports that one alone, without the first-file or
    // ten-files entries.
    const Case cases[] = {
        {"everything",
         "UPDATE CollectibleInfo SET Unlocked=1 WHERE ID=10; UPDATE LevelInfo SET Unlocked=1, "
         "TimesFinished=1 WHERE ID=803",
         3,
         18,
         7,
         25.0f,
         {"ACH_QEL_THREE", "ACH_QEL_SIX", "ACH_QEL_ONE", "ACH_QUICK_FINISH", "ACH_FIRST_FILE", "ACH_PERSISTENCE",
          "ACH_ONE_BONUS", "ACH_ALL_BONUSES"}},
        {"just short of each",
         "UPDATE CollectibleInfo SET Unlocked=0; UPDATE LevelInfo SET TimesFinished=0, "
         "TimesPlayed=6 WHERE ID IN (802, 803); UPDATE LevelInfo SET TimesPlayed=6 WHERE ID=801; "
         "UPDATE LevelInfo SET Stars=2 WHERE ID=802",
         3,
         18,
         6,
         25.5f,
         {"ACH_QEL_ONE", "ACH_ONE_BONUS"}},
        {"seven plays",
         "UPDATE LevelInfo SET TimesPlayed=7 WHERE ID=801",
         2,
         18,
         0,
         10.0f,
         {"ACH_QEL_ONE", "ACH_PERSISTENCE", "ACH_ONE_BONUS"}},
        {"every file",
         "UPDATE CollectibleInfo SET Unlocked=1",
         2,
         18,
         0,
         10.0f,
         {"ACH_QEL_ONE", "ACH_ALL_FILES", "ACH_PERSISTENCE", "ACH_ONE_BONUS"}},
    };
    // Used without being pushed: the two checks called below work from the settings, the databases
    // and the arguments.
    Screen_Game screen;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mDb.exec(c.sql));
        // Progress and the list of completed achievements live in the shared manager; without
        // clearing both, a case would inherit the reports of the one before.
        achievements->resetAchievementProgress();
        achievements->clearCompletedAchievementsToPublishToFacebook();
        GameSettings::currentLevelPackIndex = c.pack;
        GameSettings::currentLevelIndex = c.level;
        GameSettings::currentStoryline = 1000;
        screen.mRestartPresses = c.restarts;
        // The expected lists hold the reports of both calls together, so this order of calls
        // matters.
        screen._checkProgressAchievements();
        screen._checkOneTimeAchievements(c.playTime);
        std::vector<std::string> reported;
        for (const Kestovar::Achievement* a : achievements->getCompletedToPublish())
        {
            reported.push_back(a->identifier);
        }
        EXPECT_EQ(reported, c.expected);
        // The checks use up the restart count, so one level's presses do not carry over to the
        // next.
        EXPECT_EQ(screen.mRestartPresses, 0);
    }
    achievements->resetAchievementProgress();
    achievements->clearCompletedAchievementsToPublishToFacebook();
}

TEST_F(PlayScreen, TheWinSoundFollowsTheStars)
{
    // Groups 130-132 each hold a steady tone of its own level; the level
    // heard after the win tells which group played, on the silent output.
    const Testing::ScopedEnv silent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
    constexpr int rate = 16000;
    const auto tone = [&](float level) {
        const auto bytes = Testing::wavBytes(Testing::makeTone(rate, 1, 1600, 0.0f, level));
        return std::string(bytes.begin(), bytes.end());
    };
    mFiles.setFile("/Test/win_sounds.xml", "<SoundList><Group id=\"130\"><Sound filename=\"/Test/one.wav\"/></Group>"
                                           "<Group id=\"131\"><Sound filename=\"/Test/two.wav\"/></Group>"
                                           "<Group id=\"132\"><Sound filename=\"/Test/three.wav\"/></Group>"
                                           "</SoundList>");
    mFiles.setFile("/Test/one.wav", tone(0.25f));
    mFiles.setFile("/Test/two.wav", tone(0.5f));
    mFiles.setFile("/Test/three.wav", tone(0.75f));
    Host::AudioSystem::setOtherAudioPlaying(false);
    Screen_Game* screen = play(addLevel("stars", goalObjects()));
    ASSERT_TRUE(screen->finishedLoading());
    // No star and one star share the first group; two and three stars have a group each.
    for (auto [stars, level] : {std::pair{0, 0.25f}, std::pair{1, 0.25f}, std::pair{2, 0.5f}, std::pair{3, 0.75f}})
    {
        SCOPED_TRACE(stars);
        // A fresh manager for each round, so that a tone from the round before cannot mix into the
        // samples pulled.
        SoundManager::teardown();
        SoundManager::getInstancePtr()->init("/Test/win_sounds.xml", rate);
        // Takes the same screen back to the state before a win, with the stars chosen by hand, so
        // that _gameWon() can be run again without playing the level.
        screen->mWon = false;
        screen->mOutcomeTimer = 0.0f;
        screen->mStars = stars;
        screen->_gameWon();
        float stereo[16] = {};
        // Eight frames of two channels fill the 16 floats. Index 14 is the first channel of the
        // last frame.
        SoundManager::getInstancePtr()->getAudioSystem()->pull(stereo, 8);
        EXPECT_NEAR(stereo[14], level, 0.02f);
    }
    // Leaves no manager built on the test's sound list and silent output for later tests.
    SoundManager::teardown();
}

} // namespace
} // namespace ZorritTest
