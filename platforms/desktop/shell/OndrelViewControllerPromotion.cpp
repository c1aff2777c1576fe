// Ads and promotion: the ad container at the bottom of the game view with
// the ad client's requests and answers, the referral store (more games, or a
// page of the maker's shop) shown in place of the game, and other
// applications' store pages.
//
// No ad is shown on this machine: the host's ad client answers with blank
// ads, and the container's frame and slide are kept as state. The referral
// store's pages go to the host's web view, which writes them to the Library
// folder and reports them closed, so the game comes back on the next frame.

#include "OndrelViewController.h"

#include "EAGLView.h"
#include "OndrelAppDelegate.h"
#include "Progress/GameSettings.h"

#include "analytics/KVQConnectionQueueManager.h"
#include "promotion/ReferralStorePage.h"
#include "promotion/XJWReferralStore.h"

#include "Utilities/Logger.h"

#include <filesystem>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kChannel = "Ads";

// The ad sizes of the banners the ad service delivers to phones and tablets.
constexpr Host::AdNetwork::Size kPhoneBanner{320.0f, 50.0f};
constexpr Host::AdNetwork::Size kTabletBanner{728.0f, 90.0f};

} // namespace

// ---------------------------------------------------------------- ads

void OndrelViewController::setUpAds()
{
    float width = 0, height = 0;
    if (mView)
    {
        width = mView->boundsWidth();
        height = mView->boundsHeight();
    }
    else if (mContext.device)
    {
        width = static_cast<float>(mContext.device->pointWidth);
        height = static_cast<float>(mContext.device->pointHeight);
    }
    mAdContainer.setView({0.0f, 0.0f, width, height});
    if (!mContext.services)
        return;
    Host::AdNetwork& ads = mContext.services->ads;
    ads.setBannerSize(mContext.device && mContext.device->isTablet() ? kTabletBanner : kPhoneBanner);
    mAdContainer.setBannerSize(ads.bannerSize().width, ads.bannerSize().height);
    ads.listener.bannerShown = [this] { adBannerShown(); };
    ads.listener.bannerFailed = [this](const std::string& error) { adBannerFailed(error); };
    ads.listener.interstitialShown = [this](const std::string& network) { adInterstitialShown(network); };
    ads.listener.interstitialFailed = [this](int code, const std::string& description, const std::string& reason) {
        adInterstitialFailed(code, description, reason);
    };
    ads.listener.interstitialWillClose = [this] { adInterstitialWillClose(); };
}

void OndrelViewController::showAds(int screenOrPlacement)
{
    if (!mContext.services)
        return;
    const bool connected = mReachabilityStatus != Host::Reachability::NotReachable;
    const std::optional<Promotion::AdRequest> request =
        mAdContainer.showAds(screenOrPlacement, connected, GameSettings::getUserAge());
    if (!connected)
    {
        hideAds();
        return;
    }
    Host::AdNetwork& ads = mContext.services->ads;
    if (ads.bannerPaused())
        ads.unpause();
    if (!request)
        return;
    if (request->interstitial)
    {
        cleanUpInterstitial();
        ads.showInterstitial(request->zone, request->targeting);
    }
    else
    {
        ads.showBanner(request->zone, request->targeting);
    }
}

void OndrelViewController::hideAds()
{
    if (mContext.services)
        mContext.services->ads.hide();
    mAdContainer.hideAds();
}

void OndrelViewController::postAd()
{
    mAdContainer.disableInterstitial();
    showAds();
}

void OndrelViewController::cleanUpInterstitial()
{
    if (mContext.services)
        mContext.services->ads.releaseInterstitial();
}

void OndrelViewController::handleShowAdMsg(int screenName)
{
    mAdContainer.setWantsAd(true);
    mWantsToShowAd = true;
    mCurrentScreenName = screenName;
}

void OndrelViewController::handleHideAdMsg()
{
    mAdContainer.setWantsAd(false);
    mWantsToShowAd = false;
    hideAds();
}

void OndrelViewController::adBannerShown()
{
    if (mContext.services)
    {
        const Host::AdNetwork::Size size = mContext.services->ads.bannerSize();
        mAdContainer.setBannerSize(size.width, size.height);
    }
    mAdContainer.bannerShown();
}

void OndrelViewController::adBannerFailed(const std::string& error)
{
    Logger::printf(kChannel, Logger::Info, "banner failed: %s (zone %s)\n", error.c_str(),
                   mAdContainer.currentAdZoneStr().c_str());
    mAdContainer.bannerFailed();
    hideAds();
}

