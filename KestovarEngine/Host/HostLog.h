#pragma once

// Where the host layer's own lines go. The host sits below the engine, so it
// cannot call the engine's logger itself; a shell points the sink at it once
// at start-up. Until then, lines go to standard error.

#include <functional>
#include <string>

namespace Kestovar::Host
{

enum class LogLevel
{
    Debug,
    Info,
    Warn,
    Error,
};

using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Replaces the sink; an empty function restores the standard-error one.
void setLogSink(LogSink sink);

// One line (without a trailing newline) to the sink.
void hostLog(LogLevel level, const std::string& line);

// A line for the person running the program, whatever the log level (for
// example that there is no sound device): standard output, like the
// program's own start-up lines, and the sink's debug level as well.
void hostNotice(const std::string& line);

} // namespace Kestovar::Host
