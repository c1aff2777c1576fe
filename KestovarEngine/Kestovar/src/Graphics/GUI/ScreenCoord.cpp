/*
 * Keeps the screen size and the scale factors derived from it; setScreen must run before code that
 * reads them.
 */
#include "Graphics/GUI/ScreenCoord.h"

namespace Kestovar
{

Vector2 ScreenCoord::sScreenSize;
Vector2 ScreenCoord::sDesignRes;
Vector2 ScreenCoord::sResConvert;
Vector2 ScreenCoord::sRealScreenSize;
Vector2 ScreenCoord::sRealScreenConvert;

void ScreenCoord::setScreen(const Vector2& screenSize, const Vector2& realScreenSizeMM)
{
    sScreenSize = screenSize;
    sDesignRes = Vector2(320.0f, 480.0f);
    // A 640 x 960 screen gives a factor of 2 on both axes.
    sResConvert = screenSize / sDesignRes;
    sRealScreenSize = realScreenSizeMM;
    // An unknown physical size of 0 yields 0 instead of a division by zero.
    sRealScreenConvert = Vector2(realScreenSizeMM.x > 0.0f ? screenSize.x / realScreenSizeMM.x : 0.0f,
                                 realScreenSizeMM.y > 0.0f ? screenSize.y / realScreenSizeMM.y : 0.0f);
}

} // namespace Kestovar
