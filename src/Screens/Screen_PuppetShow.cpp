#include "Screens/Screen_PuppetShow.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "GameKit/ModalKit.h"

#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_CANVAS = 0;
constexpr int W_REPLAY = 1;
constexpr int W_CAPTION = 2;
constexpr int W_SKIP_HINT = 3;

void setVisible(Widget* widget, bool visible)
{
    if (widget != nullptr)
        widget->mVisible = visible;
}

} // namespace

Screen_PuppetShow::Screen_PuppetShow() : OndrelScreen(ST_PuppetShow) {}

Screen_PuppetShow::~Screen_PuppetShow() = default;

void Screen_PuppetShow::loadPropertyList(const PropertyList& properties)
{
    const Property* file = properties.getValueForKey("PuppetShowFile");
    const std::string path = file != nullptr ? file->asString() : std::string();
    if (const Property* next = properties.getValueForKey("NextScreen"))
        mNextScreen = next->asInt();
    if (const Property* failsafe = properties.getValueForKey("NextScreenFailsafe"))
        mFailsafeScreen = failsafe->asInt();
    mStoredProperties = properties;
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
            mTitleDuration = duration->asFloat();
    }
    FileManager::getInstancePtr()->fileExists(path, guarded(&Screen_PuppetShow::_fileExists), properties,
                                              FileManager::PLATFORM_TAGGED);
}

void Screen_PuppetShow::_fileExists(void* data)
{
    auto* params = static_cast<FileManager::FileExistsCallbackParameters*>(data);
    if (params == nullptr)
        return;
    if (params->exists)
    {
        mShow.init(params->path);
        return;
    }
    // Without a show there is nothing to watch: straight on, without a fade.
    const int screen = mFailsafeScreen >= 0 ? mFailsafeScreen : static_cast<int>(ST_LevelSelect);
    Logger::printf("PuppetShow", Logger::Error, "No puppet show at \"%s\"; going on to screen %d\n",
                   params->path.c_str(), screen);
    mFinished = true;
    _queueNextScreens(screen);
    ScreenManager::commitScreenChanges();
}

void Screen_PuppetShow::_gotSoundtrack(void* data)
{
    auto* params = static_cast<SoundManager::SoundInstanceLoadedParameters*>(data);
    if (params == nullptr)
        return;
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
        sound->setMusicVolume(1.0f);
    sendMessage(MID_HideAd);
}

void Screen_PuppetShow::_buildUI()
{
    WidgetHelper::loadWidgetsXML("/Data/SN_PuppetShow.xml", mWidgetMgr, SharedPtr<Callback>());
    if (mTitleDuration > 0.0f)
    {
        if (auto* caption = widgetAs<Widget_Label>(W_CAPTION))
        {
            caption->setText(mTitleText);
            caption->mVisible = true;
        }
    }
}

void Screen_PuppetShow::exit()
{
    if (mSoundtrack.isNull())
        return;
    mSoundtrack->stop();
    mSoundtrack = SharedPtr<SoundEffectInstance>();
    mShow.mSoundtrack = SharedPtr<SoundEffectInstance>();
    SoundManager::getInstancePtr()->freeGroup(mSoundtrackGroup, true);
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

int Screen_PuppetShow::captionLevel(float t, float d)
{
    const float v = GameKit::titleFade(t, d);
    return v < 0.0f ? -1 : fadeLevel(v);
}

void Screen_PuppetShow::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
    if (!mShow.update(elapsedSeconds) && !mFinished)
        _leave("cinamatic_finished");

    if (mTitleDuration > 0.0f)
    {
        if (auto* caption = widgetAs<Widget_Label>(W_CAPTION))
        {
            const int level = captionLevel(mShow.getShowTime(), mTitleDuration);
            if (level < 0)
                caption->mVisible = false;
            else
                caption->mTextColor = Color(level, level, level, level);
        }
    }

    if (mSkipHintTime > 0.0f)
    {
        mSkipHintTime -= elapsedSeconds;
        if (mSkipHintTime <= 0.0f)
            setVisible(widget(W_SKIP_HINT), false);
    }
}

void Screen_PuppetShow::_queueNextScreens(int screen)
{
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(static_cast<unsigned int>(screen), mStoredProperties);
    if (_isMystery())
    {
        ScreenManager::pushScreen(ST_Popup, mStoredProperties);
        ScreenManager::pushScreen(ST_MysteryShow, mStoredProperties);
    }
}

bool Screen_PuppetShow::_isMystery() const
{
    return mStoredProperties.getValueForKey("IsMystery") != nullptr;
}

void Screen_PuppetShow::_leave(const char* action)
{
    if (mFinished)
        return;
    mFinished = true;
    mLeaving = true;
    PropertyList event;
    event.setValueForKey("Event", Property("game_action"));
    event.setValueForKey("context", Property(GameSettings::currentLevelPackName));
    event.setValueForKey("action", Property(action));
    event.setValueForKey("level", Property(GameSettings::currentLevelPackIndex));
    sendMessage(MID_AnalyticsEvent, event);
    _queueNextScreens(mNextScreen);
    PropertyList fade;
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, FADE_SECONDS, fade);
}

void Screen_PuppetShow::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)source;
    if (widgetId == W_CANVAS)
    {
        if (result.valInt1 == Widget_Canvas::CE_DRAG)
        {
            mShow.getCamera().changePosition(Vector2(-result.valFloat1, result.valFloat2));
        }
        else if (result.valInt1 == Widget_Canvas::CE_TAP)
        {
            if (mSkipHintTime < 0.0f)
            {
                mSkipHintTime = SKIP_HINT_SECONDS;
                setVisible(widget(W_SKIP_HINT), true);
            }
            else
            {
                _leave("cinamatic_skipped");
            }
        }
    }
    else if (widgetId == W_REPLAY && !mFinished)
    {
        mFinished = true;
        mLeaving = true;
        PropertyList replay;
        replay.setValueForKey("PuppetShowFile", Property(REPLAY_SHOW));
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_PuppetShow, replay);
        ScreenManager::commitScreenChanges();
    }
}

void Screen_PuppetShow::backKeyPressed()
{
    if (mFinished)
        return;
    mFinished = true;
    mLeaving = true;
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_LevelSelect);
    PropertyList fade;
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, FADE_SECONDS, fade);
}

void Screen_PuppetShow::draw(int layer)
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (layer != 1)
        return;
    mShow.draw();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    SpriteBatch::setDefaultProjectionMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, -1);
    mSpriteBatch.flush();
}

} // namespace Ondrel
