// Renders a TrueType/OpenType font with FreeType into a bitmap font: one or
// more RGBA page images (white glyphs, coverage in alpha; with --outline a
// black border under the white fill) and an XML font description in the
// BMFont layout ("font" root, "info", "common" with "drawScale", "pages",
// "chars", "kernings").
//
//   fontgen --font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 24
//           --out tests/fixtures/Fonts/dejavu-sans-24 [--face NAME] [--outline PX]
//           [--page-size 256] [--draw-scale 1] [--extra "é€"]
//
// writes <out>.fnt and <out>_<page>.png (the description names the pages
// without their folder). The character set is printable ASCII plus --extra.

#include "PngWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// Settings of one run. The font and out paths have no usable default, so parseOptions rejects a
// run without them; the rest may be left out.
struct Options
{
    std::string font;
    std::string out;
    // Empty means that main takes the family name stored in the font.
    std::string face;
    std::string extra;
    int size = 24;
    int outline = 0;
    int pageSize = 256;
    // Only passed on into the description; it changes neither the rendered size nor any metric.
    float drawScale = 1.0f;
};

// One byte of coverage per pixel, rows from the top with no padding between them, so pixel (x, y)
// is alpha[y * width + x]. The offsets are relative to the pen, which lets a fill and its border
// be lined up although their sizes differ.
struct Bitmap
{
    int width = 0;
    int height = 0;
    int left = 0; // from the pen to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top edge
    std::vector<uint8_t> alpha;
};

// The box fields (width, height, left, top) repeat those of the border when there is one, else
// those of the fill. The page and position stay 0 until the packing in main sets them.
struct Glyph
{
    uint32_t id = 0;
    int advance = 0;
    Bitmap fill;
    Bitmap border; // empty without outline
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int page = 0;
    int x = 0;
    int y = 0;
};

void usage()
{
    std::fprintf(stderr, "usage: fontgen --font FILE --size PX --out PREFIX [--face NAME] [--outline PX]\n"
                         "               [--page-size N] [--draw-scale F] [--extra UTF8TEXT]\n");
}

// Reads the arguments as key and value pairs; a later repeat of an option replaces the earlier
// value. A false return makes main print the usage text, so the range check at the end needs no
// message of its own.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string key = argv[i];
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "fontgen: %s needs a value\n", key.c_str());
            return false;
        }
        const char* value = argv[++i];
        if (key == "--font")
            options.font = value;
        else if (key == "--out")
            options.out = value;
        else if (key == "--face")
            options.face = value;
        else if (key == "--extra")
            options.extra = value;
        else if (key == "--size")
            options.size = std::atoi(value);
        else if (key == "--outline")
            options.outline = std::atoi(value);
        else if (key == "--page-size")
            options.pageSize = std::atoi(value);
        else if (key == "--draw-scale")
            options.drawScale = static_cast<float>(std::atof(value));
        else
        {
            std::fprintf(stderr, "fontgen: unknown option %s\n", key.c_str());
            return false;
        }
    }
    // atoi gives 0 for text that is not a number, so "--size abc" ends here. The negated
    // comparison also turns away a NaN draw scale, which "drawScale <= 0" would let through.
    if (options.font.empty() || options.out.empty() || options.size <= 0 || options.pageSize < 16 ||
        options.outline < 0 || !(options.drawScale > 0.0f))
    {
        return false;
    }
    return true;
}

// Code points of a UTF-8 text; stops at a malformed sequence.
std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> result;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length of the sequence: 0xC3 >> 5 is 6, so two
        // bytes. A byte that cannot start a sequence gives 0.
        int count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (count == 0 || i + count > text.size())
        {
            std::fprintf(stderr, "fontgen: --extra is not valid UTF-8\n");
            // The code points decoded so far are kept, and the run goes on with them.
            break;
        }
        // Drops the length bits of the lead byte. For "é" (C3 A9) the mask is 0xFF >> 3 = 0x1F,
        // which leaves 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = count == 1 ? lead : lead & (0xFF >> (count + 1));
        for (int k = 1; k < count; ++k)
        {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        result.push_back(cp);
        i += count;
    }
    return result;
}

