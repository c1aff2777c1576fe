#pragma once

// The sibling game's program around the game: it finds the folders, makes
// the GL surface (a window, or headless), starts the view controller and
// runs the frames: window input as touches and tilt, the frame loop, and
// the screenshot of the last frame.

#include "CommandLine.h"

namespace Zorrit
{

class ZorritApp
{
public:
    explicit ZorritApp(const Kestovar::Host::HostOptions& options) : mOptions(options) {}

    // The exit code: 0 after a normal end, 1 when the game cannot start
    // (folders, graphics).
    int run();

private:
    const Kestovar::Host::HostOptions& mOptions;
};

} // namespace Zorrit
