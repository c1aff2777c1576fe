/*
 * Draws one quad at once through the OpenGL ES fixed pipeline, textured or in a plain colour. Each
 * draw fills the shared static colour array, and the textured path the texture coordinates too,
 * then transforms a unit quad into place. Because the arrays are static, a draw overwrites what
 * the previous one left there.
 */
#include "Graphics/QuadHelper.h"

#include "Graphics/GraphicsGL.h"

namespace Kestovar
{

static_assert(sizeof(Vector2) == 8 && sizeof(Color) == 4, "vertex arrays are handed to GL as they are");

// Corners in triangle strip order, centred on the origin, so position is the middle of the quad
// and size its full width and height.
Vector2 QuadHelper::mVerts[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
Vector2 QuadHelper::mCustomTexCoords[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
Color QuadHelper::mColors[4] = {Color::White, Color::White, Color::White, Color::White};

namespace
{

void setColors(const Color& color)
{
    for (Color& c : QuadHelper::mColors)
    {
        c = color;
    }
}

void drawUnitQuad(const Vector2& position, float angle, const Vector2& size)
{
    glVertexPointer(2, GL_FLOAT, sizeof(Vector2), QuadHelper::mVerts);
    GraphicsGL::enableVertexClientState();
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Color), QuadHelper::mColors);
    GraphicsGL::enableColorClientState();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The last call applies to the vertices first: scale, then rotate, then move. Scaling after
    // the rotation would skew the quad. glRotatef takes degrees.
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glScalef(size.x, size.y, 1.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopMatrix();
}

} // namespace

void QuadHelper::drawQuad(unsigned int texture, const Vector2& position, float angle, const Vector2& size,
                          const Rect& texRect, unsigned int, unsigned int, const Color& color, bool)
{
    const float x = texRect.position.x, y = texRect.position.y;
    const float w = texRect.size.x, h = texRect.size.y;
    // The corners with y = -0.5 take the larger v, matching the order of mVerts. A rectangle at
    // (0, 0) of size (1, 1) gives back the initial table.
    mCustomTexCoords[0] = Vector2(x, y + h);
    mCustomTexCoords[1] = Vector2(x + w, y + h);
    mCustomTexCoords[2] = Vector2(x, y);
    mCustomTexCoords[3] = Vector2(x + w, y);
    setColors(color);

    GraphicsGL::setBlending(true);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(texture);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vector2), mCustomTexCoords);
    GraphicsGL::enableTextureClientState();
    drawUnitQuad(position, angle, size);
}

void QuadHelper::drawQuad(unsigned int texture, const Vector2& position, float angle, const Vector2& size,
                          const Rect& texRect, const Color& color)
{
    drawQuad(texture, position, angle, size, texRect, 0, 0, color, false);
}

void QuadHelper::drawQuadColored(const Vector2& position, float angle, const Vector2& size, const Color& color)
{
    setColors(color);
    GraphicsGL::setBlending(true);
    GraphicsGL::setTextureEnabled(false);
    // No coordinates are supplied here, so an array left enabled by a textured draw must not be
    // read.
    GraphicsGL::disableTextureClientState();
    drawUnitQuad(position, angle, size);
}

} // namespace Kestovar
