#pragma once

// Reading numbers from text the way a formatted scan with "%d %d ..." or
// "%f %f ..." does: each number may be preceded by blanks, reading stops at
// the first one that cannot be read, and the count of numbers read is
// returned. Integers beyond the range of int saturate instead of wrapping.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace Kestovar::TextScan
{

inline int scanInts(const std::string& text, int* out, int count)
{
    const char* p = text.c_str();
    int read = 0;
    while (read < count)
    {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p)
        {
            break;
        }
        out[read++] = v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v));
        p = end;
    }
    return read;
}

inline int scanFloats(const std::string& text, float* out, int count)
{
    const char* p = text.c_str();
    int read = 0;
    while (read < count)
    {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p)
        {
            break;
        }
        out[read++] = v;
        p = end;
    }
    return read;
}

} // namespace Kestovar::TextScan
