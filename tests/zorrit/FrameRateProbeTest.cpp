// The sibling frame-rate probe (521) on its shipped layout, fed frame times
// of the test's choosing (the machine's speed decides nothing): the quality
// and frame-rate flag it stores in database 0, its steps down with their
// memory classes, the long frames it leaves out, and its ways out.

#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_Game.h"
#include "Screens/Screen_PerformanceTest.h"
#include "Screens/ZorritPlatformMessages.h"

#include "GameKit/FrameRateProbe.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Utilities/PlatformManager.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/ProbeFeeds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Kestovar;
using GameKit::FrameRateProbe;
using Kestovar::Testing::feedFrames;
using Kestovar::Testing::Frames;
using Kestovar::Testing::withoutRenderToTexture;
using Kestovar::Testing::withRenderToTexture;
using Zorrit::GameSettings;
using Zorrit::Screen_PerformanceTest;

namespace ZorritFrameRateProbeTest
{
namespace
{

// A steady rate for a whole sample, with a few frames to spare (feeding stops
// when the sample ends).
Frames steady(int fps)
{
    // Each entry is a frame count and a frame time. At 50 fps this gives 203 frames of 0.02 s,
    // 4.06 s against a 4 s sample, so rounding in the summed times cannot leave the sample
    // unfinished.
    return {{fps * 4 + 3, 1.0f / static_cast<float>(fps)}};
}

// Opens the probe with a chosen render-to-texture answer and drives it by hand. The probe hook and
// the platform flags are process-wide, so the fixture saves both and puts them back for later
// tests.
class FrameRateProbeScreen : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before its objects are used.
        if (HasFatalFailure())
        {
            return;
        }
        // One text per step: the first shows at the starting quality, the other two after one and
        // two steps down.
        addTexts("FRAMERATE_CHECK\tChecking\nFRAMERATE_CHECK_1\tLighter\nFRAMERATE_CHECK_2\tLightest\n");
        GameSettings::TargetFramerate = 1;
        // The probe changes the memory class bits in these flags as it steps down, so they are
        // read before a probe opens.
        mSavedFlags = PlatformManager::getInstancePtr()->getPlatformFlags();
    }
    void TearDown() override
    {
        Screen_PerformanceTest::sOffersRenderToTexture = mSavedProbe;
        PlatformManager::getInstancePtr()->setPlatformFlags(mSavedFlags);
        ZorritMenus::TearDown();
    }

    // The hook has to be set before the screen opens, because its answer picks the starting
    // quality: 4 with render-to-texture, 1 without. Clearing the sent messages leaves only those
    // of this probe to count.
    Screen_PerformanceTest* openProbe(bool renderToTexture)
    {
        Screen_PerformanceTest::sOffersRenderToTexture = renderToTexture ? withRenderToTexture : withoutRenderToTexture;
        restart();
        mMessages->sent.clear();
        return open<Screen_PerformanceTest>(Zorrit::SID_PerformanceTest);
    }

    // Feeds frames to the probe as the top screen, until the sample ends
    // (the probe finishes or steps down).
    static void feed(Screen_PerformanceTest* probe, const Frames& frames)
    {
        // The quality is handed over as the value to watch, since a step down changes it without
        // finishing the probe.
        feedFrames(probe, frames, [](const Screen_PerformanceTest& p) { return p.getQuality(); });
    }
    // Exactly one second of 1/16 s frames.
    static void warmUp(Screen_PerformanceTest* probe)
    {
        // 1/16 is exact in binary floating point, so sixteen frames add up to exactly 1 s. The
        // frame that ends the warm-up does not count into the sample, hence the zero below.
        feed(probe, {{16, 0.0625f}});
        ASSERT_TRUE(probe->getProbe().isWarmedUp());
        ASSERT_EQ(probe->getProbe().sampleFrames(), 0);
    }
    std::string status() const
    {
        const auto* label = labelOf(1);
        return label != nullptr ? label->getText() : "(none)";
    }

    // Taken when the fixture is constructed, before SetUp runs, so TearDown has the right function
    // to restore even if SetUp returned early.
    bool (*mSavedProbe)() = Screen_PerformanceTest::sOffersRenderToTexture;
    int mSavedFlags = 0;
};

