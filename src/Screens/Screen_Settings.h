#pragma once

#include "Screens/SettingsPage.h"

namespace Ondrel
{

// The first settings page (screen 7): music and sound switches, the language
// button, the memory tier (which fluid textures the game uses), and the ways
// to the credits, to the profile page (a slide) and back to the title screen.
// Its two debug switches are hidden once the layout has loaded.
//
// Entered from the title menu and the credits without properties; rebuilt by
// its own language button ("ReloadFonts", "TileOffset"); entered back from the
// profile page with "TileOffset", "SkipIntro" = 0 and "ReverseIntro" = 1.
class Screen_Settings : public SettingsPage
{
public:
    // Music group of the menus.
    static constexpr int MUSIC_GROUP = 0;

    Screen_Settings();
    ~Screen_Settings() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // The memory tier that follows `tier` on the graphics button: 64 -> 128
    // -> 512 -> 64; any other tier goes to 64.
    static int nextMemoryTier(int tier);

private:
    // Widgets of the layout ("SN_Settings.xml").
    static constexpr int W_BACK = 10;
    static constexpr int W_MUSIC = 20;
    static constexpr int W_SOUND = 21;
    static constexpr int W_LANGUAGE = 22;
    static constexpr int W_PROFILE = 23;
    static constexpr int W_CREDITS = 24;
    static constexpr int W_GRAPHICS = 26;
    static constexpr int W_MARKETING = 27;
    static constexpr int W_DUCK_LOCK = 28;

    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _updateAudioButtons();
    void _updateGraphicsButtonText();
    void _cycleMemoryTier();
    void _changeLanguage();
    void _toggleMarketingMode();
    void _stepDuckLockMode();

    bool mSkipIntro = true;
};

} // namespace Ondrel
