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
    // Empty: every file the game names is made. An entry is a content path
    // and a word on the work that makes it.
    static const std::map<std::string, std::string> files = {};
    return files;
}

} // namespace Kestovar::Testing
