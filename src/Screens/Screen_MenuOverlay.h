#pragma once

#include "Screens/OndrelScreen.h"

#include <array>

namespace Kestovar
{
class Sprite;
}

namespace Ondrel
{

// The pause menu of a level in play (screen 6), pushed over the play screen.
// It shows the level's title, resume, leave for the level list (or the
// challenges or collection screen, by level kind), leave for the title
// screen and skip to the next level, the music and sound switches, the
// language button and, on challenge levels, the challenge; eleven looping
// sprites take the place of its layout's decoration placeholders. While it is
// up it keeps the pause music playing; it stops the music when it goes.
//
// After a language change the overlay replaces every screen with a new
// overlay ("ReloadFonts" = 1): the play screen is gone, and resume starts the
// level again.
class Screen_MenuOverlay : public OndrelScreen
{
public:
    static constexpr int DECORATION_COUNT = 11;
    // Music group of the pause music.
    static constexpr int MUSIC_GROUP = 1;

    Screen_MenuOverlay();
    ~Screen_MenuOverlay() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // Resume.
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Read access for tests.
    bool reloadsFonts() const { return mReloadFonts; }
    const Kestovar::Sprite* decoration(int slot) const { return mDecorationSprites[slot]; }

private:
    // Widgets of the layout ("SN_PauseMenu.xml").
    static constexpr int W_RESUME = 0;
    static constexpr int W_LIST = 1;
    static constexpr int W_TITLE_SCREEN = 2;
    static constexpr int W_NEXT = 3;
    static constexpr int W_LEVEL_TITLE = 4;
    static constexpr int W_CHALLENGE = 5;
    static constexpr int W_LANGUAGE = 30;
    static constexpr int W_MUSIC = 40;
    static constexpr int W_SOUND = 41;
    static constexpr int W_FIRST_DECORATION = 70;

    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _updateAudioButtons();
    void _setTitle();
    void _arrangeButtons();
    void _showChallenge();
    void _buildDecorations();

    void _leaveForList();
    void _nextLevel();
    void _changeLanguage();
    // The screen that lists the current level's kind: challenges (24),
    // collectibles (14) or the level select (2).
    static unsigned int _listScreen(bool byChallenge);
    // Commits the play screen's progress, when the play screen is there.
    void _recordPlay();

    std::array<Kestovar::Sprite*, DECORATION_COUNT> mDecorationSprites{};
    bool mCommitPending = false;
    bool mReloadFonts = false;
};

} // namespace Ondrel
