#pragma once

// PNG and JPEG files as they arrive from content, levels or downloads: the
// header is read and checked before a single pixel is decoded, so a file
// that lies about its size, is cut short or is of another format is refused
// with a reason instead of reaching a decoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

enum class ImageFileFormat
{
    PNG,
    JPEG,
};

struct ImageHeader
{
    ImageFileFormat format = ImageFileFormat::PNG;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest side a texture image may have (the largest texture GL drivers
// take); level images have their own, smaller limit.
constexpr uint32_t kMaxTextureImageSide = 16384;

// Reads what the file says of itself: for a PNG the signature, the IHDR chunk
// and the chunk layout up to IEND (every chunk inside the bytes, image data
// present and not too short to inflate to the image's size); for a JPEG the
// start marker and the frame header. Refuses any other format and any side
// outside 1 to `maxSide`. Returns false with the reason in `error`.
bool readImageHeader(const uint8_t* bytes, size_t length, uint32_t maxSide, ImageHeader& header, std::string& error);

// Decodes a PNG or a JPEG into 8-bit RGBA rows, top row first, after its
// header passed `readImageHeader`. PNGs of every valid layout (16-bit
// channels, palettes, grey, interlacing) are read through libpng, which stops
// at the first damaged or missing byte. Returns false with the reason in
// `error`; `rgba` is then empty.
bool decodeImageFile(const uint8_t* bytes, size_t length, uint32_t maxSide, std::vector<uint8_t>& rgba, uint32_t& width,
                     uint32_t& height, std::string& error);

} // namespace Kestovar
