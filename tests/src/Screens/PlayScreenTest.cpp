// The play screen: entry and the staged load of a level pushed like any
// screen, the grid width it asks of the world, the commit of a visit's
// progress, the fixed-step frame, its level fades and music, the camera
// (intro pan, slider, tilt) and what it draws around the level.

#include "PlayScreenFixture.h"

#include "Interactive/StarSeed.h"

#include "Graphics/GraphicsGL.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;
using namespace PlayScreenTesting;
using Testing::PixelImage;
using Testing::Rgba;

namespace
{

constexpr Rgba kBlack{0, 0, 0, 255};

// --- Entry and the load stages ---------------------------------------------

TEST_F(PlayScreenTest, APushedLevelFinishesLoadingInTheFrameThatAppliesThePush)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->finishedLoading());
    ASSERT_NE(screen->mWorld, nullptr);
    EXPECT_EQ(mLog.count(MID_LevelReady), 1);
    // The camera keeps the screen's aspect: (24 x 320 / 480, 24).
    EXPECT_FLOAT_EQ(screen->mCameraSize.x, 16.0f);
    EXPECT_FLOAT_EQ(screen->mCameraSize.y, 24.0f);
    // The HUD is there: the slider is known to the screen.
    EXPECT_EQ(screen->mCameraSlider, widgetOf(screen, Screen_WaterTest::HUD_CAMERA_SLIDER));
    EXPECT_NE(screen->mCameraSlider, nullptr);
    // One pending play: the one the entry counted.
    EXPECT_EQ(screen->mPendingTimesPlayed, 1);

    // The next frames play without another load.
    run(0.5f);
    EXPECT_EQ(mLog.count(MID_LevelReady), 1);
    EXPECT_GT(screen->mWorld->mElapsedTime, 0.0f);
}

// The level's requirement words reach the world before it loads, so the
// words that switch the goal items' file act.
TEST_F(PlayScreenTest, TheLevelsRequirementWordsPickTheGoalItemsFile)
{
    struct Case
    {
        const char* mWords;
        const char* mLoaded;
    };
    for (const Case& c : {Case{"", "/Objects/star.hs"}, Case{"vexleyducks", "/Objects/star_poison.hs"},
                          Case{"halloweenducks", "/Objects/star_halloween.hs"}})
    {
        SCOPED_TRACE(c.mWords);
        PropertyList properties;
        if (*c.mWords != 0)
        {
            properties.setValueForKey("LevelRequirements", Property(std::string(c.mWords)));
        }
        Screen_WaterTest* screen =
            play(levelMap(20, 30), properties,
                 "<Objects><Object name=\"item\"><GridLocation value=\"10,10\"/><Properties>"
                 "<Property name=\"Type\" value=\"star\"/><Property name=\"Filename\" value=\"/Objects/star.hs\"/>"
                 "</Properties></Object></Objects>");
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->mWorld, nullptr);
        ASSERT_EQ(screen->mWorld->mDucks.size(), 1u);
        EXPECT_EQ(screen->mWorld->mDucks[0]->mFileName, c.mLoaded);
        clearScreens();
    }
}

TEST_F(PlayScreenTest, TheStageThatAnswersSecondRunsTheFinalStepOnce)
{
    // Every file answers late; the layout's request is answered before the
    // level's objects file, which the level image asked for.
    Kestovar::Testing::MemoryFileHandler late(5);
    late.setFile("/Data/SN_Game.xml", readFile(std::string(KESTOVAR_CONTENT_DIR) + "/Data/SN_Game.xml"));
    late.setDeferred(true);
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    while (!screen->mWidgetsLoaded && !screen->mLevelLoaded && late.pendingCount() > 0)
    {
        late.answerNext();
    }
    EXPECT_TRUE(screen->mWidgetsLoaded);
    EXPECT_FALSE(screen->mLevelLoaded);
    EXPECT_FALSE(screen->mLoadFinished);
    EXPECT_EQ(mLog.count(MID_LevelReady), 0);
    // Until the last stage the frame does nothing but count time.
    frame();
    EXPECT_FALSE(screen->mLoadFinished);
    EXPECT_EQ(screen->mWorld->mElapsedTime, 0.0f);

    while (late.pendingCount() > 0)
    {
        late.answerPending();
    }
    EXPECT_TRUE(screen->finishedLoading());
    EXPECT_EQ(mLog.count(MID_LevelReady), 1);
}

