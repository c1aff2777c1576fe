#pragma once

// Unpacking a downloaded zip archive into a folder with minizip. Every
// member must land inside the folder (the host's confined paths: absolute
// names, names that climb out, backslashes); symbolic links are refused, and
// so is unpacking more bytes than the limit. Files are written without execute permission: downloaded content is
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

// `sizeLimit`: the most the members may unpack to, in all. `stop`
// (optional) is asked between blocks.
UnpackOutcome unpackZipArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                               uint64_t sizeLimit, const std::function<bool()>& stop = {});

} // namespace Ondrel::Assets
