/*
 * Carries a modal question box from its launch properties to the broadcast answer. The request and
 * an optional picture are read first; then enter() asks for the ease curve, the curve's arrival
 * loads the layout, and the layout's arrival fills in the widgets and opens the clock. From there
 * update() steps the clock and poses the widgets along the curve. A button or the back key stores
 * an answer and sets the clock closing, and the answer goes out when the clock has run down.
 */
#include "Screens/Screen_Dialogue.h"

#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Text/Language.h"
#include "Text/TextManager.h"
#include "World/ZC.h"

#include <algorithm>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Widgets of the layouts.
constexpr int W_BACKDROP = 10;
constexpr int W_PANEL = 20;
constexpr int W_HEADER = 100;
constexpr int W_BODY = 110;
constexpr int W_IMAGE = 120;
// _threeChoicesRule() shifts every widget from W_LEFT to W_SHARE by number, so a new id between
// 300 and 410 moves with the buttons.
constexpr int W_LEFT = 300;
constexpr int W_RIGHT = 310;
constexpr int W_BOTTOM = 320;
constexpr int W_MORE = 400;
constexpr int W_SHARE = 410;

} // namespace

Screen_Dialogue::Screen_Dialogue() : OndrelScreen(SID_Dialogue)
{
    mShowsScreensBelow = true;
    mClock.length = ANIMATION_LENGTH;
}

Screen_Dialogue::~Screen_Dialogue() = default;

// Has to run before the curve arrives: _buildUI() picks the layout by whether mImage is set, and
// the set-up of the widgets follows mRequest.type.
void Screen_Dialogue::loadPropertyList(const PropertyList& properties)
{
    mRequest.read(properties);
    if (properties.keyExists("Image"))
    {
        mImage = TextureManager::getManager()->getTexture(properties["Image"].asString(), SharedPtr<Callback>(),
                                                          FileManager::PLATFORM_TAGGED, false);
    }
}

void Screen_Dialogue::enter()
{
    requestCurve(&mCurve, CURVE, &Screen_Dialogue::_curveLoadCallback);
}

void Screen_Dialogue::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // Answers without data or for another curve are passed over, so the layout is asked for only
    // once CURVE itself is reported.
    if (params != nullptr && params->name == CURVE)
    {
        _buildUI();
    }
}

void Screen_Dialogue::_buildUI()
{
    mLayoutPath = mImage.isNull() ? "/Zorrit/Data/SN_Dialogue.xml" : "/Zorrit/Data/SN_Dialogue_Image.xml";
    loadLayout(mLayoutPath, &Screen_Dialogue::_finishedLoadingWidgets);
}

void Screen_Dialogue::_showButton(int id, const std::string& text)
{
    auto* button = widgetAs<Widget_PushButton>(id);
    // An id the loaded layout lacks is skipped, which lets one switch serve both layouts.
    if (button == nullptr)
    {
        return;
    }
    button->mVisible = true;
    button->mText = text;
    // Comes after the text, so the font is fitted to the new words.
    button->_resizeFont();
}

