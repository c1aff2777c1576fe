#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/FrameRateProbe.h"

namespace Zorrit
{

// The frame-rate probe (screen 521). The play screen pushes it over a level
// that keeps running underneath when it was entered with "PerformanceTest"
// = 1. The probe starts at quality 4 when the driver renders to textures
// (memory class 512), else at 1 (64), warms up for a second and measures in
// samples of 4 s. A sample averaging above 25 frames a second keeps the
// quality and stores "Graphics" and "TargetFramerate" in database 0; one at
// 25 or below steps down (4, 2, 1), re-creates the play screen's fluid
// targets, reloads the fluid textures and measures again. Below 1 it gives
// up with "Graphics" = 0. Either way it leaves for the world selection.
// The long frames count against every sample, the warm-up's included.
//
// Widgets of its layout: 0 the progress bar, 1 the status text, 2 the
// running frame rate. A layout that fails to load leaves the probe
// measuring without them, so it still finishes.
class Screen_PerformanceTest : public OndrelScreen
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_PerformanceTest.xml";
    static constexpr float GIVE_UP_PERCENT = 0.75f;

    Screen_PerformanceTest();

    void enter() override;
    void exit() override {}
    void beingStacked() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override;
    void handleEvent(int, const Kestovar::Widget::WidgetActionRet&, Kestovar::Widget*) override {}

    // Whether the driver renders to textures; tests put their own answer
    // here.
    static bool (*sOffersRenderToTexture)();

    int getQuality() const { return mQuality; }
    bool isFinished() const { return mFinished; }
    bool isLayoutDone() const { return mLayoutDone; }
    const GameKit::FrameRateProbe& getProbe() const { return mProbe; }

private:
    void _finishedLoadingWidgets(void* data);
    // Memory class and capability word, the play screen's fluid targets and
    // the fluid textures.
    void _applyQuality(int quality);
    void _sampleDone();
    void _finish();

    GameKit::FrameRateProbe mProbe{false};
    int mQuality = 4;
    bool mFinished = false;
    bool mLayoutDone = false;
    bool mNavigated = false;
};

} // namespace Zorrit
