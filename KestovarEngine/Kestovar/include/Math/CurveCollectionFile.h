#pragma once

// Binary curve collections: many named curves in one little-endian file.
//
// Version 1 (magic 0xc081ec54): u32 magic, u32 curve count, then per curve
// u32 name field length L, L bytes of NUL-terminated name, u32 kind code and
// the full body (tweened curves: the first-version extension).
//
// Version 2 (magic 0xc081ec55): u32 magic, u32 (not read), u32 curve count,
// u32 flags, then
//  - flags with 4: u32 record count and 9-byte records {u8 id, f32 min, f32 max};
//    per curve: u32 L, name, u8 kind, u8 value-record selector (1..3: record
//    id selector - 1; the position record has id 3), compressed body;
//  - flags with 1 or 2 only: f32 value min, max, position min, max; per curve:
//    u32 L, name, u8 kind, one unread byte, compressed body;
//  - flags 0: per curve u32 L, name, u8 kind, one unread byte, full body.
// The records must end exactly at the end of the file.

#include "Containers/SharedPtr.h"
#include "Math/Curve.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

class CurveCollectionFile
{
public:
    static constexpr uint32_t MAGIC_V1 = 0xc081ec54u;
    static constexpr uint32_t MAGIC_V2 = 0xc081ec55u;

    struct NamedCurve
    {
        std::string name;
        SharedPtr<Curve> curve;
    };

    // Reads a whole file of either version. Every count, length and offset is
    // checked against the bytes at hand; a short, inconsistent or over-long
    // file, an unknown magic, kind code or record selector, or two compression
    // records of one id is logged (with `path` and the byte offset) and gives
    // false with `out` untouched.
    static bool read(const std::string& path, const uint8_t* buffer, size_t length, std::vector<NamedCurve>& out);
    static bool readV1(const std::string& path, const uint8_t* buffer, size_t length, std::vector<NamedCurve>& out);
    static bool readV2(const std::string& path, const uint8_t* buffer, size_t length, std::vector<NamedCurve>& out);

    // Writers for tools and tests. Compression ranges are taken from the
    // curves themselves. False (and `out` unchanged) for null curves, flags
    // that select no layout, or a Bezier curve in a compressed file.
    static bool writeV1(const std::vector<NamedCurve>& curves, std::vector<uint8_t>& out);
    static bool writeV2(const std::vector<NamedCurve>& curves, uint32_t flags, std::vector<uint8_t>& out);
};

} // namespace Kestovar
