#pragma once

// What both programs print while they run: the engine's log and the host
// layer's lines, filtered by one level.

namespace Kestovar::Desktop
{

// The least severity printed: errors, or with `verbose` (--verbose) the
// debug lines too. The verbose level below them (the sprite batch's counts
// of every frame) is never printed.
int consoleLogSeverity(bool verbose);

// Starts the log at that severity; the host layer's lines go through the
// engine's log at their own severity.
void startConsoleLog(bool verbose);

// The host layer's lines go back to standard error (before the program ends).
void stopConsoleLog();

// With KESTOVAR_REPORT_THREADS_AT_EXIT set, the program says on standard
// error, as the very last thing it does, how many threads it still has
// ("threads at exit: N"; 1 is the main thread alone). Tests use it to check
// that every thread the program or its libraries started has ended. Called
// first thing in main(), so that it runs after every other exit handler.
void reportThreadsAtExitWhenAsked();

} // namespace Kestovar::Desktop
