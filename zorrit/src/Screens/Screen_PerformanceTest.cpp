/*
 * Measures the frame rate at falling quality levels and stores the first level that is fast
 * enough. enter() applies a starting quality and loads the layout, then update() feeds frame times
 * to mProbe until a sample is complete. _sampleDone() then keeps the quality, restarts the sample
 * one step down, or gives up and broadcasts a message. Both final outcomes go through _finish(),
 * which opens the chapter select.
 */
#include "Screens/Screen_PerformanceTest.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_Game.h"
#include "Screens/ZorritPlatformMessages.h"

#include "GameKit/PlayerRows.h"

#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GraphicsGL.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <string>

namespace Zorrit
{

using namespace Kestovar;
using GameKit::FrameRateProbe;

namespace
{

constexpr int W_PROGRESS = 0;
constexpr int W_STATUS = 1;
constexpr int W_RATE = 2;

bool driverOffersRenderToTexture()
{
    return GraphicsGL::getExtensions().framebufferObjects;
}

void storeSetting(const char* name, int value)
{
    GameKit::PlayerRows::writeSetting(DatabaseManager::MAIN_GAME_DATABASE_KEY, name, value);
}

} // namespace

// Held as a pointer so the check can be replaced. A null pointer counts as no support, and enter()
// then starts at quality 1 instead of 4.
bool (*Screen_PerformanceTest::sOffersRenderToTexture)() = driverOffersRenderToTexture;

Screen_PerformanceTest::Screen_PerformanceTest() : OndrelScreen(SID_PerformanceTest) {}

void Screen_PerformanceTest::enter()
{
    mQuality = sOffersRenderToTexture != nullptr && sOffersRenderToTexture() ? 4 : 1;
    _applyQuality(mQuality);
    loadLayout(LAYOUT, &Screen_PerformanceTest::_finishedLoadingWidgets);
}

void Screen_PerformanceTest::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        Logger::printf("ZQJ", Logger::Warn, "[Screen_PerformanceTest] no layout: measuring without it\n");
    }
    // Set even when loading failed, since update() waits for this flag and the test can run
    // without widgets. That is why each widget is checked before use.
    mLayoutDone = true;
}

// The memory tier and platform flags are set before the render targets are recreated and the
// textures reloaded, so that both are rebuilt under the new quality. The game screen may not exist
// yet, in which case only the textures are reloaded.
void Screen_PerformanceTest::_applyQuality(int quality)
{
    PlatformManager* platform = PlatformManager::getInstancePtr();
    platform->setMemoryTier(FrameRateProbe::memoryClassOf(quality));
    platform->updatePlatformFlags();
    if (auto* play = dynamic_cast<Screen_Game*>(ScreenManager::getScreenWithName(SID_Game)))
    {
        play->recreateFluidRTTs();
    }
    GameSettings::reloadFluidTextures();
}

void Screen_PerformanceTest::update(float elapsedSeconds, bool isTop)
{
    // Frames spent loading, or under another screen, are kept out of the measurement.
    if (!mLayoutDone || !isTop)
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    if (mFinished)
    {
        return;
    }
    Logger::printf("ZQJ", Logger::Debug, "elapsed: [%f] frame: [%d]\n", static_cast<double>(elapsedSeconds),
                   mProbe.sampleFrames());
    const FrameRateProbe::Frame step = mProbe.addFrame(elapsedSeconds);
    if (step == FrameRateProbe::Frame::WarmingUp)
    {
        return;
    }
    if (auto* bar = widgetAs<Widget_ProgressBar>(W_PROGRESS))
    {
        // Each second of sampling adds 0.25, so the value reaches 1 after four seconds.
        bar->updateValue(mProbe.sampleTime() * 0.25f);
    }
    const float running = mProbe.runningRate();
    if (auto* rate = widgetAs<Widget_Label>(W_RATE))
    {
        rate->setText(std::to_string(static_cast<int>(running)));
    }
    // A provisional choice from the running rate. If the quality is kept, _sampleDone() replaces
    // it with one based on the average, and only that one is stored.
    GameSettings::TargetFramerate = running > FrameRateProbe::FULL_RATE_RUNNING ? 1 : 0;
    if (step == FrameRateProbe::Frame::SampleDone)
    {
        _sampleDone();
    }
}

void Screen_PerformanceTest::_sampleDone()
{
    const float average = mProbe.average();
    Logger::printf("ZQJ", Logger::Debug, "Avg framerate: [%f] Highest Frame: [%f] Second Highest Frame: [%f] \n",
                   static_cast<double>(average), static_cast<double>(mProbe.longestFrame()),
                   static_cast<double>(mProbe.secondLongestFrame()));
    // The average must be above the limit, as one exactly equal to it moves on to the next
    // quality.
    if (average > FrameRateProbe::KEEP_QUALITY_RATE)
    {
        GameSettings::TargetFramerate = average > FrameRateProbe::FULL_RATE_AVERAGE ? 1 : 0;
        storeSetting("Graphics", mQuality);
        storeSetting("TargetFramerate", GameSettings::TargetFramerate);
        _finish();
        return;
    }
    const int next = FrameRateProbe::nextQuality(mQuality);
    if (next >= 1)
    {
        mQuality = next;
        _applyQuality(next);
        // Restarted after the new quality is applied, so frames measured at the old one do not
        // count towards the next average.
        mProbe.restartSample();
        if (auto* status = widgetAs<Widget_Label>(W_STATUS))
        {
            status->setText(TextManager::getString(FrameRateProbe::statusKeyOf(next)));
        }
        return;
    }
    // No quality was fast enough, so 0 is stored for the graphics. The target frame rate is not
    // written on this path.
    storeSetting("Graphics", 0);
    Message tooSlow(GameSettings::MESSAGE_CATEGORY, MID_TestPercent);
    tooSlow.mProperties.setValueForKey("percent", Property(GIVE_UP_PERCENT));
    BroadcastManager::getInstancePtr()->messageTx(tooSlow);
    NotificationSingleton::getInstancePtr()->reloadWidgets();
    _finish();
}

void Screen_PerformanceTest::_finish()
{
    // The chapter select is opened at most once, while mFinished stops further sampling even if
    // this screen still gets updates.
    if (!mNavigated)
    {
        mNavigated = true;
        ScreenSettings::goChapterSelect(true, PropertyList());
    }
    mFinished = true;
}

void Screen_PerformanceTest::backKeyPressed()
{
    // Only the flag changes here. mFinished is untouched, so update() would go on sampling.
    mLeaving = true;
}

void Screen_PerformanceTest::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

} // namespace Zorrit
