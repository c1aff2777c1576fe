#pragma once

// The checked property reads live in the layer both games share; the main
// game names them here.
#include "GameKit/PropertyReader.h"

namespace Ondrel
{

using GameKit::PropertyReader;

} // namespace Ondrel
