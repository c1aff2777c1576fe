#pragma once

// The program around the game: it finds the folders, makes the GL surface (a
// window, or headless), builds the platform services, starts the application
// delegate and the view controller in the phone's order, and runs the main
// loop: input and window events, scripted events, the display refresh that
// drives the frame loop, and the end of the run.

#include "host/CommandLine.h"

#include <string>

namespace Ondrel
{

class OndrelApp
{
public:
    explicit OndrelApp(const Kestovar::Host::HostOptions& options) : mOptions(options) {}

    // The exit code: 0 after a normal end, 1 when the game cannot start
    // (folders, graphics), 2 for a script that cannot be read.
    int run();

private:
    const Kestovar::Host::HostOptions& mOptions;
};

} // namespace Ondrel
