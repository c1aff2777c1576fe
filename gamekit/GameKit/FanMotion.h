#pragma once

// What both games' fans do alike: the gears' speed from the vacuum force,
// the blades spinning up and down over the activation time, the shaking
// body of a vacuum fan, the fan loops the world keeps per kind, and where a
// wind ribbon runs between a cone and the object's mouth.

#include "Containers/SharedPtr.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace GameKit
{

// Gear speed in degrees per second: 90 at a force of 10 or less, 360 at
// 100 or more, linear between.
inline float fanGearDegreesPerSecond(float vacuumForce)
{
    const float x = (vacuumForce - 10.0f) / 90.0f;
    return x <= 0.0f ? 90.0f : 90.0f + 270.0f * std::min(x, 1.0f);
}

// The blades' animation speed `sinceSwitch` seconds after the vacuum was
// switched: up from 0 to 2 over `activateLength` while on, back down to 0
// while off.
inline float fanBladeSpeed(float sinceSwitch, bool on, float activateLength)
{
    const float ramp = std::clamp(sinceSwitch / activateLength, 0.0f, 1.0f);
    return 2.0f * (on ? ramp : 1.0f - ramp);
}

// A running vacuum fan's body shakes around its rest: every sprite is
// moved by the offset, and turned by the angle unless it is a gear.
inline Kestovar::Vector2 fanShakeOffset(float t)
{
    const float theta = std::sin(20.0f * t);
    const float m = 0.1f * std::cos(10.0f * t);
    return Kestovar::Vector2(m * std::cos(theta), m * std::sin(theta));
}

inline float fanShakeAngle(float t)
{
    return 0.075f * std::sin(8.0f * t);
}

// One fan of a kind switched: the world's loop of that kind fades in from
// silence on the first switch-on (the timer counts down from
// `activateLength`) and starts its fade-out (the timer counts up from 0)
// when a switch-off leaves no fan of the kind running. A timer of -1 is an
// idle loop.
inline void switchFanLoop(bool on, float& timer, int& count,
                          const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& loop, float activateLength)
{
    if (on)
    {
        if (timer == -1.0f && loop)
        {
            loop->setVolume(0.0f);
            timer = activateLength;
        }
        count += 1;
        return;
    }
    count -= 1;
    if (count <= 0 && count != -1)
    {
        timer = 0.0f;
    }
}

// Where a wind ribbon runs, with the two random fractions c and t: a point
// A at t along edge k = floor(c (n - 3) + 2) of the cone's n points, and a
// point B at c along the mouth's first edge, one unit out from it. A drain
// pulls (A to B), a fan blows (B to A). False when the cone or the mouth is
// too small to hold them.
inline bool fanRibbonEnds(const std::vector<Kestovar::Vector2>& cone, const std::vector<Kestovar::Vector2>& mouth,
                          float c, float t, bool drain, Kestovar::Vector2& start, Kestovar::Vector2& end)
{
    const int n = int(cone.size());
    if (n < 4 || mouth.size() < 2)
    {
        return false;
    }
    const int k = std::clamp(int(std::floor(c * float(n - 3) + 2.0f)), 0, n - 2);
    const Kestovar::Vector2 far = cone[size_t(k)] + (cone[size_t(k + 1)] - cone[size_t(k)]) * t;
    Kestovar::Vector2 direction = mouth[1] - mouth[0];
    const float length = direction.length();
    if (length > 1e-8f)
    {
        direction = direction / length;
    }
    const Kestovar::Vector2 near = mouth[0] + (mouth[1] - mouth[0]) * c + Kestovar::Vector2(-direction.y, direction.x);
    start = drain ? far : near;
    end = drain ? near : far;
    return true;
}

// The share of the way a ribbon covers per step before its random part:
// 0.05 at a force of 10 or less, up to 0.12 at 100.
inline float fanRibbonPace(float vacuumForce)
{
    return 0.05f + 0.07f * std::clamp((vacuumForce - 10.0f) * 0.011111111f, 0.0f, 1.0f);
}

} // namespace GameKit
