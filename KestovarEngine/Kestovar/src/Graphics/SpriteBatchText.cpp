// Bitmap-font strings in the sprite batch: one quad per glyph, in the action
// of the glyph's page texture on the current layer.

#include "Graphics/BitmapFont.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "LineBreak.h"
#include "Utilities/Assert.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

namespace
{

// Draw actions are looked up by texture name, while glyphs carry a page index. The page's texture
// pointer must not be null, since it is dereferenced here.
uint32_t pageTextureName(const BitmapFont* font, int32_t page)
{
    const std::vector<SharedPtr<Texture>>& textures = font->getTextures();
    KESTOVAR_ASSERT(page >= 0 && static_cast<size_t>(page) < textures.size(),
                    "glyph page without a texture: the font's page textures are not attached");
    return textures[page]->name_;
}

} // namespace

void SpriteBatch::drawString(BitmapFont* font, const std::string& text, const Vector2& position, float angle,
                             float scale, const Color& colour, Justification justification)
{
    // The layer is chosen before any text is laid out, because the glyph loops look up their
    // actions on mCurrentLayer.
    checkStarted();
    chooseLayer();
    _drawString(font, text, position, angle, scale, colour, justification);
}

void SpriteBatch::drawString(int32_t layer, BitmapFont* font, const std::string& text, const Vector2& position,
                             float angle, float scale, const Color& colour, Justification justification)
{
    checkStarted();
    chooseLayer(layer);
    _drawString(font, text, position, angle, scale, colour, justification);
}

void SpriteBatch::drawStringClipped(int32_t layer, BitmapFont* font, const std::string& text, const Vector2& position,
                                    const Rect& clip, float angle, float scale, const Color& colour,
                                    Justification justification)
{
    checkStarted();
    chooseLayer(layer);
    _drawStringClip(font, text, position, clip, angle, scale, colour, justification);
}

void SpriteBatch::_drawString(BitmapFont* font, const std::string& text, const Vector2& position, float angle,
                              float scale, const Color& colour, Justification justification)
{
    switch (justification)
    {
        case JUSTIFY_CENTER: _drawStringCenter(font, text, position, angle, scale, colour); break;
        case JUSTIFY_RIGHT: _drawStringRight(font, text, position, angle, scale, colour); break;
        default: _drawStringLeft(font, text, position, angle, scale, colour); break;
    }
}

void SpriteBatch::_drawStringRight(BitmapFont* font, const std::string& text, const Vector2& position, float angle,
                                   float scale, const Color& colour)
{
    // The string is measured once and its start moved left along x by that width: a width of 120
    // at x 400 starts at 280.
    const float width = font->measureString(text, scale).x;
    _drawStringLeft(font, text, position - Vector2(width, 0.0f), angle, scale, colour);
}

void SpriteBatch::_drawStringCenter(BitmapFont* font, const std::string& text, const Vector2& position, float angle,
                                    float scale, const Color& colour)
{
    std::vector<std::string> lines;
    StringHelper::split(text, '\n', lines);
    // When split yields no lines the loop below would draw nothing, so the text is measured and
    // drawn as one piece.
    if (lines.empty())
    {
        const float width = font->measureString(text, scale).x;
        _drawStringLeft(font, text, position - Vector2(width * 0.5f, 0.0f), angle, scale, colour);
        return;
    }
    // An empty line still takes a line's height, as it does in left-aligned text.
    const float lineHeight = font->getLineHeight() * scale;
    float y = position.y;
    // Each line is centred on position.x by its own width and drawn without its newline, so the
    // downward step happens here and not in _drawStringLeft.
    for (const std::string& line : lines)
    {
        const Vector2 size = font->measureString(line, scale);
        _drawStringLeft(font, line, Vector2(position.x - size.x * 0.5f, y), angle, scale, colour);
        // With a line height of 20, a line measuring 26 steps by 26 and one measuring 0 by 20.
        y += std::max(size.y, lineHeight);
    }
}

void SpriteBatch::_drawStringLeft(BitmapFont* font, const std::string& text, const Vector2& position, float angle,
                                  float scale, const Color& colour)
{
    const float c = angle == 0.0f ? 1.0f : std::cos(angle);
    const float s = angle == 0.0f ? 0.0f : std::sin(angle);
    // At angle 0 text runs along (1, 0) and lines step by (0, 1); with c = 0 and s = 1 these
    // become (0, 1) and (-1, 0).
    const Vector2 down(-s, c);
    const Vector2 along(c, s);
    const float lineStep = scale * font->getLineHeight();
    const VertexColorBlendMode blendMode = font->getBlendMode();
    Vector2 pen = position;
    int line = 1;
    // Signed and 64 bits wide so that -1 lies outside the uint32_t names: the first glyph that is
    // not a line break then has to fetch an action.
    int64_t lastName = -1;
    DrawAction* action = nullptr;
    // The loop has no length check of its own: it relies on getGlyph returning a glyph with id 0
    // once i passes the end of the text.
    for (size_t i = 0;; ++i)
    {
        const BitmapFont::GlyphInfo& glyph = font->getGlyph(i, text);
        if (glyph.id == 0)
        {
            break;
        }
        if (isLineBreak(glyph.id))
        {
            // Counted from position, not from the pen, which drops the advance gathered on the
            // finished line. With a lineStep of 20 the first break gives 20, the second 40.
            pen = position + down * (static_cast<float>(line) * lineStep);
            ++line;
            continue;
        }
        const uint32_t name = pageTextureName(font, glyph.page);
        if (static_cast<int64_t>(name) != lastName)
        {
            action = _getDrawActionForTextureOnLayer(mCurrentLayer, name);
            lastName = name;
        }
        // _drawGlyph: the offset and the centring are not rotated.
        const Vector2 size = glyph.size * scale;
        const Vector2 corner = pen + glyph.offset * scale;
        // The quad is placed by its centre. At scale 2, a pen of (100, 50), offset (2, 4) and size
        // (10, 12) give the corner (104, 58) and the centre (114, 70).
        _addQuadToBatchUVRect(action, corner + size * 0.5f, c, s, size, glyph.texCoords, colour, blendMode);
        pen += along * (glyph.xAdvance * scale);
    }
}

