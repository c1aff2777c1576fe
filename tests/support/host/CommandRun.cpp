/*
 * Runs a command line through the shell, gathers its standard output and exit code, and picks the
 * text lists out of such output.
 */
#include "support/host/CommandRun.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace Kestovar::Testing
{

CommandRun runCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), got);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1.
    run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> scriptTexts(const std::string& output)
{
    std::vector<std::string> lines;
    const std::string marker = ": texts: ";
    for (std::size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
    {
        const std::size_t from = at + marker.size();
        // On a last line without a break the count is huge, and substr stops at the end.
        lines.push_back(output.substr(from, output.find('\n', from) - from));
    }
    return lines;
}

} // namespace Kestovar::Testing
