#pragma once

// Runs a shell command line that a test wrote itself and collects what it
// printed; the programs' own runs (the shell, the build tools) go through it.

#include <string>
#include <vector>

namespace Kestovar::Testing
{

struct CommandRun
{
    int exitCode = -1;  // -1 when the command could not start or did not exit
    std::string output; // what the command wrote to its standard output
};

CommandRun runCommand(const std::string& command);

// What a program run's script printed at its `texts` events ("script: frame
// F: texts: A | B | ..."), the part after "texts: ", in order.
std::vector<std::string> scriptTexts(const std::string& output);

} // namespace Kestovar::Testing
