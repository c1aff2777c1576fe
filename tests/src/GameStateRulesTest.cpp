// The rules object on its own: the goal presets, what a goal does with each
// fluid that arrives, the requirement words, and a goal filled by the last
// particle of its fluid.

#include "WorldLevelSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace WorldTest;

namespace
{

class GameStateRulesTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        mWorld = load(emptyMap(20, 20));
        mSpout = std::make_unique<Spout>(Vector2::Zero, 0.0f, Vector2::One, mWorld->mFluids.get(), SPOUT_INLET);
    }

    GameState& rules() { return *mWorld->mGameState; }

    // Offers `count` particles of the fluid to the goal; the count kept.
    int arrive(int fluid, int count = 1)
    {
        GoalParticleParameters record;
        record.mSpout = mSpout.get();
        record.mFluidType = fluid;
        record.mCount = count;
        rules()._addParticleCallback(&record);
        return record.mCount;
    }

    std::unique_ptr<World> mWorld;
    std::unique_ptr<Spout> mSpout;
};

TEST_F(GameStateRulesTest, EachPresetNeedsTwentyAndHoldsItsCapacityOfItsFluid)
{
    struct Case
    {
        StatePreset preset;
        int fluid;
        float capacity;
    };
    for (const Case& c : {Case{SP_TOBBEL, FT_WATER, 30.0f}, Case{SP_VEXLEY, FT_CONTAMINATED, 20.0f}})
    {
        SCOPED_TRACE(int(c.preset));
        rules().reset();
        rules().init(c.preset, {mSpout.get()}, {});
        ASSERT_EQ(rules().mGoals.size(), 1u);
        EXPECT_FLOAT_EQ(rules().mGoals[0].mRequired, 20.0f);
        EXPECT_FLOAT_EQ(rules().mGoals[0].mCapacity, c.capacity);
        EXPECT_EQ(rules().mGoalFluidTypes, std::vector<int>{c.fluid});
        for (int i = 0; i < int(c.capacity); ++i)
        {
            ASSERT_EQ(arrive(c.fluid), 1) << i;
        }
        // Full to the brim: the next one is refused and not counted.
        EXPECT_EQ(arrive(c.fluid), 0);
        EXPECT_FLOAT_EQ(rules().mGoals[0].mCollected, c.capacity);
        EXPECT_FALSE(rules().mGoals[0].mFouled);
    }
    // The character's name picks the preset; any other name is the first.
    rules().init("Vexley", {mSpout.get()}, {});
    EXPECT_EQ(rules().mPreset, SP_VEXLEY);
    rules().init("Somebody", {mSpout.get()}, {});
    EXPECT_EQ(rules().mPreset, SP_TOBBEL);
}

TEST_F(GameStateRulesTest, AFluidOfAnotherKindFoulsTheGoalOnceAndComesBackWithMore)
{
    struct Case
    {
        const char* what;
        StatePreset preset;
        int fluid;
        int kept;
        int reason;
        bool fouled;
    };
    const Case cases[] = {
        {"steam is refused and not heard", SP_TOBBEL, FT_STEAM, 0, 0, false},
        {"mud adds two and reads 7", SP_TOBBEL, FT_MUD, 3, 7, true},
        {"lava adds two and reads 7", SP_TOBBEL, FT_LAVA, 3, 7, true},
        {"contaminated water adds two", SP_TOBBEL, FT_CONTAMINATED, 3, 6, true},
        {"water adds five at the second character's goal", SP_VEXLEY, FT_WATER, 6, 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rules().reset();
        rules().init(c.preset, {mSpout.get()}, {});
        EXPECT_EQ(arrive(c.fluid), c.kept);
        EXPECT_EQ(rules().mGameOverReason, c.reason);
        EXPECT_EQ(rules().mGoals[0].mFouled, c.fouled);
        EXPECT_FLOAT_EQ(rules().mGoals[0].mCollected, 0.0f);
        EXPECT_EQ(rules().mParticlesSinceSound, c.kept);
    }

    // The first fouling fluid keeps its reason; a fouled goal refuses such
    // arrivals once what it holds plus them passes what it needs.
    rules().reset();
    rules().init(SP_TOBBEL, {mSpout.get()}, {});
    EXPECT_EQ(arrive(FT_MUD), 3);
    EXPECT_EQ(arrive(FT_CONTAMINATED), 3);
    EXPECT_EQ(rules().mGameOverReason, 7);
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(arrive(FT_WATER), 1);
    }
    EXPECT_EQ(arrive(FT_MUD), 0);
    EXPECT_EQ(arrive(FT_WATER), 1);

    // A spout that is no goal only feeds the sound counter.
    Spout other(Vector2::Zero, 0.0f, Vector2::One, mWorld->mFluids.get(), SPOUT_INLET);
    GoalParticleParameters record;
    record.mSpout = &other;
    record.mFluidType = FT_MUD;
    record.mCount = 2;
    rules()._addParticleCallback(&record);
    EXPECT_EQ(record.mCount, 2);
}

