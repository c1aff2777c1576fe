/*
 * Checks that a true condition passes quietly and a false one logs its expression and reason, then
 * dies.
 */
#include <gtest/gtest.h>

#include "Utilities/Assert.h"

namespace
{

TEST(AssertDeathTest, FailedCheckLogsExpressionAndReasonThenAborts)
{
    int count = 3;
    KESTOVAR_ASSERT(count == 3, "holds");
    EXPECT_DEATH(KESTOVAR_ASSERT(count == 4, "count drifted"), "\\[Kestovar\\] FATAL:.*count == 4.*count drifted");
}

} // namespace
