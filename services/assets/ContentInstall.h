#pragma once

// What the games' content clients do alike with a finished download: find
// the catalog entry a download carries, keep every file they touch inside the
// download folder, move an archive's description to a name of its own, delete
// a partial file and keep the folder out of device backups.

#include "DownloadNotifications.h"
#include "KVQAsset.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Ondrel::Assets
{

// Writes a line to the content clients' log channel ("Orvex").
__attribute__((format(printf, 1, 2))) void logContent(const char* format, ...);

// The key of the user information that carries a download's catalog entry.
inline constexpr const char* kDownloadEntryKey = "kvqasset_name";

// The catalog entry a download carries ("kvqasset_name"); nothing when the
// item has none.
std::optional<KVQAsset> downloadEntry(const DownloadNotification& notification);

// Whether the download's user information holds `key` with the text "YES".
bool downloadFlag(const DownloadNotification& notification, const char* key);

// Moves "archive_desc.xml" of the download folder to
// "archive_desc-<asset>.xml" beside it and returns the path to apply; the
// description stays where it is when the move fails or the asset's name would
// leave the folder. Nothing when the folder holds no description.
std::optional<std::filesystem::path> takeArchiveDescription(const std::filesystem::path& folder,
                                                            const std::string& assetName);

// The name below `folder` of `path` (relative to the folder, or absolute and
// inside it), in its normal form, for the folder's confined descriptor
// (which refuses a link at any part of it); nothing when it lies outside.
std::optional<std::string> nameInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// Removes a partial file, only inside the download folder and through no
// link, logging the outcome. False when nothing was removed.
bool deletePartialFileInside(const std::filesystem::path& folder, const std::filesystem::path& path);

// Marks every file below `folder` (not the folder itself) as kept out of
// device backups.
void markFolderDoNotBackup(const std::filesystem::path& folder);

} // namespace Ondrel::Assets
