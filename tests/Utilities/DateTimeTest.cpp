#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Utilities/DateTime.h"

using Kestovar::DateTime;

namespace
{

// Sets TZ for the test and restores it afterwards.
class DateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        mHadTz = tz != nullptr;
        if (tz)
        {
            mSavedTz = tz;
        }
    }
    void TearDown() override
    {
        if (mHadTz)
        {
            setenv("TZ", mSavedTz.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }
    void useZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    bool mHadTz = false;
    std::string mSavedTz;
};

TEST_F(DateTimeTest, LocalTimeIsUtcPlusTheZonesCurrentOffset)
{
    struct Case
    {
        const char* zone;
    };
    // POSIX zones: "UTC-2" is two hours east of Greenwich. The last one has
    // daylight saving, so its offset depends on today's date.
    const Case cases[] = {{"UTC0"}, {"UTC-2"}, {"UTC+5"}, {"CET-1CEST,M3.5.0,M10.5.0/3"}};
    for (const Case& c : cases)
    {
        useZone(c.zone);
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        long expected = static_cast<long>(now) + local.tm_gmtoff;
        long got = DateTime::getCurrentUnixLocalTime();
        EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(got), 1.0) << c.zone;
    }
    useZone("UTC-2");
    EXPECT_NEAR(static_cast<double>(std::time(nullptr) + 7200),
                static_cast<double>(DateTime::getCurrentUnixLocalTime()), 1.0);
}

TEST_F(DateTimeTest, DatePassedOnlyWhenStrictlyEarlier)
{
    useZone("UTC-2");
    long now = DateTime::getCurrentUnixLocalTime();
    EXPECT_TRUE(DateTime::hasDatePassedUnixTime(now - 10));
    EXPECT_FALSE(DateTime::hasDatePassedUnixTime(now + 10));
    // The same second is not in the past (retry if the clock ticked over).
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        long t = DateTime::getCurrentUnixLocalTime();
        bool passed = DateTime::hasDatePassedUnixTime(t);
        if (DateTime::getCurrentUnixLocalTime() == t)
        {
            EXPECT_FALSE(passed);
            break;
        }
    }
}

} // namespace
