#include "SingleAssetManager.h"

#include "ContentInstall.h"

#include "ConfinedFolder.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

SingleAssetManager::SingleAssetManager(const fs::path& orvexPath, const SingleAssetNames& names, std::string device,
                                       std::string sizeString, AssetManagerEnvironment environment,
                                       std::string downloadingAssetName)
    : mArchive(names.archive), mDownloadingAssetName(std::move(downloadingAssetName))
{
    mAssetManager =
        std::make_unique<KVQAssetManager>(orvexPath, names.appName, names.locale, names.quality, names.version,
                                          std::move(device), std::move(sizeString), std::move(environment));
    // Any connection will do, where the library asks for Wi-Fi.
    mAssetManager->setNetworkReachabilityMode(0);
    mAssetManager->setMaxConcurrentDownloads(1);
}

SingleAssetManager::~SingleAssetManager() = default;

bool SingleAssetManager::checkIfDownloadedFileIsComplete() const
{
    const fs::path path = archivePath();
    std::error_code error;
    if (fs::is_regular_file(path, error))
    {
        logContent("Asset Content:%s exists at Path:%s\n", mArchive.c_str(), path.string().c_str());
        return true;
    }
    logContent("Asset Content does not exist at:%s\n", path.string().c_str());
    return false;
}

void SingleAssetManager::finishDownload()
{
    logContent("FINISH DOWNLOAD\n");
    mNumBytesForDownload = 0;
}

void SingleAssetManager::stopAllDownloads()
{
    // Each stopped download removes the file its body was arriving in; a
    // file of the same name from an earlier, complete download stays.
    mAssetManager->stopAllDownloads();
}

bool SingleAssetManager::moveDownloadToArchive()
{
    KVQAssetManager& manager = *mAssetManager;
    const KVQAsset* entry = manager.assetNamed(mDownloadingAssetName);
    const std::optional<std::string> source = entry ? manager.assetName(entry->assetFileName) : std::nullopt;
    const fs::path target = archivePath();
    // Relative to the folder's descriptor, through no link: others write
    // into the folder too.
    std::string moveError;
    const Kestovar::Host::ConfinedFolder downloads = Kestovar::Host::ConfinedFolder::open(folder(), moveError);
    const std::string sourceName = source.value_or(std::string());
    const std::optional<struct stat> there = source ? downloads.status(sourceName) : std::nullopt;
    if (!there || !S_ISREG(there->st_mode))
    {
        logContent("File:%s does not exist at Path:%s\n",
                   entry ? entry->assetFileName.c_str() : mDownloadingAssetName.c_str(), folder().string().c_str());
        return false;
    }
    if (sourceName == mArchive)
        return true;
    // The move replaces an older archive in one step, so a newer download is
    // never lost to one already there; when it fails, everything stays as it
    // was.
    if (!downloads.rename(sourceName, mArchive, moveError))
    {
        logContent("Error moving %s to %s: %s\n", (folder() / sourceName).string().c_str(), target.string().c_str(),
                   moveError.c_str());
        return false;
    }
    logContent("Moved %s to %s\n", (folder() / sourceName).string().c_str(), target.string().c_str());
    return true;
}

} // namespace Ondrel::Assets
