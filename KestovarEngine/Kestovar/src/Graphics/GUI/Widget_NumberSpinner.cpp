/*
 * Shows a vertical strip of numbers that is dragged by finger, glides on and settles on one entry,
 * with the two ends joined into a ring. setRange fills mItems; mIndex names the centred entry and
 * mOffset holds how far the strip is shifted from it. The finger callbacks hand over to
 * AxisDragFinger, update turns the shift into index steps and reports a changed value, and draw
 * paints the cells around mIndex, clipped to the padded box.
 */
#include "Graphics/GUI/Widget_NumberSpinner.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"
#include "SceneGraph/Node.h"
#include "Utilities/PlatformManager.h"

#include "AxisDragFinger.h"

#include <cmath>
#include <cstdlib>

namespace Kestovar
{

namespace
{
// Entries beyond this many are not added (a range is a list of choices).
constexpr int64_t kMaxEntries = 1000000;
} // namespace

Widget_NumberSpinner::Widget_NumberSpinner(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_NUMBER_SPINNER, position, size, WO_Portrait, 1)
{
    // Gives a new spinner a usable list before any caller sets one: the blank entry plus 1 to 99,
    // so 100 entries.
    setRange(1, 99, true);
}

Widget_NumberSpinner::~Widget_NumberSpinner() = default;

// Rebuilds the list but keeps mIndex where it still fits, so the same position can mean another
// number: index 4 is 4 in the default range and 14 after setRange(10, 20, false). A minimum above
// the maximum without a blank leaves the list empty.
void Widget_NumberSpinner::setRange(int minValue, int maxValue, bool allowBlank)
{
    mMinValue = minValue;
    mMaxValue = maxValue;
    mAllowBlank = allowBlank;
    mItems.clear();
    if (allowBlank)
    {
        // The blank entry is stored as -1, the same number that a range including -1 would hold,
        // so both are drawn without text.
        mItems.push_back(-1);
    }
    // The counter is 64 bits wide because an int would overflow on the step past a maxValue of
    // INT_MAX and the loop would have no valid end. The blank entry counts toward the cap.
    for (int64_t v = minValue; v <= maxValue && static_cast<int64_t>(mItems.size()) < kMaxEntries; ++v)
    {
        mItems.push_back(static_cast<int32_t>(v));
    }
    if (mItems.empty())
    {
        mIndex = 0;
    }
    else if (mIndex < 0 || mIndex >= static_cast<int32_t>(mItems.size()))
    {
        // An index that no longer fits, negative ones included, moves to the last entry.
        mIndex = static_cast<int32_t>(mItems.size()) - 1;
    }
}

void Widget_NumberSpinner::setPadding(float fx, float fy)
{
    // The arguments are fractions of the current size, but the product is stored, so a later
    // change of size does not alter mPadding.
    mPadding = Vector2(fx, fy) * getSize();
}

Vector2 Widget_NumberSpinner::_getCellSize() const
{
    const Vector2 scale = getWorldScale();
    // Guards the division below against a zero or negative cell count by treating it as one cell.
    const float cells = mVisibleCells > 0.0f ? mVisibleCells : 1.0f;
    return Vector2(mBaseSize.x * scale.x - 2.0f * mPadding.x, (mBaseSize.y * scale.y - 2.0f * mPadding.y) / cells);
}

// A result of -1 can mean the blank entry or an index outside the list, so callers can't tell the
// two apart from the value.
int Widget_NumberSpinner::getValue() const
{
    if (mIndex < 0 || mIndex >= static_cast<int32_t>(mItems.size()))
    {
        return -1;
    }
    return mItems[static_cast<std::size_t>(mIndex)];
}

std::string Widget_NumberSpinner::entryText(int value)
{
    if (value == -1)
    {
        return std::string();
    }
    return std::to_string(value);
}

int32_t Widget_NumberSpinner::_wrap(int64_t index) const
{
    const int64_t count = static_cast<int64_t>(mItems.size());
    if (count == 0)
    {
        return 0;
    }
    // The C++ remainder keeps the sign of the left operand: with 100 entries, -1 % 100 is -1, and
    // adding the count gives 99, the last entry.
    int64_t wrapped = index % count;
    if (wrapped < 0)
    {
        wrapped += count;
    }
    return static_cast<int32_t>(wrapped);
}

void Widget_NumberSpinner::_updateFinger()
{
    AxisDragFinger::follow(*this);
}

// Returns true just on calls in which this method moved mIndex. An index changed by setRange
// between two calls is not reported, because the comparison starts from the value found here.
bool Widget_NumberSpinner::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (mItems.empty())
    {
        return false;
    }
    const int32_t before = mIndex;
    if (mFinger != nullptr)
    {
        if (elapsedSeconds > 0.0f)
        {
            // While a finger holds the strip, the velocity closes 80% of the gap to the finger's
            // speed on each call. From rest with a finger speed of 100 it becomes 80, then 96, so
            // one jerky frame does not set the glide speed alone.
            mVelocity += (mFingerDelta / elapsedSeconds - mVelocity) * 0.8f;
        }
    }
    else
    {
        // Damping is applied once per call, not per second, so the glide length depends on the
        // frame rate.
        mVelocity *= mDamping;
        mOffset += elapsedSeconds * mVelocity;
        if (std::fabs(mVelocity) < mMinSpeed)
        {
            mVelocity = 0.0f;
            // Once the glide is slow enough it stops, and the remaining shift shrinks by a fifth
            // per call, which eases the nearest entry into the centre.
            mOffset *= 0.8f;
        }
    }
    // Infinity or NaN would stay in the state for good and could not be converted to an integer
    // below, so both values start again from zero.
    if (!std::isfinite(mOffset) || !std::isfinite(mVelocity))
    {
        mOffset = 0.0f;
        mVelocity = 0.0f;
    }
    const float h = _getCellSize().y;
    if (h > 0.0f)
    {
        // Whole cells passed, each bringing the previous (offset > 0) or the
        // next entry to the centre; the rest stays within half a cell.
        double cells = std::trunc(static_cast<double>(mOffset) / h);
        double rest = static_cast<double>(mOffset) - cells * h;
        // With a cell height of 40 and an offset of 70, trunc gives 1 cell and a rest of 30. That
        // is over half a cell, so it becomes 2 cells and a rest of -10: the picture is the same,
        // counted from the nearer entry.
        if (rest > h / 2.0)
        {
            cells += 1.0;
            rest -= h;
        }
        else if (rest < -h / 2.0)
        {
            cells -= 1.0;
            rest += h;
        }
        if (cells != 0.0)
        {
            const int64_t count = static_cast<int64_t>(mItems.size());
            // Full laps around the ring end on the same entry, so they are removed while still in
            // floating point. This keeps a huge offset from overflowing the integer cast.
            const int64_t steps = static_cast<int64_t>(std::fmod(cells, static_cast<double>(count)));
            mIndex = _wrap(static_cast<int64_t>(mIndex) - steps);
            mOffset = static_cast<float>(rest);
        }
    }
    if (mIndex != before)
    {
        result.valInt1 = getValue();
        return true;
    }
    return false;
}

