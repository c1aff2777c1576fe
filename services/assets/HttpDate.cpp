#include "HttpDate.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>

namespace Ondrel::Assets
{

namespace
{

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

std::optional<double> parseHttpDate(const std::string& text)
{
    // libcurl reads every form a server may send (RFC 1123, RFC 850, the C
    // library's asctime) and numeric zones; -1 is its answer for no date.
    const time_t seconds = curl_getdate(text.c_str(), nullptr);
    if (seconds == -1)
        return std::nullopt;
    return static_cast<double>(seconds);
}

std::string formatHttpDate(double secondsSince1970)
{
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday % 7], parts.tm_mday,
                  kMonths[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace Ondrel::Assets
