#pragma once

// Levels that tests and benchmarks of the world share.

#include "World.h"

#include <string>

namespace KestovarTest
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

} // namespace KestovarTest
