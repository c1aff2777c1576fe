#pragma once

#include <GLES/gl.h>

#include <cstdint>
#include <string>

namespace Kestovar
{

// The pixel layout of a texture in GL memory.
enum TextureInMemoryColorspace : int32_t
{
    ColorspaceR8G8B8A8 = 0, // GL_RGBA, GL_UNSIGNED_BYTE
    ColorspaceR5G6B5 = 1,   // GL_RGB, GL_UNSIGNED_SHORT_5_6_5
    ColorspaceR5G5B5A1 = 2, // GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1
    ColorspaceR4G4B4A4 = 3, // GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4
};

// GL format and type for a colour space; any value outside 1-3 uploads as
// GL_RGBA / GL_UNSIGNED_BYTE.
void glFormatForColorspace(int32_t colorspace, GLenum& format, GLenum& type);

// How a texture is processed at load and sampled by GL. Copied by value.
struct TextureSettings
{
    // A setting that changes the pixels differs from the loaded texture: the
    // texture manager reloads it when it next hands it out.
    bool reloadNeeded = false;
    // A sampling setting changed: the manager applies it when it next hands it out.
    bool applyNeeded = false;
    // Survives memory warnings that are not forced.
    bool alwaysInMemory = false;
    bool premultiplyAlpha = false;
    bool grey = false;
    // Factor on the alpha of pixels that are not opaque while premultiplying.
    float alphaScale = 1.0f;
    TextureInMemoryColorspace colorspace = ColorspaceR8G8B8A8;
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapU = GL_CLAMP_TO_EDGE;
    GLenum wrapV = GL_CLAMP_TO_EDGE;
    // Extension (without the dot) that replaces a name's unsupported extension
    // when the texture manager looks the texture up.
    std::string uncompressedExt;
    bool customGrey = false;
    float customGreyRed = 0.3f;
    float customGreyGreen = 0.59f;
    float customGreyBlue = 0.11f;
    float customGreyUnused = 0.0f;
    float customGreyFactor = 1.0f;

    void debugLog() const;
};

} // namespace Kestovar
