#pragma once

#include "Screens/OndrelScreen.h"

#include "Messages/MessageReceiver.h"
#include "Text/Language.h"

namespace Kestovar
{
class Widget_Toggle;
}

namespace Zorrit
{

// The sibling game's settings page (screen 525): switches for sound, music,
// voice and subtitles, the language button, and the ways to the profile page
// and the credits. Each switch is kept in the shared Settings rows of the main
// game's database (AudioOn, MusicOn, VoiceOn, SubtitlesOn), which the main
// menu reads at start. The pause overlay shares the switch handling.
//
// Layout "/Zorrit/Data/SN_Settings.xml": 100 back, 110 to 113 the switches
// with their state labels 310 to 313, 120 the language, 121 the profile page,
// 122 the credits.
class Screen_Settings : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_Settings.xml";
    static constexpr int W_BACK = 100;
    static constexpr int W_SOUND = 110;
    static constexpr int W_MUSIC = 111;
    static constexpr int W_VOICE = 112;
    static constexpr int W_SUBTITLES = 113;
    static constexpr int W_LANGUAGE = 120;
    static constexpr int W_PROFILE = 121;
    static constexpr int W_CREDITS = 122;
    // A switch's state label is its id + 200.
    static constexpr int LABEL_OFFSET = 200;
    static constexpr int SOUND_CONFIRM = 10;
    static constexpr int MUSIC_MENU = 0;
    static constexpr float LANGUAGE_FADE = 0.325f;

    Screen_Settings();
    ~Screen_Settings() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // "ReloadFonts": the fonts of the current language are loaded first.
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The switches 110 to 113 of any page: flips the one pressed, keeps its
    // row, sends the analytics event and shows the new state. True for those
    // ids, false (nothing done) for every other id. With `playMusic` false
    // switching the music on sets its volume only.
    static bool _handleAudioToggles(int widgetId, const Kestovar::Widget::WidgetActionRet& result,
                                    Kestovar::Widget* widget, Kestovar::WidgetManager* manager, bool playMusic);
    // Each switch present shows the stored state, with its label.
    static void _updateAudioButtons(Kestovar::WidgetManager* manager);
    // "ON" (right-aligned) or "OFF" (left-aligned) on the label, when there is one.
    static void _updateToggleLabel(Kestovar::WidgetManager* manager, Kestovar::Widget_Toggle* toggle, int labelId);

    float getTimeOnPage() const { return mTimeOnPage; }
    Kestovar::Language getStartingLanguage() const { return mStartingLanguage; }

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _changeLanguage();

    float mTimeOnPage = 0.0f;
    Kestovar::Language mStartingLanguage = Kestovar::ENGLISH_NTSC;
};

} // namespace Zorrit
