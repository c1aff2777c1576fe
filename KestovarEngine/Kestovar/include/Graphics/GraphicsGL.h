#pragma once
// The GL state cache. Every draw path of the engine and the games changes GL
// state through these functions; each compares with the record of what was
// last set and reaches GL only when the value differs.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>

namespace Kestovar
{

// How a vertex colour combines with the texture colour on a texture unit.
enum VertexColorBlendMode : int32_t
{
    VertexColorBlendMultiply = 0, // GL_MODULATE
    VertexColorBlendAdd = 1,      // GL_COMBINE: rgb = vertex + texture, alpha = vertex * texture
};

namespace GraphicsGL
{

struct State
{
    struct Texture
    {
        bool enabled = false;    // GL_TEXTURE_2D
        bool coordArray = false; // GL_TEXTURE_COORD_ARRAY
        GLuint boundTexture = 0;
        VertexColorBlendMode environmentMode = VertexColorBlendMultiply;
    };

    bool vertexArray = false;
    bool normalArray = false;
    bool colorArray = false;
    bool blending = false;
    GLenum blendSource = GL_ZERO;
    GLenum blendDestination = GL_ZERO;
    int32_t activeTexture = 0;
    Texture units[2];
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t framebuffer = 0;
};

struct Extensions
{
    bool mappedBuffers = false;      // GL_OES_mapbuffer
    bool framebufferObjects = false; // GL_OES_framebuffer_object
    bool pvrtc = false;              // GL_IMG_texture_compression_pvrtc
};

// The record, created on first use together with the GL calls that bring a
// fresh context to the recorded state.
State& getState();

// Creates the record afresh for a new context (made current): the same GL
// calls as the first getState.
void resetState();

// Forgets the texture bindings after code that bound textures or changed
// units around the cache: both units' bound texture 0, active unit 0. No GL call.
void resetTextureBindings();

// After glDeleteTextures of `name`: GL binds 0 where it was bound; so does the record.
void forgetTexture(GLuint name);
// After glDeleteFramebuffersOES of `name`: the same for the framebuffer binding.
void forgetFramebuffer(int32_t name);

void setBlending(bool on);
// setBlending(on); when on, glBlendFunc when a factor differs from the record.
void setAlphaBlending(bool on, GLenum source, GLenum destination);
void setTextureEnabled(bool on);
void enableVertexClientState();
void disableVertexClientState();
void enableColorClientState();
void disableColorClientState();
void enableTextureClientState();
void disableTextureClientState();
void setActiveTexture(int32_t unit);
void bindTexture(GLuint name);
void setTextureEnvironmentMode(VertexColorBlendMode mode);
void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void bindFramebuffer(int32_t name);

// Reads one GL error; logs it unless it is GL_NO_ERROR; returns its code.
GLenum checkForError();

// What the driver offers; read from the current context on first use.
const Extensions& getExtensions();

} // namespace GraphicsGL

} // namespace Kestovar
