#pragma once

// What both games' fluid renderers share: the sizes of the two off-screen
// targets by the device's memory class, and the refraction strip that lays
// the background target over the view with a wobble.

#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <vector>

namespace GameKit
{

// The fluid target and the background target behind the water, in pixels.
// Below memory class 128 there are none (mUseTargets false); below 512 the
// fluid target is half the screen; the background target is always half
// the fluid target.
struct FluidTargetSizes
{
    bool mUseTargets = false;
    int mFull[2] = {0, 0};
    int mHalf[2] = {0, 0};
};

// The screen size is in points, each side truncated to whole points.
FluidTargetSizes fluidTargetSizes(int memoryClass, const Kestovar::Vector2& screen);

// The refraction lattice over the view centred at c of size s: 16 columns by
// 25 rows of points, one triangle strip of 24 rows joined by repeated
// vertices (816 vertices). Texture coordinates span the background target's
// (0, 0)-(maxUV) and wobble by 0.005 with the phase, in a pattern that
// repeats every nine points along the diagonals. The colour is (grey, grey,
// grey, 0). The phase then grows by 0.1.
void buildRefractionStrip(std::vector<Kestovar::PositionTextureColorVert>& out, const Kestovar::Vector2& c,
                          const Kestovar::Vector2& s, const Kestovar::Vector2& maxUV, uint8_t grey, float& phase);

} // namespace GameKit