bool Widget_NumberSpinner::acceptNewFingerDown(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::acceptDown(*this, finger);
}

bool Widget_NumberSpinner::acceptNewFingerEntered(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::acceptEntered(*this, finger);
}

bool Widget_NumberSpinner::releaseFingerMoved(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::moved(*this, finger);
}

bool Widget_NumberSpinner::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    // A resting finger is handled like a moving one.
    return releaseFingerMoved(touchId, finger);
}

void Widget_NumberSpinner::releaseFingerUp(int /*touchId*/, FingerInfo* finger)
{
    AxisDragFinger::release(*this, finger);
}

bool Widget_NumberSpinner::releaseFingerLeft(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::left(*this, finger);
}

void Widget_NumberSpinner::notifyFingerLost(int touchId, FingerInfo* finger)
{
    releaseFingerUp(touchId, finger);
}

// Draws one quad given in the widget's unrotated space, relative to its centre, after cutting off
// what sticks out above or below the padded box. The texture rectangle is cut in the same
// proportion, so the picture is trimmed and not squashed.
void Widget_NumberSpinner::_drawLocalQuad(SpriteBatch* batch, int layer, SharedPtr<Texture> texture, float angle,
                                          Vector2 centre, Vector2 size, Rect texRect, Color colour)
{
    // The negated test also rejects a NaN height, and it protects the divisions by size.y below.
    if (!isWidgetTextureValid(texture) || !(size.y > 0.0f))
    {
        return;
    }
    const float height = getSize().y;
    const float top = -height / 2.0f + mPadding.y;
    const float bottom = height / 2.0f - mPadding.y;
    const float q0 = centre.y - size.y / 2.0f;
    const float q1 = centre.y + size.y / 2.0f;
    if (q1 < top || q0 > bottom)
    {
        return;
    }
    if (q0 < top)
    {
        const float cut = top - q0;
        const float newHeight = size.y - cut;
        // With top at -50, a quad 40 high centred at -60 spans -80 to -40. The cut is 30, so the
        // texture starts 75% further down and keeps 25% of its height, and the new quad is 10
        // high, centred at -45.
        texRect.position.y += cut / size.y * texRect.size.y;
        texRect.size.y *= newHeight / size.y;
        size.y = newHeight;
        centre.y = (top + q1) / 2.0f;
    }
    else if (q1 > bottom)
    {
        const float newHeight = size.y - (q1 - bottom);
        texRect.size.y *= newHeight / size.y;
        size.y = newHeight;
        centre.y = (q0 + bottom) / 2.0f;
    }
    // The centre is turned by the widget's angle before the world position is added, so the whole
    // strip rotates about the widget's centre.
    batch->drawQuad(layer, texture, getWorldPosition() + Node::rotate(centre, angle), angle, size, texRect, colour,
                    VertexColorBlendMultiply);
}

