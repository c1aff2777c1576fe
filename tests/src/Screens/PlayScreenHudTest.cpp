// The play screen's HUD while a level is played (title card, goal icons,
// hints), the challenge offer and its answer, and the presentation of the
// special goal items.

#include "PlayScreenFixture.h"

#include "Interactive/StarSeed.h"
#include "Screens/RequestTokens.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;
using namespace PlayScreenTesting;

namespace
{

Widget_Label* labelOf(Screen_WaterTest* screen, int id)
{
    return dynamic_cast<Widget_Label*>(screen->getWidgetManager()->getWidget(id));
}

// --- The title card -------------------------------------------------------------

// A 2 s title fades in over its first 0.15 s, stays opaque and fades out
// over its last 0.15 s.
TEST_F(PlayScreenTest, TheTitleCardFadesInAndOutInAFractionOfASecond)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    ASSERT_FLOAT_EQ(screen->_titleDuration(), 2.0f);
    Widget_Label* title = labelOf(screen, Screen_WaterTest::HUD_TITLE);
    Widget_Label* number = labelOf(screen, Screen_WaterTest::HUD_LEVEL_NUMBER);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(number, nullptr);

    struct Case
    {
        float remaining; // title time left after the step
        int alpha;       // of the title's text
    };
    const Case cases[] = {{2.0f - 0.075f, 127}, {1.85f - 0.01f, 255}, {1.0f, 255},
                          {0.16f, 255},         {0.075f, 127},        {0.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.remaining);
        screen->mTitleTimer = 2.0f;
        screen->_updateTitleCard(2.0f - c.remaining);
        EXPECT_NEAR(title->mTextColor.a, c.alpha, 2);
        EXPECT_NEAR(number->mTextColor.a, c.alpha, 2);
    }
    // Its end hides the card.
    EXPECT_FALSE(title->mVisible);
    EXPECT_FALSE(number->mVisible);
}

// --- Goal icons ---------------------------------------------------------------------

TEST_F(PlayScreenTest, FilledGoalIconsFillFromTheFirstSlotAndFailedOnesFromTheLast)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    GameState& rules = *screen->mWorld->mGameState;
    for (int i = 0; i < 3; ++i)
    {
        SecondaryGoal goal;
        goal.mGoalType = 0;
        goal.mSucceeded = i < 2;
        rules.mSecondaryGoals.push_back(goal);
    }
    frame();
    EXPECT_EQ(screen->mGoalsFilled, 2);
    const auto textureOf = [&](int slot) { return labelOf(screen, slot)->mBGTexture.get(); };
    EXPECT_EQ(textureOf(600), screen->mGoalIconFilledTextures[0].get());
    EXPECT_EQ(textureOf(601), screen->mGoalIconFilledTextures[0].get());
    EXPECT_NE(textureOf(602), screen->mGoalIconFilledTextures[0].get());

    rules.mSecondaryGoals[2].mFailed = true;
    frame();
    EXPECT_EQ(screen->mGoalsFailed, 1);
    EXPECT_EQ(textureOf(602), screen->mGoalIconFailedTextures[0].get());
    EXPECT_EQ(textureOf(601), screen->mGoalIconFilledTextures[0].get());
}

// --- Hints ----------------------------------------------------------------------------

// The first-cut hint runs from -0.75 to 3.75 s and starts again until a win
// dismisses it; the text then fades out and the hint ends.
TEST_F(PlayScreenTest, TheFirstCutHintCyclesUntilAWinDismissesIt)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->_buildFirstCutHint();
    screen->mFirstCutTutorial = true;
    screen->mHintShown = false;
    screen->mHintWaiting = false;
    screen->mHintTimer = -0.75f;
    screen->mTitleTimer = 0.0f;
    screen->mFocusHoldTimer = 0.0f;
    float lowest = 10.0f;
    float highest = -10.0f;
    for (int i = 0; i < int(9.0f / STEP); ++i)
    {
        screen->_updateHints(STEP);
        lowest = std::min(lowest, screen->mHintTimer);
        highest = std::max(highest, screen->mHintTimer);
    }
    EXPECT_NEAR(lowest, -0.75f, 1e-4f);
    EXPECT_NEAR(highest, 3.75f, STEP);
    EXPECT_TRUE(screen->mFirstCutTutorial);
    EXPECT_TRUE(widgetOf(screen, Screen_WaterTest::HUD_CUT_HINT)->mVisible);

    // The win's dismissal: shown, timer at least 1.5, the text's own time
    // restarted; the cycle then runs four times as fast and ends.
    screen->mHintShown = true;
    screen->mHintTimer = std::max(screen->mHintTimer, 1.5f);
    screen->mHintTime = 0.0f;
    int frames = 0;
    while (screen->mFirstCutTutorial && frames < 600)
    {
        screen->_updateHints(STEP);
        ++frames;
    }
    EXPECT_FALSE(screen->mFirstCutTutorial);
    EXPECT_LT(frames * STEP, 1.0f);
    EXPECT_FALSE(widgetOf(screen, Screen_WaterTest::HUD_CUT_HINT)->mVisible);
    EXPECT_FALSE(widgetOf(screen, Screen_WaterTest::HUD_HAND_HINT)->mVisible);
}

