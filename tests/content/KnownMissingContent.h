#pragma once

// KNOWN MISSING: the one list of files the shipped game names that work still
// in progress makes. The content checks (ShippedFilesTest, the headless menu
// run) accept exactly these as missing; remove an entry as soon as its file
// lands. The file check notes every entry whose file is there.

#include <map>
#include <string>

namespace Kestovar::Testing
{

inline const std::map<std::string, std::string>& knownMissingContent()
{
    static const std::map<std::string, std::string> files = {
        // The levels of the galleries' optional buttons (the collectibles'
        // 296-298, the challenges' 11, the food pyramid's 299); the layouts
        // leave the buttons out until the levels are made.
        {"/Levels/waterslide.png", "gallery levels"},      {"/Levels/LN_GOOD_MORNING.png", "gallery levels"},
        {"/Levels/UPS_AND_DOWNS.png", "gallery levels"},   {"/Levels/mining_lazer.png", "gallery levels"},
        {"/Levels/S3_PANTRY_LEVEL.png", "gallery levels"},
    };
    return files;
}

} // namespace Kestovar::Testing
