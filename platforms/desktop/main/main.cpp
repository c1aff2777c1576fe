// The main game's desktop program: options, then the game.

#include "OndrelApp.h"

#include "CommandLine.h"
#include "ConsoleLog.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace Kestovar;
    // Comes before parsing, so it has already run when one of the early returns below is taken.
    Desktop::reportThreadsAtExitWhenAsked();
    Host::CommandLineResult parsed = Host::parseCommandLine(argc, argv);
    // A bad command line ends with 2, which sets it apart from the 0 of help and version.
    if (!parsed.ok)
    {
        std::fprintf(stderr, "ondrel: %s\n", parsed.error.c_str());
        return 2;
    }
    const Host::HostOptions& options = parsed.options;
    if (options.help)
    {
        std::fputs(Host::commandLineHelp("ondrel", "Ondrel, a fluid puzzle game.").c_str(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::printf("ondrel %s\n", KESTOVAR_VERSION);
        return 0;
    }
    // The app is a temporary that lives until run() has returned; its result becomes the exit
    // code.
    return Ondrel::OndrelApp(options).run();
}
