#pragma once

#include <cstdint>

namespace Kestovar
{

// One vertex of textured, coloured geometry: position, texture coordinate and
// an RGBA colour of four bytes. 20 bytes, no padding, so arrays of it can be
// handed to GL as interleaved client arrays (stride 20: position at offset 0,
// texture coordinate at 8, colour at 16).
struct PositionTextureColorVert
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

static_assert(sizeof(PositionTextureColorVert) == 20, "vertex layout must stay 20 bytes");

} // namespace Kestovar
