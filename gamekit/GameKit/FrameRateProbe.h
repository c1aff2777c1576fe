#pragma once

// The measuring half of both games' frame-rate probes: a warm-up second,
// then samples of 4 seconds, each averaged without its two longest frames,
// and the graphics quality steps the probes walk down while a sample comes
// out too slow (4, 2, 1, then giving up at 0). The screens feed it the
// elapsed time of each frame they are given, so a test decides the frame
// times and the machine's speed decides nothing; what a result does (rows,
// messages, the way out) stays with each game's screen.

namespace GameKit
{

class FrameRateProbe
{
public:
    static constexpr float WARM_UP_SECONDS = 1.0f;
    static constexpr float SAMPLE_SECONDS = 4.0f;
    // A sample averaging above this keeps its quality; at or below it the
    // quality steps down.
    static constexpr float KEEP_QUALITY_RATE = 25.0f;
    // The frame-rate flag: set by an average above the first, and while
    // measuring by a running rate above the second.
    static constexpr float FULL_RATE_AVERAGE = 35.0f;
    static constexpr float FULL_RATE_RUNNING = 45.0f;

    // What one frame did to the measurement.
    enum class Frame
    {
        WarmingUp,  // still within the warm-up second
        Measuring,  // counted into the current sample
        SampleDone, // the sample reached its length: read average()
    };

    // `forgetLongestPerSample`: whether each new sample (and the end of the
    // warm-up) forgets the two longest frames seen so far. The sibling game
    // keeps them for the whole probe, warm-up included.
    explicit FrameRateProbe(bool forgetLongestPerSample) : mForgetLongest(forgetLongestPerSample) {}

    Frame addFrame(float elapsedSeconds);
    // Starts a new sample (time and frames from 0); no new warm-up.
    void restartSample();

    float sampleTime() const { return mTime; }
    int sampleFrames() const { return mFrames; }
    bool isWarmedUp() const { return mWarmedUp; }
    float longestFrame() const { return mLongest; }
    float secondLongestFrame() const { return mSecondLongest; }
    // Frames per second of the sample so far; 0 before any time counted.
    float runningRate() const;
    // The sample's average without its two longest frames.
    float average() const { return averageRate(mFrames, mTime, mLongest, mSecondLongest); }

    // (frames - 2) / (seconds - longest - second longest); 0 when no time is
    // left after taking the two out.
    static float averageRate(int frames, float seconds, float longest, float secondLongest);
    // The next quality below `level`: 4 gives 2 (3 is never used), 2 gives
    // 1, 1 gives 0 (giving up).
    static int nextQuality(int level);
    // The memory class a quality selects: 512 for 4, 128 for 2, 64 for the
    // rest.
    static int memoryClassOf(int level);
    // The status text key shown while measuring at a quality; null for the
    // starting ones.
    static const char* statusKeyOf(int level);

private:
    bool mForgetLongest;
    float mTime = 0.0f;
    int mFrames = 0;
    bool mWarmedUp = false;
    float mLongest = 0.0f;
    float mSecondLongest = 0.0f;
};

} // namespace GameKit
