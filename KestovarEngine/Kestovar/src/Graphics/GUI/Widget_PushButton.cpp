/*
 * Turns touches into press and release reports and draws the button with its text and labels. The
 * finger callbacks only set state: mFingerId holds the captured finger or -1, mPressed the pressed
 * look, and mFireDown and mFireUp the reports that update later hands out one per call. With
 * mReactOnDown a press reports at once and its release reports too; without it, the single report
 * comes when the captured finger is lifted. Text is fitted to the box by _resizeFont, which has to
 * run again when text, font, padding or size changes.
 */
#include "Graphics/GUI/Widget_PushButton.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/SpriteBatch.h"

#include <algorithm>

namespace Kestovar
{

Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_PUSH_BUTTON, position, size, WO_Portrait, 1)
{
    init();
    mFont = FontManager::getInstancePtr()->getFont("normal");
}

Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> normal,
                                     bool reactOnDown)
    : Widget_PushButton(id, position, size)
{
    mReactOnDown = reactOnDown;
    mNormalTexture = normal;
    if (isWidgetTextureValid(mNormalTexture))
    {
        mNormalTexRect = widgetTextureOwnRect(mNormalTexture);
    }
}

Widget_PushButton::Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> normal,
                                     bool reactOnDown, std::string text, const std::string& fontName)
    : Widget(id, WT_PUSH_BUTTON, position, size, WO_Portrait, 1)
{
    init();
    mReactOnDown = reactOnDown;
    mNormalTexture = normal;
    if (isWidgetTextureValid(mNormalTexture))
    {
        mNormalTexRect = widgetTextureOwnRect(mNormalTexture);
    }
    mText = std::move(text);
    // Text and font must both be set before _resizeFont, which measures one with the other.
    setFont(fontName);
    if (mFont != nullptr)
    {
        _resizeFont();
    }
}

Widget_PushButton::~Widget_PushButton() = default;

void Widget_PushButton::init()
{
    mFingerId = -1;
    mFireDown = false;
    mFireUp = false;
    mPressed = false;
    mAcceptsEnteringFingers = false;
    mTextColor = Color::Black;
    mTextHilightColor = Color(127, 127, 127, 255);
    mDisabledColor = Color(127, 127, 127, 255);
    mDisabledTextColor = Color(127, 127, 127, 255);
    mHilightColor = Color(127, 127, 127, 255);
    // These are totals for both sides together. As the text is centred, 20 leaves 10 free at the
    // left and 10 at the right.
    mEdgePaddingH = 20.0f;
    mEdgePaddingV = 5.0f;
    mTextOffset = Vector2(0.0f, 0.0f);
    mHilightTextOffset = Vector2(0.0f, 0.0f);
    mTile = Vector2(1.0f, 1.0f);
    mTileAnimation = Vector2(0.0f, 0.0f);
    mNormalColor = Color::White;
}

// Finds one scale for both axes that shrinks text to fit but doesn't enlarge it. Text of 200 by 20
// in a box of 100 by 40 with the default paddings gives 0.4 across and 1.75 down, so 0.4 is used.
void Widget_PushButton::_resizeFont()
{
    if (mFont == nullptr)
    {
        return;
    }
    const Vector2 text = mFont->measureString(mText, 1.0f);
    const Vector2 box = getSize();
    float scale = 1.0f;
    if (text.x > 0.0f)
    {
        scale = std::min(scale, (box.x - mEdgePaddingH) / text.x);
    }
    if (text.y > 0.0f)
    {
        scale = std::min(scale, (box.y - mEdgePaddingV) / text.y);
    }
    // A box smaller than its padding gives a negative scale, which is raised to 0.
    mTextScale = std::max(0.0f, scale);
}

// Rebuilds both rectangles from the textures' own ones, which also resets their positions. An
// offset from setTileOffset or the running animation is therefore lost when the tiling or either
// texture is set, so set the offset last.
void Widget_PushButton::_applyTile()
{
    if (isWidgetTextureValid(mNormalTexture))
    {
        const Rect own = widgetTextureOwnRect(mNormalTexture);
        mNormalTexRect = Rect(own.position, own.size * mTile);
    }
    if (isWidgetTextureValid(mHilightTexture))
    {
        const Rect own = widgetTextureOwnRect(mHilightTexture);
        mHilightTexRect = Rect(own.position, own.size * mTile);
    }
}

