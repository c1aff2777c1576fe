// A won level from the real play screen through the real result popup, on a
// copy of the shipped database and the shipped levels: the popup comes with
// the win's keys and runs its states to the results, and each of its ways
// on (the next level, playing again, the level list) leaves the stack and
// the player's rows as the player expects; the galleries' levels are won
// outside every star count.

#include "PopupTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Popup.h"
#include "Screens/Screen_WaterTest.h"
#include "World/GameConstants.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Screens/ScreenManager.h"
#include "Utilities/PlatformManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;
using Ondrel::GameSettings;
using Ondrel::Screen_Popup;
using Ondrel::Screen_WaterTest;

namespace
{

class PlayToResultTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        // The game's own loader builds the play screen.
        ScreenManager::removeScreenLoader(mPlayStandIn);
        PlatformManager::getInstancePtr()->setMemoryTier(512);
        GameSettings::musicOn = false;
        GameSettings::loadFluidTextures();
        clearScreens();
    }

    void TearDown() override
    {
        clearScreens();
        for (Ondrel::OndrelConstants::FluidDescription& fluid : Ondrel::OndrelConstants::FluidDescriptions)
        {
            fluid.mColorTexture = fluid.mMurkTexture = fluid.mAlphaTexture = SharedPtr<Texture>();
        }
        PopupTest::TearDown();
    }

    Screen_WaterTest* play() const { return dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(1)); }

    // The play screen on top with `file` ("/Levels/one_02") loaded and no
    // change of screen or level running.
    bool inPlay(const std::string& file) const
    {
        Screen_WaterTest* screen = play();
        return screen != nullptr && top() == screen && screen->finishedLoading() && !screen->mLevelTransition &&
               !ScreenManager::isTransitioning() && screen->mLevelPath == file + ".png";
    }

    // Starts the pack's first level as the level select does and waits until
    // it is in play.
    Screen_WaterTest* startFirstLevel()
    {
        GameSettings::currentStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
        if (!GameSettings::goPlayLevel("/Levels/one_01", -1, {0}))
        {
            return nullptr;
        }
        return runUntil([&] { return inPlay("/Levels/one_01"); }, 5.0f, STEP) ? play() : nullptr;
    }

    // The level's rules object decides a win with `stars` goal items filled;
    // returns the popup once it is on top.
    Screen_Popup* winWith(Screen_WaterTest* screen, int stars)
    {
        Ondrel::GameState& rules = *screen->mWorld->mGameState;
        std::vector<Ondrel::SecondaryGoal>& goals = rules.currentSecondaryGoals();
        for (int i = 0; i < static_cast<int>(goals.size()); ++i)
        {
            goals[size_t(i)].mSucceeded = i < stars;
        }
        rules.mWon = true;
        return runUntil([&] { return popup() != nullptr; }, 6.0f, STEP) ? popup() : nullptr;
    }

    // The popup's states until the results are shown, each once, in order.
    std::vector<int> statesToResults(Screen_Popup* p)
    {
        std::vector<int> states;
        runUntil(
            [&] {
                if (popup() != p)
                    return true;
                if (states.empty() || states.back() != p->mState)
                    states.push_back(p->mState);
                return p->mState == Screen_Popup::STATE_SHOWN;
            },
            10.0f, STEP);
        return states;
    }

    std::string row(const std::string& file, const std::string& columns) const
    {
        return mDb->scalar("SELECT " + columns + " FROM LevelInfo WHERE PackName='LP_ONE' AND Filename='" + file + "'");
    }
};

TEST_F(PlayToResultTest, AWinOpensTheResultAndNextPlaysTheFollowingLevelOnceThePopupHasGone)
{
    Screen_WaterTest* screen = startFirstLevel();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GameSettings::currentLevelName, "LN_FIRST_DIG");
    EXPECT_EQ(GameSettings::currentLevelIndex, 0);
    ASSERT_EQ(row("/Levels/one_02", "Unlocked"), "0");

    Screen_Popup* p = winWith(screen, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mStars, 2);
    EXPECT_EQ(statesToResults(p),
              (std::vector<int>{Screen_Popup::STATE_CURTAIN_IN, Screen_Popup::STATE_STARS, Screen_Popup::STATE_SCORE,
                                Screen_Popup::STATE_BUTTONS, Screen_Popup::STATE_SHOWN}));
    // Stored at the win and at the popup's entry: the stars, the finish, one
    // play, a best score.
    EXPECT_EQ(row("/Levels/one_01", "Stars || '|' || TimesFinished || '|' || TimesPlayed"), "2|1|1");
    EXPECT_GT(std::stoi(row("/Levels/one_01", "BestScore")), 0);

    tapWidget(Screen_Popup::W_NEXT);
    ASSERT_TRUE(runUntil([&] { return inPlay("/Levels/one_02") && popup() == nullptr; }, 10.0f, STEP))
        << "top " << (top() ? int(top()->mName) : -1);
    EXPECT_EQ(play(), screen) << "the next level loads in the same play screen";
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(GameSettings::currentLevelName, "LN_TWO_WAYS");
    EXPECT_EQ(GameSettings::currentLevelIndex, 1);
    EXPECT_EQ(row("/Levels/one_02", "Unlocked"), "1");
    EXPECT_EQ(row("/Levels/one_01", "Stars || '|' || TimesFinished || '|' || TimesPlayed"), "2|1|1")
        << "the finished play is counted once";
    EXPECT_FALSE(screen->mLevelCompleted);
    EXPECT_FALSE(screen->mIsPaused);
}

