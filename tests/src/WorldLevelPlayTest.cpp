// Whole levels from text maps and their objects files, played as the play
// screen plays them: a spout pours into the goal's inlet until the goal is
// full, a goal fouled by mud, a level without a source of the goal's fluid,
// and a scripted run that gives the same verdict and positions every time.

#include "WorldLevelSupport.h"

#include <gtest/gtest.h>

#include "support/engine/AchievementFixtures.h"
#include "support/engine/TempDatabase.h"

#include "Interactive/Bomb.h"
#include "Interactive/IcyHot.h"
#include "Interactive/Switch.h"

#include "Achievements/AchievementManager.h"

#include <algorithm>
#include <cstring>

using namespace WorldTest;

namespace
{

using Kestovar::Testing::AchievementDatabase;
using Kestovar::Testing::AchievementListener;
using Kestovar::Testing::achievementRow;
using Kestovar::Testing::kAchievementsTable;

using LevelPlayTest = LevelFixture;

// A source spout at the top pours straight down onto an inlet that hands
// what it takes to the goal spout ("out", off to the side). `sourceFluid`
// replaces the source's water; `extraMap` rows go above the floor (a sealed
// pocket, for instance).
std::string pourLevelObjects(const std::string& sourceFluid)
{
    return objectsFile({
        {"source", "15,3", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"FluidType", sourceFluid}}},
        {"goal",
         "15,22",
         {{"Type", "Spout"},
          {"Filename", "/Objects/inlet.hs"},
          {"Goal", "1"},
          {"GoalPreset", "Tobbel"},
          {"ConnectedSpout0", "out"}}},
        {"out", "3,3", {{"Type", "SPOUT"}, {"Filename", "/Objects/goal_spout.hs"}}},
    });
}

// 30 x 30 cells of air over a rock floor; with `pocket`, a thick rock box at
// the lower right seals in some water that never reaches the goal.
std::string pourLevelMap(bool pocket)
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        std::string row(30, y < 28 ? '.' : 'R');
        if (pocket && y >= 17 && y < 28)
        {
            row.replace(19, 11, y < 20 ? "RRRRRRRRRRR" : "RRRwwwwwRRR");
        }
        map += row + "\n";
    }
    return map;
}

TEST_F(LevelPlayTest, ASpoutFillsTheGoalWithTwentyWaterAndTheLevelIsWon)
{
    auto world = loadWith(pourLevelMap(false), pourLevelObjects("water"));
    auto* out = find<Spout>(*world, "out");
    auto* goal = find<Spout>(*world, "goal");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(goal, nullptr);
    // The inlet names the goal: the spout it feeds is the one that counts.
    ASSERT_EQ(world->mSpouts, std::vector<Spout*>{out});
    ASSERT_EQ(world->mGameState->mGoals.size(), 1u);
    EXPECT_EQ(world->mGameState->mPreset, SP_TOBBEL);
    EXPECT_FLOAT_EQ(world->mGameState->mGoals[0].mCapacity, 30.0f);
    EXPECT_TRUE(world->mOpenSpoutFluids[FT_WATER]);

    const int played = playUntilVerdict(*world, 60 * 20);
    EXPECT_LT(played, 60 * 20);
    EXPECT_TRUE(world->mGameState->isGameWon());
    EXPECT_FALSE(world->mGameState->isGameOver());
    EXPECT_GE(world->mGameState->mGoals[0].mCollected, 20.0f);
    EXPECT_LE(world->mGameState->mGoals[0].mCollected, 30.0f);
    EXPECT_EQ(world->mGameState->mGameOverReason, GameState::GOR_NONE);
}

TEST_F(LevelPlayTest, MudAtTheGoalLosesWithReasonSeven)
{
    // The sealed water keeps the level playable until the mud arrives.
    auto world = loadWith(pourLevelMap(true), pourLevelObjects("mud"));
    ASSERT_GT(liveParticles(*world, FT_WATER), 0);
    const int played = playUntilVerdict(*world, 60 * 20);
    EXPECT_LT(played, 60 * 20);
    EXPECT_TRUE(world->mGameState->isGameOver());
    EXPECT_FALSE(world->mGameState->isGameWon());
    EXPECT_EQ(world->mGameState->mGameOverReason, 7);
    EXPECT_TRUE(world->mGameState->mGoals[0].mFouled);
    EXPECT_FLOAT_EQ(world->mGameState->mGoals[0].mCollected, 0.0f);
}

TEST_F(LevelPlayTest, WithoutASourceOfTheGoalsFluidTheLevelIsLostWithReasonOne)
{
    // Only mud pours and no water is anywhere: lost at the first step.
    auto world = loadWith(pourLevelMap(false), pourLevelObjects("mud"));
    frame(*world);
    EXPECT_TRUE(world->mGameState->isGameOver());
    EXPECT_EQ(world->mGameState->mGameOverReason, GameState::GOR_NO_FLUID);
}

