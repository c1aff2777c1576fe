// Fast fluid against rock two cells thick: thrown at the speeds a bomb's
// blast or a fast drag gives, no particle ends up past the wall; a move
// shorter than a cell is left to the usual collision untouched.

#include "ZorritWorldSupport.h"
#include "support/engine/ThinWalls.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using namespace ZorritWorldTest;

class ThinWallTest : public WorldFixture
{
protected:
    static Vector2 centre(const World& world, int x, int y) { return world.mGrid->getCellPos(GridCell{x, y}); }
};

// Water thrown at a wall from a row of starts a quarter of a cell apart in
// phase and far enough apart not to touch each other, without gravity: none
// is ever past the wall, none is lost, and every one has turned back.
TEST_F(ThinWallTest, FastWaterDoesNotPassRockTwoCellsThick)
{
    // A bomb's blast (power 4000 on a particle of mass 1) for one step, the
    // fastest drag, and more.
    const float speeds[] = {4000.0f * PhysicsUpdateRate, INTERACTIVE_OBJECT_MAX_DRAG_VEL, 120.0f};
    const std::vector<Kestovar::Testing::ThinWall> walls = Kestovar::Testing::thinWalls();
    for (const Kestovar::Testing::ThinWall& wall : walls)
    {
        for (float speed : speeds)
        {
            auto world = load(wall.map);
            world->setAccelerometer(Vector2::Zero);
            const float cell = world->mGrid->mCellWidthAbs;
            const Vector2 move = wall.direction * (speed * PhysicsUpdateRate);
            std::vector<int> slots;
            for (int n = 0; n < 16; ++n)
            {
                const Vector2 c = wall.start(n);
                const Vector2 at = centre(*world, int(c.x), int(c.y)) - wall.direction * (0.25f * float(n % 4) * cell);
                slots.push_back(world->mFluids->addParticle(FT_WATER, 1.0f, at, at - move, 0.0f));
                ASSERT_GE(slots.back(), 0);
            }
            auto& particles = world->mFluids->getParticlesForFluid(FT_WATER)->mParticles;
            int past = 0;
            for (int step = 0; step < 20; ++step)
            {
                world->preUpdate(PhysicsUpdateRate);
                world->update(PhysicsUpdateRate);
                for (int slot : slots)
                {
                    const Kestovar::FluidParticle& p = particles[size_t(slot)];
                    const auto landed = world->mGrid->getCellForPosNoClip(p.position);
                    past += p.alive && wall.past(landed.mX, landed.mY) ? 1 : 0;
                }
            }
            const std::string what = std::string(wall.what) + " at " + std::to_string(speed);
            EXPECT_EQ(past, 0) << what;
            for (int slot : slots)
            {
                const Kestovar::FluidParticle& p = particles[size_t(slot)];
                EXPECT_TRUE(p.alive) << what << ", slot " << slot;
                EXPECT_LE((p.position - p.previousPosition).dot(wall.direction), 0.0f) << what << ", slot " << slot;
            }
        }
    }
}

// The catch straight after a step: a move of no more than a cell, or one
// through open cells, is left exactly as it was; a longer move into the
// wall is taken back to its first point in the wall's near cell with its
// velocity kept, where the usual collision then turns it back.
TEST_F(ThinWallTest, OnlyAMoveLongerThanACellIsTakenBack)
{
    auto world = load(Kestovar::Testing::rockMap(40, 20, [](int x, int) { return x == 20 || x == 21; }));
    const float cell = world->mGrid->mCellWidthAbs;
    const Vector2 nearFace = centre(*world, 20, 10) - Vector2(0.5f * cell, 0.0f);
    struct Case
    {
        const char* what;
        float from, to; // cells from the wall's near face along x
        bool taken;
        float at;
    };
    const Case cases[] = {
        {"most of a cell into the wall", -0.5f, 0.4f, false, 0},
        {"fast, in the open", -6.0f, -1.5f, false, 0},
        {"fast, away from the wall", -1.5f, -6.0f, false, 0},
        {"fast, across the wall", -1.0f, 2.5f, true, -1.0f + 3.5f * 0.5f}, // in steps of 7/8
    };
    for (const Case& c : cases)
    {
        const Vector2 from = nearFace + Vector2(c.from * cell, 0.0f);
        const Vector2 to = nearFace + Vector2(c.to * cell, 0.0f);
        const int slot = world->mFluids->addParticle(FT_WATER, 1.0f, to, from, 0.0f);
        ASSERT_GE(slot, 0);
        Kestovar::FluidParticle& p = world->mFluids->getParticlesForFluid(FT_WATER)->mParticles[size_t(slot)];
        world->_catchFastParticles();
        if (!c.taken)
        {
            EXPECT_EQ(p.position, to) << c.what;
            EXPECT_EQ(p.previousPosition, from) << c.what;
        }
        else
        {
            EXPECT_NEAR(p.position.x, nearFace.x + c.at * cell, 1e-5f) << c.what;
            EXPECT_NEAR((p.position - p.previousPosition).x, (to - from).x, 1e-5f) << c.what;
            world->_resolveParticleCollisions();
            EXPECT_LT(p.position.x, nearFace.x) << c.what;
            EXPECT_LT(p.position.x - p.previousPosition.x, 0.0f) << c.what;
        }
        world->mFluids->removeParticle(world->mFluids->makeHandle(FT_WATER, slot));
    }
}

// Steam flung out of play (far out of the level, faster than any level
// throws, not a number) is gone after the next step; just below the floor,
// where steam stays, it is kept.
TEST_F(ThinWallTest, ParticlesFlungOutOfPlayAreRemoved)
{
    auto world = load(Kestovar::Testing::rockMap(40, 60, [](int, int y) { return y >= 56; }));
    world->setAccelerometer(Vector2::Zero);
    for (const Kestovar::Testing::FlungParticle& c :
         Kestovar::Testing::flungParticles(world->mWorldBounds.mMin, world->mWorldBounds.mMax))
    {
        const int slot = world->mFluids->addParticle(FT_STEAM, 1.0f, c.position, c.position - c.move, 0.0f);
        ASSERT_GE(slot, 0) << c.what;
        world->preUpdate(PhysicsUpdateRate);
        world->update(PhysicsUpdateRate);
        const Kestovar::FluidParticle& p = world->mFluids->getParticlesForFluid(FT_STEAM)->mParticles[size_t(slot)];
        EXPECT_EQ(p.alive, c.kept) << c.what;
        if (p.alive)
        {
            world->mFluids->removeParticle(world->mFluids->makeHandle(FT_STEAM, slot));
        }
    }
}

} // namespace
