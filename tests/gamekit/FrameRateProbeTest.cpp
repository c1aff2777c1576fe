// The measuring core both games' frame-rate probes share: warm-up, samples,
// the average without the two longest frames, and the quality steps.

#include "GameKit/FrameRateProbe.h"

#include <gtest/gtest.h>

namespace
{

using GameKit::FrameRateProbe;

// The two long frames leave both sums: (120 - 2) / (4 - 2/15) = 30.52. In the second call they
// fill the whole second, and the rate is 0 instead of a division by zero.
TEST(FrameRateProbe, TheAverageLeavesOutTheTwoLongestFrames)
{
    // 120 frames in 4.0 s, two of them 1/15 s long.
    EXPECT_NEAR(FrameRateProbe::averageRate(120, 4.0f, 1.0f / 15.0f, 1.0f / 15.0f), 30.52f, 0.01f);
    EXPECT_FLOAT_EQ(FrameRateProbe::averageRate(10, 1.0f, 0.5f, 0.5f), 0.0f) << "no time left";
}

TEST(FrameRateProbe, QualitiesStepFourTwoOneAndGiveUp)
{
    // Level 3 steps down to 2 just as 4 does, and 0 stays at 0. EXPECT_STREQ accepts a null status
    // only where null is expected.
    const struct
    {
        int level, next, memoryClass;
        const char* status;
    } cases[] = {{4, 2, 512, nullptr},
                 {3, 2, 64, nullptr},
                 {2, 1, 128, "FRAMERATE_CHECK_1"},
                 {1, 0, 64, "FRAMERATE_CHECK_2"},
                 {0, 0, 64, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(FrameRateProbe::nextQuality(c.level), c.next);
        EXPECT_EQ(FrameRateProbe::memoryClassOf(c.level), c.memoryClass);
        EXPECT_STREQ(FrameRateProbe::statusKeyOf(c.level), c.status);
    }
}

TEST(FrameRateProbe, WarmUpThenSamplesOfFourSeconds)
{
    // The flag decides whether the long frames seen in the warm-up still count in the sample that
    // follows.
    for (bool forget : {false, true})
    {
        SCOPED_TRACE(forget ? "forgetting long frames per sample" : "keeping them");
        FrameRateProbe probe(forget);
        EXPECT_EQ(probe.addFrame(0.75f), FrameRateProbe::Frame::WarmingUp);
        EXPECT_EQ(probe.addFrame(0.25f), FrameRateProbe::Frame::Measuring) << "the warm-up ends at 1.0 s";
        EXPECT_TRUE(probe.isWarmedUp());
        EXPECT_EQ(probe.sampleFrames(), 0);
        EXPECT_FLOAT_EQ(probe.runningRate(), 0.0f);
        EXPECT_FLOAT_EQ(probe.longestFrame(), forget ? 0.0f : 0.75f);
        EXPECT_FLOAT_EQ(probe.secondLongestFrame(), forget ? 0.0f : 0.25f);
        FrameRateProbe::Frame last = FrameRateProbe::Frame::Measuring;
        int frames = 0;
        // 0.03125 is 1/32, exact in binary, so 128 frames add up to exactly 4.0 s without
        // rounding; a step such as 0.03 could end the sample a frame early or late.
        while (last == FrameRateProbe::Frame::Measuring)
        {
            last = probe.addFrame(0.03125f);
            ++frames;
        }
        EXPECT_EQ(last, FrameRateProbe::Frame::SampleDone);
        EXPECT_EQ(frames, 128);
        EXPECT_FLOAT_EQ(probe.runningRate(), 32.0f);
        // Kept: (128 - 2) / (4 - 1) = 42; forgotten: (128 - 2) / (4 - 1/16).
        EXPECT_NEAR(probe.average(), forget ? 126.0f / 3.9375f : 42.0f, 1e-4f);
        // A restart clears the frame count but keeps the warm-up, so the next frame is measured at
        // once.
        probe.restartSample();
        EXPECT_EQ(probe.sampleFrames(), 0);
        EXPECT_TRUE(probe.isWarmedUp());
        EXPECT_EQ(probe.addFrame(0.01f), FrameRateProbe::Frame::Measuring) << "no second warm-up";
    }
}

} // namespace
