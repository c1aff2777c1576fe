// Icicles and fans in headless levels: steam condensed and dripped back as
// water once per second from the mouths' ranges, the glow and glint; gear
// speeds by vacuum force, fans following a drain's vacuum, pumps pulsing and
// the world's fan sound counts.

#include "../WorldLevelSupport.h"

#include "Interactive/Fan.h"
#include "Interactive/IcyHot.h"

#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace WorldTest;

// These tests load small open levels with no graphics and drive icicles and fans by hand, then
// read their members back. For an icicle, steam goes through the collision step into a queue of
// pending drips, and its own update() releases them as water at a mouth. For a fan, update()
// follows its own vacuum or that of a linked drain, turns gears and pumps, and reports through
// callbacks that the world counts for its sound. Most tests call update() on one object instead of
// stepping the world, so the number of updates sets the time exactly: sixty make one second.
class IcyHotFanTest : public LevelFixture
{
protected:
    // Owns the level under test. Pointers from find() belong to the world held at that moment, so
    // a test that loads again, as the gear test does for each force, must look its object up
    // again.
    std::unique_ptr<World> mWorld;
};

// Builds the level entry of an icicle in the given cell. The extra properties are appended after
// the type and definition file; with none given, the icicle runs on its defaults, which several
// tests rely on.
ObjectEntry icicleAt(const char* cell, std::vector<std::pair<std::string, std::string>> extra = {})
{
    ObjectEntry entry{"icicle", cell, {{"Type", "icyhot"}, {"Filename", "/Objects/icicle.hs"}}};
    entry.mProperties.insert(entry.mProperties.end(), extra.begin(), extra.end());
    return entry;
}

TEST_F(IcyHotFanTest, SteamTouchingAnIcicleDripsBackAsWaterOncePerSecond)
{
    mWorld = loadWith(openLevel(30, 30), objectsFile({icicleAt("15,10")}));
    auto* icicle = find<IcyHot>(*mWorld, "icicle");
    ASSERT_NE(icicle, nullptr);
    EXPECT_TRUE(icicle->isColdIcicle());
    ASSERT_EQ(mWorld->mIcyHots.size(), 1u);
    EXPECT_EQ(mWorld->mIcyHots[0], icicle);

    // Three steam particles reaching the icicle, one per step: consumed in
    // the world's object pass, each leaving a frost particle.
    for (int i = 0; i < 3; ++i)
    {
        addParticle(*mWorld, FT_STEAM, icicle->getWorldPosition());
        mWorld->mFluids->update(PhysicsUpdateRate); // files it into its cell
        // Only the collision pass runs here, not the icicle's own update(), so nothing drips yet
        // and the three particles add up in mPendingCount.
        mWorld->_resolveObjectCollisions();
    }
    EXPECT_EQ(liveParticles(*mWorld, FT_STEAM), 0);
    EXPECT_EQ(icicle->mPendingCount, 3);
    int frost = 0;
    const Kestovar::ParticleSet& splash = *mWorld->mSplashParticles;
    // mHighestIndex is itself a slot in use, hence the <=. Slots below it may hold dead particles,
    // so alive is tested before the texture is counted.
    for (int i = 0; i <= splash.mHighestIndex; ++i)
    {
        const Kestovar::Particle& p = splash.mParticles[size_t(i)];
        frost += p.alive && p.textureIndex >= 46 && p.textureIndex <= 48 ? 1 : 0;
    }
    EXPECT_EQ(frost, 3);

    // The default rate: one drip a second, from the mouth at the tip
    // (counted in the middle of each second).
    std::vector<int> water;
    // Samples fall at updates 30, 90, 150, 210 and 270, while drips are due near 60, 120 and 180.
    // Half a second of slack on both sides keeps a rounding error in the accumulated time from
    // changing a count. The fifth sample shows that dripping stops once the queue is empty.
    for (int update = 1; update <= 270; ++update)
    {
        icicle->update(PhysicsUpdateRate);
        if (update % 60 == 30)
        {
            water.push_back(liveParticles(*mWorld, FT_WATER));
        }
    }
    EXPECT_EQ(water, (std::vector<int>{0, 1, 2, 3, 3}));
    EXPECT_EQ(icicle->mPendingCount, 0);
    // Each drip starts at the tip, moving down at the particle speed.
    const ParticleDescription& newest = icicle->mRecentDrips.mData[icicle->mRecentDrips.mHead];
    const Kestovar::FluidParticle& drip = particle(*mWorld, FT_WATER, newest.mParticleIndex);
    const Vector2 tip = icicle->transformPoint(Vector2(0.0f, -2.0f));
    EXPECT_NEAR(drip.position.x, tip.x, 1e-4f);
    EXPECT_NEAR(drip.position.y, tip.y, 1e-4f);
    // A particle's speed is the difference between its two positions. The previous one lies above
    // the current one, so the drip moves down, by 1 unit per second times the length of one
    // update.
    EXPECT_NEAR((drip.previousPosition - drip.position).y, 1.0f * PhysicsUpdateRate, 1e-5f);
}

