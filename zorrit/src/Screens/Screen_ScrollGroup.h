#pragma once

#include "Screens/OndrelScreen.h"

#include "Utilities/Color.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{
class Curve;
class Widget;
} // namespace Kestovar

namespace Zorrit
{

// The hand-over from a menu button to a full-screen tabbed list, and the base
// of those lists.
//
// Split mode (screen 524): the pressed button splits in two; a copy of it
// (widget 10, the first piece of the bottom bar 10-18) slides to the bottom
// edge, the top bar (20-28) to the top edge, and the panel (30) opens between
// them in the list's background colour. Near the end the list screen
// ("NextScreen") is pushed over this one; its back key closes both.
//
// List mode (any other id; the subclass loads its own layout): tab buttons
// 701 + i, one vertically scrolling page group 901 + i per tab inside its
// viewport 7001 + i, pulsing page arrows 801 + i and 851 + i, a tiled
// backdrop, a fade of every widget from id 100 up, button jiggles, and the
// bars of screen 524 drawn in front.
class Screen_ScrollGroup : public OndrelScreen
{
public:
    // A list screen's button row; the meaning of the fields belongs to the
    // list screen.
    struct ButtonInfo
    {
        ButtonInfo() = default;
        ButtonInfo(int buttonId, bool first, bool second, std::string a, std::string b, std::string c, std::string d)
            : id(buttonId), flag1(first), flag2(second), text1(std::move(a)), text2(std::move(b)), text3(std::move(c)),
              text4(std::move(d))
        {
        }
        int id = -1;
        bool flag1 = false;
        bool flag2 = false;
        std::string text1;
        std::string text2;
        std::string text3;
        std::string text4;
    };

    enum TransitionType : int
    {
        TT_TopBar = 0,
        TT_BottomBar = 1,
        TT_Panel = 2,
    };
    struct TransitionInfo
    {
        int type = TT_TopBar;
        Kestovar::Vector2 from;
        Kestovar::Vector2 to;
    };

    // The three stage values of a timer value (0 to 1 each).
    struct Stages
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
        float s3 = 0.0f;
    };

    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_ScrollGroup_Transition.xml";
    static constexpr const char* CURVE = "/Zorrit/Curves/one_to_one_bounce_fade.xml";
    static constexpr float SPLIT_TIME = 0.5f;
    static constexpr float FADE_TIME = 0.125f;

    // Split layout.
    static constexpr int W_PRESSED_COPY = 10;
    static constexpr int W_BOTTOM_LAST = 18;
    static constexpr int W_BOTTOM_EDGE = 16;
    static constexpr int W_TOP_FIRST = 20;
    static constexpr int W_TOP_LAST = 28;
    static constexpr int W_TOP_LEFT = 25;
    static constexpr int W_TOP_EDGE = 26;
    static constexpr int W_PANEL = 30;
    static constexpr int W_BORROWED_LAST = 31;

    // List layout.
    static constexpr int W_STRIP_ABOVE = 100;
    static constexpr int W_STRIP_BESIDE = 101;
    static constexpr int W_STRIP_BELOW = 102;
    static constexpr int W_OVERLAY_ABOVE = 105;
    static constexpr int W_OVERLAY_BELOW = 106;
    static constexpr int W_CANVAS = 200;
    static constexpr int W_BORDER_H_TOP = 210;
    static constexpr int W_BORDER_V_LEFT = 211;
    static constexpr int W_BORDER_H_BOTTOM = 212;
    static constexpr int W_BORDER_V_RIGHT = 213;
    static constexpr int W_CAP_TOP = 220;
    static constexpr int W_CAP_BOTTOM = 221;
    static constexpr int W_TAB_STYLE_SELECTED = 300;
    static constexpr int W_TAB_STYLE_OTHER = 301;
    static constexpr int W_TAB_TEMPLATE = 700;
    static constexpr int W_TAB_LABEL_TEMPLATE = 750;
    static constexpr int W_ARROW_UP_TEMPLATE = 800;
    static constexpr int W_ARROW_DOWN_TEMPLATE = 850;
    static constexpr int W_PAGE_TEMPLATE = 900;
    static constexpr int W_ITEM_SMALL = 1500;
    static constexpr int W_ITEM_LARGE = 5000;
    static constexpr int W_ARROW_COLOUR = 7100;
    static constexpr int W_VIEWPORT_BASE = 7000;

