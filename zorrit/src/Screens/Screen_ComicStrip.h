#pragma once

#include "Screens/OndrelScreen.h"

#include <memory>

namespace Kestovar
{
class ComicStrip;
}

namespace Zorrit
{

// The sibling game's intro comic (screen 507): the eight panels of the intro
// comic over "/Zorrit/Textures/Cutscene-0.png" to "-5.png", advanced by the
// strip's own timing or by each finger that lands. When the last panel is
// done, or a finger lands that can no longer advance the strip (during a
// transition between panels, or after the last), the screen goes to the
// level select, once. Back pops only this screen.
//
// Widgets of "/Zorrit/Data/SN_ComicStrip.xml": 0 the finger catcher over the
// screen, 1 the button that starts the comic again.
class Screen_ComicStrip : public OndrelScreen
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_ComicStrip.xml";
    static constexpr const char* PICTURES = "/Zorrit/Textures/";
    static constexpr int W_FINGERS = 0;
    static constexpr int W_RESTART = 1;

    Screen_ComicStrip();
    ~Screen_ComicStrip() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override { (void)properties; }
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Read access for tests.
    Kestovar::ComicStrip& getStrip() { return *mStrip; }
    bool isLeaving() const { return mLeave; }

private:
    // Goes to the level select, once.
    void _leave();

    std::unique_ptr<Kestovar::ComicStrip> mStrip;
    bool mLeave = false;
};

} // namespace Zorrit
