// The frame-rate probe over the play screen's stand-in, fed frame times of
// the test's choosing (the speed of the machine running the tests decides
// nothing): the graphics level and frame-rate flag it stores, its steps down,
// its boundaries and its way out.

#include "MenuTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_PerformanceTest.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"

#include "support/engine/ProbeFeeds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// A steady rate: frames of 1/fps for `seconds` and a few more, for the sums
// that fall just short of a whole second (feeding stops at the sample's end).
Frames steady(int fps, float seconds)
{
    return {{static_cast<int>(static_cast<float>(fps) * seconds + 0.5f) + 3, 1.0f / static_cast<float>(fps)}};
}

class FrameRateProbeTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        loadTexts("FRAMERATE_CHECK\tChecking\nFRAMERATE_CHECK_1\tLighter\nFRAMERATE_CHECK_2\tLightest\n");
        GameSettings::TargetFramerate = 1;
    }

    void TearDown() override
    {
        Screen_PerformanceTest::sOffersRenderToTexture = mSavedProbe;
        MenuTest::TearDown();
    }

    // The play screen with the probe over it.
    Screen_PerformanceTest* openProbe(bool renderToTexture)
    {
        Screen_PerformanceTest::sOffersRenderToTexture = renderToTexture ? withRenderToTexture : withoutRenderToTexture;
        open(ST_WaterTest);
        open(ST_PerformanceTest);
        auto* probe = topAs<Screen_PerformanceTest>();
        return probe;
    }

    // Feeds frames to the probe as the top screen; stops when the sample
    // ends (the probe finishes or steps down).
    static void feed(Screen_PerformanceTest* probe, const Frames& frames)
    {
        feedFrames(probe, frames, [](const Screen_PerformanceTest& p) { return p.getGraphicsLevel(); });
    }

    // The warm-up: 16 frames of 1/16 s, exactly one second.
    static void warmUp(Screen_PerformanceTest* probe)
    {
        feed(probe, {{16, 0.0625f}});
        ASSERT_TRUE(probe->isWarmedUp());
        ASSERT_EQ(probe->getSampleFrames(), 0) << "the sample starts empty";
    }

    std::string setting(const char* name) const
    {
        return mDb->scalar(std::string("SELECT Value FROM Settings WHERE Name='") + name + "'");
    }

    std::string status() const
    {
        const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(1));
        return label != nullptr ? label->getText() : "(none)";
    }

    bool (*mSavedProbe)() = Screen_PerformanceTest::sOffersRenderToTexture;
};