void Screen_Dialogue::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    auto* image = widgetAs<Widget_Label>(W_IMAGE);
    auto showImage = [&] {
        if (image != nullptr && !mImage.isNull())
        {
            image->mBGTexture = mImage;
            image->mVisible = true;
        }
    };
    switch (mRequest.type)
    {
        case DT_MESSAGE:
            _showButton(W_BOTTOM, TextManager::getString("OK"));
            showImage();
            break;
        case DT_QUESTION:
            // Only a question takes captions from the asker; the other types set theirs from fixed
            // keys.
            _showButton(W_LEFT, GameKit::orLocalised(mRequest.yesText, "YES"));
            _showButton(W_RIGHT, GameKit::orLocalised(mRequest.noText, "NO"));
            break;
        case DT_THREE_CHOICES:
            _showButton(W_LEFT, TextManager::getString("YES"));
            _showButton(W_RIGHT, TextManager::getString("NO"));
            _showButton(W_BOTTOM, TextManager::getString("RATE_LATER"));
            _threeChoicesRule();
            break;
        case DT_SHARE:
            _showButton(W_BOTTOM, TextManager::getString("OK"));
            if (Widget* more = widget(W_MORE))
            {
                more->mVisible = true;
            }
            if (mRequest.shareAllowed)
            {
                if (Widget* share = widget(W_SHARE))
                {
                    share->mVisible = true;
                }
            }
            _shareRule();
            if (!mImage.isNull())
            {
                showImage();
                if (Widget* body = widget(W_BODY))
                {
                    // Makes room for the picture. On a screen 640 wide the body moves 64 along x,
                    // and at scale 1 a body 400 wide shrinks to 290.
                    body->applyPositionOffset(Vector2(0.1f * ScreenCoord::sScreenSize.x, 0.0f));
                    const Vector2 scale = body->getWorldScale();
                    body->setBaseSize(Vector2(body->mBaseSize.x * scale.x * 0.725f, body->mBaseSize.y * scale.y));
                }
            }
            break;
        case DT_SETTINGS:
            _showButton(W_LEFT, TextManager::getString("OK"));
            _showButton(W_RIGHT, TextManager::getString("SETTINGS"));
            break;
        default: break;
    }

    // The body is filled for exactly two texts, the first always being the heading. It is done
    // before the heading because the heading is sized against it.
    if (mRequest.texts.size() == 2)
    {
        if (auto* body = widgetAs<Widget_Label>(W_BODY))
        {
            body->setText(mRequest.texts[1]);
            ScreenSettings::wrapTextInLabel(body, 1.0f);
            body->mVisible = true;
        }
    }
    if (!mRequest.texts.empty())
    {
        if (auto* header = widgetAs<Widget_Label>(W_HEADER))
        {
            // A factor of 0 would shrink the header to nothing; without an
            // image it takes the plain size. It is measured in its own font
            // and never stands smaller than the body.
            const bool russian = TextManager::mCurrentLanguage == RUSSIAN;
            const float factor = mImage.isNull() ? 1.0f : (russian ? 1.0f : 2.0f);
            header->mVisible = true;
            GameKit::sizeHeadingOverBody(header, mRequest.texts[0],
                                         GameKit::labelTextScale(ZC::DESIRED_TEXT_LINE_HEIGHT * factor),
                                         widgetAs<Widget_Label>(W_BODY));
        }
    }

    // The pose must be remembered after _threeChoicesRule() and _shareRule() have moved the
    // buttons, or the animation would start from the layout's places instead of the final ones.
    mPose.remember(widget(W_BOTTOM), widget(_leftButtonId()), widget(_rightButtonId()));
    for (int id : {W_PANEL, W_BACKDROP})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = true;
        }
    }
    if (Widget* panel = widget(W_PANEL))
    {
        const Vector2 scale = panel->getWorldScale();
        mPose.panelSize = Vector2(panel->mBaseSize.x * scale.x, panel->mBaseSize.y * scale.y);
    }
    // Until this call update() finds no running clock and leaves the pose alone, so nothing
    // animates before the widgets are filled in.
    mClock.open();
    if (auto* header = widgetAs<Widget_Label>(W_HEADER))
    {
        // Read before the first _animate(), which overwrites the header's colour with a faded one.
        mBaseColor = header->mTextColor;
    }
}

// Makes a second button row by lifting left and right above the bottom button and shortening the
// body. With a row height of 60 the two buttons rise by 63, and the body moves up 15.75 and loses
// 63 of its height.
void Screen_Dialogue::_threeChoicesRule()
{
    Widget* left = widget(W_LEFT);
    if (left == nullptr)
    {
        return;
    }
    const float rowHeight = left->mBaseSize.y * left->getWorldScale().y;
    // Taken from the left button alone, so both buttons land on one line.
    const float raisedY = left->getLocalPosition().y - 1.05f * rowHeight;
    for (int id : {W_LEFT, W_RIGHT})
    {
        if (Widget* w = widget(id))
        {
            w->setLocalPosition(Vector2(w->getLocalPosition().x, raisedY));
        }
    }
    for (int id = W_LEFT; id <= W_SHARE; ++id)
    {
        if (Widget* w = widget(id))
        {
            w->applyPositionOffset(Vector2(0.0f, 0.015f * ScreenCoord::sScreenSize.y));
        }
    }
    if (Widget* body = widget(W_BODY))
    {
        body->applyPositionOffset(Vector2(0.0f, -0.2625f * rowHeight));
        const Vector2 scale = body->getWorldScale();
        body->setBaseSize(Vector2(body->mBaseSize.x * scale.x, body->mBaseSize.y * scale.y - 1.05f * rowHeight));
    }
}

