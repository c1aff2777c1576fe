#include "ZorritAssetManager.h"

#include "Utilities/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

constexpr const char* kChannel = "Orvex";

__attribute__((format(printf, 1, 2))) void log(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "%s", line);
}

} // namespace

ZorritAssetManager::ZorritAssetManager(const fs::path& orvexPath, std::string device, std::string sizeString,
                                       AssetManagerEnvironment environment, VersionAnswer versionAnswer,
                                       DownloadOutcome downloadOutcome)
    : mVersionAnswer(std::move(versionAnswer)), mDownloadOutcome(std::move(downloadOutcome))
{
    log("orvex path %s\n", orvexPath.string().c_str());
    mAssetManager = std::make_unique<KVQAssetManager>(orvexPath, kAppName, kLocale, kQuality, kVersion,
                                                      std::move(device), std::move(sizeString), std::move(environment));
    mAssetManager->setNetworkReachabilityMode(0);
    mAssetManager->setMaxConcurrentDownloads(1);
    const fs::path catalog = orvexPath / kCatalogFile;
    std::error_code error;
    if (fs::exists(catalog, error))
    {
        ServiceError failure;
        if (!mAssetManager->restoreLocalAssetCatalogStateFromFileAtPath(catalog, &failure))
        {
            if (failure.description.empty())
                log("Failed loading saved catalog with no error\n");
            else
                log("Failed loading saved catalog with error %s\n", failure.description.c_str());
        }
    }
}

ZorritAssetManager::~ZorritAssetManager() = default;

bool ZorritAssetManager::isZorritAsset(const nlohmann::json& userInfo)
{
    if (!userInfo.is_object())
        return false;
    const auto found = userInfo.find(kZorritKey);
    return found != userInfo.end() && found->is_string() && found->get<std::string>() == "YES";
}

bool ZorritAssetManager::askForCatalog()
{
    ServiceError error;
    if (mAssetManager->downloadAssetCatalogFromServerBuildAssetCatalog(false, this, &error))
        return true;
    log("Error getting asset catalog: %s\n", error.description.c_str());
    return false;
}

void ZorritAssetManager::requestOrvexCatalog()
{
    if (mReachabilityStatus == 0)
        return;
    mBuildingLocalAssetCatalog = true;
    askForCatalog();
}

void ZorritAssetManager::doVersionCheck()
{
    if (mReachabilityStatus == 0)
    {
        log("Not Reachable, But asset exists so load demo\n");
        if (mVersionAnswer)
            mVersionAnswer(true);
        return;
    }
    mDoingVersionCheck = true;
    // A check that cannot ask is answered as one without a connection, so
    // the game never waits for an answer that cannot come.
    if (!askForCatalog())
        assetManagerServerListDidFailWithError(ServiceError{});
}

void ZorritAssetManager::assetManagerServerListDidFinishLoading()
{
    KVQAssetManager& manager = *mAssetManager;
    std::map<std::string, KVQAsset> local = manager.currentLocalAssetCatalog();
    for (const KVQAsset& entry : manager.serverAssetCatalog())
        if (!local.count(entry.assetName))
            local.emplace(entry.assetName, entry);
    manager.setCurrentLocalAssetCatalog(std::move(local));

    // A download asked for before the catalog listed the content follows now.
    const bool pendingDownload = mDownloadWhenListed;
    mDownloadWhenListed = false;
    const auto startPending = [&] {
        if (manager.assetNamed(kAssetName))
            downloadAsset();
        else
            endWithout(false);
    };
    if (mDoingVersionCheck)
    {
        mDoingVersionCheck = false;
        const auto& catalog = manager.currentLocalAssetCatalog();
        if (!catalog.empty())
        {
            const KVQAsset& first = catalog.begin()->second;
            const bool latest = !manager.serverHasNewerVersionForAssetNamed(first.assetName) && first.isInstalled;
            if (mVersionAnswer)
                mVersionAnswer(latest);
            if (pendingDownload)
                startPending();
            return;
        }
    }
    if (pendingDownload)
    {
        startPending();
        return;
    }
    if (!mBuildingLocalAssetCatalog)
        downloadAsset();
}

void ZorritAssetManager::endWithout(bool inPlace)
{
    if (mDownloadOutcome)
        mDownloadOutcome(inPlace);
}

void ZorritAssetManager::assetManagerServerListDidFailWithError(const ServiceError& error)
{
    if (!error.description.empty())
        log("Error getting asset catalog: %s\n", error.description.c_str());
    if (mDownloadWhenListed)
    {
        mDownloadWhenListed = false;
        endWithout(false);
    }
    if (!mDoingVersionCheck)
        return;
    mDoingVersionCheck = false;
    if (mVersionAnswer)
        mVersionAnswer(true);
}

