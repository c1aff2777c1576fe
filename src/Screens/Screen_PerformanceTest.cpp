/*
 * Measures frame rates and turns them into a stored graphics level. enter() applies the starting
 * level, update() feeds each frame's time to the probe, and a full sample goes to
 * _sampleFinished(), which keeps the level, steps down and samples again, or gives up below the
 * lowest one. Each change of level passes through _applyLevel(), so that the next sample measures
 * the new settings.
 */
#include "Screens/Screen_PerformanceTest.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

bool driverOffersRenderToTexture()
{
    return GraphicsGL::getExtensions().framebufferObjects;
}

void updateSetting(const char* name, int value)
{
    // The parameters follow the order of the question marks: the value for the assignment first,
    // then the name for the condition.
    DatabaseManager::updateEntry(PlayerDatabase::KEY, PlayerDatabase::SETTINGS, "Value=?", "Name=?",
                                 SQLParams{SQLValue(value), SQLValue(name)});
}

} // namespace

bool (*Screen_PerformanceTest::sOffersRenderToTexture)() = driverOffersRenderToTexture;

Screen_PerformanceTest::Screen_PerformanceTest() : OndrelScreen(ST_PerformanceTest) {}

void Screen_PerformanceTest::enter()
{
    MenuSupport::sendPageView("screen_performance_test");
    // A null hook counts as no render-to-texture and starts the probe at level 1.
    mGraphicsLevel = sOffersRenderToTexture != nullptr && sOffersRenderToTexture() ? 4 : 1;
    _applyLevel(mGraphicsLevel);
    loadLayout("/Data/SN_PerformanceTest.xml", &Screen_PerformanceTest::_finishedLoadingWidgets);
}

void Screen_PerformanceTest::_finishedLoadingWidgets(void* data)
{
    if (data != nullptr && *static_cast<bool*>(data))
    {
        mWidgetsLoaded = true;
    }
}

void Screen_PerformanceTest::_applyLevel(int level)
{
    PlatformManager* platform = PlatformManager::getInstancePtr();
    // The tier and the flags are set before the graphics context and the fluid textures are
    // rebuilt, so that the rebuilding happens under the new level.
    platform->setMemoryTier(memoryTierOf(level));
    platform->updatePlatformFlags();
    if (GameScreen* play = ScreenManager::getScreenWithName(ST_WaterTest))
    {
        play->recreateGraphicsContext();
    }
    GameSettings::loadFluidTextures();
}

void Screen_PerformanceTest::update(float elapsedSeconds, bool isTop)
{
    // Frames before the layout is ready or under another screen are not fed to the probe and
    // cannot distort the sample.
    if (!mWidgetsLoaded || !isTop)
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    // The widgets keep running after the decision, but no further sample can write the settings or
    // leave a second time.
    if (mFinished)
    {
        return;
    }
    if (mProbe.addFrame(elapsedSeconds) == GameKit::FrameRateProbe::Frame::WarmingUp)
    {
        return;
    }

    if (auto* bar = widgetAs<Widget_ProgressBar>(W_PROGRESS))
    {
        // A sample lasts 4 s, so a factor of 0.25 maps it to 0 to 1: the bar is half full after 2
        // s.
        bar->updateValue(mProbe.sampleTime() * 0.25f);
    }
    const float running = mProbe.runningRate();
    if (auto* rate = widgetAs<Widget_Label>(W_RATE))
    {
        rate->setText(std::to_string(static_cast<int>(running)));
    }
    // A provisional choice that may change from frame to frame; an accepted sample replaces it
    // with one based on the average.
    GameSettings::TargetFramerate = running > FULL_RATE_RUNNING ? 1 : 0;
    if (mProbe.sampleTime() >= GameKit::FrameRateProbe::SAMPLE_SECONDS)
    {
        _sampleFinished();
    }
}

void Screen_PerformanceTest::_sampleFinished()
{
    const float average = mProbe.average();
    mLastAverage = average;
    Logger::printf("ZQJ", Logger::Debug, "Avg framerate: [%f] Highest Frame: [%f] Second Highest Frame: [%f] \n",
                   static_cast<double>(average), static_cast<double>(mProbe.longestFrame()),
                   static_cast<double>(mProbe.secondLongestFrame()));
    if (average > KEEP_LEVEL_RATE)
    {
        GameSettings::TargetFramerate = average > FULL_RATE_AVERAGE ? 1 : 0;
        updateSetting("Graphics", mGraphicsLevel);
        updateSetting("TargetFramerate", GameSettings::TargetFramerate);
        _leave();
        mFinished = true;
        return;
    }
    const int next = GameKit::FrameRateProbe::nextQuality(mGraphicsLevel);
    // From level 4 the probe goes to 2 and then to 1; a result below 1 means there is nothing
    // lower to try.
    if (next >= 1)
    {
        mGraphicsLevel = next;
        _applyLevel(next);
        mProbe.restartSample();
        if (auto* status = widgetAs<Widget_Label>(W_STATUS))
        {
            status->setText(TextManager::getString(GameKit::FrameRateProbe::statusKeyOf(next)));
        }
        return;
    }
    // Even level 1 was too slow, so 0 is stored rather than the level last tried.
    updateSetting("Graphics", 0);
    PropertyList tooSlow;
    tooSlow.setValueForKey("percent", Property(TOO_SLOW_PERCENT));
    sendMessage(MID_PercentSetting, tooSlow);
    _leave();
    mFinished = true;
    NotificationSingleton::getInstancePtr()->registerStandardNotifications();
}

void Screen_PerformanceTest::_leave()
{
    // Clears the whole stack, including the level running underneath, before the pack selection is
    // pushed. Callers still set mFinished afterwards, so this object has to outlive the pop.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_WorldSelect);
    MenuSupport::commitStandardFade();
}

void Screen_PerformanceTest::backKeyPressed()
{
    mLeaving = true;
}

void Screen_PerformanceTest::draw(int layer)
{
    (void)layer;
    renderWidgets();
}

} // namespace Ondrel
