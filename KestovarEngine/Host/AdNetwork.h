#pragma once

// The local stand-in for the ad-mediation client: no ad is fetched or shown;
// every request is logged and remembered, so the game's ad wishes (which
// banner for which screen, when an interstitial is asked for, when ads hide)
// can be followed in a run's log and checked by tests.
//
// A shell that listens (`listener`) hears the client's answers as a real
// client would give them, on a later frame through `post`: a banner request
// is answered with a blank banner of `bannerSize`, an interstitial request
// with an interstitial that has nothing to show and so closes at once.
// Without a listener nothing is answered.

#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Host
{

// The client's answers (each may be left empty).
struct AdListener
{
    std::function<void()> bannerShown;
    std::function<void(const std::string& error)> bannerFailed;
    std::function<void(const std::string& network)> interstitialShown;
    std::function<void(int code, const std::string& description, const std::string& reason)> interstitialFailed;
    std::function<void()> interstitialWillClose;
};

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
        // The request's targeting parameters ("gate=1"); empty: none.
        std::string targeting;
    };
    struct Size
    {
        float width = 0, height = 0;
    };
    using Post = std::function<void(std::function<void()>)>;

    // Asks for the zone's banner (which also resumes a paused banner).
    void showBanner(const std::string& zone, const std::string& targeting = {});
    void showInterstitial(const std::string& zone, const std::string& targeting = {});
    // Pauses the banner.
    void hide();
    // Resumes a paused banner without asking for a new ad.
    void unpause();
    // Releases the interstitial of the last interstitial request.
    void releaseInterstitial() { mHasInterstitial = false; }

    bool bannerShowing() const { return mBannerShowing; }
    bool bannerPaused() const { return mBannerPaused; }
    bool hasInterstitial() const { return mHasInterstitial; }
    const std::vector<Request>& requests() const { return mRequests; }

    // The ad size of the banner the stand-in delivers (0 x 0: no banner).
    void setBannerSize(Size size) { mBannerSize = size; }
    Size bannerSize() const { return mBannerSize; }

    AdListener listener;
    Post post;

private:
    void answer(std::function<void()> task);

    bool mBannerShowing = false;
    bool mBannerPaused = false;
    bool mHasInterstitial = false;
    Size mBannerSize{320.0f, 50.0f};
    std::vector<Request> mRequests;
};

} // namespace Kestovar::Host