// The first band runs from 0 to p x 100 - 1. Each later one starts one above the end before it and
// reaches p x 100 above its own start: 0.3 given three times makes 0-29, then 30-60, then 61-91.
// Bands build on the previous one, so the order of the calls matters.
TEST(IcyHotMouthsTest, ProbabilitiesBecomeInclusivePercentageRanges)
{
    struct Case
    {
        std::vector<float> probabilities;
        std::vector<std::pair<int, int>> ranges;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {{0, 49}, {50, 100}}},
        {{0.3f, 0.3f, 0.3f}, {{0, 29}, {30, 60}, {61, 91}}},
        {{1.0f}, {{0, 99}}},
    };
    for (const Case& c : cases)
    {
        IcyHot icicle;
        for (float p : c.probabilities)
        {
            // The offset is just a filler; the test checks only that one offset is stored for each
            // band.
            icicle.addOffsetToMouthWithProbability(Vector2(p, 0.0f), p);
        }
        EXPECT_EQ(icicle.mSpawnBands, c.ranges);
        EXPECT_EQ(icicle.mSpawnOffsets.size(), c.probabilities.size());
    }
}

TEST_F(IcyHotFanTest, ARecentDripNearTheMouthIsPushedToTheInteractionRadius)
{
    mWorld = loadWith(openLevel(30, 30), objectsFile({icicleAt("15,10")}));
    auto* icicle = find<IcyHot>(*mWorld, "icicle");
    ASSERT_NE(icicle, nullptr);
    const Vector2 mouth = icicle->transformPoint(Vector2(0.0f, -2.0f));
    const int old = addParticle(*mWorld, FT_WATER, mouth + Vector2(0.0f, -0.1f));
    // Entering the old particle in the recent drips is what makes the icicle push it; the particle
    // stands 0.1 below the mouth, well inside the radius.
    icicle->mRecentDrips.push(mWorld->mFluids->makeHandle(FT_WATER, old));
    // Queues a drip without any steam. The queue and its count are separate members and have to be
    // raised together.
    icicle->mPendingDrips.push_back(FT_WATER);
    icicle->mPendingCount = 1;
    // At the default rate of one drip a second, an update adds about 0.017, so 0.999 passes 1 and
    // the very next update drips.
    icicle->mEmitAccumulator = 0.999f;
    icicle->update(PhysicsUpdateRate);
    ASSERT_EQ(liveParticles(*mWorld, FT_WATER), 2);
    // Straight down, position and previous position alike, to the radius
    // (within the estimate of the bit-level square root).
    const Kestovar::FluidParticle& pushed = particle(*mWorld, FT_WATER, old);
    const float radius = FluidDescriptions[FT_WATER].mInteractionRadius;
    EXPECT_NEAR(pushed.position.x, mouth.x, 1e-4f);
    EXPECT_NEAR(mouth.y - pushed.position.y, radius, 0.05f * radius);
    // Both positions are shifted together. Moving only the current one would turn the push into
    // speed at the next fluid step.
    EXPECT_EQ(pushed.previousPosition, pushed.position);
}