void Widget_PushButton::setTile(Vector2 tiles)
{
    mTile = tiles;
    _applyTile();
}

void Widget_PushButton::setTileOffset(Vector2 offset)
{
    mNormalTexRect.position = offset;
    mHilightTexRect.position = offset;
}

void Widget_PushButton::setNormalTexture(SharedPtr<Texture> texture)
{
    mNormalTexture = texture;
    _applyTile();
}

void Widget_PushButton::setHilightTexture(SharedPtr<Texture> texture)
{
    mHilightTexture = texture;
    _applyTile();
}

void Widget_PushButton::addLabel(Widget_Label* label)
{
    if (label == nullptr)
    {
        return;
    }
    if (!mLabelGroup)
    {
        // The group is created with the first label, which is why the other methods test it for
        // null.
        mLabelGroup = std::make_shared<Widget_Group>(-1, getWorldPosition(), Vector2(1.0f, 1.0f));
    }
    if (std::find(mLabels.begin(), mLabels.end(), label) == mLabels.end())
    {
        // These are plain pointers that draw writes through, so widgetDestroyed has to be called
        // for a label before it is freed.
        mLabels.push_back(label);
    }
    mLabelGroup->addWidget(label);
}

void Widget_PushButton::setLocalPosition(const Vector2& position)
{
    if (mLabelGroup)
    {
        // The group keeps its own position, so it must be moved along with the button or the
        // labels would stay behind.
        mLabelGroup->setLocalPosition(Vector2(position));
    }
    Widget::setLocalPosition(position);
}

void Widget_PushButton::applyPositionOffset(const Vector2& offset)
{
    if (mLabelGroup)
    {
        mLabelGroup->applyPositionOffset(offset);
    }
    Widget::applyPositionOffset(offset);
}

void Widget_PushButton::setLocalScale(const Vector2& scale)
{
    Widget::setLocalScale(scale);
    // Comes after the base call so that the text is fitted to the size that results from the new
    // scale.
    _resizeFont();
}

void Widget_PushButton::reloadFont()
{
    Widget::reloadFont();
    _resizeFont();
}

void Widget_PushButton::reset()
{
    mFingerId = -1;
    mPressed = false;
    mFireDown = false;
    mFireUp = false;
}

// valBool is true for a press and false for a release. If both are pending, the press goes out
// first and the release on the next call. Calls that report return early, so the labels and the
// tile animation pause for that call.
bool Widget_PushButton::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (mFireDown)
    {
        mFireDown = false;
        result.valBool = true;
        return true;
    }
    if (mFireUp)
    {
        mFireUp = false;
        result.valBool = false;
        return true;
    }
    if (mLabelGroup)
    {
        WidgetActionRet ignored;
        mLabelGroup->update(elapsedSeconds, ignored);
    }
    if (mTileAnimation != Vector2(0.0f, 0.0f))
    {
        // The animation step is added per call and not scaled by the elapsed time.
        mNormalTexRect.position += mTileAnimation;
        mHilightTexRect.position += mTileAnimation;
    }
    return false;
}

bool Widget_PushButton::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)finger;
    // A disabled button still takes the finger and looks pressed, so the
    // widgets below it get nothing; it only never reports.
    mPressed = true;
    // A button that reacts on press fires here without capturing the finger, so mFingerId stays
    // -1. If it is disabled and holds no finger, it goes on to capture this one, and that finger's
    // release then reports nothing.
    if (mReactOnDown && (mEnabled || mFingerId != -1))
    {
        if (mEnabled)
        {
            mFireDown = true;
        }
        mFingerId = -1;
        return true;
    }
    // While one finger is captured, a second one is refused.
    if (mFingerId != -1)
    {
        return false;
    }
    mFingerId = touchId;
    return true;
}

