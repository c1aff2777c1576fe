/*
 * Turns ad calls into flag changes, log lines and, apart from unpause, entries in a request list.
 * Banner and interstitial calls then hand a reply to answer, which runs it through `post` or,
 * without one, before the call returns.
 */
#include "AdNetwork.h"

#include "HostLog.h"

namespace Kestovar::Host
{

void AdNetwork::answer(std::function<void()> task)
{
    if (post)
        post(std::move(task));
    else
        task();
}

void AdNetwork::showBanner(const std::string& zone, const std::string& targeting)
{
    mBannerShowing = true;
    mBannerPaused = false;
    mRequests.push_back({Request::Banner, zone, targeting});
    hostLog(LogLevel::Info, "ads: banner for zone '" + zone + "' (no ads on this machine)");
    // Tested again inside the task, since the callback may be cleared before a posted task runs.
    // The task holds a bare `this`, so this object must outlive what `post` queues.
    if (listener.bannerShown)
        answer([this] {
            if (listener.bannerShown)
                listener.bannerShown();
        });
}

void AdNetwork::showInterstitial(const std::string& zone, const std::string& targeting)
{
    mHasInterstitial = true;
    mRequests.push_back({Request::Interstitial, zone, targeting});
    hostLog(LogLevel::Info, "ads: interstitial for zone '" + zone + "' (no ads on this machine)");
    if (listener.interstitialShown || listener.interstitialWillClose)
        answer([this] {
            if (listener.interstitialShown)
                listener.interstitialShown("local");
            // Nothing to show full-screen: it closes at once.
            if (listener.interstitialWillClose)
                listener.interstitialWillClose();
        });
}

void AdNetwork::hide()
{
    mBannerShowing = false;
    mBannerPaused = true;
    mRequests.push_back({Request::Hide, {}, {}});
    hostLog(LogLevel::Info, "ads: hidden");
}

void AdNetwork::unpause()
{
    if (!mBannerPaused)
        return;
    mBannerPaused = false;
    mBannerShowing = true;
    hostLog(LogLevel::Info, "ads: banner resumed");
}

} // namespace Kestovar::Host
