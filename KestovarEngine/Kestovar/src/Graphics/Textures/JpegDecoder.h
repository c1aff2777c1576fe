#pragma once
// JPEG files through libjpeg, which stops cleanly at damaged data where SOIL's
// decoder reads past its tables. Callers check the frame header first
// (Graphics/Textures/ImageFile.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

// Decodes a baseline or progressive JPEG into 8-bit RGBA rows, top row first
// (alpha 255; grey and CMYK images are converted). Returns false, with the
// reason in `error`, for a damaged file.
bool decodeJPEG(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
                std::string& error);

} // namespace Kestovar
