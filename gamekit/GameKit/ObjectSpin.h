#pragma once

#include "Utilities/Random.h"

namespace GameKit
{

// The steady turn of a goal item's sprite, in radians per update: between
// 0.01 and 0.0150005 in either direction, drawn once per object (two
// draws of the generator: the size, then the direction).
inline float randomSpinRate(Kestovar::Random& random)
{
    float rate = float(random.next() % 10001) * 5e-7f + 0.01f;
    if (random.next() % 2 == 0)
    {
        rate = -rate;
    }
    return rate;
}

} // namespace GameKit
