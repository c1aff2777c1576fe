#pragma once

#include "Utilities/Logger.h"

#include <gtest/gtest.h>

namespace Kestovar::Testing
{

// A fixture for tests that feed bad input on purpose: only fatal lines are
// logged while a test runs, and the earlier level comes back afterwards.
class QuietLogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    }
    void TearDown() override { Kestovar::Logger::mMinimalSeverityToLog = mSaved; }

private:
    int mSaved = 0;
};

} // namespace Kestovar::Testing
