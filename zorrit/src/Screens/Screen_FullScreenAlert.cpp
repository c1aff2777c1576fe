/*
 * Shows one message that animates in, waits and animates out. Loading is a chain: the curve first,
 * then the layout, and only then does the clock open. From there update steps the clock while this
 * is the top screen, and _animate turns its time into colours, angle and size. Closing only
 * reverses the clock; the screen is popped by update when the clock reports its end.
 */
#include "Screens/Screen_FullScreenAlert.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"

namespace Zorrit
{

using namespace Kestovar;

namespace
{
constexpr int W_MESSAGE = 100;
constexpr int W_CLOSE = 200;
// How far the message swings, radians.
constexpr float SWING = 0.3f;
} // namespace

Screen_FullScreenAlert::Screen_FullScreenAlert() : OndrelScreen(SID_FullScreenAlert)
{
    mShowsScreensBelow = true;
    mClock.length = ANIMATION_LENGTH;
}

Screen_FullScreenAlert::~Screen_FullScreenAlert() = default;

void Screen_FullScreenAlert::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("Text"))
    {
        mText = properties["Text"].asString();
    }
}

void Screen_FullScreenAlert::enter()
{
    requestCurve(&mCurve, CURVE, &Screen_FullScreenAlert::_curveLoadCallback);
}

void Screen_FullScreenAlert::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // An answer for another curve, or none at all, does not start the layout.
    if (params != nullptr && params->name == CURVE)
    {
        _buildUI();
    }
}

void Screen_FullScreenAlert::_buildUI()
{
    loadLayout(LAYOUT, &Screen_FullScreenAlert::_finishedLoadingWidgets);
}

void Screen_FullScreenAlert::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    mLabel = widgetAs<Widget_Label>(W_MESSAGE);
    // A close that came while the layout was loading is already under way.
    if (!mClosed)
    {
        mClock.open();
    }
    // The clock has been opened by now, so a layout without the message label can still be closed;
    // _animate then changes colours only.
    if (mLabel == nullptr)
    {
        return;
    }
    mRestAngle = mLabel->getLocalAngle();
    mBaseColor = mLabel->mTextColor;
    if (!mText.empty())
    {
        mLabel->setText(mText);
        ScreenSettings::wrapTextInLabel(mLabel, 1.5f);
        // Read after the wrapping, so the animation works from the scale that the wrapped text
        // ended with.
        mTextScale = mLabel->mTextScale;
    }
}

void Screen_FullScreenAlert::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == W_CLOSE)
    {
        backKeyPressed();
    }
}

// A second press is ignored, so it cannot start the closing again halfway through.
void Screen_FullScreenAlert::backKeyPressed()
{
    if (mClosed)
    {
        return;
    }
    mClosed = true;
    mClock.close();
}

void Screen_FullScreenAlert::update(float elapsedSeconds, bool isTopScreen)
{
    if (!isTopScreen)
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    if (!mClock.running())
    {
        return;
    }
    if (mClock.step(elapsedSeconds))
    {
        closeScreen();
    }
    // The factor 2 stretches the 0.5 s of the clock to the curve's 0 to 1: at 0.25 s the curve is
    // read at 0.5. It must change with ANIMATION_LENGTH.
    _animate(GameKit::evaluateOr(mCurve, 2.0f * mClock.elapsed()));
}

void Screen_FullScreenAlert::_animate(float p)
{
    const float e = GameKit::evaluateOr(mCurve, p);
    const Color tint = GameKit::fadeTint(p);
    const Color text = GameKit::fadeColor(mBaseColor, p);
    for (int id = 0; id <= mWidgetMgr->mHighestWidgetId; ++id)
    {
        if (auto* label = widgetAs<Widget_Label>(id))
        {
            label->mBGColor = tint;
            label->mTextColor = text;
        }
    }
    if (mLabel == nullptr)
    {
        return;
    }
    const float k = mClock.closing ? -SWING : SWING;
    // Opening runs from the rest angle minus 0.3 at p = 0 to the rest angle at p = 1. Closing has
    // k = -0.3, so as p falls back to 0 the label ends at plus 0.3, on the other side.
    mLabel->setLocalAngle(mRestAngle - k + p * k);
    // Half of mTextScale at e = 0 and all of it at e = 1.
    const float scale = 0.5f * mTextScale + 0.5f * mTextScale * e;
    mLabel->mTextScale = scale;
    mLabel->mCurrentTextScale = scale;
    mLabel->_setTextTopLeft();
    const float size = 0.5f * e + 0.5f;
    mLabel->setLocalScale(Vector2(size, size));
}

void Screen_FullScreenAlert::draw(int layer)
{
    if (layer != 0)
    {
        renderWidgets();
    }
}

} // namespace Zorrit
