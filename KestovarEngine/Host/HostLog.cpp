/*
 * Sends log lines to one process-wide sink, or to standard error while none is set. The sink is a
 * static inside a function, so it is constructed on first use, even during static initialisation.
 */
#include "HostLog.h"

#include <cstdio>

namespace Kestovar::Host
{

namespace
{

LogSink& sink()
{
    static LogSink current;
    return current;
}

const char* levelName(LogLevel level)
{
    switch (level)
    {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

} // namespace

void setLogSink(LogSink newSink)
{
    sink() = std::move(newSink);
}

void hostLog(LogLevel level, const std::string& line)
{
    if (sink())
    {
        sink()(level, line);
        return;
    }
    std::fprintf(stderr, "[Host] %s:%s\n", levelName(level), line.c_str());
}

void hostNotice(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    // Standard output is buffered when it goes to a pipe or file.
    std::fflush(stdout);
    if (sink())
        sink()(LogLevel::Debug, line);
}

} // namespace Kestovar::Host
