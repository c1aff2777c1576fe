#pragma once

#include <string>

namespace Kestovar
{

class Utilities
{
public:
    // 36 upper-case hex characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX":
    // UTC month, day, hour, minute, second and a random 6 bits, then the year
    // since 1900, then four random fields. Uses rand(); does not seed it.
    static std::string generateGUID();
};

} // namespace Kestovar
