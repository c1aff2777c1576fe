#pragma once

// The local stand-in for the ad-mediation client: no ad is fetched or shown;
// every request is logged and remembered, so the game's ad wishes (which
// banner for which screen, when an interstitial is asked for, when ads hide)
// can be followed in a run's log and checked by tests.

#include <string>
#include <vector>

namespace Kestovar::Host
{

class AdNetwork
{
public:
    struct Request
    {
        enum Kind
        {
            Banner,
            Interstitial,
            Hide,
        } kind;
        std::string zone; // empty for Hide
    };

    void showBanner(const std::string& zone);
    void showInterstitial(const std::string& zone);
    void hide();

    bool bannerShowing() const { return mBannerShowing; }
    const std::vector<Request>& requests() const { return mRequests; }

private:
    bool mBannerShowing = false;
    std::vector<Request> mRequests;
};

} // namespace Kestovar::Host
