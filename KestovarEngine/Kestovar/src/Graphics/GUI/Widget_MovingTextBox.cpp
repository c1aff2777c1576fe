/*
 * Scrolls one line of text at a time across a clipped box and goes on to the next when it has
 * left, starting over after the last. mCurrentLine picks the line, mTextPos is its place relative
 * to the widget's centre, and mClipRect is the padded box in world coordinates; update moves the
 * text and draw shows it. Touches run separately: mFingerId holds the one tracked finger, or -1,
 * and a lift sets mTouched, which the next update reports once.
 */
#include "Graphics/GUI/Widget_MovingTextBox.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Kestovar
{

Widget_MovingTextBox::Widget_MovingTextBox(int id, const Vector2& position, const Vector2& size)
    : Widget(id, WT_MOVING_TEXT_BOX, position, size, WO_Portrait, 1)
{
    _updateBorders();
}

Widget_MovingTextBox& Widget_MovingTextBox::operator=(const Widget_MovingTextBox& other)
{
    if (this != &other)
    {
        // The base part is copied first and then each field by hand, so a field added to this
        // class must be added here too. The touch state is copied as well.
        Widget::operator=(other);
        mBGTexture = other.mBGTexture;
        mBGColor = other.mBGColor;
        mClipRect = other.mClipRect;
        mTextPos = other.mTextPos;
        mLines = other.mLines;
        mCurrentLine = other.mCurrentLine;
        mTextColor = other.mTextColor;
        mPaddingLeft = other.mPaddingLeft;
        mPaddingRight = other.mPaddingRight;
        mPaddingTop = other.mPaddingTop;
        mPaddingBottom = other.mPaddingBottom;
        mTextScale = other.mTextScale;
        mDirection = other.mDirection;
        mSpeed = other.mSpeed;
        mFingerId = other.mFingerId;
        mTouched = other.mTouched;
    }
    return *this;
}

Widget_MovingTextBox::~Widget_MovingTextBox() = default;

// Paddings are lengths in the same units as the box, not fractions as in Widget_Label::setPadding.
void Widget_MovingTextBox::setPadding(float left, float right, float top, float bottom)
{
    mPaddingLeft = left;
    mPaddingRight = right;
    mPaddingTop = top;
    mPaddingBottom = bottom;
    _updateBorders();
}

void Widget_MovingTextBox::setBaseSize(Vector2 size)
{
    Widget::setBaseSize(size);
    _updateBorders();
}

void Widget_MovingTextBox::_updateBorders()
{
    const Vector2 box = getSize();
    // A 200x40 box centred on (100,100) with padding 10 all round gives a rect at (10,90) of size
    // 180x20.
    mClipRect = Rect(getWorldPosition() - box / 2.0f + Vector2(mPaddingLeft, mPaddingTop),
                     box - Vector2(mPaddingLeft + mPaddingRight, mPaddingTop + mPaddingBottom));
}

const Widget_MovingTextBox::MovingTextLine* Widget_MovingTextBox::getCurrentLine() const
{
    // The range check also covers an empty list, where the index is 0. The pointer leads into
    // mLines, so it must not be kept across addLine or clearLines.
    return mCurrentLine < mLines.size() ? &mLines[mCurrentLine] : nullptr;
}

void Widget_MovingTextBox::_setTextStartingPos()
{
    const MovingTextLine* line = getCurrentLine();
    if (line == nullptr)
    {
        return;
    }
    const Vector2 box = getSize();
    const float w = line->size.x;
    const float h = line->size.y;
    switch (mDirection)
    {
        case TMD_RIGHT: mTextPos = Vector2(-(box.x + w) / 2.0f, -h / 2.0f); break;
        case TMD_UP: mTextPos = Vector2(-w / 2.0f, (box.y + h) / 2.0f); break;
        case TMD_DOWN: mTextPos = Vector2(-w / 2.0f, -(box.y + h) / 2.0f); break;
        // Leftward motion starts with the text just outside the right side. x is the text's
        // centre: for a box 200 wide and text 100 wide it is 150, which puts the text's left end
        // on the box's edge at 100.
        default: mTextPos = Vector2((box.x + w) / 2.0f, -h / 2.0f); break;
    }
}

void Widget_MovingTextBox::advanceToNextString()
{
    // Also avoids taking a remainder by zero below.
    if (mLines.empty())
    {
        mCurrentLine = 0;
        return;
    }
    // Wraps round, so a single line follows itself.
    mCurrentLine = (mCurrentLine + 1) % mLines.size();
    _setTextStartingPos();
}

void Widget_MovingTextBox::addLine(const std::string& text)
{
    MovingTextLine line;
    line.text = text;
    if (mFont != nullptr)
    {
        // Measured at the drawing scale, so update can use the size as it stands.
        line.size = mFont->measureString(text, mTextScale);
    }
    mLines.push_back(line);
    // Only the first line sets things in motion; later ones wait their turn without disturbing the
    // line on screen.
    if (mLines.size() == 1)
    {
        mCurrentLine = 0;
        _setTextStartingPos();
    }
}

void Widget_MovingTextBox::clearLines()
{
    mLines.clear();
    mCurrentLine = 0;
    mTextPos = Vector2(0.0f, 0.0f);
}

bool Widget_MovingTextBox::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (const MovingTextLine* line = getCurrentLine())
    {
        const Vector2 world = getWorldPosition();
        const float w = line->size.x;
        const float h = line->size.y;
        // Speed is in units per second: 60 over half a second moves the text by 30.
        const float step = mSpeed * elapsedSeconds;
        bool passed = false;
        switch (mDirection)
        {
            case TMD_RIGHT:
                mTextPos.x += step;
                // The line is done when its trailing edge has passed the far side of the clip
                // rect; the other directions use the same test on their own side.
                passed = world.x + mTextPos.x - w / 2.0f > mClipRect.position.x + mClipRect.size.x;
                break;
            case TMD_UP:
                mTextPos.y -= step;
                passed = world.y + mTextPos.y + h / 2.0f < mClipRect.position.y;
                break;
            case TMD_DOWN:
                mTextPos.y += step;
                passed = world.y + mTextPos.y - h / 2.0f > mClipRect.position.y + mClipRect.size.y;
                break;
            default:
                mTextPos.x -= step;
                // With the widget at x 100, the clip rect starting at 10 and text 100 wide, the
                // line ends once mTextPos.x drops below -140.
                passed = world.x + mTextPos.x + w / 2.0f < mClipRect.position.x;
                break;
        }
        if (passed)
        {
            advanceToNextString();
        }
    }
    if (mTouched)
    {
        Logger::printf("Kestovar", Logger::Debug, "firing touch event\n");
        // Cleared before returning so that one tap is reported once.
        mTouched = false;
        result.valBool = true;
        return true;
    }
    return false;
}

