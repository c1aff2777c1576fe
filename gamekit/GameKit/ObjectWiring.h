#pragma once

// What both games' worlds do alike when an object has loaded: the point
// above an object (along its local angle turned a quarter) where a drain or
// a switch carves its disc.

#include "Utilities/Vector2.h"

#include <cmath>

namespace GameKit
{

// `distance` object scales (the length of the world scale) from the
// position, in the direction of the local angle plus a quarter turn.
inline Kestovar::Vector2 pointAboveObject(const Kestovar::Vector2& worldPosition, float localAngle,
                                          float worldScaleLength, float distance)
{
    constexpr float kQuarterTurn = 1.5707963f;
    return worldPosition + Kestovar::Vector2(std::cos(localAngle + kQuarterTurn), std::sin(localAngle + kQuarterTurn)) *
                               (distance * worldScaleLength);
}

} // namespace GameKit
