#pragma once

// A sprite's current frame with a second texture painted into its
// silhouette: both games fill their goal items with water this way.

#include "Containers/SharedPtr.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

namespace Kestovar
{
class Sprite;
class Texture;
} // namespace Kestovar

namespace GameKit
{

// Paints `mask` into the silhouette of the sprite's current frame: the colour
// is mask.rgb x mask.a + frame.rgb x (1 - mask.a), the alpha the frame's.
// maskRect is the part of the mask laid over the frame, in fractions of the
// mask texture (position and size), from the frame's top edge down; outside
// [0, 1] the mask's own wrap mode applies. Drawn at once with its own GL call
// (callers flush their sprite batch first). Blends with (source alpha, one
// minus source alpha) and puts back the blend state it found. A sprite
// without a current frame or texture, or a missing mask, draws nothing.
void drawMasked(Kestovar::Sprite* sprite, const Kestovar::SharedPtr<Kestovar::Texture>& mask,
                const Kestovar::Rect& maskRect, const Kestovar::Color& colour);

} // namespace GameKit
