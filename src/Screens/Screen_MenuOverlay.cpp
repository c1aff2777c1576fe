/*
 * Runs the pause menu over a level: it fits the buttons to the kind of level, switches sound and
 * language, and leads back to the game or out of it. enter() loads the layout, and its callback
 * fills in and arranges the widgets; after that, taps reach the exits through handleEvent(). What
 * is shown and where an exit leads come from the current-level values in GameSettings. Exits that
 * drop the play screen along with the whole stack call _recordPlay() first. After a language
 * change the overlay stands alone, marked by mReloadFonts, and resuming has to start the level
 * anew.
 */
#include "Screens/Screen_MenuOverlay.h"

#include "GameKit/PauseDecorations.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/PlayScreenControls.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <cctype>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Filled by position: sound on, sound off, music on, music off. The order has to match the members
// of AudioButtonTextures.
const MenuSupport::AudioButtonTextures kThemedAudioButtons = {
    "/Textures/Boltwick_UI_button_sfx_on.png", "/Textures/Boltwick_UI_button_sfx_off.png",
    "/Textures/Boltwick_UI_button_music_on.png", "/Textures/Boltwick_UI_button_music_off.png"};

bool isAnyThemedPack(const std::string& pack)
{
    return pack == "LP_BOLTWICK" || pack == "LP_BONUS_BOLTWICK";
}

// LP_BONUS_BOLTWICK passes this test and isAnyThemedPack(), so such a level has both the themed
// audio buttons and the collection as its list.
bool isCollectionPack(const std::string& pack)
{
    return pack == "LP_BONUS" || pack == "LP_BONUS_BOLTWICK";
}

// Accepts null, as does moveTo(), so a layout that lacks a button needs no checks in
// _arrangeButtons().
void hide(Widget* widget)
{
    if (widget != nullptr)
    {
        widget->mVisible = false;
    }
}

void moveTo(Widget* widget, const Vector2& position)
{
    if (widget != nullptr)
    {
        widget->setLocalPosition(position);
    }
}

} // namespace

Screen_MenuOverlay::Screen_MenuOverlay() : OndrelScreen(ST_MenuOverlay)
{
    mShowsScreensBelow = true;
}

Screen_MenuOverlay::~Screen_MenuOverlay()
{
    // The overlay owns the sprites made in _buildDecorations(). The loop takes each pointer by
    // reference so that the array entry itself is cleared.
    for (Sprite*& sprite : mDecorationSprites)
    {
        delete sprite;
        sprite = nullptr;
    }
}

void Screen_MenuOverlay::loadPropertyList(const PropertyList& properties)
{
    // _changeLanguage() pushes the new overlay with this key set to 1. Without the key the flag
    // keeps its value and no fonts are reloaded.
    if (properties.keyExists("ReloadFonts"))
    {
        mReloadFonts = properties["ReloadFonts"].asInt() == 1;
        if (mReloadFonts)
        {
            GameSettings::reloadGameFonts();
        }
    }
}

void Screen_MenuOverlay::enter()
{
    MenuSupport::sendPageView("screen_menu_overlay");
    _buildUI();
    MenuSupport::sendShowAd(ST_MenuOverlay);
}

void Screen_MenuOverlay::exit()
{
    // update() keeps pause music going for as long as the overlay lives, so it is stopped here
    // rather than left playing under the next screen.
    SoundManager::getInstancePtr()->stopMusic();
}

void Screen_MenuOverlay::_buildUI()
{
    loadLayout("/Data/SN_PauseMenu.xml", &Screen_MenuOverlay::_finishedLoadingWidgets);
}

void Screen_MenuOverlay::_finishedLoadingWidgets(void* data)
{
    // data points to a bool that tells whether the layout loaded. On null or false nothing is set
    // up, since the steps below look up widgets of that layout.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    _updateAudioButtons();
    _setTitle();
    _arrangeButtons();
    _buildDecorations();
}

