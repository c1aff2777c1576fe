#pragma once

// Turning a name that came from outside (a catalog entry, an archive member,
// a path in a message, a cloud path) into a path inside one folder. The name
// is normalised ("a/./b/../c" is "a/c"); what is left must lie below the
// folder: never the folder itself, never above it, and never through a
// symbolic link that leads out of it. A backslash (a separator to other
// systems) or a NUL byte refuses the name outright.

#include <filesystem>
#include <optional>
#include <string_view>

namespace Kestovar::Host
{

// `name` taken relative to `folder`; an absolute name is refused. The path
// given back is the folder's real path joined with the normalised name (a
// trailing "/" kept): a link at its end is the link itself, not its target.
std::optional<std::filesystem::path> relativePathInside(const std::filesystem::path& folder, std::string_view name);

// The same for a path that may also be absolute: an absolute path must name
// something below the folder (through links or not).
std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder, const std::filesystem::path& path);

} // namespace Kestovar::Host
