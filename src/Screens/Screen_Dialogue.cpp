/*
 * Runs a modal question from its request to its broadcast answer. Setup is a chain of callbacks:
 * the properties are read, enter asks for the animation curve, the curve's arrival chooses and
 * loads a layout, and the loaded layout is filled with buttons, pictures and texts. After that one
 * timer drives both opening and closing, and mClosing tells update which way to run it. Buttons
 * and the back key just record an answer and start the closing; the answer is sent when the
 * closing animation has run out.
 */
#include "Screens/Screen_Dialogue.h"

#include "GameKit/ModalKit.h"
#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/MathConstants.h"
#include "Messages/BroadcastManager.h"
#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenManager.h"
#include "Screens/ScreenTypes.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Picture keywords: the template widget that holds the picture and, for the
// centre picture, the badge shown with it.
struct Keyword
{
    const char* name;
    int templateId;
    int badgeId;
};
const Keyword kKeywords[] = {
    {"MEGA", 22, 9},
    {"DUCKLING", 20, 8},
    {"MYSTERY", 21, 7},
};

// The order must match the Slot enum, centre, left, right, because loadPropertyList uses the same
// index for keys, pictures and templates.
const char* const kPictureKeys[] = {"Image", "ImageLeft", "ImageRight"};

} // namespace

Screen_Dialogue::Screen_Dialogue() : OndrelScreen(ST_Dialogue)
{
    mShowsScreensBelow = true;
}

Screen_Dialogue::~Screen_Dialogue() = default;

int Screen_Dialogue::push(RequestTokens& asker, PropertyList properties)
{
    // The token has to be in the properties before they are handed to the new screen, or the
    // answer could not carry it back to the asker.
    const int token = asker.stamp(properties);
    ScreenManager::pushScreen(ST_Dialogue, properties);
    ScreenManager::commitScreenChanges();
    return token;
}

float Screen_Dialogue::sizeFactor(float screenWidth)
{
    return GameKit::deviceTextFactor(screenWidth);
}

void Screen_Dialogue::loadPropertyList(const PropertyList& properties)
{
    mRequest.read(properties);
    auto has = [&](const char* key) { return properties.keyExists(key); };
    for (int slot = 0; slot < 3; ++slot)
    {
        if (!has(kPictureKeys[slot]))
        {
            continue;
        }
        mHasPicture = true;
        const std::string value = properties[kPictureKeys[slot]].asString();
        const Keyword* keyword = nullptr;
        for (const Keyword& k : kKeywords)
        {
            if (value == k.name)
            {
                keyword = &k;
            }
        }
        if (keyword != nullptr)
        {
            // A keyword selects a picture already in the layout, so no texture is fetched.
            // "DUCKLING" under "Image" gives template 20 and badge 8; under "ImageLeft" it gives
            // template 20 and no badge. Any other value is taken as a texture path.
            mTemplateIds[slot] = keyword->templateId;
            if (slot == SLOT_CENTRE)
            {
                mBadgeId = keyword->badgeId;
            }
        }
        else
        {
            mPictures[slot] = TextureManager::getManager()->getTexture(value, SharedPtr<Callback>(),
                                                                       FileManager::PLATFORM_TAGGED, false);
        }
    }
    if (has("LaterText"))
    {
        mLaterText = properties["LaterText"].asString();
    }
    // The mere presence of the key switches the look on, whatever its value; "InZorritMode" below
    // is different and needs a non-zero number.
    mVexleyUI = mVexleyUI || has("VexleyUI");
    mMysteryUI = mMysteryUI || has("MysteryUI");
    if (has("TextScale"))
    {
        mTextScale = properties["TextScale"].asFloat();
    }
    if (has("InZorritMode"))
    {
        mSiblingSizing = properties["InZorritMode"].asInt() != 0;
    }
    if (has("NumberOfLevels"))
    {
        mNumberOfLevels = properties["NumberOfLevels"].asInt();
    }
}

void Screen_Dialogue::enter()
{
    requestCurve(&mCurve, EASE_IN_OUT_CURVE, &Screen_Dialogue::_curveLoadCallback);
}

void Screen_Dialogue::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // A curve that failed to load still opens the dialogue: the animation
    // then runs on a straight line.
    if (params != nullptr && params->name == EASE_IN_OUT_CURVE)
    {
        _buildUI();
    }
}

void Screen_Dialogue::_buildUI()
{
    const int storyline = GameSettings::currentStoryline;
    // This test comes first and so wins over the next: storyline 3 with "VexleyUI" set still gets
    // the Vexley layout.
    if (storyline == 1 || mVexleyUI)
    {
        mLayoutPath = "/Data/SN_Dialogue_Vexley.xml";
    }
    else if (storyline == 3 || mMysteryUI)
    {
        mLayoutPath = "/Data/SN_Dialogue_Mystery.xml";
    }
    else
    {
        mLayoutPath = "/Data/SN_Dialogue.xml";
    }
    loadLayout(mLayoutPath, &Screen_Dialogue::_finishedLoadingWidgets);
}

void Screen_Dialogue::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    _setUpButtonsAndPictures();
    // A body needs exactly two texts, heading first; a single text is shown as a heading alone.
    // The body is set up before the heading, which is sized against it below.
    if (mRequest.texts.size() == 2)
    {
        _setUpBody();
    }
    if (!mRequest.texts.empty())
    {
        if (auto* header = widgetAs<Widget_Label>(W_HEADER))
        {
            // The heading grows with the screen as the body does, from the
            // size its layout gives it, and never stands smaller than the
            // body.
            header->mVisible = true;
            GameKit::sizeHeadingOverBody(header, mRequest.texts[0],
                                         header->mTextScale * sizeFactor(ScreenCoord::sScreenSize.x),
                                         widgetAs<Widget_Label>(W_BODY));
        }
    }
    // Comes last, after the steps that set up the widgets, since _animate moves the panel and
    // buttons by way of this pose.
    _rememberRestingPose();
}