// Goal-item levels with a player database of their own: the kill count row
// and the achievement it leads to.
class GoalItemLevelTest : public LevelFixture, protected AchievementDatabase
{
protected:
    GoalItemLevelTest()
        : AchievementDatabase("CREATE TABLE PlayerData (ID INTEGER PRIMARY KEY, EventName TEXT UNIQUE NOT NULL,"
                              " EventValue INTEGER DEFAULT 0, EventStringValue TEXT DEFAULT '');"
                              "INSERT INTO PlayerData (EventName, EventValue) VALUES ('RubberDuckiesKilled', 0);" +
                              std::string(kAchievementsTable) + achievementRow("ACH_UGLYDUCKLING"))
    {
    }
    void SetUp() override
    {
        LevelFixture::SetUp();
        ASSERT_TRUE(openAchievements());
    }
    void TearDown() override
    {
        closeAchievements();
        LevelFixture::TearDown();
    }

    std::string killCount() const
    {
        return mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName = 'RubberDuckiesKilled'");
    }

    AchievementListener mListener;
};

// A water spout over goal item "fed" and a spout of four mud particles over
// goal item "fouled", parted by a rock wall, in a level without goal spouts.
std::string goalItemMap()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        std::string row(30, y < 28 ? '.' : 'R');
        row.replace(14, 3, "RRR");
        map += row + "\n";
    }
    return map;
}

std::string goalItemObjects()
{
    return objectsFile({
        {"water", "8,3", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}},
        {"mud",
         "22,3",
         {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"FluidType", "mud"}, {"NumberParticles", "4"}}},
        {"fed", "8,18", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}},
        {"fouled", "22,18", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}},
    });
}

TEST_F(GoalItemLevelTest, OneGoalItemFillsAndEarnsItsStarTheOtherDiesOfMud)
{
    auto world = loadWith(goalItemMap(), goalItemObjects());
    auto* fed = find<StarSeed>(*world, "fed");
    auto* fouled = find<StarSeed>(*world, "fouled");
    ASSERT_NE(fed, nullptr);
    ASSERT_NE(fouled, nullptr);
    GameState& rules = *world->mGameState;
    EXPECT_EQ(rules.mPreset, SP_GOAL_ITEMS);
    EXPECT_TRUE(rules.mDuckGoalMode);
    EXPECT_EQ(rules.getNumSecondaryGoals(), 2);
    EXPECT_EQ(rules.mGoalFluidTypes, std::vector<int>{FT_WATER});

    const int played = playUntilVerdict(*world, 60 * 20);
    EXPECT_LT(played, 60 * 20);
    ASSERT_EQ(find<StarSeed>(*world, "fed"), fed);
    EXPECT_EQ(fed->mState, StarSeed::SEED_FULL);
    EXPECT_EQ(rules.getNumSecondaryGoalSuccesses(-1), 1);
    EXPECT_EQ(rules.getNumSecondaryGoalFailures(-1), 1);
    // One filled and one dead: every goal item has its verdict.
    EXPECT_TRUE(rules.isGameWon());
    EXPECT_EQ(killCount(), "1");
    EXPECT_TRUE(mListener.reported.empty());
}

TEST_F(GoalItemLevelTest, TheFiftiethKillIsWorthTheAchievement)
{
    struct Case
    {
        int before;
        bool reported;
    };
    for (const Case& c : {Case{48, false}, Case{49, true}, Case{50, false}, Case{120, false}})
    {
        SCOPED_TRACE(c.before);
        Kestovar::AchievementManager::getInstancePtr()->resetAchievementProgress();
        mListener.reported.clear();
        ASSERT_TRUE(mDb.exec("UPDATE PlayerData SET EventValue = " + std::to_string(c.before) +
                             " WHERE EventName = 'RubberDuckiesKilled'"));
        auto world = loadWith(goalItemMap(), goalItemObjects());
        auto* fouled = find<StarSeed>(*world, "fouled");
        ASSERT_NE(fouled, nullptr);
        playUntilVerdict(*world, 60 * 20);
        EXPECT_EQ(killCount(), std::to_string(c.before + 1));
        EXPECT_EQ(mListener.reported,
                  c.reported ? std::vector<std::string>{"ACH_UGLYDUCKLING"} : std::vector<std::string>{});
    }
}