TEST_F(FrameRateProbeScreen, TheMeasuredRateDecidesTheStoredQualityAndFrameRateFlag)
{
    // The two longest frames, here 1/16 s each from the warm-up, are left out of the average. At
    // 30 fps that gives (120 - 2) / (4 - 0.125) = 30.5, which passes; at 20 fps (80 - 2) / 3.875 =
    // 20.1, which steps down. Failing at quality 1 leaves nothing lower, so the probe stores 0 and
    // gives up.
    struct Case
    {
        const char* name;
        bool renderToTexture;
        int fps;
        std::vector<int> qualities; // one per sample measured
        std::string graphics;
        std::string targetFramerate; // empty: no row written
        bool gaveUp;
    } cases[] = {
        {"30 fps", true, 30, {4}, "4", "0", false},
        {"50 fps", true, 50, {4}, "4", "1", false},
        {"20 fps without render-to-texture", false, 20, {1}, "0", "", true},
        {"20 fps with render-to-texture", true, 20, {4, 2, 1}, "0", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one database, and the row count checked below holds only if each starts
        // with an empty table.
        ASSERT_TRUE(mShared.exec("DELETE FROM Settings"));
        auto* probe = openProbe(c.renderToTexture);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(status(), "Checking");
        warmUp(probe);
        for (std::size_t s = 0; s < c.qualities.size(); ++s)
        {
            EXPECT_EQ(probe->getQuality(), c.qualities[s]) << "sample " << s;
            EXPECT_EQ(PlatformManager::getInstancePtr()->getMemoryTier(), c.qualities[s] == 4   ? 512
                                                                          : c.qualities[s] == 2 ? 128
                                                                                                : 64);
            // The mask covers the bits 64 to 1024. Equality with the tier means that a step down
            // also cleared the bit of the class before it.
            EXPECT_EQ(PlatformManager::getInstancePtr()->getPlatformFlags() & 0x7c0,
                      PlatformManager::getInstancePtr()->getMemoryTier());
            // The text follows the steps taken, not the quality: a probe that starts at quality 1
            // still shows the first text.
            if (s > 0)
            {
                EXPECT_EQ(status(), c.qualities[s] == 2 ? "Lighter" : "Lightest");
            }
            feed(probe, steady(c.fps));
        }
        ASSERT_TRUE(probe->isFinished());
        EXPECT_EQ(setting("Graphics"), c.graphics);
        EXPECT_EQ(setting("TargetFramerate"), c.targetFramerate);
        EXPECT_EQ(mShared.scalar("SELECT COUNT(*) FROM Settings"), c.gaveUp ? "1" : "2");
        // After giving up no frame rate is stored, so the flag in memory is left unchecked.
        if (!c.gaveUp)
        {
            EXPECT_EQ(GameSettings::TargetFramerate, c.targetFramerate == "1" ? 1 : 0);
        }
        const auto percent = mMessages->withId(Zorrit::MID_TestPercent);
        ASSERT_EQ(percent.size(), c.gaveUp ? 1u : 0u);
        if (c.gaveUp)
        {
            EXPECT_FLOAT_EQ(percent[0].properties["percent"].asFloat(), 0.75f);
        }
        // Finished: later frames measure nothing, and the way out is taken
        // once, to the world selection over the menu backdrop.
        const int frames = probe->getProbe().sampleFrames();
        probe->update(0.5f, true);
        EXPECT_EQ(probe->getProbe().sampleFrames(), frames);
        // Time for the change of screens to play out before the stack is looked at.
        run(1.5f);
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->mName, Zorrit::SID_WorldSelect);
        ASSERT_EQ(ScreenManager::mScreenStack.size(), 2u);
        EXPECT_EQ(ScreenManager::mScreenStack.front()->mName, Zorrit::SID_MenuBackground);
    }
}

TEST_F(FrameRateProbeScreen, TheSettingsRowsAreUpdatedInPlace)
{
    // 9 is a result the probe does not store in these cases, so a row left untouched would show.
    // The count of 3 at the end tells an update from a second insert, and the third row must
    // survive.
    ASSERT_TRUE(mShared.exec("INSERT INTO Settings VALUES ('Graphics', 9), ('TargetFramerate', 9), ('Other', 7)"));
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    warmUp(probe);
    feed(probe, steady(50));
    ASSERT_TRUE(probe->isFinished());
    EXPECT_EQ(setting("Graphics"), "4");
    EXPECT_EQ(setting("TargetFramerate"), "1");
    EXPECT_EQ(setting("Other"), "7");
    EXPECT_EQ(mShared.scalar("SELECT COUNT(*) FROM Settings"), "3");
}

