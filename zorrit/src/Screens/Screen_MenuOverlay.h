#pragma once

#include "Screens/OndrelScreen.h"

#include <array>
#include <string>

namespace Kestovar
{
class Sprite;
}

namespace Zorrit
{

class PlayScreenActions;

// The sibling game's pause overlay (screen 520), pushed over the play screen.
// It shows the level's title, a row of animated decorations and the audio
// switches, pauses the level's music and plays the menu music while music is
// on. Its buttons resume the level, open the level list, leave the sibling
// game, go on to the next level or open the collectibles.
//
// Layout "/Zorrit/Data/SN_PauseMenu.xml": 100 the title; 70 to 80 labels whose
// pictures name the decorations; 110 to 113 the audio switches; 500 resume,
// 501 level list, 502 leave, 503 next level, 504 collectibles.
class Screen_MenuOverlay : public OndrelScreen
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_PauseMenu.xml";
    static constexpr int W_TITLE = 100;
    static constexpr int W_FIRST_DECORATION = 70;
    static constexpr int DECORATION_COUNT = 11;
    static constexpr int W_RESUME = 500;
    static constexpr int W_LEVEL_LIST = 501;
    static constexpr int W_LEAVE = 502;
    static constexpr int W_NEXT_LEVEL = 503;
    static constexpr int W_COLLECTIBLES = 504;
    static constexpr int MUSIC_MENU = 0;

    Screen_MenuOverlay();
    ~Screen_MenuOverlay() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // "IsSecret" = 1 marks a secret level.
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // The title of the current level: the shorthand, ": " (" : " in French),
    // and the level's name (the file's bare name for a level named "NULL").
    static std::string levelTitle(bool secret);

    bool isSecret() const { return mSecret; }
    Kestovar::Sprite* getDecoration(int index) const { return mDecorations[static_cast<std::size_t>(index)]; }

private:
    void _finishedLoadingWidgets(void* data);
    static PlayScreenActions* playScreen();

    std::array<Kestovar::Sprite*, DECORATION_COUNT> mDecorations{};
    bool mSecret = false;
};

} // namespace Zorrit
