#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

class Widget;

// One finger the widget manager tracks, from its touch-down to its touch-up.
struct FingerInfo
{
    enum State
    {
        FS_New = 0,    // down, not yet offered to the widgets
        FS_Moved = 1,  // moved since the last update
        FS_Lifted = 2, // not used: a lifted finger is removed at once
        FS_Stayed = 3, // tracked, not moved since the last update
    };

    int state = FS_New;
    // Latest position in pixels.
    Vector2 curPos;
    // Position at the end of the previous update (curPos when it went down).
    Vector2 lastPos;
    // The widget that holds the finger, or null.
    Widget* widget = nullptr;
};

} // namespace Kestovar
