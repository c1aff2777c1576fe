#include "ServiceClients.h"

#include "analytics/DeviceAdditions.h"
#include "analytics/KVQAnalytics.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQConnectionQueueManager.h"
#include "analytics/KVQDownloadHelper.h"
#include "analytics/KVQUserDefaults.h"

#include "Reachability.h"

#include <map>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The host's reachability (1 local network, 2 mobile data) as the services
// count it (1 carrier data, 2 WiFi).
int serviceNetworkStatus(const Host::Reachability& reachability)
{
    // The two scales run in opposite order, so the value cannot be passed through: the host's 1
    // becomes 2 and its 2 becomes 1. Every other state counts as 0.
    switch (reachability.internetConnectionStatus())
    {
        case Host::Reachability::ReachableViaLocalNetwork: return 2;
        case Host::Reachability::ReachableViaMobileData: return 1;
        default: return 0;
    }
}

// Signed calls to the maker's backend, one connection per endpoint.
class ServiceBackendClient : public BackendClient
{
public:
    ServiceBackendClient(Analytics::KVQConnectionQueueManager& transport, Analytics::BackendConnectionOptions base)
        : mTransport(transport), mBase(std::move(base))
    {
    }

    void callRemoteMethod(const std::string& endpoint, const std::string& method, const TextDictionary& parameters,
                          std::function<void(const BackendResponse&)> answer) override
    {
        // The lookup inserts an empty pointer for a new endpoint, and the reference lets the block
        // below fill that same map entry. Later calls to an identical endpoint text reuse the
        // connection.
        std::shared_ptr<Analytics::KVQBackendConnection>& connection = mConnections[endpoint];
        if (!connection)
        {
            // A copy, so that the address of one endpoint never ends up in the base options the
            // next connection starts from.
            Analytics::BackendConnectionOptions options = mBase;
            options.url = endpoint;
            connection = Analytics::KVQBackendConnection::create(mTransport, std::move(options));
        }
        Analytics::Parameters values = Analytics::Parameters::object();
        for (const auto& [key, value] : parameters)
            values[key] = value;
        // The handler captures only the caller's answer, not this client, and copies the library's
        // response into the shell's own type, so callers need nothing from the analytics library.
        // An empty answer is allowed and the result is then dropped.
        connection->callRemoteMethod(method, std::move(values))
            ->returnTarget([answer = std::move(answer)](Analytics::KVQBackendResponse& response) {
                BackendResponse result;
                result.statusCode = response.statusCode();
                result.ok = response.ok();
                result.statusText = response.statusText();
                result.response = response.response();
                if (answer)
                    answer(result);
            });
    }

private:
    Analytics::KVQConnectionQueueManager& mTransport;
    Analytics::BackendConnectionOptions mBase;
    std::map<std::string, std::shared_ptr<Analytics::KVQBackendConnection>> mConnections;
};

} // namespace

ServiceAnalyticsClient::ServiceAnalyticsClient(Analytics::KVQAnalytics& analytics,
                                               std::function<bool()> trackingAllowed)
    : mAnalytics(analytics), mTrackingAllowed(std::move(trackingAllowed))
{
}

void ServiceAnalyticsClient::logAnalyticsEvent(const std::string& event, const TextDictionary& context)
{
    // Asked at every event, because the stored age may change while the game runs. The restriction
    // is set before the event reaches the library. An empty function places no restriction, and
    // nothing here lifts one already set.
    if (mTrackingAllowed && !mTrackingAllowed())
        mAnalytics.setRestrictedTracking(true);
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : context)
        values[key] = value;
    mAnalytics.logAnalyticsEvent(event, values);
}

void ServiceAnalyticsClient::setCanUseNetwork(bool canUseNetwork)
{
    mAnalytics.setCanUseNetwork(canUseNetwork);
}

void ServiceAnalyticsClient::setRestrictedTracking(bool restricted)
{
    // The caller can tighten tracking but not loosen it past the age check: with restricted false
    // and a check that answers false, the library still receives true. With an empty check the
    // caller's value passes unchanged.
    mAnalytics.setRestrictedTracking(restricted || (mTrackingAllowed && !mTrackingAllowed()));
}

void ServiceAnalyticsClient::flushAnalyticsQueue()
{
    mAnalytics.flushAnalyticsQueue();
}