// Centres the row of buttons on the place where the bottom button stood. If that button is 200
// wide at x 320 and the further one 80 wide at x 560, the row spans 220 to 600, its middle is 410,
// and all move by -90.
void Screen_Dialogue::_shareRule()
{
    Widget* bottom = widget(W_BOTTOM);
    Widget* more = widget(W_MORE);
    Widget* share = widget(W_SHARE);
    // Without sharing, the further button takes the share button's place. This precedes the
    // measuring below, which uses its new position as the row's right end.
    if (!mRequest.shareAllowed && more != nullptr && share != nullptr)
    {
        more->setLocalPosition(share->getWorldPosition());
    }
    if (bottom == nullptr || more == nullptr)
    {
        return;
    }
    const float left = bottom->getWorldPosition().x - 0.5f * bottom->mBaseSize.x * bottom->getWorldScale().x;
    const float right = more->getWorldPosition().x + 0.5f * more->mBaseSize.x * more->getWorldScale().x;
    const Vector2 offset(bottom->getWorldPosition().x - 0.5f * (left + right), 0.0f);
    for (Widget* w : {bottom, share, more})
    {
        if (w != nullptr)
        {
            w->applyPositionOffset(offset);
        }
    }
}

void Screen_Dialogue::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_LEFT: _startClosing(ANSWER_LEFT); break;
        case W_RIGHT: _startClosing(ANSWER_RIGHT); break;
        case W_BOTTOM: _startClosing(ANSWER_BOTTOM); break;
        case W_SHARE: _startClosing(ANSWER_SHARE); break;
        // The further button only closes: it keeps whatever answer there was.
        case W_MORE: _startClosing(mAnswer); break;
        default: break;
    }
}

void Screen_Dialogue::backKeyPressed()
{
    // Only the first press counts, so repeated presses cannot start the closing again.
    if (mBackPressed)
    {
        return;
    }
    mBackPressed = true;
    // Back stands for OK, no or later, by type. The share and settings boxes give it no answer and
    // stay open.
    switch (mRequest.type)
    {
        case DT_MESSAGE: _startClosing(ANSWER_BOTTOM); break;
        case DT_QUESTION: _startClosing(ANSWER_RIGHT); break;
        case DT_THREE_CHOICES: _startClosing(ANSWER_BOTTOM); break;
        default: break;
    }
}

// Only stores the answer; update() sends it when the clock has finished.
void Screen_Dialogue::_startClosing(int answer)
{
    mAnswer = answer;
    mClock.close();
}

void Screen_Dialogue::update(float elapsedSeconds, bool isTopScreen)
{
    // While another screen covers the box its clock stands still, so no answer goes out from
    // underneath.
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
        // The pop is queued before the answer goes out, so a screen change
        // the asker makes in its handler comes after it.
        closeScreen();
        // The further button pressed with no earlier answer closes the box without a broadcast.
        if (mAnswer != NO_ANSWER)
        {
            BroadcastManager::getInstancePtr()->messageTx(
                GameKit::dialogueAnswer(mAnswer, mRequest.id, mRequest.token, mRequest.texts, ANSWER_SHARE));
        }
    }
    // Doubling maps the 0.5 s run onto the curve's 0 to 1: 0.25 s gives 0.5. The factor has to
    // change along with ANIMATION_LENGTH.
    _animate(GameKit::evaluateOr(mCurve, 2.0f * mClock.elapsed()));
}

void Screen_Dialogue::_animate(float p)
{
    const Color tint = GameKit::fadeTint(p);
    for (int id = W_BACKDROP; id <= W_IMAGE; ++id)
    {
        auto* label = widgetAs<Widget_Label>(id);
        if (label == nullptr)
        {
            continue;
        }
        // A label without a texture keeps its own background colour, which the tint would
        // otherwise replace.
        if (!label->mBGTexture.isNull())
        {
            label->mBGColor = tint;
        }
        // The header fades from the stored colour, not from its current one, so the fade does not
        // build up from frame to frame.
        label->mTextColor = id == W_HEADER ? GameKit::fadeColor(mBaseColor, p) : tint;
    }
    mPose.apply(p, mCurve, widget(W_BOTTOM), widget(_leftButtonId()), widget(_rightButtonId()), widget(W_PANEL));
}

// Names the widget in the pose's left slot. remember() and apply() both ask here, so they deal
// with the same buttons.
int Screen_Dialogue::_leftButtonId() const
{
    return mRequest.type == DT_SHARE ? W_SHARE : W_LEFT;
}

int Screen_Dialogue::_rightButtonId() const
{
    return mRequest.type == DT_SHARE ? W_MORE : W_RIGHT;
}

void Screen_Dialogue::draw(int layer)
{
    if (layer != 0)
    {
        renderWidgets();
    }
}

} // namespace Zorrit