    // The stage values of a timer value: progress u is the timer while
    // opening and 0.5 - timer while closing; s1 = clamp((u - 0.375) x 8),
    // s2 = clamp((u - 0.125) x 4), s3 = clamp(u x 8).
    static Stages stagesAt(float timer, bool closing);
    // 0.5 - 0.5 cos(pi s).
    static float ease(float s);
    // The arrows' pulse at that time since entry: 0.5 at 0, period pi / 2.
    static float arrowPulse(float elapsed);

    explicit Screen_ScrollGroup(unsigned int screenId = 524);
    ~Screen_ScrollGroup() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;

    bool isSplitMode() const { return mSplitMode; }
    bool isClosing() const { return mClosing; }
    float getTimer() const { return mTimer; }
    int getSelectedTab() const { return mSelectedTab; }
    // The button that opened the group, while its screen is still the one
    // that was named; null otherwise.
    Kestovar::Widget* getPressedWidget() const;
    const std::map<Kestovar::Widget*, TransitionInfo>& getTransitions() const { return mTransitions; }
    Kestovar::Vector2 getSplitStartA() const { return mSplitStartA; }
    Kestovar::Vector2 getBottomTarget() const { return mBottomTarget; }
    Kestovar::Vector2 getTopTarget() const { return mTopTarget; }
    // List mode: screen 524's widgets 0 to 31 except the panel, while 524 is
    // the screen they were borrowed from.
    std::vector<Kestovar::Widget*> getBorrowedWidgets() const;

protected:
    // List mode, called by the subclass in this order once its layout has
    // loaded. In split mode _setupWidgets prepares the pieces instead.
    void _setupWidgets(int tabCount, Kestovar::Vector2& out);
    void _finalizeWidgets(int tabCount, const std::map<Kestovar::Widget*, int>& tabOf);
    void _readyTransition();
    void _updateTabs();

    std::map<int, ButtonInfo> mButtonInfo;
    int mSelectedTab = 0;
    // -1 turns _updateTabs off.
    int mTabCount = -1;
    std::vector<std::string> mTabTitles;
    Kestovar::Vector2 mTileSpeed;
    Kestovar::Color mArrowColor = Kestovar::Color::White;
    // Widget id -> seconds of squash left.
    std::map<int, float> mJiggles;
    Kestovar::SharedPtr<Kestovar::Curve> mCurve;
    bool mCurveLoaded = false;
    float mElapsed = 0.0f;

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _curveLoadCallback(void* data);
    void _setupSplit();
    void _setupList(int tabCount, Kestovar::Vector2& out);
    void _updateJiggles(float dt);
    void _updateArrows();
    void _navigate(float t0, float t1);
    void _moveBars(const Stages& a, const Stages& b);
    void _fadeColours(float f);
    // The result popup's draw and update flags and the play screen's drawing.
    static void _coverScreensBelow(bool covered);

    std::map<Kestovar::Widget*, TransitionInfo> mTransitions;
    std::map<Kestovar::Widget*, std::pair<Kestovar::Color, Kestovar::Color>> mColours;
    float mTimer = 0.0f;
    Kestovar::Vector2 mSplitStartA;
    Kestovar::Vector2 mSplitStartB;
    Kestovar::Vector2 mBottomTarget;
    Kestovar::Vector2 mTopTarget;
    Kestovar::Color mFadeColor{0, 0, 0, 255};
    bool mClosing = false;
    bool mSplitMode;
    int mNextScreen = -1;
    Kestovar::Color mBackgroundColor = Kestovar::Color::White;
    // Borrowed and pressed widgets are found again through their screen's
    // serial, so a screen that has gone leaves nothing dangling.
    std::vector<int> mBorrowedIds;
    unsigned int mBorrowedSerial = 0;
    int mPressedScreen = -1;
    int mPressedId = -1;
    unsigned int mPressedSerial = 0;
};

} // namespace Zorrit
