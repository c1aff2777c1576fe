/*
 * Reads process environment variables as strings, with an unset one given as empty.
 */
#include "Environment.h"

#include <cstdlib>

namespace Kestovar::Host
{

std::string systemEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace Kestovar::Host
