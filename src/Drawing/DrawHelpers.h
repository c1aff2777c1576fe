#pragma once

// Shapes the sprite batch cannot draw, each drawn at once with its own GL
// call: callers flush their batch first and start it again afterwards.

#include "GameKit/MaskedDraw.h"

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

// The goal items' fill, shared with the sibling game.
using GameKit::drawMasked;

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