TEST_F(PlayScreenTest, TheHandHintShowsAfterThirteenSecondsUntilTheSliderMoves)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->_buildHandHint();
    Widget* hand = widgetOf(screen, Screen_WaterTest::HUD_HAND_HINT);
    ASSERT_NE(hand, nullptr);
    hand->mVisible = false;
    screen->mHandHintActive = true;
    screen->mHandHintDone = false;
    screen->mHandHintTime = 0.0f;
    screen->mHintTimer = -0.75f;
    for (int i = 0; i < int(12.9f / STEP); ++i)
    {
        screen->_updateHandHint(STEP);
    }
    EXPECT_FALSE(hand->mVisible);
    EXPECT_FLOAT_EQ(screen->mHintTimer, -0.75f);
    for (int i = 0; i < int(0.2f / STEP); ++i)
    {
        screen->_updateHandHint(STEP);
    }
    EXPECT_TRUE(hand->mVisible);
    EXPECT_GT(screen->mHintTimer, -0.75f);

    // Moving the slider ends it: the hand fades out from 3.45 s.
    screen->_sliderMoved();
    EXPECT_TRUE(screen->mHandHintDone);
    EXPECT_FLOAT_EQ(screen->mHintTimer, 3.45f);
    for (int i = 0; i < int(0.4f / STEP); ++i)
    {
        screen->_updateHandHint(STEP);
    }
    EXPECT_EQ(static_cast<Widget_Label*>(hand)->mBGColor.a, 0);
}

// --- The challenge offer --------------------------------------------------------------

TEST_F(PlayScreenTest, AnAcceptedChallengeOfferStartsAfterFiveFrames)
{
    Screen_WaterTest* screen = play(levelMap(20, 30));
    ASSERT_NE(screen, nullptr);
    screen->mChallengeAvailable = 3;
    screen->_showChallengeDialog();
    frame();
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top()->mName, unsigned(ST_Dialogue));
    const int token = screen->mChallengeToken;
    ASSERT_NE(token, 0);

    PropertyList no;
    no.setValueForKey("ID", Property(12));
    no.setValueForKey(RequestTokens::KEY, Property(token + 1));
    broadcast(MID_DialogueButtonA, no);
    EXPECT_EQ(screen->mChallengeDialogDelay, 0);

    PropertyList yes;
    yes.setValueForKey("ID", Property(12));
    yes.setValueForKey(RequestTokens::KEY, Property(token));
    broadcast(MID_DialogueButtonA, yes);
    EXPECT_EQ(screen->mChallengeDialogDelay, 5);
}

// --- The special goal items -------------------------------------------------------------

class PlayScreenSpecialItemsTest : public PlayScreenTest
{
protected:
    // Goal items of one special kind, waiting to be revealed, on the level.
    Screen_WaterTest* playWith(int kind, int count, bool heavy, float speed)
    {
        Screen_WaterTest* screen = play(levelMap(20, 30));
        if (screen == nullptr)
        {
            return nullptr;
        }
        World& world = *screen->mWorld;
        for (int i = 0; i < count; ++i)
        {
            auto* seed = new StarSeed(Vector2(4.0f + 2.0f * float(i), 10.0f), 0.0f, Vector2::One);
            seed->mStarType = kind;
            seed->mState = StarSeed::SEED_HIDDEN;
            world.mObjects.push_back(seed);
            world.mDucks.push_back(seed);
        }
        screen->mStarSeedKind = kind;
        screen->mHeavyIntro = heavy;
        screen->mHeavyIntroGameSpeed = speed;
        screen->mPlatinumDuckState = 0;
        return screen;
    }
};

