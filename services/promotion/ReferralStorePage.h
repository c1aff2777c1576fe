#pragma once

// How a program opens the referral store ("more games") on its host: the
// store's settings from the program's service settings, its shipped offline
// page and its user folder, a transport of its own, and the store laid out,
// closed on the frame after its page was shown (the host's web view reports
// each page closed once shown). Both programs open it this way.

#include "promotion/XJWReferralStore.h"

#include <functional>
#include <memory>
#include <string>

namespace Kestovar::Host
{
struct Services;
}

namespace Ondrel::Promotion
{

struct ReferralStoreHost
{
    Kestovar::Host::Services* services = nullptr;
    std::string appId;
    // The shipped content folder ("Textures/offline.html" in it); empty: no
    // offline page.
    std::string contentFolder;
    // Where the store's pages are written.
    std::string libraryFolder;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
    // The transport's internet status: 0 none, 1 carrier data, 2 local
    // network.
    std::function<int()> networkStatus;
    // Whether the program holds the internet reachable now.
    std::function<bool()> reachable;
    // "ad_action" reports; empty: not reported.
    std::function<void(const std::string& event, const nlohmann::json& context)> logEvent;
};

// Opens the store for the configuration service `gcsUrl` (without one the
// shipped offline page shows); `transport` is made on first use and kept by
// the caller; `asRoot` runs once the store exists, before it lays out and
// loads, and `finished` when it closes.
std::shared_ptr<XJWReferralStoreViewController>
openReferralStore(const ReferralStoreHost& host, const std::string& gcsUrl,
                  std::unique_ptr<Analytics::KVQConnectionQueueManager>& transport,
                  const std::function<void(XJWReferralStoreViewController*)>& asRoot, std::function<void()> finished);

} // namespace Ondrel::Promotion
