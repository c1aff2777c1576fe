/*
 * Starts a text notification, keeps its label across widget reloads and lets the close button end
 * it. goNotify has no effect until widgetsLoaded has found a label.
 */
#include "Screens/HDAssetsNotification.h"

#include "Graphics/GUI/Widget_Label.h"

namespace Zorrit
{

using namespace Kestovar;

void HDAssetsNotification::goNotify(const std::string& text, float duration)
{
    if (mTextLabel == nullptr)
    {
        // Leaving here keeps mState as it was, so a panel without a label never starts to enter.
        return;
    }
    mTextLabel->setText(text);
    mDuration = duration;
    mStartPos = mEnterBehavior.startPos;
    mWidgetManager.mGraph.getRoot()->setLocalPosition(mStartPos);
    mState = NS_ENTERING;
}

void HDAssetsNotification::widgetsLoaded()
{
    // The text label is widget 1, also after a reload destroyed the old one.
    if (auto* label = dynamic_cast<Widget_Label*>(mWidgetManager.getWidget(W_LABEL)))
    {
        mTextLabel = label;
        mLabelTextColor = label->mTextColor;
    }
}

void HDAssetsNotification::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == W_CLOSE)
    {
        goToNextState();
    }
}

} // namespace Zorrit
