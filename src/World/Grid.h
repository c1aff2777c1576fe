#pragma once

// The grid lives in the layer both games share; the main game names it here.
#include "GameKit/Grid.h"

namespace Ondrel
{

using GameKit::Grid;
using GameKit::GridCell;
using GameKit::IndexGrid;

} // namespace Ondrel
