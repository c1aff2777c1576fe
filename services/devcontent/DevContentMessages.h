#pragma once

// What the shell needs to answer the game's development-folder messages:
// the listing answer (message 4) and the checks on an upload (message 5).

#include "Utilities/PropertyList.h"

#include <string>
#include <vector>

namespace Ondrel::DevContent
{

// Message 4's keys: the cloud paths sorted ignoring case under "0", "1", ...,
// then the names of the files of `localFolder` (a host folder; none when
// empty or missing) with that extension (without its dot) that no cloud
// entry names, and "count".
Kestovar::PropertyList fileListMessage(std::vector<std::string> cloudPaths, const std::string& localFolder,
                                       const std::string& extension);

// An upload takes its source only from the user folder's "Levels/" and
// "Objects/" and its "metaTemp" files.
bool uploadSourceAllowed(const std::string& source, const std::string& userFolder);
// ... and sends it only below "Content/" of the development folder.
bool uploadDestinationAllowed(const std::string& destination);

} // namespace Ondrel::DevContent
