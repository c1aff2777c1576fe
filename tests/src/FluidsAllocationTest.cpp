#include "support/AllocationCounter.h"
#include "support/FluidScenes.h"

#include <gtest/gtest.h>

namespace
{

TEST(FluidsAllocation, SettledStepsAllocateNothing)
{
    if (!KestovarTest::countsAllocations())
    {
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    }
    auto box = KestovarTest::makeFullFluidBox();
    box->run(300);
    const long before = KestovarTest::allocationCount();
    box->run(60);
    box->mFluids->updatePerFrame();
    EXPECT_EQ(KestovarTest::allocationCount() - before, 0);
}

} // namespace
