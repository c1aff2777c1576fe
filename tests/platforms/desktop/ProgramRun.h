#pragma once

// Runs the built program headless in a folder of its own, as the runs of the
// development entry (--screen) do, and copies the fixture script it plays
// there (a script's screenshots are written beside it).

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace Kestovar::Testing
{

// The program's output (standard output and errors) for these arguments.
inline std::string runProgramIn(const std::filesystem::path& folder, const std::string& arguments)
{
    const std::string command =
        "cd '" + folder.string() + "' && " + std::string(ONDREL_PROGRAM) + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}

// Copies tests/fixtures/Scripts/<name> into the folder; its path there.
inline std::string copyScript(const char* name, const std::filesystem::path& folder)
{
    const std::filesystem::path copy = folder / name;
    std::filesystem::copy_file(std::filesystem::path(RUN_SCRIPTS_DIR) / name, copy);
    return copy.string();
}

} // namespace Kestovar::Testing
