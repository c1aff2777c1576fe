#pragma once

// The definition-file reader lives in the layer both games share; the main
// game names it here.
#include "GameKit/ObjectDefinition.h"

namespace Ondrel
{

using GameKit::isClockwise;
using GameKit::ObjectDefinition;
using GameKit::ObjectSpriteDefinition;

} // namespace Ondrel