// Takes a copy because FreeType reuses the glyph slot's bitmap at the next load. The source must
// have one byte per pixel, as FT_RENDER_MODE_NORMAL produces from an outline.
Bitmap copyBitmap(const FT_Bitmap& source, int left, int top)
{
    Bitmap bitmap;
    bitmap.width = static_cast<int>(source.width);
    bitmap.height = static_cast<int>(source.rows);
    bitmap.left = left;
    bitmap.top = top;
    bitmap.alpha.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y)
    {
        // FreeType's rows lie pitch bytes apart, which may be more than the width, so the rows are
        // copied one at a time.
        const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(y) * source.pitch;
        std::memcpy(bitmap.alpha.data() + static_cast<size_t>(y) * bitmap.width, row, bitmap.width);
    }
    return bitmap;
}

// Renders the glyph's outline stroked by `radius` pixels and filled.
bool renderBorder(FT_Library library, FT_Face face, int radius, Bitmap& out)
{
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) != 0)
    {
        return false;
    }
    // The stroker takes its radius in 1/64 pixel: 2 pixels are 128.
    FT_Stroker_Set(stroker, radius * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph glyph = nullptr;
    // The final 1 in the stroke and bitmap calls makes FreeType free the glyph it replaces.
    // Whichever step fails, there is at most one glyph left to release below, and none if
    // FT_Get_Glyph itself failed.
    bool ok = FT_Get_Glyph(face->glyph, &glyph) == 0 && FT_Glyph_Stroke(&glyph, stroker, 1) == 0 &&
              FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
    if (ok)
    {
        FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        out = copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top);
    }
    if (glyph)
    {
        FT_Done_Glyph(glyph);
    }
    FT_Stroker_Done(stroker);
    return ok;
}

// Keeps page names relative to the description: "a/b/font_0.png" becomes "font_0.png".
std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Meant for attribute values in double quotes, hence no escape for the apostrophe. UTF-8 text
// passes through unchanged, as the bytes of its multi-byte characters never equal these ASCII
// ones.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

} // namespace

