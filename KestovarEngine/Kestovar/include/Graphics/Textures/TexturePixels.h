#pragma once
// The pixel steps a decoded 8-bit RGBA image goes through before upload:
// grey conversion, premultiplied alpha, padding to power-of-two size and
// packing into the 16-bit layouts.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestovar
{

namespace TexturePixels
{

// Red, green and blue become the integer part of r * 0.3 + g * 0.59 + b * 0.11.
void toGrey(uint8_t* rgba, size_t pixelCount);

// Red, green and blue become factor * integer part of (r * rw + g * gw + b * bw),
// clamped to 0-255.
void toCustomGrey(uint8_t* rgba, size_t pixelCount, float redWeight, float greenWeight, float blueWeight, float factor);

// Premultiplies one pixel: colour * alpha / 255 (for the 4444 layout only the
// alpha's top four bits count); with alphaScale below 1 a pixel that is not
// opaque (alpha below 254) also has its alpha scaled.
void premultiplyPixel(uint8_t* rgba, float alphaScale, int32_t colorspace);
void premultiply(uint8_t* rgba, size_t pixelCount, float alphaScale, int32_t colorspace);

// A pw x ph copy of a width x height image, extra columns and rows transparent black.
std::vector<uint8_t> padRGBA(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t pw, uint32_t ph);

// One pixel in a 16-bit layout: 1 R5G6B5, 2 R5G5B5A1 (alpha bit set above 128),
// 3 R4G4B4A4. Other values give 0.
uint16_t packPixel(const uint8_t* rgba, int32_t colorspace);

// A zero-filled pw x ph image of 16-bit pixels with the width x height image
// packed into its upper-left corner, each pixel premultiplied first when asked.
std::vector<uint16_t> pack16(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t pw, uint32_t ph,
                             int32_t colorspace, bool premultiplied, float alphaScale);

} // namespace TexturePixels

} // namespace Kestovar