void Widget_NumberSpinner::draw(SpriteBatch* batch)
{
    const float a = _getAngle();
    const int layer = getLayer();
    if (isWidgetTextureValid(mFrameTexture))
    {
        // The frame goes two layers up, above the cells and the digits on the next layer, and is
        // drawn even when the list is empty.
        batch->drawQuad(layer + 2, mFrameTexture, getWorldPosition() + mDrawOffset, a, getSize(),
                        widgetTextureOwnRect(mFrameTexture), Color::White, VertexColorBlendMultiply);
    }
    if (mItems.empty())
    {
        Widget::draw(batch);
        return;
    }
    const Vector2 cell = _getCellSize();
    // Both 4 and 5 visible cells give n = 2 and so five drawn cells, from -2 to 2. What reaches
    // past the padded box is clipped.
    const int n = static_cast<int>(std::trunc(mVisibleCells / 2.0f));
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    float screenScale = PlatformManager::getInstancePtr()->getScreenScale();
    if (!(screenScale > 0.0f))
    {
        screenScale = 1.0f;
    }
    for (int i = -n; i <= n; ++i)
    {
        const Vector2 local(0.0f, static_cast<float>(i) * cell.y + mOffset);
        if (isWidgetTextureValid(mCellTexture))
        {
            _drawLocalQuad(batch, layer, mCellTexture, a, local, cell, widgetTextureOwnRect(mCellTexture),
                           Color::White);
        }
        // Wrapping lets a list shorter than the number of drawn cells repeat its entries, and
        // keeps the subscript valid.
        const int value = mItems[static_cast<std::size_t>(_wrap(static_cast<int64_t>(mIndex) + i))];
        const std::string text = entryText(value);
        if (font == nullptr || text.empty())
        {
            continue;
        }
        const float u = cell.y * mDigitHeight;
        float width = 0.0f;
        for (std::size_t k = 0; k < text.size(); ++k)
        {
            std::size_t index = k;
            const BitmapFont::GlyphInfo& glyph = font->getGlyph(index, text);
            const float aspect = glyph.size.y > 0.0f ? glyph.size.x / glyph.size.y : 0.0f;
            width += aspect * u + u * mDigitSpacing;
        }
        // The pen starts half the text width to the left and half a digit height above the cell's
        // centre. It marks a glyph's top left corner, which is why half the glyph size is added
        // when drawing.
        Vector2 pen(-width / 2.0f / screenScale, -u / 2.0f);
        for (std::size_t k = 0; k < text.size(); ++k)
        {
            std::size_t index = k;
            const BitmapFont::GlyphInfo& glyph = font->getGlyph(index, text);
            _drawLocalQuad(batch, layer + 1, font->getTexture(glyph.page), a,
                           local + pen + glyph.size / 2.0f + mDigitOffset, glyph.size, glyph.texCoords, Color::Black);
            pen.x += glyph.size.x + u * mDigitSpacing;
        }
    }
    Widget::draw(batch);
}

} // namespace Kestovar
