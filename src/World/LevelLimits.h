#pragma once

// What a level can hold (GameKit/LevelLimits.h), under the main game's names.

#include "GameKit/LevelLimits.h"

namespace Ondrel
{

using GameKit::LEVEL_CELL_COUNT_RANGE;
using GameKit::LEVEL_PARTICLE_COUNT_RANGE;
using GameKit::LEVEL_RADIUS_RANGE;
using GameKit::LEVEL_REACH_RANGE;
using GameKit::MAX_LEVEL_CELLS;
using GameKit::MAX_LEVEL_PARTICLE_COUNT;
using GameKit::MAX_LEVEL_RADIUS;
using GameKit::MAX_LEVEL_SIDE_CELLS;
using GameKit::PARTICLE_SPEED_RANGE;

} // namespace Ondrel
