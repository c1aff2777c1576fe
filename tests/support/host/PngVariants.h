#pragma once

// Writes PNG files in the layouts an older decoder refuses but every valid
// decoder must read: 16 bits per channel, palettes of 1, 2 and 4 bits, and
// Adam7 interlacing, so tests make these files instead of shipping them.

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

enum class PngVariant
{
    Rgba16,         // 16-bit RGBA
    Grey16,         // 16-bit grey, no alpha
    Palette1,       // 1-bit palette with a transparency table
    Palette2,       // 2-bit palette
    Palette4,       // 4-bit palette
    InterlacedRgba, // 8-bit RGBA, Adam7
    InterlacedPalette4,
};

// The bytes of a PNG of the RGBA pixels in that layout. Palette layouts need
// at most 2, 4 or 16 distinct colours; grey takes the red channel and ignores
// alpha.
std::string encodePNGVariant(const std::vector<uint8_t>& rgba, int width, int height, PngVariant variant);

} // namespace Kestovar::Testing
