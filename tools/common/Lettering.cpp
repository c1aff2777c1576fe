// Lettering: a line of text in a free bold font, a dark border around each
// letter and a fill (water blue lightening toward the top, or one colour),
// centred on a transparent picture.

#include "Lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace KestovarTools
{

namespace
{

// Coverage (0..1) of one layer of lettering over the whole picture.
using Coverage = std::vector<float>;

// Adds a rendered glyph bitmap at a pen position (baseline y).
void stamp(const Lettering& style, Coverage& into, const FT_Bitmap& bitmap, int left, int top, int penX, int baseline)
{
    const int kWidth = style.width;
    const int kHeight = style.height;
    for (unsigned row = 0; row < bitmap.rows; ++row)
    {
        for (unsigned col = 0; col < bitmap.width; ++col)
        {
            // left and top place the bitmap relative to the pen. top counts upward from the
            // baseline while picture rows count downward, so a baseline of 100 and a top of 30
            // start at row 70.
            const int x = penX + left + static_cast<int>(col);
            const int y = baseline - top + static_cast<int>(row);
            // Parts outside the picture are dropped; the measuring passes, lettered at baseline 0,
            // depend on this.
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            {
                continue;
            }
            // pitch is the distance between rows in bytes and can be larger than the bitmap's
            // width.
            const float a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col] / 255.0f;
            float& c = into[static_cast<size_t>(y) * kWidth + x];
            // The larger value is kept instead of a sum, so overlapping borders of neighbouring
            // letters stay within 1.
            c = std::max(c, a);
        }
    }
}

// Renders the text twice, filled and stroked, starting at penX.
bool letter(const Lettering& style, FT_Library library, FT_Face face, int penX, int baseline, Coverage& fill,
            Coverage& border, int& width)
{
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) != 0)
    {
        return false;
    }
    // The radius is in 1/64 pixel: a border of 3 is passed as 192.
    FT_Stroker_Set(stroker, style.border * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    int x = penX;
    bool ok = true;
    for (const char* c = style.text.c_str(); *c && ok; ++c)
    {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT) != 0)
        {
            ok = false;
            break;
        }
        FT_Glyph glyph = nullptr;
        FT_Glyph stroked = nullptr;
        // Stroking replaces the glyph it is given, so it works on a copy and the plain glyph
        // remains for the fill. The final 1 in the stroke and bitmap calls frees the old glyph and
        // puts the new one in its place. The chain stops at the first failure.
        ok = FT_Get_Glyph(face->glyph, &glyph) == 0 && FT_Glyph_Copy(glyph, &stroked) == 0 &&
             FT_Glyph_Stroke(&stroked, stroker, 1) == 0 &&
             FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0 &&
             FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
        if (ok)
        {
            auto* filled = reinterpret_cast<FT_BitmapGlyph>(glyph);
            auto* outlined = reinterpret_cast<FT_BitmapGlyph>(stroked);
            stamp(style, fill, filled->bitmap, filled->left, filled->top, x, baseline);
            stamp(style, border, outlined->bitmap, outlined->left, outlined->top, x, baseline);
            // The advance is in 1/64 pixel and is cut to whole pixels, so 1312 moves the pen by
            // 20.
            x += static_cast<int>(face->glyph->advance.x >> 6);
        }
        // Reached after a failure as well, so whichever glyphs were made are released.
        if (glyph)
        {
            FT_Done_Glyph(glyph);
        }
        if (stroked)
        {
            FT_Done_Glyph(stroked);
        }
    }
    FT_Stroker_Done(stroker);
    // The distance the pen travelled; the border's overhang at either end is not included.
    width = x - penX;
    return ok;
}

} // namespace

