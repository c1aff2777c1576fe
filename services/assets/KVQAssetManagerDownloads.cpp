// The asset manager's download entry points and queue.

#include "KVQAssetManager.h"

#include "UrlTransfer.h"

#include "Utilities/Logger.h"

#include <curl/curl.h>

#include <algorithm>
#include <system_error>

namespace Ondrel::Assets
{

namespace
{

constexpr int kAssetNotFound = 703;
constexpr int kAssetWithoutFileName = 704;

// The error is optional, but the warning is logged either way, so a caller that passes null still
// leaves a trace.
void setErrorAndWarn(ServiceError* error, int code, const std::string& text)
{
    if (error)
        *error = {kCocoaErrorDomain, code, text, {}};
    // The text goes in as an argument, not as the format, so a percent sign in an asset name is
    // printed and not interpreted.
    Kestovar::Logger::printf("KVQ", Kestovar::Logger::Warn, "%s\n", text.c_str());
}

// Escapes a value from the service's answers for a place in an address;
// the characters a name or version normally holds stay as they are.
std::string escaped(const std::string& value)
{
    // curl allocates this text, so curl_free must release it once it is copied. A null result
    // becomes an empty text. A space turns into %20: "a b" gives "a%20b".
    char* text = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
    std::string result = text ? text : "";
    curl_free(text);
    return result;
}

} // namespace

// Only the name and version are escaped; the application name, locale, device, quality and size go
// in exactly as they are held.
std::string KVQAssetManager::downloadAssetURL(const std::string& name, const std::string& version) const
{
    return mServerURLPreamble + "/downloadasset/" + mAppName + "/" + escaped(name) + "?language=" + mLocale +
           "&deviceModel=" + mDeviceString + "&assetQuality=" + mQuality + "&assetVersion=" + escaped(version) +
           "&screenSize=" + mSizeString;
}

bool KVQAssetManager::downloadAssetNamed(const std::string& name, const nlohmann::json& userInfo, ServiceError* error)
{
    const KVQAsset* asset = assetNamed(name);
    if (!asset)
    {
        setErrorAndWarn(error, kAssetNotFound, "Asset \"" + name + "\" not found in the local catalog.");
        return false;
    }
    return downloadAssetNamed(name, asset->assetVersion, asset->isArchive, asset->isCompoundAsset, userInfo, error);
}

// Settles the catalog entry first, then the file name, then the address, and queues only when all
// three hold. True means the download was queued, not that it finished.
bool KVQAssetManager::downloadAssetNamed(const std::string& name, const std::string& version, bool isArchive,
                                         bool isDirectory, const nlohmann::json& userInfo, ServiceError* error)
{
    auto local = mLocalCatalog.find(name);
    if (local == mLocalCatalog.end())
    {
        const KVQAsset* server = versionOfAssetNamed(version, name);
        if (!server)
        {
            setErrorAndWarn(error, kAssetNotFound,
                            "Asset \"" + name + "\" version " + version + " not found in local or server catalogs.");
            return false;
        }
        // A name unknown locally takes the service's listing as its entry, so the steps below have
        // a file name and sizes to work with.
        local = mLocalCatalog.emplace(name, *server).first;
    }
    if (local->second.assetVersion != version)
    {
        const KVQAsset* server = versionOfAssetNamed(version, name);
        if (!server)
        {
            setErrorAndWarn(error, kAssetNotFound,
                            "Asset \"" + name + "\" version " + version + " not found in local or server catalogs.");
            return false;
        }
        // The whole entry is replaced, so that file name and sizes belong to the version asked
        // for: with 1.0 held and 1.1 wanted, the listing of 1.1 takes its place.
        local->second = *server;
    }
    KVQAsset& entry = local->second;
    // The caller's two flags win over those of the catalog.
    entry.isArchive = isArchive;
    entry.isCompoundAsset = isDirectory;
    // The package is one file inside the asset folder: a name that would
    // leave it, names the folder itself or any folder in it is refused, so a
    // download never replaces more than its own file.
    const std::optional<std::string> destination =
        entry.assetFileName.ends_with('/') ? std::nullopt : assetName(entry.assetFileName);
    // A destination without a status passes; only one found to be a folder is refused.
    const std::optional<struct stat> there = destination ? assetStatus(*destination) : std::nullopt;
    if (!destination || (there && S_ISDIR(there->st_mode)))
    {
        setErrorAndWarn(error, kAssetWithoutFileName,
                        "Attempting to download file for asset \"" + name +
                            "\" with a missing or unsafe assetFileName \"" + entry.assetFileName +
                            "\". (Probable case: incomplete KVQAsset object in catalog.)");
        return false;
    }
    const std::string url = downloadAssetURL(name, version);
    // A missing copier is refused here with the same error as a bad address, before any item is
    // made.
    if (!isAllowedTransferAddress(url) || !mEnvironment.copier)
    {
        setErrorAndWarn(error, 400, "The asset service's address is not set or not allowed");
        return false;
    }
    auto item = std::make_shared<KVQAssetDownloadItem>();
    item->sourceURL = url;
    item->destinationURL = mDocsDirectory / *destination;
    item->folder = mDocsDirectory;
    item->fileName = *destination;
    item->isArchive = isArchive;
    item->isDirectory = isDirectory;
    item->checkFileSize = true;
    item->expectedFileSize = entry.fileSizeCompressed;
    // An archive never unpacks to more than its listed size, or the fixed cap
    // when none is listed.
    item->unpackedSizeLimit = entry.fileSizeUncompressed != 0 ? entry.fileSizeUncompressed
                                                              : std::max<uint64_t>(1, mEnvironment.unlistedUnpackCap);
    item->userInfo = userInfo;
    DownloadContext context{mEnvironment.copier, mEnvironment.transfer.mainQueue, mEnvironment.notifications,
                            mEnvironment.minimumDownloadSeconds};
    // The reachability status is read now, at queueing, and handed to the operation as it stands.
    auto operation = std::make_shared<KVQAssetDownloadOperation>(item, mNetworkReachabilityMode,
                                                                 mEnvironment.transfer.status(), context);
    mDownloadQueue->add(std::move(operation));
    return true;
}

void KVQAssetManager::suspendDownloadQueue()
{
    // Suspending holds back operations that have not started; the queue does not interrupt running
    // ones.
    if (!mDownloadQueue->isSuspended())
        mDownloadQueue->setSuspended(true);
}

void KVQAssetManager::resumeDownloadQueue()
{
    if (mDownloadQueue->isSuspended())
        mDownloadQueue->setSuspended(false);
}

int KVQAssetManager::pendingDownloads() const
{
    // Without a queue the answer is -1, which differs from the 0 of an empty one.
    return mDownloadQueue ? mDownloadQueue->operationCount() : -1;
}

void KVQAssetManager::stopAllDownloads()
{
    // Returns without waiting: cancelled operations still pass through the workers to end, even
    // while the queue is suspended.
    mDownloadQueue->cancelAll();
}

void KVQAssetManager::setMaxConcurrentDownloads(int count)
{
    mMaxParallelDownloads = count;
    // The queue raises a count below 1 to 1. Lowering the count stops nothing already running; it
    // only delays the next start.
    mDownloadQueue->setMaxConcurrent(count);
}

} // namespace Ondrel::Assets
