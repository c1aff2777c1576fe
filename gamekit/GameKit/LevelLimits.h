#pragma once

// What a level can hold, for both games. Radii, counts and speeds that level
// and object files give are read within these bounds; a value outside is
// refused where it is read (with a log line naming the file), so that no
// later computation in cells, particles or steps can overflow or run away.

#include "IO/ContentText.h"

namespace GameKit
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
// The fastest a spout, generator or device may pour, in world units per
// second: some twelve cells a step, a level's height in a tenth of a second.
// Shipped spouts pour at 1 to 4.
constexpr float MAX_PARTICLE_SPEED = 1000.0f;
// The most objects one object may make of itself (a portal's doors).
constexpr int MAX_LEVEL_OBJECT_COUNT = 100;
// The most straight pieces one curve of a pipe's outline is drawn with.
constexpr int MAX_CURVE_SEGMENTS = 256;

constexpr Kestovar::FloatRange LEVEL_RADIUS_RANGE = Kestovar::FloatRange::between(0.0f, MAX_LEVEL_RADIUS);
constexpr Kestovar::FloatRange LEVEL_REACH_RANGE = Kestovar::FloatRange{0.0f, MAX_LEVEL_RADIUS, true, false};
constexpr Kestovar::IntRange LEVEL_PARTICLE_COUNT_RANGE = Kestovar::IntRange::between(0, MAX_LEVEL_PARTICLE_COUNT);
constexpr Kestovar::IntRange LEVEL_CELL_COUNT_RANGE = Kestovar::IntRange::between(0, MAX_LEVEL_CELLS);
constexpr Kestovar::FloatRange PARTICLE_SPEED_RANGE =
    Kestovar::FloatRange::between(-MAX_PARTICLE_SPEED, MAX_PARTICLE_SPEED);

} // namespace GameKit