TEST_F(FrameRateProbeScreen, LongFramesCountAgainstEverySampleTheWarmUpsIncluded)
{
    // Two half-second stalls in the warm-up are taken out of each sample:
    // 4 s of 1/16 s frames give 64 frames, (64 - 2) / (4 - 1) = 20.7, which
    // steps down; without the warm-up's stalls it would be 16.
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    // Two frames of 0.5 s fill the 1 s warm-up, so both become the longest frames on record.
    feed(probe, {{2, 0.5f}});
    ASSERT_TRUE(probe->getProbe().isWarmedUp());
    EXPECT_FLOAT_EQ(probe->getProbe().longestFrame(), 0.5f);
    EXPECT_FLOAT_EQ(probe->getProbe().secondLongestFrame(), 0.5f);
    // More frames than needed: the sample is full after 64, and feeding stops at the step down, so
    // the rest do not reach the next sample.
    feed(probe, {{80, 0.0625f}});
    EXPECT_EQ(probe->getQuality(), 2);
    EXPECT_FLOAT_EQ(probe->getProbe().longestFrame(), 0.5f) << "kept across the step";

    // With the stalls the next sample's average is 40 / (4 - 1) = 13.3 at 10
    // fps; a 20 fps sample with a 1.25 s stall: (80 + 1 - 2) / (5.2 - 1)
    // = 18.8. Stalls of a quarter second at 30 fps pass.
    feed(probe, {{40, 0.0625f}, {40, 0.125f}});
    EXPECT_EQ(probe->getQuality(), 1);
    // Leaving out 1 s of stalls lifts 30 fps to about 40, enough for the flag to be stored as 1,
    // while the same rate after a plain warm-up stores 0.
    feed(probe, steady(30));
    EXPECT_TRUE(probe->isFinished());
    EXPECT_EQ(setting("Graphics"), "1");
    EXPECT_EQ(setting("TargetFramerate"), "1") << "(122 - 2) / 3.0 = 40 after the stalls";
}

TEST_F(FrameRateProbeScreen, ARunningRateAbove45SetsTheFlagWhileMeasuring)
{
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    warmUp(probe);
    feed(probe, {{60, 1.0f / 60.0f}});
    EXPECT_EQ(GameSettings::TargetFramerate, 1);
    ASSERT_NE(labelOf(2), nullptr);
    EXPECT_EQ(labelOf(2)->getText(), "60");
    // These add 0.5 s and 1 s to the first second: (60 + 15 + 15) / 2.5 = 36, below 45, so the
    // flag drops again. The sample needs 4 s, so the probe is still running.
    feed(probe, {{15, 1.0f / 30.0f}, {15, 1.0f / 15.0f}});
    EXPECT_EQ(GameSettings::TargetFramerate, 0) << "90 frames in 2.5 s";
    EXPECT_FALSE(probe->isFinished());
}

TEST_F(FrameRateProbeScreen, TheBackKeyAndAnotherScreenOnTopLeaveItMeasuring)
{
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    warmUp(probe);
    // 5 s of updates while not on top, more than a whole sample, must count no frame.
    for (int i = 0; i < 100; ++i)
    {
        probe->update(0.05f, false);
    }
    EXPECT_EQ(probe->getProbe().sampleFrames(), 0);
    backKey();
    backKey();
    EXPECT_EQ(top(), probe);
    EXPECT_EQ(ScreenManager::mScreenStack.size(), 1u);
    EXPECT_EQ(setting("Graphics"), "");
}

TEST_F(FrameRateProbeScreen, WithoutItsLayoutItStillMeasuresAndFinishes)
{
    Testing::MemoryFileHandler broken{5};
    // The XML breaks off inside a tag, so parsing fails. The layout still has to be reported as
    // done, or the probe would wait for it, and the label updates must cope with missing widgets.
    broken.setFile(Screen_PerformanceTest::LAYOUT, "<Widgets><Widget");
    auto* probe = openProbe(true);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(probe->isLayoutDone());
    EXPECT_EQ(widgetOf(0), nullptr) << "the layout did not load";
    warmUp(probe);
    feed(probe, steady(30));
    EXPECT_TRUE(probe->isFinished());
    EXPECT_EQ(setting("Graphics"), "4");
    EXPECT_EQ(setting("TargetFramerate"), "0");
}

TEST_F(FrameRateProbeScreen, ThePlayScreenPushesItOverTheLevelWhenAsked)
{
    Screen_PerformanceTest::sOffersRenderToTexture = withRenderToTexture;
    GameSettings::musicOn = false;
    for (int asked : {1, 0})
    {
        SCOPED_TRACE(asked);
        restart();
        PropertyList list;
        list.setValueForKey("PerformanceTest", Property(asked));
        push(Zorrit::SID_Game, list);
        // When asked, the loop ends as soon as the probe covers the play screen. When not asked,
        // it runs through its 60 frames, which gives an unwanted push time to show itself.
        for (int i = 0; i < 60 && (top() == nullptr || top()->mName == Zorrit::SID_Game); ++i)
        {
            frame();
        }
        ASSERT_FALSE(ScreenManager::mScreenStack.empty());
        // The play screen must still lie at the bottom of the stack with its level loaded, since
        // the probe is pushed over it and does not replace it.
        auto* play = dynamic_cast<Zorrit::Screen_Game*>(ScreenManager::mScreenStack.front());
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->finishedLoading());
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->mName, asked == 1 ? Zorrit::SID_PerformanceTest : Zorrit::SID_Game);
        EXPECT_EQ(ScreenManager::mScreenStack.size(), asked == 1 ? 2u : 1u);
    }
}

} // namespace
} // namespace ZorritFrameRateProbeTest
