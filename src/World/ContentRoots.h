#pragma once

// The content roots live in the layer both games share; the main game names
// them here.
#include "GameKit/ContentRoots.h"

namespace Ondrel
{

namespace ContentRoots = GameKit::ContentRoots;

} // namespace Ondrel
