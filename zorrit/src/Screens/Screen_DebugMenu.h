#pragma once

#include "Screens/OndrelScreen.h"

#include "Messages/MessageReceiver.h"

namespace Zorrit
{

// The developer panel (screen 505) that slides in over the world selection
// or the hub: a column of toggles naming changes to the player's progress,
// an apply button that makes the chosen changes and rebuilds the screens
// below, a next-language button, and the build and database version.
//
// Layout: 400 the panel group (every widget 401-500 moves with it), 410 its
// tiled background, toggles 420-430 with their labels 440-450, 460 apply,
// 461 back, 470 next language, 500 the version label.
class Screen_DebugMenu : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_DebugMenu.xml";
    static constexpr float SLIDE_SECONDS = 0.25f;

    enum WidgetId : int
    {
        W_PANEL = 400,
        W_BACKGROUND = 410,
        W_RESET = 420,
        W_UNLOCK_LEVELS = 421,
        W_THREE_STARS = 422,
        W_UNLOCK_COLLECTIBLES = 423,
        W_UNLOCK_ACHIEVEMENTS = 424,
        W_FINGER_DOT = 425,
        W_FINISH_BONUS = 426,
        W_FIRST_TOGGLE = 420,
        W_FIRST_LABEL = 440,
        W_APPLY = 460,
        W_BACK = 461,
        W_NEXT_LANGUAGE = 470,
        W_VERSION = 500,
    };
    static constexpr int TOGGLE_SLOTS = 11;

    Screen_DebugMenu();
    ~Screen_DebugMenu() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The slide's ease for a timer value: 0.5 - 0.5 cos(pi min(1, 4|t|)).
    static float slideEase(float timer);

    float getSlideTimer() const { return mSlide; }
    bool isOpen() const { return mSlide == 0.0f; }

private:
    void _finishedLoadingWidgets(void* data);
    void _apply();
    bool _isOn(int toggle) const;
    // The panel's full slide: (screen width - panel width, -panel height).
    Kestovar::Vector2 _slideVector() const;

    float mSlide = SLIDE_SECONDS;
    // Back was pressed while the panel opened: it closes once open.
    bool mCloseWhenOpen = false;
};

} // namespace Zorrit