// A layout that is missing its widgets, or is no layout at all, leaves the
// screen working: it loads, plays, scrolls and draws.
TEST_F(PlayScreenTest, AHudWithoutItsWidgetsLeavesTheScreenWorking)
{
    for (const char* layout : {"<Widgets/>", "this is not a layout", ""})
    {
        SCOPED_TRACE(layout);
        Kestovar::Testing::MemoryFileHandler layouts(5);
        layouts.setFile("/Data/SN_Game.xml", layout);
        mLog.clear();
        Screen_WaterTest* screen = play(levelMap(20, 60));
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->finishedLoading());
        EXPECT_EQ(mLog.count(MID_LevelReady), 1);
        EXPECT_EQ(screen->mCameraSlider, nullptr);
        touchDown(Vector2(160.0f, 300.0f));
        frame();
        touchUp(Vector2(160.0f, 300.0f));
        run(0.25f);
        drawFrame();
        EXPECT_GT(screen->mWorld->mElapsedTime, 0.0f);
        clearScreens();
    }
}

// The HUD's look follows the storyline, a challenge and the themed packs
// (the pack wins over the rest); each look has its own title panel.
TEST_F(PlayScreenTest, TheHudLayoutFollowsTheStorylineTheChallengeAndThePack)
{
    struct Case
    {
        int storyline;
        int challenge;
        bool mysteryChallenge;
        const char* pack;
        const char* panel;
    };
    const Case cases[] = {
        {0, -1, false, "", "hud_title_panel.png"},
        {1, -1, false, "", "hud_title_panel_vexley.png"},
        {0, 3, false, "", "hud_title_panel_vexley.png"},
        {0, 3, true, "", "hud_title_panel_mystery.png"},
        {3, -1, false, "", "hud_title_panel_mystery.png"},
        {1, -1, false, "LP_BONUS_BOLTWICK", "hud_title_panel_boltwick.png"},
        {0, -1, false, "LP_BOLTWICK", "hud_title_panel_boltwick.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.panel) + " " + c.pack);
        GameSettings::currentStoryline = static_cast<OndrelConstants::StorylineType>(c.storyline);
        GameSettings::currentLevelChallengeID = c.challenge;
        GameSettings::currentLevelIsMyst = c.mysteryChallenge;
        GameSettings::currentLevelPackName = c.pack;
        Screen_WaterTest* screen = play(levelMap(20, 30));
        ASSERT_NE(screen, nullptr);
        auto* panel = dynamic_cast<Widget_Label*>(widgetOf(screen, Screen_WaterTest::HUD_TITLE_PANEL_LEFT));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->mBGTexture);
        EXPECT_EQ(panel->mBGTexture->getFileName(), std::string("/Textures/") + c.panel);
        clearScreens();
    }
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    GameSettings::currentLevelChallengeID = -1;
    GameSettings::currentLevelIsMyst = false;
}

// The world's grid is at most n columns, n = 120 W / H rounded, kept within
// 80..90.
TEST_F(PlayScreenTest, TheWorldsColumnsFollowTheScreensAspect)
{
    struct Case
    {
        float width, height;
        int columns;
    };
    const Case cases[] = {
        {320, 480, 80}, {320, 568, 80}, {270, 400, 81}, {445, 600, 89}, {300, 400, 90}, {768, 1024, 90}, {480, 320, 90},
    };
    const std::string path = mLevels.addLevel("columns", levelMap(20, 30), std::string("<Objects/>"));
    for (const Case& c : cases)
    {
        ScreenCoord::sScreenSize = Vector2(c.width, c.height);
        Screen_WaterTest screen;
        screen.loadLevel(path, "");
        ASSERT_NE(screen.mWorld, nullptr);
        EXPECT_EQ(screen.mWorld->mMaxWidthCells, c.columns) << c.width << " x " << c.height;
    }
}

// --- The progress commit ------------------------------------------------------

