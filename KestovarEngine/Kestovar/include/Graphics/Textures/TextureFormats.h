#pragma once
// Readers for the two binary texture containers the engine knows besides the
// PNG and JPEG image files: the legacy PVR version 2 container (PVRTC data)
// and the engine's own raw ".kestex" file with the "KEST" header.
//
// Both readers work on the bytes at hand: every size and offset in a header is
// checked against the length given, and a file that is short, or whose header
// promises more than it holds, is refused (null) with a reason.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestovar
{

// GL internal formats of the PVRTC extension (GL_IMG_texture_compression_pvrtc).
constexpr uint32_t kGLCompressedRGB_PVRTC_4BPP = 0x8C00;
constexpr uint32_t kGLCompressedRGB_PVRTC_2BPP = 0x8C01;
constexpr uint32_t kGLCompressedRGBA_PVRTC_4BPP = 0x8C02;
constexpr uint32_t kGLCompressedRGBA_PVRTC_2BPP = 0x8C03;

constexpr size_t kPVRHeaderSize = 52;
constexpr size_t kKESTHeaderSize = 16;

// Smallest power of two >= v (v itself when it is one); 0 for 0 and for values
// above 2^31.
uint32_t nextPowerOfTwo(uint32_t v);

// Bytes one pixel takes in GL memory for a TextureInMemoryColorspace value:
// 2 for the 16-bit layouts (1-3), 4 for every other value.
uint32_t bytesPerPixelForColorspace(int32_t colorspace);

// Size in bytes of the top mip level of a PVRTC image.
uint64_t pvrtcTopLevelSize(uint32_t width, uint32_t height, bool twoBitsPerPixel);

// Reads a PVR version 2 header. Returns the first byte of the pixel data, or
// null when the bytes are not a PVRTC image this reader accepts (the reason, a
// static text, goes to *whyNot when it is given). On success width, height,
// internalFormat (one of the PVRTC constants above) and dataSize are set;
// dataSize is the top level's size when the header's data size is not 0, and 0
// when it is, and the whole top level is known to lie inside the bytes.
const uint8_t* loadPVR(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, uint32_t& internalFormat,
                       uint32_t& dataSize, const char** whyNot = nullptr);

// Reads a raw texture file. Returns the first pixel, or null when the bytes are
// refused (reason in *whyNot). On success width and height are the image's
// size and colorspace the file's layout; the pixel block, rows of the
// power-of-two width and the power-of-two number of rows, lies inside the bytes.
const uint8_t* loadKEST(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, int32_t& colorspace,
                        const char** whyNot = nullptr);

// Builds a raw texture file. pixels holds the power-of-two sized block in the
// colour space's GL layout. Returns an empty vector when the sizes are out of
// range (0, above 65535) or pixels is not exactly the block's size.
std::vector<uint8_t> encodeKEST(uint32_t width, uint32_t height, int32_t colorspace,
                                const std::vector<uint8_t>& pixels);

} // namespace Kestovar
