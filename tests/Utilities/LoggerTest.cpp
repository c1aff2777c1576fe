/*
 * Captures stderr to check the logger's severity filter, its exact prefix and its treatment of
 * unknown severities. The threshold is a static member shared by the whole process, so the fixture
 * saves it before each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include "Utilities/Logger.h"

using Kestovar::Logger;

namespace
{

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override { mSaved = Logger::mMinimalSeverityToLog; }
    void TearDown() override { Logger::mMinimalSeverityToLog = mSaved; }
    int mSaved = 0;
};

TEST_F(LoggerTest, MinimumSeverityFiltersAndPrefixIsExact)
{
    struct Case
    {
        int minimum;
        int severity;
        const char* expected;
    };
    // Messages below the minimum produce no output at all, not even a prefix: with minimum 4, Info
    // vanishes while Error and Fatal pass.
    const Case cases[] = {
        {4, Logger::Info, ""},
        {4, Logger::Error, "[Kestovar] ERROR:score 42\n"},
        {4, Logger::Fatal, "[Kestovar] FATAL:score 42\n"},
        {0, Logger::Verbose, "[Kestovar] VERBOSE:score 42\n"},
        {0, Logger::Debug, "[Kestovar] DEBUG:score 42\n"},
        {0, Logger::Warn, "[Kestovar] WARN:score 42\n"},
        {3, Logger::Debug, ""},
    };
    for (const Case& c : cases)
    {
        Logger::mMinimalSeverityToLog = c.minimum;
        ::testing::internal::CaptureStderr();
        Logger::printf("Kestovar", c.severity, "score %d\n", 42);
        EXPECT_EQ(c.expected, ::testing::internal::GetCapturedStderr())
            << "minimum " << c.minimum << " severity " << c.severity;
    }
}

TEST_F(LoggerTest, NoLineBreakIsAddedSoTwoCallsCanShareALine)
{
    Logger::mMinimalSeverityToLog = 0;
    ::testing::internal::CaptureStderr();
    // The line break belongs to the caller's format text, and every call writes its own prefix, so
    // the second prefix lands in mid-line.
    Logger::printf("Kestovar", Logger::Debug, "removing...");
    Logger::printf("Kestovar", Logger::Debug, "found.  new count %d\n", 2);
    EXPECT_EQ("[Kestovar] DEBUG:removing...[Kestovar] DEBUG:found.  new count 2\n",
              ::testing::internal::GetCapturedStderr());
}

TEST(LoggerDeathTest, SeverityAboveFatalIsAnAssertion)
{
    Logger::mMinimalSeverityToLog = 0;
    // The dying statement runs in a child process, which is why the test can go on to the second
    // check.
    EXPECT_DEATH(Logger::printf("Kestovar", 6, "x"), "Unknown severity");
    EXPECT_DEATH(Logger::severityToString(-1), "Unknown severity");
}

} // namespace
