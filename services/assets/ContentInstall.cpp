#include "ContentInstall.h"

#include "KVQAssetDownloader.h"

#include "AtomicFile.h"
#include "ConfinedPath.h"

#include "Utilities/Logger.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <system_error>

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
    return found != info.end() && found->is_string() && found->get<std::string>() == "YES";
}

std::optional<fs::path> takeArchiveDescription(const fs::path& folder, const std::string& assetName)
{
    const fs::path description = folder / kArchiveDescription;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(description, error)))
        return std::nullopt;
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "archive description found for %s, renaming!\n",
                             assetName.c_str());
    // The name comes from the service: one with a folder in it would put the
    // description elsewhere.
    const std::optional<fs::path> renamed =
        assetName.find('/') == std::string::npos
            ? Kestovar::Host::relativePathInside(folder, "archive_desc-" + assetName + ".xml")
            : std::nullopt;
    if (!renamed)
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Warn,
                                 "File rename error: the asset name %s would leave the download folder\n",
                                 assetName.c_str());
        return description;
    }
    std::string moveError;
    if (!Kestovar::Host::replaceFile(description, *renamed, moveError))
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "File rename error: %s\n", moveError.c_str());
        return description;
    }
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "great success for %s, renaming!\n", assetName.c_str());
    return *renamed;
}

bool deletePartialFileInside(const fs::path& folder, const fs::path& path)
{
    const std::optional<fs::path> file = Kestovar::Host::pathInside(folder, path);
    std::error_code error;
    if (!file)
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Warn,
                                 "a file outside the download folder is not deleted: %s\n", path.string().c_str());
        return false;
    }
    if (!fs::is_regular_file(fs::symlink_status(*file, error)))
        return false;
    if (fs::remove(*file, error))
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "Deleted corrupted file %s: %s\n",
                                 file->filename().string().c_str(), file->string().c_str());
        return true;
    }
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "Error deleting corrupted file %s: %s\n",
                             file->filename().string().c_str(), error.message().c_str());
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
        if (it->is_symlink(statusError) || statusError)
            continue;
        const char value = 1;
        if (::lsetxattr(it->path().c_str(), kBackupAttribute, &value, 1, 0) != 0)
            Kestovar::Logger::printf(kChannel, Kestovar::Logger::Debug, "Error setting permissions for file: %s\n",
                                     it->path().c_str());
    }
}

} // namespace Ondrel::Assets
