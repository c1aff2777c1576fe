#pragma once
// Software decoder for PVRTC (version 1) images, 2 and 4 bits per pixel, used
// when the GL driver does not offer GL_IMG_texture_compression_pvrtc.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestovar
{

// Decodes the top level of a PVRTC image of width x height pixels to 8-bit
// RGBA, rows top to bottom, width * height * 4 bytes in rgba. internalFormat is
// one of the four PVRTC GL formats (TextureFormats.h); the RGB ones decode
// opaque. Returns false (rgba untouched) when the format is not PVRTC, a size
// is not a power of two, or length is shorter than the top level.
bool decodePVRTC(const uint8_t* data, size_t length, uint32_t width, uint32_t height, uint32_t internalFormat,
                 std::vector<uint8_t>& rgba);

// Position of block (x, y) in a PVRTC image of blocksX x blocksY blocks (both
// powers of two): blocks are stored in Morton order, y taking the lower bit of
// each pair, the remaining high bits of the longer side appended.
uint32_t pvrtcBlockIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y);

} // namespace Kestovar
