/*
 * Adds up frame times, first over a warm-up and then over samples, and keeps the two longest by
 * insertion so that an average can leave them out. A finished sample is reported but not reset:
 * later frames go on extending it until restartSample is called.
 */
#include "GameKit/FrameRateProbe.h"

namespace GameKit
{

FrameRateProbe::Frame FrameRateProbe::addFrame(float elapsedSeconds)
{
    mTime += elapsedSeconds;
    mFrames += 1;
    // A new longest frame pushes the old one into second place. With 0.1 and 0.05 held, 0.2 leaves
    // 0.2 and 0.1, while 0.07 replaces only the 0.05.
    if (elapsedSeconds > mSecondLongest)
    {
        if (elapsedSeconds > mLongest)
        {
            mSecondLongest = mLongest;
            mLongest = elapsedSeconds;
        }
        else
        {
            mSecondLongest = elapsedSeconds;
        }
    }
    if (!mWarmedUp)
    {
        if (mTime < WARM_UP_SECONDS)
        {
            return Frame::WarmingUp;
        }
        mWarmedUp = true;
        // The frame that ends the warm-up is discarded with it, so the first sample starts at 0
        // and this call answers Measuring.
        restartSample();
    }
    return mTime >= SAMPLE_SECONDS ? Frame::SampleDone : Frame::Measuring;
}

void FrameRateProbe::restartSample()
{
    mTime = 0.0f;
    mFrames = 0;
    if (mForgetLongest)
    {
        mLongest = 0.0f;
        mSecondLongest = 0.0f;
    }
}

float FrameRateProbe::runningRate() const
{
    return mTime > 0.0f ? static_cast<float>(mFrames) / mTime : 0.0f;
}

float FrameRateProbe::averageRate(int frames, float seconds, float longest, float secondLongest)
{
    const float time = seconds - longest - secondLongest;
    return time > 0.0f ? static_cast<float>(frames - 2) / time : 0.0f;
}

int FrameRateProbe::nextQuality(int level)
{
    const int next = level - 1;
    if (next <= 0)
    {
        return 0;
    }
    return next == 3 ? 2 : next;
}

int FrameRateProbe::memoryClassOf(int level)
{
    switch (level)
    {
        case 4: return 512;
        case 2: return 128;
        default: return 64;
    }
}

const char* FrameRateProbe::statusKeyOf(int level)
{
    switch (level)
    {
        case 2: return "FRAMERATE_CHECK_1";
        case 1: return "FRAMERATE_CHECK_2";
        default: return nullptr;
    }
}

} // namespace GameKit
