#pragma once

namespace Kestovar
{

// Single-precision constants for angles.
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRadiansToDegrees = 57.2957795f;
inline constexpr float kDegreesToRadians = 0.017453292f;

} // namespace Kestovar
