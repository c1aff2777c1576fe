/*
 * Offers helpers for moving between screens with the standard fade, reporting page views and ad
 * wishes, fitting label text, switching audio and dressing buttons. The functions keep no state of
 * their own. For audio the sound manager's volume decides what is on; the toggles change it first,
 * then bring the GameSettings flag and the Settings table into line. showAudioState reads the
 * volume again, so it has to run after a toggle for the buttons to show the new state.
 */
#include "Screens/MenuSupport.h"

#include "GameKit/ScreenKit.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/OndrelScreen.h"
#include "Screens/PlatformMessages.h"
#include "Screens/Screen_Dialogue.h"
#include "World/GameConstants.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"

namespace Ondrel::MenuSupport
{

using namespace Kestovar;

namespace
{

constexpr int SOUND_CONFIRM = 10;

// An UPDATE changes existing rows only, so without a row of this name in Settings the choice isn't
// stored.
void writeSwitch(const char* name, bool on)
{
    PlayerDatabase::execute("UPDATE Settings SET Value=? WHERE Name=?", {on ? 1 : 0, name});
}

} // namespace

const AudioButtonTextures STANDARD_AUDIO_BUTTONS = {"/Textures/button_sfx_on.png", "/Textures/button_sfxoff.png",
                                                    "/Textures/button_music_on.png", "/Textures/button_music_off.png"};

void commitStandardFade()
{
    PropertyList fade;
    fade.setValueForKey(Transition::tk_pauseLength, Property(OndrelConstants::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH,
                                       fade);
}

void sendPageView(const std::string& location)
{
    PropertyList event;
    event.setValueForKey("Event", Property("page_view"));
    event.setValueForKey("location", Property(location));
    OndrelScreen::sendMessage(MID_AnalyticsEvent, event);
}

void sendShowAd(int screenId)
{
    PropertyList wish;
    wish.setValueForKey("ScreenName", Property(screenId));
    OndrelScreen::sendMessage(MID_ShowAd, wish);
}

float labelTextScale()
{
    return GameKit::labelTextScale(OndrelConstants::DESIRED_TEXT_LINE_HEIGHT);
}

void wrapLabel(Widget_Label* label, const std::string& text, float width, float scale)
{
    GameKit::wrapLabel(label, text, width, scale);
}

// Volume 0 counts as off and anything else as on: at 0.3 a toggle switches the music off, and the
// next one brings it back at 1.0, not 0.3.
void toggleMusic(int musicGroup)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    const bool on = sound->getMusicVolume() == 0.0f;
    if (on)
    {
        // The volume is raised before the music starts, so the track doesn't begin at volume 0.
        sound->setMusicVolume(1.0f);
        GameSettings::musicOn = true;
        sound->playMusicFromGroup(musicGroup, false);
    }
    else
    {
        sound->setMusicVolume(0.0f);
        GameSettings::musicOn = false;
        if (sound->isMusicPlaying())
        {
            sound->stopMusic();
        }
    }
    writeSwitch("MusicOn", on);
}

void toggleSound()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    const bool on = sound->getSoundVolume() == 0.0f;
    if (on)
    {
        sound->setSoundVolume(1.0f);
        GameSettings::soundOn = true;
        // The confirming sound comes after the volume is set, or it would play at 0. Switching off
        // plays none.
        sound->playSoundFromGroup(SOUND_CONFIRM, 1.0f, 1.0f);
    }
    else
    {
        sound->setSoundVolume(0.0f);
        GameSettings::soundOn = false;
    }
    writeSwitch("AudioOn", on);
}

void showAudioState(Widget_PushButton* music, Widget_PushButton* sound, const AudioButtonTextures& textures)
{
    const SoundManager* manager = SoundManager::getInstancePtr();
    setButtonTexture(sound, manager->getSoundVolume() != 0.0f ? textures.soundOn : textures.soundOff);
    setButtonTexture(music, manager->getMusicVolume() != 0.0f ? textures.musicOn : textures.musicOff);
}

void setButtonTexture(Widget_PushButton* button, const std::string& path)
{
    setButtonTextures(button, path, path);
}

// A null button is ignored before any texture is requested, so showAudioState can be used on a
// layout that lacks one of its buttons. The tile is applied after each of the two textures.
void setButtonTextures(Widget_PushButton* button, const std::string& normal, const std::string& pressed)
{
    if (button == nullptr)
    {
        return;
    }
    TextureManager* textures = TextureManager::getManager();
    button->setNormalTexture(textures->getTexture(normal, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
    button->_applyTile();
    button->setHilightTexture(
        textures->getTexture(pressed, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
    button->_applyTile();
}

void setButtonCaption(Widget_PushButton* button, const std::string& text)
{
    if (button == nullptr)
    {
        return;
    }
    // The font is resized after the new text is in place, so that it is fitted to this caption and
    // not the previous one.
    button->mText = text;
    button->_resizeFont();
}

} // namespace Ondrel::MenuSupport
