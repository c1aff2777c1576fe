#pragma once

#include <numbers>

// The circle constants that objects and screens turn, sweep and ease with,
// in single precision.
namespace Ondrel::Angles
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEGREES_TO_RADIANS = PI / 180.0f;

} // namespace Ondrel::Angles
