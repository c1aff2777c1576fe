/*
 * Routes the host layer's log lines into the engine's logger, under one severity threshold picked
 * by `verbose`, and can report leftover threads at exit. The sink stays in place from
 * startConsoleLog until stopConsoleLog replaces it with an empty one.
 */
#include "ConsoleLog.h"

#include "HostLog.h"

#include "Environment.h"

#include "Utilities/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Kestovar::Desktop
{

namespace
{

int loggerSeverity(Host::LogLevel level)
{
    switch (level)
    {
        case Host::LogLevel::Debug: return Logger::Debug;
        case Host::LogLevel::Info: return Logger::Info;
        case Host::LogLevel::Warn: return Logger::Warn;
        case Host::LogLevel::Error: return Logger::Error;
    }
    // Reached only by a value outside the four levels.
    return Logger::Info;
}

} // namespace

int consoleLogSeverity(bool verbose)
{
    return verbose ? Logger::Debug : Logger::Error;
}

void startConsoleLog(bool verbose)
{
    Logger::mMinimalSeverityToLog = consoleLogSeverity(verbose);
    Host::setLogSink([](Host::LogLevel level, const std::string& line) {
        Logger::printf("Host", loggerSeverity(level), "%s\n", line.c_str());
    });
}

void stopConsoleLog()
{
    Host::setLogSink({});
}

void reportThreadsAtExitWhenAsked()
{
    if (Host::systemEnvironment("KESTOVAR_REPORT_THREADS_AT_EXIT").empty())
        return;
    // The exiting thread counts too, so 1 means no other is left. The error-code overloads keep
    // exceptions out of the exit handler; if the directory cannot be opened, the count stays 0.
    std::atexit([] {
        std::error_code error;
        int threads = 0;
        for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
             it.increment(error))
            ++threads;
        std::fprintf(stderr, "threads at exit: %d\n", threads);
    });
}

} // namespace Kestovar::Desktop
