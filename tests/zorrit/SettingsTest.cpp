// The sibling settings page on its shipped layout: the switches keep their
// rows and volumes, the language button swaps in a fresh page, the back key
// acts once, and a layout that does not load still asks its question.

#include "Screens/ZorritPlatformMessages.h"
#include "ZorritMenuFixture.h"

#include "Screens/Screen_Settings.h"
#include "World/ZC.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Sound/SoundManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_Settings;
namespace ZC = Zorrit::ZC;

namespace ZorritSettingsTest
{
namespace
{

// Drives the sibling settings page through its switches, language button and back key, and checks
// what each leaves in the sound volumes, settings rows, sent messages and widgets. The sound
// manager, the settings flags and the text manager's languages are shared state that outlives a
// page, so each case calls restart() and sets what it needs before acting. Sent messages are
// cleared just before the step whose messages are counted. The switches are pressed by calling the
// page's static handler, the language button by a tap.
class SettingsPage : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        // The texts differ from their keys in case, so a label still showing the key ON fails the
        // comparison with "On".
        addTexts("ON\tOn\nOFF\tOff\n");
    }
    bool isOn(int id) const
    {
        // A missing widget, or one of another type, gives null and reads as off.
        const auto* toggle = dynamic_cast<const Widget_Toggle*>(widgetOf(id));
        return toggle != nullptr && toggle->mOn;
    }
};

TEST_F(SettingsPage, SwitchesKeepTheirRowsAndVolumes)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->setVoiceVolume(ZC::VOICE_VOL);
    // Read back from the manager, so "voice on" expects whatever it reports for VOICE_VOL.
    const float voiceOn = sound->getVoiceVolume();
    // In "sound on", sound and voice start at 0 and both end at SFX_VOL, not VOICE_VOL, while
    // music stays at 0.5.
    const struct
    {
        const char* name;
        float sound, music, voice;
        bool musicOn, subtitlesOn;
        int widget;
        bool playMusic;
        // After the press.
        float soundAfter, musicAfter, voiceAfter;
        const char* row;
        const char* value;
        const char* event;
    } cases[] = {
        // Sound off takes the voice with it; voiceOn and its row stay.
        {"sound off", 1.0f, 0.5f, 1.0f, true, true, Screen_Settings::W_SOUND, true, 0.0f, 0.5f, 0.0f, "AudioOn", "0",
         "audio_off"},
        {"sound on", 0.0f, 0.5f, 0.0f, true, true, Screen_Settings::W_SOUND, true, ZC::SFX_VOL, 0.5f, ZC::SFX_VOL,
         "AudioOn", "1", "audio_on"},
        {"voice on", 1.0f, 0.5f, 0.0f, true, true, Screen_Settings::W_VOICE, true, 1.0f, 0.5f, voiceOn, "VoiceOn", "1",
         "voice_on"},
        {"voice off", 1.0f, 0.5f, 1.0f, true, true, Screen_Settings::W_VOICE, true, 1.0f, 0.5f, 0.0f, "VoiceOn", "0",
         "voice_off"},
        {"music off", 1.0f, 0.5f, 1.0f, true, true, Screen_Settings::W_MUSIC, true, 1.0f, 0.0f, 1.0f, "MusicOn", "0",
         "music_off"},
        // From the pause overlay: the volume only, no track started.
        {"music on without a track", 1.0f, 0.0f, 1.0f, false, true, Screen_Settings::W_MUSIC, false, 1.0f,
         ZC::MUSIC_VOL, 1.0f, "MusicOn", "1", "music_on"},
        {"subtitles off", 1.0f, 0.5f, 1.0f, true, true, Screen_Settings::W_SUBTITLES, true, 1.0f, 0.5f, 1.0f,
         "SubtitlesOn", "0", "subtitles_off"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        // A track still playing from before would upset the isMusicPlaying() check of the case
        // without a track.
        sound->stopMusic();
        sound->setSoundVolume(c.sound);
        sound->setVoiceVolume(c.voice);
        sound->setMusicVolume(c.music);
        GameSettings::musicOn = c.musicOn;
        GameSettings::subtitlesOn = c.subtitlesOn;
        // The flag is true even for "voice on", which starts at volume 0: the direction of a press
        // follows the volume, not this flag.
        GameSettings::voiceOn = true;
        // Only VoiceOn has a row at first, so the rows of the other switches must be written after
        // this.
        ASSERT_TRUE(mShared.exec("DELETE FROM Settings; INSERT INTO Settings VALUES ('VoiceOn', 1)"));
        auto* page = open<Screen_Settings>(Zorrit::SID_Settings);
        ASSERT_NE(page, nullptr);
        mMessages->sent.clear();

        Widget::WidgetActionRet result;
        EXPECT_TRUE(Screen_Settings::_handleAudioToggles(c.widget, result, widgetOf(c.widget), page->mWidgetManager,
                                                         c.playMusic));
        EXPECT_FLOAT_EQ(sound->getSoundVolume(), c.soundAfter);
        EXPECT_FLOAT_EQ(sound->getMusicVolume(), c.musicAfter);
        EXPECT_FLOAT_EQ(sound->getVoiceVolume(), c.voiceAfter);
        EXPECT_EQ(setting(c.row), c.value);
        const auto changes = mMessages->withId(Zorrit::MID_AnalyticsEvent);
        // Stops here on a wrong count, since the next lines index the first event.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].properties["type"].asString(), c.event);
        EXPECT_EQ(changes[0].properties["action"].asString(), "change");
        // The voice switch follows the sound, but the flag and row keep the player's own voice
        // choice.
        if (c.widget == Screen_Settings::W_SOUND)
        {
            EXPECT_TRUE(GameSettings::voiceOn);
            EXPECT_EQ(setting("VoiceOn"), "1");
            EXPECT_EQ(isOn(Screen_Settings::W_VOICE), c.voiceAfter > 0.0f);
        }
        if (!c.playMusic)
        {
            EXPECT_FALSE(sound->isMusicPlaying());
        }
        // The switch and its label show the new state.
        const bool on = std::string(c.value) == "1";
        EXPECT_EQ(isOn(c.widget), on);
        const auto* label = labelOf(c.widget + Screen_Settings::LABEL_OFFSET);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), on ? "On" : "Off");
        EXPECT_EQ(label->mHAlign, on ? Widget_Label::HA_RIGHT : Widget_Label::HA_LEFT);
    }
    // Other ids are not switches.
    Widget::WidgetActionRet result;
    // The widget and manager are null, so an unknown id must be refused before either is used.
    EXPECT_FALSE(Screen_Settings::_handleAudioToggles(Screen_Settings::W_BACK, result, nullptr, nullptr, true));
}

