/*
 * Proves that a running particle set works without heap allocations. Setup does the allocating up
 * front: the pool, four hundred particles and two output buffers. The allocation counter is then
 * read, ten steps of remove, add, update and five writer calls run, and the counter must not have
 * moved.
 */
#include "Graphics/Particles/FluidParticleSet.h"
#include "support/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kestovar;

namespace
{

TEST(FluidParticleAllocation, StepWritersAddAndRemoveAllocateNothing)
{
    if (!Kestovar::Testing::countsAllocations())
    {
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    }
    FluidParticleSet set;
    set.initParticles(500);
    int index = -1;
    for (int i = 0; i < 400; ++i)
    {
        set.addParticle(1.0f, {float(i % 20), float(i / 20)}, {1.0f, 1.0f}, index);
    }
    // Three draws append to verts in each step, at ten vertices a particle, hence 30 per slot. The
    // raw writers start at the front on each call, so 200 bytes per slot are enough.
    std::vector<PositionTextureColorVert> verts(set.mCapacity * 30);
    std::vector<unsigned char> raw(set.mCapacity * 200);

    const long before = Kestovar::Testing::allocationCount();
    for (int step = 0; step < 10; ++step)
    {
        set.removeParticle(step * 7);
        set.addParticle(1.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, index);
        for (auto& p : set.mParticles)
        {
            // The update clears the force of live particles, so it is set again in each step.
            p.force = {0.0f, -10.0f};
        }
        set.updateParticles(1.0f / 60.0f);
        unsigned count = 0;
        set.drawIntoVertBuffer(verts.data(), count, Color::Black, Color::White, 0.0f, 1.0f, 4, false, 3, 0.1f,
                               Color::Red, 0);
        set.drawIntoVertBuffer(verts.data(), count, Color::Black, Color::White, 0.0f, 1.0f, 0.5f, 1.0f, 4, true, 3,
                               0.1f, Color::Red, 0);
        set.drawIntoVertBuffer(verts.data(), count, Color::Blue, Color::Green, Color::Red, 1, true, 1, 0.0f, 0);
        set.writeIntoBuffer(raw.data(), Color::Black, Color::White, 0.0f, 1.0f, 1, true, 3, Color::Red, 0);
        set.writeIntoBuffer(raw.data(), Color::Black, Color::White, 0.0f, 1.0f, 0.5f, 1.0f, 1, true, 3, Color::Red, 0);
    }
    EXPECT_EQ(Kestovar::Testing::allocationCount() - before, 0);
}

} // namespace
