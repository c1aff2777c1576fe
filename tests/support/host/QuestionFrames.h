#pragma once

// What the frames a program saves while a question, message or overlay page
// stands over a screen must show: the screen under it, dimmed, so no more
// than a small share of the frame black; and how much light the frame has
// where a question's panel never reaches, to tell the dim.

#include "support/host/PngReader.h"

#include <string>

namespace Kestovar::Testing
{

// The share of black pixels above which a frame under a question shows no
// screen there: a question's panel and the dimmed screen round it are far
// from black, and the games' screens have only outlines and shadows that are.
constexpr double kMostlyBlack = 0.1;

// What is wrong with a frame drawn while a question or page stands over a
// screen, or just after it closed: more than a small share of it black, where
// the screen under it should be. Empty when nothing is.
inline std::string blackWhereAScreenShouldBe(const RgbaImage& image)
{
    const long pixels = long(image.width) * long(image.height);
    const long black = image.countNear(0, 0, image.width, image.height, 0, 0, 0, 8);
    if (pixels == 0 || double(black) <= kMostlyBlack * double(pixels))
        return "";
    return std::to_string(black * 100 / pixels) + "% of the frame is black";
}

// The light of a frame's top and bottom sixths (the sum of their pixels'
// colours): where a question's panel never reaches, so what the dim over
// the screen under it shows.
inline long edgeLight(const RgbaImage& image)
{
    long sum = 0;
    for (int y = 0; y < image.height; ++y)
    {
        if (y > image.height / 6 && y < image.height * 5 / 6)
            continue;
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            sum += p[0] + p[1] + p[2];
        }
    }
    return sum;
}

} // namespace Kestovar::Testing
