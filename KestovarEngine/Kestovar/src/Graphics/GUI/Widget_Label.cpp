/*
 * Draws a line of text fitted into a padded box, over an optional background. Text is measured at
 * scale 1 into mTextSize, shrunk to the free space as mCurrentTextScale, and then placed by
 * alignment as mTextTopLeft; draw uses these stored results without recomputing them. The steps
 * depend on each other in that order, so a change to the text, font, box or padding has to be
 * followed by the later ones. The background is drawn from mBGTexRect, which also carries the
 * tiling.
 */
#include "Graphics/GUI/Widget_Label.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>

namespace Kestovar
{

Widget_Label::Widget_Label(int id, const Vector2& position, const Vector2& size)
    : Widget(id, WT_LABEL, position, size, WO_Portrait, 1)
{
    init();
    // The default font is kept by name, so a label whose layout names none
    // finds it again when the fonts are loaded (or loaded anew) after it.
    mFontName = "normal";
    mFont = FontManager::getInstancePtr()->getFont(mFontName);
}

Widget_Label::Widget_Label(int id, const Vector2& position, const Vector2& size, SharedPtr<Texture> background)
    : Widget_Label(id, position, size)
{
    mBGTexture = background;
    if (isWidgetTextureValid(mBGTexture))
    {
        mBGTexRect = widgetTextureOwnRect(mBGTexture);
    }
}

Widget_Label::Widget_Label(int id, const Vector2& position, const Vector2& size, SharedPtr<Texture> background,
                           const std::string& text, const std::string& fontName, float padding, VAlign vAlign,
                           HAlign hAlign)
    : Widget_Label(id, position, size, background, text, fontName, padding, padding, padding, padding, vAlign, hAlign)
{
}

Widget_Label::Widget_Label(int id, const Vector2& position, const Vector2& size, SharedPtr<Texture> background,
                           const std::string& text, const std::string& fontName, float paddingRight, float paddingLeft,
                           float paddingTop, float paddingBottom, VAlign vAlign, HAlign hAlign)
    : Widget(id, WT_LABEL, position, size, WO_Portrait, 1)
{
    const Vector2 boxSize = getSize();
    // Paddings arrive as fractions of the box and are stored as lengths: 0.1 of a box 200 wide is
    // 20.
    mPaddingRight = paddingRight * boxSize.x;
    mPaddingLeft = paddingLeft * boxSize.x;
    mPaddingTop = paddingTop * boxSize.y;
    mPaddingBottom = paddingBottom * boxSize.y;
    mVAlign = vAlign;
    mHAlign = hAlign;
    // The font and the scales from init must both be in place before the text is measured below.
    setFont(fontName);
    init();
    if (!text.empty() && mFont != nullptr)
    {
        mText = text;
        _measureAndPlace();
    }
    mBGTexture = background;
    if (isWidgetTextureValid(mBGTexture))
    {
        mBGTexRect = widgetTextureOwnRect(mBGTexture);
    }
}

Widget_Label::~Widget_Label() = default;

// Leaves font, padding and alignment alone, so a constructor may call it after setting them.
void Widget_Label::init()
{
    mBGColor = Color::White;
    mTextColor = Color::Black;
    mTextScale = 1.0f;
    mCurrentTextScale = 1.0f;
    mTile = Vector2(1.0f, 1.0f);
    mTileAnimation = Vector2(0.0f, 0.0f);
}

// Needs a font; callers check mFont first.
void Widget_Label::_measureAndPlace()
{
    mTextSize = mFont->measureString(mText, 1.0f);
    // Starts again from the requested scale, because _setTextScale changes the value only when the
    // text is too big. Without this, a short text would keep the shrink of a longer one before it.
    mCurrentTextScale = mTextScale;
    _setTextScale();
    _setTextTopLeft();
}

void Widget_Label::setText(const std::string& text)
{
    mText = text;
    // Without a font the text is only stored; reloadFont measures it once there is one.
    if (mFont != nullptr && !mText.empty())
    {
        _measureAndPlace();
    }
}

void Widget_Label::_setTextScale()
{
    const Vector2 box = getSize();
    const float freeWidth = box.x - (mPaddingLeft + mPaddingRight);
    const float freeHeight = box.y - (mPaddingTop + mPaddingBottom);
    // Fitting only ever shrinks: the text is never drawn above the requested
    // scale, and never at a negative one.
    if (mTextSize.x > freeWidth)
    {
        // Padding larger than the box makes the free space negative; the zero limit then hides the
        // text instead of mirroring it.
        const float fit = mTextSize.x > 0.0f ? freeWidth / mTextSize.x : 0.0f;
        mCurrentTextScale = std::max(0.0f, std::min(mTextScale, fit));
    }
    if (mTextSize.y > freeHeight)
    {
        const float fit = mTextSize.y > 0.0f ? freeHeight / mTextSize.y : 0.0f;
        // Starts from the width result, so the tighter of the two limits wins: text of 200x50 in a
        // free space of 100x20 gets 0.5 from the width and then 0.4 from the height.
        mCurrentTextScale = std::max(0.0f, std::min(mCurrentTextScale, fit));
    }
}

// Computes the offset that draw subtracts from the widget's centre, so positive values move the
// text left and up.
void Widget_Label::_setTextTopLeft()
{
    const Vector2 box = getSize();
    const float s = mCurrentTextScale;
    const float h = mTextSize.y;
    // These cases assign the whole vector and so reset x; the horizontal switch only adjusts x and
    // has to come second.
    switch (mVAlign)
    {
        case VA_TOP: mTextTopLeft = Vector2(0.0f, box.y / 2.0f - mPaddingTop); break;
        // In a box 100 high with bottom padding 10 and text 20 high, this gives -20: the text
        // starts 20 below the centre and ends 10 above the lower edge.
        case VA_BOTTOM: mTextTopLeft = Vector2(0.0f, -(box.y / 2.0f - mPaddingBottom - h * s)); break;
        default: mTextTopLeft = Vector2(0.0f, h * s / 2.0f); break;
    }
    switch (mHAlign)
    {
        case HA_LEFT: mTextTopLeft.x += box.x / 2.0f - mPaddingLeft; break;
        case HA_RIGHT: mTextTopLeft.x -= box.x / 2.0f - mPaddingRight; break;
        // Centres within the padded area: left padding 20 and right padding 0 shift the text 10 to
        // the right.
        default: mTextTopLeft.x -= (mPaddingLeft - mPaddingRight) / 2.0f; break;
    }
}

// Takes fractions of the box, left before right, whereas the constructor with four paddings takes
// right first.
void Widget_Label::setPadding(float left, float right, float top, float bottom)
{
    const Vector2 box = getSize();
    mPaddingLeft = left * box.x;
    mPaddingRight = right * box.x;
    mPaddingTop = top * box.y;
    mPaddingBottom = bottom * box.y;
    _setTextScale();
    _setTextTopLeft();
}

void Widget_Label::setTextEdgePaddingPercentSize(float fraction)
{
    setTextEdgePaddingPercentSize(fraction, fraction, fraction, fraction);
}

void Widget_Label::setTextEdgePaddingPercentSize(float left, float right, float top, float bottom)
{
    const Vector2 scale = getWorldScale();
    // Uses the base size times the world scale, not getSize as setPadding does.
    mPaddingLeft = left * mBaseSize.x * scale.x;
    mPaddingRight = right * mBaseSize.x * scale.x;
    mPaddingTop = top * mBaseSize.y * scale.y;
    mPaddingBottom = bottom * mBaseSize.y * scale.y;
}

void Widget_Label::setBGTexture(SharedPtr<Texture> texture)
{
    mBGTexture = texture;
    if (isWidgetTextureValid(mBGTexture))
    {
        mBGTexRect = widgetTextureOwnRect(mBGTexture);
    }
    _applyTile();
}

void Widget_Label::_applyTile()
{
    if (!isWidgetTextureValid(mBGTexture))
    {
        return;
    }
    // Starts from the texture's own rect each time, so repeated calls don't multiply the tiling.
    // This also resets the position, so setTileOffset has to come after setTile or setBGTexture.
    const Rect own = widgetTextureOwnRect(mBGTexture);
    mBGTexRect = Rect(own.position, Vector2(own.size.x * mTile.x, own.size.y * mTile.y));
}

void Widget_Label::setTile(const Vector2& tiles)
{
    mTile = tiles;
    _applyTile();
}

void Widget_Label::setTile(const Vector2& tiles, float aspect)
{
    const Vector2 box = getSize();
    mTile.x = tiles.x;
    // tiles.y is ignored; the row count is derived so that tiles keep the given aspect. 4 tiles
    // across a 200x100 box at aspect 1 give 2 rows of 50x50 tiles. A box of zero width falls back
    // to the column count.
    mTile.y = box.x != 0.0f ? tiles.x * aspect * box.y / box.x : tiles.x;
    _applyTile();
}

void Widget_Label::setTileOffset(const Vector2& offset)
{
    mBGTexRect.position = offset;
}

// Returns the size of the background's source rect, tiling included; the rest is debug logging.
Vector2 Widget_Label::getTileOffsetBySize()
{
    Logger::printf("Kestovar", Logger::Debug, "Rect info - upperleft: %f, %f -- size: %f, %f\n", mBGTexRect.position.x,
                   mBGTexRect.position.y, mBGTexRect.size.x, mBGTexRect.size.y);
    Logger::printf("Kestovar", Logger::Debug, "Tile: %f, %f\n", mTile.x, mTile.y);
    if (isWidgetTextureValid(mBGTexture))
    {
        Logger::printf("Kestovar", Logger::Debug, "Texture size: %f, %f\n", static_cast<double>(mBGTexture->width_),
                       static_cast<double>(mBGTexture->height_));
    }
    const Vector2 box = getSize();
    Logger::printf("Kestovar", Logger::Debug, "Widget size: %f, %f\n", box.x, box.y);
    return mBGTexRect.size;
}

void Widget_Label::setBaseSize(Vector2 size)
{
    Widget::setBaseSize(size);
    _setTextScale();
    _setTextTopLeft();
}

void Widget_Label::reloadFont()
{
    // Runs first, so the text is measured with the font that this call leaves in mFont.
    Widget::reloadFont();
    if (mFont != nullptr)
    {
        mTextSize = mFont->measureString(mText, 1.0f);
        _setTextScale();
        _setTextTopLeft();
    }
}

bool Widget_Label::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    (void)result;
    if (mTileAnimation != Vector2(0.0f, 0.0f))
    {
        // The step is added once per update whatever the elapsed time, so the background's speed
        // follows the update rate.
        mBGTexRect.position += mTileAnimation;
    }
    return false;
}

