#pragma once

namespace Kestovar
{

// π and the factors between radians and degrees, in single precision: the
// engine and both games turn, sweep and ease with these.
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRadiansToDegrees = 57.2957795f;
inline constexpr float kDegreesToRadians = 0.017453292f;

} // namespace Kestovar
