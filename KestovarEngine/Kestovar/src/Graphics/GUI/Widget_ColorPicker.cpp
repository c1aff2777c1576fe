/*
 * Shows a grid of colour swatches and lets a finger choose one. _setupColorSwatches() fills
 * mColors row by row from the counts, edge amount, padding and widget size, so it has to run again
 * after a change to one of them. Touches go through _updateFinger(), which stores the selected
 * cell and raises mChanged; mFire follows at once or on finger-up, and update() reports and clears
 * both flags. Without a usable grid, touches select nothing and draw() skips the swatches.
 */
#include "Graphics/GUI/Widget_ColorPicker.h"

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/QuadHelper.h"
#include "Graphics/SpriteBatch.h"
#include "Math/MathConstants.h"
#include "SceneGraph/Node.h"

#include <cmath>

namespace Kestovar
{

namespace
{
// Grids larger than this are taken as no grid.
constexpr int32_t kMaxSwatches = 1 << 16;
} // namespace

Widget_ColorPicker::Widget_ColorPicker(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_COLOR_PICKER, position, size, WO_Portrait, 1)
{
}

Widget_ColorPicker::~Widget_ColorPicker() = default;

bool Widget_ColorPicker::_hasGrid() const
{
    // The counts can change before the swatches are rebuilt, so the size of mColors is checked
    // against them too. The product is taken in 64 bits so that large counts cannot overflow.
    return mRowCount > 0 && mColumnCount > 0 && static_cast<int64_t>(mRowCount) * mColumnCount <= kMaxSwatches &&
           mColors.size() == static_cast<std::size_t>(mRowCount) * static_cast<std::size_t>(mColumnCount);
}

void Widget_ColorPicker::_setupColorSwatches()
{
    mColors.clear();
    if (mRowCount <= 0 || mColumnCount <= 0 || static_cast<int64_t>(mRowCount) * mColumnCount > kMaxSwatches)
    {
        mSwatchSize = Vector2(0.0f, 0.0f);
        return;
    }
    const Vector2 box = getSize();
    const float edge = static_cast<float>(mEdgePadding);
    // The padding comes off both sides: a box 200 wide with padding 10 and 9 columns gives
    // swatches 180 / 9 = 20 wide. Padding over half the box makes the size negative, which
    // _updateFinger() turns away.
    mSwatchSize = Vector2((box.x - 2.0f * edge) / static_cast<float>(mColumnCount),
                          (box.y - 2.0f * edge) / static_cast<float>(mRowCount));
    mColors.resize(static_cast<std::size_t>(mRowCount) * static_cast<std::size_t>(mColumnCount));
    for (int32_t j = 0; j < mRowCount; ++j)
    {
        // A single row is the row of pure hues.
        const float b = mRowCount > 1 ? static_cast<float>(j) / static_cast<float>(mRowCount - 1) : 0.5f;
        // c runs from -1 in the first row to 1 in the last. With mEdgeAmount 0.8 and three rows,
        // the first row gets saturation 0.2, the middle row pure hues and the last row value 0.2,
        // so the colours go from pale to dark.
        const float c = 2.0f * b - 1.0f;
        const float d = mEdgeAmount * c;
        for (int32_t i = 0; i < mColumnCount; ++i)
        {
            // With 5 columns the hues are 0, 90, 180 and 270; the last would be 360, the same red
            // as 0, so that column holds greys instead, from white in the first row to black in
            // the last.
            const float hue =
                mColumnCount > 1 ? static_cast<float>(i) / static_cast<float>(mColumnCount - 1) * 360.0f : 0.0f;
            float saturation;
            float value;
            if (i == mColumnCount - 1)
            {
                saturation = 0.0f;
                value = 1.0f - b;
            }
            else if (c > 0.0f)
            {
                saturation = 1.0f;
                value = 1.0f - d;
            }
            else
            {
                saturation = d + 1.0f;
                value = 1.0f;
            }
            mColors[static_cast<std::size_t>(i + j * mColumnCount)] = Color::fromHSV(hue, saturation, value);
        }
    }
}

Color Widget_ColorPicker::getColor(int column, int row) const
{
    if (!_hasGrid() || column < 0 || row < 0 || column >= mColumnCount || row >= mRowCount)
    {
        return Color::White;
    }
    return mColors[static_cast<std::size_t>(column + row * mColumnCount)];
}

void Widget_ColorPicker::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    // The old rectangle is kept when the texture is not valid; draw() makes the same check, so it
    // is not used then.
    if (isWidgetTextureValid(mBGTexture))
    {
        mBGTexRect = widgetTextureOwnRect(mBGTexture);
    }
}

void Widget_ColorPicker::setSwatchTexture(SharedPtr<Texture> texture)
{
    mSwatchTexture = texture;
    if (isWidgetTextureValid(mSwatchTexture))
    {
        mSwatchTexRect = widgetTextureOwnRect(mSwatchTexture);
    }
}

void Widget_ColorPicker::setSwatchHilightTexture(SharedPtr<Texture> texture)
{
    mSwatchHilightTexture = texture;
    if (isWidgetTextureValid(mSwatchHilightTexture))
    {
        mSwatchHilightTexRect = widgetTextureOwnRect(mSwatchHilightTexture);
    }
}