TEST_F(SettingsPage, TheLanguageButtonSwapsInAFreshPageInTheNextLanguage)
{
    const struct
    {
        Language from, to;
        bool checkVoices;
    } cases[] = {
        {ENGLISH_NTSC, FRENCH_NTSC, true},
        // From the last language the texts carry (the shipped table's five)
        // back to English.
        {SPANISH_NTSC, ENGLISH_NTSC, false},
    };
    for (const auto& c : cases)
    {
        restart();
        TextManager::mTableLanguages = {ENGLISH_NTSC, FRENCH_NTSC, ITALIAN, GERMAN, SPANISH_NTSC};
        TextManager::mCurrentLanguage = c.from;
        auto* page = open<Screen_Settings>(Zorrit::SID_Settings);
        ASSERT_NE(page, nullptr);
        // Starts as the opposite of the expected value, so only a change made by the tap can pass:
        // false to true for French, true to false for English.
        GameSettings::checkForOrvexVO = !c.checkVoices;
        tap(widgetOf(Screen_Settings::W_LANGUAGE));
        EXPECT_EQ(TextManager::mCurrentLanguage, c.to);
        EXPECT_EQ(GameSettings::checkForOrvexVO, c.checkVoices);
        // The swap needs time to finish before the top screen is read.
        run(0.5f);
        auto* fresh = dynamic_cast<Screen_Settings*>(top());
        ASSERT_NE(fresh, nullptr);
        // The old pointer is only compared, as its page may be gone by now.
        EXPECT_NE(fresh, page);
        EXPECT_EQ(fresh->getStartingLanguage(), c.to);
        // The fresh page replaces the old one instead of stacking on it.
        EXPECT_EQ(ScreenManager::mScreenStack.size(), 1u);
    }
    // The list is static and would carry over into later tests.
    TextManager::mTableLanguages.clear();
}

TEST_F(SettingsPage, TheBackKeyLeavesOnceAndAFailedLayoutStillAsks)
{
    open<Screen_Settings>(Zorrit::SID_Settings);
    mMessages->sent.clear();
    backKey();
    // The second press comes with no run() between, and must not send the message again.
    backKey();
    EXPECT_EQ(count(598), 1) << "back to the main menu ends the sibling game once";

    restart();
    mMessages->sent.clear();
    FileManager::getInstancePtr()->removeFileHandler(&mContent);
    auto* page = open<Screen_Settings>(Zorrit::SID_Settings);
    // Put back before the assertion, which would leave the test early if it failed.
    FileManager::getInstancePtr()->addFileHandler(40, &mContent);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(count(Zorrit::MID_QueryDevLogin), 1);
    // No switch exists, which confirms that the layout did not load.
    EXPECT_EQ(widgetOf(Screen_Settings::W_SOUND), nullptr);
}

} // namespace
} // namespace ZorritSettingsTest
