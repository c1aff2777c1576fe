#pragma once

// The graphics driver is a library loaded at run time and unloaded when its
// display ends. What the driver still holds at exit would then lie in memory
// that no mapped library refers to: a leak checker's scan at exit reports it
// as leaked from an unknown module. Both graphics contexts keep every library
// mapped before they end their display.

namespace Kestovar::Host
{

// Marks every library loaded now to stay mapped until the process ends.
void keepLoadedLibraries();

} // namespace Kestovar::Host
