#pragma once

namespace Kestovar
{

class DateTime
{
public:
    // Seconds since 1970 shifted by the local zone's current offset from UTC
    // (at UTC+2 this is the UTC time plus 7200).
    static long getCurrentUnixLocalTime();
    // Whether `seconds` is strictly earlier than getCurrentUnixLocalTime().
    static bool hasDatePassedUnixTime(long seconds);
};

} // namespace Kestovar