TEST_F(PlayScreenProgressTest, ACommitAddsThePlaysAndKeepsTheBestStarsAndScore)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->mPendingTimesRetried = 2;
    screen->mRetriesToStore = 2;
    screen->mStarsEarned = 1; // fewer than stored: kept at 2
    screen->mScore = 700;     // more than stored: raised
    screen->mPendingPlayTime = 5.7f;
    screen->preloadLevel(true);
    EXPECT_EQ(level("TimesPlayed"), "4");
    EXPECT_EQ(level("TimesFinished"), "1");
    EXPECT_EQ(level("TimesRetried"), "2");
    EXPECT_EQ(level("Stars"), "2");
    EXPECT_EQ(level("BestScore"), "700");
    EXPECT_EQ(level("PlayTime"), "15");
    // What was written starts afresh; one play stands for the next attempt.
    EXPECT_EQ(screen->mPendingTimesPlayed, 1);
    EXPECT_EQ(screen->mScore, 0);
    EXPECT_EQ(screen->mStarsEarned, 0);
    EXPECT_EQ(screen->mPendingTimesRetried, 2);

    screen->mStarsEarned = 3;
    screen->mScore = 400;
    screen->mPendingTimesFinished = 1;
    screen->preloadLevel(true);
    EXPECT_EQ(level("TimesPlayed"), "5");
    EXPECT_EQ(level("TimesFinished"), "2");
    EXPECT_EQ(level("Stars"), "3");
    EXPECT_EQ(level("BestScore"), "700");
}

TEST_F(PlayScreenProgressTest, ALevelOutsideAnyPackWritesNothingAndKeepsItsPendingPlays)
{
    GameSettings::currentLevelPackName.clear();
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->preloadLevel(false);
    screen->preloadLevel(true);
    EXPECT_EQ(level("TimesPlayed"), "3");
    EXPECT_EQ(screen->mPendingTimesPlayed, 2);
}

TEST_F(PlayScreenProgressTest, TwoCommitsOfAChallengeWriteEachPlayAndFinishOnce)
{
    GameSettings::currentLevelChallengeID = 7;
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->mPendingTimesFinished = 1;
    screen->preloadLevel(true);
    EXPECT_EQ(challenge("TimesPlayed"), "3");
    EXPECT_EQ(challenge("TimesCompleted"), "1");
    EXPECT_EQ(challenge("Completed"), "1");
    screen->preloadLevel(true);
    EXPECT_EQ(challenge("TimesPlayed"), "4");
    EXPECT_EQ(challenge("TimesCompleted"), "1");
    // The level's own row is not the challenge's.
    EXPECT_EQ(level("TimesPlayed"), "3");
}

// --- The frame ----------------------------------------------------------------

// Real time times 1.5 goes to the world in steps of 1/60 s, each scaled by
// the game speed; the rest waits for the next frame.
TEST_F(PlayScreenTest, TheWorldRunsInFixedStepsOfScaledTime)
{
    struct Case
    {
        float dt;
        float speed;
        int steps;
        float left;
    };
    const Case cases[] = {
        {0.05f, 1.0f, 4, 0.075f - 4.0f / 60.0f},
        {0.05f, 0.5f, 4, 0.075f - 4.0f / 60.0f},
        {0.01f, 1.0f, 0, 0.015f},
        {0.0f, 1.0f, 0, 0.0f},
    };
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dt);
        screen->mAccumulator = 0.0f;
        screen->mGameSpeed = c.speed;
        const float elapsed = screen->mWorld->mElapsedTime;
        const float levelTime = screen->mLevelTime;
        screen->update(c.dt, true);
        EXPECT_NEAR(screen->mWorld->mElapsedTime - elapsed, c.steps * c.speed / 60.0f, 1e-5f);
        EXPECT_NEAR(screen->mAccumulator, c.left, 1e-5f);
        EXPECT_NEAR(screen->mLevelTime - levelTime, c.dt, 1e-6f);
    }
}

