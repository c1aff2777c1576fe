#pragma once

#include <string>

// Texts the screens of both games build from localised templates. The templates
// come from the text tables, which may be downloaded, so they are never handed
// to printf or strftime: only the few conversions below are read, everything
// else is copied as it stands.
namespace GameKit::SelectText
{

// The template with `seconds` (since 1970, UTC) in place of its date fields:
// %Y year, %y two-digit year, %m month, %d day, %e day padded with a space,
// %H hour, %M minute, %S second, %B and %b the English month name and its
// first three letters, %A and %a the weekday likewise, %% a percent sign.
// The result is cut to `maxBytes` on a character boundary.
std::string formatUtcDate(const std::string& pattern, long long seconds, std::size_t maxBytes = 511);

// The template with `value` in place of its first %d, %i or %s ("%%" gives
// "%"), cut to `maxBytes` on a character boundary.
std::string fillValue(const std::string& pattern, const std::string& value, std::size_t maxBytes = 255);
std::string fillValue(const std::string& pattern, int value, std::size_t maxBytes = 255);

} // namespace GameKit::SelectText
