#pragma once

// A picture file (a program run's screenshot) decoded for its pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

struct PictureFile
{
    // 8-bit RGBA rows, top row first; empty when the file could not be read.
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;

    // The pixel at (x, y) from the top left, as 0xRRGGBBAA; 0 outside.
    uint32_t at(int x, int y) const;
};

// The PNG or JPEG at `path`, decoded.
PictureFile readPictureFile(const std::string& path);

// How many pixels of a part of the picture (given in fractions of its width
// and height) pass `test` (a pixel as PictureFile::at gives it).
template <class Test>
int countPixels(const PictureFile& picture, float left, float top, float right, float bottom, Test&& test)
{
    int count = 0;
    for (int y = int(top * float(picture.height)); y < int(bottom * float(picture.height)); ++y)
    {
        for (int x = int(left * float(picture.width)); x < int(right * float(picture.width)); ++x)
        {
            count += test(picture.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Blue with hardly any red or green: the editors' palettes tint the platinum
// star's picture (0, 0, 255).
inline bool pureBlue(uint32_t rgba)
{
    return rgba >> 24 < 40 && ((rgba >> 16) & 0xff) < 40 && ((rgba >> 8) & 0xff) > 200;
}

// A fluid particle's colour, water's light blue: a pixel much bluer than red.
inline bool waterBlue(uint32_t rgba)
{
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff;
    return b > 150 && g > 120 && b > r + 30;
}

} // namespace Kestovar::Testing