TEST_F(IcyHotFanTest, DripsInQuickSuccessionAreSpreadApart)
{
    // Sixty particles a second means one drip per update, so each of the five frames below
    // releases one while the earlier drips are still close to the mouth.
    mWorld = loadWith(openLevel(30, 30), objectsFile({icicleAt("15,6", {{"ParticlesPerSecond", "60"}})}));
    auto* icicle = find<IcyHot>(*mWorld, "icicle");
    ASSERT_NE(icicle, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        icicle->mPendingDrips.push_back(FT_WATER);
        icicle->mPendingCount += 1;
    }
    const float radius = FluidDescriptions[FT_WATER].mInteractionRadius;
    for (int i = 0; i < 5; ++i)
    {
        frame(*mWorld);
        // Right after the drip, before the next fluid step: the drips of the
        // last updates are out of the new one's reach.
        const ParticleDescription& newest = icicle->mRecentDrips.mData[icicle->mRecentDrips.mHead];
        const Vector2 at = particle(*mWorld, FT_WATER, newest.mParticleIndex).position;
        // mCount includes the newest drip, so k starts at 1 to avoid comparing it with itself.
        for (int k = 1; k < icicle->mRecentDrips.mCount; ++k)
        {
            int index = icicle->mRecentDrips.mHead - k;
            // The recent drips form a ring with the newest at mHead. Stepping back past slot 0
            // wraps to the end: head 1 with k = 3 gives -2, which becomes the capacity minus 2.
            index += index < 0 ? icicle->mRecentDrips.mCapacity : 0;
            const ParticleDescription& drip = icicle->mRecentDrips.mData[index];
            // A tenth of the radius is allowed for, since the push uses an estimated square root.
            EXPECT_GT((particle(*mWorld, FT_WATER, drip.mParticleIndex).position - at).length(), 0.9f * radius)
                << i << " " << k;
        }
    }
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 5);
}

TEST_F(IcyHotFanTest, OtherFluidsCollideHotOnesNeverGlintAndTheGlowCanBeOff)
{
    mWorld =
        loadWith(openLevel(30, 30), objectsFile({icicleAt("15,10", {{"TemperatureType", "HOT"}, {"ShowGlow", "0"}})}));
    auto* hot = find<IcyHot>(*mWorld, "icicle");
    ASSERT_NE(hot, nullptr);
    EXPECT_FALSE(hot->isColdIcicle());
    // The world lists cold icicles in mIcyHots, as the first test shows; a hot object is left out
    // of it.
    EXPECT_TRUE(mWorld->mIcyHots.empty());
    ASSERT_GE(hot->mSprites.size(), 2u);
    EXPECT_EQ(hot->mSprites[0].mSprite->getColor(), Kestovar::Color::White);

    // Water is pushed out and kept; steam is condensed just the same.
    const int water = addParticle(*mWorld, FT_WATER, hot->getWorldPosition());
    // Starts as true so that the false expected below must have been written by the call. The
    // steam contact then has to turn it back to true.
    bool consume = true;
    hot->particleHasCollided(mWorld->mFluids.get(), mWorld->mFluids->makeHandle(FT_WATER, water), 0, consume);
    EXPECT_FALSE(consume);
    EXPECT_FALSE(hot->contains(particle(*mWorld, FT_WATER, water).position));
    const int steam = addParticle(*mWorld, FT_STEAM, hot->getWorldPosition());
    hot->particleHasCollided(mWorld->mFluids.get(), mWorld->mFluids->makeHandle(FT_STEAM, steam), 0, consume);
    EXPECT_TRUE(consume);
    // One, not two: the water contact queued nothing.
    EXPECT_EQ(hot->mPendingCount, 1);

    // Eleven seconds: no glint on a hot object, the glow stays white.
    const std::string body = hot->mSprites[1].mSprite->getCurrentAnimation()
                                 ? hot->mSprites[1].mSprite->getCurrentAnimation()->getName()
                                 : "";
    // A cold icicle glints after ten seconds, so 660 updates go a full second past the moment when
    // a glint would show.
    for (int i = 0; i < 660; ++i)
    {
        hot->update(PhysicsUpdateRate);
    }
    const auto& now = hot->mSprites[1].mSprite->getCurrentAnimation();
    EXPECT_EQ(now ? now->getName() : "", body);
    EXPECT_EQ(hot->mSprites[0].mSprite->getColor(), Kestovar::Color::White);
}

