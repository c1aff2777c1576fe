#pragma once

// The colours of the popup's fades: a grey level rising with x, the same
// falling, and a colour dimmed by a factor; shared by the sequence and the
// leaving.

#include "Screens/OndrelScreen.h"

#include "Utilities/Color.h"

#include <algorithm>

namespace Ondrel::PopupFades
{

inline Kestovar::Color greyFade(float x)
{
    const int v = fadeLevel(x);
    return Kestovar::Color(v, v, v, v);
}

inline Kestovar::Color inverseFade(float x)
{
    const int v = 255 - fadeLevel(x);
    return Kestovar::Color(v, v, v, v);
}

inline Kestovar::Color scaled(const Kestovar::Color& c, float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    return Kestovar::Color(static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f),
                           static_cast<int>(c.a * f));
}

} // namespace Ondrel::PopupFades
