/*
 * Logs a failed assertion with its source position, flushes stderr so the message is not lost, and
 * aborts the process; null strings print as empty.
 */
#include "Utilities/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "Utilities/Logger.h"

namespace Kestovar
{

void assertionFailed(const char* expression, const char* message, const char* file, int line)
{
    Logger::printf("Kestovar", Logger::Fatal, "Assertion failed: %s (%s) at %s:%d\n", expression ? expression : "",
                   message ? message : "", file ? file : "", line);
    std::fflush(stderr);
    std::abort();
}

} // namespace Kestovar
