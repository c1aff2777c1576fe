#pragma once
// Draws one quad at once, outside the sprite batch, placed by the GL
// model-view matrix. Angles are in degrees.

#include "Utilities/Color.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{

class QuadHelper
{
public:
    // The unit quad as a triangle strip.
    static Vector2 mVerts[4];
    // Texture coordinates, rewritten by every textured draw.
    static Vector2 mCustomTexCoords[4];
    // Vertex colours, rewritten by every draw.
    static Color mColors[4];

    // One textured quad. The rectangle's bottom row goes to the quad's
    // (-0.5, -0.5) corner, which draws the image upright in a y-up projection
    // (textures rendered into framebuffers). The two unsigned arguments and
    // the flag are not used. The blend function is whatever is current.
    static void drawQuad(unsigned int texture, const Vector2& position, float angle, const Vector2& size,
                         const Rect& texRect, unsigned int, unsigned int, const Color& color, bool);
    static void drawQuad(unsigned int texture, const Vector2& position, float angle, const Vector2& size,
                         const Rect& texRect, const Color& color);

    // One untextured quad.
    static void drawQuadColored(const Vector2& position, float angle, const Vector2& size, const Color& color);
};

} // namespace Kestovar
