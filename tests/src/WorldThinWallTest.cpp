// Fast fluid against rock two cells thick: thrown at the speeds a bomb's
// blast or a fast drag gives, no particle ends up past the wall.

#include "WorldFrameSupport.h"
#include "support/engine/ThinWalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace WorldTest;

namespace
{

using WorldThinWallTest = WorldFixture;

// Water thrown at a wall from a row of starts a quarter of a cell apart in
// phase and far enough apart not to touch each other, without gravity: none
// is ever past the wall, none is lost, and every one has turned back.
TEST_F(WorldThinWallTest, FastWaterDoesNotPassRockTwoCellsThick)
{
    // A bomb's blast (power 4000) for one step on a particle of mass 1, the
    // fastest drag, and more.
    const float speeds[] = {4000.0f * PhysicsUpdateRate, INTERACTIVE_OBJECT_MAX_DRAG_VEL, 120.0f};
    const std::vector<Kestovar::Testing::ThinWall> walls = Kestovar::Testing::thinWalls();
    const FluidDescription& water = FluidDescriptions[FT_WATER];
    for (const Kestovar::Testing::ThinWall& wall : walls)
    {
        for (float speed : speeds)
        {
            auto world = load(wall.map);
            world->mFluids->mGravityDirection = Vector2::Zero;
            const float cell = world->mGrid->mCellWidthAbs;
            const Vector2 move = wall.direction * (speed * PhysicsUpdateRate);
            std::vector<int> slots;
            for (int n = 0; n < 16; ++n)
            {
                const Vector2 c = wall.start(n);
                const Vector2 at =
                    cellCentre(*world, int(c.x), int(c.y)) - wall.direction * (0.25f * float(n % 4) * cell);
                slots.push_back(
                    world->mFluids->addParticle(FT_WATER, water.mMass, at, at - move, water.mStartTemperature, 0.0f));
                ASSERT_GE(slots.back(), 0);
            }
            int past = 0;
            for (int step = 0; step < 20; ++step)
            {
                frame(*world);
                for (int slot : slots)
                {
                    const Kestovar::FluidParticle& p = particle(*world, FT_WATER, slot);
                    const auto landed = world->mGrid->getCellForPosNoClip(p.position);
                    past += p.alive && wall.past(landed.mX, landed.mY) ? 1 : 0;
                }
            }
            const std::string what = std::string(wall.what) + " at " + std::to_string(speed);
            EXPECT_EQ(past, 0) << what;
            for (int slot : slots)
            {
                const Kestovar::FluidParticle& p = particle(*world, FT_WATER, slot);
                EXPECT_TRUE(p.alive) << what << ", slot " << slot;
                EXPECT_LE((p.position - p.previousPosition).dot(wall.direction), 0.0f) << what << ", slot " << slot;
            }
        }
    }
}

// Steam flung out of play (far out of the level, faster than any level
// throws, not a number) is gone after the next step; just below the floor,
// where steam stays, it is kept.
TEST_F(WorldThinWallTest, ParticlesFlungOutOfPlayAreRemoved)
{
    auto world = load(Kestovar::Testing::rockMap(40, 60, [](int, int y) { return y >= 56; }));
    world->mFluids->mGravityDirection = Vector2::Zero;
    const FluidDescription& steam = FluidDescriptions[FT_STEAM];
    for (const Kestovar::Testing::FlungParticle& c :
         Kestovar::Testing::flungParticles(world->mLevelBounds.mMin, world->mLevelBounds.mMax))
    {
        const int slot = world->mFluids->addParticle(FT_STEAM, steam.mMass, c.position, c.position - c.move,
                                                     steam.mStartTemperature, 0.0f);
        ASSERT_GE(slot, 0) << c.what;
        frame(*world);
        const Kestovar::FluidParticle& p = particle(*world, FT_STEAM, slot);
        EXPECT_EQ(p.alive, c.kept) << c.what;
        if (p.alive)
        {
            world->mFluids->removeParticle(world->mFluids->makeHandle(FT_STEAM, slot));
        }
    }
}

} // namespace
