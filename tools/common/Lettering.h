#pragma once

// One line of lettering on a transparent picture, from a free TrueType font
// (FreeType): the title's logos and the hub's ribbons.

#include "Atlas.h"
#include "ShapePaint.h"

#include <string>
#include <utility>

namespace KestovarTools
{

// The text (ASCII) at pixelSize (smaller when it would not fit) with a dark
// border of `border` pixels, centred on a picture of width x height. The fill
// is water blue lightening toward the top, or `fill` when `flatFill` is set.
struct Lettering
{
    Lettering(std::string name_, std::string text_, int width_, int height_, int pixelSize_, int border_)
        : name(std::move(name_)), text(std::move(text_)), width(width_), height(height_), pixelSize(pixelSize_),
          border(border_)
    {
    }

    std::string name; // the picture's name
    std::string text;
    int width = 0;
    int height = 0;
    int pixelSize = 0;
    int border = 0;
    bool flatFill = false;
    Rgba fill{1.0f, 1.0f, 1.0f, 1.0f};
};

// The lettering with the font at `fontPath`, or an empty picture (with the
// reason printed) when the font cannot be read.
Picture letteredLogo(const std::string& fontPath, const Lettering& style);

} // namespace KestovarTools
