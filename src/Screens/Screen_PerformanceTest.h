#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/FrameRateProbe.h"

namespace Ondrel
{

// The frame-rate probe (screen 22). The play screen pushes it over a level
// that keeps running underneath; the probe measures how fast the frames come
// and chooses the game's graphics level from it. It starts at the highest
// level the driver allows (4 with render-to-texture, else 1), warms up for a
// second, then takes samples of 4 seconds: a sample averaging above 25 frames
// a second keeps the level, one at 25 or below steps down (4, 2, 1) and
// samples again at once. The result goes to the Settings rows "Graphics" and
// "TargetFramerate", and the probe leaves for the pack selection.
//
// Widgets of its layout: 0 the progress bar, 1 the status text, 2 the
// running frame rate.
class Screen_PerformanceTest : public OndrelScreen
{
public:
    // Averages above the first keep the level; above the second the fluids
    // run their full-rate paths; a running rate above the third does so
    // while sampling.
    static constexpr float KEEP_LEVEL_RATE = GameKit::FrameRateProbe::KEEP_QUALITY_RATE;
    static constexpr float FULL_RATE_AVERAGE = GameKit::FrameRateProbe::FULL_RATE_AVERAGE;
    static constexpr float FULL_RATE_RUNNING = GameKit::FrameRateProbe::FULL_RATE_RUNNING;
    // Message 77's share when even the lowest level is too slow.
    static constexpr float TOO_SLOW_PERCENT = 0.75f;

    Screen_PerformanceTest();

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override;
    void beingStacked() override {}
    void regainedTop() override {}
    void handleEvent(int, const Kestovar::Widget::WidgetActionRet&, Kestovar::Widget*) override {}

    // The memory tier of a graphics level: 512, 128 or 64.
    static int memoryTierOf(int level) { return GameKit::FrameRateProbe::memoryClassOf(level); }
    // The average of a sample without its two longest frames.
    static float averageRate(int frames, float seconds, float longest, float secondLongest)
    {
        return GameKit::FrameRateProbe::averageRate(frames, seconds, longest, secondLongest);
    }

    // Whether the driver offers render-to-texture; tests put their own
    // answer here.
    static bool (*sOffersRenderToTexture)();

    int getGraphicsLevel() const { return mGraphicsLevel; }
    bool isWarmedUp() const { return mProbe.isWarmedUp(); }
    bool isFinished() const { return mFinished; }
    float getSampleTime() const { return mProbe.sampleTime(); }
    int getSampleFrames() const { return mProbe.sampleFrames(); }
    float getLastAverage() const { return mLastAverage; }

private:
    // Widgets of the layout ("SN_PerformanceTest.xml").
    static constexpr int W_PROGRESS = 0;
    static constexpr int W_STATUS = 1;
    static constexpr int W_RATE = 2;

    void _finishedLoadingWidgets(void* data);
    // Memory tier, capability word, the play screen's graphics and the fluid
    // textures for a level.
    void _applyLevel(int level);
    void _sampleFinished();
    void _leave();

    // Each sample here forgets the long frames of the ones before.
    GameKit::FrameRateProbe mProbe{true};
    int mGraphicsLevel = 4;
    bool mFinished = false;
    bool mWidgetsLoaded = false;
    float mLastAverage = 0.0f;
};

} // namespace Ondrel
