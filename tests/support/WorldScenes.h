#pragma once

#include "World.h"
#include "support/LevelFolder.h"

#include <memory>
#include <string>

namespace KestovarTest
{

// The busy level of the drawing benchmark, as a text map of 80 x 120 cells:
// five bands of fluid seeds (about 370 particles of each fluid) over a floor
// of soil with rock, highlight and shadow patches.
std::string busyLevelMap();

// Makes the content folder's textures reachable through the file manager
// (with its texture settings) and hands the fluids their textures, as the
// game does at start-up. Needs a current GL context.
void useContentTextures();

// Loads the busy level into a new world from `levels`, with the play
// screen's terrain, background, room and effect textures from the content
// folder (useContentTextures first). Null when the level did not load.
std::unique_ptr<Ondrel::World> makeBusyWorld(LevelFolder& levels);

} // namespace KestovarTest
