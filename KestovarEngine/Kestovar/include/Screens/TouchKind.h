#pragma once

namespace Kestovar
{

// What a touch record reports. The numbers are the ones touch records have
// always carried (the first responder and the screens read them).
enum TouchKind : int
{
    TOUCH_DOWN = 0,
    TOUCH_MOVED = 1,
    TOUCH_UP = 2,
};

} // namespace Kestovar
