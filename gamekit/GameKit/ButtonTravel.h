#pragma once

#include "Utilities/Vector2.h"

namespace GameKit
{

// One step of a momentary switch's button along its own direction from the
// switch's origin: `step` units toward `goal` (the pressed or the released
// distance), kept within [in, out] once moved. A button at the origin has no
// direction and stays there.
inline Kestovar::Vector2 buttonTravel(const Kestovar::Vector2& at, float goal, float in, float out, float step)
{
    const float length = at.length();
    const Kestovar::Vector2 direction = length > 1e-8f ? at / length : at;
    const float sign = goal > length ? 1.0f : (goal < length ? -1.0f : 0.0f);
    const float next = length + step * sign;
    const float kept = next > in ? (next < out ? next : out) : in;
    return direction * kept;
}

} // namespace GameKit
