#pragma once

// The detachable callback lives in the layer both games share; the main game
// names it here.
#include "GameKit/DetachableCallback.h"

namespace Ondrel
{

using GameKit::DetachableCallback;

} // namespace Ondrel