// The mega duck's presentation takes 1.5 + 0.2 + 0.2 + 2.0 + 1.75 + 0.5 s of
// sequence time at the slowed game speed and gives normal speed back.
TEST_F(PlayScreenSpecialItemsTest, TheMegaDuckPresentationRunsItsStepsAtTheSlowSpeed)
{
    Screen_WaterTest* screen = playWith(StarSeed::STAR_MEGA, 1, true, 0.5f);
    ASSERT_NE(screen, nullptr);
    screen->_updatePlatinumDuck(0.0f);
    EXPECT_EQ(screen->mPlatinumDuckState, 1);
    EXPECT_FLOAT_EQ(screen->mGameSpeed, 0.5f);
    EXPECT_TRUE(screen->mCameraSkipForced);
    EXPECT_TRUE(screen->mMegaDuckIntroDone);

    struct Step
    {
        float at; // sequence time
        int state;
    };
    float t = 0.0f;
    for (const Step& s : {Step{1.45f, 1}, Step{1.55f, 2}, Step{1.75f, 3}, Step{1.95f, 4}, Step{3.95f, 5},
                          Step{5.75f, 6}, Step{6.2f, 7}})
    {
        while (t + 0.005f < s.at)
        {
            screen->_updatePlatinumDuck(0.01f);
            t += 0.01f;
        }
        EXPECT_EQ(screen->mPlatinumDuckState, s.state) << s.at;
        if (s.state >= 5)
        {
            EXPECT_EQ(screen->mWorld->mDucks[0]->mState, StarSeed::SEED_MEGA_BLAST);
        }
        if (s.state < 7)
        {
            EXPECT_FLOAT_EQ(screen->mGameSpeed, 0.5f);
        }
    }
    EXPECT_FLOAT_EQ(screen->mGameSpeed, 1.0f);
    EXPECT_FALSE(screen->mCameraSkipForced);

    // Played again, the presentation is not repeated: the duck only lights.
    screen->mPlatinumDuckState = 0;
    screen->mWorld->mDucks[0]->mState = StarSeed::SEED_HIDDEN;
    screen->_updatePlatinumDuck(0.01f);
    EXPECT_EQ(screen->mPlatinumDuckState, 7);
    EXPECT_EQ(screen->mWorld->mDucks[0]->mState, StarSeed::SEED_MEGA_INTRO);
}

TEST_F(PlayScreenSpecialItemsTest, ALongFrameRunsSeveralStepsAndDucklingsLightOneAfterAnother)
{
    Screen_WaterTest* screen = playWith(StarSeed::STAR_BABY, 5, false, 0.5f);
    ASSERT_NE(screen, nullptr);
    // Without the long form the first three steps take no time: the
    // ducklings' lighting step runs at once, 6 x 0.15 s long.
    screen->_updatePlatinumDuck(0.0f);
    EXPECT_EQ(screen->mPlatinumDuckState, 5);
    EXPECT_FLOAT_EQ(screen->mPlatinumStateDuration, 0.9f);
    const auto lit = [&] {
        int n = 0;
        for (const StarSeed* seed : screen->mWorld->mDucks)
        {
            n += seed->mState != StarSeed::SEED_HIDDEN ? 1 : 0;
        }
        return n;
    };
    float t = 0.0f;
    for (const auto& [at, count] : {std::pair{0.1f, 0}, {0.2f, 1}, {0.35f, 2}, {0.5f, 3}, {0.8f, 5}})
    {
        while (t + 0.005f < at)
        {
            screen->_updatePlatinumDuck(0.01f);
            t += 0.01f;
        }
        EXPECT_EQ(lit(), count) << at;
    }
    // One long frame finishes the sequence.
    screen->_updatePlatinumDuck(5.0f);
    EXPECT_EQ(screen->mPlatinumDuckState, 7);
    EXPECT_FLOAT_EQ(screen->mGameSpeed, 1.0f);
    EXPECT_TRUE(screen->mCameraSkippable);
}

} // namespace
