/*
 * Shows a notice whose parts ease in and out under one timer. enter() asks for the easing curve,
 * the curve's callback loads the layout, and the layout's callback fills in the pictures and
 * texts, so the opening animation waits for both loads. That last callback also records the rest
 * values (angle, text colour, text scale, button and title positions) from which _animate() works
 * out each frame. update() turns mTimer into a progress between 0 and 1, running upwards while
 * opening and downwards once backKeyPressed() has set mClosing.
 */
#include "Screens/Screen_FullScreenAlert.h"

#include "Drawing/ColourScale.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "Text/TextManager.h"
#include "World/GameConstants.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

SharedPtr<Texture> alertTexture(const std::string& name)
{
    return TextureManager::getManager()->getTexture("/Textures/" + name, SharedPtr<Callback>(),
                                                    FileManager::PLATFORM_TAGGED, false);
}

} // namespace

Screen_FullScreenAlert::Screen_FullScreenAlert() : OndrelScreen(ST_FullScreenAlert)
{
    mShowsScreensBelow = true;
}

Screen_FullScreenAlert::~Screen_FullScreenAlert() = default;

// A key that is absent leaves its member as it was, so the defaults of the class stand. The call
// has to come before the layout finishes loading, because _finishedLoadingWidgets() reads these
// members once.
void Screen_FullScreenAlert::loadPropertyList(const PropertyList& properties)
{
    auto text = [&](const char* key, std::string& out) {
        if (properties.keyExists(key))
        {
            out = properties[key].asString();
        }
    };
    text("Text", mText);
    text("Text1", mText1);
    text("Text2", mText2);
    text("Image", mImage);
    text("BGImage", mBGImage);
    if (properties.keyExists("ImageFullScreen"))
    {
        mFullScreen = properties["ImageFullScreen"].asInt() != 0;
    }
    if (properties.keyExists("ImageAspectRatio"))
    {
        mAspectRatio = properties["ImageAspectRatio"].asFloat();
    }
}

void Screen_FullScreenAlert::enter()
{
    requestCurve(&mCurve, EASE_IN_OUT_CURVE, &Screen_FullScreenAlert::_curveLoadCallback);
}

void Screen_FullScreenAlert::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // The layout is requested only for the awaited curve; a null pointer or another name leaves
    // the screen without widgets.
    if (params != nullptr && params->name == EASE_IN_OUT_CURVE)
    {
        _buildUI();
    }
}

void Screen_FullScreenAlert::_buildUI()
{
    loadLayout("/Data/SN_FullScreenAlert.xml", &Screen_FullScreenAlert::_finishedLoadingWidgets);
}

void Screen_FullScreenAlert::_finishedLoadingWidgets(void* data)
{
    // After a failed load mTimer is not started here, so there is no opening animation.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    auto* panel = widgetAs<Widget_Label>(W_PANEL);
    if (!mImage.empty())
    {
        if (panel != nullptr)
        {
            panel->setBGTexture(alertTexture(mImage));
        }
    }
    else if (!mBGImage.empty())
    {
        if (auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP))
        {
            backdrop->setBGTexture(alertTexture(mBGImage));
        }
    }
    // This has to precede the readings below: it turns the panel upright, darkens its text and
    // moves the close button, and those are the values to record as the rest state.
    if (mFullScreen)
    {
        _fullScreenPanel();
    }
    if (panel != nullptr)
    {
        mPanelAngle = panel->getLocalAngle();
        mTextColor = panel->mTextColor;
    }
    mTimer = ANIMATION_LENGTH;
    if (Widget* close = widget(W_CLOSE))
    {
        mCloseRest = close->getWorldPosition();
    }
    _panelText();
}

void Screen_FullScreenAlert::_fullScreenPanel()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    if (auto* panel = widgetAs<Widget_Label>(W_PANEL))
    {
        Vector2 size = screen * 1.01f;
        // -1 stands for no ratio given. On a 1000 by 600 screen the panel is then 1010 by 606; a
        // ratio of 1.5 keeps the height and gives 909 by 606.
        if (mAspectRatio != -1.0f)
        {
            size = Vector2(size.y * mAspectRatio, size.y);
        }
        panel->setBaseSize(size);
        panel->setLocalPosition(screen * 0.5f);
        panel->setLocalAngle(0.0f);
        panel->setTextEdgePaddingPercentSize(0.16f, 0.16f, 0.2f, 0.1f);
        panel->setFont("normal");
        panel->mTextColor = Color(36, 17, 31, 255);
        panel->mHAlign = Widget_Label::HA_LEFT;
        panel->_setTextTopLeft();
    }
    if (Widget* close = widget(W_CLOSE))
    {
        close->setLocalPosition(Vector2(0.7f * screen.x, close->getWorldPosition().y));
    }
}

