#pragma once

#include "Screens/OndrelScreen.h"

#include <vector>

namespace Kestovar
{
class Widget_Label;
class Widget_NumberSpinner;
} // namespace Kestovar

namespace Ondrel
{

// The age gate (screen 35), pushed over the title screen while no age is
// stored. The player picks an age on a number wheel and presses continue:
// the age is stored, the title screen hears of it (message 130), and the age
// page slides out for a notice page; a second continue closes the popup. The
// pages slide along an ease curve in four phases of 0.5 s:
//   0  frame and age page come in from below; wait for continue
//   1  age page leaves upward; the notice page is made visible
//   2  notice page comes in from above; wait for continue
//   3  frame and notice page leave downward; the popup pops itself
// A popup whose layout cannot be built closes itself at once, so that the
// boot behind it never waits for a gate nobody can answer.
class Screen_AgeSelectPopup : public OndrelScreen
{
public:
    static constexpr float PHASE_LENGTH = 0.5f;
    // Layout widgets.
    enum WidgetIds
    {
        W_CONTINUE = 0,
        W_BACKDROP = 10,
        W_WHEEL_PLACE = 50,
        W_WHEEL = 51,
        W_AGE = 120,
        W_NOTICE_SCALE = 200,
        W_NOTICE = 210,
    };
    // The wheel's tick while it turns.
    static constexpr int SOUND_WHEEL = 142;

    struct WidgetData
    {
        Kestovar::Widget* mWidget = nullptr;
        Kestovar::Vector2 mHomePosition;
    };

    Screen_AgeSelectPopup();
    ~Screen_AgeSelectPopup() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override { (void)properties; }
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    int getPhase() const { return mPhase; }
    float getPhaseTimer() const { return mPhaseTimer; }
    Kestovar::Widget_NumberSpinner* getSpinner() const { return mSpinner; }
    Kestovar::Widget_Label* getAgeLabel() const { return mAgeLabel; }

private:
    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void onContinueButton();
    void createWheel(Kestovar::Widget* place);
    void collectGroup(int from, int to, std::vector<WidgetData>& group);
    void setUpNotice();
    void lerpWidget(WidgetData& entry, float e);
    void giveUp(const char* reason);

    Kestovar::Widget_NumberSpinner* mSpinner = nullptr;
    Kestovar::Widget_Label* mAgeLabel = nullptr;
    Kestovar::SharedPtr<Kestovar::Curve> mEaseCurve;
    float mPhaseTimer = -1.0f;
    int mPhase = 0;
    std::vector<WidgetData> mFrameWidgets;
    std::vector<WidgetData> mAgePageWidgets;
    std::vector<WidgetData> mNoticePageWidgets;
    int mLastSpinnerValue = 0;
};

} // namespace Ondrel
