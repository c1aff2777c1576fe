#include "OrvexContentClient.h"

#include "KVQAssetDownloader.h"

#include "Utilities/Logger.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

constexpr const char* kChannel = "Orvex";
constexpr const char* kDateRow = "DateOfNextOrvexCheck";
constexpr const char* kInterruptedRow = "OrvexDownloadWasInterrupted";
// The extended attribute that keeps a file out of device backups (in the
// user namespace, the only one a program may set here).
constexpr const char* kBackupAttribute = "user.com.apple.MobileBackup";

__attribute__((format(printf, 1, 2))) void log(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Kestovar::Logger::printf(kChannel, Kestovar::Logger::Info, "%s", line);
}

// The catalog entry a download carries; nothing when the item has none.
std::optional<KVQAsset> entryOf(const DownloadNotification& notification)
{
    if (!notification.object || !notification.object->userInfo.is_object())
        return std::nullopt;
    const nlohmann::json& info = notification.object->userInfo;
    const auto found = info.find(ZorritAssetManager::kAssetKey);
    if (found == info.end() || !found->is_object())
        return std::nullopt;
    return KVQAsset::fromCatalogDict(*found);
}

bool isZorrit(const DownloadNotification& notification)
{
    return notification.object && ZorritAssetManager::isZorritAsset(notification.object->userInfo);
}

// The most progress can show before the content is in place.
constexpr float kBeforeDone = 0.9999f;

// `path` inside `folder` (both made absolute and normal), or nothing.
std::optional<fs::path> inside(const fs::path& folder, const fs::path& path)
{
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return std::nullopt;
    const fs::path file = fs::weakly_canonical(path.is_absolute() ? path : folder / path, error);
    if (error)
        return std::nullopt;
    auto [end, rest] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (end != base.end() || rest == file.end())
        return std::nullopt;
    return file;
}

} // namespace

std::string putNumberIntoText(const std::string& text, double value)
{
    std::string result;
    bool placed = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%')
        {
            result += '%';
            ++i;
            continue;
        }
        // Flags, width and precision, then the conversion.
        size_t j = i + 1;
        int precision = -1;
        while (j < text.size() && std::strchr("-+ #0123456789", text[j]) && text[j] != '\0')
            ++j;
        if (j < text.size() && text[j] == '.')
        {
            precision = 0;
            ++j;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                precision = std::min(precision * 10 + (text[j++] - '0'), 9);
        }
        while (j < text.size() && std::strchr("hlLqjzt", text[j]) && text[j] != '\0')
            ++j;
        if (j >= text.size() || !std::strchr("fFeEgGdiu@", text[j]) || text[j] == '\0')
        {
            result += text[i];
            continue;
        }
        if (!placed)
        {
            char number[64];
            const char conversion = text[j];
            if (conversion == 'd' || conversion == 'i' || conversion == 'u')
                std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
            else
                std::snprintf(number, sizeof number, "%.*f", precision < 0 ? (conversion == '@' ? 2 : 6) : precision,
                              value);
            result += number;
            placed = true;
        }
        i = j;
    }
    return result;
}

OrvexContentClient::OrvexContentClient(const fs::path& folder, std::string device, std::string sizeString,
                                       AssetManagerEnvironment environment, OrvexClientHooks hooks)
    : mFolder(folder), mHooks(std::move(hooks)), mNotifications(environment.notifications)
{
    if (!mNotifications)
    {
        mNotifications = std::make_shared<DownloadNotificationCenter>();
        environment.notifications = mNotifications;
    }
    mAssetManager =
        std::make_unique<KVQAssetManager>(folder, kAppName, ZorritAssetManager::kLocale, ZorritAssetManager::kQuality,
                                          ZorritAssetManager::kVersion, device, sizeString, environment);
    mAssetManager->setNetworkReachabilityMode(0);
    mAssetManager->setMaxConcurrentDownloads(1);
    mObserver = mNotifications->addObserver([this](const DownloadNotification& n) { onNotification(n); });
    mZorrit = std::make_unique<ZorritAssetManager>(
        folder, std::move(device), std::move(sizeString), environment,
        [this](bool latest) {
            Kestovar::PropertyList answer;
            answer.setValueForKey("isLatestVersion", Kestovar::Property(latest ? 1 : 0));
            send(ZorritVersionResult, answer);
        },
        [this](bool inPlace) {
            if (!inPlace)
            {
                send(ZorritDownloadFailed);
                return;
            }
            Kestovar::PropertyList done;
            done.setValueForKey("downloadProgress", Kestovar::Property(1.0f));
            send(ZorritDownloadProgress, done);
        });
}

