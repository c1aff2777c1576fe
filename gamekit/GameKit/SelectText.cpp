/*
 * Builds display text by walking a template one byte at a time and appending either the byte
 * itself or the replacement for a recognised percent field. Dates are split into UTC calendar
 * fields first, while the value filler accepts one replacement and treats later placeholders as
 * plain text. Both paths finish by trimming the whole result, so the byte limit covers inserted
 * text as well as the template.
 */
#include "GameKit/SelectText.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace GameKit::SelectText
{

namespace
{

// Indexed by tm_mon, which counts from 0. The short form is the first three bytes, so these names
// have to stay ASCII.
const std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
const std::array<const char*, 7> kDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The width is a minimum: 7 at width 2 becomes "07", while 123 stays "123".
std::string number(int value, int width, char pad)
{
    std::string text = std::to_string(value);
    while (static_cast<int>(text.size()) < width)
    {
        text.insert(text.begin(), pad);
    }
    return text;
}

void cut(std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
    {
        return;
    }
    std::size_t end = maxBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to that
    // character's first byte. With "aé" (3 bytes) and a limit of 2, byte 2 is a continuation, so
    // end drops to 1 and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    {
        --end;
    }
    text.resize(end);
}

} // namespace

std::string formatUtcDate(const std::string& pattern, long long seconds, std::size_t maxBytes)
{
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm t{};
    gmtime_r(&when, &t);
    // Month and weekday index the name tables, so a value outside them falls back to entry 0.
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    const int weekday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;

    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] != '%' || i + 1 >= pattern.size())
        {
            out += pattern[i];
            continue;
        }
        const char field = pattern[i + 1];
        std::string part;
        switch (field)
        {
            case 'Y': part = std::to_string(t.tm_year + 1900); break;
            case 'y': part = number((t.tm_year + 1900) % 100, 2, '0'); break;
            case 'm': part = number(month + 1, 2, '0'); break;
            case 'd': part = number(t.tm_mday, 2, '0'); break;
            case 'e': part = number(t.tm_mday, 2, ' '); break;
            case 'H': part = number(t.tm_hour, 2, '0'); break;
            case 'M': part = number(t.tm_min, 2, '0'); break;
            case 'S': part = number(t.tm_sec, 2, '0'); break;
            case 'B': part = kMonths[static_cast<std::size_t>(month)]; break;
            case 'b': part = std::string(kMonths[static_cast<std::size_t>(month)]).substr(0, 3); break;
            case 'A': part = kDays[static_cast<std::size_t>(weekday)]; break;
            case 'a': part = std::string(kDays[static_cast<std::size_t>(weekday)]).substr(0, 3); break;
            case '%': part = "%"; break;
            default:
                // Not a field we fill: kept as written.
                out += '%';
                // The index still points at the percent sign, so the next pass copies the letter
                // after it: "%q" stays "%q".
                continue;
        }
        out += part;
        ++i;
    }
    cut(out, maxBytes);
    return out;
}

std::string fillValue(const std::string& pattern, const std::string& value, std::size_t maxBytes)
{
    std::string out;
    bool placed = false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == '%' && i + 1 < pattern.size())
        {
            const char next = pattern[i + 1];
            if (next == '%')
            {
                out += '%';
                ++i;
                continue;
            }
            if (!placed && (next == 'd' || next == 'i' || next == 's'))
            {
                // The value goes straight to the output and is not scanned, so a "%d" inside it
                // survives. For "%d of %d" and 3 the result is "3 of %d".
                out += value;
                placed = true;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    cut(out, maxBytes);
    return out;
}

std::string fillValue(const std::string& pattern, int value, std::size_t maxBytes)
{
    return fillValue(pattern, std::to_string(value), maxBytes);
}

} // namespace GameKit::SelectText