void ServiceAnalyticsClient::frameEnded()
{
    mAnalytics.frameEnded();
}

void ServiceAnalyticsClient::applicationDidFinishLaunching()
{
    mAnalytics.appStartNotification();
}

void ServiceAnalyticsClient::applicationDidEnterBackground()
{
    mAnalytics.appBackgroundNotification();
}

void ServiceAnalyticsClient::applicationWillEnterForeground()
{
    mAnalytics.appForegroundNotification();
}

void ServiceAnalyticsClient::applicationWillTerminate()
{
    mAnalytics.appQuitNotification();
}

OnlineServiceClients::OnlineServiceClients(Host::Services& services, const OnlineServicesSetup& setup)
{
    const Host::ServiceSettings& settings = services.settings;
    Analytics::TransportSettings transport;
    transport.mainQueue = &services.queue;
    transport.caFile = settings.text("ca_file");
    // The lambda outlives this constructor, so it copies a pointer to the host's object instead of
    // referring to a local. The services must therefore outlive the transport.
    Host::Reachability* reachability = &services.reachability;
    transport.networkStatus = [reachability] { return serviceNetworkStatus(*reachability); };
    mTransport = std::make_unique<Analytics::KVQConnectionQueueManager>(std::move(transport));
    mTransport->downloadHelper().setProbeHost(settings.text("analytics_probe_host"));

    Analytics::BackendConnectionOptions base;
    {
        // The identity is made (and the per-install identifier kept) before
        // the library opens the same defaults file.
        Analytics::KVQUserDefaults defaults(setup.libraryFolder);
        base.identity = Analytics::makeDeviceIdentity(defaults, settings.text("analytics_id_key"),
                                                      setup.bundleIdentifier, setup.bundleVersion, setup.deviceModel);
    }
    // No request carries the per-install identifier while the player is
    // under 13 or of no stored age.
    base.identifiersAllowed = setup.trackingAllowed;

    const std::string backendHost = settings.text("backend_host");
    const std::string backendKey = settings.text("backend_key");
    const std::string backendSecret = settings.text("backend_secret");
    mBackendService = !backendHost.empty() && !backendKey.empty() && !backendSecret.empty();
    if (mBackendService)
    {
        Analytics::BackendConnectionOptions options = base;
        options.appKey = backendKey;
        options.appSecret = backendSecret;
        mBackend = std::make_unique<ServiceBackendClient>(*mTransport, std::move(options));
    }
    else
        mBackend = std::make_unique<LocalBackendClient>(services.queue);

    // Starts from the same base as the backend, so both carry one identity and one age check,
    // while address, key and secret are the analytics service's own.
    Analytics::KVQAnalyticsOptions analytics;
    analytics.backend = base;
    analytics.backend.url = settings.text("analytics_url");
    analytics.backend.appKey = settings.text("analytics_key");
    analytics.backend.appSecret = settings.text("analytics_secret");
    analytics.backend.analyticsUser = settings.text("analytics_user");
    analytics.backend.analyticsPassword = settings.text("analytics_password");
    analytics.libraryFolder = setup.libraryFolder;
    analytics.languageCode = setup.languageCode;
    // Depends on the host alone, so the address is set even when a missing key or secret leaves
    // the backend local.
    if (!backendHost.empty())
        analytics.pushRegistrationURL = backendHost + "/misc/notifications/save_notification";
    // Worked out before the options are moved into the library below. The user and password are
    // optional and do not count.
    mAnalyticsService =
        !analytics.backend.url.empty() && !analytics.backend.appKey.empty() && !analytics.backend.appSecret.empty();
    if (mAnalyticsService)
        mAnalytics = std::make_unique<ServiceAnalyticsClient>(
            Analytics::KVQAnalytics::initWithURL(*mTransport, std::move(analytics)), setup.trackingAllowed);
    else
        mAnalytics = std::make_unique<LocalAnalyticsClient>(services.analytics);
}

// The order matters: the analytics client refers to the library and the backend client to the
// transport, so both go before what they use. The library was started on the transport, so it
// shuts down while that still exists, and only if the constructor started it.
OnlineServiceClients::~OnlineServiceClients()
{
    mAnalytics.reset();
    mBackend.reset();
    if (mAnalyticsService)
        Analytics::KVQAnalytics::shutdown();
    mTransport.reset();
}

} // namespace Ondrel
