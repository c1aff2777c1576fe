#pragma once

#include "Screens/OndrelScreen.h"

#include <memory>

namespace Kestovar
{
class ComicStrip;
}

namespace Ondrel
{

// The intro comic (screen 12): eight panels cut from six pictures
// ("/Textures/Cutscene-0.png", a double-height one, to "-5.png"), each viewed
// by a camera that pans or zooms across it, advanced by the strip's own
// timing or by a new finger. The panel geometry comes from the screen size
// at construction. When the last panel is done, or a finger arrives that can
// no longer advance (during a transition or after the last panel), the comic
// ends once: the stack is replaced by the level select through a one-second
// fade through white. Back pops only this screen. The panels and then the
// widgets are drawn in layer 1, so that the comic covers any screen under it.
//
// Widgets of "/Data/SN_ComicStrip.xml": 0 the finger catcher over the
// screen, 1 the button that starts the comic again.
class Screen_ComicStrip : public OndrelScreen
{
public:
    static constexpr float END_FADE_SECONDS = 1.0f;

    Screen_ComicStrip();
    ~Screen_ComicStrip() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override { (void)properties; }
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Replaces the stack with the level select, fading through white; once.
    void endStrip();

    // Read access for tests.
    Kestovar::ComicStrip& getStrip() { return *mStrip; }
    bool hasEnded() const { return mEnded; }

private:
    void _buildUI();
    void _commitWhiteFade();

    std::unique_ptr<Kestovar::ComicStrip> mStrip;
    bool mEnded = false;
};

} // namespace Ondrel
