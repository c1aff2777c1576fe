/*
 * Parses text from content files into numbers, flags, colours and ratios. The strict parsers
 * return a Refusal that is empty on success and otherwise holds words to complete an error
 * sentence; they write their result only once the whole text has passed. Single floats go through
 * toFloats, and aspect ratios through toFloat or toInt. The two scan functions are lenient
 * instead: they take numbers from the front, stop at the first thing that is not one and return
 * how many they stored.
 */
#include "IO/ContentText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Kestovar::ContentText
{

namespace
{

// A fixed set of characters, so the result does not depend on the locale as isspace would.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

std::string numberText(double v)
{
    char buffer[32];
    // Six significant digits are kept, so a bound of 1234567 prints as 1.23457e+06. That also
    // keeps the text well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// A bound equal to the type's own limit counts as no bound and is left out of the message. With
// neither bound set the result is empty.
template <class T>
std::string describeRange(const ContentRange<T>& range)
{
    const bool low = range.lowest != std::numeric_limits<T>::lowest();
    const bool high = range.highest != std::numeric_limits<T>::max();
    const std::string a = numberText(static_cast<double>(range.lowest));
    const std::string b = numberText(static_cast<double>(range.highest));
    if (low && high)
    {
        if (!range.lowestExcluded && !range.highestExcluded)
        {
            return "must be from " + a + " to " + b;
        }
        // Brackets show which ends belong to the range: 0 to 1 with the lowest excluded reads
        // "must be in (0, 1]".
        return "must be in " + std::string(range.lowestExcluded ? "(" : "[") + a + ", " + b +
               (range.highestExcluded ? ")" : "]");
    }
    if (low)
    {
        return (range.lowestExcluded ? "must be above " : "must be at least ") + a;
    }
    if (high)
    {
        return (range.highestExcluded ? "must be below " : "must be at most ") + b;
    }
    return std::string();
}

// One number at the start of `p` (blanks before it skipped), as strtof reads
// it; false when there is none. `end` is left after it.
bool readFloat(const char* p, float& out, const char*& end)
{
    char* stop = nullptr;
    errno = 0;
    out = std::strtof(p, &stop);
    end = stop;
    return stop != p;
}

bool readLong(const char* p, long long& out, bool& overflow, const char*& end)
{
    char* stop = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for an overflow here.
    errno = 0;
    // The base is fixed at 10: "010" is 10, and "0x10" stops after the 0.
    out = std::strtoll(p, &stop, 10);
    overflow = errno == ERANGE;
    end = stop;
    return stop != p;
}

bool onlyBlanksFrom(const char* p)
{
    while (*p != '\0' && isBlank(*p))
    {
        ++p;
    }
    return *p == '\0';
}

} // namespace

std::string describe(const IntRange& range)
{
    return describeRange(range);
}

std::string describe(const FloatRange& range)
{
    return describeRange(range);
}

Refusal toInt(std::string_view text, int& out, const IntRange& range)
{
    // The copy supplies the terminating NUL that strtoll needs and a string_view does not promise.
    const std::string whole(trimmed(text));
    long long value = 0;
    bool overflow = false;
    const char* end = nullptr;
    // The order matters, as end is set only once readLong has run. "12.5" is refused because ".5"
    // is left over.
    if (whole.empty() || !readLong(whole.c_str(), value, overflow, end) || !onlyBlanksFrom(end))
    {
        return "is not a whole number";
    }
    // 3000000000 fits a long long but not an int, so it is refused here before the cast below
    // could change its value.
    if (overflow || value < INT_MIN || value > INT_MAX)
    {
        return "is beyond the range of whole numbers";
    }
    const int v = static_cast<int>(value);
    if (!range.contains(v))
    {
        return describe(range);
    }
    out = v;
    return Refusal();
}

Refusal toFloat(std::string_view text, float& out, const FloatRange& range)
{
    float value = 0.0f;
    int count = 0;
    Refusal why = toFloats(text, &value, 1, 1, count, range);
    if (why.empty())
    {
        out = value;
    }
    return why;
}

// Numbers are separated by blanks and collected in a local array first, so a bad one late in the
// list leaves out untouched. On refusal count stays 0.
Refusal toFloats(std::string_view text, float* out, int least, int most, int& count, const FloatRange& range)
{
    count = 0;
    const std::string whole(trimmed(text));
    float values[8];
    // The limit follows the size of the local array.
    if (most > 8)
    {
        most = 8;
    }
    const char* p = whole.c_str();
    int read = 0;
    while (*p != '\0')
    {
        // Tested before the next number is parsed, which keeps the index within values.
        if (read == most)
        {
            return most == 1 ? "holds more than one number" : "holds more than " + std::to_string(most) + " numbers";
        }
        const char* end = nullptr;
        // A number must end at a blank or at the end of the text, so "1.5px" and "1,2" are
        // refused.
        if (!readFloat(p, values[read], end) || (*end != '\0' && !isBlank(*end)))
        {
            return most == 1 ? "is not a number" : "holds something that is not a number";
        }
        // strtof accepts "inf" and "nan", and turns an overflow such as 1e39 into infinity.
        if (!std::isfinite(values[read]))
        {
            return "is not a finite number";
        }
        if (!range.contains(values[read]))
        {
            return describe(range);
        }
        ++read;
        p = end;
        while (*p != '\0' && isBlank(*p))
        {
            ++p;
        }
    }
    // Empty text skips the loop and ends up here with read at 0; it is accepted only if least is
    // 0.
    if (read < least)
    {
        if (least == most)
        {
            return least == 1 ? "is not a number" : "must hold " + std::to_string(least) + " numbers";
        }
        return "must hold at least " + std::to_string(least) + " numbers";
    }
    for (int i = 0; i < read; ++i)
    {
        out[i] = values[i];
    }
    count = read;
    return Refusal();
}

Refusal toFlag(std::string_view text, bool& out)
{
    // Just these spellings count, so "tRUE" and "1" are refused.
    static const char* const kTrue[] = {"true", "True", "TRUE", "yes", "Yes", "YES"};
    static const char* const kFalse[] = {"false", "False", "FALSE", "no", "No", "NO"};
    const std::string_view word = trimmed(text);
    for (const char* candidate : kTrue)
    {
        if (word == candidate)
        {
            out = true;
            return Refusal();
        }
    }
    for (const char* candidate : kFalse)
    {
        if (word == candidate)
        {
            out = false;
            return Refusal();
        }
    }
    return "is neither true nor false";
}

Refusal toColor(std::string_view text, Color& out)
{
    const std::string whole(trimmed(text));
    // Alpha starts at 255, so "255 0 0" gives an opaque colour.
    int channels[4] = {0, 0, 0, 255};
    const char* p = whole.c_str();
    int read = 0;
    while (*p != '\0')
    {
        long long v = 0;
        bool overflow = false;
        const char* end = nullptr;
        // The count is checked first, so a fifth value is refused before it could be written past
        // channels.
        if (read == 4 || !readLong(p, v, overflow, end) || (*end != '\0' && !isBlank(*end)))
        {
            return "is not \"r g b\" or \"r g b a\"";
        }
        if (overflow || v < 0 || v > 255)
        {
            return "has a channel outside 0 to 255";
        }
        channels[read++] = static_cast<int>(v);
        p = end;
        while (*p != '\0' && isBlank(*p))
        {
            ++p;
        }
    }
    if (read < 3)
    {
        return "is not \"r g b\" or \"r g b a\"";
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return Refusal();
}

// Takes either a plain number or two whole numbers around a colon. A side left blank counts as 1:
// "16:" gives 16 and ":2" gives 0.5.
Refusal toAspectRatio(std::string_view text, float& out)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
    {
        return toFloat(text, out);
    }
    int sides[2] = {1, 1};
    const std::string_view parts[2] = {text.substr(0, colon), text.substr(colon + 1)};
    for (int i = 0; i < 2; ++i)
    {
        if (!trimmed(parts[i]).empty() && !toInt(parts[i], sides[i]).empty())
        {
            return "is not \"w:h\" of whole numbers";
        }
    }
    if (sides[1] == 0)
    {
        return "has a height of 0";
    }
    // Converted before dividing, since 4:3 in whole numbers would give 1 instead of about 1.33.
    out = static_cast<float>(sides[0]) / static_cast<float>(sides[1]);
    return Refusal();
}

// Entries of out beyond the returned count are not written. The saturated flag may be null; it is
// only ever set to true, so the caller has to initialise it.
int scanInts(std::string_view text, int* out, int count, bool* saturated)
{
    const std::string whole(text);
    const char* p = whole.c_str();
    int read = 0;
    while (read < count)
    {
        long long v = 0;
        bool overflow = false;
        const char* end = nullptr;
        // No blank is required between numbers: "12-5" yields 12 and -5, while "3.5" yields 3 and
        // stops at the point.
        if (!readLong(p, v, overflow, end))
        {
            break;
        }
        const bool clipped = overflow || v < INT_MIN || v > INT_MAX;
        if (clipped && saturated != nullptr)
        {
            *saturated = true;
        }
        // Values beyond int are clamped rather than refused: 3000000000 is stored as 2147483647.
        out[read++] = v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v));
        p = end;
    }
    return read;
}

int scanFloats(std::string_view text, float* out, int count)
{
    const std::string whole(text);
    const char* p = whole.c_str();
    int read = 0;
    while (read < count)
    {
        const char* end = nullptr;
        float v = 0.0f;
        // Unlike toFloats, this applies no range or finiteness check, so "inf" is stored as strtof
        // reads it.
        if (!readFloat(p, v, end))
        {
            break;
        }
        out[read++] = v;
        p = end;
    }
    return read;
}

} // namespace Kestovar::ContentText
