#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/TapOrder.h"

#include "Messages/MessageReceiver.h"

#include <map>
#include <utility>
#include <vector>

namespace Kestovar
{
class Curve;
class Widget;
} // namespace Kestovar

namespace Zorrit
{

// The animated backdrop under every settings page (screen 526): it starts the
// menu music when none plays and scrolls its tiled label 10; layer 1 is
// drawn multiplying what lies below.
class Screen_SettingsBackground : public OndrelScreen
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_SettingsBackground.xml";
    static constexpr int W_TILES = 10;

    Screen_SettingsBackground();
    ~Screen_SettingsBackground() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override { mLeaving = true; }
    void handleEvent(int, const Kestovar::Widget::WidgetActionRet&, Kestovar::Widget*) override {}

private:
    void _finishedLoadingWidgets(void* data);

    float mTime = 0.0f;
};

// The profile page (screen 527): a column of rows, reset progress always,
// then the social-network and micro-blog accounts, cloud sync and social
// posts, each shown only when the shell reports its service. A log-out
// removes its rows over a second (they fade, then shrink) and the rows below
// close up.
class Screen_SettingsProfile : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_SettingsProfile.xml";
    static constexpr int W_BACK = 100;
    static constexpr int W_RESET = 110;
    static constexpr int W_SOCIAL = 120;
    static constexpr int W_BLOG = 125;
    static constexpr int W_CLOUD_ROW = 129;
    static constexpr int W_CLOUD = 130;
    static constexpr int W_CLOUD_STATE = 132;
    static constexpr int W_CLOUD_TEXT = 133;
    static constexpr int W_POSTS_ROW = 139;
    static constexpr int W_POSTS = 140;
    static constexpr int W_POSTS_STATE = 142;
    static constexpr int W_POSTS_TEXT = 143;
    static constexpr int W_UNUSED = 1000;
    static constexpr int W_DEV_LOGOUT = 1001;
    // Timers of a row: hidden, shown; above 0 while it is being removed.
    static constexpr float ROW_HIDDEN = -1.0f;
    static constexpr float ROW_SHOWN = 0.0f;
    static constexpr float ROW_REMOVING = 1.0f;

    Screen_SettingsProfile();
    ~Screen_SettingsProfile() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The rows in display order with their timers.
    const std::vector<std::pair<Kestovar::Widget*, float>>& getRows() const { return mRows; }
    float rowTimer(int id) const;

    // The fade (0-255) and the shrink scale of a row being removed, at that
    // timer (1 down to 0).
    static int removalFade(float timer);
    static float removalScale(float timer);

private:
    void _finishedLoadingWidgets(void* data);
    void _updateWidgetsUsingTimer(float dt);
    void _setRow(int id, float timer);
    void _send(int id, Kestovar::PropertyList properties = Kestovar::PropertyList());

    std::vector<std::pair<Kestovar::Widget*, float>> mRows;
    float mTime = 0.0f;
};

// The reset page (screen 528): three of its eleven buttons pressed in order
// (RESET_ORDER) open the question; yes asks the shell for the shipped
// progress (528) and resets the achievements; OK on the result stores the
// language and returns to the profile page three frames later.
class Screen_SettingsReset : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_SettingsReset.xml";
    static constexpr const char* CURVE = "/Zorrit/Curves/one_to_one_bounce_fade.xml";
    static constexpr int W_BACK = 100;
    static constexpr int W_FIRST_CODE = 110;
    static constexpr int W_LAST_CODE = 120;
    static constexpr int W_TEXT = 200;
    static constexpr int W_TEXT_2 = 201;
    static constexpr int RESET_ORDER[3] = {4, 7, 1};
    static constexpr int SOUND_TAP_GROUP = 10;
    static constexpr int SOUND_ERROR_GROUP = 12;
    static constexpr int SOUND_ERROR = 1;
    static constexpr int QUESTION_DIALOGUE = 0;
    static constexpr int RESULT_DIALOGUE = 1;
    static constexpr int LEAVE_FRAMES = 3;

    Screen_SettingsReset();
    ~Screen_SettingsReset() override;

    void enter() override;
    void exit() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    int getProgress() const { return mOrder.progress(); }
    int getLeaveCountdown() const { return mLeaveCountdown; }

private:
    void _finishedLoadingWidgets(void* data);
    void _curveLoaded(void* data);
    void _send(int id, Kestovar::PropertyList properties = Kestovar::PropertyList());
    void _dialogue(int type, const char* header, const char* body, int id);

    GameKit::TapOrder mOrder{RESET_ORDER};
    int mLeaveCountdown = -1;
    float mTime = 0.0f;
    Kestovar::SharedPtr<Kestovar::Curve> mCurve;
    bool mCurveLoaded = false;
    std::map<Kestovar::Widget*, float> mJiggles;
};

} // namespace Zorrit
