#pragma once

// What both games' cloud-record fuzz targets check of a record merge: the
// fuzz bytes split into a record kind and two texts, and the merge of the
// two the same in either order, with itself and with a part of it, so two
// devices always agree. A difference aborts with both texts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzCloud
{

inline void expectSame(const std::string& a, const std::string& b, const char* what)
{
    if (a != b)
    {
        std::fprintf(stderr, "%s: '%s' differs from '%s'\n", what, a.c_str(), b.c_str());
        std::abort();
    }
}

// The first byte picks one of `kindCount` kinds; the rest, split at its
// first newline, gives the two texts.
struct Input
{
    size_t kind = 0;
    std::string first;
    std::string second;
};

inline Input split(const uint8_t* data, size_t size, size_t kindCount)
{
    Input input;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    input.kind = size ? data[0] % kindCount : 0;
    const std::string rest = size ? bytes.substr(1) : std::string();
    const size_t newline = rest.find('\n');
    input.first = rest.substr(0, newline);
    input.second = newline == std::string::npos ? std::string() : rest.substr(newline + 1);
    return input;
}

// Checks `merge(kind, a, b)` on the two texts; gives their merge.
template <typename Merge>
std::string checkMerge(Merge merge, const char* kind, const std::string& first, const std::string& second)
{
    const std::string merged = merge(kind, first, second);
    expectSame(merged, merge(kind, second, first), "merge order");
    expectSame(merged, merge(kind, merged, merged), "merge with itself");
    expectSame(merged, merge(kind, merged, first), "merge with a part");
    return merged;
}

} // namespace FuzzCloud
