#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KestovarTools
{

// Encodes 8-bit RGB pixels (rows from the top, width x height x 3 bytes) as a
// baseline JPEG: YCbCr without subsampling, the standard quantisation tables
// scaled to `quality` (1-100) and the standard Huffman tables.
std::vector<uint8_t> encodeJpegRgb(int width, int height, const std::vector<uint8_t>& rgb, int quality = 90);

// Writes encodeJpegRgb's bytes to a file. Returns false and prints the reason
// when the file cannot be written.
bool writeJpegRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality = 90);

} // namespace KestovarTools
