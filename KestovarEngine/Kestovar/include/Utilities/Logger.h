#pragma once

namespace Kestovar
{

// One formatted line per call on standard error, dropped when its severity is
// below the global minimum. The prefix is "[channel] SEVERITY:" and the text
// follows at once; callers end their formats with "\n" themselves.
class Logger
{
public:
    enum Severity
    {
        Verbose = 0,
        Debug = 1,
        Info = 2,
        Warn = 3,
        Error = 4,
        Fatal = 5
    };

    // Lines with a severity below this are dropped. 0 prints everything.
    static int mMinimalSeverityToLog;

    static void printf(const char* channel, int severity, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR" or "FATAL"; any other value
    // is a broken invariant of the caller.
    static const char* severityToString(int severity);
};

// The channel of the engine's own lines, and the one the games write on
// (which a few failures of the engine use too).
inline constexpr const char* kEngineChannel = "Kestovar";
inline constexpr const char* kGameChannel = "ZQJ";

} // namespace Kestovar
