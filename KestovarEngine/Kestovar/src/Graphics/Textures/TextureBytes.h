#pragma once

#include <cstdint>

namespace Kestovar
{

// A little-endian 32-bit number of a texture file's bytes.
inline uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace Kestovar