// Called after loading and again after each toggle, because the button pictures do not follow the
// settings by themselves.
void Screen_MenuOverlay::_updateAudioButtons()
{
    MenuSupport::showAudioState(widgetAs<Widget_PushButton>(W_MUSIC), widgetAs<Widget_PushButton>(W_SOUND),
                                isAnyThemedPack(GameSettings::currentLevelPackName)
                                    ? kThemedAudioButtons
                                    : MenuSupport::STANDARD_AUDIO_BUTTONS);
}

void Screen_MenuOverlay::_setTitle()
{
    std::string title = GameSettings::currentLevelTitle();
    std::string shorthand =
        GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                     GameSettings::currentStoryline, GameSettings::currentLevelIsBonus, false);
    // The separator is added only to a shorthand that exists: "2-5" and "Gears" would read "2-5:
    // Gears", while an empty shorthand leaves just the title.
    if (!shorthand.empty())
    {
        shorthand += ": ";
    }
    if (auto* label = widgetAs<Widget_Label>(W_LEVEL_TITLE))
    {
        label->setText(shorthand + title);
    }
}

// Fits the four buttons to the kind of level. The layout's positions are saved as slots before
// anything moves, and the later moves start from them. An ordinary pack level keeps the layout as
// it is; the other kinds lose the next button, and some lose the list button too.
void Screen_MenuOverlay::_arrangeButtons()
{
    Widget* buttons[4] = {widget(W_RESUME), widget(W_LIST), widget(W_TITLE_SCREEN), widget(W_NEXT)};
    Vector2 p[4];
    for (int i = 0; i < 4; ++i)
    {
        p[i] = buttons[i] != nullptr ? buttons[i]->getLocalPosition() : Vector2(0.0f, 0.0f);
    }
    // Centres three buttons in the space of four by using the midpoints between slots: slots at
    // 100, 200, 300 and 400 give 150, 250 and 350.
    auto spread = [&]() {
        moveTo(buttons[0], (p[0] + p[1]) * 0.5f);
        moveTo(buttons[1], (p[1] + p[2]) * 0.5f);
        moveTo(buttons[2], (p[2] + p[3]) * 0.5f);
    };
    const std::string& pack = GameSettings::currentLevelPackName;
    const bool bonus = GameSettings::currentLevelIsBonus;
    const bool secret = GameSettings::currentLevelIsSecret;
    const int challenge = GameSettings::currentLevelChallengeID;

    if (pack.empty())
    {
        hide(buttons[3]);
        spread();
        return;
    }
    if (!bonus && !secret && challenge < 0)
    {
        return;
    }
    auto* list = dynamic_cast<Widget_PushButton*>(buttons[1]);
    // Secret is tested before bonus, so a level that is both loses its list button. The last
    // branch is reached only with a challenge id of 0 or more, as the return above has taken out
    // the rest.
    if (secret)
    {
        hide(buttons[1]);
    }
    else if (bonus)
    {
        // These captions mirror the bonus branch of _listScreen(), which picks the screen the
        // button opens. The two have to change together.
        const char* key = pack == "LP_BONUS_VEXLEY" ? "CHALLENGES" : isCollectionPack(pack) ? "COLLECTION" : "LEVELS";
        MenuSupport::setButtonCaption(list, TextManager::getString(key));
    }
    else
    {
        MenuSupport::setButtonCaption(list, TextManager::getString("CHALLENGES"));
        MenuSupport::setButtonCaption(dynamic_cast<Widget_PushButton*>(buttons[2]), TextManager::getString("LEVELS"));
        _showChallenge();
    }
    hide(buttons[3]);
    // A challenge level moves the three buttons one slot on and leaves the first slot free: with
    // slots at 100 to 400 they land on 200, 300 and 400.
    if (challenge >= 0)
    {
        moveTo(buttons[0], p[1]);
        moveTo(buttons[1], p[2]);
        moveTo(buttons[2], p[3]);
    }
    else
    {
        spread();
        if (secret && buttons[1] != nullptr)
        {
            // The list button is hidden but has still been moved by spread(), so its place can be
            // reused. In the example above, resume goes from 150 to 250, next to the title button
            // at 350, and no gap is left.
            moveTo(buttons[0], buttons[1]->getLocalPosition());
        }
    }
    // Comes last because it reads where the list button ended up. On a challenge level with slots
    // at 100 to 400, the title button moves from 400 back to 300, right after resume at 200.
    if (GameSettings::currentLevelIsMyst)
    {
        hide(buttons[1]);
        if (buttons[1] != nullptr)
        {
            moveTo(buttons[2], buttons[1]->getLocalPosition());
        }
    }
}

