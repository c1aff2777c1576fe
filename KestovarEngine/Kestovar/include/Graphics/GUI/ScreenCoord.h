#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

// A screen position: a fraction of the screen per axis plus an offset in
// screen points. Screen points start at the upper-left corner, x to the right
// and y downward. The statics describe the screen; the application's start-up
// code sets them once, before the first screen is made.
struct ScreenCoord
{
    Vector2 mRelative;
    Vector2 mOffset;

    ScreenCoord() = default;
    ScreenCoord(const Vector2& relative, const Vector2& offset) : mRelative(relative), mOffset(offset) {}

    // Relative part times the screen size, plus the offset.
    Vector2 toScreen() const { return toScreen(*this); }
    static Vector2 toScreen(ScreenCoord c) { return c.mRelative * sScreenSize + c.mOffset; }

    // Millimetres on the physical screen to screen points.
    static Vector2 mmToScreen(const Vector2& mm) { return mm * sRealScreenConvert; }

    // Sets all five statics from the drawing surface's size in points and the
    // physical screen's size in millimetres ((0, 0) when the platform does not
    // know it, which leaves the millimetre conversion at (0, 0)).
    static void setScreen(const Vector2& screenSize, const Vector2& realScreenSizeMM);

    static Vector2 sScreenSize;
    static Vector2 sDesignRes;
    static Vector2 sResConvert;
    static Vector2 sRealScreenSize;
    static Vector2 sRealScreenConvert;
};

} // namespace Kestovar