TEST_F(FrameRateProbeTest, TheMeasuredRateDecidesTheStoredGraphicsLevelAndFrameRateFlag)
{
    // Two 0.5 s stalls are left out of each sample; the dyadic frame times
    // add up exactly, so the boundary cases meet their boundary exactly.
    const Frames exactly25 = {{2, 0.5f}, {21, 0.0625f}, {54, 0.03125f}};
    const Frames exactly35 = {{2, 0.5f}, {18, 0.015625f}, {87, 0.03125f}};
    struct Case
    {
        const char* name;
        bool renderToTexture;
        std::vector<Frames> samples;
        std::string graphics;
        std::string targetFramerate;
        bool tooSlow;
        std::vector<int> levels;
    } cases[] = {
        {"30 fps", true, {steady(30, 4.0f)}, "4", "0", false, {4}},
        {"40 fps", true, {steady(40, 4.0f)}, "4", "1", false, {4}},
        {"exactly 35", true, {exactly35}, "4", "0", false, {4}},
        {"exactly 25 steps down", true, {exactly25, steady(30, 4.0f)}, "2", "0", false, {4, 2}},
        {"20 without render-to-texture", false, {steady(20, 4.0f)}, "0", "1", true, {1}},
        {"20 everywhere", true, {steady(20, 4.0f), steady(20, 4.0f), steady(20, 4.0f)}, "0", "1", true, {4, 2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearScreens();
        mLog.clear();
        mDb->exec("UPDATE Settings SET Value=1 WHERE Name IN ('Graphics', 'TargetFramerate')");
        auto* probe = openProbe(c.renderToTexture);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->getGraphicsLevel(), c.levels.front());
        EXPECT_EQ(PlatformManager::getInstancePtr()->getMemoryTier(),
                  Screen_PerformanceTest::memoryTierOf(c.levels.front()));
        warmUp(probe);
        for (std::size_t s = 0; s < c.samples.size(); ++s)
        {
            EXPECT_EQ(probe->getGraphicsLevel(), c.levels[s]) << "sample " << s;
            feed(probe, c.samples[s]);
        }
        EXPECT_TRUE(probe->isFinished());
        EXPECT_EQ(setting("Graphics"), c.graphics);
        EXPECT_EQ(setting("TargetFramerate"), c.targetFramerate);
        EXPECT_EQ(mLog.count(MID_PercentSetting), c.tooSlow ? 1 : 0);
        if (c.tooSlow)
        {
            EXPECT_FLOAT_EQ(mLog.last(MID_PercentSetting)->properties["percent"].asFloat(), 0.75f);
            EXPECT_NE(NotificationSingleton::getInstancePtr()->getNotification("standard"), nullptr);
            EXPECT_NE(NotificationSingleton::getInstancePtr()->getNotification("hd_assets"), nullptr);
        }
        else
        {
            EXPECT_EQ(GameSettings::TargetFramerate, c.targetFramerate == "1" ? 1 : 0);
        }
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 5"}));
        // Finished: later frames measure nothing more.
        const int frames = probe->getSampleFrames();
        probe->update(0.5f, true);
        EXPECT_EQ(probe->getSampleFrames(), frames);
    }
}

TEST_F(FrameRateProbeTest, EachStepDownAppliesItsTierAndSaysSoWithoutANewWarmUp)
{
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(status(), "Checking");
    warmUp(probe);
    struct Step
    {
        int level;
        int tier;
        const char* status;
    } steps[] = {{2, 128, "Lighter"}, {1, 64, "Lightest"}};
    for (const Step& step : steps)
    {
        feed(probe, steady(20, 4.0f));
        EXPECT_FALSE(probe->isFinished());
        EXPECT_EQ(probe->getGraphicsLevel(), step.level);
        EXPECT_EQ(PlatformManager::getInstancePtr()->getMemoryTier(), step.tier);
        EXPECT_EQ(PlatformManager::getInstancePtr()->getPlatformFlags() & 0x7c0, step.tier);
        EXPECT_EQ(status(), step.status);
        EXPECT_EQ(probe->getSampleFrames(), 0);
        EXPECT_TRUE(probe->isWarmedUp());
        EXPECT_TRUE(ScreenManager::mPrepList.empty());
    }
}

TEST_F(FrameRateProbeTest, TheAverageLeavesOutTheTwoLongestFrames)
{
    // The worked example: 120 frames in 4.0 s, two of them 1/15 s long.
    EXPECT_NEAR(Screen_PerformanceTest::averageRate(120, 4.0f, 1.0f / 15.0f, 1.0f / 15.0f), 30.52f, 0.01f);

    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    warmUp(probe);
    const float rest = (4.0f - 2.0f / 15.0f) / 118.0f;
    feed(probe, {{59, rest}, {1, 1.0f / 15.0f}, {59, rest}, {1, 1.0f / 15.0f}, {10, rest}});
    EXPECT_TRUE(probe->isFinished());
    EXPECT_NEAR(probe->getLastAverage(), 30.52f, 0.05f);
    EXPECT_EQ(setting("Graphics"), "4");
    EXPECT_EQ(setting("TargetFramerate"), "0");
}

TEST_F(FrameRateProbeTest, ARunningRateAbove45LetsTheFluidsRunAtFullRateWhileSampling)
{
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    warmUp(probe);
    feed(probe, {{60, 1.0f / 60.0f}});
    EXPECT_EQ(GameSettings::TargetFramerate, 1);
    feed(probe, {{15, 1.0f / 30.0f}, {15, 1.0f / 15.0f}});
    EXPECT_EQ(GameSettings::TargetFramerate, 0) << "90 frames in 2.5 s";
    EXPECT_FALSE(probe->isFinished());
}

TEST_F(FrameRateProbeTest, UnderAnotherScreenOrOnTheBackKeyNothingChanges)
{
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    warmUp(probe);
    for (int i = 0; i < 300; ++i)
    {
        probe->update(0.05f, false);
    }
    EXPECT_EQ(probe->getSampleFrames(), 0);
    backKey();
    frame();
    EXPECT_EQ(topAs<Screen_PerformanceTest>(), probe);
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(setting("Graphics"), "1");
}

} // namespace
