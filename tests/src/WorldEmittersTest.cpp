// Effect particles the world moves by itself: the burst over a collectible
// that was picked up, the embers of glowing coal, and the wind ribbons that
// waver and curl after each frame.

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

TEST_F(WorldEmittersTest, WindRibbonsWaverThenCurlTheirOwnWayInTheSecondHalfOfTheirLife)
{
    auto world = load(emptyMap(30, 20));
    Kestovar::RibbonParticleSet<10>& up = *world->mWindRibbonsUp;
    Kestovar::RibbonParticleSet<10>& down = *world->mWindRibbonsDown;
    const auto add = [](Kestovar::RibbonParticleSet<10>& set, int curlMode) {
        int index = -1;
        EXPECT_TRUE(set.addParticle(1.0f, Vector2(10.0f, 10.0f), Vector2(9.5f, 10.0f), 0.0f, Vector2::One,
                                    Vector2::Zero, Vector2::Zero, 1.0f, 0.0f, 0, index));
        set.mParticles[size_t(index)].curlMode = curlMode;
        return index;
    };
    const int clockwise = add(up, 0);
    const int straight = add(up, 1);
    const int anticlockwise = add(up, 2);
    const int falling = add(down, 0);
    const auto heading = [](const Kestovar::RibbonParticle<10>& p) {
        const Vector2 motion = p.position - p.previousPosition;
        return std::atan2(motion.y, motion.x);
    };
    // Frames of 1/8 s: the lifetime of 1 s reaches its half on the fourth.
    constexpr float dt = 0.125f;
    for (int frame = 1; frame <= 6; ++frame)
    {
        float before[3];
        Vector2 trailBefore[3];
        const int ups[3] = {clockwise, straight, anticlockwise};
        for (int k = 0; k < 3; ++k)
        {
            before[k] = heading(up.mParticles[size_t(ups[k])]);
            trailBefore[k] = up.mParticles[size_t(ups[k])].trail[0];
        }
        const float fallingBefore = heading(down.mParticles[size_t(falling)]);
        world->postUpdate(dt);
        const float life = 1.0f - dt * float(frame);
        for (int k = 0; k < 3; ++k)
        {
            const Kestovar::RibbonParticle<10>& p = up.mParticles[size_t(ups[k])];
            // The trail moves one point back and starts at the position.
            EXPECT_EQ(p.trail[0], p.position);
            EXPECT_EQ(p.trail[1], trailBefore[k]);
            const float turn = heading(p) - before[k];
            if (life > 0.5f)
            {
                EXPECT_NEAR(turn, std::sin(15.0f * life) * 0.035f, 1e-4f) << frame;
                continue;
            }
            // From the half on, the curl grows by 1.175 each frame from a
            // rate of 0.15 to 0.225 chosen at the half.
            const float grown = std::pow(1.175f, float(frame - 3));
            if (k == 1)
            {
                EXPECT_NEAR(turn, 0.0f, 1e-5f) << frame;
            }
            else
            {
                const float sign = k == 0 ? -1.0f : 1.0f;
                EXPECT_GE(sign * turn, 0.15f * grown - 1e-4f) << frame;
                EXPECT_LE(sign * turn, 0.225f * grown + 1e-4f) << frame;
                EXPECT_NEAR(p.curlAngle, turn, 1e-4f);
            }
        }
        // Falling ribbons waver all their life.
        EXPECT_NEAR(heading(down.mParticles[size_t(falling)]) - fallingBefore, std::sin(15.0f * life) * 0.035f, 1e-4f)
            << frame;
    }
}
