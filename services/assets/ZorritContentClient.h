#pragma once

// The sibling program's downloadable content. Once a day (or at the next
// start after an interrupted download) it asks the asset service for its
// list and downloads every asset that is new, newer or not yet installed;
// each archive unpacks into the download folder and its description is
// applied. It also owns the manager of the main game's demo content, whose
// progress and failure go back to the game as platform messages, and reacts
// to voice-over downloads that a requester marks as such. The next due check
// and an interruption are kept in the player database. Main thread only:
// every notification and list answer arrives there through the main-thread
// queue.

#include "ContentClientBase.h"
#include "OndrelDemoAssetManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Ondrel::Assets
{

// What the client needs from the program around it, besides what every
// content client needs (the platform messages are the sibling game's).
struct ZorritClientHooks : ContentClientHooks
{
    // Reads a "PlayerData" row of the sibling's database; a row that is
    // missing reads as nothing.
    std::function<std::optional<int64_t>(const std::string& eventName)> playerData;
    // A voice-over download has started; it has ended (true on success, when
    // the sounds of the current language are then looked for in "Localized").
    std::function<void()> voiceOverStarted;
    std::function<void(bool succeeded)> voiceOverFinished;
};

class ZorritContentClient : public ContentClientBase
{
public:
    static constexpr const char* kAppName = "dabbleton-free";
    static constexpr const char* kLocale = "ge";
    static constexpr const char* kQuality = "HQ";
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kVoiceOverKey = "isVoiceOverAsset";

    // Messages the client sends.
    enum Messages
    {
        DemoDownloadProgress = 549,
        DemoDownloadFailed = 551,
    };

    // `folder` is the download folder ("Orvex" in the Library folder); both
    // managers keep their files there and share one notification centre.
    ZorritContentClient(const std::filesystem::path& folder, std::string device, std::string sizeString,
                        AssetManagerEnvironment environment, ZorritClientHooks hooks);
    ~ZorritContentClient() override;
    ZorritContentClient(const ZorritContentClient&) = delete;
    ZorritContentClient& operator=(const ZorritContentClient&) = delete;

    // The daily check (message 539): due when the next check's date has
    // passed or an interruption is recorded, and no list has arrived in this
    // run. It asks at once when the network has answered, else at the first
    // Wi-Fi answer.
    void checkForCatalog();
    // Asks the service for its list, on Wi-Fi only.
    void requestOrvexAssetCatalog();
    // A network status (0 none, 1 carrier data, 2 Wi-Fi). The first one
    // releases a postponed request when it is Wi-Fi; every one reaches the
    // demo manager.
    void reachabilityChanged(int status);

    // Life cycle.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();

    void assetManagerServerListDidFinishLoading() override;

    OndrelDemoAssetManager& demoAssetManager() { return *mDemo; }
    bool successfullyQueriedOrvex() const { return mSuccessfullyQueriedOrvex; }
    bool catalogRequestActive() const { return mCatalogRequestActive; }

private:
    enum class Kind
    {
        Service,
        Demo,
        VoiceOver,
    };
    static Kind kindOf(const DownloadNotification& notification);
    void downloadStarted(const DownloadNotification& notification) override;
    void downloadProgress(const DownloadNotification& notification) override;
    void downloadSucceeded(const DownloadNotification& notification) override;
    void downloadEnded(const DownloadNotification& notification, bool cancelled) override;
    void serviceDownloadEnded();
    // The second stage of looking through a catalog answer of `count`
    // entries, with the newest entry of each name.
    void fetchNewest(size_t count, std::shared_ptr<const std::map<std::string, size_t>> newest);
    // Every asset of the service's list is installed and none is running.
    bool everyListedAssetInstalled() const;

    ZorritClientHooks mHooks;
    std::unique_ptr<OndrelDemoAssetManager> mDemo;
    bool mSuccessfullyQueriedOrvex = false;
};

} // namespace Ondrel::Assets
