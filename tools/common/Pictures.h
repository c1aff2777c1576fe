#pragma once

// Painted pictures for the atlases: shape layers painted into a named
// picture, and a picture turned over for the skeletons.

#include "Atlas.h"
#include "ShapePaint.h"

#include <string>
#include <vector>

namespace KestovarTools
{

// The layers painted as a named picture for an atlas (laid out in a width x
// height box, painted `scale` times as large).
Picture paintedPicture(const std::string& name, int width, int height, const std::vector<Layer>& layers,
                       float scale = 1.0f);

// The picture with its rows in the opposite order: the menus draw skeletons
// turned for the screen (y growing downward), which turns their pictures over
// as well.
Picture turnedUpsideDown(Picture picture);

} // namespace KestovarTools
