#pragma once

#include "GameKit/ModalKit.h"
#include "Math/Curve.h"
#include "Screens/OndrelScreen.h"
#include "Utilities/Color.h"

#include <string>

namespace Kestovar
{
class Widget_Label;
}

namespace Zorrit
{

// The sibling game's one-message notice over the whole screen (512). It
// swings and grows in over 0.5 s, waits for its close button (200) or the
// back key, swings out over 0.5 s and pops itself. It sends no answer.
class Screen_FullScreenAlert : public OndrelScreen
{
public:
    static constexpr float ANIMATION_LENGTH = 0.5f;
    static constexpr const char* CURVE = "/Zorrit/Curves/ease_in_out.xml";
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_FullScreenAlert.xml";

    Screen_FullScreenAlert();
    ~Screen_FullScreenAlert() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Read access for the tests.
    float getTimer() const { return mClock.timer; }
    bool isClosing() const { return mClock.closing; }
    float getTextScale() const { return mTextScale; }
    Kestovar::Widget_Label* getLabel() const { return mLabel; }

private:
    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _animate(float p);

    Kestovar::Widget_Label* mLabel = nullptr;
    std::string mText;
    GameKit::ModalClock mClock;
    Kestovar::Color mBaseColor = Kestovar::Color::White;
    float mRestAngle = 0.0f;
    Kestovar::SharedPtr<Kestovar::Curve> mCurve;
    float mTextScale = 1.0f;
    bool mClosed = false;
};

} // namespace Zorrit
