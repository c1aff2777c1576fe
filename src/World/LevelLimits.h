#pragma once

// What a level can hold. Radii and counts that level and object files give
// are read within these bounds; a larger value is refused where it is read
// (with a log line naming the file), so no later computation in cells or
// particles can overflow.

#include "IO/ContentText.h"

namespace Ondrel
{

// The largest level image side, in pixels (one cell each).
constexpr int MAX_LEVEL_SIDE_CELLS = 4096;
// The cells of the largest level.
constexpr int MAX_LEVEL_CELLS = MAX_LEVEL_SIDE_CELLS * MAX_LEVEL_SIDE_CELLS;
// The diagonal of the largest level at the play screen's cell size (0.8),
// rounded up: no cut, blast or reach goes further.
constexpr float MAX_LEVEL_RADIUS = 4635.0f;
// The most particles a count in a level file may name (as many as a spout
// may pour).
constexpr int MAX_LEVEL_PARTICLE_COUNT = 100000;

constexpr Kestovar::FloatRange LEVEL_RADIUS_RANGE = Kestovar::FloatRange::between(0.0f, MAX_LEVEL_RADIUS);
constexpr Kestovar::FloatRange LEVEL_REACH_RANGE = Kestovar::FloatRange{0.0f, MAX_LEVEL_RADIUS, true, false};
constexpr Kestovar::IntRange LEVEL_PARTICLE_COUNT_RANGE = Kestovar::IntRange::between(0, MAX_LEVEL_PARTICLE_COUNT);
constexpr Kestovar::IntRange LEVEL_CELL_COUNT_RANGE = Kestovar::IntRange::between(0, MAX_LEVEL_CELLS);

} // namespace Ondrel
