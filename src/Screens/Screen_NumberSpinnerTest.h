#pragma once

#include "Screens/OndrelScreen.h"

namespace Kestovar
{
class Widget_Label;
class Widget_NumberSpinner;
} // namespace Kestovar

namespace Ondrel
{

// A developer screen (34) for the number-spinner widget: one spinner in the
// middle of the screen and a label (widget 2) that shows the value it
// settles on. Widget 0 leaves.
class Screen_NumberSpinnerTest : public OndrelScreen
{
public:
    Screen_NumberSpinnerTest();

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    Kestovar::Widget_NumberSpinner* getSpinner() const { return mSpinner; }
    Kestovar::Widget_Label* getValueLabel() const { return mValueLabel; }

private:
    // Widgets of the layout ("SN_NumberSpinnerTest.xml").
    static constexpr int W_BACK = 0;
    static constexpr int W_SPINNER = 1;
    static constexpr int W_VALUE = 2;

    void _finishedLoadingWidgets(void* data);

    Kestovar::Widget_Label* mValueLabel = nullptr;
    Kestovar::Widget_NumberSpinner* mSpinner = nullptr;
};

} // namespace Ondrel