TEST_F(LevelPlayTest, ALevelLoadedAgainIsJudgedWithItsOwnFluidsAndVerdicts)
{
    auto world = loadWith(pourLevelMap(false), pourLevelObjects("water"));
    playUntilVerdict(*world, 60 * 20);
    ASSERT_TRUE(world->mGameState->isGameWon());

    // The same world loads the mud variant: its fluids are new, the rules
    // object watches them, and nothing of the won level stays.
    const std::string again = mLevels.addLevel("again", pourLevelMap(true), pourLevelObjects("mud"));
    ASSERT_TRUE(Kestovar::Testing::loadLevel(*world, again).mSuccess);
    GameState& rules = *world->mGameState;
    EXPECT_EQ(rules.mFluids, world->mFluids.get());
    EXPECT_FALSE(rules.isGameWon());
    EXPECT_FALSE(rules.isGameOver());
    ASSERT_EQ(rules.mGoals.size(), 1u);
    EXPECT_FLOAT_EQ(rules.mGoals[0].mCollected, 0.0f);
    const int played = playUntilVerdict(*world, 60 * 20);
    EXPECT_LT(played, 60 * 20);
    EXPECT_TRUE(rules.isGameOver());
    EXPECT_EQ(rules.mGameOverReason, 7);
}

TEST_F(LevelPlayTest, AnObjectDestroyedOutsideTheStepLeavesNoListHoldingIt)
{
    auto world = loadWith(
        pourLevelMap(false),
        objectsFile({
            {"source", "15,3", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}},
            {"goal",
             "15,22",
             {{"Type", "spout"}, {"Filename", "/Objects/inlet.hs"}, {"Goal", "1"}, {"ConnectedSpout0", "out"}}},
            {"out", "3,3", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
            {"item", "25,10", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}},
        }));
    auto* out = find<Spout>(*world, "out");
    auto* goal = find<Spout>(*world, "goal");
    auto* item = find<StarSeed>(*world, "item");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(item, nullptr);
    GameState& rules = *world->mGameState;
    ASSERT_EQ(rules.mSecondaryGoals.size(), 1u);
    world->mTouchOwners[3] = World::TouchOwner{World::TouchOwner::OWNER_OBJECT, out};
    world->mTouchOwners[4] = World::TouchOwner{World::TouchOwner::OWNER_OBJECT, item};

    world->_destroyObject(out);
    world->_destroyObject(item);

    EXPECT_TRUE(world->mSpouts.empty());
    EXPECT_TRUE(goal->mConnectedSpouts.empty());
    ASSERT_EQ(rules.mGoals.size(), 1u);
    EXPECT_EQ(rules.mGoals[0].mSpout, nullptr);
    EXPECT_TRUE(world->mDucks.empty());
    // The goal item's entry stays and still counts, without its pointer.
    ASSERT_EQ(rules.mSecondaryGoals.size(), 1u);
    EXPECT_EQ(rules.mSecondaryGoals[0].mSeed, nullptr);
    EXPECT_EQ(world->mTouchOwners[3].mObject, nullptr);
    EXPECT_EQ(world->mTouchOwners[4].mObject, nullptr);
    // The water reaching the inlet now has nowhere to go; the level plays on.
    frames(*world, 120);
    EXPECT_FALSE(rules.isGameWon());
}

// A level with a lit bomb, an icicle, a flipped switch and a special goal
// item, then another level loaded into the same world: none of the lists
// the update walks keeps an object of the first level, also when the next
// level's image cannot be read.
TEST_F(LevelPlayTest, ALevelLoadedAgainKeepsNoDeviceOfTheLastOne)
{
    const std::string empty = mLevels.addLevel("empty", pourLevelMap(false), std::string("<Objects/>"));
    for (const std::string& next : {empty, std::string("/Levels/absent.png")})
    {
        SCOPED_TRACE(next);
        auto world =
            loadWith(pourLevelMap(false),
                     objectsFile({
                         {"bomb", "6,20", {{"Type", "bomb"}, {"Filename", "/Objects/bomb.hs"}}},
                         {"icicle", "12,20", {{"Type", "icyhot"}, {"Filename", "/Objects/icicle.hs"}}},
                         {"lever", "18,20", {{"Type", "switch"}, {"Filename", "/Objects/switch.hs"}}},
                         {"mega", "24,10", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"StarType", "mega"}}},
                     }));
        auto* bomb = find<Bomb>(*world, "bomb");
        auto* lever = find<Switch>(*world, "lever");
        ASSERT_NE(bomb, nullptr);
        ASSERT_NE(lever, nullptr);
        bomb->setToExplode(false);
        lever->_setState(true);
        frames(*world, 2);
        ASSERT_EQ(world->mBombs.size(), 1u);
        ASSERT_EQ(world->mIcyHots.size(), 1u);
        ASSERT_EQ(world->mSwitches.size(), 1u);
        ASSERT_EQ(world->mSwitchAnims.size(), 1u);
        ASSERT_EQ(world->mSpecialDucks.size(), 1u);

        const bool loaded = Kestovar::Testing::loadLevel(*world, next).mSuccess;
        EXPECT_EQ(loaded, next == empty);
        EXPECT_TRUE(world->mObjects.empty());
        EXPECT_TRUE(world->mBombs.empty());
        EXPECT_TRUE(world->mIcyHots.empty());
        EXPECT_TRUE(world->mSwitches.empty());
        EXPECT_TRUE(world->mSwitchAnims.empty());
        EXPECT_TRUE(world->mSpecialDucks.empty());
        if (loaded)
        {
            // The next level's updates find nothing of the last one.
            frames(*world, 60);
            EXPECT_TRUE(world->mBombs.empty());
            EXPECT_TRUE(world->mIcyHots.empty());
        }
    }
}

