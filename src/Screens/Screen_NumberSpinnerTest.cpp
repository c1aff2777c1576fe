/*
 * Sets up a bench for trying out one number spinner. The layout supplies the label, while the
 * spinner is built in code once the layout has loaded and then reports its value through
 * handleEvent(), which copies it into the label.
 */
#include "Screens/Screen_NumberSpinnerTest.h"

#include "Drawing/Textures.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_NumberSpinner.h"
#include "Graphics/Textures/TextureManager.h"

#include <string>

namespace Ondrel
{

using namespace Kestovar;

Screen_NumberSpinnerTest::Screen_NumberSpinnerTest() : OndrelScreen(ST_NumberSpinnerTest) {}

void Screen_NumberSpinnerTest::enter()
{
    loadLayout("/Data/SN_NumberSpinnerTest.xml", &Screen_NumberSpinnerTest::_finishedLoadingWidgets);
}

void Screen_NumberSpinnerTest::_finishedLoadingWidgets(void* data)
{
    // On a failed load both widget pointers stay null, which is why handleEvent() tests the label
    // before writing to it.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    mValueLabel = widgetAs<Widget_Label>(W_VALUE);
    const Vector2 screen = ScreenCoord::sScreenSize;
    // Position and size are fractions of the screen: on 320 x 480 the spinner sits at (160, 240)
    // and measures 64 x 144.
    mSpinner = new Widget_NumberSpinner(W_SPINNER, screen * 0.5f, Vector2(screen.x * 0.2f, screen.y * 0.3f));
    mSpinner->mFrameTexture = texture("/Textures/spinner_frame.png");
    mSpinner->mCellTexture = texture("/Textures/spinner_cell.png");
    mSpinner->setPadding(0.03f, 0.01f);
    mWidgetMgr->addWidget(mSpinner, 0);
}

void Screen_NumberSpinnerTest::update(float elapsedSeconds, bool isTop)
{
    (void)isTop;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_NumberSpinnerTest::draw(int layer)
{
    if (layer != 0)
    {
        renderWidgets();
    }
}

void Screen_NumberSpinnerTest::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)widget;
    if (widgetId == W_SPINNER && mValueLabel != nullptr)
    {
        mValueLabel->setText(std::to_string(result.valInt1));
    }
    else if (widgetId == W_BACK)
    {
        backKeyPressed();
    }
}

void Screen_NumberSpinnerTest::backKeyPressed()
{
    // Makes repeated presses harmless, whether from the key or the back widget: closeScreen() is
    // called once.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    closeScreen();
}

} // namespace Ondrel
