#include "FluidTestSupport.h"
#include "support/game/FluidScenes.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

using namespace FluidTest;

namespace
{

// Every handle in a cell list names a live particle that says it lives in
// that cell, once; every live particle filed in a cell is in that cell's list.
::testing::AssertionResult cellListsConsistent(Fluids& fluids)
{
    std::set<std::pair<int, int>> seen;
    for (int cell = 0; cell < fluids.mCellParticles.size(); ++cell)
    {
        for (const ParticleDescription& h : fluids.mCellParticles[cell])
        {
            if (!fluids.isParticleCurrent(h))
            {
                return ::testing::AssertionFailure() << "stale handle " << h.mFluidType << "/" << h.mParticleIndex;
            }
            if (particle(fluids, h.mFluidType, h.mParticleIndex).cellIndex != cell)
            {
                return ::testing::AssertionFailure() << "handle in the wrong cell";
            }
            if (!seen.insert({h.mFluidType, h.mParticleIndex}).second)
            {
                return ::testing::AssertionFailure() << "listed twice";
            }
        }
    }
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const auto& pool = fluids.getParticlesForFluid(t)->mParticles;
        for (size_t i = 0; i < pool.size(); ++i)
        {
            if (pool[i].alive && pool[i].cellIndex >= 0 && !seen.count({t, int(i)}))
            {
                return ::testing::AssertionFailure() << "filed but not listed " << t << "/" << i;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(FluidsInvariants, BoilingConvertingAndReactingKeepTheCellListsRight)
{
    Kestovar::Testing::FluidBox box(Kestovar::AABB(Vector2(0.0f, 0.0f), Vector2(30.0f, 30.0f)), 150);
    Fluids& fluids = *box.mFluids;
    // Water boils into steam here, so conversions also happen inside the pass.
    fluids.mFluids[FT_WATER].mDescription.mBoilInto = FT_STEAM;
    Reactor reactor;
    reactor.fluids = &fluids;
    for (auto [a, b] : {std::pair{FT_WATER, FT_CONTAMINATED}, std::pair{FT_MUD, FT_CONTAMINATED}})
    {
        fluids.addCollisionBehavior(
            a, b,
            new CollisionBehavior(1, Kestovar::SharedPtr<Kestovar::Callback>(
                                         new Kestovar::MemberCallback<Reactor>(&reactor, &Reactor::react))));
    }
    box.fillBlock(FT_LAVA, 60, {2.0f, 1.0f}, 1.1f, 20, FluidDescriptions[FT_LAVA].mStartTemperature);
    box.fillBlock(FT_WATER, 120, {2.0f, 6.0f}, 1.1f, 20, 60.0f);
    box.fillBlock(FT_CONTAMINATED, 60, {5.0f, 14.0f}, 1.1f, 15, 60.0f);
    box.fillBlock(FT_MUD, 60, {5.0f, 20.0f}, 1.1f, 15, 60.0f);

    int livesBefore = box.liveCount();
    for (int step = 0; step < 300; ++step)
    {
        if (step % 50 == 0)
        {
            box.fillBlock(FT_WATER, 20, {10.0f, 27.0f}, 1.0f, 20, 60.0f);
            fluids.mDampedParticles.push_back({fluids.makeHandle(FT_LAVA, 0), 0.5f, 5});
        }
        box.step();
        fluids.updatePerFrame();
        ASSERT_TRUE(cellListsConsistent(fluids)) << "step " << step;
    }
    EXPECT_GT(reactor.calls, 0);
    EXPECT_GT(fluids.getParticlesForFluid(FT_STEAM)->mLiveCount, 0) << "water boiled into steam";
    EXPECT_NE(box.liveCount(), livesBefore);
}

} // namespace

// The step files each particle in the cell the grid names for its position:
// truncated toward zero and clamped into the grid, on cell borders, at the
// level's edges, outside it and for positions that are not numbers.
TEST(FluidsInvariants, EachParticleIsFiledInTheCellTheGridNamesForItsPosition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector2 positions[] = {
        {3.7f, 11.2f}, {2.5f, 5.0f},  {0.0f, 0.0f},  {20.0f, 20.0f}, {19.999f, 0.001f},
        {-3.0f, 7.0f}, {25.0f, 7.0f}, {7.0f, -0.5f}, {7.0f, 31.0f},  {1e30f, -1e30f},
        {-inf, inf},   {nan, 4.0f},   {4.0f, nan},   {nan, nan},     {2.4999f, 17.5001f},
    };
    for (const Vector2& position : positions)
    {
        auto fluids = makeFluids();
        const int slot = add(*fluids, FT_WATER, position);
        ASSERT_GE(slot, 0);
        fluids->update(kStep);
        const GridCell cell = fluids->mGrid.getCellForPos(position);
        EXPECT_EQ(particle(*fluids, FT_WATER, slot).cellIndex, cell.mX + cell.mY * fluids->mGrid.mCellsX)
            << "at " << position.x << ", " << position.y;
        EXPECT_TRUE(cellListsConsistent(*fluids));
    }
}
