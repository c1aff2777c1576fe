/*
 * Draws a filled slice of a circle as a fan of separate triangles around the origin. The shared
 * vertex arrays are refilled for a whole unit circle, the triangle at the slice's edge is trimmed
 * to the exact angle, and the GL matrix then places, turns and sizes the result.
 */
#include "Graphics/CircleHelper.h"

#include "Graphics/GraphicsGL.h"

#include <cmath>

namespace Kestovar
{

float CircleHelper::mSegStep = 11.25f;
Vector2 CircleHelper::mVerts[CircleHelper::kSegments * 3];
Color CircleHelper::mVertColors[CircleHelper::kSegments * 3];

namespace
{

// Angle 0 is the point (0, 1), and growing angles turn towards negative x: pi / 2 gives (-1, 0).
Vector2 rim(float radians)
{
    return Vector2(-std::sin(radians), std::cos(radians));
}

} // namespace

void CircleHelper::_resetVerts(const Color& color)
{
    const float step = 0.19634955f; // pi / 16
    for (int i = 0; i < kSegments; ++i)
    {
        mVerts[i * 3] = Vector2(0.0f, 0.0f);
        mVerts[i * 3 + 1] = rim(float(i) * step);
        mVerts[i * 3 + 2] = rim(float(i + 1) * step);
    }
    for (Color& c : mVertColors)
    {
        c = color;
    }
}

void CircleHelper::drawFilledCircleSegment(const Vector2& centre, float angle, float radius, float sweep, bool upright,
                                           const Color& color)
{
    // Needed on every call, since the one before may have moved a rim vertex and used another
    // colour.
    _resetVerts(color);

    // The arrays hold one full turn: a longer sweep draws the full disc, a
    // negative (or not-a-number) one the empty slice.
    if (!(sweep > 0.0f))
    {
        sweep = 0.0f;
    }
    else if (sweep > 360.0f)
    {
        sweep = 360.0f;
    }
    const float k = sweep * 0.08888889f;
    int n = int(k);
    if (n > kSegments)
    {
        n = kSegments;
    }
    if (n <= kSegments - 1)
    {
        // The last triangle ends exactly at the sweep.
        const float beta = (float(n) * mSegStep + mSegStep * (k - float(n))) * 0.017453292f;
        // A sweep of 100 gives k = 8.89 and n = 8: eight full triangles reach 90 degrees, and the
        // ninth is cut to end at 100.
        mVerts[n * 3 + 2] = rim(beta);
        ++n;
    }

    GraphicsGL::setBlending(true);
    GraphicsGL::setTextureEnabled(false);
    glVertexPointer(2, GL_FLOAT, sizeof(Vector2), mVerts);
    GraphicsGL::enableVertexClientState();
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Color), mVertColors);
    GraphicsGL::enableColorClientState();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(centre.x, centre.y, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    // GL applies the scale to the vertices first, then the rotation, then the translation. A
    // negative y scale mirrors the slice, so it starts from the opposite side.
    glScalef(radius, upright ? radius : -radius, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3 * n);

    GraphicsGL::disableVertexClientState();
    GraphicsGL::disableColorClientState();
    glPopMatrix();
}

} // namespace Kestovar
