#pragma once

#include "Pvrtc.h"

namespace KestovarTools
{

// The sibling world's ground: the three terrain fills and the rock backdrop
// behind them. The world lays one copy of each across its widest grid, so a
// picture's side is at least the pixels that width covers on the screen it
// is made for. Each is painted in its own units (0 to 1 across, repeating
// both ways), so every side shows the same ground: `side` pixels a side,
// one sample a pixel (halve() a larger one for a smoother smaller one).

// Diggable dirt: brown earth, mottled and faintly layered, full of lit
// crumbs and a few small stones, with grains of lighter and darker soil.
RgbPicture paintDirt(int side);

// Rock that cannot be dug: grey stone broken into plates along dark cracks,
// each plate its own shade, flecked with lighter grains.
RgbPicture paintStone(int side);

// Ice: pale blue, lighter in broad streaks, with fine bright fractures and
// small air bubbles.
RgbPicture paintIce(int side);

// The wall of earth behind a level: a dark mottled soil in faint layers,
// strewn with lit pebbles that cast soft shadows and with specks of grit.
RgbPicture paintRockBackdrop(int side);

// The same wall as the fluids show it: brighter and a little bluer.
RgbPicture brightRock(const RgbPicture& wall);

// The picture at half its side, each pixel the mean of four.
RgbPicture halved(const RgbPicture& picture);

} // namespace KestovarTools
