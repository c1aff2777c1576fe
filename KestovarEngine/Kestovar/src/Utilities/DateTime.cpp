#include "Utilities/DateTime.h"

#include <ctime>

namespace Kestovar
{

long DateTime::getCurrentUnixLocalTime()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Let the C library decide whether daylight saving applies, so the shift
    // is the zone's real offset at this moment.
    utc.tm_isdst = -1;
    std::time_t utcReadAsLocal = std::mktime(&utc);
    if (utcReadAsLocal == static_cast<std::time_t>(-1))
    {
        return static_cast<long>(now);
    }
    return static_cast<long>(now + (now - utcReadAsLocal));
}

bool DateTime::hasDatePassedUnixTime(long seconds)
{
    return seconds < getCurrentUnixLocalTime();
}

} // namespace Kestovar
