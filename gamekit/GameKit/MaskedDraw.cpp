/*
 * Draws one quad with two textures through the fixed-function GL pipeline. drawMasked makes its
 * checks before it touches any GL state, so an early return has nothing to undo. It then takes the
 * frame's placement from the animation, builds the corners, sets up texture unit 0 for the frame
 * and unit 1 for the mask, draws, and takes unit 1 and the blending back down. The order matters,
 * because the texture calls act on whichever unit was made active last.
 */
#include "GameKit/MaskedDraw.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/Textures/Texture.h"

#include <cstdint>

namespace GameKit
{

using Kestovar::Color;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

// A vertex of drawMasked: the frame's and the mask's texture coordinates.
struct MaskedVert
{
    float x, y;
    float frameU, frameV;
    float maskU, maskV;
    uint8_t r, g, b, a;
};
// Six floats of 4 bytes and four colour bytes, without padding. The size is the stride of the
// pointer calls below, and a new member would change it.
static_assert(sizeof(MaskedVert) == 28, "masked vertices are 28 bytes");

} // namespace

void drawMasked(Kestovar::Sprite* sprite, const Kestovar::SharedPtr<Kestovar::Texture>& mask,
                const Kestovar::Rect& maskRect, const Color& colour)
{
    if (sprite == nullptr || !mask || !mask->hasGLTexture())
    {
        return;
    }
    const Kestovar::SharedPtr<Kestovar::SpriteAnimation>& animation = sprite->getCurrentAnimation();
    if (!animation || animation->getCurrentFrame() == nullptr || !animation->getAtlasTexture() ||
        !animation->getAtlasTexture()->hasGLTexture())
    {
        return;
    }

    // 1. The current frame where the sprite node stands, y scale negated.
    const Vector2 scale = sprite->getWorldScale();
    Vector2 p;
    float angle = 0.0f;
    Vector2 size;
    Kestovar::Rect frame;
    // Fills in p, angle, size and frame, from which the corners are built.
    animation->projectCurrentFrame(sprite->getWorldPosition(), sprite->getWorldAngle(), Vector2(scale.x, -scale.y), p,
                                   angle, size, frame, false);

    // 2. Its corners, with the frame's and the mask's coordinates.
    const float du = mask->maxU_ - mask->minU_;
    const float dv = mask->maxV_ - mask->minV_;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Turns a corner given from the frame's centre by the angle and moves it to p. At 90 degrees
    // (c = 0, s = 1) the local corner (2, 1) lands at p + (-1, 2).
    const auto corner = [&](float lx, float ly, float fu, float fv, float mu, float mv) {
        return MaskedVert{
            p.x + lx * c - ly * s, p.y + lx * s + ly * c, fu, fv, mu, mv, colour.r, colour.g, colour.b, colour.a};
    };
    const float hw = size.x / 2.0f;
    const float hh = size.y / 2.0f;
    const float fx = frame.position.x;
    const float fy = frame.position.y;
    const float fw = frame.size.x;
    const float fh = frame.size.y;
    const float rx = maskRect.position.x;
    const float ry = maskRect.position.y;
    const float rw = maskRect.size.x;
    const float rh = maskRect.size.y;
    const MaskedVert v1 = corner(-hw, hh, fx, fy, du * rx, dv * ry);
    const MaskedVert v2 = corner(-hw, -hh, fx, fy + fh, du * rx, dv * (ry + rh));
    const MaskedVert v3 = corner(hw, hh, fx + fw, fy, du * (rx + rw), dv * ry);
    const MaskedVert v4 = corner(hw, -hh, fx + fw, fy + fh, du * (rx + rw), dv * (ry + rh));
    // As a strip these make four triangles. The first (v1, v1, v2) and the last (v3, v4, v4) have
    // no area, so the two in the middle form the quad.
    const MaskedVert verts[6] = {v1, v1, v2, v3, v4, v4};

    // 3. Blending for the sprite's alpha.
    const GraphicsGL::State& state = GraphicsGL::getState();
    // Copied out before setAlphaBlending changes them, for putting back at the end.
    const bool blending = state.blending;
    const GLenum source = state.blendSource;
    const GLenum destination = state.blendDestination;
    GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // 4. Unit 0: the frame under the vertex colour.
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(animation->getAtlasTexture()->name_);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MaskedVert), &verts[0].frameU);
    glVertexPointer(2, GL_FLOAT, sizeof(MaskedVert), &verts[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(MaskedVert), &verts[0].r);
    GraphicsGL::enableTextureClientState();
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableColorClientState();

    // 5. Unit 1: the mask mixed over it by the mask's alpha, keeping unit
    // 0's alpha, so the mask shows only inside the silhouette.
    GraphicsGL::setActiveTexture(1);
    GraphicsGL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // Interpolation gives source 0 x source 2 + source 1 x (1 - source 2), here mask, mask alpha
    // and unit 0's result. With mask red 1, mask alpha 0.25 and frame red 0.2 the red is 0.25 +
    // 0.15 = 0.4. The vertex colour enters only through unit 0's result, so it does not tint the
    // mask.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(mask->name_);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MaskedVert), &verts[0].maskU);
    GraphicsGL::enableTextureClientState();

    // 6. Draw, then put unit 1 back to plain modulation, switched off.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 6);
    // Unit 1 is still active here. After the switch to unit 0 these calls would turn off the wrong
    // unit.
    GraphicsGL::disableTextureClientState();
    GraphicsGL::setTextureEnabled(false);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setAlphaBlending(true, source, destination);
    // The line above passes true to put the factors back, so blending that was off has to be
    // switched off again after it.
    GraphicsGL::setBlending(blending);
}

} // namespace GameKit
