// Spouts and goal items loaded from the shipped content into a headless
// level and driven by hand: the spout's emission rate, its weighted inlets,
// drains and the blocking test; the goal item's absorb period, its fifth
// particle and its death by another fluid.

#include "../WorldLevelSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using namespace WorldTest;

class SpoutGoalItemTest : public LevelFixture
{
protected:
    // A level of air over a rock floor holding the objects.
    void loadObjects(std::initializer_list<ObjectEntry> objects, const std::string& map = openLevel(30, 30))
    {
        mWorld = loadWith(map, objectsFile(objects));
    }

    // A resting particle of the fluid far from every object; its handle.
    ParticleDescription particleOf(int fluid)
    {
        const int slot = addParticle(*mWorld, fluid, cellCentre(*mWorld, 27, 26));
        return mWorld->mFluids->makeHandle(fluid, slot);
    }

    static void step(InteractiveObject& object, float seconds)
    {
        for (int i = 0; i < int(seconds / PhysicsUpdateRate + 0.5f); ++i)
        {
            object.update(PhysicsUpdateRate);
        }
    }

    std::unique_ptr<World> mWorld;
};

// Records what a goal item tells the rules.
struct GoalProbe
{
    int filled = 0;
    int killed = 0;
    Kestovar::SharedPtr<Kestovar::Callback> callback()
    {
        return Kestovar::SharedPtr<Kestovar::Callback>(new Probe(this));
    }

private:
    class Probe : public Kestovar::Callback
    {
    public:
        explicit Probe(GoalProbe* owner) : mOwner(owner) {}
        void invoke(void* params) override
        {
            const auto* record = static_cast<const StarSeedGoalParameters*>(params);
            mOwner->filled += record->mFilled ? 1 : 0;
            mOwner->killed += record->mKilled ? 1 : 0;
        }
        GoalProbe* mOwner;
    };
};

TEST_F(SpoutGoalItemTest, AnEndlessSpoutEmitsItsRatePerSecond)
{
    for (const int rate : {30, 1, 7})
    {
        SCOPED_TRACE(rate);
        loadObjects(
            {{"source",
              "15,3",
              {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"ParticlesPerSecond", std::to_string(rate)}}}});
        auto* source = find<Spout>(*mWorld, "source");
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->mInfiniteParticles);
        step(*source, 3.0f);
        // Three seconds: three times the rate, give or take the last one
        // owed by the accumulator's rounding.
        EXPECT_NEAR(liveParticles(*mWorld, FT_WATER), 3 * rate, 1);
        // The mouth is below the body: every particle starts under it.
        const Kestovar::FluidParticleSet& pool = *mWorld->mFluids->getParticlesForFluid(FT_WATER);
        const float mouthY = source->getWorldMouthPosition(0.0f).y;
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            if (pool.mParticles[i].alive)
            {
                EXPECT_LT(pool.mParticles[i].position.y, source->getWorldPosition().y) << i;
            }
        }
        EXPECT_LT(mouthY, source->getWorldPosition().y);
    }
}

