/*
 * Turns each ad call into a remembered Request and one log line, in call order; mBannerShowing
 * follows the latest banner or hide call, and an interstitial leaves it as it was.
 */
#include "host/AdNetwork.h"

#include "host/HostLog.h"

namespace Kestovar::Host
{

void AdNetwork::showBanner(const std::string& zone)
{
    mBannerShowing = true;
    mRequests.push_back({Request::Banner, zone});
    hostLog(LogLevel::Info, "ads: banner for zone '" + zone + "' (no ads on this machine)");
}

void AdNetwork::showInterstitial(const std::string& zone)
{
    mRequests.push_back({Request::Interstitial, zone});
    hostLog(LogLevel::Info, "ads: interstitial for zone '" + zone + "' (no ads on this machine)");
}

void AdNetwork::hide()
{
    mBannerShowing = false;
    mRequests.push_back({Request::Hide, {}});
    hostLog(LogLevel::Info, "ads: hidden");
}

} // namespace Kestovar::Host
