#pragma once

// The main game's downloadable content: the high-resolution pictures it
// offers through the asset service. The client asks for the catalog, fetches
// a small set at once and offers a large one (over 1 MiB) to the player
// first, follows the downloads through their notifications, installs what
// arrives ahead of the shipped content, and keeps the next due check and an
// interruption in the player database. It also owns the sibling game's
// content manager and finishes that manager's downloads, whose notifications
// reach it too. Main thread only: every notification arrives there.

#include "ContentClientBase.h"
#include "ZorritAssetManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Ondrel::Assets
{

// What the client needs from the game around it, besides what every content
// client needs (the platform messages, category 16, are broadcast at once;
// the archive description file is deleted once applied).
struct OrvexClientHooks : ContentClientHooks
{
    // Shows the download question; the answer comes back to alertAnswered.
    std::function<void(const std::string& title, const std::string& message, const std::string& cancel,
                       const std::string& other)>
        presentAlert;
    // A localised text by key.
    std::function<std::string(const std::string& key)> text;
};

// The first number placeholder of `text` ("%f", "%.1f", "%d", "%@" ...)
// replaced by `value`, written by our own fixed format with the
// placeholder's precision; "%%" becomes "%". The text is never used as a
// format, since text tables can be downloaded.
std::string putNumberIntoText(const std::string& text, double value);

class OrvexContentClient : public ContentClientBase
{
public:
    static constexpr const char* kAppName = "zqj-lite-v2";
    static constexpr const char* kArchiveDescription = "archive_desc.xml";
    static constexpr uint32_t kPromptBytes = 1048576;

    // Message ids the client sends.
    enum Messages
    {
        DownloadAvailable = 48,
        DownloadPromptAnswer = 50,
        DownloadProgress = 51,
        DownloadsFinished = 52,
        ZorritVersionResult = 56,
        ZorritDownloadProgress = 58,
        ZorritDownloadFailed = 60,
    };

    // `folder` is the download folder ("Orvex" in the user store); the
    // environment's notification centre is shared with the sibling manager.
    OrvexContentClient(const std::filesystem::path& folder, std::string device, std::string sizeString,
                       AssetManagerEnvironment environment, OrvexClientHooks hooks);
    ~OrvexContentClient() override;
    OrvexContentClient(const OrvexContentClient&) = delete;
    OrvexContentClient& operator=(const OrvexContentClient&) = delete;

    // Network status as the asset service counts it: 0 none, 1 carrier, 2 WiFi.
    // The first report runs a catalog request that waited for it.
    void reachabilityChanged(int status);

    void requestOrvexAssetCatalog();
    // The daily check: asks now when the network has reported, else when it does.
    void requestWhenReachable();
    void downloadOrvexAssets();
    void presentDownloadAlert();
    // The player's answer to the download question.
    void alertAnswered(bool download);
    void setOrvexDownloadInterrupted();
    bool checkFileSizeWithOrvex(const std::string& fileName) const;
    void deletePartiallyDownloadedFileAtPath(const std::filesystem::path& path) const;
    static void resursiveSetFilesDoNotBackupPermissions(const std::filesystem::path& folder);

    // Life cycle.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();

    void assetManagerServerListDidFinishLoading() override;

    ZorritAssetManager& zorritAssetManager() { return *mZorrit; }
    bool orvexQueryActive() const { return mCatalogRequestActive; }
    bool hasAssetsToDownload() const { return mHasAssetsToDownload; }
    int32_t numBytesForDownload() const { return mNumBytesForDownload; }
    int32_t totalBytesDownloaded() const { return mTotalBytesDownloaded; }
    int32_t totalNumDownloads() const { return mTotalNumDownloads; }
    int32_t returnedDownloads() const { return mReturnedDownloads; }

private:
    void downloadStarted(const DownloadNotification& notification) override;
    void downloadProgress(const DownloadNotification& notification) override;
    void downloadSucceeded(const DownloadNotification& notification) override;
    void downloadEnded(const DownloadNotification& notification, bool cancelled) override;
    std::string text(const char* key) const;
    // The stages of looking through a catalog answer.
    void countDownloads();
    void offerOrFetch(uint64_t total);

    OrvexClientHooks mHooks;
    std::unique_ptr<ZorritAssetManager> mZorrit;
    bool mHasAssetsToDownload = false;
    int32_t mNumBytesForDownload = 0;
    int32_t mTotalBytesDownloaded = 0;
    int32_t mTotalNumDownloads = 0;
    int32_t mReturnedDownloads = 0;
};

} // namespace Ondrel::Assets
