#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KestovarTools
{

// Writes 8-bit RGBA pixels (rows from the top, width × height × 4 bytes) as a
// PNG file. Returns false and prints the reason when the file cannot be written.
bool writePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace KestovarTools
