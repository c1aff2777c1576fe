#pragma once

#include <string>

// The pictures of the world's effect particles (digging crumbs, explosion
// fragments and blast, bubbles, steam and spray puffs, embers, frost, the
// converters' icons, glowing coal, the wind ribbon), painted from plain
// shapes into `folder`. False when a file cannot be written.
bool paintWorldEffects(const std::string& folder);

// The sibling game's 22 bubble pictures (water, steam, neutral, cold and hot
// ooze), painted into `folder`. False when a file cannot be written.
bool paintZorritBubbles(const std::string& folder);

// The sibling world's own textures: the material outlines, the phone's
// terrain fills and rock backdrops as PVR files, the orb transition's pieces
// and the wind ribbon, painted into `folder`. False when a file cannot be
// written.
bool paintZorritWorldTextures(const std::string& folder);

// The sibling world's pictures for the high-resolution screens, too large
// to keep in the repository, which the build paints into its content folder:
// the ground's "-HD" and "-TabHD" files (the terrain fills and the rock
// backdrops; the phone's are painted with the others). False when a file
// cannot be written.
bool paintZorritLargeTextures(const std::string& folder);
