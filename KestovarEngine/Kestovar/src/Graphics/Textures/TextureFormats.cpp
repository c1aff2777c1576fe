/*
 * Checks the headers of PVR and KEST texture files and finds the pixels behind them, and builds
 * KEST files from pixels. The loaders copy nothing: they return a pointer into the caller's bytes,
 * or null with an optional reason. They write their size and format outputs after the last check,
 * so a refused file leaves those untouched. Block sizes are computed in 64 bits from the header's
 * dimensions and compared with the real length before a pointer is handed out.
 */
#include "Graphics/Textures/TextureFormats.h"

#include "TextureBytes.h"

#include <algorithm>
#include <cstring>

namespace Kestovar
{

namespace
{

uint16_t readU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void writeU16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t((v >> 8) & 0xFF);
}

// Returns null so that a loader can give its reason and leave in one statement. Callers that do
// not want the reason pass a null whyNot.
const uint8_t* refuse(const char** whyNot, const char* reason)
{
    if (whyNot)
    {
        *whyNot = reason;
    }
    return nullptr;
}

// PVR v2 header fields, byte offsets.
constexpr size_t kPVRHeight = 4;
constexpr size_t kPVRWidth = 8;
constexpr size_t kPVRFlags = 16;
constexpr size_t kPVRDataSize = 20;
constexpr size_t kPVRAlphaMask = 40;
constexpr size_t kPVRTag = 44;

constexpr uint32_t kPVRTypePVRTC2 = 24;
constexpr uint32_t kPVRTypePVRTC4 = 25;

} // namespace

// Gives the smallest power of two not below v, so 100 becomes 128 and 64 stays 64. Zero and values
// above 2^31 give 0; without that upper limit the shift would wrap p to 0 and the loop would never
// end.
uint32_t nextPowerOfTwo(uint32_t v)
{
    if (v == 0 || v > (1u << 31))
    {
        return 0;
    }
    uint32_t p = 1;
    while (p < v)
    {
        p <<= 1;
    }
    return p;
}

// Spaces 1 to 3 are the 16-bit layouts. Every other value, known or not, counts as four bytes.
uint32_t bytesPerPixelForColorspace(int32_t colorspace)
{
    return (colorspace >= 1 && colorspace <= 3) ? 2 : 4;
}

// A block is 8 bytes and covers 8 by 4 pixels at 2 bits or 4 by 4 at 4 bits, with at least two
// blocks each way. At 4 bits, 64 by 64 needs 16 * 16 * 8 = 2048 bytes, and 4 by 4 still needs 32.
uint64_t pvrtcTopLevelSize(uint32_t width, uint32_t height, bool twoBitsPerPixel)
{
    const uint64_t blocksX = std::max<uint64_t>(width / (twoBitsPerPixel ? 8 : 4), 2);
    const uint64_t blocksY = std::max<uint64_t>(height / 4, 2);
    return 8 * blocksX * blocksY;
}

const uint8_t* loadPVR(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, uint32_t& internalFormat,
                       uint32_t& dataSize, const char** whyNot)
{
    if (bytes == nullptr || length < kPVRHeaderSize)
    {
        return refuse(whyNot, "file shorter than the 52-byte PVR header");
    }
    if (std::memcmp(bytes + kPVRTag, "PVR!", 4) != 0)
    {
        return refuse(whyNot, "no \"PVR!\" tag");
    }
    const uint32_t type = readU32(bytes + kPVRFlags) & 0xFF;
    if (type != kPVRTypePVRTC2 && type != kPVRTypePVRTC4)
    {
        return refuse(whyNot, "pixel type is not PVRTC 2 or 4 bits per pixel");
    }
    const uint32_t h = readU32(bytes + kPVRHeight);
    const uint32_t w = readU32(bytes + kPVRWidth);
    if (w == 0 || h == 0)
    {
        return refuse(whyNot, "zero width or height");
    }
    const bool twoBpp = type == kPVRTypePVRTC2;
    const bool alpha = readU32(bytes + kPVRAlphaMask) != 0;
    const uint64_t topLevel = pvrtcTopLevelSize(w, h, twoBpp);
    // The subtraction cannot wrap, because the length was checked against the header size first.
    if (topLevel > length - kPVRHeaderSize)
    {
        return refuse(whyNot, "file shorter than the top level its header describes");
    }
    width = w;
    height = h;
    if (twoBpp)
    {
        internalFormat = alpha ? kGLCompressedRGBA_PVRTC_2BPP : kGLCompressedRGB_PVRTC_2BPP;
    }
    else
    {
        internalFormat = alpha ? kGLCompressedRGBA_PVRTC_4BPP : kGLCompressedRGB_PVRTC_4BPP;
    }
    // The header's size field is tested only for zero. A nonzero field is replaced by the computed
    // top level size, so data stored after that level is not counted.
    dataSize = readU32(bytes + kPVRDataSize) != 0 ? uint32_t(topLevel) : 0;
    return bytes + kPVRHeaderSize;
}

const uint8_t* loadKEST(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, int32_t& colorspace,
                        const char** whyNot)
{
    if (bytes == nullptr || length < kKESTHeaderSize)
    {
        return refuse(whyNot, "file shorter than the 16-byte header");
    }
    if (std::memcmp(bytes, "KEST", 4) != 0)
    {
        return refuse(whyNot, "no \"KEST\" magic");
    }
    if (bytes[4] != 1)
    {
        return refuse(whyNot, "unknown version");
    }
    const uint32_t w = readU16(bytes + 6);
    const uint32_t h = readU16(bytes + 8);
    if (w == 0 || h == 0)
    {
        return refuse(whyNot, "zero width or height");
    }
    const int32_t space = bytes[5];
    // The file holds the padded image: 100 by 60 in a 2-byte space takes 128 * 64 * 2 = 16384
    // bytes.
    const uint64_t block = uint64_t(nextPowerOfTwo(w)) * nextPowerOfTwo(h) * bytesPerPixelForColorspace(space);
    if (block > length - kKESTHeaderSize)
    {
        return refuse(whyNot, "file shorter than its pixel block");
    }
    width = w;
    height = h;
    colorspace = space;
    return bytes + kKESTHeaderSize;
}

std::vector<uint8_t> encodeKEST(uint32_t width, uint32_t height, int32_t colorspace, const std::vector<uint8_t>& pixels)
{
    // The header has 16 bits for each side and one byte for the colour space, so larger values
    // would be cut off. An empty result means the input was refused.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || colorspace < 0 || colorspace > 0xFF)
    {
        return {};
    }
    const uint64_t block =
        uint64_t(nextPowerOfTwo(width)) * nextPowerOfTwo(height) * bytesPerPixelForColorspace(colorspace);
    // The caller must pad the pixels to power-of-two sides beforehand.
    if (pixels.size() != block)
    {
        return {};
    }
    // Starting from zeros leaves header bytes 10 to 15, which no field below fills, at 0.
    std::vector<uint8_t> out(kKESTHeaderSize, 0);
    std::memcpy(out.data(), "KEST", 4);
    out[4] = 1;
    out[5] = uint8_t(colorspace);
    writeU16(out.data() + 6, width);
    writeU16(out.data() + 8, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace Kestovar