void OndrelViewController::adInterstitialShown(const std::string& network)
{
    mAdContainer.interstitialShown();
    Logger::printf(kChannel, Logger::Info, "interstitial shown from %s (zone %s)\n", network.c_str(),
                   mAdContainer.currentAdZoneStr().c_str());
}

void OndrelViewController::adInterstitialFailed(int code, const std::string& description, const std::string& reason)
{
    Logger::printf(kChannel, Logger::Info, "interstitial failed: %d %s %s (zone %s)\n", code, description.c_str(),
                   reason.c_str(), mAdContainer.currentAdZoneStr().c_str());
    mAdContainer.interstitialFailed();
}

void OndrelViewController::adInterstitialWillClose()
{
    // The banner comes back for the current screen.
    postAd();
    cleanUpInterstitial();
    mAdContainer.interstitialWillClose();
}

// ---------------------------------------------------------------- referral store

void OndrelViewController::goMoreGames()
{
    if (!mContext.services)
        return;
    showReferralStore(mContext.services->settings.text("referral_gcs_url"));
}

void OndrelViewController::goInAppUrl(const std::string& url, const std::string& append)
{
    if (!mContext.services)
        return;
    const std::string address = append.empty() ? url : url + append;
    // The address comes from a text table, which can be downloaded: the
    // store (which sends its client id and secret there) goes only to the
    // hosts the game may open, or to the store's own configuration host.
    const std::string host = Host::LinkOpener::httpsHost(address);
    const std::string storeHost = Host::LinkOpener::httpsHost(mContext.services->settings.text("referral_gcs_url"));
    if (!mContext.services->links.canOpen(address) && (host.empty() || host != storeHost))
    {
        Logger::printf(kChannel, Logger::Warn, "referral store address on a host the game may not open: %s\n",
                       address.c_str());
        return;
    }
    showReferralStore(address);
}

void OndrelViewController::showReferralStore(const std::string& gcsUrl)
{
    Host::Services& services = *mContext.services;
    Promotion::ReferralStoreHost host;
    host.services = &services;
    host.appId = mContext.appInfo.bundleIdentifier;
    host.contentFolder = mContentBasePath;
    host.libraryFolder = mContext.libraryFolder;
    host.width = mView ? mView->boundsWidth() : 0.0f;
    host.height = mView ? mView->boundsHeight() : 0.0f;
    host.scale = mView ? mView->contentScale() : 1.0f;
    Host::Reachability* reachability = &services.reachability;
    host.networkStatus = [reachability] {
        switch (reachability->internetConnectionStatus())
        {
            case Host::Reachability::ReachableViaLocalNetwork: return 2;
            case Host::Reachability::ReachableViaMobileData: return 1;
            default: return 0;
        }
    };
    host.reachable = [this] { return mReachabilityStatus != Host::Reachability::NotReachable; };
    AnalyticsClient* analytics = mContext.analytics;
    host.logEvent = [analytics](const std::string& event, const nlohmann::json& context) {
        if (!analytics)
            return;
        TextDictionary values;
        for (auto it = context.begin(); it != context.end(); ++it)
            values[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        analytics->logAnalyticsEvent(event, values);
    };

    // The game stops while the store is the window's root.
    viewWillDisappear();
    mReferralStore = Promotion::openReferralStore(
        host, gcsUrl, mReferralTransport,
        [this](Promotion::XJWReferralStoreViewController* store) {
            if (mAppDelegate)
                mAppDelegate->switchRootViewController(store);
        },
        [this] { referralStoreViewControllerDidFinish(); });
}

void OndrelViewController::referralStoreViewControllerDidFinish()
{
    if (mAppDelegate)
        mAppDelegate->resetRootViewController();
    // The store is still running this call: it goes with the next drain.
    if (mReferralStore && mContext.services)
        mContext.services->queue.post([store = std::move(mReferralStore)] {});
    mReferralStore.reset();
    viewWillAppear();
    viewDidAppear();
}

// ---------------------------------------------------------------- store pages

void OndrelViewController::presentAppStoreForID(int applicationNumber, const std::string& fallbackUrl)
{
    // This platform has no store sheet: the application's address opens, on
    // the hosts the game may open.
    if (!mStoreProductViewAvailable || mReachabilityStatus == Host::Reachability::NotReachable)
    {
        Logger::printf(kChannel, Logger::Info, "store page of application %d: %s\n", applicationNumber,
                       fallbackUrl.c_str());
        if (mContext.services)
            mContext.services->links.open(fallbackUrl);
    }
}

} // namespace Ondrel