void Widget_ColorPicker::_updateFinger(FingerInfo* finger)
{
    if (finger == nullptr || !_hasGrid() || !(mSwatchSize.x > 0.0f) || !(mSwatchSize.y > 0.0f))
    {
        return;
    }
    const Vector2 box = getSize();
    // The offset is turned into the widget's own frame and then measured from the grid's corner.
    // With a box 200 wide, padding 10 and swatches 20 wide, a touch at the centre gives 0 + 100 -
    // 10 = 90, and 90 / 20 = 4.5 is column 4.
    const Vector2 q = widgetOrientationFrame(mOrientation, finger->curPos - getWorldPosition());
    const float edge = static_cast<float>(mEdgePadding);
    const Vector2 local = q + box / 2.0f - Vector2(edge, edge);
    const float column = std::trunc(local.x / mSwatchSize.x);
    const float row = std::trunc(local.y / mSwatchSize.y);
    // The range is tested on floats first, as converting an out-of-range or NaN value to int32_t
    // is undefined.
    if (!(column >= 0.0f && column < static_cast<float>(mColumnCount) && row >= 0.0f &&
          row < static_cast<float>(mRowCount)))
    {
        return;
    }
    mSelectedColumn = static_cast<int32_t>(column);
    mSelectedRow = static_cast<int32_t>(row);
    mChanged = true;
    if (!mFireOnUp)
    {
        mFire = true;
    }
}

bool Widget_ColorPicker::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _updateFinger(finger);
    return true;
}

bool Widget_ColorPicker::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

bool Widget_ColorPicker::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _updateFinger(finger);
    return false;
}

bool Widget_ColorPicker::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return false;
}

void Widget_ColorPicker::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    // In this mode a finger that leaves the widget or is lost does not fire; only a finger-up
    // does.
    if (mFireOnUp)
    {
        mFire = true;
    }
}

bool Widget_ColorPicker::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
    return true;
}

void Widget_ColorPicker::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    (void)finger;
}

bool Widget_ColorPicker::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    if (!mChanged && !mFire)
    {
        return false;
    }
    result.valBool = mFire;
    // Same index as in mColors: column 3 of row 2 with 9 columns is 3 + 18 = 21.
    result.valInt1 = mSelectedColumn + mColumnCount * mSelectedRow;
    mChanged = false;
    mFire = false;
    return true;
}

void Widget_ColorPicker::draw(SpriteBatch* batch)
{
    const float a = _getAngle();
    // SpriteBatch takes the angle in radians and QuadHelper in degrees, so both forms are kept.
    const float degrees = a * kRadiansToDegrees;
    const int layer = getLayer();
    const Vector2 centre = getWorldPosition() + mDrawOffset;
    const Vector2 box = getSize();
    if (isWidgetTextureValid(mBGTexture))
    {
        batch->drawQuad(layer, mBGTexture, centre, a, box, mBGTexRect, Color::White, VertexColorBlendMultiply);
    }
    else
    {
        QuadHelper::drawQuadColored(centre, degrees, box, Color(0, 0, 0, 153));
    }
    if (!_hasGrid())
    {
        Widget::draw(batch);
        return;
    }
    const float edge = static_cast<float>(mEdgePadding);
    // Centre of the first swatch relative to the widget's centre: a box 200 wide with padding 10
    // and swatches 20 wide starts at -100 + 10 + 10 = -80.
    const Vector2 start = box / -2.0f + Vector2(edge, edge) + mSwatchSize / 2.0f;
    for (int32_t row = 0; row < mRowCount; ++row)
    {
        for (int32_t column = 0; column < mColumnCount; ++column)
        {
            const Vector2 local =
                start + Vector2(mSwatchSize.x * static_cast<float>(column), mSwatchSize.y * static_cast<float>(row));
            const Vector2 at = centre + Node::rotate(local, a);
            const Color colour = getColor(column, row);
            if (isWidgetTextureValid(mSwatchTexture))
            {
                batch->drawQuad(layer, mSwatchTexture, at, a, mSwatchSize, mSwatchTexRect, colour,
                                VertexColorBlendMultiply);
            }
            else
            {
                QuadHelper::drawQuadColored(at, degrees, mSwatchSize, colour);
            }
        }
    }
    const Vector2 selectedLocal = start + Vector2(mSwatchSize.x * static_cast<float>(mSelectedColumn),
                                                  mSwatchSize.y * static_cast<float>(mSelectedRow));
    const Vector2 selectedAt = centre + Node::rotate(selectedLocal, a);
    const Color selected = getSelectedColor();
    if (isWidgetTextureValid(mSwatchHilightTexture))
    {
        batch->drawQuad(layer, mSwatchHilightTexture, selectedAt, a, mSwatchSize, mSwatchHilightTexRect, selected,
                        VertexColorBlendMultiply);
    }
    else
    {
        // The white quad is 4 units larger and drawn first, which leaves a border 2 units wide
        // round the selected colour.
        QuadHelper::drawQuadColored(selectedAt, degrees, mSwatchSize + Vector2(4.0f, 4.0f), Color::White);
        QuadHelper::drawQuadColored(selectedAt, degrees, mSwatchSize, selected);
    }
    Widget::draw(batch);
}

} // namespace Kestovar
