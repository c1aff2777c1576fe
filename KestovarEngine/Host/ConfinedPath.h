#pragma once

// Turning a name that came from outside (a catalog entry, an archive member,
// a path in a message, a cloud path) into a path inside one folder. The name
// is normalised ("a/./b/../c" is "a/c"); what is left must lie below the
// folder: never the folder itself, never above it, and never through a
// symbolic link that leads out of it. A backslash (a separator to other
// systems) or a NUL byte refuses the name outright.

#include <filesystem>
#include <optional>
#include <string>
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

// For a folder that others write into, whose files are reached through a
// confined folder (ConfinedFolder.h): `name` in its normal form below the
// folder ("a/./b/../c" is "a/c"), to be taken by the confined folder, which
// follows no link at any part of it (not even one that stays inside).
// Nothing for an absolute name, one that climbs above the folder or names
// the folder itself, a backslash or a NUL byte.
std::optional<std::string> confinedName(std::string_view name);

// The same for a path that may also be absolute: an absolute path must lie
// below `folder` as the folder is named or as its real path reads (the
// folder's own path is the program's setting); the name below it is given
// back in its normal form.
std::optional<std::string> confinedNameBelow(const std::filesystem::path& folder, const std::filesystem::path& path);

} // namespace Kestovar::Host