OrvexContentClient::~OrvexContentClient()
{
    mNotifications->removeObserver(mObserver);
    // The managers stop their downloads before the observer's owner goes.
    mZorrit.reset();
    mAssetManager.reset();
}

void OrvexContentClient::send(int id, const Kestovar::PropertyList& properties) const
{
    if (mHooks.broadcast)
        mHooks.broadcast(id, properties);
}

void OrvexContentClient::setRow(const char* name, int64_t value) const
{
    if (mHooks.setPlayerData)
        mHooks.setPlayerData(name, value);
}

int64_t OrvexContentClient::now() const
{
    return mHooks.now ? mHooks.now() : static_cast<int64_t>(std::time(nullptr));
}

std::string OrvexContentClient::text(const char* key) const
{
    return mHooks.text ? mHooks.text(key) : key;
}

void OrvexContentClient::saveCatalog() const
{
    ServiceError error;
    if (!mAssetManager->saveLocalAssetCatalogStateToFileAtPath(mFolder / kCatalogFile, &error))
        log("Error saving local catalog: %s\n", error.description.c_str());
}

void OrvexContentClient::restoreSavedCatalog()
{
    const fs::path path = mFolder / kCatalogFile;
    std::error_code exists;
    if (!fs::exists(path, exists))
        return;
    ServiceError error;
    if (mAssetManager->restoreLocalAssetCatalogStateFromFileAtPath(path, &error))
        mBuildAssetCatalog = false;
    else if (error.description.empty())
        log("Failed loading saved catalog with no error\n");
    else
        log("Failed loading saved catalog with error %s\n", error.description.c_str());
}

void OrvexContentClient::reachabilityChanged(int status)
{
    mReachabilityStatus = status;
    mZorrit->setReachabilityStatus(status);
    if (mInitialReachabilityChecked)
        return;
    mInitialReachabilityChecked = true;
    if (mShouldRequestOrvexCatalog)
        requestOrvexAssetCatalog();
}

void OrvexContentClient::requestWhenReachable()
{
    if (mInitialReachabilityChecked)
        requestOrvexAssetCatalog();
    else
        mShouldRequestOrvexCatalog = true;
}

void OrvexContentClient::requestOrvexAssetCatalog()
{
    if (mReachabilityStatus == 0)
        return;
    mShouldRequestOrvexCatalog = false;
    mOrvexQueryActive = true;
    ServiceError error;
    if (!mAssetManager->downloadAssetCatalogFromServerBuildAssetCatalog(mBuildAssetCatalog, this, &error))
    {
        log("Error getting asset catalog: %s\n", error.description.c_str());
        // Nothing will answer a refused request.
        mOrvexQueryActive = false;
    }
}

void OrvexContentClient::assetManagerServerListDidFailWithError(const ServiceError& error)
{
    log("Error getting asset catalog: %s\n", error.description.c_str());
    mOrvexQueryActive = false;
}

void OrvexContentClient::assetManagerServerListDidFinishLoading()
{
    log("Got Asset Catalog!\n");
    mOrvexQueryActive = false;
    KVQAssetManager& manager = *mAssetManager;
    std::map<std::string, KVQAsset> local = manager.currentLocalAssetCatalog();
    for (const KVQAsset& entry : manager.serverAssetCatalog())
        if (!local.count(entry.assetName))
            local.emplace(entry.assetName, entry);
    manager.setCurrentLocalAssetCatalog(local);

    uint64_t total = 0;
    for (auto& [name, entry] : local)
    {
        if (entry.isInstalled && !manager.serverHasNewerVersionForAssetNamed(name))
            continue;
        const std::optional<std::string> latest = manager.latestVersionForAssetNamed(name);
        const KVQAsset* server = latest ? manager.versionOfAssetNamed(*latest, name) : nullptr;
        if (!server)
            continue;
        entry.fileSizeCompressed = server->fileSizeCompressed;
        entry.fileSizeUncompressed = server->fileSizeUncompressed;
        total += server->fileSizeCompressed;
        ++mTotalNumDownloads;
    }
    manager.setCurrentLocalAssetCatalog(std::move(local));

    if (static_cast<float>(total) / 1048576.0f > 1.0f)
    {
        mHasAssetsToDownload = true;
        mNumBytesForDownload = static_cast<int32_t>(std::min<uint64_t>(total, INT32_MAX));
        mTotalBytesDownloaded = 0;
        Kestovar::PropertyList offer;
        offer.setValueForKey("isDownloadAvailable", Kestovar::Property(1));
        send(DownloadAvailable, offer);
        return;
    }
    setRow(kDateRow, now() + kSecondsPerDay);
    if (total != 0)
    {
        // The small set is counted too, so that its completion clears a
        // recorded interruption.
        mNumBytesForDownload = static_cast<int32_t>(total);
        mTotalBytesDownloaded = 0;
        downloadOrvexAssets();
    }
}

