#pragma once
// Turns the bytes of a texture file into pixels ready for upload: decoding by
// file kind, then (for PNG and JPEG images) grey conversion, premultiplied
// alpha, padding to power-of-two size or packing into a 16-bit layout.

#include "Graphics/Textures/TextureSettings.h"

#include <GLES/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

enum TextureFileKind : int32_t
{
    TextureFileImage = 0, // a PNG or JPEG image
    TextureFilePVR = 1,
    TextureFileKEST = 2,
};

// The kind by exact, case-sensitive extension of the path: ".pvr", ".kestex",
// anything else an image.
TextureFileKind textureFileKind(const std::string& path);

class DecodedTexture
{
public:
    DecodedTexture() = default;
    DecodedTexture(const DecodedTexture&) = delete;
    DecodedTexture& operator=(const DecodedTexture&) = delete;

    uint32_t width = 0; // the image's own size
    uint32_t height = 0;
    uint32_t pw = 0; // the GL texture's power-of-two size
    uint32_t ph = 0;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    // Compressed PVRTC data to upload as it is (when the driver takes it).
    bool compressed = false;
    GLenum internalFormat = 0;
    uint32_t dataSize = 0;
    // The colour space a raw file declared.
    int32_t fileColorspace = 0;
    // The first pixel to upload: inside the file's bytes or one of the buffers below.
    const void* pixels = nullptr;
    // Why decoding failed.
    std::string error;

    std::vector<uint8_t> rgba;
    std::vector<uint16_t> packed;
    // The pixels of a PNG or JPEG image, 8-bit RGBA.
    std::vector<uint8_t> decodedImage;
};

// Decodes `bytes` of the given kind with the texture's settings. PVRTC data is
// decoded to 8-bit RGBA in software unless `driverTakesPVRTC`. Returns false,
// with the reason in out.error, when the bytes cannot be decoded.
bool decodeTextureFile(const uint8_t* bytes, size_t length, TextureFileKind kind, const TextureSettings& settings,
                       bool driverTakesPVRTC, DecodedTexture& out);

} // namespace Kestovar
