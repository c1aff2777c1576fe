#include "support/FluidScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts every heap allocation of this test program.
namespace
{
long gAllocations = 0;
}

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

namespace
{

TEST(FluidsAllocation, SettledStepsAllocateNothing)
{
    auto box = KestovarTest::makeFullFluidBox();
    box->run(300);
    const long before = gAllocations;
    box->run(60);
    box->mFluids->updatePerFrame();
    EXPECT_EQ(gAllocations - before, 0);
}

} // namespace
