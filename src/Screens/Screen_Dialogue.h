#pragma once

#include "GameKit/ModalKit.h"

#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Screens/OndrelScreen.h"
#include "Utilities/Color.h"

#include <string>
#include <vector>

namespace Kestovar
{
class Widget_Label;
}

namespace Ondrel
{

// The game's one modal question box (screen 13): a header, a body, up to
// three pictures and one to three buttons in one of five layouts. It opens
// over 0.5 s; a button or the back key closes it over 0.5 s, after which it
// removes itself and broadcasts the answer: message 12, 13 or 14 for the
// first, second or third button, 68 for the micro-blog button, each with the
// caller's "ID" and, when the caller gave one, its request token ("Token").
class Screen_Dialogue : public OndrelScreen
{
public:
    enum DialogueType
    {
        DT_MESSAGE = 0,       // "OK"
        DT_QUESTION = 1,      // yes, no
        DT_THREE_CHOICES = 2, // yes, no, later
        DT_SHARE = 3,         // "OK", micro-blog, a further button
        DT_SETTINGS = 4,      // "OK", "SETTINGS"
    };

    // Animation time of opening and of closing, seconds.
    static constexpr float ANIMATION_LENGTH = 0.5f;
    // An answer not chosen (no message).
    static constexpr int NO_ANSWER = -1;

    Screen_Dialogue();
    ~Screen_Dialogue() override;

    // Pushes the dialogue with these properties and a token of the asker's,
    // and commits without a transition. Returns the token its answer carries.
    static int push(RequestTokens& asker, Kestovar::PropertyList properties);

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Read access for the screens' tests.
    int getDialogueType() const { return mRequest.type; }
    int getAnswer() const { return mAnswer; }
    float getTimer() const { return mTimer; }
    bool isClosing() const { return mClosing; }
    const std::vector<std::string>& getTexts() const { return mRequest.texts; }
    const std::string& getLayoutPath() const { return mLayoutPath; }

    // The size factor of texts on wide screens: 1 + min(1, (W - 320) / 448)
    // above 320 points, else 1.
    static float sizeFactor(float screenWidth);

private:
    // Widgets of the layouts ("SN_Dialogue*.xml").
    static constexpr int W_PANEL = 0;
    static constexpr int W_PANEL_COMPANION = 1;
    static constexpr int W_HEADER = 2;
    static constexpr int W_BODY = 3;
    static constexpr int W_PICTURE_LEFT = 4;
    static constexpr int W_PICTURE_CENTRE = 5;
    static constexpr int W_PICTURE_RIGHT = 6;
    static constexpr int W_BUTTON_FIRST = 10;
    static constexpr int W_BUTTON_SECOND = 11;
    static constexpr int W_BUTTON_THIRD = 12;
    static constexpr int W_BUTTON_MICROBLOG = 13;
    static constexpr int W_BUTTON_FURTHER = 14;

    enum Slot
    {
        SLOT_CENTRE = 0,
        SLOT_LEFT = 1,
        SLOT_RIGHT = 2,
    };

    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);

    // Building steps (Screen_DialogueLayout.cpp).
    void _setUpButtonsAndPictures();
    void _showButton(int id, const std::string& text);
    void _pictureRule();
    void _slotRule();
    void _rowRule();
    void _centringRule();
    void _setUpBody();
    void _rememberRestingPose();

    void _startClosing(int answer);
    void _animate(float p);
    void _broadcastAnswer();
    int _leftButtonId() const;
    int _rightButtonId() const;

    // Properties.
    GameKit::DialogueRequest mRequest;
    bool mHasPicture = false;
    Kestovar::SharedPtr<Kestovar::Texture> mPictures[3];
    int mTemplateIds[3] = {-1, -1, -1};
    int mBadgeId = -1;
    std::string mLaterText;
    bool mVexleyUI = false;
    bool mMysteryUI = false;
    float mTextScale = 1.0f;
    bool mSiblingSizing = false;
    int mNumberOfLevels = 0;

    // State.
    int mAnswer = NO_ANSWER;
    float mTimer = -1.0f;
    bool mClosing = false;
    bool mBackPressed = false;
    bool mBadgeShown = false;
    std::string mLayoutPath;
    Kestovar::SharedPtr<Kestovar::Curve> mCurve;
    GameKit::DialoguePose mPose;
    Kestovar::Color mHeaderColor{0, 0, 0, 255};
};

} // namespace Ondrel
