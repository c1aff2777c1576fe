#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KestovarTools
{

// Writes 8-bit RGB pixels (rows from the top, width × height × 3 bytes) as a
// baseline JPEG file: YCbCr without subsampling, one flat quantiser for every
// frequency, and Huffman tables of fixed code lengths (valid for any content,
// if not the smallest). The quantiser is 4 to 255 (4 keeps every coefficient
// within the tables' categories). Returns false and prints the reason on
// failure.
bool writeJpegRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quantiser = 4);

} // namespace KestovarTools
