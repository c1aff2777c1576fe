#pragma once

// Writing pixels as a PNG file (8-bit RGBA, no interlace), for screenshots.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Kestovar::Host
{

// The bytes of a PNG image of width x height pixels from RGBA rows, top row
// first. Empty when the size does not match the pixels.
std::string encodePng(const std::vector<uint8_t>& rgbaTopDown, int width, int height);

// Encodes and saves (atomically). False, with the reason in `error`, when it
// fails.
bool writePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgbaTopDown, int width, int height,
              std::string& error);

} // namespace Kestovar::Host
