#pragma once

#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

// A texture the engine draws into: a GL texture attached as the colour buffer
// of its own framebuffer object. bind, draw, unbind, then draw the texture.
class RenderTexture2D : public Texture
{
public:
    // Layout of the colour buffer.
    enum BufferFormat : int32_t
    {
        BufferFormatRGBA4444 = 0,
        BufferFormatRGBA5551 = 1,
        BufferFormatRGB565 = 2,
        BufferFormatRGBA8888 = 3,
    };

    RenderTexture2D(unsigned int width, unsigned int height, BufferFormat format);
    RenderTexture2D(unsigned int width, unsigned int height, const TextureSettings& settings, BufferFormat format);
    ~RenderTexture2D() override;

    // Creates the framebuffer and the texture (transparent black). A buffer GL
    // cannot render to in the asked format is tried once more as 8-bit RGBA;
    // when that fails too the render texture is incomplete: it is reported,
    // keeps no framebuffer, and bind leaves the current target alone.
    void initWithSize(unsigned int width, unsigned int height, BufferFormat format);

    // Makes this the drawing target, remembering the framebuffer, viewport and
    // matrices it replaces. Viewport and projection are the caller's to set.
    void bind();
    // Restores what bind replaced; the matrix mode is left at GL_PROJECTION.
    void unbind();
    // The viewport of the rendered area: (0, 0, width, height) as asked.
    void setViewport();

    // True when GL can render into the texture.
    bool isComplete() const { return framebuffer_ != 0; }

    void invalidate() override;
    void _applySettings() override;

    GLuint framebuffer_ = 0;
    GLuint previousFramebuffer_ = 0;
    int32_t previousViewport_[4] = {0, 0, 0, 0};
    GLfloat savedModelView_[16] = {};
    GLfloat savedProjection_[16] = {};
};

SharedPtr<Texture> createRenderTexture2D(unsigned int width, unsigned int height, RenderTexture2D::BufferFormat format);

} // namespace Kestovar
