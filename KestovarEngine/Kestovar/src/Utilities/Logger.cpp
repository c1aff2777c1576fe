/*
 * Writes messages of sufficient severity to stderr behind a channel and severity prefix. No line
 * break is added, so the format must bring its own.
 */
#include "Utilities/Logger.h"

#include <cstdarg>
#include <cstdio>

#include "Utilities/Assert.h"

namespace Kestovar
{

int Logger::mMinimalSeverityToLog = 0;

const char* Logger::severityToString(int idx)
{
    static const char* const kNames[] = {"VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
    // Severities index kNames directly, so its order must match their numeric values.
    KESTOVAR_ASSERT(0 <= idx && idx <= 5 && "Unknown severity", "severity out of range");
    return kNames[idx];
}

void Logger::printf(const char* channel, int severity, const char* format, ...)
{
    if (severity < mMinimalSeverityToLog)
    {
        return;
    }
    const char* name = severityToString(severity);
    std::fprintf(stderr, "[%s] %s:", channel ? channel : "", name);
    if (format)
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
}

} // namespace Kestovar
