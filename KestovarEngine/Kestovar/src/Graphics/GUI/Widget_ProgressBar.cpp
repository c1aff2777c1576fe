/*
 * Draws a background with a fill on top whose width follows a value from 0 to 1 and whose left
 * edge stays put. The padding and the value both feed mValueOffset, which is recomputed when
 * either is set; draw combines it with the padding offset to place the fill. updateValue also
 * raises mChanged, which the next update turns into a single report.
 */
#include "Graphics/GUI/Widget_ProgressBar.h"

#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"

namespace Kestovar
{

Widget_ProgressBar::Widget_ProgressBar(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_PROGRESS_BAR, position, size, WO_Portrait, 1)
{
}

Widget_ProgressBar::Widget_ProgressBar(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background,
                                       SharedPtr<Texture> fill, float padding, FillMode mode)
    : Widget_ProgressBar(id, position, size)
{
    setBGTexture(background);
    setFillTexture(fill);
    mFillMode = mode;
    // Here the padding is the total taken off each axis: 0.1 leaves a fill of 0.9, centred.
    // setPadding instead takes one amount per side.
    mFillFactor = Vector2(1.0f - padding, 1.0f - padding);
}

Widget_ProgressBar::~Widget_ProgressBar() = default;

void Widget_ProgressBar::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    // With an invalid texture the old rectangle stays, which does no harm because draw tests the
    // texture before using it.
    if (isWidgetTextureValid(mBGTexture))
    {
        mBGTexRect = widgetTextureOwnRect(mBGTexture);
    }
}

void Widget_ProgressBar::setFillTexture(SharedPtr<Texture> texture)
{
    mFillTexture = texture;
    if (isWidgetTextureValid(mFillTexture))
    {
        mFillTexRect = widgetTextureOwnRect(mFillTexture);
    }
}

void Widget_ProgressBar::setPadding(float left, float right, float top, float bottom)
{
    const Vector2 box = getSize();
    mFillFactor = Vector2(1.0f - left - right, 1.0f - top - bottom);
    // The fill's centre moves by half the difference of opposite paddings, so
    // that each edge stays its padding away from the bar's edge.
    mPaddingOffset = Vector2((left - right) * box.x / 2.0f, (top - bottom) * box.y / 2.0f);
    _updateValueOffset();
}

void Widget_ProgressBar::updateValue(float value)
{
    // Clamps to 0..1. A NaN fails the first comparison and becomes 0.
    mValue = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    _updateValueOffset();
    // Set even if the value is the same as before. Several calls before one update merge into one
    // report of the latest value.
    mChanged = true;
}

void Widget_ProgressBar::_updateValueOffset()
{
    const float width = getSize().x;
    const float fx = mFillFactor.x;
    // Moves the centre left by half of the missing width. At width 200, factor 1 and value 0.25
    // the fill is 50 wide and the offset is -75, so it spans -100 to -50 and starts at the bar's
    // left edge.
    mValueOffset.x = (width * fx * mValue - width * fx) / 2.0f;
}

bool Widget_ProgressBar::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    if (!mChanged)
    {
        return false;
    }
    mChanged = false;
    result.valFloat1 = mValue;
    return true;
}

void Widget_ProgressBar::draw(SpriteBatch* batch)
{
    const float a = _getAngle();
    const Vector2 world = getWorldPosition();
    const Vector2 box = getSize();
    if (isWidgetTextureValid(mBGTexture))
    {
        batch->drawQuad(getLayer(), mBGTexture, world + mDrawOffset, a, box, mBGTexRect, mColor,
                        VertexColorBlendMultiply);
    }
    if (isWidgetTextureValid(mFillTexture) && mValue > 0.0f)
    {
        Rect rect = mFillTexRect;
        if (mFillMode == FM_CUT)
        {
            // Shrinking the texture rectangle along with the quad keeps the picture's scale and
            // reveals it from the left; without this the whole texture is squeezed into the fill.
            rect.size.x *= mValue;
        }
        else if (mFillMode == FM_REPEAT && mRepeatStep > 0.0f)
        {
            // Each mRepeatStep of value shows one texture width: 0.5 with a step of 0.1 gives
            // five. A step of zero or less skips this and stretches the texture.
            rect.size.x *= mValue / mRepeatStep;
        }
        batch->drawQuad(getLayer() + 1, mFillTexture, world + mValueOffset + mPaddingOffset, a,
                        Vector2(box.x * mValue, box.y) * mFillFactor, rect, mColor, VertexColorBlendMultiply);
    }
    Widget::draw(batch);
}

} // namespace Kestovar
