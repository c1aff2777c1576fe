#pragma once

// The sibling game's program around the game: it finds the folders, makes
// the GL surface (a window, or headless), starts the view controller and
// runs the frames on the desktop library's frame and input drivers, as the
// main game's program does: window input as touches and tilt, scripts
// (--script) and recordings (--record), a screen pushed from the command
// line (--screen, --screen-prop), partial fills (--fill-every) and
// screenshots.

#include "CommandLine.h"

namespace Zorrit
{

class ZorritApp
{
public:
    explicit ZorritApp(const Kestovar::Host::HostOptions& options) : mOptions(options) {}

    // The exit code: 0 after a normal end, 1 when the game cannot start
    // (folders, graphics), 2 when the script cannot be read.
    int run();

private:
    const Kestovar::Host::HostOptions& mOptions;
};

} // namespace Zorrit
