/*
 * Draws and runs an on/off switch with one picture and one text for each state. A finger going
 * down flips the state at once and marks it as changed; the next update reports the new value once
 * and clears the mark. The other finger handlers leave the state alone, so lifting or sliding a
 * finger has no effect on it.
 */
#include "Graphics/GUI/Widget_Toggle.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"

namespace Kestovar
{

Widget_Toggle::Widget_Toggle(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_TOGGLE, position, size, WO_Portrait, 1)
{
}

Widget_Toggle::~Widget_Toggle() = default;

void Widget_Toggle::setTextureOn(SharedPtr<Texture> texture)
{
    mTextureOn = texture;
    // An unusable texture is still stored while the rectangle keeps its last value; draw tests the
    // textures again, so the old rectangle is not used with it.
    if (isWidgetTextureValid(mTextureOn))
    {
        mTexRectOn = widgetTextureOwnRect(mTextureOn);
    }
}

void Widget_Toggle::setTextureOff(SharedPtr<Texture> texture)
{
    mTextureOff = texture;
    if (isWidgetTextureValid(mTextureOff))
    {
        mTexRectOff = widgetTextureOwnRect(mTextureOff);
    }
}

bool Widget_Toggle::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    // result is written only when a flip is pending. Two flips between updates give one report,
    // with the value the toggle had before them.
    if (!mChanged)
    {
        return false;
    }
    mChanged = false;
    result.valBool = mOn;
    return true;
}

bool Widget_Toggle::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    if (!mEnabled)
    {
        return false;
    }
    mOn = !mOn;
    mChanged = true;
    return true;
}

bool Widget_Toggle::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget_Toggle::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget_Toggle::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

void Widget_Toggle::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
}

bool Widget_Toggle::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return true;
}

void Widget_Toggle::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
}

void Widget_Toggle::draw(SpriteBatch* batch)
{
    const float angle = _getAngle();
    const int layer = getLayer();
    const Vector2 world = getWorldPosition();
    const Vector2 box = getSize();
    // Both pictures must be valid although only one is drawn, so a toggle with half its textures
    // shows no picture at all.
    if (isWidgetTextureValid(mTextureOn) && isWidgetTextureValid(mTextureOff))
    {
        batch->drawQuad(layer, mOn ? mTextureOn : mTextureOff, world + mDrawOffset, angle, box,
                        mOn ? mTexRectOn : mTexRectOff, Color::White, VertexColorBlendMultiply);
    }
    if (mFont == nullptr)
    {
        return;
    }
    const float s = mTextScale;
    const Vector2 on = mFont->measureString(mTextOn, 1.0f);
    const Vector2 off = mFont->measureString(mTextOff, 1.0f);
    Vector2 onPos;
    Vector2 offPos;
    if (mTextLayout == TL_STACKED)
    {
        onPos = Vector2(0.51f * box.x, -0.5f * box.y);
        offPos = Vector2(0.51f * box.x, 0.5f * box.y - off.y * s);
    }
    else if (mTextLayout == TL_EITHER_SIDE)
    {
        // The 16 is a gap from the box edge. With a box 100 wide, scale 2 and an off text measured
        // 30 wide, the on text starts at 66 and the off text at -50 - 60 - 16 = -126, ending at
        // -66.
        onPos = Vector2(box.x / 2.0f + 16.0f, on.y * s / 2.0f);
        offPos = Vector2(-box.x / 2.0f - off.x * s - 16.0f, off.y * s / 2.0f);
    }
    else
    {
        return;
    }
    batch->drawString(layer, mFont, mTextOn, world + onPos, angle, s, mTextColor, SpriteBatch::JUSTIFY_LEFT);
    batch->drawString(layer, mFont, mTextOff, world + offPos, angle, s, mTextColor, SpriteBatch::JUSTIFY_LEFT);
}

} // namespace Kestovar
