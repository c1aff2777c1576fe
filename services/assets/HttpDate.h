#pragma once

// Reading and writing the dates of HTTP headers ("Sun, 06 Nov 1994 08:49:37
// GMT", the format "EEE, dd MMM yyyy HH:mm:ss zzz"). Both are safe to call
// from any thread: nothing is shared between calls.

#include <optional>
#include <string>

namespace Ondrel::Assets
{

// Seconds since 1970 (UTC), or nothing when the text is not a date as HTTP
// headers write them.
std::optional<double> parseHttpDate(const std::string& text);

// The date in that format, always in GMT.
std::string formatHttpDate(double secondsSince1970);

} // namespace Ondrel::Assets
