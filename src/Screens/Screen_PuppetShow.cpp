/*
 * Plays a cut-scene and then replaces the screen stack. The incoming property list is kept whole,
 * because the screens queued afterwards receive it again. Each update advances the show; its end
 * or a confirming tap goes through _leave(), while the back key, the replay button and a missing
 * show queue their screens themselves. Every one of these exits sets mFinished, so the end of the
 * show cannot queue a second change after one has been chosen.
 */
#include "Screens/Screen_PuppetShow.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "GameKit/ModalKit.h"

#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_CANVAS = 0;
constexpr int W_REPLAY = 1;

} // namespace

Screen_PuppetShow::Screen_PuppetShow()
    : PuppetShowScreen(ST_PuppetShow, "/Data/SN_PuppetShow.xml", 1.0f, GameSettings::musicOn)
{
}

Screen_PuppetShow::~Screen_PuppetShow() = default;

// Fills the fields that showMissing() and _queueNextScreens() read before handing the path to
// readShowProperties(). A missing file key becomes an empty path; missing screen keys keep the
// defaults.
void Screen_PuppetShow::loadPropertyList(const PropertyList& properties)
{
    const Property* file = properties.getValueForKey("PuppetShowFile");
    const std::string path = file != nullptr ? file->asString() : std::string();
    if (const Property* next = properties.getValueForKey("NextScreen"))
        mNextScreen = next->asInt();
    if (const Property* failsafe = properties.getValueForKey("NextScreenFailsafe"))
        mFailsafeScreen = failsafe->asInt();
    mStoredProperties = properties;
    readShowProperties(properties, path);
}

// A failsafe of 0 or more wins, so screen 0 counts as given and -1 falls back to the level select.
// Setting mFinished keeps update() from leaving again towards mNextScreen.
void Screen_PuppetShow::showMissing(const std::string& path)
{
    const int screen = mFailsafeScreen >= 0 ? mFailsafeScreen : static_cast<int>(ST_LevelSelect);
    Logger::printf("PuppetShow", Logger::Error, "No puppet show at \"%s\"; going on to screen %d\n", path.c_str(),
                   screen);
    mFinished = true;
    _queueNextScreens(screen);
    ScreenManager::commitScreenChanges();
}

void Screen_PuppetShow::enter()
{
    PuppetShowScreen::enter();
    sendMessage(MID_HideAd);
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
    // The show is updated before mFinished is tested, so it keeps moving in updates that follow
    // the exit; with the operands swapped it would freeze there.
    if (!mShow.update(elapsedSeconds) && !mFinished)
        _leave("cinamatic_finished");
    updateTitleAndHint(elapsedSeconds);
}

// Only queues the changes: the caller must commit them, plainly in showMissing() or with a fade in
// _leave().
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
    // Presence alone decides, so a value of 0 still counts as a mystery.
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
            // Only x is negated: a drag of (10, 4) moves the camera by (-10, 4).
            mShow.getCamera().changePosition(Vector2(-result.valFloat1, result.valFloat2));
        }
        else if (result.valInt1 == Widget_Canvas::CE_TAP)
        {
            if (!armSkip())
                _leave("cinamatic_skipped");
        }
    }
    else if (widgetId == W_REPLAY && !mFinished)
    {
        mFinished = true;
        mLeaving = true;
        PropertyList replay;
        // The replay gets a new list with the path alone, so NextScreen and IsMystery are not
        // passed on.
        replay.setValueForKey("PuppetShowFile", Property(REPLAY_SHOW));
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_PuppetShow, replay);
        ScreenManager::commitScreenChanges();
    }
}

// Goes to the level select whatever NextScreen says, without the stored properties, the mystery
// screens or the analytics event.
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
    // The widgets must cover the show, so they are batched after it, with projection and model
    // view set up afresh. The flush comes while these matrices are still in force.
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
