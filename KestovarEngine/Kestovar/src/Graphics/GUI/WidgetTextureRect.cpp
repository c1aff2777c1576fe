/*
 * Rotates a vector by a fixed angle for each widget orientation and returns it unchanged in any
 * other case; for WO_LandscapeOther the angle is -90 degrees, so (1, 0) becomes about (0, -1).
 */
#include "Graphics/GUI/WidgetTextureRect.h"

#include "Graphics/GUI/Widget.h"
#include "Math/MathConstants.h"

#include <cmath>

namespace Kestovar
{

Vector2 widgetOrientationFrame(int orientation, const Vector2& v)
{
    float theta = 0.0f;
    switch (orientation)
    {
        case WO_PortraitUpsideDown: theta = -kPi; break;
        case WO_Landscape: theta = -3.0f * kPi / 2.0f; break;
        case WO_LandscapeOther: theta = -kPi / 2.0f; break;
        default: return v;
    }
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

} // namespace Kestovar
