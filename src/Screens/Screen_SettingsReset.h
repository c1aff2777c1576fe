#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/SettingsPage.h"

#include "GameKit/TapOrder.h"

#include <map>

namespace Ondrel
{

// The third settings page (screen 27): resets all progress. The player taps
// three buttons in a fixed order of four taps (RESET_ORDER); a yes/no
// dialogue then asks for confirmation. On yes the shell replaces both player
// databases by fresh copies of the shipped ones, the achievements' progress
// is reset and the social network logged out; a second dialogue reports the
// reset, and when the player closes it the language returns to the device's,
// the player's age from before the reset is kept, and the page slides back to
// the profile page, which reloads its fonts.
class Screen_SettingsReset : public SettingsPage, public Kestovar::MessageReceiver
{
public:
    // The order of taps, as indices of the buttons 30, 31 and 32.
    static constexpr int RESET_ORDER[4] = {1, 0, 1, 2};
    static constexpr const char* BOUNCE_CURVE = "/Curves/one_to_one_bounce_fade.xml";
    // Length of a tapped button's bounce.
    static constexpr float BOUNCE_LENGTH = 0.4f;

    Screen_SettingsReset();
    ~Screen_SettingsReset() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void regainedTop() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    // Acts on the answers of its own dialogues and reports every message not
    // handled.
    bool messageRx(const Kestovar::Message& message) override;

    // Read access for tests.
    int getCorrectTaps() const { return mOrder.progress(); }
    int getSavedAge() const { return mSavedAge; }
    const std::map<int, float>& getButtonBounce() const { return mButtonBounce; }

private:
    // Widgets of the layout ("SN_SettingsReset.xml").
    static constexpr int W_BACK = 10;
    static constexpr int W_TEXT = 20;
    static constexpr int W_SECOND_TEXT = 21;
    static constexpr int W_FIRST_BUTTON = 30;
    static constexpr int W_LAST_BUTTON = 32;

    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _wrapLabels();
    void _tap(int widgetId);
    void _reset();
    void _return();
    void _bounceButtons(float dt);

    bool mCurvesReady = false;
    int mCurvesLoaded = 0;
    bool mShowResetDone = false;
    GameKit::TapOrder mOrder{RESET_ORDER};
    bool mReloadFontsOnLeave = false;
    int mSavedAge;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;
    std::map<int, float> mButtonBounce;
};

} // namespace Ondrel