void Widget_Label::draw(SpriteBatch* batch)
{
    const float angle = _getAngle();
    int layer = getLayer();
    const Vector2 world = getWorldPosition();
    const Vector2 box = getSize();
    if (isWidgetTextureValid(mBGTexture))
    {
        batch->drawQuad(layer, mBGTexture, world + mDrawOffset * 2.0f, angle, box, mBGTexRect, mBGColor,
                        VertexColorBlendMultiply);
        ++layer;
    }
    else if (mBGColor != Color::White)
    {
        batch->drawQuadColored(layer, world + mDrawOffset * 2.0f, angle, box, mBGColor);
        ++layer;
    }
    if (mFont == nullptr || mText.empty())
    {
        return;
    }
    const Color colour = mEnabled ? mTextColor : Color(0, 0, 0, 96);
    SpriteBatch::Justification justification = SpriteBatch::JUSTIFY_CENTER;
    if (mHAlign == HA_LEFT)
    {
        justification = SpriteBatch::JUSTIFY_LEFT;
    }
    else if (mHAlign == HA_RIGHT)
    {
        justification = SpriteBatch::JUSTIFY_RIGHT;
    }
    const Vector2 scale = getLocalScale();
    // The smaller axis is used, so uneven scaling does not distort the letters or push them past
    // the tighter side.
    const float drawScale = std::min(scale.x, scale.y) * mCurrentTextScale;
    batch->drawString(layer, mFont, mText, world - mTextTopLeft + mDrawOffset, angle, drawScale, colour, justification);
}

} // namespace Kestovar