void Screen_MenuOverlay::_showChallenge()
{
    auto* label = widgetAs<Widget_Label>(W_CHALLENGE);
    if (label == nullptr)
    {
        return;
    }
    const bool mystery = GameSettings::currentLevelIsMyst;
    // Only there to receive the out parameter of getChallengeDescription(); the text is shown
    // whatever it holds.
    bool available = false;
    const std::string text = TextManager::getString(mystery ? "MYSTERY_PREVIEW_POPUP_HEADING" : "VEXLEY_CHALLENGE") +
                             "\n" +
                             GameSettings::getChallengeDescription(GameSettings::currentLevelChallengeID, available);
    // The wrap width is the label's base width times its world scale, so a scaled parent counts as
    // well: 400 at a scale of 0.5 wraps at 200.
    const float width = label->mBaseSize.x * label->getWorldScale().x;
    MenuSupport::wrapLabel(label, text, width, MenuSupport::labelTextScale() * 0.875f);
    label->mVisible = true;
    if (mystery)
    {
        const Vector2 at = label->getLocalPosition();
        // Multiplies the local y, so the shift grows with the distance from the parent's origin:
        // 200 becomes 220.
        label->setLocalPosition(Vector2(at.x, 1.1f * at.y));
    }
}

void Screen_MenuOverlay::_buildDecorations()
{
    for (int i = 0; i < DECORATION_COUNT; ++i)
    {
        // Decoration widgets carry consecutive ids, with i choosing both the widget and the kind
        // of decoration. An entry may be null, which update() and draw() check for.
        mDecorationSprites[i] = GameKit::makeDecoration(widgetAs<Widget_Label>(W_FIRST_DECORATION + i), i);
    }
}

void Screen_MenuOverlay::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_RESUME: backKeyPressed(); break;
        case W_LIST: _leaveForList(); break;
        case W_TITLE_SCREEN:
            // The play screen goes with every other screen: its progress is
            // written first.
            _recordPlay();
            GameSettings::goTitleMenu(false, nullptr);
            MenuSupport::commitStandardFade();
            break;
        case W_NEXT: _nextLevel(); break;
        case W_LANGUAGE: _changeLanguage(); break;
        case W_MUSIC:
            MenuSupport::toggleMusic(MUSIC_GROUP);
            _updateAudioButtons();
            break;
        case W_SOUND:
            MenuSupport::toggleSound();
            _updateAudioButtons();
            break;
        default: break;
    }
}

void Screen_MenuOverlay::backKeyPressed()
{
    // Resume and the back key both end up here. The flag makes the exit happen once: a second
    // press before the screen has gone would pop a further screen.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    if (!mReloadFonts)
    {
        ScreenManager::popScreen(false);
        ScreenManager::commitScreenChanges();
    }
    else
    {
        // The play screen went with the language change: start the level
        // again, or go to the main menu when it cannot be found.
        std::string file;
        const bool found = PlayerDatabase::firstText("SELECT Filename FROM LevelInfo WHERE Name=?",
                                                     {GameSettings::currentLevelName}, file);
        // goPlayLevel() runs only if the query found a file name, thanks to the short circuit.
        // Either failure leads to the main menu, so the player is never left on an overlay with no
        // level beneath it.
        if (!found || !GameSettings::goPlayLevel(file, GameSettings::currentLevelChallengeID,
                                                 {static_cast<int>(GameSettings::currentStoryline)}))
        {
            GameSettings::goMainMenu(false);
            MenuSupport::commitStandardFade();
        }
    }
    // Takes back the ad that enter() asked for, on each of the paths above.
    sendMessage(MID_HideAd);
}

