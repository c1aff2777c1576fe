#pragma once

// Reads the PNG files a program run saves (screenshots) as 8-bit RGBA, top
// row first, and finds colours in them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace Kestovar::Testing
{

struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The pixels of the box (x0, y0)-(x1, y1), in pixels, that lie within
    // `tolerance` of the colour on each of red, green and blue.
    int countNear(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, int tolerance) const;
    // The number of different colours (red, green, blue) in the image, up to
    // `enough`: a drawn frame has many, a blank one a few.
    size_t colours(size_t enough) const;
};

// False when the file is missing or not a PNG libpng can read.
bool readPng(const std::filesystem::path& file, RgbaImage& image);

} // namespace Kestovar::Testing
