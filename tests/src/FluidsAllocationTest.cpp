#include "support/FluidScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts every heap allocation of this test program.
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

namespace
{

TEST(FluidsAllocation, SettledStepsAllocateNothing)
{
    if (!KESTOVAR_COUNT_ALLOCATIONS)
    {
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    }
    auto box = KestovarTest::makeFullFluidBox();
    box->run(300);
    const long before = gAllocations;
    box->run(60);
    box->mFluids->updatePerFrame();
    EXPECT_EQ(gAllocations - before, 0);
}

} // namespace
