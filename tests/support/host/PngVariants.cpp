/*
 * Encodes RGBA pixels as PNG files in several layouts along one path. `encodePNGVariant` checks
 * the size, looks up the layout, collects a palette if the layout needs one and has `encodeRow`
 * pack the rows of each pass. It then deflates all rows as one stream and wraps the parts with the
 * chunk helpers from PngWriter. The same `Layout` steers the packing and fills the header, so the
 * two agree. Input that does not fit and failed compression throw.
 */
#include "support/host/PngVariants.h"
#include "support/host/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Kestovar::Testing
{

namespace
{

// The numbers are those the IHDR chunk stores: colour type 0 is grey, 3 palette, 6 RGBA.
struct Layout
{
    int colourType;
    int bitDepth;
    bool interlaced;
};

Layout layoutOf(PngVariant variant)
{
    switch (variant)
    {
        case PngVariant::Rgba16: return {6, 16, false};
        case PngVariant::Grey16: return {0, 16, false};
        case PngVariant::Palette1: return {3, 1, false};
        case PngVariant::Palette2: return {3, 2, false};
        case PngVariant::Palette4: return {3, 4, false};
        case PngVariant::InterlacedRgba: return {6, 8, true};
        case PngVariant::InterlacedPalette4: return {3, 4, true};
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    throw std::invalid_argument("unknown PNG variant");
}

// One row of the given pixels (x positions) of image row y, filter byte first.
std::string encodeRow(const std::vector<uint8_t>& rgba, int width, int y, const std::vector<int>& xs,
                      const Layout& layout, const std::vector<std::array<uint8_t, 4>>& palette)
{
    std::string row(1, '\0');
    uint32_t bits = 0;
    int bitCount = 0;
    for (int x : xs)
    {
        const uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        if (layout.colourType == 3)
        {
            const std::array<uint8_t, 4> colour{p[0], p[1], p[2], p[3]};
            // The caller collected the palette from these same pixels, so the search finds the
            // colour, and its position is the index to store.
            const auto at = std::find(palette.begin(), palette.end(), colour);
            // Earlier pixels end up in the higher bits, as PNG wants: at 2 bits, the indices 1, 2,
            // 3, 0 make 01 10 11 00, or 0x6C.
            bits = (bits << layout.bitDepth) | uint32_t(at - palette.begin());
            bitCount += layout.bitDepth;
            // Palette depths are 1, 2 or 4, which divide 8, so the count meets 8 exactly.
            if (bitCount == 8)
            {
                row.push_back(char(bits));
                bits = 0;
                bitCount = 0;
            }
        }
        else if (layout.colourType == 0)
        {
            row.push_back(char(p[0])); // 16 bits: v * 257 is the byte twice
            row.push_back(char(p[0]));
        }
        else
        {
            for (int c = 0; c < 4; ++c)
            {
                row.push_back(char(p[c]));
                if (layout.bitDepth == 16)
                {
                    row.push_back(char(p[c]));
                }
            }
        }
    }
    if (bitCount > 0)
    {
        // A last byte that is partly filled moves to the high end: three 1-bit pixels 1, 0, 1
        // become 10100000.
        row.push_back(char(bits << (8 - bitCount)));
    }
    return row;
}

} // namespace

std::string encodePNGVariant(const std::vector<uint8_t>& rgba, int width, int height, PngVariant variant)
{
    // The row encoder indexes without bounds checks and relies on this test.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
    {
        throw std::invalid_argument("encodePNGVariant: pixel count does not match the size");
    }
    const Layout layout = layoutOf(variant);

    std::vector<std::array<uint8_t, 4>> palette;
    if (layout.colourType == 3)
    {
        // Entries stand in the order of first appearance. Alpha is part of the colour, so one red
        // at two opacities takes two entries.
        for (size_t i = 0; i < rgba.size(); i += 4)
        {
            const std::array<uint8_t, 4> colour{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
            if (std::find(palette.begin(), palette.end(), colour) == palette.end())
            {
                palette.push_back(colour);
            }
        }
        if (palette.size() > (size_t(1) << layout.bitDepth))
        {
            throw std::invalid_argument("encodePNGVariant: too many colours for the palette");
        }
    }

    // Adam7 passes: start x, start y, step x, step y; one pass of everything otherwise.
    const std::vector<std::array<int, 4>> passes =
        layout.interlaced ? std::vector<std::array<int, 4>>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                          : std::vector<std::array<int, 4>>{{0, 0, 1, 1}};
    std::string raw;
    // In an interlaced 3 x 3 image the second pass starts at x = 4 and has no columns; filter
    // bytes for its rows would shift all data after them. The third starts at y = 4 and adds no
    // rows. The others hold 1, 1, 2, 2 and 3 pixels, together the 9.
    for (const auto& pass : passes)
    {
        std::vector<int> xs;
        for (int x = pass[0]; x < width; x += pass[2])
        {
            xs.push_back(x);
        }
        if (xs.empty())
        {
            continue; // an empty pass has no rows at all
        }
        for (int y = pass[1]; y < height; y += pass[3])
        {
            raw += encodeRow(rgba, width, y, xs, layout, palette);
        }
    }

    // Goes in as the buffer's capacity and comes back as the bytes written, to which the buffer is
    // cut below.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6) != Z_OK)
    {
        throw std::runtime_error("encodePNGVariant: deflate failed");
    }
    packed.resize(packedSize);

    std::string header;
    appendPngU32(header, uint32_t(width));
    appendPngU32(header, uint32_t(height));
    header.push_back(char(layout.bitDepth));
    header.push_back(char(layout.colourType));
    header.push_back('\0'); // deflate
    header.push_back('\0'); // adaptive filtering (every row uses "none")
    header.push_back(char(layout.interlaced ? 1 : 0));

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendPngChunk(png, "IHDR", header);
    // PNG requires the palette before the image data and the transparency table between them. Each
    // colour gives three bytes to PLTE and one alpha to tRNS, in the same order, so an index fits
    // both.
    if (layout.colourType == 3)
    {
        std::string plte, trns;
        for (const auto& colour : palette)
        {
            plte.append(reinterpret_cast<const char*>(colour.data()), 3);
            trns.push_back(char(colour[3]));
        }
        appendPngChunk(png, "PLTE", plte);
        appendPngChunk(png, "tRNS", trns);
    }
    appendPngChunk(png, "IDAT", packed);
    appendPngChunk(png, "IEND", "");
    return png;
}

} // namespace Kestovar::Testing
