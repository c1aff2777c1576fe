/*
 * Runs a settings page whose switches act at once: a press arrives in handleEvent, changes a
 * volume or a GameSettings flag, then passes through keep, which sends the event, writes the row
 * and redraws the switches. The switch methods are static and take the widget manager as a
 * parameter, so they need no instance of this page. enter starts the layout load, and
 * _finishedLoadingWidgets fills in the widgets once it has succeeded. A language change swaps the
 * page for itself, with a property that makes the fonts load again.
 */
#include "Screens/Screen_Settings.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/PlayerRows.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The globe icon of the game's fonts (U+2708).
const char* const kGlobe = "\xE2\x9C\x88 ";

// Broadcasts one analytics event with fixed event, context and action values; only the type
// differs from call to call, for example "music_off" or "language".
void sendChange(const std::string& type)
{
    Message message(GameSettings::MESSAGE_CATEGORY, MID_AnalyticsEvent);
    message.mProperties.setValueForKey("Event", Property("game_action"));
    message.mProperties.setValueForKey("context", Property("settings"));
    message.mProperties.setValueForKey("action", Property("change"));
    message.mProperties.setValueForKey("type", Property(type));
    BroadcastManager::getInstancePtr()->messageTx(message);
}

// The switch's row, the event and the state shown again.
void keep(const char* row, bool on, const char* event, WidgetManager* manager)
{
    // The row is stored as 1 or 0. The redraw comes last and reads volumes and GameSettings flags,
    // not the row, so callers must have changed those before they call keep.
    sendChange(event);
    GameKit::PlayerRows::writeSetting(SiblingDatabase::SHARED_SETTINGS_KEY, row, on ? 1 : 0);
    Screen_Settings::_updateAudioButtons(manager);
}

} // namespace

Screen_Settings::Screen_Settings() : OndrelScreen(SID_Settings), MessageReceiver(16) {}

Screen_Settings::~Screen_Settings() = default;

void Screen_Settings::loadPropertyList(const PropertyList& properties)
{
    // Only the presence of the key counts; its value is not read.
    if (properties.keyExists("ReloadFonts"))
    {
        GameSettings::reloadGameFonts();
    }
}

void Screen_Settings::enter()
{
    // The time on the page starts again with every entry, so getTimeOnPage covers the current
    // visit only.
    mTimeOnPage = 0.0f;
    _buildUI();
    Message ad(GameSettings::MESSAGE_CATEGORY, MID_ShowAds);
    ad.mProperties.setValueForKey("ScreenName", Property(static_cast<int>(SID_Settings)));
    BroadcastManager::getInstancePtr()->messageTx(ad);
}

void Screen_Settings::exit() {}

void Screen_Settings::_buildUI()
{
    loadLayout(LAYOUT, &Screen_Settings::_finishedLoadingWidgets);
}

void Screen_Settings::_finishedLoadingWidgets(void* data)
{
    BroadcastManager::getInstancePtr()->messageTx(Message(GameSettings::MESSAGE_CATEGORY, MID_QueryDevLogin));
    // The callback gets a pointer to a success flag. Without one, or with false, no widget is
    // touched and the starting language keeps its earlier value.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    _updateAudioButtons(mWidgetMgr);
    if (auto* language = widgetAs<Widget_PushButton>(W_LANGUAGE))
    {
        // The button shows the name of the current language, looked up in that language's own
        // texts. The font is fitted after the text is set, since the names differ in length.
        language->mText = kGlobe + TextManager::getString("LANGUAGE_NAME");
        language->_resizeFont();
    }
    // Comes after the language name is in place, so that this text is part of the common scale
    // too.
    ScreenSettings::setTextToSmallestScale(mWidgetMgr, 0, mWidgetMgr->mHighestWidgetId, 1);
    // Remembered for _changeLanguage, which compares the newly chosen language with it.
    mStartingLanguage = TextManager::mCurrentLanguage;
}

void Screen_Settings::update(float elapsedSeconds, bool)
{
    mTimeOnPage += elapsedSeconds;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_Settings::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

void Screen_Settings::backKeyPressed()
{
    // The back key and the back button both end up here; the flag lets only the first of them ask
    // for the main menu.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenSettings::goMainMenu(false);
}

bool Screen_Settings::messageRx(const Message&)
{
    return false;
}

void Screen_Settings::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    // The name stays "unknown_widget_name" for the switches and for ids nobody handles, which is
    // how the end of this method tells them from the buttons.
    std::string event = "unknown_widget_name";
    switch (widgetId)
    {
        case W_BACK:
            event = "back_button";
            backKeyPressed();
            break;
        case W_LANGUAGE:
            event = "language";
            _changeLanguage();
            break;
        case W_PROFILE:
            event = "profile";
            ScreenSettings::goSettingsProfile(true);
            break;
        case W_CREDITS:
            event = "credits";
            ScreenSettings::goCredits(true);
            break;
        // The result is not needed: a switch sends its own event through keep, with its new state
        // in the name.
        default: _handleAudioToggles(widgetId, result, widget, mWidgetMgr, true); break;
    }
    // Sending here for a switch as well would count one press twice. The back button sends no
    // event.
    if (event != "back_button" && event != "unknown_widget_name")
    {
        sendChange(event);
    }
}

