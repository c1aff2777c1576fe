/*
 * Checks that a full fluid box, once 300 steps have warmed it up, makes no allocation in 60 more
 * steps and one per-frame update.
 */
#include "support/allocation/AllocationCounter.h"
#include "support/game/FluidScenes.h"

#include <gtest/gtest.h>

namespace
{

TEST(FluidsAllocation, SettledStepsAllocateNothing)
{
    if (!Kestovar::Testing::countsAllocations())
    {
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    }
    auto box = Kestovar::Testing::makeFullFluidBox();
    box->run(300);
    const long before = Kestovar::Testing::allocationCount();
    box->run(60);
    box->mFluids->updatePerFrame();
    EXPECT_EQ(Kestovar::Testing::allocationCount() - before, 0);
}

} // namespace