bool Widget_MovingTextBox::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)finger;
    Logger::printf("Kestovar", Logger::Debug, "MovinxBox::acceptfinger( %d )  mFingerId[%d]\n", touchId, mFingerId);
    // Only one finger is tracked; others are refused until it is lifted, leaves or is lost.
    if (mFingerId != -1)
    {
        return false;
    }
    Logger::printf("Kestovar", Logger::Debug, "accepted.\n");
    mFingerId = touchId;
    return true;
}

bool Widget_MovingTextBox::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)finger;
    // The tracked finger stays tracked when it moves, so a drag that ends in a lift still counts
    // as a tap, unlike in Widget_IconList.
    return touchId != mFingerId;
}

bool Widget_MovingTextBox::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)finger;
    return touchId != mFingerId;
}

void Widget_MovingTextBox::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)finger;
    Logger::printf("Kestovar", Logger::Debug, "MovinxBox::releaseFingerUp( %d )  mFingerId[%d]\n", touchId, mFingerId);
    if (touchId == mFingerId)
    {
        Logger::printf("Kestovar", Logger::Debug, "setting touched flag!\n");
        // Only a flag; update passes the tap on.
        mTouched = true;
        mFingerId = -1;
    }
}

bool Widget_MovingTextBox::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)finger;
    Logger::printf("Kestovar", Logger::Debug, "MovinxBox::releaseFingerLeft( %d )  mFingerId[%d]\n", touchId,
                   mFingerId);
    if (touchId == mFingerId)
    {
        Logger::printf("Kestovar", Logger::Debug, "released!\n");
        // Leaving gives the finger up without setting mTouched, so no tap follows.
        mFingerId = -1;
        return true;
    }
    return false;
}

void Widget_MovingTextBox::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)finger;
    if (touchId == mFingerId)
    {
        mFingerId = -1;
    }
}

void Widget_MovingTextBox::draw(SpriteBatch* batch)
{
    const float angle = _getAngle();
    int layer = getLayer();
    const Vector2 world = getWorldPosition();
    if (isWidgetTextureValid(mBGTexture))
    {
        // The background turns grey while a finger is held, as feedback for the press.
        const Color colour = mFingerId != -1 ? Color(128, 128, 128, 255) : mBGColor;
        batch->drawQuad(layer, mBGTexture, world + mDrawOffset * 2.0f, angle, getSize(), colour,
                        VertexColorBlendMultiply);
        ++layer;
    }
    const MovingTextLine* line = getCurrentLine();
    if (mFont != nullptr && line != nullptr)
    {
        const Color colour = mEnabled ? mTextColor : Color(0, 0, 0, 96);
        // mClipRect hides the parts of the line that have not yet entered the padded box or have
        // already left it.
        batch->drawStringClipped(layer, mFont, line->text, world + mTextPos, mClipRect, angle, mTextScale, colour,
                                 SpriteBatch::JUSTIFY_CENTER);
    }
}

} // namespace Kestovar
