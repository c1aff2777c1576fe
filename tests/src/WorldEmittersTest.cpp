// Effect particles the world's update throws by itself: the burst over a
// collectible that was picked up, and the embers of glowing coal.

#include "WorldFrameSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace WorldTest;

namespace
{

using WorldEmittersTest = WorldFixture;

// Particles of the set with a texture in [first, last] added during the last
// update (their lifetime has not started running down).
std::vector<const Kestovar::Particle*> added(const Kestovar::ParticleSet& set, int first, int last)
{
    std::vector<const Kestovar::Particle*> out;
    for (int i = 0; i <= set.mHighestIndex; ++i)
    {
        const Kestovar::Particle& p = set.mParticles[size_t(i)];
        if (p.alive && p.textureIndex >= first && p.textureIndex <= last && p.lifetime == p.initialLifetime)
        {
            out.push_back(&p);
        }
    }
    return out;
}

} // namespace

TEST_F(WorldEmittersTest, TheCollectibleBurstIsARingOfTenOnTheStepItIsDue)
{
    auto world = load(emptyMap(30, 20));
    const Vector2 at = cellCentre(*world, 15, 10);
    world->mCollectibleBurstPos = at;
    world->mCollectibleBurstDelay = 3;
    world->update(PhysicsUpdateRate);
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(effectsWithTexture(*world, 30, 30), 0);
    world->update(PhysicsUpdateRate);
    EXPECT_EQ(world->mCollectibleBurstDelay, -1);
    const auto ring = added(*world->mEffectParticles, 30, 30);
    ASSERT_EQ(ring.size(), 10u);
    // Each flies out at 0.8 a step, 36 degrees apart, and keeps its gravity.
    std::vector<bool> seen(10, false);
    for (const Kestovar::Particle* p : ring)
    {
        EXPECT_EQ(p->position, at);
        const Vector2 motion = p->position - p->previousPosition;
        EXPECT_NEAR(motion.length(), 0.8f, 1e-4f);
        const float degrees = std::atan2(motion.y, motion.x) * 57.29578f;
        const int k = int(std::lround((degrees < -1.0f ? degrees + 360.0f : degrees) / 36.0f)) % 10;
        EXPECT_FALSE(seen[size_t(k)]) << k;
        seen[size_t(k)] = true;
        EXPECT_NEAR(p->size.x, 2.5f, 1e-6f);
        EXPECT_NEAR(p->initialLifetime, 0.6f, 1e-6f);
        EXPECT_TRUE(p->useGravity);
    }
    // It fires once.
    world->update(PhysicsUpdateRate);
    EXPECT_TRUE(added(*world->mEffectParticles, 30, 30).empty());
}

TEST_F(WorldEmittersTest, GlowingCoalThrowsAnEmberAboutOnceInFourHundredSteps)
{
    // Forty coal cells in open air.
    std::string map = emptyMap(30, 6);
    map += std::string(5, '.') + std::string(20, 'C') + std::string(5, '.') + "\n";
    map += std::string(5, '.') + std::string(20, 'C') + std::string(5, '.') + "\n";
    map += emptyMap(30, 6);
    auto world = load(map);
    ASSERT_EQ(world->mCoalDots.size(), 40u);
    ASSERT_TRUE(world->mRefractionParticles);
    int embers = 0;
    int halos = 0;
    constexpr int kSteps = 2000; // 200 embers expected
    for (int i = 0; i < kSteps; ++i)
    {
        world->update(PhysicsUpdateRate);
        for (const Kestovar::Particle* p : added(*world->mEffectParticles, 44, 45))
        {
            ++embers;
            // Rising slowly, drifting a little sideways, without gravity.
            const Vector2 motion = p->position - p->previousPosition;
            EXPECT_NEAR(motion.y, 0.025f, 1e-6f);
            EXPECT_LE(std::fabs(motion.x), 0.015f + 1e-6f);
            EXPECT_FALSE(p->useGravity);
            EXPECT_GE(p->initialLifetime, 3.0f);
            EXPECT_LE(p->initialLifetime, 4.0f + 1e-4f);
        }
        for (const Kestovar::Particle* p : added(*world->mRefractionParticles, 0, 0))
        {
            ++halos;
            EXPECT_NEAR(p->endSize.x, p->size.x * 0.4f, 1e-4f); // 6 s against 15 s
        }
    }
    // Each ember brings a halo while the refraction set (15 slots) has room.
    EXPECT_GT(halos, 0);
    EXPECT_LE(halos, embers);
    EXPECT_GT(embers, 150);
    EXPECT_LT(embers, 250);
}
