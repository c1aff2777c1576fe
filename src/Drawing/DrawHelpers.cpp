/*
 * Builds small triangle strips on the CPU and draws them at once from client memory. The two
 * shapes are turned into pairs of vertices, one pair for each step along the strip, and go through
 * one helper that sets the texture and array state before drawing. The helper takes the address of
 * the first vertex, so a strip must not be empty.
 */
#include "Drawing/DrawHelpers.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/Textures/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

constexpr float kTwoPi = 6.28318530718f;

// A vertex of the untextured shapes.
struct ColorVert
{
    float x, y;
    uint8_t r, g, b, a;
};
static_assert(sizeof(ColorVert) == 12, "coloured vertices are 12 bytes");

ColorVert colorVert(float x, float y, const Color& c)
{
    return ColorVert{x, y, c.r, c.g, c.b, c.a};
}

// Draws an untextured strip of coloured vertices from unit 0, leaving the
// vertex and colour arrays enabled.
void drawColorStrip(const std::vector<ColorVert>& verts)
{
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(false);
    // No texture coordinates are read: an array left enabled by an earlier
    // draw may point at memory that is gone.
    GraphicsGL::disableTextureClientState();
    // Both pointers lead into the caller's vector, which GL reads during glDrawArrays, so it has
    // to stay alive and unresized until then.
    glVertexPointer(2, GL_FLOAT, sizeof(ColorVert), &verts[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ColorVert), &verts[0].r);
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableColorClientState();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(verts.size()));
}

} // namespace

void drawShockwave(Vector2 centre, float progress, Color colour, float radius, float width, int segments,
                   bool softInner, float wobble, int waves, float phase)
{
    if (segments < 1)
    {
        return;
    }
    // At progress 1 the ring closes through the clamp below: radius 100, width 20 and wobble 5
    // give outer 125 and inner 105, and the lowest ripple of -5 still leaves both at 100 or more.
    const float outer = progress * (radius + width + wobble);
    const float inner = outer - width;
    const Color innerColour = softInner ? Color(0, 0, 0, 0) : colour;
    // While the ring is young its inner radius is negative; without the zero floor those vertices
    // would land on the opposite side of the centre.
    const auto limit = [radius](float r) { return r > 0.0f ? std::min(radius, r) : 0.0f; };
    std::vector<ColorVert> verts;
    verts.reserve(size_t(segments + 1) * 2);
    // The last step repeats the first angle to close the ring, so 4 segments give 5 pairs.
    for (int i = 0; i <= segments; ++i)
    {
        const float a = kTwoPi * float(i) / float(segments);
        const float o = wobble * std::cos(progress * phase + float(waves) * a);
        const float ro = limit(outer + o);
        const float ri = limit(inner + o);
        const float c = std::cos(a);
        const float s = std::sin(a);
        verts.push_back(colorVert(centre.x + ro * c, centre.y + ro * s, colour));
        verts.push_back(colorVert(centre.x + ri * c, centre.y + ri * s, innerColour));
    }
    drawColorStrip(verts);
}

void drawMiddleGradient(Kestovar::SpriteBatch*, const Vector2& centre, const Vector2& size, const Color& colour)
{
    const float left = centre.x - size.x / 2.0f;
    const float right = centre.x + size.x / 2.0f;
    const float bottom = centre.y - size.y / 2.0f;
    const float top = centre.y + size.y / 2.0f;
    const Color clear(0, 0, 0, 0);
    // The clear pair stands at x = 0, not at centre.x, so the rectangle must span 0 or the strip
    // folds over itself. Centre 10 and width 100 fade over 40 units on the left and 60 on the
    // right.
    const std::vector<ColorVert> verts = {colorVert(left, bottom, colour),  colorVert(left, top, colour),
                                          colorVert(0.0f, bottom, clear),   colorVert(0.0f, top, clear),
                                          colorVert(right, bottom, colour), colorVert(right, top, colour)};
    drawColorStrip(verts);
}

} // namespace Ondrel