// The pour level with a band of soil between the spout and the inlet that
// the player digs open.
std::string dugLevelMap()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        map += std::string(30, y >= 28 ? 'R' : (y >= 11 && y < 15 ? '#' : '.')) + "\n";
    }
    return map;
}

struct RunResult
{
    int mFrames = 0;
    bool mWon = false;
    bool mLost = false;
    float mCollected = 0.0f;
    std::vector<Kestovar::FluidParticle> mWater;
};

TEST_F(LevelPlayTest, AScriptedRunGivesTheSameVerdictAndPositionsEveryTime)
{
    const std::string path = mLevels.addLevel("dug", dugLevelMap(), pourLevelObjects("water"));
    const auto run = [&path]() {
        auto world = Kestovar::Testing::makeWorld(90);
        EXPECT_TRUE(Kestovar::Testing::loadLevel(*world, path).mSuccess);
        RunResult result;
        const Vector2 left = world->mGrid->getCellPos(GridCell{11, 12});
        const Vector2 right = world->mGrid->getCellPos(GridCell{19, 13});
        for (int f = 0; f < 60 * 20 && !result.mWon && !result.mLost; ++f)
        {
            // One stroke across the soil under the spout after a second.
            if (f == 60)
            {
                world->handleTouchDown(1, left);
            }
            else if (f > 60 && f <= 70)
            {
                const float t = float(f - 60) / 10.0f;
                const float u = float(f - 61) / 10.0f;
                world->handleTouchMoved(1, left + (right - left) * t, left + (right - left) * u);
            }
            else if (f == 71)
            {
                world->handleTouchUp(1, right);
            }
            frame(*world);
            result.mFrames = f + 1;
            result.mWon = world->mGameState->isGameWon();
            result.mLost = world->mGameState->isGameOver();
        }
        result.mCollected = world->mGameState->mGoals.empty() ? -1.0f : world->mGameState->mGoals[0].mCollected;
        const Kestovar::FluidParticleSet& pool = *world->mFluids->getParticlesForFluid(FT_WATER);
        result.mWater.assign(pool.mParticles.begin(), pool.mParticles.begin() + long(pool.mHighestIndex) + 1);
        return result;
    };
    const RunResult first = run();
    const RunResult second = run();
    // The dug band lets the water through to the goal.
    EXPECT_TRUE(first.mWon);
    EXPECT_EQ(first.mFrames, second.mFrames);
    EXPECT_EQ(first.mWon, second.mWon);
    EXPECT_EQ(first.mLost, second.mLost);
    EXPECT_EQ(first.mCollected, second.mCollected);
    ASSERT_EQ(first.mWater.size(), second.mWater.size());
    for (size_t i = 0; i < first.mWater.size(); ++i)
    {
        const Kestovar::FluidParticle& a = first.mWater[i];
        const Kestovar::FluidParticle& b = second.mWater[i];
        ASSERT_EQ(a.alive, b.alive) << i;
        EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof(a.position)), 0) << i;
        EXPECT_EQ(std::memcmp(&a.previousPosition, &b.previousPosition, sizeof(a.position)), 0) << i;
    }
}

TEST_F(LevelPlayTest, TheShippedFirstLevelIsWonOnlyOnceItsSoilIsDug)
{
    const auto play = [](bool dig) {
        auto world = Kestovar::Testing::makeWorld(90);
        EXPECT_TRUE(Kestovar::Testing::loadLevel(*world, "/Levels/first_pour.png").mSuccess);
        const Vector2 left = world->mGrid->getCellPos(GridCell{11, 12});
        const Vector2 right = world->mGrid->getCellPos(GridCell{19, 13});
        if (dig)
        {
            world->handleTouchDown(1, left);
            for (int i = 1; i <= 10; ++i)
            {
                frame(*world);
                world->handleTouchMoved(1, left + (right - left) * (0.1f * float(i)),
                                        left + (right - left) * (0.1f * float(i - 1)));
            }
            world->handleTouchUp(1, right);
        }
        playUntilVerdict(*world, 60 * 10);
        return world->mGameState->isGameWon();
    };
    EXPECT_FALSE(play(false));
    EXPECT_TRUE(play(true));
}

} // namespace