void Screen_Dialogue::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_BUTTON_FIRST: _startClosing(MID_DialogueButtonA); break;
        case W_BUTTON_SECOND: _startClosing(MID_DialogueButtonB); break;
        case W_BUTTON_THIRD: _startClosing(MID_DialogueButtonC); break;
        case W_BUTTON_MICROBLOG: _startClosing(MID_MicroBlogPost); break;
        // The further button of the sharing dialogue only closes it.
        case W_BUTTON_FURTHER: _startClosing(NO_ANSWER); break;
        default: break;
    }
}

void Screen_Dialogue::backKeyPressed()
{
    if (mBackPressed)
    {
        return;
    }
    // Back gives the answer of the dialogue's last choice: the first button for a message, the
    // second for a question, the third for three choices. The sharing and settings types ignore
    // the key and wait for a button.
    switch (mRequest.type)
    {
        case DT_MESSAGE: _startClosing(MID_DialogueButtonA); break;
        case DT_QUESTION: _startClosing(MID_DialogueButtonB); break;
        case DT_THREE_CHOICES: _startClosing(MID_DialogueButtonC); break;
        case DT_SHARE:
        case DT_SETTINGS: return;
        // A type without a layout shows no button: the back key is its only
        // way out, and answers like the message dialogue's "OK".
        default: _startClosing(MID_DialogueButtonA); break;
    }
    mBackPressed = true;
}

void Screen_Dialogue::_startClosing(int answer)
{
    mAnswer = answer;
    mClosing = true;
    // Closing runs the same timer as opening, from its full length again. An answer of NO_ANSWER
    // closes the dialogue in the same way but sends nothing.
    mTimer = ANIMATION_LENGTH;
}

void Screen_Dialogue::update(float elapsedSeconds, bool isTopScreen)
{
    // While another screen lies on top, the widgets and the timer stand still, and the animation
    // resumes where it stopped.
    if (!isTopScreen)
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    if (GameSettings::currentLevelIsMyst && mBadgeShown)
    {
        if (Widget* badge = widget(mBadgeId))
        {
            // The angle is converted from radians to degrees, then moved on by one degree per
            // update, independent of the elapsed time.
            badge->setRotation(badge->getWorldAngle() * 180.0f / Kestovar::kPi + 1.0f);
        }
    }
    if (mTimer <= 0.0f)
    {
        return;
    }
    mTimer -= elapsedSeconds;
    bool finished = false;
    if (mTimer < 0.0f)
    {
        mTimer = 0.0f;
        finished = mClosing;
    }
    if (finished)
    {
        // Closing is requested before the answer goes out, so a receiver that opens another screen
        // does so after this one has asked to leave. The lines below still use this object, so
        // closeScreen must not destroy it on the spot.
        closeScreen();
        _broadcastAnswer();
    }
    // Here t grows from 0 to 0.5 while opening and shrinks back while closing; doubling it gives
    // the curve its range of 0 to 1. With 0.4 s left, opening evaluates the curve at 0.2 and
    // closing at 0.8.
    const float t = mClosing ? mTimer : ANIMATION_LENGTH - mTimer;
    _animate(evaluateOr(mCurve, 2.0f * t));
}

void Screen_Dialogue::_broadcastAnswer()
{
    if (mAnswer == NO_ANSWER)
    {
        return;
    }
    Message message = GameKit::dialogueAnswer(mAnswer, mRequest.id, mRequest.token, mRequest.texts, MID_MicroBlogPost);
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_Dialogue::_animate(float p)
{
    const Color faded = GameKit::fadeTint(p);
    for (int id = 0; id <= 9; ++id)
    {
        auto* label = widgetAs<Widget_Label>(id);
        // Ids that are missing from the layout, or are not labels, are skipped, so one loop serves
        // all the layouts.
        if (label == nullptr)
        {
            continue;
        }
        label->mTextColor = faded;
        // For the heading and the body just the text fades; their background colour is left as it
        // is.
        if (id != 2 && id != 3)
        {
            label->mBGColor = faded;
        }
    }
    if (auto* header = widgetAs<Widget_Label>(W_HEADER))
    {
        // Must follow the loop, which has just given the heading, id 2, the common tint; this puts
        // its own colour back, faded by the same amount.
        header->mTextColor = GameKit::fadeColor(mHeaderColor, p);
    }
    mPose.apply(p, mCurve, widget(W_BUTTON_THIRD), widget(_leftButtonId()), widget(_rightButtonId()), widget(W_PANEL));
}

int Screen_Dialogue::_leftButtonId() const
{
    // The sharing dialogue has its own pair of buttons, 13 and 14, in place of 10 and 11. _animate
    // asks for the pair by side, so the pose needs no knowledge of the type.
    return mRequest.type == DT_SHARE ? W_BUTTON_MICROBLOG : W_BUTTON_FIRST;
}

int Screen_Dialogue::_rightButtonId() const
{
    return mRequest.type == DT_SHARE ? W_BUTTON_FURTHER : W_BUTTON_SECOND;
}

void Screen_Dialogue::draw(int layer)
{
    drawWidgets(layer);
}

} // namespace Ondrel