void ZorritAssetManager::downloadAsset()
{
    if (mReachabilityStatus == 0)
    {
        log("Not reachable\n");
        return;
    }
    log("REACHABLE\n");
    KVQAssetManager& manager = *mAssetManager;
    const auto& catalog = manager.currentLocalAssetCatalog();
    const auto found = catalog.find(kAssetName);
    if (found == catalog.end())
    {
        // Not listed yet: the download follows the catalog's answer.
        if (!mDownloadWhenListed)
        {
            mDownloadWhenListed = true;
            if (!askForCatalog())
            {
                mDownloadWhenListed = false;
                endWithout(false);
            }
        }
        return;
    }
    const KVQAsset entry = found->second;
    if (!manager.serverHasNewerVersionForAssetNamed(entry.assetName) && entry.isInstalled)
    {
        // Nothing newer: the content in place is the download's end.
        endWithout(checkIfDownloadedFileIsComplete());
        return;
    }
    mNumBytesForDownload = static_cast<int32_t>(entry.fileSizeCompressed);
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "Kicking off download for zorrit asset: %s %d\n",
                             entry.assetName.c_str(), mNumBytesForDownload);
    const std::string version = manager.latestVersionForAssetNamed(entry.assetName).value_or(entry.assetVersion);
    const nlohmann::json userInfo = {{kAssetKey, entry.toCatalogDict()}, {kZorritKey, "YES"}};
    ServiceError error;
    if (!manager.downloadAssetNamed(entry.assetName, version, false, false, userInfo, &error))
    {
        log("Error starting the download: %s\n", error.description.c_str());
        mNumBytesForDownload = 0;
        endWithout(false);
    }
}

bool ZorritAssetManager::checkIfDownloadedFileIsComplete() const
{
    log("[ZorritAssetManager] checkIfDownloadedFileIsComplete\n");
    const fs::path path = folder() / kCompleteArchive;
    std::error_code error;
    if (fs::is_regular_file(path, error))
    {
        log("[ZorritAssetManager] Asset Content:%s exists at Path:%s\n", kCompleteArchive, path.string().c_str());
        return true;
    }
    log("[ZorritAssetManager] Asset Content does not exist at:%s\n", path.string().c_str());
    return false;
}

void ZorritAssetManager::deleteFileNamed(const std::string& fileName)
{
    log("[ZorritAssetManager] deleteCorruptFile\n");
    const fs::path path = folder() / fileName;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
    {
        log("[ZorritAssetManager] Asset Content does not exist at:%s\n", path.string().c_str());
        return;
    }
    if (fs::remove(path, error))
        log("[ZorritAssetManager] Deleted corrupted file %s: %s\n", fileName.c_str(), path.string().c_str());
    else
        log("[ZorritAssetManager] Error deleting corrupted file %s: %s\n", fileName.c_str(), error.message().c_str());
}

void ZorritAssetManager::deleteCorruptFile()
{
    deleteFileNamed(kCorruptArchive);
}

void ZorritAssetManager::deleteLocalAssetFile()
{
    deleteFileNamed(kCompleteArchive);
}

bool ZorritAssetManager::renameDownloadedFile()
{
    log("[ZorritAssetManager] renameDownloadedFile.\n");
    KVQAssetManager& manager = *mAssetManager;
    const KVQAsset* entry = manager.assetNamed(kAssetName);
    const std::optional<fs::path> source = entry ? manager.assetPath(entry->assetFileName) : std::nullopt;
    const fs::path target = folder() / kCompleteArchive;
    std::error_code error;
    if (!source || !fs::is_regular_file(*source, error))
    {
        log("[ZorritAssetManager] File:%s does not exist at Path:%s\n",
            entry ? entry->assetFileName.c_str() : kAssetName, folder().string().c_str());
        return false;
    }
    if (*source != target)
    {
        // The move replaces an older archive; when it fails, the entry stays
        // as it was so the next check downloads again.
        fs::rename(*source, target, error);
        if (error)
        {
            log("[ZorritAssetManager] Error moving %s: %s\n", source->string().c_str(), error.message().c_str());
            return false;
        }
        log("[ZorritAssetManager] File:%s has been removed.\n", source->string().c_str());
        log("[ZorritAssetManager] New File:%s\n", target.string().c_str());
    }
    manager.markAssetNamedIsDownloaded(kAssetName, true);
    ServiceError failure;
    if (!manager.saveLocalAssetCatalogStateToFileAtPath(folder() / kCatalogFile, &failure))
        log("Error saving zorrit local catalog path: %s\n", failure.description.c_str());
    return true;
}

void ZorritAssetManager::finishDownload()
{
    log("FINISH DOWNLOAD\n");
    mNumBytesForDownload = 0;
}

void ZorritAssetManager::stopAllDownloads()
{
    KVQAssetManager& manager = *mAssetManager;
    manager.stopAllDownloads();
    if (mNumBytesForDownload <= 0)
        return;
    const KVQAsset* entry = manager.assetNamed(kAssetName);
    if (!entry)
        return;
    const std::optional<fs::path> partial = manager.assetPath(entry->assetFileName);
    std::error_code error;
    if (!partial || !fs::exists(fs::symlink_status(*partial, error)))
        return;
    if (fs::remove(*partial, error))
        log("Deleted corrupted file %s: %s\n", entry->assetFileName.c_str(), partial->string().c_str());
    else
        log("Error deleting corrupted file %s: %s\n", entry->assetFileName.c_str(), error.message().c_str());
}

} // namespace Ondrel::Assets
