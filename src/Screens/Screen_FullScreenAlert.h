#pragma once

#include "Math/Curve.h"
#include "Screens/OndrelScreen.h"
#include "Utilities/Color.h"

#include <string>

namespace Ondrel
{

// A notice over the whole screen (screen 23): one large text panel, an
// optional picture and a close button. It grows and fades in over 0.5 s; the
// close button or the back key, once, shrinks and fades it out over 0.5 s and
// removes it. It sends no message.
//
// With "ImageFullScreen" the panel covers the screen and shows "Text1" and
// "Text2" as two paragraphs under a title label made of "Text".
class Screen_FullScreenAlert : public OndrelScreen
{
public:
    static constexpr float ANIMATION_LENGTH = 0.5f;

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

    float getTimer() const { return mTimer; }
    bool isClosing() const { return mClosing; }

private:
    // Widgets of the layout.
    static constexpr int W_BACKDROP = 0;
    static constexpr int W_PANEL = 100;
    static constexpr int W_TITLE = 101;
    static constexpr int W_CLOSE = 200;

    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _fullScreenPanel();
    void _panelText();
    void _animate(float p);

    std::string mText;
    std::string mText1;
    std::string mText2;
    std::string mImage;
    std::string mBGImage;
    bool mFullScreen = false;
    float mAspectRatio = -1.0f;

    float mTimer = -1.0f;
    bool mClosing = false;
    bool mBackPressed = false;
    Kestovar::Color mTextColor = Kestovar::Color::White;
    float mPanelAngle = 0.0f;
    float mPanelTextScale = 1.0f;
    Kestovar::Vector2 mCloseRest;
    Kestovar::Vector2 mTitleRest;
    Kestovar::SharedPtr<Kestovar::Curve> mCurve;
};

} // namespace Ondrel
