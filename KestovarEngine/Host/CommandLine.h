#pragma once

// The command line every game shell shares:
//
//   --help, -h          print the options and the devices, then stop
//   --version           print the version, then stop
//   --verbose           print the debug log lines too
//   --device NAME       run as this device (or KESTOVAR_DEVICE)
//   --headless          draw into an off-screen surface, no window
//   --content DIR       content folder (or KESTOVAR_CONTENT_DIR)
//   --data-dir DIR      data folder (or KESTOVAR_DATA_DIR)
//   --cloud-dir DIR     the cloud key-value store's folder; runs that share
//                       it stand for the same player's devices (without it,
//                       and without "cloud_dir" in the services' settings,
//                       there is no cloud store)
//   --frames N          stop after N frames
//   --fixed-step        every frame advances the game by one refresh (1/60 s)
//                       times the frame interval, whatever the clock says
//   --fill-every N      fill the pixels of one frame in N only (1: every
//                       frame); the others still run every update step and
//                       every draw call, with nothing to fill. For runs that
//                       check what a script does to the game, not what the
//                       screen shows: a software rasteriser spends most of a
//                       replay filling pixels. Frames that are saved as a
//                       screenshot are always filled.
//   --screenshot FILE   save the last frame as a PNG
//   --script FILE       play the timed input events of FILE
//   --record FILE       write the input events of this run to FILE, in the
//                       form --script reads
//   --level FILE        play the level image FILE at once (the main game)
//   --dev-content DIR   the development content folder (the main game): its
//                       "Content" is read ahead of the shipped content, and
//                       the editors upload what they save into it
//   --open-links        open outside links in the desktop's browser
//   --dev-buttons       show the developer buttons of the title and the main
//                       menu (the main game's test screens), as a
//                       development build does
//   --screen ID         push the screen ID once the title menu is up (for
//                       screens no menu reaches yet)
//   --screen-prop KEY=VALUE
//                       one entry of the property list --screen pushes with;
//                       may repeat (the value is text, read as the screen's
//                       keys need)
//
// Options with a value take it as the next argument or after '='. Options
// win over the environment. The exit codes are below (--help lists them).

#include "DeviceTable.h"
#include "Environment.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestovar::Host
{

// How a run ended, as its exit code says.
enum ExitCode : int
{
    kExitDone = 0,     // as asked: the window closed, the game or the script ended it, or --frames
    kExitFailure = 1,  // no graphics, or no usable default content or data folder
    kExitMistake = 2,  // a mistake in the options, or a folder or file they name (or the
                       // game needs) that cannot be used
    kExitNoFrames = 3, // headless, no frame drawn for kNoFrameSeconds in the foreground
};

// How long a game may keep its screen away in the foreground before a run
// says so, and a headless run ends: a page or an answer it waits for comes
// back well within it.
constexpr int kNoFrameSeconds = 10;

struct HostOptions
{
    bool help = false;
    bool version = false;
    bool verbose = false;
    bool headless = false;
    const DeviceProfile* device = nullptr;  // never null after a successful parse
    std::filesystem::path contentDir;       // empty: the default
    std::filesystem::path dataDir;          // empty: the default
    bool contentDirFromEnvironment = false; // contentDir is KESTOVAR_CONTENT_DIR's
    bool dataDirFromEnvironment = false;    // dataDir is KESTOVAR_DATA_DIR's
    std::filesystem::path cloudDir;         // empty: the services' setting, else none
    int frames = 0;                         // 0: run until the window closes
    bool fixedStep = false;
    int fillEvery = 1;                // fill the pixels of frames 0, N, 2N, ... only
    std::filesystem::path screenshot; // empty: none
    std::filesystem::path script;     // empty: none
    std::filesystem::path record;     // empty: none
    std::filesystem::path level;      // empty: start at the title
    std::filesystem::path edit;       // empty: no level to edit
    std::filesystem::path devContent; // empty: the services' setting, else none
    bool openLinks = false;
    bool devButtons = false;
    int screen = 0;                                               // 0: none
    std::vector<std::pair<std::string, std::string>> screenProps; // in command-line order
};

struct CommandLineResult
{
    bool ok = false;
    HostOptions options;
    std::string error; // one or two lines, ready to print after "<program>: "
};

// `arguments` excludes the program name, which `program` gives for hints.
CommandLineResult parseCommandLine(std::string_view program, std::span<const std::string_view> arguments,
                                   const EnvironmentLookup& environment = systemEnvironment);

// Convenience for main(): the arguments after argv[0].
CommandLineResult parseCommandLine(int argc, const char* const* argv,
                                   const EnvironmentLookup& environment = systemEnvironment);

// The text of --help: usage line, `summary`, the options, the script's
// lines, the exit codes and the devices.
std::string commandLineHelp(std::string_view program, std::string_view summary);

} // namespace Kestovar::Host