// Playing again and going to the level list: both leave the popup, keep the
// win's rows, and the list shows the next level open.
TEST_F(PlayToResultTest, ReplayAndTheLevelListLeaveThePopupWithTheWinStored)
{
    struct Case
    {
        const char* name;
        int button;
        unsigned int screenAfter;
    } cases[] = {
        {"replay", Screen_Popup::W_REPLAY, Ondrel::ST_WaterTest},
        {"level list", Screen_Popup::W_LEVEL_SELECT, Ondrel::ST_LevelSelect},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearScreens();
        mDb->exec("UPDATE LevelInfo SET Stars=0, TimesFinished=0, TimesPlayed=0, BestScore=0,"
                  " Unlocked=(Filename='/Levels/one_01') WHERE PackName='LP_ONE'");
        Screen_WaterTest* screen = startFirstLevel();
        ASSERT_NE(screen, nullptr);
        Screen_Popup* p = winWith(screen, 3);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(statesToResults(p).back(), Screen_Popup::STATE_SHOWN);

        tapWidget(c.button);
        ASSERT_TRUE(runUntil(
            [&] {
                return popup() == nullptr && top() != nullptr && top()->mName == c.screenAfter &&
                       !ScreenManager::isTransitioning() &&
                       (c.screenAfter != Ondrel::ST_WaterTest || inPlay("/Levels/one_01"));
            },
            10.0f, STEP))
            << "top " << (top() ? int(top()->mName) : -1);
        EXPECT_EQ(stackSize(), 1);
        EXPECT_EQ(GameSettings::currentLevelName, "LN_FIRST_DIG");
        EXPECT_EQ(row("/Levels/one_01", "Stars || '|' || TimesFinished || '|' || TimesPlayed"), "3|1|1");
        EXPECT_EQ(row("/Levels/one_02", "Unlocked"), "1") << "the won level opens the next one";
        if (c.screenAfter == Ondrel::ST_WaterTest)
        {
            EXPECT_EQ(play(), screen);
            EXPECT_FALSE(screen->mLevelCompleted);
        }
    }
}

// The galleries' levels, started by file name as their buttons start them:
// a win comes to the results and is stored on the level's row, and the
// storyline's star count and total stay as they were.
TEST_F(PlayToResultTest, AGalleryLevelsWinIsStoredOnItsRowAndLeftOutOfTheStarTotals)
{
    const auto storyline = Ondrel::OndrelConstants::ST_TOBBEL;
    const int stars = GameSettings::getStarCount(storyline);
    const int total = GameSettings::getTotalStarCount(storyline);
    for (const char* file : {"/Levels/waterslide", "/Levels/LN_GOOD_MORNING", "/Levels/UPS_AND_DOWNS",
                             "/Levels/mining_lazer", "/Levels/S3_PANTRY_LEVEL"})
    {
        SCOPED_TRACE(file);
        clearScreens();
        ASSERT_TRUE(GameSettings::goPlayLevel(file, -1, {}));
        ASSERT_TRUE(runUntil([&] { return inPlay(file); }, 5.0f, STEP));
        EXPECT_TRUE(GameSettings::currentLevelIsSecret);
        Screen_Popup* p = winWith(play(), 3);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(statesToResults(p).back(), Screen_Popup::STATE_SHOWN);
        EXPECT_EQ(mDb->scalar("SELECT Stars || '|' || TimesFinished FROM LevelInfo WHERE Filename='" +
                              std::string(file) + "'"),
                  "3|1");
        EXPECT_EQ(GameSettings::getStarCount(storyline), stars);
        EXPECT_EQ(GameSettings::getTotalStarCount(storyline), total);
    }
}

} // namespace
