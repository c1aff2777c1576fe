/*
 * Builds a single POSIX shell command line for a game program and runs it through runCommand.
 * GameRun::command turns its set fields into options in a fixed order and passes them to
 * programCommand, which adds the folder change, the environment words and the redirection. Only
 * the folder, data folder, script and program paths are quoted; the other strings reach the shell
 * as written.
 */
#include "support/host/GameRun.h"

#include <fstream>
#include <sstream>

namespace Kestovar::Testing
{

std::string shellQuoted(const std::string& path)
{
    std::string quoted = "'";
    for (const char c : path)
    {
        // A single quote can't be escaped inside single quotes, so it closes the string, adds an
        // escaped quote and reopens: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string programCommand(const std::string& program, const std::string& arguments, const std::string& folder,
                           const std::string& prefix)
{
    std::string line;
    if (!folder.empty())
        line += "cd " + shellQuoted(folder) + " && ";
    if (!prefix.empty())
        line += prefix + " ";
    return line + shellQuoted(program) + " " + arguments + " 2>&1";
}

std::string GameRun::command() const
{
    std::string line = "--headless";
    if (!device.empty())
        line += " --device " + device;
    if (fixedStep)
        line += " --fixed-step";
    if (fillEvery > 0)
        line += " --fill-every " + std::to_string(fillEvery);
    if (frames > 0)
        line += " --frames " + std::to_string(frames);
    if (!dataDir.empty())
        line += " --data-dir " + shellQuoted(dataDir);
    if (!script.empty())
        line += " --script " + shellQuoted(script);
    if (!arguments.empty())
        line += " " + arguments;
    return programCommand(program, line, folder, environment);
}

CommandRun GameRun::run() const
{
    return runCommand(command());
}

std::string writeScript(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file) << text;
    return file.string();
}

std::string scriptLines(const std::string& output)
{
    std::string lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        // The search starts at 8, the length of "script: ", so it finds the colon after the frame:
        // "script: frame 12: tap" gives "tap".
        if (line.rfind("script: ", 0) == 0)
            lines += line.substr(line.find(": ", 8) + 2) + "\n";
    }
    return lines;
}

} // namespace Kestovar::Testing
