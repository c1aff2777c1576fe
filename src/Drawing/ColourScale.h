#pragma once

#include "Utilities/Color.h"

namespace Ondrel
{

// The colour with every channel, alpha included, multiplied by f and
// truncated.
inline Kestovar::Color scaledColour(const Kestovar::Color& c, float f)
{
    return Kestovar::Color(static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f),
                           static_cast<int>(c.a * f));
}

} // namespace Ondrel
