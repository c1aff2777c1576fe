#pragma once

// Levels that tests and benchmarks of the world share.

#include "World/World.h"
#include "support/game/LevelFolder.h"

#include <memory>
#include <string>

namespace Kestovar::Testing
{

// A busy level of 80 x 120 cells inside a rock frame: five chambers of about
// 380 particles each (steam, water, mud, contaminated water, lava, top to
// bottom) parted by soil, rock with a soil window between the contaminated
// water and the lava, and soil with coal and algae pockets below.
std::string busyLevelMap();

// The scripted touches of frame `frame` of a busy run (counted from 0): three
// strokes through the soil between the chambers, and taps in the soil below.
void busyLevelTouches(Ondrel::World& world, int frame);

// One frame as the play screen runs it at normal speed: preUpdate, one
// update of 1/60 s, postUpdate.
void playFrame(Ondrel::World& world);

// Makes the content folder's textures reachable through the file manager
// (with its texture settings) and hands the fluids their textures, as the
// game does at start-up. Needs a current GL context.
void useContentTextures();

// Loads the busy level into a new world from `levels`, with the play
// screen's terrain and background textures from the content folder
// (useContentTextures first). Null when the level did not load.
std::unique_ptr<Ondrel::World> makeBusyWorld(LevelFolder& levels);

} // namespace Kestovar::Testing