// The restart fade never moves more than 1/30 s in a frame (the frame that
// reloaded the level is long); the next-level fade takes the whole frame.
TEST_F(PlayScreenTest, TheRestartFadeIsCappedAndItsCoverReloadsTheLevel)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    auto* fade = new StepLog;
    screen->mLevelTransition.reset(fade);
    screen->mChangingLevel = true;
    for (float dt : {0.1f, 0.02f, 0.0f, -1.0f})
    {
        screen->update(dt, true);
    }
    ASSERT_EQ(fade->steps.size(), 4u);
    EXPECT_FLOAT_EQ(fade->steps[0], 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(fade->steps[1], 0.02f);
    EXPECT_FLOAT_EQ(fade->steps[2], 0.0f);
    EXPECT_FLOAT_EQ(fade->steps[3], 0.0f);

    // Covered: the next frame throws the world away and loads the level again.
    fade->phase = TP_Covered;
    screen->update(STEP, true);
    EXPECT_GT(screen->mWorld->mElapsedTime, 0.0f);
    mLog.clear();
    screen->update(STEP, true);
    EXPECT_EQ(screen->mWorld->mElapsedTime, 0.0f);
    EXPECT_TRUE(screen->finishedLoading());
    EXPECT_EQ(mLog.count(MID_LevelReady), 1);
    EXPECT_EQ(screen->mPendingTimesPlayed, 2);
    // The fade goes on until it reports its end.
    fade->phase = TP_Finished;
    screen->update(STEP, true);
    EXPECT_EQ(screen->mLevelTransition, nullptr);
    EXPECT_FALSE(screen->mChangingLevel);

    auto* next = new StepLog;
    screen->mLevelTransition.reset(next);
    screen->mNextLevelPending = true;
    screen->update(0.1f, true);
    ASSERT_EQ(next->steps.size(), 1u);
    EXPECT_FLOAT_EQ(next->steps[0], 0.1f);
}

class PlayScreenMusicTest : public PlayScreenTest
{
protected:
    void SetUp() override
    {
        PlayScreenTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        SoundManager::getInstancePtr()->init("/Audio/sounds.xml", 16000);
        GameSettings::musicOn = true;
    }

    void TearDown() override
    {
        clearScreens();
        SoundManager::teardown();
        PlayScreenTest::TearDown();
    }

    Kestovar::Testing::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
};

TEST_F(PlayScreenMusicTest, TheFirstLevelOfAPackHasItsOwnMusic)
{
    for (const auto& [index, group] : {std::pair{0, 3}, std::pair{1, 4}, std::pair{5, 4}})
    {
        GameSettings::currentLevelIndex = index;
        Screen_WaterTest* screen = play(levelMap(20, 30));
        ASSERT_NE(screen, nullptr);
        screen->update(STEP, true);
        SoundManager* sound = SoundManager::getInstancePtr();
        EXPECT_TRUE(sound->isMusicPlaying()) << index;
        EXPECT_EQ(sound->getCurrentMusicGroup(), group) << index;
        EXPECT_FLOAT_EQ(sound->getMusicVolume(), 1.0f);
        clearScreens();
    }
}

// The fade-in under the title card keeps the volume it set in the frame; a
// play screen that is not on top leaves the music alone.
TEST_F(PlayScreenMusicTest, TheMusicFadeInIsNotOverwrittenInItsFrame)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->mMusicFading = true;
    screen->mMusicFadeTime = 0.0f;
    screen->mTitleTimer = 2.0f;
    screen->update(0.1f, true);
    // 2 x 0.1 s of a 2 s title.
    EXPECT_NEAR(SoundManager::getInstancePtr()->getMusicVolume(), 0.1f, 1e-5f);
    screen->mMusicFading = false;
    screen->update(0.1f, true);
    EXPECT_FLOAT_EQ(SoundManager::getInstancePtr()->getMusicVolume(), 1.0f);
    SoundManager::getInstancePtr()->setMusicVolume(0.5f);
    screen->update(0.1f, false);
    EXPECT_FLOAT_EQ(SoundManager::getInstancePtr()->getMusicVolume(), 0.5f);
}

// --- The camera -------------------------------------------------------------

// A level that is less than 5 units taller than the view gets no slider and
// no intro pan, and the camera stands at its bottom; a taller one pans on
// its first plays and scrolls with the slider.
TEST_F(PlayScreenTest, OnlyALevelFiveUnitsTallerThanTheViewPansAndScrolls)
{
    struct Case
    {
        int rows; // of 0.8 units; the view is 24 units high
        bool tall;
    };
    for (const Case& c : {Case{30, false}, Case{36, false}, Case{37, true}, Case{60, true}})
    {
        SCOPED_TRACE(c.rows);
        Screen_WaterTest* screen = play(levelMap(20, c.rows));
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->mCameraSlider, nullptr);
        EXPECT_EQ(screen->mCameraSlider->mVisible, c.tall);
        EXPECT_EQ(screen->mSliderActive, c.tall);
        EXPECT_EQ(screen->mIntroPanStarted, c.tall);
        EXPECT_EQ(screen->mCameraController->isAnimating(), c.tall);
        const AABB& bounds = screen->mWorld->mLevelBounds;
        if (!c.tall)
        {
            EXPECT_NEAR(screen->mCamera->getPosition().y, bounds.mMin.y + 12.0f, 1e-4f);
        }
        else
        {
            // The pan ends at the top view, which is the camera's home.
            EXPECT_NEAR(screen->mCameraPos.y, bounds.mMax.y - 12.0f, 1e-4f);
        }
        clearScreens();
    }
}

