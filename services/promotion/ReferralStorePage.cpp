/*
 * Builds a referral store from a host program's settings and starts it loading. Settings, device
 * data and a transport are put together first; then the controller is created, announced through
 * asRoot, laid out, given a handler for its web view closing, and loaded, in that order. The store
 * keeps plain pointers to the transport and to the services' links, so those must outlive it.
 */
#include "promotion/ReferralStorePage.h"

#include "analytics/KVQConnectionQueueManager.h"

#include "Services.h"

#include <filesystem>

namespace Ondrel::Promotion
{

namespace Host = Kestovar::Host;

std::shared_ptr<XJWReferralStoreViewController>
openReferralStore(const ReferralStoreHost& host, const std::string& gcsUrl,
                  std::unique_ptr<Analytics::KVQConnectionQueueManager>& transport,
                  const std::function<void(XJWReferralStoreViewController*)>& asRoot, std::function<void()> finished)
{
    // No store is opened in this case, and neither asRoot nor finished runs.
    if (host.services == nullptr)
        return nullptr;
    Host::Services& services = *host.services;
    const Host::ServiceSettings& settings = services.settings;

    ReferralStoreSettings store;
    store.bootStrapUrl = settings.text("referral_boot_url");
    store.fallbackUrl = settings.text("referral_fallback_url");
    store.clientId = settings.text("referral_client_id");
    store.clientSecret = settings.text("referral_client_secret");
    store.appId = host.appId;
    store.applyValues(nlohmann::json{{"gcs_url", gcsUrl}});
    if (!host.contentFolder.empty())
        store.offlinePage = std::filesystem::path(host.contentFolder) / "Textures" / "offline.html";
    store.deviceInfo = XJWReferralStoreDeviceInfo::deviceInfo(host.width, host.height, host.scale);
    // A transport made by an earlier call is reused as it is, with the queue, certificate file and
    // networkStatus of that first call.
    if (!transport)
    {
        Analytics::TransportSettings options;
        options.mainQueue = &services.queue;
        options.caFile = settings.text("ca_file");
        options.timeoutSeconds = 10;
        options.networkStatus = host.networkStatus;
        transport = std::make_unique<Analytics::KVQConnectionQueueManager>(std::move(options));
    }
    store.transport = transport.get();
    store.opener = &services.links;
    store.webOptions.pageFolder = host.libraryFolder;
    store.webOptions.opener = &services.links;
    store.webOptions.closeAfterLoad = true;
    // Without a configuration service the store cannot be reached: the
    // shipped offline page shows.
    const bool configured = !store.gcsUrl.empty();
    std::function<bool()> reachable = host.reachable;
    // An empty reachable counts as offline here, while the controller itself takes an unset check
    // for online.
    store.internetIsReachable = [configured, reachable] { return configured && reachable && reachable(); };
    store.logEvent = host.logEvent;

    std::shared_ptr<XJWReferralStoreViewController> shown = XJWReferralStoreViewController::create(std::move(store));
    shown->referralStoreViewControllerDidFinish = std::move(finished);
    if (asRoot)
        asRoot(shown.get());
    // Creates the web view that the closed handler below is attached to. viewDidLoad lays out
    // again but keeps this view, so the handler stays in place.
    shown->initializeViews(host.width, host.height);
    std::weak_ptr<XJWReferralStoreViewController> weak = shown;
    Host::MainThreadQueue* queue = &services.queue;
    shown->webView()->setClosedHandler([weak, queue] {
        // Posted rather than run directly, so the store is not closed from inside the web view's
        // own call. If the store is gone by then, the weak pointer makes this a no-op.
        queue->post([weak] {
            if (auto open = weak.lock())
                open->closeWebView();
        });
    });
    shown->viewDidLoad(host.width, host.height);
    return shown;
}

} // namespace Ondrel::Promotion
