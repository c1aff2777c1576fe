#pragma once

// Shapes the sprite batch cannot draw, each drawn at once with its own GL
// call: callers flush their batch first and start it again afterwards.

#include "Containers/SharedPtr.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{
class Sprite;
class SpriteBatch;
class Texture;
} // namespace Kestovar

namespace Ondrel
{

// Paints `mask` into the silhouette of the sprite's current frame: the colour
// is mask.rgb x mask.a + frame.rgb x (1 - mask.a), the alpha the frame's.
// maskRect is the part of the mask laid over the frame, in fractions of the
// mask texture (position and size). Blends with (source alpha, one minus
// source alpha) and puts back the blend state it found. A sprite without a
// current frame or texture, or a missing mask, draws nothing.
void drawMasked(Kestovar::Sprite* sprite, const Kestovar::SharedPtr<Kestovar::Texture>& mask,
                const Kestovar::Rect& maskRect, const Kestovar::Color& colour);

// A ring growing with progress (0 to 1) until its outer edge reaches
// `radius`, then narrowing to nothing there; `wobble` and `waves` ripple both
// edges, `phase` sets how fast. With softInner the ring fades to clear at its
// inner edge. Untextured, in the current blend state.
void drawShockwave(Kestovar::Vector2 centre, float progress, Kestovar::Color colour, float radius, float width,
                   int segments, bool softInner, float wobble, int waves, float phase);

// A band over the rectangle, in the colour at its left and right edges and
// clear along x = 0 (the level's middle). The batch is not used.
void drawMiddleGradient(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& centre, const Kestovar::Vector2& size,
                        const Kestovar::Color& colour);

} // namespace Ondrel
