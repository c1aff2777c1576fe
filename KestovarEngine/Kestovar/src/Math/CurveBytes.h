/*
 * Reads and appends fixed-size numbers for the curve collection code. The read functions share one
 * cursor, offset: each asks has whether enough bytes are left, then moves the cursor past what it
 * took, or returns false with cursor and out unchanged. The peek functions take a bare pointer and
 * check nothing, so their callers must have tested the range first. Signed and float values travel
 * as the bit pattern of a u32.
 */
#pragma once

// Little-endian numbers of the curve collection files, read with a check of
// the bytes left and written by appending.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestovar::CurveBytes
{

inline bool has(size_t length, size_t offset, size_t count)
{
    // Subtracting after the first test avoids offset + count, which could wrap for a huge count.
    // With length 10 and offset 8, a count of 2 passes and 3 fails.
    return offset <= length && count <= length - offset;
}

inline bool readU8(const uint8_t* buffer, size_t length, size_t& offset, uint8_t& out)
{
    if (!has(length, offset, 1))
    {
        return false;
    }
    out = buffer[offset++];
    return true;
}

inline uint16_t peekU16(const uint8_t* p)
{
    // The lowest byte comes first: bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t peekU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline float peekF32(const uint8_t* p)
{
    return std::bit_cast<float>(peekU32(p));
}

inline bool readU32(const uint8_t* buffer, size_t length, size_t& offset, uint32_t& out)
{
    if (!has(length, offset, 4))
    {
        return false;
    }
    out = peekU32(buffer + offset);
    offset += 4;
    return true;
}

inline bool readS32(const uint8_t* buffer, size_t length, size_t& offset, int32_t& out)
{
    uint32_t u = 0;
    if (!readU32(buffer, length, offset, u))
    {
        return false;
    }
    out = static_cast<int32_t>(u);
    return true;
}

inline bool readF32(const uint8_t* buffer, size_t length, size_t& offset, float& out)
{
    uint32_t u = 0;
    if (!readU32(buffer, length, offset, u))
    {
        return false;
    }
    out = std::bit_cast<float>(u);
    return true;
}

inline void putU8(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}

inline void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
    }
}

inline void putS32(std::vector<uint8_t>& out, int32_t v)
{
    putU32(out, static_cast<uint32_t>(v));
}

inline void putF32(std::vector<uint8_t>& out, float v)
{
    putU32(out, std::bit_cast<uint32_t>(v));
}

} // namespace Kestovar::CurveBytes
