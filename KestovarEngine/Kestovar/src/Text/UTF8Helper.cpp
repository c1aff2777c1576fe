/*
 * Gives the length of a UTF-8 sequence from its lead byte and combines its bytes into a code
 * point.
 */
#include "Text/UTF8Helper.h"

namespace Kestovar
{

int UTF8Helper::getNumCodeBytes(unsigned leadByte)
{
    const unsigned b = leadByte & 0xFFu;
    if ((b & 0x80u) == 0)
    {
        return 1;
    }
    if (b >= 0xC0u && b <= 0xDFu)
    {
        return 2;
    }
    if (b >= 0xE0u && b <= 0xEFu)
    {
        return 3;
    }
    if (b >= 0xF0u && b <= 0xF7u)
    {
        return 4;
    }
    // Continuation bytes (0x80 to 0xBF) and values from 0xF8 up cannot start a sequence.
    return 0;
}

int UTF8Helper::decimalForUTF8Bytes(const unsigned char* bytes, int count)
{
    if (!bytes)
    {
        return 0;
    }
    // The caller must supply count readable bytes. E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is
    // 0x20AC.
    switch (count)
    {
        case 1: return bytes[0];
        case 2: return (bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F);
        case 3: return (bytes[0] & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F);
        case 4: return (bytes[0] & 0x07) << 18 | (bytes[1] & 0x3F) << 12 | (bytes[2] & 0x3F) << 6 | (bytes[3] & 0x3F);
        default: return 0;
    }
}

} // namespace Kestovar