void OrvexContentClient::downloadOrvexAssets()
{
    KVQAssetManager& manager = *mAssetManager;
    const std::map<std::string, KVQAsset> local = manager.currentLocalAssetCatalog();
    for (const auto& [name, entry] : local)
    {
        if (entry.isInstalled && !manager.serverHasNewerVersionForAssetNamed(name))
            continue;
        log("Kicking off download for asset: %s\n", name.c_str());
        const std::string version = manager.latestVersionForAssetNamed(name).value_or(entry.assetVersion);
        // The item carries the entry as it will be once downloaded.
        KVQAsset carried = entry;
        if (const KVQAsset* server = manager.versionOfAssetNamed(version, name))
            carried = *server;
        const nlohmann::json userInfo = {{ZorritAssetManager::kAssetKey, carried.toCatalogDict()}};
        ServiceError error;
        if (!manager.downloadAssetNamed(name, version, true, false, userInfo, &error))
            log("Error starting the download of %s: %s\n", name.c_str(), error.description.c_str());
    }
}

void OrvexContentClient::presentDownloadAlert()
{
    if (mReachabilityStatus == 0)
        return;
    std::string message =
        putNumberIntoText(text("DOWNLOAD_DISCLAIMER_MB"), static_cast<double>(mNumBytesForDownload) / 1048576.0);
    if (mReachabilityStatus == NetworkReachableViaCarrier)
        message += " " + text("DOWNLOAD_DISCLAIMER_WIFI");
    if (mHooks.presentAlert)
        mHooks.presentAlert(text("DOWNLOAD_HD_ASSETS"), message, text("RATE_LATER"), text("DOWNLOAD"));
}

void OrvexContentClient::alertAnswered(bool download)
{
    if (!download)
        return;
    downloadOrvexAssets();
    send(DownloadPromptAnswer);
}

void OrvexContentClient::setOrvexDownloadInterrupted()
{
    setRow(kInterruptedRow, 1);
}

bool OrvexContentClient::checkFileSizeWithOrvex(const std::string& fileName) const
{
    const std::optional<fs::path> path = inside(mFolder, fileName);
    if (!path)
    {
        Kestovar::Logger::printf(kChannel, Kestovar::Logger::Warn,
                                 "size check of a file outside the download folder refused: %s\n", fileName.c_str());
        return false;
    }
    std::error_code error;
    const uintmax_t size = fs::file_size(*path, error);
    const uint64_t bytes = error ? 0 : size;
    const std::string relative = path->lexically_relative(fs::weakly_canonical(mFolder, error)).generic_string();
    for (const auto& [name, entry] : mAssetManager->currentLocalAssetCatalog())
        if ((name == fileName || entry.assetFileName == relative) && entry.fileSizeCompressed == bytes)
            return true;
    return false;
}

void OrvexContentClient::deletePartiallyDownloadedFileAtPath(const fs::path& path) const
{
    log("[OndrelViewController] deletePartiallyDownloadedFileAtPath:%s\n", path.string().c_str());
    const std::optional<fs::path> file = inside(mFolder, path);
    std::error_code error;
    if (!file || !fs::is_regular_file(*file, error))
        return;
    if (fs::remove(*file, error))
        log("Deleted corrupted file %s: %s\n", file->filename().string().c_str(), file->string().c_str());
    else
        log("Error deleting corrupted file %s: %s\n", file->filename().string().c_str(), error.message().c_str());
}

