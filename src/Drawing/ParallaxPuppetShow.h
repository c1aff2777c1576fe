#pragma once

// The cut-scene player lives in the shared game kit; the main game uses it
// with its default options (one flat camera, the whole file read at once).

#include "GameKit/ParallaxPuppetShow.h"

namespace Ondrel
{
using GameKit::ParallaxPuppetShow;
} // namespace Ondrel
