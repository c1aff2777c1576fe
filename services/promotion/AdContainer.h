#pragma once

// The ad container at the bottom of the game view and the choices around
// it: the ad zone for the screen (or interstitial request) the game reports,
// the age-gate targeting text, and the container's frame as it slides in and
// out (0.33 s). The ad-mediation client itself is outside: `showAds` says
// what to ask it for, and its answers come back through the callbacks.
// There is no platform view here: the container's frame, visibility and
// slide are kept as state, for the shell and the tests to read.

#include <optional>
#include <string>

namespace Ondrel::Promotion
{

struct AdFrame
{
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const AdFrame&) const = default;
};

// The twelve zone identifiers of the ad service.
struct AdZones
{
    std::string levelSelect, pause, resultBanner, resultInterstitial;
    std::string siblingLevelSelect, siblingPause, siblingResultBanner, siblingResultInterstitial;
    std::string interstitial1, interstitial2, interstitial3;
    std::string fallback;
};

// What the container asks of the ad client.
struct AdRequest
{
    bool interstitial = false;
    std::string zone;
    // "gate=0" or "gate=1"; empty: sent without targeting.
    std::string targeting;
};

class AdContainer
{
public:
    static constexpr float kSlideSeconds = 0.33f;
    // Ads at least this wide are tablet-size.
    static constexpr float kTabletAdWidth = 700.0f;
    static constexpr float kPhoneContainerHeight = 53.0f;

    explicit AdContainer(AdZones zones) : mZones(std::move(zones)) {}

    // The zone for a requested id; clears the interstitial wish first unless
    // the last request was a result popup (8 or 522); the interstitial
    // requests (3601-3603) set it.
    std::string getZoneWithID(int id);
    std::string getZone() { return getZoneWithID(mCurrentAdZone); }

    // "gate=1" for a player of 13 or over, else "gate=0" (also without a
    // stored age: nothing may be targeted at a player of unknown age).
    static std::string targeting(int storedAge);

    // Shows the ad for a screen id or interstitial request. Nothing to ask
    // for when offline (the container hides) or when the same zone's ad is
    // already delivered (the container only presents).
    std::optional<AdRequest> showAds(int id, bool connected, int storedAge);
    void hideAds() { hideAdContainer(); }

    // The ad client's answers.
    void bannerShown();
    void bannerFailed();
    void interstitialShown();
    void interstitialFailed();
    // The interstitial closes its full-screen view: the banner comes back for
    // the current screen (through the next showAds).
    void interstitialWillClose();

    void setWantsAd(bool wants) { mWantsAd = wants; }
    void enableInterstitial() { mShowInterstitial = true; }
    void disableInterstitial() { mShowInterstitial = false; }

    // The game view's frame and the banner's ad size (0 without a banner).
    void setView(const AdFrame& view) { mView = view; }
    void setBannerSize(float width, float height)
    {
        mAdWidth = width;
        mAdHeight = height;
    }
    // The container slides to its place for the view and banner.
    void presentAdContainer();
    void hideAdContainer();
    // Moves the slide on; at its end a slide-in leaves the container shown,
    // a slide-out hides it.
    void update(float seconds);

    // Where the container goes for a view and banner size, and the banner's
    // centre in it.
    struct Placement
    {
        AdFrame frame;
        float bannerX = 0, bannerY = 0;
    };
    static Placement placement(const AdFrame& view, const AdFrame& container, float adWidth, float adHeight);

    bool hasAd() const { return mHasAd; }
    bool wantsAd() const { return mWantsAd; }
    bool showInterstitial() const { return mShowInterstitial; }
    int currentAdZone() const { return mCurrentAdZone; }
    const std::string& currentAdZoneStr() const { return mCurrentAdZoneStr; }
    bool containerHidden() const { return mHidden; }
    bool sliding() const { return mSlideTime < kSlideSeconds; }
    const AdFrame& containerFrame() const { return mFrame; }
    const AdFrame& targetFrame() const { return mTarget; }
    float bannerX() const { return mBannerX; }
    float bannerY() const { return mBannerY; }

private:
    AdZones mZones;
    int mCurrentAdZone = 0;
    std::string mCurrentAdZoneStr;
    bool mHasAd = false;
    bool mWantsAd = false;
    bool mShowInterstitial = false;
    AdFrame mView;
    float mAdWidth = 0, mAdHeight = 0;
    AdFrame mFrame;
    AdFrame mStart;
    AdFrame mTarget;
    float mBannerX = 0, mBannerY = 0;
    bool mHidden = true;
    bool mSlidingIn = false;
    float mSlideTime = kSlideSeconds;
};

} // namespace Ondrel::Promotion
