#pragma once
// PNG files through libpng: every valid layout (16 bits per channel, palettes
// of 1, 2 or 4 bits, interlaced images), stopping cleanly at a damaged or
// missing byte. Callers check the header first (Graphics/Textures/ImageFile.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

// True when the bytes start with the PNG signature.
bool isPNG(const uint8_t* bytes, size_t length);

// Decodes any valid PNG into 8-bit RGBA rows, top row first (16-bit channels
// keep their high byte; a palette, grey levels and a transparent colour are
// expanded). Returns false, with the reason in `error`, for a damaged file.
bool decodePNG(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
               std::string& error);

} // namespace Kestovar
