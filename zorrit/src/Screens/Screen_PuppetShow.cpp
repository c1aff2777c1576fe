/*
 * Plays a puppet show as a full screen and moves on to another screen when it ends, fails or is
 * skipped. The property list supplies the path, which is mapped to the sibling's folder before the
 * show is read. From then on update drives everything: during a transition the show only creeps
 * and reports when it is ready, and afterwards it runs at full speed until its end. The end, a
 * failed load, the back key and the finger gesture all meet in _leave, and mLeaving, shared with
 * showMissing, lets only one of these exits happen.
 */
#include "Screens/Screen_PuppetShow.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "Graphics/GraphicsGL.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>

#include <cstring>

namespace Zorrit
{

using namespace Kestovar;

Screen_PuppetShow::Screen_PuppetShow() : PuppetShowScreen(SID_PuppetShow, LAYOUT, ZC::MUSIC_VOL, GameSettings::musicOn)
{
    mShow.setOptions(showOptions());
    // The skip is a three-finger gesture.
    mWidgetMgr->mMultiTouch = true;
}

Screen_PuppetShow::~Screen_PuppetShow() = default;

GameKit::ParallaxPuppetShow::Options Screen_PuppetShow::showOptions()
{
    GameKit::ParallaxPuppetShow::Options options;
    options.nodeByNode = true;
    options.visibilityCues = true;
    options.animationCuesFromStart = true;
    options.cameraMoveHeights = true;
    options.sceneCameras = true;
    options.skeletonActors = true;
    return options;
}

// "/PuppetShows/intro_01.ps" becomes "/Zorrit/PuppetShows/intro_01.ps". Other paths, an empty one
// or one already mapped included, come back unchanged, so mapping twice does no harm.
std::string Screen_PuppetShow::showPath(const std::string& path)
{
    if (path.compare(0, std::strlen(SHOW_FOLDER), SHOW_FOLDER) == 0)
    {
        return SIBLING_SHOW_FOLDER + path.substr(std::strlen(SHOW_FOLDER));
    }
    return path;
}

void Screen_PuppetShow::loadPropertyList(const PropertyList& properties)
{
    const Property* file = properties.getValueForKey("PuppetShowFile");
    mPath = showPath(file != nullptr ? file->asString() : std::string());
    readShowProperties(properties, mPath);
    mHoldsTransition = true;
}

void Screen_PuppetShow::showMissing(const std::string& path)
{
    Logger::printf("Zorrit", Logger::Error, "No puppet show at \"%s\"; going to the world select\n", path.c_str());
    // Nothing will load: the transition is not held for it.
    mReadyForTransition = true;
    if (!mLeaving)
    {
        mLeaving = true;
        ScreenSettings::goChapterSelect(false, PropertyList());
    }
}

void Screen_PuppetShow::enter()
{
    PuppetShowScreen::enter();
    Message message(GameSettings::MESSAGE_CATEGORY, MID_HideAds);
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_PuppetShow::recreateGraphicsContext()
{
    mShow.recreateGraphicsContext();
}

void Screen_PuppetShow::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
    if (ScreenManager::isTransitioning())
    {
        // A frame of 0.02 s moves the show by 0.0002 s. The result is ignored, so the show cannot
        // end the screen in mid-transition.
        mShow.update(elapsedSeconds * TRANSITION_SPEED);
        // A file that is not a show never loads: the transition is let go
        // all the same, and the screen leaves once it is over.
        if (!mReadyReported && (mShow.isLoaded() || mShow.hasFailed()))
        {
            mReadyReported = true;
            mReadyForTransition = true;
        }
        return;
    }
    if (mShow.hasFailed())
    {
        mReadyForTransition = true;
        _leave();
        return;
    }
    // The show's update must stay on the left of the test: behind mShowEnded it would no longer
    // run once the show had ended.
    if (!mShow.update(elapsedSeconds) && !mShowEnded)
    {
        mShowEnded = true;
        _leave();
    }
    updateTitleAndHint(elapsedSeconds);
}

void Screen_PuppetShow::_leave()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenSettings::goLevelSelect(false);
}

void Screen_PuppetShow::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)source;
    if (widgetId == W_FINGERS)
    {
        if (result.valInt1 != 3)
        {
            return;
        }
        // The first three-finger touch only arms the skip and stops here; one made while it is
        // armed falls through and leaves.
        if (armSkip())
        {
            return;
        }
        NotificationSingleton::getInstancePtr()->hideSubtitle();
        _leave();
    }
    else if (widgetId == W_RESTART)
    {
        PropertyList restart;
        // The path is in its unmapped form, which showPath turns into the sibling's folder.
        restart.setValueForKey("PuppetShowFile", Property(RESTART_SHOW));
        ScreenSettings::refreshStack(restart, 0, true);
    }
}

void Screen_PuppetShow::backKeyPressed()
{
    _leave();
}

void Screen_PuppetShow::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    // These factors expect colours already multiplied by their alpha. The widgets are drawn after
    // the show so that the title and hint lie over it.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mShow.draw();
    renderWidgets();
}

} // namespace Zorrit
