// The sibling game's desktop program: options, then the game.

#include "ZorritApp.h"

#include "CommandLine.h"
#include "ConsoleLog.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace Kestovar;
    Desktop::reportThreadsAtExitWhenAsked();
    Host::CommandLineResult parsed = Host::parseCommandLine(argc, argv);
    if (!parsed.ok)
    {
        std::fprintf(stderr, "zorrit: %s\n", parsed.error.c_str());
        return 2;
    }
    const Host::HostOptions& options = parsed.options;
    // The level editor on the command line is the main game's.
    static constexpr std::string_view kNotOffered[] = {"--edit"};
    if (options.help)
    {
        std::fputs(Host::commandLineHelp("zorrit", "Zorrit, a fluid puzzle game.", kNotOffered).c_str(), stdout);
        return 0;
    }
    if (!options.edit.empty())
    {
        std::fprintf(stderr,
                     "zorrit: option '--edit' is the main game's ('ondrel --edit FILE'); try 'zorrit --help'\n");
        return 2;
    }
    if (options.version)
    {
        std::printf("zorrit %s\n", KESTOVAR_VERSION);
        return 0;
    }
    return Zorrit::ZorritApp(options).run();
}
