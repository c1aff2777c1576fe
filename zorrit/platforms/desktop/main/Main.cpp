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
    // A reference into parsed, which ZorritApp holds by reference too, so parsed must stay alive
    // until run returns.
    const Host::HostOptions& options = parsed.options;
    // Help is tested first, so it wins when the version is asked for as well; neither starts the
    // game.
    if (options.help)
    {
        std::fputs(Host::commandLineHelp("zorrit", "Zorrit, a fluid puzzle game.").c_str(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::printf("zorrit %s\n", KESTOVAR_VERSION);
        return 0;
    }
    return Zorrit::ZorritApp(options).run();
}
