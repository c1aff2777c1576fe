// Consequences around a point: the kill radius, the bomb force, the mystery
// poof and splash, and the converter's sparkle.

#include "WorldFrameSupport.h"

#include "Interactive/IcyHot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace WorldTest;

namespace
{

using WorldEffectsTest = WorldFixture;

} // namespace

// Table-driven: every row becomes one RecordingObject, a single _doKillRadius call runs over all
// of them, and each object's log of received calls is compared with its row.
TEST_F(WorldEffectsTest, TheKillRadiusReachesEachKindByItsOwnRule)
{
    auto world = load(emptyMap(40, 40));
    struct Case
    {
        const char* what;
        int type;
        float distance;
        bool removeMe; // already leaving
        // The whole log the object must end with. Vectors are compared for equality, so an extra
        // call fails just as a missing one does, and an empty list means the object was left
        // alone.
        std::vector<std::string> calls;
    };
    // Kill radius 3, bomb radius 6.
    const Case cases[] = {
        {"a goal item inside", IOT_STAR_SEED, 2.9f, false, {"kill"}},
        {"a goal item outside", IOT_STAR_SEED, 3.1f, false, {}},
        {"a goal item already leaving", IOT_STAR_SEED, 1.0f, true, {}},
        {"a bomb within the bomb radius", IOT_BOMB, 5.9f, false, {"explode now"}},
        {"a bomb beyond it", IOT_BOMB, 6.1f, false, {}},
        {"a balloon inside", IOT_WATER_BALLOON, 2.0f, false, {"pop 6"}},
        {"a balloon already leaving", IOT_WATER_BALLOON, 2.0f, true, {}},
        {"a plain object", IOT_PLAIN, 0.5f, false, {}},
    };
    std::vector<RecordingObject*> objects;
    float angle = 0.0f;
    for (const Case& c : cases)
    {
        // Each object lies in a direction of its own, 0.7 radians on from the last, so the outcome
        // has to follow from the distance and not from one axis.
        const Vector2 at(c.distance * std::cos(angle), c.distance * std::sin(angle));
        angle += 0.7f;
        auto* object = new RecordingObject(c.type, at, 0.2f);
        object->mRemoveMe = c.removeMe;
        world->mObjects.push_back(object);
        // Keeps objects parallel to cases: the check below pairs them by index, so each row must
        // add exactly one entry.
        objects.push_back(object);
    }
    // A star seed at 0.5 is well within the radius that kills the one at 2.9. Its log can stay
    // empty only because it is passed as the last argument, the object to spare.
    auto* left = new RecordingObject(IOT_STAR_SEED, Vector2(0.5f, 0.0f), 0.2f);
    world->mObjects.push_back(left);
    world->_doKillRadius(Vector2::Zero, 3.0f, 6.0f, left);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_EQ(objects[i]->calls, cases[i].calls) << cases[i].what;
    }
    EXPECT_TRUE(left->calls.empty());
}

TEST_F(WorldEffectsTest, TheKillRadiusTakesAHeatColdDeviceOutOfTheLevel)
{
    auto world = load(emptyMap(40, 40));
    auto* nearDevice = new IcyHot();
    nearDevice->setLocalPosition(Vector2(1.0f, 0.0f));
    auto* farDevice = new IcyHot();
    farDevice->setLocalPosition(Vector2(5.0f, 0.0f));
    // A device is held in two lists, and both are filled by hand here because these devices did
    // not come from the level.
    world->mObjects = {nearDevice, farDevice};
    world->mIcyHots = {nearDevice, farDevice};
    world->_doKillRadius(Vector2::Zero, 3.0f, 6.0f, nullptr);
    EXPECT_TRUE(nearDevice->mRemoveMe);
    EXPECT_FALSE(farDevice->mRemoveMe);
    EXPECT_EQ(world->mIcyHots, std::vector<IcyHot*>{farDevice});
    // Removal takes two steps: the kill radius marks the device and drops it from mIcyHots at
    // once, while mObjects lets go of it only in the next update.
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mObjects, std::vector<InteractiveObject*>{farDevice});
}

