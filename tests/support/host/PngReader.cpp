/*
 * Decodes a PNG through libpng's simplified API into one flat array and looks for colours in it.
 * `readPng` sets the size and the pixels, and the counting methods read them as four bytes a
 * pixel, in rows of `width` without padding.
 */
#include "support/host/PngReader.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace Kestovar::Testing
{

// The box excludes x1 and y1 and is clipped to the image: at width 10, x from -5 to 20 visits 0 to
// 9. A reversed box counts nothing.
int RgbaImage::countNear(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, int tolerance) const
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    {
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        {
            const uint8_t* p =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
                ++count;
        }
    }
    return count;
}

size_t RgbaImage::colours(size_t enough) const
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size() && seen.size() < enough; i += 4)
        seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return seen.size();
}

bool readPng(const std::filesystem::path& file, RgbaImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str()))
        return false;
    // Set between the two libpng calls: the second converts to this format, and PNG_IMAGE_SIZE
    // depends on it.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return read;
}

} // namespace Kestovar::Testing
