#pragma once

// What the managers of one downloadable asset share: an asset manager of
// their own (their own application name and saved catalog in the download
// folder, any connection, one download at a time), the reachability the
// shell reports, the size of the download under way, and the archive whose
// presence means the content is complete. Each manager gives its names as
// data (SingleAssetNames) and decides itself when to ask for what.
// Main thread only.

#include "KVQAssetManager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Ondrel::Assets
{

struct SingleAssetNames
{
    const char* appName = "";
    const char* locale = "";
    const char* quality = "";
    const char* version = "";
    // The archive the downloaded file is moved to.
    const char* archive = "";
};

class SingleAssetManager : public KVQAssetListDelegate
{
public:
    ~SingleAssetManager() override;
    SingleAssetManager(const SingleAssetManager&) = delete;
    SingleAssetManager& operator=(const SingleAssetManager&) = delete;

    // 0 not reachable, 1 carrier data, 2 Wi-Fi.
    void setReachabilityStatus(int status) { mReachabilityStatus = status; }
    int reachabilityStatus() const { return mReachabilityStatus; }

    // Whether the archive is in place.
    bool checkIfDownloadedFileIsComplete() const;
    void finishDownload();
    // Stops every download; a download under way leaves no partial file.
    void stopAllDownloads();
    void suspendDownloadQueue() { mAssetManager->suspendDownloadQueue(); }
    void resumeDownloadQueue() { mAssetManager->resumeDownloadQueue(); }

    int32_t numBytesForDownload() const { return mNumBytesForDownload; }
    KVQAssetManager& assetManager() { return *mAssetManager; }
    const std::filesystem::path& folder() const { return mAssetManager->docsDirectory(); }

protected:
    // `orvexPath` is the download folder; `device` and `sizeString` describe
    // the device. `downloadingAssetName` is the asset a download fetches
    // until one is started.
    SingleAssetManager(const std::filesystem::path& orvexPath, const SingleAssetNames& names, std::string device,
                       std::string sizeString, AssetManagerEnvironment environment, std::string downloadingAssetName);

    // Moves the downloaded file of the asset being downloaded to the
    // archive's name, replacing an older archive in one step; true when the
    // archive is in place. A file that is not there (or is a link) is not
    // moved.
    bool moveDownloadToArchive();
    std::filesystem::path archivePath() const { return folder() / mArchive; }

    std::unique_ptr<KVQAssetManager> mAssetManager;
    std::string mArchive;
    std::string mDownloadingAssetName;
    int mReachabilityStatus = 0;
    int32_t mNumBytesForDownload = 0;
};

} // namespace Ondrel::Assets
