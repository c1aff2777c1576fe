#pragma once

// Saving a file so that a crash or a kill at any moment leaves either the old
// file or the new one, never a torn mix: the bytes go to a temporary file
// beside the target, are flushed to the disk, and the temporary file is then
// renamed over the target.

#include <filesystem>
#include <string>
#include <string_view>

namespace Kestovar::Host
{

// False, with the reason in `error`, when any step fails; the target is then
// unchanged and the temporary file removed.
// `mode` is the new file's permission bits (0600: its owner's only).
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         unsigned mode = 0644);

// Copies `source` to `target` the same way (a copy, then a rename).
bool copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error);

// Renames `from` over `to` and flushes the folder, so the rename itself
// survives a crash. False, with the reason in `error`, when it fails.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// Writes all `size` bytes to the descriptor, going on after an interrupted
// call; false when a write fails or writes nothing.
bool writeAll(int fd, const char* data, size_t size);

// Reads a whole regular file; false when it is missing, is not a regular
// file (a folder, a device) or cannot be read, with the reason in `error`
// when one is given. Never throws.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* error = nullptr);

// The local time as "YYYYMMDD-HHMMSS", for the name of a file set aside
// beside the one it replaces.
std::string setAsideStamp();

} // namespace Kestovar::Host
