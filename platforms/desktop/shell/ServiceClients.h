#pragma once

// The online clients the shell hands to the game: the analytics library and
// signed backend calls when the services' settings give their address, key
// and secret, the local stand-ins (OnlineClients.h) otherwise. Settings
// (Library/services.json), all texts:
//
//   analytics_url, analytics_key, analytics_secret   the analytics service
//   analytics_user, analytics_password               its HTTP credentials (optional)
//   analytics_id_key                                  32 hex digits: the identifier key
//   analytics_probe_host                              the traffic check's host (optional)
//   backend_host, backend_key, backend_secret         the maker's backend
//   ca_file                                           certificates to trust (optional)
//
// While the stored age is under 13 or unknown, restricted tracking stays on
// whatever the log level says, logged events are not sent, and no request
// (the standard events included) carries the per-install identifier.

#include "OnlineClients.h"

#include "Services.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Ondrel
{

namespace Analytics
{
class KVQAnalytics;
class KVQConnectionQueueManager;
} // namespace Analytics

// The analytics library behind the shell's calls.
class ServiceAnalyticsClient : public AnalyticsClient
{
public:
    ServiceAnalyticsClient(Analytics::KVQAnalytics& analytics, std::function<bool()> trackingAllowed);

    void logAnalyticsEvent(const std::string& event, const TextDictionary& context) override;
    void setCanUseNetwork(bool canUseNetwork) override;
    void setRestrictedTracking(bool restricted) override;
    void flushAnalyticsQueue() override;
    void frameEnded() override;
    void applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

private:
    Analytics::KVQAnalytics& mAnalytics;
    std::function<bool()> mTrackingAllowed;
};

struct OnlineServicesSetup
{
    std::filesystem::path libraryFolder;
    std::string bundleIdentifier;
    std::string bundleVersion;
    std::string deviceModel;
    std::string languageCode;
    // Whether the stored age allows tracking (13 or over).
    std::function<bool()> trackingAllowed;
};

class OnlineServiceClients
{
public:
    OnlineServiceClients(Kestovar::Host::Services& services, const OnlineServicesSetup& setup);
    ~OnlineServiceClients();
    OnlineServiceClients(const OnlineServiceClients&) = delete;
    OnlineServiceClients& operator=(const OnlineServiceClients&) = delete;

    AnalyticsClient& analytics() { return *mAnalytics; }
    BackendClient& backend() { return *mBackend; }
    bool usesAnalyticsService() const { return mAnalyticsService; }
    bool usesBackendService() const { return mBackendService; }

private:
    std::unique_ptr<Analytics::KVQConnectionQueueManager> mTransport;
    std::unique_ptr<AnalyticsClient> mAnalytics;
    std::unique_ptr<BackendClient> mBackend;
    bool mAnalyticsService = false;
    bool mBackendService = false;
};

} // namespace Ondrel
