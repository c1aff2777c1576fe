/*
 * Pairs two Vector2 values into a rectangle that compares exactly, component by component; a
 * default one has zero size at the origin.
 */
#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

// An upper-left corner and a size (width, height).
struct Rect
{
    Vector2 position;
    Vector2 size;

    constexpr Rect() = default;
    constexpr Rect(const Vector2& upperLeft, const Vector2& extent) : position(upperLeft), size(extent) {}
    constexpr Rect(float x, float y, float width, float height) : position(x, y), size(width, height) {}

    static const Rect UnitRect;

    constexpr bool operator==(const Rect& o) const { return position == o.position && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

// Defined out here because Rect is still incomplete inside its own body, where a constexpr member
// of that type cannot be initialised.
inline constexpr Rect Rect::UnitRect{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace Kestovar
