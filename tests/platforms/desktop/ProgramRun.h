#pragma once

// Runs the built program headless in a folder of its own, as the runs of the
// development entry (--screen) do, and copies the fixture script it plays
// there (a script's screenshots are written beside it).

#include "support/host/GameRun.h"

#include <filesystem>
#include <string>

namespace Kestovar::Testing
{

// The program's output (standard output and errors) for these arguments.
inline std::string runProgramIn(const std::filesystem::path& folder, const std::string& arguments)
{
    return runCommand(programCommand(ONDREL_PROGRAM, arguments, folder.string())).output;
}

// Copies tests/fixtures/Scripts/<name> into the folder; its path there.
inline std::string copyScript(const char* name, const std::filesystem::path& folder)
{
    const std::filesystem::path copy = folder / name;
    std::filesystem::copy_file(std::filesystem::path(RUN_SCRIPTS_DIR) / name, copy);
    return copy.string();
}

} // namespace Kestovar::Testing