TEST_F(GameStateRulesTest, TheLastParticleThatFillsTheGoalWinsTheLevelRatherThanLosingIt)
{
    // No water is left anywhere once the goal has its twenty: the goals'
    // verdict comes first in the step, so the level is won and not lost for
    // want of fluid. The level loaded had no goal spouts, so the rules
    // counted goal items only until now.
    ASSERT_EQ(rules().mPreset, SP_GOAL_ITEMS);
    rules().init(SP_TOBBEL, {mSpout.get()}, {});
    EXPECT_FALSE(rules().mDuckGoalMode);
    ASSERT_EQ(liveParticles(*mWorld, FT_WATER), 0);
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(arrive(FT_WATER), 1);
    }
    rules().update(PhysicsUpdateRate);
    EXPECT_TRUE(rules().isGameWon());
    EXPECT_FALSE(rules().isGameOver());
    EXPECT_EQ(rules().mGameOverReason, GameState::GOR_NONE);

    // Short of twenty, the same level is lost: no water can come any more.
    rules().reset();
    rules().init(SP_TOBBEL, {mSpout.get()}, {});
    for (int i = 0; i < 19; ++i)
    {
        ASSERT_EQ(arrive(FT_WATER), 1);
    }
    rules().update(PhysicsUpdateRate);
    EXPECT_FALSE(rules().isGameWon());
    EXPECT_TRUE(rules().isGameOver());
    EXPECT_EQ(rules().mGameOverReason, GameState::GOR_NO_FLUID);
    EXPECT_EQ(rules().getGoalOverflow(), -1);
}

TEST_F(GameStateRulesTest, RequirementWordsAreKeyValuePairsWithCommaLists)
{
    struct Case
    {
        const char* words;
        std::function<void(const GameState&)> check;
        bool hasRequirements;
    };
    const std::vector<Case> cases = {
        {"", [](const GameState& s) { EXPECT_EQ(s.mDucksRequired, -1); }, false},
        {"ducks:2", [](const GameState& s) { EXPECT_EQ(s.mDucksRequired, 2); }, true},
        {"ducks:two", [](const GameState& s) { EXPECT_EQ(s.mDucksRequired, 0); }, true},
        {"ducks", [](const GameState& s) { EXPECT_EQ(s.mDucksRequired, 0); }, true},
        {"explosions:0x3", [](const GameState& s) { EXPECT_EQ(s.mExplosionsRequired, 3); }, true},
        {"nospout:left,right nospout:top",
         [](const GameState& s) { EXPECT_EQ(s.mNoSpoutNames, std::vector<std::string>{"top"}); }, true},
        {"noswitch:a,,b",
         [](const GameState& s) {
             EXPECT_EQ(s.mNoSwitchNames, (std::vector<std::string>{"a", "b"}));
         },
         true},
        {"nospout:", [](const GameState& s) { EXPECT_TRUE(s.mNoSpoutNames.empty()); }, false},
        {"losefluid:mud,lava",
         [](const GameState& s) {
             EXPECT_EQ(s.mLoseFluidTypes, (std::set<int>{FT_MUD, FT_LAVA}));
         },
         true},
        {"nofingerpop:red nopop:blue,green",
         [](const GameState& s) {
             EXPECT_EQ(s.mNoFingerPopNames, std::vector<std::string>{"red"});
             EXPECT_EQ(s.mNoPopNames, (std::vector<std::string>{"blue", "green"}));
         },
         true},
        {"nodig", [](const GameState& s) { EXPECT_TRUE(s.mNoDig); }, true},
        {"noalgaeooze", [](const GameState& s) { EXPECT_TRUE(s.mNoAlgaeOoze); }, true},
        {"onlybombs onlymixing",
         [](const GameState& s) {
             EXPECT_TRUE(s.mOnlyMixing);
             EXPECT_FALSE(s.mOnlyBombs);
         },
         false},
        {"ignoremixing ignorebombs",
         [](const GameState& s) {
             EXPECT_TRUE(s.mIgnoreMixing);
             EXPECT_TRUE(s.mIgnoreBombs);
         },
         false},
        {"waitforwin:0 winwait:2.5",
         [](const GameState& s) {
             EXPECT_FALSE(s.mWaitForWin);
             EXPECT_FLOAT_EQ(s.mWinWait, 2.5f);
         },
         false},
        {"waitforwin:1", [](const GameState& s) { EXPECT_TRUE(s.mWaitForWin); }, false},
        {"yswitchcount:3", [](const GameState& s) { EXPECT_EQ(s.mYSwitchFlipLimit, 3); }, true},
        // The duck-set words belong to the world; unknown keys, stray colons
        // and doubled spaces change nothing.
        {"vexleyducks  tobbelducks : :: bogus:7 Ducks:4", [](const GameState& s) { EXPECT_EQ(s.mDucksRequired, -1); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        GameState state(mWorld.get());
        state.setAdditionalRequirements(c.words);
        c.check(state);
        EXPECT_EQ(state._hasRequirements(), c.hasRequirements);
    }
}

TEST_F(GameStateRulesTest, ABombAndAMixingExplosionTogetherStillLetTheLevelBeWon)
{
    struct Case
    {
        const char* words;
        bool won;
        bool failed;
    };
    // Both kinds of explosion have happened, one each; the words ask for no
    // wait, so a level that can be won is won at once.
    const Case cases[] = {
        {"waitforwin:0 nodig", true, false},
        {"waitforwin:0 explosions:2", true, false},
        {"waitforwin:0 explosions:2 onlybombs", false, true},
        {"waitforwin:0 explosions:2 onlymixing", false, true},
        {"waitforwin:0 explosions:1", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        GameState state(mWorld.get());
        state.setAdditionalRequirements(c.words);
        Spout bomb(Vector2::Zero, 0.0f, Vector2::One, nullptr, SPOUT_INLET);
        state._notifyExplosion(Vector2::Zero, &bomb);
        state._notifyExplosion(Vector2::Zero, nullptr);
        EXPECT_EQ(state._requirementsWon(), c.won);
        EXPECT_EQ(state._requirementsFailed(), c.failed);
    }
}

} // namespace