bool Widget_PushButton::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)finger;
    // init turns this off, so by default a finger sliding onto the button does nothing.
    if (!mAcceptsEnteringFingers)
    {
        return false;
    }
    mPressed = true;
    if (mReactOnDown)
    {
        mFireDown = true;
        mFingerId = -1;
        return true;
    }
    if (mFingerId == -1)
    {
        mFingerId = touchId;
        return true;
    }
    return false;
}

bool Widget_PushButton::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget_PushButton::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

// Three cases: the captured finger fires the press of a button that reacts on release; any other
// finger on a button that reacts on press reports the release; otherwise a foreign finger just
// clears the pressed look, and the early return keeps the captured finger.
void Widget_PushButton::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)finger;
    if (touchId == mFingerId)
    {
        if (!mReactOnDown && mEnabled)
        {
            mFireDown = true;
        }
    }
    else if (mReactOnDown)
    {
        if (mEnabled)
        {
            mFireUp = true;
        }
    }
    else
    {
        mPressed = false;
        return;
    }
    mFingerId = -1;
    mPressed = false;
}

// Sliding off cancels a captured press without a report. A button that reacts on press has already
// reported it, so it sends the matching release if enabled.
bool Widget_PushButton::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)finger;
    if (touchId == mFingerId)
    {
        mFingerId = -1;
    }
    else if (mReactOnDown && mEnabled)
    {
        mFireUp = true;
    }
    mPressed = false;
    return true;
}

// Sets neither report flag, so a lost finger ends the press silently in both modes.
void Widget_PushButton::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)finger;
    if (touchId == mFingerId)
    {
        mFingerId = -1;
    }
    mPressed = false;
}

void Widget_PushButton::widgetDestroyed(Widget* widget)
{
    // Compares addresses only, so a widget that isn't one of the labels changes nothing in this
    // list.
    mLabels.erase(std::remove(mLabels.begin(), mLabels.end(), widget), mLabels.end());
    if (mLabelGroup)
    {
        mLabelGroup->widgetDestroyed(widget);
    }
}

void Widget_PushButton::draw(SpriteBatch* batch)
{
    // Without a valid normal texture nothing is drawn, not even the text, and the labels are not
    // updated.
    if (!isWidgetTextureValid(mNormalTexture))
    {
        return;
    }
    const float angle = _getAngle();
    const int layer = getLayer();
    const Vector2 world = getWorldPosition();
    // Without a valid highlight texture, a pressed button keeps the normal one and shows the press
    // by its tint alone.
    const bool hilight = mPressed && isWidgetTextureValid(mHilightTexture);
    const SharedPtr<Texture>& texture = hilight ? mHilightTexture : mNormalTexture;
    const Rect& rect = hilight ? mHilightTexRect : mNormalTexRect;
    // Disabled wins over pressed, for this tint and for the text colour below.
    const Color tint = !mEnabled ? mDisabledColor : (mPressed ? mHilightColor : mNormalColor);
    batch->drawQuad(layer, texture, world + mDrawOffset * 2.0f, angle, getSize(), rect, tint, VertexColorBlendMultiply);

    const Vector2 offset = mPressed ? mHilightTextOffset : mTextOffset;
    const Color textColour = !mEnabled ? mDisabledTextColor : (mPressed ? mTextHilightColor : mTextColor);
    if (mFont != nullptr && !mText.empty())
    {
        const Vector2 text = mFont->measureString(mText, 1.0f);
        // Half the scaled text size is subtracted to centre the text: 200 wide at scale 0.4 is 80,
        // so it starts 40 to the left.
        const Vector2 position = world + mDrawOffset + offset - text * mTextScale / 2.0f;
        batch->drawString(layer + 1, mFont, mText, position, angle, mTextScale, textColour, SpriteBatch::JUSTIFY_LEFT);
    }
    for (Widget_Label* label : mLabels)
    {
        // Overwrites the label's own offset and colour on each draw, so values set on the label
        // directly don't last.
        label->mDrawOffset = offset;
        label->mTextColor = textColour;
    }
}

} // namespace Kestovar
