#pragma once

// Unpacking a downloaded zip archive into a folder with minizip. Every
// member must land inside the folder: absolute names, ".." parts, backslashes
// and symbolic links are refused, and so is unpacking more bytes than the
// limit. Files are written without execute permission: downloaded content is
// data, never code. On failure the folder may hold part of the archive; the
// caller removes it.

#include <cstdint>
#include <filesystem>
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

// Whether a member name is a plain relative path that stays inside its folder.
bool isSafeArchiveMemberName(const std::string& name);

// `sizeLimit` 0: no limit. `stop` (optional) is asked between blocks.
UnpackOutcome unpackZipArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                               uint64_t sizeLimit, const std::function<bool()>& stop = {});

} // namespace Ondrel::Assets
