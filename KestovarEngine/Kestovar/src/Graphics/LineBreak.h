#pragma once

#include <cstdint>

namespace Kestovar
{

// Line feed, carriage return and the line separator (U+2028) end a line of
// bitmap-font text.
inline bool isLineBreak(uint32_t code)
{
    return code == 10 || code == 13 || code == 8232;
}

} // namespace Kestovar