// Renders all glyphs, packs them, paints the pages, and writes the images before the description.
// Returns 2 for bad options and 1 for a failure later on.
int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
    {
        usage();
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, options.font.c_str(), 0, &face) != 0)
    {
        std::fprintf(stderr, "fontgen: cannot open %s\n", options.font.c_str());
        return 1;
    }
    // A width of 0 tells FreeType to use the same value as for the height.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.size)) != 0)
    {
        std::fprintf(stderr, "fontgen: cannot set size %d\n", options.size);
        return 1;
    }
    if (options.face.empty())
    {
        options.face = face->family_name ? face->family_name : "unknown";
    }

    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 127; ++c)
    {
        codes.push_back(c);
    }
    for (uint32_t c : decodeUtf8(options.extra))
    {
        // A character of --extra that is already in the set must not be added again, or it would
        // get a second "char" entry and doubled kerning pairs.
        if (std::find(codes.begin(), codes.end(), c) == codes.end())
        {
            codes.push_back(c);
        }
    }

    const int pad = options.outline;
    std::vector<Glyph> glyphs;
    for (uint32_t code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's missing-glyph shape. Skipping it keeps empty boxes out of the
        // font, and the run carries on.
        if (index == 0)
        {
            std::fprintf(stderr, "fontgen: the font has no glyph for U+%04X; skipped\n", code);
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        {
            std::fprintf(stderr, "fontgen: cannot load U+%04X\n", code);
            return 1;
        }
        Glyph glyph;
        glyph.id = code;
        // Advances come in 1/64 pixel and are rounded to the nearest pixel: 544 (8.5 pixels) gives
        // 576 >> 6 = 9. The outline does not widen them.
        glyph.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        // Has to run before FT_Render_Glyph, which replaces the outline in the slot with a bitmap
        // and so leaves nothing to stroke.
        if (pad > 0 && !renderBorder(library, face, pad, glyph.border))
        {
            std::fprintf(stderr, "fontgen: cannot stroke U+%04X\n", code);
            return 1;
        }
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        {
            std::fprintf(stderr, "fontgen: cannot render U+%04X\n", code);
            return 1;
        }
        glyph.fill = copyBitmap(face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top);
        // The glyph's box covers the fill and, with an outline, the border.
        const Bitmap& outer = (pad > 0 && glyph.border.width > 0) ? glyph.border : glyph.fill;
        // A space has nothing to stroke, so its border is empty and the box falls back to the
        // fill.
        glyph.width = outer.width;
        glyph.height = outer.height;
        glyph.left = outer.left;
        glyph.top = outer.top;
        glyphs.push_back(std::move(glyph));
    }

    // Shelf packing, tallest first, one pixel apart; a new page when one fills.
    std::vector<Glyph*> order;
    // These pointers hold only while the glyphs vector is not resized, so no glyph may be added
    // from here on. Sorting pointers also leaves the glyphs themselves in code order for the
    // description.
    for (Glyph& g : glyphs)
    {
        order.push_back(&g);
    }
    // Being stable, the sort keeps glyphs of equal height in code order, which makes the layout
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    const int spacing = 1;
    int page = 0, penX = spacing, penY = spacing, shelf = 0;
    for (Glyph* g : order)
    {
        // Checked first because a fresh page would not help such a glyph: on a 256 page the
        // largest box side is 254, with one free pixel at either edge.
        if (g->width + 2 * spacing > options.pageSize || g->height + 2 * spacing > options.pageSize)
        {
            std::fprintf(stderr, "fontgen: U+%04X does not fit a %d page\n", g->id, options.pageSize);
            return 1;
        }
        // On a 256 page with penX at 240, a glyph 15 wide still fits (240 + 15 + 1 = 256); one 16
        // wide starts a new shelf.
        if (penX + g->width + spacing > options.pageSize)
        {
            penX = spacing;
            penY += shelf + spacing;
            shelf = 0;
        }
        // Only the first glyph of a shelf can trigger this, since those after it are no taller.
        // Earlier pages are not revisited for leftover room.
        if (penY + g->height + spacing > options.pageSize)
        {
            ++page;
            penX = spacing;
            penY = spacing;
            shelf = 0;
        }
        g->page = page;
        g->x = penX;
        g->y = penY;
        penX += g->width + spacing;
        shelf = std::max(shelf, g->height);
    }
    const int pageCount = page + 1;

    // Page images: white fill over a black border, straight alpha.
    std::vector<std::vector<uint8_t>> pages(
        pageCount, std::vector<uint8_t>(static_cast<size_t>(options.pageSize) * options.pageSize * 4, 0));
    for (const Glyph& g : glyphs)
    {
        std::vector<uint8_t>& pixels = pages[g.page];
        for (int y = 0; y < g.height; ++y)
        {
            for (int x = 0; x < g.width; ++x)
            {
                // Maps a pixel of the glyph's box into one of its bitmaps by way of the shared pen
                // position. With a box left of -1 and a fill left of 1, x = 0 gives bx = -2,
                // outside the fill and so no coverage; x = 2 reaches its first column.
                auto sample = [&](const Bitmap& b) -> float {
                    const int bx = x + g.left - b.left;
                    const int by = y - g.top + b.top;
                    if (bx < 0 || by < 0 || bx >= b.width || by >= b.height)
                    {
                        return 0.0f;
                    }
                    return b.alpha[static_cast<size_t>(by) * b.width + bx] / 255.0f;
                };
                const float fill = sample(g.fill);
                const float border = pad > 0 ? sample(g.border) : 0.0f;
                const float alpha = fill + border * (1.0f - fill);
                // Dividing by alpha undoes the premultiplication, since the page stores straight
                // alpha. A fill of 0.25 over a border of 0.5 gives alpha 0.625 and grey 0.4,
                // stored as 102. Without an outline, alpha equals fill and every covered pixel is
                // pure white.
                const float grey = alpha > 0.0f ? fill / alpha : 0.0f;
                uint8_t* p = &pixels[(static_cast<size_t>(g.y + y) * options.pageSize + (g.x + x)) * 4];
                const uint8_t level = static_cast<uint8_t>(std::lround(grey * 255.0f));
                p[0] = p[1] = p[2] = level;
                p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
            }
        }
    }

    // Font metrics are in 1/64 pixel and are rounded up here. The line grows by the outline above
    // and below, the baseline below only by the part above it.
    const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6) + 2 * pad;
    const int base = static_cast<int>((face->size->metrics.ascender + 63) >> 6) + pad;

    std::vector<std::string> pageFiles;
    for (int p = 0; p < pageCount; ++p)
    {
        const std::string path = options.out + "_" + std::to_string(p) + ".png";
        if (!KestovarTools::writePngRgba(path, options.pageSize, options.pageSize, pages[p]))
        {
            return 1;
        }
        pageFiles.push_back(baseName(path));
    }

    // Kerning pairs among the rendered glyphs, from the font's kerning table.
    struct Kerning
    {
        uint32_t first, second;
        int amount;
    };
    std::vector<Kerning> kernings;
    if (FT_HAS_KERNING(face))
    {
        for (const Glyph& a : glyphs)
        {
            for (const Glyph& b : glyphs)
            {
                FT_Vector delta;
                // Asks for each ordered pair, a glyph with itself included, because "AV" and "VA"
                // can differ. The cost grows with the square of the glyph count: 95 glyphs mean
                // 9025 queries.
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.id), FT_Get_Char_Index(face, b.id),
                                   FT_KERNING_DEFAULT, &delta) == 0)
                {
                    const int amount = static_cast<int>(std::lround(delta.x / 64.0));
                    // Pairs that round to no whole pixel are left out: -20/64 becomes 0, while
                    // -96/64 becomes -2.
                    if (amount != 0)
                    {
                        kernings.push_back({a.id, b.id, amount});
                    }
                }
            }
        }
    }

    const std::string fntPath = options.out + ".fnt";
    FILE* out = std::fopen(fntPath.c_str(), "w");
    if (!out)
    {
        std::perror(fntPath.c_str());
        return 1;
    }
    std::fprintf(out, "<?xml version=\"1.0\"?>\n<font>\n");
    std::fprintf(out,
                 "  <info face=\"%s\" size=\"%d\" bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\" "
                 "stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"%d,%d\" outline=\"%d\"/>\n",
                 xmlEscape(options.face).c_str(), options.size, spacing, spacing, pad);
    std::fprintf(out,
                 "  <common lineHeight=\"%d\" base=\"%d\" scaleW=\"%d\" scaleH=\"%d\" pages=\"%d\" packed=\"0\" "
                 "drawScale=\"%g\"/>\n",
                 lineHeight, base, options.pageSize, options.pageSize, pageCount, options.drawScale);
    std::fprintf(out, "  <pages>\n");
    for (int p = 0; p < pageCount; ++p)
    {
        std::fprintf(out, "    <page id=\"%d\" file=\"%s\"/>\n", p, xmlEscape(pageFiles[p]).c_str());
    }
    std::fprintf(out, "  </pages>\n  <chars count=\"%zu\">\n", glyphs.size());
    for (const Glyph& g : glyphs)
    {
        // The yoffset runs from the top of the line down to the top of the box: a base of 23 and a
        // top of 18 give 5. It turns negative for a glyph that rises above the line.
        std::fprintf(out,
                     "    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" yoffset=\"%d\" "
                     "xadvance=\"%d\" page=\"%d\" chnl=\"15\"/>\n",
                     g.id, g.x, g.y, g.width, g.height, g.left, base - g.top, g.advance, g.page);
    }
    std::fprintf(out, "  </chars>\n");
    if (!kernings.empty())
    {
        std::fprintf(out, "  <kernings count=\"%zu\">\n", kernings.size());
        for (const Kerning& k : kernings)
        {
            std::fprintf(out, "    <kerning first=\"%u\" second=\"%u\" amount=\"%d\"/>\n", k.first, k.second, k.amount);
        }
        std::fprintf(out, "  </kernings>\n");
    }
    std::fprintf(out, "</font>\n");
    // Buffered text may reach the disk only now, so a full disk can show up here; the result
    // decides the exit code.
    const bool ok = std::fclose(out) == 0;

    std::printf("fontgen: %s: %zu glyphs on %d page(s), %zu kerning pairs, line height %d, base %d\n", fntPath.c_str(),
                glyphs.size(), pageCount, kernings.size(), lineHeight, base);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
