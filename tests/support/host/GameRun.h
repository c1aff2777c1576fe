#pragma once

// Starts one of the built game programs headless, as the program-run tests
// do, and reads what it printed: the one place that writes their command
// lines, so every run quotes its paths the same way and sends errors with
// the output.

#include "support/host/CommandRun.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

// A headless run of a game program; an empty or zero field adds nothing.
struct GameRun
{
    std::string program{};     // the program's path (ONDREL_PROGRAM, ZORRIT_PROGRAM)
    std::string device{};      // --device
    bool fixedStep = true;     // --fixed-step
    int fillEvery = 0;         // --fill-every: only every n-th frame fills its pixels
    int frames = 0;            // --frames
    std::string dataDir{};     // --data-dir, the user folder
    std::string script{};      // --script, a script file
    std::string arguments{};   // more arguments, a word list the test writes itself
    std::string environment{}; // "NAME=value" words put before the program
    std::string folder{};      // the folder the program runs in; empty: this one

    // The shell command line of the run, errors sent with the output.
    std::string command() const;
    // Runs it; its exit code and output.
    CommandRun run() const;
};

// The shell command line that runs `program` with `arguments` as they are
// written, after `prefix` (environment words) and in `folder` when given,
// errors sent with the output. The tests of the arguments themselves use it.
std::string programCommand(const std::string& program, const std::string& arguments,
                           const std::string& folder = std::string(), const std::string& prefix = std::string());

// The path in single quotes for a shell command line.
std::string shellQuoted(const std::string& path);

// Writes a script's text to `file`; the file's path.
std::string writeScript(const std::filesystem::path& file, const std::string& text);

// What a run's script printed ("script: frame F: what"), the part after the
// frame, a line each.
std::string scriptLines(const std::string& output);

} // namespace Kestovar::Testing