TEST_F(SpoutGoalItemTest, AnInletHandsParticlesOnByTheWeightsOfItsLinks)
{
    loadObjects({
        {"inlet",
         "15,20",
         {{"Type", "spout"},
          {"Filename", "/Objects/inlet.hs"},
          {"ConnectedSpout0", "heavy"},
          {"ConnectedSpoutProbability0", "3"},
          {"ConnectedSpout1", "never"},
          {"ConnectedSpoutProbability1", "0"},
          {"ConnectedSpout2", "light"}}},
        {"heavy", "5,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
        {"never", "15,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
        {"light", "25,5", {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}},
    });
    auto* inlet = find<Spout>(*mWorld, "inlet");
    auto* heavy = find<Spout>(*mWorld, "heavy");
    auto* never = find<Spout>(*mWorld, "never");
    auto* light = find<Spout>(*mWorld, "light");
    ASSERT_TRUE(inlet && heavy && never && light);
    const ParticleDescription water = particleOf(FT_WATER);
    const int offered = 4000;
    for (int i = 0; i < offered; ++i)
    {
        bool consume = false;
        inlet->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
        ASSERT_TRUE(consume) << i;
    }
    EXPECT_EQ(never->mQueue.size(), 0u);
    EXPECT_EQ(heavy->mQueue.size() + light->mQueue.size(), size_t(offered));
    // Three to one, within a few standard deviations (about 27 here).
    EXPECT_NEAR(double(heavy->mQueue.size()), offered * 0.75, 120.0);

    // A link that refuses (an inactive spout) passes its share to the others.
    heavy->mActive = false;
    const size_t lightBefore = light->mQueue.size();
    for (int i = 0; i < 100; ++i)
    {
        bool consume = false;
        inlet->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
        ASSERT_TRUE(consume);
    }
    EXPECT_EQ(light->mQueue.size(), lightBefore + 100);

    // With every link refusing, the particle stays in the fluid.
    light->mActive = false;
    bool consume = true;
    inlet->particleHasCollided(mWorld->mFluids.get(), water, 0, consume);
    EXPECT_FALSE(consume);
}

TEST_F(SpoutGoalItemTest, ADrainSwallowsWhatTouchesItAndAPouringSpoutDoesNot)
{
    loadObjects({
        {"drain", "10,20", {{"Type", "spout"}, {"Filename", "/Objects/basic_drain.hs"}}},
        {"source", "20,3", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}},
    });
    auto* drain = find<Spout>(*mWorld, "drain");
    auto* source = find<Spout>(*mWorld, "source");
    ASSERT_TRUE(drain && source);
    EXPECT_EQ(drain->mSpoutType, SPOUT_DRAIN);
    for (const int fluid : {FT_WATER, FT_MUD, FT_LAVA})
    {
        SCOPED_TRACE(fluid);
        bool consume = false;
        drain->particleHasCollided(mWorld->mFluids.get(), particleOf(fluid), 0, consume);
        EXPECT_TRUE(consume);
        consume = true;
        source->particleHasCollided(mWorld->mFluids.get(), particleOf(fluid), 0, consume);
        EXPECT_FALSE(consume);
    }
}

TEST_F(SpoutGoalItemTest, ABlockableSpoutPoursOnlyOnceTheSoilAroundItsBlockPointIsGone)
{
    // Soil rows 10 to 14; the spout's block point sits in row 12.
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        map += std::string(30, y >= 28 ? 'R' : (y >= 10 && y < 15 ? '#' : '.')) + "\n";
    }
    loadObjects({{"source",
                  "15,12",
                  {{"Type", "spout"},
                   {"Filename", "/Objects/spout.hs"},
                   {"Blockable", "1"},
                   {"OffsetToMouth", "0 0"},
                   {"OffsetToBlock", "0 0"}}}},
                map);
    auto* source = find<Spout>(*mWorld, "source");
    ASSERT_NE(source, nullptr);
    step(*source, 1.0f);
    EXPECT_TRUE(source->mBlocked);
    EXPECT_TRUE(source->isLowTouchPriority());
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 0);

    // One soil cell left among the nine around the block point still blocks.
    for (int y = 11; y <= 13; ++y)
    {
        for (int x = 14; x <= 16; ++x)
        {
            mWorld->cellInfo(x, y).mMaterial = uint8_t(x == 16 && y == 13 ? MT_DIRT : MT_EMPTY);
        }
    }
    step(*source, 1.0f);
    EXPECT_TRUE(source->mBlocked);
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 0);

    mWorld->cellInfo(16, 13).mMaterial = MT_EMPTY;
    step(*source, 1.0f);
    EXPECT_FALSE(source->mBlocked);
    EXPECT_GT(liveParticles(*mWorld, FT_WATER), 0);
}

TEST_F(SpoutGoalItemTest, AGoalItemTakesOneParticlePerAbsorbPeriodAndIsFullOnTheFifth)
{
    loadObjects({{"item", "15,10", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}}});
    auto* item = find<StarSeed>(*mWorld, "item");
    ASSERT_NE(item, nullptr);
    GoalProbe probe;
    item->mGoalCallback = probe.callback();
    ASSERT_EQ(item->mParticlesToHatch, 5);
    const ParticleDescription water = particleOf(FT_WATER);
    const auto offer = [&](const ParticleDescription& particle) {
        bool consume = false;
        item->particleHasCollided(mWorld->mFluids.get(), particle, 0, consume);
        return consume;
    };

    step(*item, 0.5f);
    for (int taken = 1; taken <= 4; ++taken)
    {
        SCOPED_TRACE(taken);
        ASSERT_TRUE(offer(water));
        EXPECT_EQ(item->mParticleCount, taken);
        // Within the absorb period the next one is left in the fluid.
        step(*item, 0.3f);
        EXPECT_FALSE(offer(water));
        EXPECT_EQ(item->mParticleCount, taken);
        step(*item, 0.1f);
    }
    EXPECT_EQ(item->mState, StarSeed::SEED_IDLE);
    EXPECT_EQ(probe.filled, 0);
    ASSERT_TRUE(offer(water));
    EXPECT_EQ(item->mState, StarSeed::SEED_FULL);
    EXPECT_EQ(probe.filled, 1);
    EXPECT_EQ(probe.killed, 0);
    // A full item takes nothing more and cannot be fouled.
    step(*item, 1.0f);
    EXPECT_FALSE(offer(water));
    EXPECT_FALSE(offer(particleOf(FT_MUD)));
    EXPECT_EQ(item->mState, StarSeed::SEED_FULL);
}

TEST_F(SpoutGoalItemTest, AGoalItemDiesOfAnotherFluid)
{
    for (const int fluid : {FT_MUD, FT_LAVA, FT_CONTAMINATED})
    {
        SCOPED_TRACE(fluid);
        loadObjects({{"item", "15,10", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}}});
        auto* item = find<StarSeed>(*mWorld, "item");
        ASSERT_NE(item, nullptr);
        GoalProbe probe;
        item->mGoalCallback = probe.callback();
        step(*item, 0.5f);
        bool consume = false;
        item->particleHasCollided(mWorld->mFluids.get(), particleOf(FT_WATER), 0, consume);
        step(*item, 0.5f);
        item->particleHasCollided(mWorld->mFluids.get(), particleOf(fluid), 0, consume);
        EXPECT_TRUE(consume);
        EXPECT_EQ(item->mState, StarSeed::SEED_DEAD);
        EXPECT_EQ(probe.killed, 1);
        EXPECT_EQ(probe.filled, 0);
        // Nothing touches a dead item any more.
        EXPECT_TRUE(item->mWorldShapes.empty());
    }
}

} // namespace