TEST_F(IcyHotFanTest, AColdIcicleGlintsEveryTenSecondsAndItsGlowPulses)
{
    mWorld = loadWith(openLevel(30, 30), objectsFile({icicleAt("15,10")}));
    auto* icicle = find<IcyHot>(*mWorld, "icicle");
    ASSERT_NE(icicle, nullptr);
    Kestovar::Sprite* body = icicle->mSprites[1].mSprite;
    ASSERT_TRUE(body->getCurrentAnimation());
    EXPECT_EQ(body->getCurrentAnimation()->getName(), "ICICLE_IDLE");
    // The extremes start at the opposite ends of the range, so the first sample replaces both.
    int lowest = 255;
    int highest = 0;
    // Ten seconds are 600 updates; one more makes sure that the summed time has passed the mark
    // despite rounding.
    for (int i = 0; i < 601; ++i)
    {
        icicle->update(PhysicsUpdateRate);
        const int c = icicle->mSprites[0].mSprite->getColor().a;
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    EXPECT_EQ(body->getCurrentAnimation()->getName(), "ICICLE_SHINE");
    // Ten seconds is a whole glow cycle: 128 to 192.
    EXPECT_NEAR(lowest, 128, 1);
    EXPECT_NEAR(highest, 192, 1);
}

// --- Fans -----------------------------------------------------------------------------

TEST_F(IcyHotFanTest, GearsTurnNinetyToThreeHundredSixtyDegreesASecondByForce)
{
    struct Case
    {
        const char* force;
        float degreesPerSecond;
    };
    for (const Case c :
         {Case{"5", 90.0f}, Case{"10", 90.0f}, Case{"55", 225.0f}, Case{"100", 360.0f}, Case{"250", 360.0f}})
    {
        SCOPED_TRACE(c.force);
        mWorld = loadWith(
            openLevel(30, 30),
            objectsFile(
                {{"fan", "15,10", {{"Type", "fan"}, {"Filename", "/Objects/fan.hs"}, {"VacuumForce", c.force}}}}));
        auto* fan = find<Fan>(*mWorld, "fan");
        ASSERT_NE(fan, nullptr);
        ASSERT_EQ(fan->mGearIndices, std::vector<int>{0});
        fan->update(PhysicsUpdateRate); // turns on
        ASSERT_TRUE(fan->mFanOn);
        Kestovar::Sprite* gear = fan->mSprites[0].mSprite;
        // Read after the update that switches the fan on, so that all sixty updates measured turn
        // the gear.
        const float before = gear->getLocalAngle();
        for (int i = 0; i < 60; ++i)
        {
            fan->update(PhysicsUpdateRate);
        }
        // This relies on the sprite's angle growing without being wrapped: a full turn has to read
        // as 360 degrees, not 0.
        const float turned = (gear->getLocalAngle() - before) / 0.017453292f;
        EXPECT_NEAR(turned, c.degreesPerSecond, 0.5f);
    }
}

TEST_F(IcyHotFanTest, AFanFollowsItsDrainsVacuumAndTheWorldCountsItsSound)
{
    mWorld = loadWith(
        openLevel(30, 30),
        objectsFile(
            {{"fan",
              "15,10",
              {{"Type", "fan"}, {"Filename", "/Objects/fan.hs"}, {"VacuumOn", "0"}, {"ConnectedSpout", "drain"}}},
             {"drain", "5,20", {{"Type", "spout"}, {"Filename", "/Objects/basic_drain.hs"}}}}));
    auto* fan = find<Fan>(*mWorld, "fan");
    auto* drain = find<Spout>(*mWorld, "drain");
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(drain, nullptr);
    ASSERT_EQ(fan->mDrain, drain);
    // The fan holds the probes through its callbacks; the plain pointers are kept only to read the
    // records.
    auto* states = new RecordProbe<FanCallbackParameters>();
    auto* ribbons = new RecordProbe<FanParticleCallbackParameters>();
    fan->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(states);
    fan->mParticleCallback = Kestovar::SharedPtr<Kestovar::Callback>(ribbons);

    drain->mVacuumOn = false;
    fan->mVacuumOn = true; // its own vacuum does not count while a drain is linked
    fan->update(PhysicsUpdateRate);
    EXPECT_FALSE(fan->mFanOn);
    // The fan was off already, and a state is reported only when it changes.
    EXPECT_TRUE(states->records.empty());

    drain->mVacuumOn = true;
    fan->update(PhysicsUpdateRate);
    fan->update(PhysicsUpdateRate);
    // Two updates with the vacuum on give one state record but two particle records: the state is
    // reported on the change, the particle callback runs on each update while the fan is on.
    ASSERT_EQ(states->records.size(), 1u);
    EXPECT_TRUE(states->records[0].mOn);
    EXPECT_EQ(states->records[0].mSource, drain);
    EXPECT_EQ(states->records[0].mIsDrain, 1);
    EXPECT_EQ(ribbons->records.size(), 2u);

    drain->mVacuumOn = false;
    fan->update(PhysicsUpdateRate);
    ASSERT_EQ(states->records.size(), 2u);
    EXPECT_FALSE(states->records[1].mOn);
    EXPECT_EQ(ribbons->records.size(), 2u);

    // The world's side: two fans on and one off keeps the sound running.
    mWorld->mFanSoundStates = {0, 0};
    // A negative start makes both outcomes visible: the timer must not be 0 while a fan still
    // runs, and must be 0 after the last one stops.
    mWorld->mFanSoundTimers = {-1.0f, -1.0f};
    FanCallbackParameters on{fan, 0, true};
    FanCallbackParameters off{fan, 0, false};
    mWorld->_fanCallback(&on);
    mWorld->_fanCallback(&on);
    // The count goes 1, 2, 1 here, and only the next "off" brings it to 0.
    mWorld->_fanCallback(&off);
    EXPECT_EQ(mWorld->mFanSoundStates[0], 1);
    EXPECT_NE(mWorld->mFanSoundTimers[0], 0.0f);
    mWorld->_fanCallback(&off);
    EXPECT_EQ(mWorld->mFanSoundStates[0], 0);
    EXPECT_EQ(mWorld->mFanSoundTimers[0], 0.0f);
    // The calls above pass 0 for mIsDrain, and the second slot stays as it was.
    EXPECT_EQ(mWorld->mFanSoundStates[1], 0);
}

TEST_F(IcyHotFanTest, AVacuumPumpsItsTubesAQuarterPeriodApartAboutTheirRoots)
{
    mWorld = loadWith(openLevel(30, 30),
                      objectsFile({{"vacuum", "15,10", {{"Type", "fan"}, {"Filename", "/Objects/vacuum.hs"}}},
                                   {"tubeA", "14,10", {{"Filename", "/Objects/fan_vacuum_tube.hs"}}},
                                   {"tubeB", "16,10", {{"Filename", "/Objects/fan_vacuum_tube.hs"}}},
                                   {"far", "3,3", {{"Filename", "/Objects/fan_vacuum_tube.hs"}}}}));
    auto* vacuum = find<Fan>(*mWorld, "vacuum");
    ASSERT_NE(vacuum, nullptr);
    ASSERT_TRUE(vacuum->mIsVacuum);
    // Only the two tubes next to the vacuum become pumps; the one at 3,3 is too far away.
    ASSERT_EQ(vacuum->mPumps.size(), 2u);
    std::vector<Vector2> roots;
    // The roots are taken in world space before the first update, while the tubes still have their
    // rest scale, to compare with after pumping.
    for (const Fan::PumpInfo& pump : vacuum->mPumps)
    {
        roots.push_back(pump.mPump->transformPoint(pump.mRootPosition));
    }
    const float gearRest = vacuum->mSprites[0].mSprite->getLocalAngle();
    for (int i = 0; i < 7; ++i)
    {
        vacuum->update(PhysicsUpdateRate);
    }
    // It turned on at the end of its first update and has turned since.
    ASSERT_TRUE(vacuum->mFanOn);
    const float t = vacuum->mVacuumTime;
    for (size_t i = 0; i < 2; ++i)
    {
        const Fan::PumpInfo& pump = vacuum->mPumps[i];
        // The second tube runs a quarter period ahead of the first. Width and height change in
        // opposite directions: at s = 0.2 a tube is 1.2 times as wide and 0.8 times as high as at
        // rest.
        const float s = 0.2f * std::sin(10.0f * t + float(i) * 1.5707963f);
        EXPECT_NEAR(pump.mPump->getLocalScale().x, (1.0f + s) * pump.mBaseScale.x, 1e-4f) << i;
        EXPECT_NEAR(pump.mPump->getLocalScale().y, (1.0f - s) * pump.mBaseScale.y, 1e-4f) << i;
        // Scaling alone would shift the root, so the pump's position has to be corrected along
        // with its scale.
        const Vector2 root = pump.mPump->transformPoint(pump.mRootPosition);
        EXPECT_NEAR(root.x, roots[i].x, 1e-3f) << i;
        EXPECT_NEAR(root.y, roots[i].y, 1e-3f) << i;
    }
    // The gear keeps turning by its speed; the wobble does not set its angle.
    EXPECT_NEAR(vacuum->mSprites[0].mSprite->getLocalAngle() - gearRest, 6 * vacuum->gearSpeed() * PhysicsUpdateRate,
                1e-4f);
    // The wobble is set from the rest angle each time, not added to the last angle, so it can't
    // drift.
    EXPECT_NEAR(vacuum->mSprites[1].mSprite->getLocalAngle(),
                vacuum->mSpriteRestAngles[1] + 0.075f * std::sin(8.0f * t), 1e-5f);
}

TEST(IcyHotTypeTest, AnObjectIsAnIcicleUntilItsDefinitionNamesAnotherType)
{
    struct Case
    {
        const char* objectType; // null: no key
        const char* temperature;
        bool coldIcicle;
    };
    // Case doesn't matter in either value, and a missing key keeps the default of a cold icicle.
    // An unknown object type makes it no icicle, while an unknown temperature leaves it cold.
    for (const Case c : {Case{nullptr, nullptr, true}, Case{"ICICLE", "Cold", true}, Case{"stalactite", nullptr, false},
                         Case{nullptr, "hot", false}, Case{"icicle", "lukewarm", true}})
    {
        SCOPED_TRACE(std::string(c.objectType ? c.objectType : "-") + " " + (c.temperature ? c.temperature : "-"));
        IcyHot object;
        Kestovar::PropertyList properties;
        // An absent key is left out of the list altogether, not set to empty text, so the default
        // is what gets tested.
        if (c.objectType != nullptr)
        {
            properties.setValueForKey("ObjectType", Kestovar::Property(std::string(c.objectType)));
        }
        if (c.temperature != nullptr)
        {
            properties.setValueForKey("TemperatureType", Kestovar::Property(std::string(c.temperature)));
        }
        object.setProperties(properties);
        EXPECT_EQ(object.isColdIcicle(), c.coldIcicle);
    }
}

TEST_F(IcyHotFanTest, SpriteIndexesBeyondTheSpritesAreDroppedNotFollowed)
{
    mWorld = loadWith(
        openLevel(30, 30),
        objectsFile({{"fan",
                      "15,10",
                      {{"Type", "fan"}, {"Filename", "/Objects/fan.hs"}, {"Gears", "0 7 -1"}, {"Fans", "3 0"}}}}));
    auto* fan = find<Fan>(*mWorld, "fan");
    ASSERT_NE(fan, nullptr);
    // Only indexes of sprites the fan has are kept.
    ASSERT_FALSE(fan->mGearIndices.empty());
    // Without these checks the loops below would pass on empty lists, even if valid index 0 had
    // been dropped too.
    ASSERT_FALSE(fan->mBladeIndices.empty());
    for (int index : fan->mGearIndices)
    {
        EXPECT_TRUE(index >= 0 && size_t(index) < fan->mSprites.size()) << index;
    }
    for (int index : fan->mBladeIndices)
    {
        // Blades index the background sprites, whereas gears index the main ones, so each list has
        // its own limit.
        EXPECT_TRUE(index >= 0 && size_t(index) < fan->mBackgroundSprites.size()) << index;
    }
    // Updating uses the kept indexes to turn the sprites, which would go wrong here if a bad one
    // had stayed.
    for (int i = 0; i < 10; ++i)
    {
        fan->update(PhysicsUpdateRate);
    }
    EXPECT_TRUE(fan->mFanOn);
}

} // namespace
