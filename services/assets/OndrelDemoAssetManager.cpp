/*
 * Fetches one named file in two stages. The request records the name and asks for the service's
 * list; when the list arrives, the newest version of that name is picked and its download queued.
 * The recorded name links the stages and is cleared once the list is used, while the byte count
 * and download name stay for those who follow the progress.
 */
#include "OndrelDemoAssetManager.h"

#include "ContentInstall.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

OndrelDemoAssetManager::OndrelDemoAssetManager(const fs::path& orvexPath, std::string device, std::string sizeString,
                                               AssetManagerEnvironment environment)
    : SingleAssetManager(orvexPath, kNames, std::move(device), std::move(sizeString), std::move(environment),
                         kAssetName)
{
}

OndrelDemoAssetManager::~OndrelDemoAssetManager() = default;

void OndrelDemoAssetManager::downloadAsset(const std::string& name)
{
    mCurrentAssetName = name;
    // Status 0 means no connection: nothing is requested, though the name stays recorded.
    if (mReachabilityStatus == 0)
    {
        logContent("Not reachable\n");
        return;
    }
    logContent("REACHABLE\n");
    ServiceError error;
    if (!mAssetManager->downloadAssetCatalogFromServerBuildAssetCatalog(true, this, &error))
        logContent("Error getting asset catalog: %s\n", error.description.c_str());
}

void OndrelDemoAssetManager::assetManagerServerListDidFinishLoading()
{
    KVQAssetManager& manager = *mAssetManager;
    const std::string wanted = mCurrentAssetName;
    mCurrentAssetName.clear();
    // The first listing of that name, then its newest version.
    const KVQAsset* found = nullptr;
    for (const KVQAsset& asset : manager.serverAssetCatalog())
    {
        if (asset.assetName != wanted)
            continue;
        // The comparison is strict, so among equal versions the first listed stays.
        if (!found || versionNumber(asset.assetVersion) > versionNumber(found->assetVersion))
            found = &asset;
    }
    if (!found)
    {
        logContent("The service does not list %s\n", wanted.c_str());
        return;
    }
    const KVQAsset server = *found;
    // The count is capped before the cast: 3,000,000,000 becomes 2,147,483,647, not a negative
    // number.
    mNumBytesForDownload = static_cast<int32_t>(std::min<uint32_t>(server.fileSizeCompressed, INT32_MAX));
    mDownloadingAssetName = wanted;
    const nlohmann::json userInfo = {{kDownloadEntryKey, server.toCatalogDict()}, {kDemoKey, "YES"}};
    ServiceError error;
    if (!manager.downloadAssetNamed(server.assetName, server.assetVersion, false, false, userInfo, &error))
    {
        logContent("Error starting the download of %s: %s\n", wanted.c_str(), error.description.c_str());
        // No download is under way, so no size may remain to measure progress against.
        mNumBytesForDownload = 0;
    }
}

void OndrelDemoAssetManager::assetManagerServerListDidFailWithError(const ServiceError& error)
{
    logContent("Error getting asset catalog: %s\n", error.description.c_str());
}

} // namespace Ondrel::Assets
