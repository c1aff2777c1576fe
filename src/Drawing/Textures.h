#pragma once

// Loading a texture by its path, as the screens and the objects do.

#include "GameKit/GalleryLayout.h"

namespace Ondrel
{

// A texture by its content path (device-tagged names first), loaded at once.
// The galleries' loader serves every screen alike.
using GameKit::Gallery::texture;

} // namespace Ondrel