Picture letteredLogo(const std::string& fontPath, const Lettering& style)
{
    const int kWidth = style.width;
    const int kHeight = style.height;
    int pixelSize = style.pixelSize;
    Picture picture;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        std::fprintf(stderr, "lettering: cannot read the font %s\n", fontPath.c_str());
        // Closing the library also closes a face that was opened before the size could be set. The
        // caller gets a Picture with zero width and height.
        if (library)
        {
            FT_Done_FreeType(library);
        }
        return picture;
    }
    // Measured once (and, when too wide for the picture and its border,
    // measured again at the size that fits), then lettered centred.
    Coverage fill(static_cast<size_t>(kWidth) * kHeight, 0.0f);
    Coverage border(fill.size(), 0.0f);
    int width = 0;
    // Only the width is wanted from this pass; its coverage is cleared before the real one.
    bool ok = letter(style, library, face, 0, 0, fill, border, width);
    // Leaves two border widths free on each side: 512 wide with a border of 4 gives 496.
    const int room = kWidth - 4 * style.border;
    if (ok && width > room)
    {
        // Scaled in proportion and rounded down: size 100 measuring 800 in a room of 496 becomes
        // 62.
        pixelSize = pixelSize * room / width;
        ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 &&
             letter(style, library, face, 0, 0, fill, border, width);
    }
    // Puts the baseline 3/8 of the final letter size below the middle, so capitals look centred:
    // height 192 and size 96 give 132. It must follow any reduction of pixelSize.
    const int baseline = kHeight / 2 + pixelSize * 3 / 8;
    if (ok)
    {
        // stamp never lowers a value, so marks left by measuring would show in the finished
        // picture.
        std::fill(fill.begin(), fill.end(), 0.0f);
        std::fill(border.begin(), border.end(), 0.0f);
        ok = letter(style, library, face, (kWidth - width) / 2, baseline, fill, border, width);
    }
    // Both are released before ok is looked at, so success and failure share this cleanup; the
    // face goes before its library.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
    {
        std::fprintf(stderr, "lettering: cannot letter \"%s\" with %s\n", style.text.c_str(), fontPath.c_str());
        return picture;
    }

    picture.name = style.name;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rgba.assign(fill.size() * 4, 0);
    for (int y = 0; y < kHeight; ++y)
    {
        // Light cyan at the top of the letters to deep water blue below.
        const float top = 40.0f * static_cast<float>(kHeight) / 192.0f;
        // The fade scales with the height: at 192 it runs from row 40 to 150, at 96 from row 20 to
        // 75. Rows outside it keep the end colours.
        const float span = 110.0f * static_cast<float>(kHeight) / 192.0f;
        const float t = std::clamp((static_cast<float>(y) - top) / span, 0.0f, 1.0f);
        float fr = 150.0f + (30.0f - 150.0f) * t;
        float fg = 230.0f + (120.0f - 230.0f) * t;
        float fb = 255.0f + (225.0f - 255.0f) * t;
        if (style.flatFill)
        {
            fr = style.fill.r * 255.0f;
            fg = style.fill.g * 255.0f;
            fb = style.fill.b * 255.0f;
        }
        for (int x = 0; x < kWidth; ++x)
        {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            const float f = fill[i];
            // Taking the larger value fills the inside of the letters, which the stroke may not
            // reach, and keeps b - f from going negative below.
            const float b = std::max(border[i], f);
            // Fill over the border (straight alpha out).
            const float a = b;
            // These sums are weighted by coverage: the fill counts for f and the border colour
            // (16, 42, 96) for the rest.
            const float r = f * fr + (b - f) * 16.0f;
            const float g = f * fg + (b - f) * 42.0f;
            const float bl = f * fb + (b - f) * 96.0f;
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
            // Dividing by a turns the weighted sum back into a straight colour, and the test
            // avoids 0 / 0 where nothing was drawn. With f = 0.25 and b = 0.5 the colour is half
            // fill, half border, and the alpha is 128.
            picture.rgba[i * 4 + 0] = byte(a > 0.0f ? r / a : 0.0f);
            picture.rgba[i * 4 + 1] = byte(a > 0.0f ? g / a : 0.0f);
            picture.rgba[i * 4 + 2] = byte(a > 0.0f ? bl / a : 0.0f);
            picture.rgba[i * 4 + 3] = byte(a * 255.0f);
        }
    }
    return picture;
}

} // namespace KestovarTools
