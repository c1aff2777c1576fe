#include "Graphics/Particles/FluidParticleSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Counts every heap allocation of this test program so that the test can
// check that stepping and drawing a pool allocates nothing.
// The address sanitizer brings its own operator new; counting is left to
// the plain builds there.
#if defined(__SANITIZE_ADDRESS__)
#define KESTOVAR_COUNT_ALLOCATIONS 0
#else
#define KESTOVAR_COUNT_ALLOCATIONS 1
#endif

namespace
{
long gAllocations = 0;
}

#if KESTOVAR_COUNT_ALLOCATIONS
__attribute__((noinline)) void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

using namespace Kestovar;

namespace
{

TEST(FluidParticleAllocation, StepWritersAddAndRemoveAllocateNothing)
{
    if (!KESTOVAR_COUNT_ALLOCATIONS)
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
    std::vector<PositionTextureColorVert> verts(set.mCapacity * 30);
    std::vector<unsigned char> raw(set.mCapacity * 200);

    const long before = gAllocations;
    for (int step = 0; step < 10; ++step)
    {
        set.removeParticle(step * 7);
        set.addParticle(1.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, index);
        for (auto& p : set.mParticles)
        {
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
        set.writeIntoBuffer(raw.data(), Color::Black, Color::White, 0.0f, 1.0f, 0.5f, 1.0f, 1, true, 3, Color::Red,
                            0);
    }
    EXPECT_EQ(gAllocations - before, 0);
}

} // namespace
