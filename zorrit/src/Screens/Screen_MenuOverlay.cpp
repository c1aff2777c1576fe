/*
 * Runs a menu over the play screen: it sets up the title and decorations once the layout has
 * loaded, swaps the music and turns widget events into navigation. enter() pauses the music and
 * shows ads, update() changes to the menu music group, and exit() stops whatever is playing. The
 * mLeaving flag is shared by resuming and going to the next level, so only the first of those
 * requests takes effect.
 */
#include "Screens/Screen_MenuOverlay.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Screens/PlayScreenActions.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_Settings.h"

#include "GameKit/PauseDecorations.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

namespace Zorrit
{

using namespace Kestovar;

Screen_MenuOverlay::Screen_MenuOverlay() : OndrelScreen(SID_MenuOverlay)
{
    mShowsScreensBelow = true;
}

Screen_MenuOverlay::~Screen_MenuOverlay()
{
    // The overlay owns the sprites made in _finishedLoadingWidgets(). Slots never filled are null,
    // which delete accepts.
    for (Sprite* decoration : mDecorations)
    {
        delete decoration;
    }
}

void Screen_MenuOverlay::loadPropertyList(const PropertyList& properties)
{
    // The key is looked up before its value is read. A list without it, or with a value other than
    // 1, clears the flag.
    mSecret = properties.keyExists("IsSecret") && properties["IsSecret"].asInt() == 1;
}

void Screen_MenuOverlay::enter()
{
    loadLayout(LAYOUT, &Screen_MenuOverlay::_finishedLoadingWidgets);
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(SID_MenuOverlay)));
    sendPlatformMessage(MID_ShowAds, ad);
    SoundManager::getInstancePtr()->setMusicPaused(true);
}

void Screen_MenuOverlay::exit()
{
    // Keeps the menu music from playing on after the overlay has gone.
    SoundManager::getInstancePtr()->stopMusic();
}

std::string Screen_MenuOverlay::levelTitle(bool secret)
{
    std::string name = GameSettings::currentLevelTitle();
    std::string prefix =
        GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                     GameSettings::currentStoryline, GameSettings::currentLevelIsBonus, false);
    // Without a shorthand the separator is left out too, so the title is the bare name and does
    // not begin with a colon.
    if (!prefix.empty())
    {
        prefix += TextManager::mCurrentLanguage == FRENCH_PAL ? " : " : ": ";
    }
    // A secret level (no shorthand) shows the same name: never a key, and
    // for a level outside the packs its file's name.
    (void)secret;
    return prefix + name;
}

void Screen_MenuOverlay::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    if (auto* title = widgetAs<Widget_Label>(W_TITLE))
    {
        // The text is set before the scaling call below, which covers ids from 0 to the highest
        // and so includes the title.
        title->setText(levelTitle(mSecret));
    }
    ScreenSettings::setTextToSmallestScale(mWidgetMgr, 0, mWidgetMgr->mHighestWidgetId, 1);
    for (int a = 0; a < DECORATION_COUNT; ++a)
    {
        // Slot a takes its label from widget 70 + a, so slots 0 to 10 match widgets 70 to 80.
        mDecorations[static_cast<std::size_t>(a)] =
            GameKit::makeDecoration(widgetAs<Widget_Label>(W_FIRST_DECORATION + a), a);
    }
    Screen_Settings::_updateAudioButtons(mWidgetMgr);
}

void Screen_MenuOverlay::update(float elapsedSeconds, bool)
{
    mWidgetMgr->update(elapsedSeconds);
    for (Sprite* decoration : mDecorations)
    {
        if (decoration != nullptr)
        {
            decoration->update(elapsedSeconds);
        }
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // Checked each frame, so switching music on while the overlay is open starts the menu group on
    // a later update. With music off, the level's music stays as enter() left it.
    if (GameSettings::musicOn && sound->getCurrentMusicGroup() != MUSIC_MENU)
    {
        sound->stopMusic();
        sound->setMusicVolume(1.0f);
        sound->playMusicFromGroup(MUSIC_MENU, false);
    }
}

void Screen_MenuOverlay::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // These factors suit colours already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Sprite* decoration : mDecorations)
    {
        // The slots are null until the layout has loaded, and drawing can come before that.
        if (decoration != nullptr)
        {
            decoration->draw(&mSpriteBatch);
        }
    }
    mWidgetMgr->drawAll(mSpriteBatch);
    mSpriteBatch.flush();
}

void Screen_MenuOverlay::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    // Set before the pop so that a second press or resume click cannot remove another screen.
    mLeaving = true;
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
    sendPlatformMessage(MID_HideAds);
}

// Gives null when the screen found does not implement PlayScreenActions, so callers test the
// result.
PlayScreenActions* Screen_MenuOverlay::playScreen()
{
    return dynamic_cast<PlayScreenActions*>(ScreenManager::getScreenWithName(SID_Game));
}

void Screen_MenuOverlay::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    // Runs for every widget event, before the id is looked at, so the audio switches also lift the
    // pause set in enter().
    sound->setAllPaused(false);
    switch (widgetId)
    {
        case W_RESUME: backKeyPressed(); break;
        case W_LEVEL_LIST: ScreenSettings::goLevelSelect(false); break;
        case W_LEAVE: ScreenSettings::goMainMenu(false); break;
        case W_NEXT_LEVEL: {
            if (mLeaving)
            {
                break;
            }
            mLeaving = true;
            sound->stopMusic();
            // The game screen is brought up first, and only then looked up and told to advance. If
            // the lookup fails, the level change is skipped but the ads are still hidden.
            ScreenSettings::goGame(PropertyList());
            if (PlayScreenActions* game = playScreen())
            {
                game->nextLevel(true, true);
            }
            sendPlatformMessage(MID_HideAds);
            break;
        }
        case W_COLLECTIBLES:
            GameSettings::game2collectible = true;
            if (sound->isMusicPaused())
            {
                sound->resumeMusic();
            }
            ScreenSettings::goCollectiblesWithType(W_COLLECTIBLES, true);
            break;
        default:
            Screen_Settings::_handleAudioToggles(widgetId, result, widget, mWidgetMgr, false);
            // The voice switch gets its normal handling first, then also stops the talk animation
            // on the play screen, whichever way it was switched.
            if (widgetId == Screen_Settings::W_VOICE)
            {
                if (PlayScreenActions* game = playScreen())
                {
                    game->_stopTalkAnimation(true);
                }
            }
            break;
    }
}

} // namespace Zorrit
