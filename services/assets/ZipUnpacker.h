#pragma once

// Unpacking a downloaded zip archive into a folder with minizip. The archive
// is read through a descriptor of the download's own body, never found again
// by a name. Every member must land inside the folder (absolute names, names
// that climb out and backslashes are refused), and is written relative to the
// folder's descriptor through no link (the host's confined folders), so a
// folder swapped for a link while it unpacks leads nothing out; symbolic
// links in the archive are refused, and so is unpacking more bytes than the
// limit. Files are written without execute permission: downloaded content is
// data, never code. On failure the folder may hold part of the archive; the
// caller removes it.

#include "ConfinedFolder.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Ondrel::Assets
{

struct UnpackOutcome
{
    bool ok = false;
    std::string error;
    uint64_t bytesWritten = 0;
};

// Unpacks the archive open at `archive` (read by position; the caller keeps
// the descriptor, `name` names it in messages) into `folder`. `sizeLimit`:
// the most the members may unpack to, in all. `stop` (optional) is asked
// between blocks.
UnpackOutcome unpackZipArchive(int archive, const std::string& name, const Kestovar::Host::ConfinedFolder& folder,
                               uint64_t sizeLimit, const std::function<bool()>& stop = {});

} // namespace Ondrel::Assets
