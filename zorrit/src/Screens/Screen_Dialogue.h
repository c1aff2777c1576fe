#pragma once

#include "GameKit/ModalKit.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Screens/OndrelScreen.h"
#include "Utilities/Color.h"

#include <string>
#include <vector>

namespace Zorrit
{

// The sibling game's modal question box (screen 506). It grows in over
// 0.5 s, waits for a button or the back key, shrinks out over 0.5 s, pops
// itself and broadcasts the answer (514, 515, 516 or 559) with the asker's
// "ID" and, when the asker gave one, its request token ("Token").
class Screen_Dialogue : public OndrelScreen
{
public:
    enum DialogueType
    {
        DT_MESSAGE = 0,       // "OK"
        DT_QUESTION = 1,      // yes, no
        DT_THREE_CHOICES = 2, // yes, no, later
        DT_SHARE = 3,         // "OK", share, a further button
        DT_SETTINGS = 4,      // "OK", "SETTINGS"
    };

    enum Answer
    {
        NO_ANSWER = -1,
        ANSWER_LEFT = 514,
        ANSWER_RIGHT = 515,
        ANSWER_BOTTOM = 516,
        ANSWER_SHARE = 559,
    };

    static constexpr float ANIMATION_LENGTH = 0.5f;
    static constexpr const char* CURVE = "/Zorrit/Curves/ease_in_out.xml";

    Screen_Dialogue();
    ~Screen_Dialogue() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Read access for the tests.
    int getDialogueType() const { return mRequest.type; }
    int getAnswer() const { return mAnswer; }
    float getTimer() const { return mClock.timer; }
    bool isClosing() const { return mClock.closing; }
    const std::vector<std::string>& getTexts() const { return mRequest.texts; }
    const std::string& getLayoutPath() const { return mLayoutPath; }

private:
    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _showButton(int id, const std::string& text);
    void _threeChoicesRule();
    void _shareRule();
    void _startClosing(int answer);
    void _animate(float p);
    int _leftButtonId() const;
    int _rightButtonId() const;

    Kestovar::Color mBaseColor{0, 0, 0, 255};
    GameKit::DialogueRequest mRequest;
    int mAnswer = NO_ANSWER;
    GameKit::ModalClock mClock;
    GameKit::DialoguePose mPose;
    Kestovar::SharedPtr<Kestovar::Curve> mCurve;
    Kestovar::SharedPtr<Kestovar::Texture> mImage;
    std::string mLayoutPath;
    bool mBackPressed = false;
};

} // namespace Zorrit
