#pragma once

// Opaque pictures compressed as 4-bit PVRTC (the format the sibling world's
// fills and backdrops ship in) and written as PVR version 2 files.

#include <cstdint>
#include <string>
#include <vector>

namespace KestovarTools
{

// A square opaque picture: `side` rows of `side` pixels, red, green and blue
// from 0 to 255 each, rows from the top. The side is a power of two, at
// least 8.
struct RgbPicture
{
    int side = 0;
    std::vector<float> rgb;
};

// The picture's PVRTC data (4 bits a pixel, the blocks in the format's
// order). Each block's two end colours bracket the colours around it (the
// darker and the lighter half of them), and every pixel takes the one of the
// four blends of the neighbouring end colours that comes nearest it, so the
// picture keeps its detail at full size. The picture repeats across its
// edges, as the format's decoding does.
std::vector<uint8_t> encodePvrtc4(const RgbPicture& picture);

// Writes PVRTC data of a side x side opaque picture as a PVR version 2 file.
bool writePvr4(const std::string& path, int side, const std::vector<uint8_t>& data);

// The order of PVRTC blocks: the block coordinates' bits interleaved (y in
// the lower bit of each pair) over the shorter side, the rest of the longer
// side above them.
uint32_t pvrtcBlockIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y);

} // namespace KestovarTools
