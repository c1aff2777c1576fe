#pragma once

namespace Kestovar
{

// Decoding of single UTF-8 sequences for the bitmap-font renderer.
class UTF8Helper
{
public:
    // Length of the sequence the byte starts: 1 (0x00-0x7F), 2 (0xC0-0xDF),
    // 3 (0xE0-0xEF), 4 (0xF0-0xF7); 0 for continuation bytes and 0xF8-0xFF.
    // Only the low 8 bits are examined.
    static int getNumCodeBytes(unsigned leadByte);
    // Code point of one sequence of `count` bytes (1-4); 0 for any other
    // count. Continuation bytes are not validated.
    static int decimalForUTF8Bytes(const unsigned char* bytes, int count);
};

} // namespace Kestovar