// Picks the list that belongs to the current level. For bonus levels the pack alone decides.
// Otherwise byChallenge matters: on a challenge level the list button passes true and gets
// ST_Challenges, while _nextLevel() passes false and gets ST_LevelSelect.
unsigned int Screen_MenuOverlay::_listScreen(bool byChallenge)
{
    const std::string& pack = GameSettings::currentLevelPackName;
    if (GameSettings::currentLevelIsBonus)
    {
        if (pack == "LP_BONUS_VEXLEY")
        {
            return ST_Challenges;
        }
        return isCollectionPack(pack) ? ST_Collectibles : ST_LevelSelect;
    }
    return byChallenge && GameSettings::currentLevelChallengeID >= 0 ? ST_Challenges : ST_LevelSelect;
}

void Screen_MenuOverlay::_recordPlay()
{
    // An overlay pushed after a language change has no play screen beneath it, and
    // _changeLanguage() has already recorded the play.
    if (mReloadFonts)
    {
        return;
    }
    if (PlayScreenControls* play = PlayScreenControls::find())
    {
        play->preloadLevel(true);
    }
}

void Screen_MenuOverlay::_leaveForList()
{
    // Has to come before popAllScreens(), as the record is made through the play screen.
    _recordPlay();
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(_listScreen(true));
    MenuSupport::commitStandardFade();
}

// Has three outcomes. After a language change GameSettings starts the next level itself; if the
// next level can be unlocked, the play screen beneath moves on and only the overlay is popped;
// otherwise the player lands on the level's list.
void Screen_MenuOverlay::_nextLevel()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    if (mReloadFonts)
    {
        if (!GameSettings::goNextLevel())
        {
            // Nothing started: the overlay stays usable.
            mLeaving = false;
        }
        return;
    }
    if (GameSettings::nextLevelUnlockable())
    {
        SoundManager::getInstancePtr()->stopMusic();
        if (PlayScreenControls* play = PlayScreenControls::find())
        {
            play->nextLevel(true, true);
        }
        ScreenManager::popScreen(false);
        // The pop is not committed here but in the next update(), which sees this flag.
        mCommitPending = true;
        sendMessage(MID_HideAd);
        return;
    }
    _recordPlay();
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(_listScreen(false));
    MenuSupport::commitStandardFade();
}

void Screen_MenuOverlay::_changeLanguage()
{
    // The play screen goes with every other screen: its progress is written
    // first.
    _recordPlay();
    // The language is switched before the new overlay is pushed, so the fonts that overlay reloads
    // are for the new language.
    GameSettings::nextLanguage();
    PropertyList properties;
    properties.setValueForKey("ReloadFonts", Property(1));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_MenuOverlay, properties);
    ScreenManager::commitScreenChanges();
}

void Screen_MenuOverlay::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
    for (Sprite* sprite : mDecorationSprites)
    {
        if (sprite != nullptr)
        {
            sprite->update(elapsedSeconds);
        }
    }
    if (mCommitPending)
    {
        // Cleared before the commit so that the fade is requested once and not again on later
        // frames.
        mCommitPending = false;
        MenuSupport::commitStandardFade();
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // Checked every frame, so music starts when the player switches it on and starts again when a
    // track ends.
    if (GameSettings::musicOn && !sound->isMusicPlaying())
    {
        sound->stopMusic();
        sound->setMusicVolume(1.0f);
        sound->playMusicFromGroup(MUSIC_GROUP, false);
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
    // Source colours are taken as already multiplied by their alpha, as on the main menu.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Sprite* sprite : mDecorationSprites)
    {
        if (sprite != nullptr)
        {
            sprite->draw(&mSpriteBatch);
        }
    }
    mWidgetMgr->drawAll(mSpriteBatch);
    mSpriteBatch.flush();
}

} // namespace Ondrel
