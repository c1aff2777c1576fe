/*
 * Builds an identifier in the 8-4-4-4-12 GUID layout from the current UTC time and five
 * std::rand() draws.
 */
#include "Utilities/Utilities.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Kestovar
{

std::string Utilities::generateGUID()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);

    unsigned int r1 = static_cast<unsigned int>(std::rand());
    unsigned int r2 = static_cast<unsigned int>(std::rand());
    unsigned int r3 = static_cast<unsigned int>(std::rand());
    unsigned int r4 = static_cast<unsigned int>(std::rand());
    unsigned int r5 = static_cast<unsigned int>(std::rand());

    // Month (January is 0), day, hour, minute and second take 4, 5, 5, 6 and 6 bits, and a random
    // number the low 6, filling 32 bits without overlap.
    unsigned int stamp =
        (static_cast<unsigned int>(utc.tm_mon & 0xF) << 28) | (static_cast<unsigned int>(utc.tm_mday & 0x1F) << 23) |
        (static_cast<unsigned int>(utc.tm_hour & 0x1F) << 18) | (static_cast<unsigned int>(utc.tm_min & 0x3F) << 12) |
        (static_cast<unsigned int>(utc.tm_sec & 0x3F) << 6) | (r1 % 64u);
    // tm_year counts from 1900, so 2013 is 113 and prints as 0071.
    unsigned int year = static_cast<unsigned int>(utc.tm_year) & 0xFFFFu;

    char text[40];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%04X-%06X%06X", stamp, year, r2 % 65536u, r3 % 65536u,
                  r4 % 16777216u, r5 % 16777216u);
    return std::string(text);
}

} // namespace Kestovar
