#include "Screens/Screen_PuppetShow.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/ModalKit.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "IO/FileManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>

#include <cstring>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

void setVisible(Widget* widget, bool visible)
{
    if (widget != nullptr)
    {
        widget->mVisible = visible;
    }
}

} // namespace

Screen_PuppetShow::Screen_PuppetShow() : OndrelScreen(SID_PuppetShow)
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
    if (const Property* soundtrack = properties.getValueForKey("SoundtrackID"))
    {
        mSoundtrackGroup = soundtrack->asInt();
        SoundManager::getInstancePtr()->newSoundFromGroup(mSoundtrackGroup, guarded(&Screen_PuppetShow::_gotSoundtrack),
                                                          PropertyList());
    }
    if (const Property* title = properties.getValueForKey("TitleText"))
    {
        mTitleText = title->asString();
        mTitleDuration = DEFAULT_TITLE_SECONDS;
        if (const Property* duration = properties.getValueForKey("TitleDuration"))
        {
            mTitleDuration = duration->asFloat();
        }
    }
    FileManager::getInstancePtr()->fileExists(mPath, guarded(&Screen_PuppetShow::_fileExists), properties,
                                              FileManager::PLATFORM_TAGGED);
    mHoldsTransition = true;
}

void Screen_PuppetShow::_fileExists(void* data)
{
    auto* params = static_cast<FileManager::FileExistsCallbackParameters*>(data);
    if (params == nullptr)
    {
        return;
    }
    if (params->exists)
    {
        mShow.init(params->path);
        return;
    }
    Logger::printf("Zorrit", Logger::Error, "No puppet show at \"%s\"; going to the world select\n",
                   params->path.c_str());
    // Nothing will load: the transition is not held for it.
    mReadyForTransition = true;
    if (!mLeaving)
    {
        mLeaving = true;
        ScreenSettings::goChapterSelect(false, PropertyList());
    }
}

void Screen_PuppetShow::_gotSoundtrack(void* data)
{
    auto* params = static_cast<SoundManager::SoundInstanceLoadedParameters*>(data);
    if (params == nullptr)
    {
        return;
    }
    mSoundtrack = params->mInstance;
    mShow.mSoundtrack = params->mInstance;
}

void Screen_PuppetShow::enter()
{
    _buildUI();
    mShow.start();
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->stopMusic();
    if (GameSettings::musicOn)
    {
        sound->setMusicVolume(ZC::MUSIC_VOL);
    }
    Message message(GameSettings::MESSAGE_CATEGORY, MID_HideAds);
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_PuppetShow::_buildUI()
{
    WidgetHelper::loadWidgetsXML(LAYOUT, mWidgetMgr, SharedPtr<Callback>());
    if (mTitleDuration > 0.0f)
    {
        if (auto* title = widgetAs<Widget_Label>(W_TITLE))
        {
            title->setText(mTitleText);
            title->mVisible = true;
        }
    }
}

void Screen_PuppetShow::exit()
{
    if (mSoundtrack.isNull())
    {
        return;
    }
    mSoundtrack->stop();
    mSoundtrack = SharedPtr<SoundEffectInstance>();
    mShow.mSoundtrack = SharedPtr<SoundEffectInstance>();
    SoundManager::getInstancePtr()->freeGroup(mSoundtrackGroup, true);
}

void Screen_PuppetShow::recreateGraphicsContext()
{
    mShow.recreateGraphicsContext();
}

void Screen_PuppetShow::beingStacked()
{
    OndrelScreen::beingStacked();
    mShow.pause();
}

void Screen_PuppetShow::regainedTop()
{
    mShow.resume();
}

void Screen_PuppetShow::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
    if (ScreenManager::isTransitioning())
    {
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
    if (!mShow.update(elapsedSeconds) && !mShowEnded)
    {
        mShowEnded = true;
        _leave();
    }
    _updateTitle();
    if (mSkipCountdown > 0.0f)
    {
        mSkipCountdown -= elapsedSeconds;
        if (mSkipCountdown <= 0.0f)
        {
            setVisible(widget(W_SKIP), false);
        }
    }
}

void Screen_PuppetShow::_updateTitle()
{
    if (mTitleDuration <= 0.0f)
    {
        return;
    }
    auto* title = widgetAs<Widget_Label>(W_TITLE);
    if (title == nullptr)
    {
        return;
    }
    const float v = GameKit::titleFade(mShow.getShowTime(), mTitleDuration);
    if (v < 0.0f)
    {
        title->mVisible = false;
        return;
    }
    title->mTextColor = Color(v, v, v, v);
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
        if (mSkipCountdown < 0.0f)
        {
            mSkipCountdown = SKIP_SECONDS;
            setVisible(widget(W_SKIP), true);
            return;
        }
        NotificationSingleton::getInstancePtr()->hideSubtitle();
        _leave();
    }
    else if (widgetId == W_RESTART)
    {
        PropertyList restart;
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
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mShow.draw();
    renderWidgets();
}

} // namespace Zorrit
