#pragma once

// Numbers, flags and colours from content text: the one place the engine turns
// text into values.
//
// Two kinds of reading:
// - Strict reads (`toInt`, `toFloat`, `toFloats`, `toFlag`, `toColor`) take the
//   whole text as the value (white space around it is allowed) and refuse
//   anything else: trailing words, integers beyond `int`, NaN and infinities,
//   values outside the range asked for. They return an empty `Refusal` when
//   the value was read, or a short reason ("is not a number", "must be at
//   least 0") that the caller puts in its log line; the output is written only
//   on success.
//   `ContentReader` builds on them for XML attributes.
// - Scans (`scanInts`, `scanFloats`) read the way a formatted scan with
//   "%d %d ..." or "%f %f ..." does: each number may be preceded by blanks,
//   reading stops at the first one that cannot be read, and the count read is
//   returned. They serve the loosely typed values whose meaning is that scan
//   (`Property`, `Color`'s text forms, the value tweaker's fields).

#include "Utilities/Color.h"

#include <limits>
#include <string>
#include <string_view>

namespace Kestovar
{

// An inclusive or exclusive interval a number read from content must lie in.
// Build one with the named constructors: `ContentRange<float>::atLeast(0)`,
// `ContentRange<int>::between(0, 10000)`, `ContentRange<float>::above(0)`.
template <class T>
struct ContentRange
{
    T lowest = std::numeric_limits<T>::lowest();
    T highest = std::numeric_limits<T>::max();
    bool lowestExcluded = false;
    bool highestExcluded = false;

    static constexpr ContentRange any() { return ContentRange(); }
    static constexpr ContentRange atLeast(T v) { return ContentRange{v, std::numeric_limits<T>::max(), false, false}; }
    static constexpr ContentRange above(T v) { return ContentRange{v, std::numeric_limits<T>::max(), true, false}; }
    static constexpr ContentRange atMost(T v)
    {
        return ContentRange{std::numeric_limits<T>::lowest(), v, false, false};
    }
    static constexpr ContentRange between(T low, T high) { return ContentRange{low, high, false, false}; }
    // From `low` (included) up to `high` (excluded), as angles in [0, 360).
    static constexpr ContentRange fromUpTo(T low, T high) { return ContentRange{low, high, false, true}; }

    constexpr bool contains(T v) const
    {
        return (lowestExcluded ? v > lowest : v >= lowest) && (highestExcluded ? v < highest : v <= highest);
    }
};

using IntRange = ContentRange<int>;
using FloatRange = ContentRange<float>;

namespace ContentText
{

// Why a text was refused; empty when it was accepted.
using Refusal = std::string;

// "must be at least 0", "must be above 0", "must be from 0 to 10000",
// "must be in [0, 360)" and so on; empty for an unbounded range.
std::string describe(const IntRange& range);
std::string describe(const FloatRange& range);

// A decimal integer within `range` ("010" is ten).
Refusal toInt(std::string_view text, int& out, const IntRange& range = IntRange::any());
// A finite number within `range` (decimal or exponent form).
Refusal toFloat(std::string_view text, float& out, const FloatRange& range = FloatRange::any());
// From `least` to `most` (at most 8) finite numbers within `range`, separated by white
// space; `count` tells how many were read. Only the numbers read are written.
Refusal toFloats(std::string_view text, float* out, int least, int most, int& count,
                 const FloatRange& range = FloatRange::any());
// "true", "True", "TRUE", "yes", "Yes", "YES" and "false", "False", "FALSE",
// "no", "No", "NO".
Refusal toFlag(std::string_view text, bool& out);
// "r g b" or "r g b a", each a whole number from 0 to 255; three numbers give
// alpha 255.
Refusal toColor(std::string_view text, Color& out);
// An aspect ratio: "w:h" of whole numbers (a side left empty counts 1, a zero
// height is refused) giving w / h, or one number.
Refusal toAspectRatio(std::string_view text, float& out);

// Reads up to `count` integers as "%d %d ..." does; returns how many. A
// number beyond `int` saturates and sets `*saturated` when given.
int scanInts(std::string_view text, int* out, int count, bool* saturated = nullptr);
// Reads up to `count` numbers as "%f %f ..." does (NaN and infinities
// included); returns how many.
int scanFloats(std::string_view text, float* out, int count);

} // namespace ContentText

} // namespace Kestovar