// The push is the unit direction from the centre times the strength, with no falloff: at (0, -4)
// it is (0, -4) / 4 * 100 = (0, -100), as strong as at distance 1.
TEST_F(WorldEffectsTest, TheBombForcePushesEveryParticleInReachTheSame)
{
    auto world = load(emptyMap(40, 40));
    const int near = addParticle(*world, FT_WATER, Vector2(1.0f, 0.0f));
    const int farther = addParticle(*world, FT_LAVA, Vector2(0.0f, -4.0f));
    const int outside = addParticle(*world, FT_STEAM, Vector2(0.0f, 5.5f));
    world->_applyBombForce(Vector2::Zero, 5.0f, 100.0f);
    EXPECT_EQ(particle(*world, FT_WATER, near).force, Vector2(100.0f, 0.0f));
    EXPECT_EQ(particle(*world, FT_LAVA, farther).force, Vector2(0.0f, -100.0f));
    EXPECT_EQ(particle(*world, FT_STEAM, outside).force, Vector2::Zero);
    // Radius 0 reaches nothing.
    world->_applyBombForce(Vector2(1.0f, 0.0f), 0.0f, 100.0f);
    // The centre now coincides with this particle, so there is no direction to push in. The value
    // expected is the one left by the first call; forces persist here because no update runs
    // between.
    EXPECT_EQ(particle(*world, FT_WATER, near).force, Vector2(100.0f, 0.0f));
}

TEST_F(WorldEffectsTest, APoofIsARingOfEightGrowingAndShrinking)
{
    auto world = load(emptyMap(40, 40));
    world->makeMysteryPoof(Vector2(1.0f, 2.0f), 2.0f);
    const Kestovar::ParticleSet& set = *world->mSplashParticles;
    int count = 0;
    // mHighestIndex is itself a valid slot, hence <=, and slots below it may be dead.
    for (int i = 0; i <= set.mHighestIndex; ++i)
    {
        const Kestovar::Particle& p = set.mParticles[size_t(i)];
        if (!p.alive)
        {
            continue;
        }
        ++count;
        const Vector2 out = p.position - Vector2(1.0f, 2.0f);
        EXPECT_NEAR(out.length(), 7.0f, 1e-4f);
        // Moving outward at 0.3 per step.
        const Vector2 motion = p.position - p.previousPosition;
        EXPECT_NEAR(motion.length(), 0.3f, 1e-4f);
        // The length alone would also fit a particle flying inward; the positive dot product
        // settles the direction.
        EXPECT_GT(motion.dot(out), 0.0f);
        EXPECT_GE(p.size.x, 5.0f);
        EXPECT_LE(p.size.x, 7.0f);
        EXPECT_EQ(p.textureIndex, 56);
        EXPECT_FALSE(p.useGravity);
        EXPECT_EQ(p.endSize, Vector2::Zero);
        EXPECT_FLOAT_EQ(p.apexStartTime, MYSTERY_POOF_APEX);
    }
    EXPECT_EQ(count, 8);
}

TEST_F(WorldEffectsTest, ABabySplashThrowsFortyStars)
{
    auto world = load(emptyMap(40, 40));
    // No update follows, so the particles are read as spawned, and position minus previousPosition
    // is still the launch speed per step.
    world->makeMysteryBabySplash(Vector2(-2.0f, 0.0f));
    int count = 0;
    const Kestovar::ParticleSet& set = *world->mSplashParticles;
    for (int i = 0; i <= set.mHighestIndex; ++i)
    {
        const Kestovar::Particle& p = set.mParticles[size_t(i)];
        if (p.alive)
        {
            ++count;
            EXPECT_TRUE(p.textureIndex == 57 || p.textureIndex == 58);
            const float speed = (p.position - p.previousPosition).length();
            // The slack covers float rounding, since the speed is recovered by subtracting two
            // nearby positions.
            EXPECT_GE(speed, 0.04f - 1e-5f);
            EXPECT_LE(speed, 0.12f + 1e-5f);
        }
    }
    EXPECT_EQ(count, 40);
}

TEST_F(WorldEffectsTest, AConverterSparklesInTheColourOfItsFluid)
{
    struct Case
    {
        int fluid;
        int first; // of the two textures
    };
    // The last row is an output value with no texture pair; -1 marks that nothing may be spawned
    // for it.
    for (const Case c : {Case{FT_WATER, 34}, Case{FT_STEAM, 40}, Case{FT_MUD, 42}, Case{FT_CONTAMINATED, 36},
                         Case{FT_LAVA, 38}, Case{7, -1}})
    {
        // A fresh world per row keeps an earlier row's sparkle out of the counts.
        auto world = load(emptyMap(20, 20));
        auto* converter = new RecordingObject(IOT_FLUID_CONVERTER, Vector2(1.0f, 1.0f), 0.5f);
        converter->converterOutput = c.fluid;
        world->mObjects.push_back(converter);
        world->_spawnConverterParticle(converter);
        // The wide range counts sparkles of any colour and the narrow one below only the expected
        // pair. One in both, such as 38 to 39 for lava, rules out a second sparkle in another
        // fluid's colour.
        EXPECT_EQ(effectsWithTexture(*world, 0, 59), c.first < 0 ? 0 : 1) << c.fluid;
        if (c.first >= 0)
        {
            EXPECT_EQ(effectsWithTexture(*world, c.first, c.first + 1), 1) << c.fluid;
        }
    }
}