void OrvexContentClient::resursiveSetFilesDoNotBackupPermissions(const fs::path& folder)
{
    log("Setting permissions for files in folder: %s\n", folder.string().c_str());
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error), end;
    if (error)
    {
        log("ERROR - %s\n", error.message().c_str());
        return;
    }
    for (; it != end; it.increment(error))
    {
        if (error)
        {
            log("ERROR - %s\n", error.message().c_str());
            return;
        }
        const char value = 1;
        if (::setxattr(it->path().c_str(), kBackupAttribute, &value, 1, 0) != 0)
            Kestovar::Logger::printf(kChannel, Kestovar::Logger::Debug, "Error setting permissions for file: %s\n",
                                     it->path().c_str());
    }
}

void OrvexContentClient::applicationDidEnterBackground()
{
    mAssetManager->suspendDownloadQueue();
    mZorrit->suspendDownloadQueue();
    if (mNumDownloads != 0)
        setOrvexDownloadInterrupted();
    saveCatalog();
}

void OrvexContentClient::applicationWillEnterForeground()
{
    mAssetManager->resumeDownloadQueue();
    mZorrit->resumeDownloadQueue();
}

void OrvexContentClient::applicationWillTerminate()
{
    if (mNumDownloads != 0)
        setOrvexDownloadInterrupted();
    saveCatalog();
    mAssetManager->stopAllDownloads();
    mZorrit->stopAllDownloads();
}

void OrvexContentClient::onNotification(const DownloadNotification& notification)
{
    if (notification.name == DownloadStartedNotification)
        downloadStarted(notification);
    else if (notification.name == DownloadProgressUpdateNotification)
        downloadProgress(notification);
    else if (notification.name == DownloadSucceededNotification)
        downloadSucceeded(notification);
    else if (notification.name == DownloadFailedNotification)
        downloadFailed(notification, false);
    else if (notification.name == DownloadCancelledNotification)
        downloadFailed(notification, true);
}

void OrvexContentClient::downloadStarted(const DownloadNotification& notification)
{
    if (isZorrit(notification))
        return;
    ++mNumDownloads;
    ++mCurrentDownloadCount;
    if (!mHasAssetsToDownload && mHooks.setBusy)
        mHooks.setBusy(true);
}

void OrvexContentClient::downloadProgress(const DownloadNotification& notification)
{
    const std::optional<KVQAsset> entry = entryOf(notification);
    const auto percent = notification.userInfo.find(kPercentKey);
    if (!entry || percent == notification.userInfo.end())
        return;
    const double fraction = std::strtod(percent->second.c_str(), nullptr);
    const int32_t bytes = static_cast<int32_t>(fraction * entry->fileSizeCompressed);
    Kestovar::PropertyList progress;
    if (isZorrit(notification))
    {
        // The sibling's bytes alone: the main set's count is not its own.
        const int32_t of = mZorrit->numBytesForDownload();
        log("Zorrit Demo Content: %i/%i %.2f\n", bytes, of, fraction);
        if (of <= 0)
            return;
        // Exactly 1 is kept for the content in place (after the move).
        const float share = std::min(static_cast<float>(bytes) / static_cast<float>(of), kBeforeDone);
        progress.setValueForKey("downloadProgress", Kestovar::Property(share));
        send(ZorritDownloadProgress, progress);
        return;
    }
    const int32_t sum = mTotalBytesDownloaded + bytes;
    log("%i/%i %.2f\n", sum, mNumBytesForDownload, fraction);
    if (mHasAssetsToDownload && mNumBytesForDownload > 0)
    {
        progress.setValueForKey("downloadProgress",
                                Kestovar::Property(static_cast<float>(sum) / static_cast<float>(mNumBytesForDownload)));
        send(DownloadProgress, progress);
    }
}

void OrvexContentClient::installArchiveDescription(const std::string& assetName)
{
    const fs::path description = mFolder / kArchiveDescription;
    std::error_code error;
    if (!fs::exists(description, error))
        return;
    log("archive description found for %s, renaming!\n", assetName.c_str());
    fs::path path = mFolder / ("archive_desc-" + assetName + ".xml");
    if (!inside(mFolder, path))
        path = description;
    else
    {
        fs::rename(description, path, error);
        if (error)
        {
            log("File rename error: %s\n", error.message().c_str());
            path = description;
        }
        else
            log("great success for %s, renaming!\n", assetName.c_str());
    }
    if (mHooks.loadArchiveDescription)
        mHooks.loadArchiveDescription(path.string(), (mFolder / "Content").string());
}