void Screen_FullScreenAlert::_panelText()
{
    auto* panel = widgetAs<Widget_Label>(W_PANEL);
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float k = Screen_Dialogue::sizeFactor(screen.x);
    // Brings the font's line to the desired height: a font twice as tall gives 0.5. A missing font
    // or a zero line height gives 1 and avoids the division.
    const float s0 = (font != nullptr && font->getLineHeight() > 0.0f)
                         ? OndrelConstants::DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight()
                         : 1.0f;
    if (panel != nullptr)
    {
        const Vector2 size = panel->getSize();
        const float paddings = panel->mPaddingLeft + panel->mPaddingRight;
        const int language = static_cast<int>(TextManager::mCurrentLanguage);
        std::string text;
        float scale = s0 * k;
        if (mFullScreen)
        {
            const std::string both = mText1 + "\n \n" + mText2;
            const Vector2 box(size.x - paddings, size.y * 0.3f);
            text = font != nullptr ? font->wrapStringInSize(scale, both, s0 * k, box) : both;
        }
        else if (language == CHINESE_SIMPLIFIED || language == CHINESE_TRADITIONAL)
        {
            // Chinese text is set at 0.8 of the size and gives up only 0.9 of the paddings: with a
            // width of 500 and paddings of 100 the line is 410 wide instead of 400. The paddings
            // set after setText() do not enter this sum.
            scale = s0 * k * 0.8f;
            text = font != nullptr ? font->wrapString(mText, scale, size.x - 0.9f * paddings) : mText;
        }
        else
        {
            text = font != nullptr ? font->wrapString(mText, scale, size.x - paddings) : mText;
        }
        panel->mTextScale = scale;
        panel->setText(text);
        if (!mFullScreen && (language == CHINESE_SIMPLIFIED || language == CHINESE_TRADITIONAL))
        {
            panel->setTextEdgePaddingPercentSize(0.2f, 0.2f, 0.55f, 0.2f);
        }
        panel->_setTextTopLeft();
        mPanelTextScale = scale;
    }
    if (mFullScreen)
    {
        auto* title = new Widget_Label(W_TITLE, Vector2(0.5f * screen.x, 0.07f * screen.y),
                                       Vector2(0.9f * screen.x, 0.1f * screen.y), SharedPtr<Texture>(), mText,
                                       "outlined", 0.0f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
        title->mTextColor = Color(26, 77, 43, 255);
        if (Widget* close = widget(W_CLOSE))
        {
            title->setLayer(close->getLayer());
        }
        mWidgetMgr->addWidget(title, 1);
        mTitleRest = title->getWorldPosition();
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

void Screen_FullScreenAlert::backKeyPressed()
{
    // A second press would set the timer back and start the closing run again.
    if (mBackPressed)
    {
        return;
    }
    mBackPressed = true;
    mClosing = true;
    mTimer = ANIMATION_LENGTH;
}

void Screen_FullScreenAlert::update(float elapsedSeconds, bool isTopScreen)
{
    // Under another screen the widgets and the timer both stand still, and the animation goes on
    // from there later.
    if (!isTopScreen)
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    if (mTimer <= 0.0f)
    {
        return;
    }
    mTimer -= elapsedSeconds;
    if (mTimer < 0.0f)
    {
        mTimer = 0.0f;
        if (mClosing)
        {
            closeScreen();
        }
    }
    // With 0.1 s of the opening gone, mTimer is 0.4 and t is 0.1, so the curve is read at 0.2;
    // with 0.1 s of the closing gone, t is 0.4 and the curve is read at 0.8.
    const float t = mClosing ? mTimer : ANIMATION_LENGTH - mTimer;
    _animate(evaluateOr(mCurve, 2.0f * t));
}

void Screen_FullScreenAlert::_animate(float p)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    // p has been through the curve once already. q goes through it again and drives the panel's
    // size, while p drives the angle, the colours and the slides.
    const float q = evaluateOr(mCurve, p);
    const int m = fadeLevel(p);
    const float f = p <= 0.0f ? 0.0f : std::min(1.0f, p);
    // The range takes in the backdrop and the panel but neither the title (101) nor the close
    // button (200), which get no fade here and only slide.
    for (int id = 0; id <= 100; ++id)
    {
        if (auto* label = widgetAs<Widget_Label>(id))
        {
            label->mBGColor = Color(m, m, m, m);
            label->mTextColor = scaledColour(mTextColor, f);
        }
    }
    if (auto* panel = widgetAs<Widget_Label>(W_PANEL))
    {
        panel->setLocalAngle(mPanelAngle - 0.3f + 0.3f * p);
        panel->mTextScale = mPanelTextScale / 2.0f + q * mPanelTextScale / 2.0f;
        panel->mCurrentTextScale = panel->mTextScale;
        panel->_setTextTopLeft();
        panel->setLocalScale(Vector2(0.5f + q * 0.5f, 0.5f + q * 0.5f));
    }
    if (Widget* close = widget(W_CLOSE))
    {
        const Vector2 start(1.5f * screen.x, mCloseRest.y);
        close->setLocalPosition(start + (mCloseRest - start) * p);
    }
    if (Widget* title = widget(W_TITLE))
    {
        const Vector2 start(mTitleRest.x, -0.2f * screen.y);
        title->setLocalPosition(start + (mTitleRest - start) * p);
    }
}

void Screen_FullScreenAlert::draw(int layer)
{
    drawWidgets(layer);
}

} // namespace Ondrel
