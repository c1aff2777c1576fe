#pragma once

#include "Pvrtc.h"

namespace KestovarTools
{

// The sibling world's rock backdrop, the wall of earth behind its levels: a
// dark mottled soil in faint layers, strewn with lit pebbles that cast soft
// shadows and with specks of grit. It repeats across its edges both ways.
// One copy spans a level's widest grid, so `side` is at least the pixels
// that width covers on the screen it is made for; the same wall comes out
// at every side.
RgbPicture paintRockBackdrop(int side);

// The same wall as the fluids show it: brighter and a little bluer.
RgbPicture brightRock(const RgbPicture& wall);

} // namespace KestovarTools