void OrvexContentClient::downloadSucceeded(const DownloadNotification& notification)
{
    const std::optional<KVQAsset> entry = entryOf(notification);
    if (isZorrit(notification))
    {
        mZorrit->finishDownload();
        Kestovar::PropertyList progress;
        if (mZorrit->renameDownloadedFile())
        {
            progress.setValueForKey("downloadProgress", Kestovar::Property(1.0f));
            send(ZorritDownloadProgress, progress);
        }
        else
        {
            // Without the archive in place the screen hears of a failure
            // rather than waiting for ever.
            send(ZorritDownloadFailed);
        }
        return;
    }
    --mNumDownloads;
    --mCurrentDownloadCount;
    ++mReturnedDownloads;
    if (mCurrentDownloadCount <= 0 && !mHasAssetsToDownload && mHooks.setBusy)
        mHooks.setBusy(false);
    if (!entry)
        return;
    log("Download Succeeded for : %s\n", entry->assetName.c_str());
    mTotalBytesDownloaded += static_cast<int32_t>(entry->fileSizeCompressed);

    KVQAssetManager& manager = *mAssetManager;
    std::map<std::string, KVQAsset> local = manager.currentLocalAssetCatalog();
    const auto found = local.find(entry->assetName);
    if (found != local.end())
    {
        found->second.assetFileName = entry->assetFileName;
        found->second.assetVersion = entry->assetVersion;
        found->second.fileSizeCompressed = entry->fileSizeCompressed;
        found->second.fileSizeUncompressed = entry->fileSizeUncompressed;
        found->second.isInstalled = true;
        manager.setCurrentLocalAssetCatalog(std::move(local));
        installArchiveDescription(entry->assetName);
        resursiveSetFilesDoNotBackupPermissions(mFolder);
    }
    else
    {
        log("ERROR: THIS ASSET SHOULD BE IN THE LOCAL CATALOG!!!!\n");
    }
    if (mHasAssetsToDownload && mNumBytesForDownload > 0)
    {
        Kestovar::PropertyList progress;
        progress.setValueForKey("downloadProgress", Kestovar::Property(static_cast<float>(mTotalBytesDownloaded) /
                                                                       static_cast<float>(mNumBytesForDownload)));
        send(DownloadProgress, progress);
        if (mReturnedDownloads == mTotalNumDownloads)
            send(DownloadsFinished);
    }
    if (mTotalBytesDownloaded == mNumBytesForDownload)
    {
        setRow(kInterruptedRow, 0);
        mTotalBytesDownloaded = 0;
        mNumBytesForDownload = 0;
        mHasAssetsToDownload = false;
        setRow(kDateRow, now() + kSecondsPerDay);
        saveCatalog();
    }
}

void OrvexContentClient::downloadFailed(const DownloadNotification& notification, bool cancelled)
{
    const std::optional<KVQAsset> entry = entryOf(notification);
    if (cancelled)
        log("Download cancelled for: %s\n", entry ? entry->assetName.c_str() : "");
    else
        log("Error downloading asset catalog: %s\n", notification.error ? notification.error->description.c_str() : "");
    if (isZorrit(notification))
    {
        mZorrit->finishDownload();
        if (!cancelled)
            send(ZorritDownloadFailed);
        if (entry)
            deletePartiallyDownloadedFileAtPath(mFolder / entry->assetFileName);
        return;
    }
    ++mReturnedDownloads;
    if (mReturnedDownloads == mTotalNumDownloads)
        send(DownloadsFinished);
    if (entry)
        deletePartiallyDownloadedFileAtPath(mFolder / entry->assetFileName);
    if (!cancelled)
        setRow(kDateRow, 0);
    setOrvexDownloadInterrupted();
    --mCurrentDownloadCount;
    if (mCurrentDownloadCount <= 0 && !mHasAssetsToDownload && mHooks.setBusy)
        mHooks.setBusy(false);
}

} // namespace Ondrel::Assets
