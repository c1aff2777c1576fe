/*
 * Reads the data attached to a download and looks after its files on disk, as free functions that
 * keep no state between calls. downloadEntry and downloadFlag check the shape of the item's JSON
 * before using it. takeArchiveDescription and deletePartialFileInside first make sure a name stays
 * inside the download folder, then act through a ConfinedFolder opened for that one call.
 * markFolderDoNotBackup walks the whole tree, so its time grows with the number of files. Failures
 * are not thrown on purpose but show as an empty result, false or a log line.
 */
#include "ContentInstall.h"

#include "KVQAssetDownloader.h"

#include "ConfinedFolder.h"
#include "ConfinedPath.h"

#include "Utilities/Logger.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

constexpr const char* kChannel = "Orvex";
constexpr const char* kArchiveDescription = "archive_desc.xml";
// The extended attribute that keeps a file out of device backups (in the
// user namespace, the only one a program may set here).
constexpr const char* kBackupAttribute = "user.com.apple.MobileBackup";

} // namespace

// The text is formatted into a fixed buffer first, so anything beyond 1023 characters is cut off,
// a final line break included. It is then passed on through "%s", so a percent sign in a name or
// error text is not read as a format.
void logContent(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "%s", line);
}

std::optional<KVQAsset> downloadEntry(const DownloadNotification& notification)
{
    if (!notification.object || !notification.object->userInfo.is_object())
        return std::nullopt;
    const nlohmann::json& info = notification.object->userInfo;
    const auto found = info.find(kDownloadEntryKey);
    if (found == info.end() || !found->is_object())
        return std::nullopt;
    return KVQAsset::fromCatalogDict(*found);
}

bool downloadFlag(const DownloadNotification& notification, const char* key)
{
    if (!notification.object || !notification.object->userInfo.is_object())
        return false;
    const nlohmann::json& info = notification.object->userInfo;
    const auto found = info.find(key);
    // The type is checked first because get<std::string>() throws on any other JSON type. A JSON
    // true therefore gives false here; only the exact text "YES" counts.
    return found != info.end() && found->is_string() && found->get<std::string>() == "YES";
}

// The description has the same file name for each archive, so it is renamed after its asset before
// a later one can take its place. A failed rename is not fatal: the caller gets the old path and
// can still apply it.
std::optional<fs::path> takeArchiveDescription(const fs::path& folder, const std::string& assetName)
{
    std::string error;
    const Kestovar::Host::ConfinedFolder downloads = Kestovar::Host::ConfinedFolder::open(folder, error);
    const std::optional<struct stat> there = downloads.status(kArchiveDescription);
    // A directory of that name is not taken for a description.
    if (!there || !S_ISREG(there->st_mode))
        return std::nullopt;
    const fs::path description = folder / kArchiveDescription;
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "archive description found for %s, renaming!\n",
                             assetName.c_str());
    // The name comes from the service: one with a folder in it would put the
    // description elsewhere.
    const std::string renamed = "archive_desc-" + assetName + ".xml";
    // For the asset "map1" the new name is "archive_desc-map1.xml", a single part, and is
    // accepted. The slash is tested separately, so that a name such as "a/../b" is refused
    // whatever parts the split gives for it.
    const std::optional<std::vector<std::string>> parts = Kestovar::Host::confinedParts(renamed);
    if (assetName.find('/') != std::string::npos || !parts || parts->size() != 1)
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Warn,
                                 "File rename error: the asset name %s would leave the download folder\n",
                                 assetName.c_str());
        return description;
    }
    if (!downloads.rename(kArchiveDescription, renamed, error))
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "File rename error: %s\n", error.c_str());
        return description;
    }
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "great success for %s, renaming!\n", assetName.c_str());
    return folder / renamed;
}

std::optional<std::string> nameInsideFolder(const fs::path& folder, const fs::path& path)
{
    return Kestovar::Host::confinedNameBelow(folder, path);
}

bool deletePartialFileInside(const fs::path& folder, const fs::path& path)
{
    const std::optional<std::string> name = nameInsideFolder(folder, path);
    if (!name)
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Warn,
                                 "a file outside the download folder is not deleted: %s\n", path.string().c_str());
        return false;
    }
    // Others write into the folder too: the file is removed relative to the
    // folder's descriptor, through no link.
    std::string error;
    const Kestovar::Host::ConfinedFolder downloads = Kestovar::Host::ConfinedFolder::open(folder, error);
    const std::optional<struct stat> there = downloads.status(*name);
    // Only a regular file is removed; a directory, or a file already gone, gives false without a
    // log line.
    if (!there || !S_ISREG(there->st_mode))
        return false;
    const std::string fileName = fs::path(*name).filename().string();
    if (downloads.remove(*name, error))
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "Deleted corrupted file %s: %s\n", fileName.c_str(),
                                 (folder / *name).string().c_str());
        return true;
    }
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "Error deleting corrupted file %s: %s\n",
                             fileName.c_str(), error.c_str());
    return false;
}

void markFolderDoNotBackup(const fs::path& folder)
{
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "Setting permissions for files in folder: %s\n",
                             folder.string().c_str());
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error), end;
    if (error)
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "ERROR - %s\n", error.message().c_str());
        return;
    }
    for (; it != end; it.increment(error))
    {
        if (error)
        {
            Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "ERROR - %s\n", error.message().c_str());
            return;
        }
        // A link is left alone: what it leads to may lie outside the folder.
        // The walk never enters a linked folder either.
        std::error_code statusError;
        // A path whose type cannot be read is skipped as well, since it might be a link.
        if (it->is_symlink(statusError) || statusError)
            continue;
        const char value = 1;
        // With flags 0 the attribute is created or replaced, so marking the same folder again
        // after each install does no harm. Subfolders get the mark too. A failure is logged and
        // the walk goes on with the next path.
        if (::lsetxattr(it->path().c_str(), kBackupAttribute, &value, 1, 0) != 0)
            Kestovar::Logger::printf(kChannel, Kestovar::Logger::Debug, "Error setting permissions for file: %s\n",
                                     it->path().c_str());
    }
}

} // namespace Ondrel::Assets