void Screen_Settings::_changeLanguage()
{
    // The language has to change before the swap, because the page that comes up loads its fonts
    // and texts for whatever language is current then.
    GameSettings::nextLanguage();
    PropertyList properties;
    properties.setValueForKey("ReloadFonts", Property(1));
    ScreenManager::swapScreen(SID_Settings, properties);
    ScreenManager::commitScreenChanges(ScreenSettings::TRANSITION_FADE, LANGUAGE_FADE);
    const Language now = TextManager::mCurrentLanguage;
    // True only for a language that is neither English (NTSC) nor the one the page started with.
    // Stepping on from the starting language to a third one sets it; stepping round to the
    // starting language clears it again.
    GameSettings::checkForOrvexVO = !(now == ENGLISH_NTSC || now == mStartingLanguage);
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "\n[Screen_Settings] Current Lang:%s\n",
                             TextManager::getISOCodeForCurrentLanguage().c_str());
}

// Each case works out the new state from the present one, applies it, sets the flag and calls keep
// last. The toggle's own mOn is not consulted; keep overwrites it with the result.
bool Screen_Settings::_handleAudioToggles(int widgetId, const Widget::WidgetActionRet&, Widget*, WidgetManager* manager,
                                          bool playMusic)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    switch (widgetId)
    {
        case W_SOUND: {
            // A volume of exactly zero counts as off, so the press turns it on; any other volume
            // counts as on and drops to zero.
            const bool on = sound->getSoundVolume() == 0.0f;
            // The effects volume carries the voice volume with it.
            sound->setSoundVolume(on ? ZC::SFX_VOL : 0.0f);
            // Played after the volume change, so switching on is confirmed at the new volume,
            // while switching off sets the volume to zero first.
            sound->playSoundFromGroup(SOUND_CONFIRM, 1.0f, 1.0f);
            GameSettings::soundOn = on;
            keep("AudioOn", on, on ? "audio_on" : "audio_off", manager);
            return true;
        }
        case W_MUSIC: {
            const bool on = sound->getMusicVolume() == 0.0f;
            if (on)
            {
                sound->setMusicVolume(ZC::MUSIC_VOL);
                if (playMusic)
                {
                    sound->playMusicFromGroup(MUSIC_MENU, false);
                }
            }
            else
            {
                sound->setMusicVolume(0.0f);
                // Switching off also stops the track instead of leaving it running at zero volume;
                // switching on therefore has to start one again where music is wanted.
                if (sound->isMusicPlaying())
                {
                    sound->stopMusic();
                }
            }
            GameSettings::musicOn = on;
            keep("MusicOn", on, on ? "music_on" : "music_off", manager);
            return true;
        }
        case W_VOICE: {
            const bool on = sound->getVoiceVolume() == 0.0f;
            sound->setVoiceVolume(on ? ZC::VOICE_VOL : 0.0f);
            GameSettings::voiceOn = on;
            // The level pack index goes back to 0 only when no game screen exists, so turning the
            // voice on during a game leaves the index alone.
            if (on && ScreenManager::getScreenWithName(SID_Game) == nullptr)
            {
                GameSettings::currentLevelPackIndex = 0;
            }
            keep("VoiceOn", on, on ? "voice_on" : "voice_off", manager);
            return true;
        }
        case W_SUBTITLES: {
            const bool on = !GameSettings::subtitlesOn;
            GameSettings::subtitlesOn = on;
            // The notice appears on switching on only, as a subtitle itself, for 2 seconds.
            if (on)
            {
                NotificationSingleton::getInstancePtr()->showSubtitle(TextManager::getString("SUBTITLES_ON"), 2.0f,
                                                                      Color::Black);
            }
            keep("SubtitlesOn", on, on ? "subtitles_on" : "subtitles_off", manager);
            return true;
        }
        default: return false;
    }
}

// Sets every switch, not just the pressed one, because one press can alter another's state: the
// voice volume follows the effects volume. A missing manager is accepted and does nothing.
void Screen_Settings::_updateAudioButtons(WidgetManager* manager)
{
    if (manager == nullptr)
    {
        return;
    }
    const SoundManager* sound = SoundManager::getInstancePtr();
    // Sound and voice are judged by their actual volume, music and subtitles by their flags.
    const struct
    {
        int id;
        bool on;
    } switches[] = {
        {W_SOUND, sound->getSoundVolume() > 0.0f},
        {W_MUSIC, GameSettings::musicOn},
        {W_VOICE, sound->getVoiceVolume() > 0.0f},
        {W_SUBTITLES, GameSettings::subtitlesOn},
    };
    for (const auto& s : switches)
    {
        // A page may hold only some of the switches; an id that is missing or is no toggle is
        // skipped.
        if (auto* toggle = dynamic_cast<Widget_Toggle*>(manager->getWidget(s.id)))
        {
            toggle->mOn = s.on;
            _updateToggleLabel(manager, toggle, s.id + LABEL_OFFSET);
        }
    }
}

// Takes the state from the toggle's mOn, so callers set that first. A missing manager, label or
// toggle leaves everything as it was.
void Screen_Settings::_updateToggleLabel(WidgetManager* manager, Widget_Toggle* toggle, int labelId)
{
    auto* label = manager != nullptr ? dynamic_cast<Widget_Label*>(manager->getWidget(labelId)) : nullptr;
    if (label == nullptr || toggle == nullptr)
    {
        return;
    }
    label->setText(TextManager::getString(toggle->mOn ? "ON" : "OFF"));
    label->mHAlign = toggle->mOn ? Widget_Label::HA_RIGHT : Widget_Label::HA_LEFT;
    // The text's corner depends on both the text and its alignment, so it is worked out after both
    // are set.
    label->_setTextTopLeft();
}

} // namespace Zorrit
