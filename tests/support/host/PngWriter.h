#pragma once

// Writes test images as PNG files (8-bit RGBA, no interlace) so tests can make
// the images they load instead of shipping them.

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

// The bytes of a PNG file of width x height pixels from RGBA rows, top row first.
std::string encodePNG(const std::vector<uint8_t>& rgba, int width, int height);

// Appends v as four bytes, most significant first, as PNG stores numbers.
void appendPngU32(std::string& out, uint32_t v);

// Appends one chunk: its length, type, data and CRC.
void appendPngChunk(std::string& out, const char* type, const std::string& data);

// An image of one colour.
std::vector<uint8_t> solidRGBA(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

} // namespace Kestovar::Testing