TEST_F(PlayScreenTest, DraggingTheSliderMovesTheCamera)
{
    PropertyList skip;
    skip.setValueForKey("SkipIntro", Property(1));
    Screen_WaterTest* screen = play(levelMap(20, 60), skip);
    ASSERT_NE(screen, nullptr);
    Widget_Slider* slider = screen->mCameraSlider;
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->mVisible);
    EXPECT_FALSE(screen->mCameraController->isAnimating());
    run(1.0f); // the slider slides in
    const float top = screen->mCamera->getPosition().y;
    const float value = slider->getValue();

    // Drag the handle along the track towards the level's bottom.
    const Vector2 start = slider->getWorldPosition();
    touchDown(start);
    frame();
    Vector2 last = start;
    for (int i = 1; i <= 10; ++i)
    {
        const Vector2 next = start + Vector2(0.0f, 12.0f * float(i));
        touchMove(next, last);
        last = next;
        frame();
    }
    touchUp(last);
    frame();
    EXPECT_LT(slider->getValue(), value);
    EXPECT_LT(screen->mCamera->getPosition().y, top - 1.0f);
    // The camera follows the slider's value over the level's height.
    const AABB& bounds = screen->mWorld->mLevelBounds;
    const float low = bounds.mMin.y + OndrelConstants::CAMERA_SCROLL_EXTRA_BUFFER * 24.0f;
    const float high = bounds.mMax.y - OndrelConstants::CAMERA_SCROLL_EXTRA_BUFFER * 24.0f;
    EXPECT_NEAR(screen->mCamera->getPosition().y, low + slider->getValue() * (high - low), 0.6f);
}