void SpriteBatch::_drawStringClip(BitmapFont* font, const std::string& text, const Vector2& position, const Rect& clip,
                                  float angle, float scale, const Color& colour, Justification justification)
{
    // The text shifts as one block by a single measured width, unlike _drawStringCenter, which
    // centres each line separately.
    Vector2 start = position;
    if (justification == JUSTIFY_RIGHT)
    {
        start.x -= font->measureString(text, scale).x;
    }
    else if (justification == JUSTIFY_CENTER)
    {
        start.x -= font->measureString(text, scale).x * 0.5f;
    }
    _drawStringLeftClip(font, text, start, clip, angle, scale, colour);
}

void SpriteBatch::_drawStringLeftClip(BitmapFont* font, const std::string& text, const Vector2& position,
                                      const Rect& clip, float angle, float scale, const Color& colour)
{
    const float c = angle == 0.0f ? 1.0f : std::cos(angle);
    const float s = angle == 0.0f ? 0.0f : std::sin(angle);
    const Vector2 along(c, s);
    const VertexColorBlendMode blendMode = font->getBlendMode();
    const float x0 = clip.position.x;
    const float x1 = clip.position.x + clip.size.x;
    Vector2 pen = position;
    int64_t lastName = -1;
    DrawAction* action = nullptr;
    for (size_t i = 0;; ++i)
    {
        const BitmapFont::GlyphInfo& glyph = font->getGlyph(i, text);
        if (glyph.id == 0)
        {
            break;
        }
        if (isLineBreak(glyph.id))
        {
            pen = Vector2(position.x, pen.y + scale * font->getBase());
            continue;
        }
        const uint32_t name = pageTextureName(font, glyph.page);
        if (static_cast<int64_t>(name) != lastName)
        {
            action = _getDrawActionForTextureOnLayer(mCurrentLayer, name);
            lastName = name;
        }

        // _drawGlyphClip: only the horizontal extent is clipped.
        const Vector2 size = glyph.size * scale;
        const float left = pen.x + glyph.offset.x * scale;
        const float w = size.x;
        const float right = left + w;
        const float centreY = pen.y + glyph.offset.y * scale + size.y * 0.5f;
        Rect uv = glyph.texCoords;
        // With x0 = 0 and x1 = 100, a glyph from 50 to 60 is drawn whole, one from 100 to 110 is
        // dropped by the inner test, and one from 95 to 105 goes on to be cut.
        if (left >= x0 && (left >= x1 || right < x1 - 1.0f))
        {
            if (right <= x1)
            {
                _addQuadToBatchUVRect(action, Vector2(left + w * 0.5f, centreY), c, s, size, uv, colour, blendMode);
            }
        }
        else if (left >= x0)
        {
            // Cut at the right edge, one unit before it; keep the left part.
            const float kept = (x1 - 1.0f) - left;
            if (kept > 0.0f)
            {
                // Here left < x1 - 1 <= right holds, so w is above zero and kept / w at most 1. A
                // glyph from 95 to 105 with x1 = 100 keeps 4 of 10 units and 0.4 of its texture
                // width.
                uv.size.x *= kept / w;
                _addQuadToBatchUVRect(action, Vector2(left + kept * 0.5f, centreY), c, s, Vector2(kept, size.y), uv,
                                      colour, blendMode);
            }
        }
        else if (x0 < right)
        {
            // Cut at the left edge; keep the right part.
            const float kept = right - x0;
            // The right texture edge u1 stays fixed while the start moves towards it. For left =
            // -4, w = 10 and x0 = 0, kept is 6, so 0.6 of the texture width remains and the centre
            // becomes -4 + 5 + 2 = 3.
            const float u1 = uv.position.x + uv.size.x;
            uv.position.x = u1 - uv.size.x * kept / w;
            uv.size.x = u1 - uv.position.x;
            _addQuadToBatchUVRect(action, Vector2(left + w * 0.5f + (w - kept) * 0.5f, centreY), c, s,
                                  Vector2(kept, size.y), uv, colour, blendMode);
        }
        // The pen moves on for dropped glyphs too, so later ones keep their place. The loop runs
        // on past the right edge because a line break may bring the pen back into the clip.
        pen += along * (glyph.xAdvance * scale);
    }
}

} // namespace Kestovar