// The tilt of a bonus level: near-flat is straight down, anything else is
// normalised and scaled by 0.8; a device held the other way flips y.
TEST_F(PlayScreenTest, TiltSetsTheFluidsGravity)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->mIsBonusLevel = true;
    screen->mIsMysteryLevel = false;
    screen->mWaitingForTilt = false;
    struct Case
    {
        Vector2 tilt;
        int orientation;
        Vector2 gravity;
    };
    const Case cases[] = {
        {{0.03f, 0.04f}, 0, {0.0f, -0.8f}}, {{0.3f, 0.4f}, 0, {0.48f, 0.64f}}, {{3.0f, -4.0f}, 0, {0.48f, -0.64f}},
        {{0.3f, 0.4f}, 1, {0.48f, -0.64f}}, {{0.0f, 0.0f}, 1, {0.0f, -0.8f}},
    };
    for (const Case& c : cases)
    {
        GameSettings::CurrentDeviceOrientation = c.orientation;
        screen->accelerometerChanged(c.tilt.x, c.tilt.y, 0.0f);
        const Vector2 gravity = screen->mWorld->mFluids->mGravityDirection;
        EXPECT_NEAR(gravity.x, c.gravity.x, 1e-5f) << c.tilt.x << ", " << c.tilt.y;
        EXPECT_NEAR(gravity.y, c.gravity.y, 1e-5f) << c.tilt.x << ", " << c.tilt.y;
    }
    // Ignored while the tilt prompt waits, and on other levels.
    screen->mWaitingForTilt = true;
    screen->accelerometerChanged(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(screen->mWorld->mFluids->mGravityDirection.x, 0.0f, 1e-5f);
    screen->mWaitingForTilt = false;
    screen->mIsBonusLevel = false;
    screen->accelerometerChanged(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(screen->mWorld->mFluids->mGravityDirection.x, 0.0f, 1e-5f);
}

// --- Drawing ----------------------------------------------------------------

// How many pixels of rows [fromRow, toRow) (window rows, from the bottom)
// differ clearly between two frames.
int differing(const PixelImage& a, const PixelImage& b, int fromRow, int toRow)
{
    return a.countDiffering(b, 30, fromRow, toRow);
}

// The level on screen: its terrain and its fluid, and past its bottom the
// level's end cap with its fill only with "ShowBottomEdge" and the ground
// piece below always; past its top the top end cap only with "ShowTopEdge".
TEST_F(PlayScreenTest, TheLevelItsFluidAndItsEndCapsAreDrawn)
{
    // 20 px a unit: the soil is the bottom 96 rows, the water falls on it.
    const auto settled = [&](const std::string& map) {
        clearScreens();
        Screen_WaterTest* screen = play(map);
        EXPECT_NE(screen, nullptr);
        run(0.5f);
        drawFrame();
        return readSurface();
    };
    const PixelImage wet = settled(levelMap(20, 30, 6, 6));
    const PixelImage dry = settled(levelMap(20, 30, 6, 0));
    const PixelImage bare = settled(levelMap(20, 30, 0, 0));
    EXPECT_GT(differing(dry, bare, 0, 90), 320 * 80) << "soil";
    EXPECT_GT(differing(wet, dry, 96, 200), 400) << "water";
    EXPECT_LT(differing(wet, dry, 300, 480), 100) << "nothing else";

    Screen_WaterTest* screen = topAs<Screen_WaterTest>();
    ASSERT_NE(screen, nullptr);
    // The level's title card is still up; it would cover the top end cap.
    for (int id : {7, 8, 17, 18})
    {
        if (Widget* card = widgetOf(screen, id))
        {
            card->mVisible = false;
        }
    }
    const Vector2 home = screen->mCamera->getPosition();
    const auto viewAt = [&](float y) {
        screen->mCamera->setPosition(Vector2(home.x, y));
        screen->mViewMin = screen->mCamera->getPosition() - screen->mCamera->getSize() * 0.5f;
        screen->mViewMax = screen->mCamera->getPosition() + screen->mCamera->getSize() * 0.5f;
        drawFrame();
        return readSurface();
    };
    // 8 units below the level: rows 0-160 lie below its bottom; the end cap
    // (4 units high at the home width) takes rows 80-160, the ground piece
    // (8 units high) rows 0-80.
    const PixelImage bottom = viewAt(home.y - 8.0f);
    screen->mShowBottomEdge = false;
    const PixelImage noBottom = viewAt(home.y - 8.0f);
    EXPECT_GT(differing(bottom, noBottom, 85, 160), 320 * 60) << "end cap and fill";
    EXPECT_EQ(differing(bottom, noBottom, 0, 75), 0) << "ground piece";
    EXPECT_GT(differing(bottom, viewAt(home.y), 0, 75), 320 * 60) << "ground piece";

    // 8 units above the level: rows 320-480 lie above its top.
    const PixelImage noTop = viewAt(home.y + 8.0f);
    screen->mShowTopEdge = true;
    const PixelImage top = viewAt(home.y + 8.0f);
    EXPECT_GT(differing(top, noTop, 325, 400), 320 * 60) << "top end cap";
}

TEST_F(PlayScreenTest, WhileTheDrawIsPausedOnlyTheFadeIsDrawn)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->setIsDrawPause(true);
    drawFrame();
    const PixelImage image = readSurface();
    EXPECT_EQ(image.count(kBlack), image.width() * image.height());
}

// With the fixed step and the same touches a level plays the same frames.
TEST_F(PlayScreenTest, ALevelPlayedTwiceGivesTheSameFrames)
{
    const std::string map = levelMap(20, 30, 10, 8);
    std::vector<PixelImage> runs;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Screen_WaterTest* screen = play(map);
        ASSERT_NE(screen, nullptr);
        // A stroke through the soil under the water.
        Vector2 last(40.0f, 420.0f);
        touchDown(last);
        for (int i = 0; i < 40; ++i)
        {
            if (i < 20)
            {
                const Vector2 next = last + Vector2(12.0f, 0.0f);
                touchMove(next, last);
                last = next;
            }
            else if (i == 20)
            {
                touchUp(last);
            }
            frame();
        }
        drawFrame();
        runs.push_back(readSurface());
        clearScreens();
    }
    EXPECT_EQ(runs[0].bytes(), runs[1].bytes());
}

} // namespace
