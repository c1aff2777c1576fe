/*
 * Chooses an ad zone for the screen id the game reports and slides a container frame in and out at
 * the bottom of the view. showAds records the id, resolves it through getZoneWithID and returns a
 * request when an ad has to be fetched; the outcome comes back through the shown and failed
 * callbacks. mShowInterstitial is shared between these steps and picks the banner or interstitial
 * zone. presentAdContainer and hideAdContainer just set up a slide, and update must be called with
 * the elapsed time to move it.
 */
#include "AdContainer.h"

#include "Utilities/Logger.h"

#include <algorithm>

namespace Ondrel::Promotion
{

namespace
{

constexpr const char* kAdsChannel = "Ads";

AdFrame between(const AdFrame& a, const AdFrame& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.width + (b.width - a.width) * t,
            a.height + (b.height - a.height) * t};
}

} // namespace

std::string AdContainer::getZoneWithID(int id)
{
    // showAds stores the new id before it gets here, so a wish made earlier, by enableInterstitial
    // or an interstitial request, survives into 8 or 522 and is dropped for other ids; 3601 to
    // 3603 set it again below.
    if (mCurrentAdZone != 8 && mCurrentAdZone != 522)
        mShowInterstitial = false;
    switch (id)
    {
        case 2: return mZones.levelSelect;
        case 6: return mZones.pause;
        case 8: return mShowInterstitial ? mZones.resultInterstitial : mZones.resultBanner;
        case 517: return mZones.siblingLevelSelect;
        case 520: return mZones.siblingPause;
        case 522: return mShowInterstitial ? mZones.siblingResultInterstitial : mZones.siblingResultBanner;
        case 3601: mShowInterstitial = true; return mZones.interstitial1;
        case 3602: mShowInterstitial = true; return mZones.interstitial2;
        case 3603: mShowInterstitial = true; return mZones.interstitial3;
        default: return mZones.fallback;
    }
}

std::string AdContainer::targeting(int storedAge)
{
    return storedAge > 12 ? "gate=1" : "gate=0";
}

std::optional<AdRequest> AdContainer::showAds(int id, bool connected, int storedAge)
{
    mCurrentAdZone = id;
    const std::string previous = mCurrentAdZoneStr;
    mCurrentAdZoneStr = getZone();
    if (!connected)
    {
        hideAds();
        return std::nullopt;
    }
    std::optional<AdRequest> request;
    // The zone text can change while the id stays the same: id 8 can give another zone once the
    // interstitial wish is cleared, and that asks for a new ad although one was delivered.
    if (!mHasAd || mCurrentAdZoneStr != previous)
    {
        request = AdRequest{mShowInterstitial, mCurrentAdZoneStr, targeting(storedAge)};
    }
    // A delivered ad is presented at once; a new one when it arrives.
    if (mHasAd)
        presentAdContainer();
    return request;
}

void AdContainer::bannerShown()
{
    mHasAd = true;
    mShowInterstitial = false;
    if (mWantsAd)
        presentAdContainer();
}

void AdContainer::bannerFailed()
{
    Kestovar::Logger::printf(kAdsChannel, Kestovar::Logger::Info, "banner failed in zone %s\n",
                             mCurrentAdZoneStr.c_str());
    mHasAd = false;
    mShowInterstitial = false;
    hideAds();
}

void AdContainer::interstitialShown()
{
    mHasAd = true;
    mShowInterstitial = true;
}

void AdContainer::interstitialFailed()
{
    Kestovar::Logger::printf(kAdsChannel, Kestovar::Logger::Info, "interstitial failed in zone %s\n",
                             mCurrentAdZoneStr.c_str());
    mHasAd = false;
    mShowInterstitial = false;
}

void AdContainer::interstitialWillClose()
{
    mShowInterstitial = false;
}

AdContainer::Placement AdContainer::placement(const AdFrame& view, const AdFrame& container, float adWidth,
                                              float adHeight)
{
    Placement p;
    // A 728x90 ad in a 1024x768 view gives the frame (0, 670, 1024, 98) and the banner centre
    // (512, 51). A 320x50 ad in a 320x480 view with a container 320 wide gives (view.x, 427, 320,
    // 53) and the centre (160, 28.5); a narrower ad sits against the container's right edge.
    if (adWidth >= kTabletAdWidth)
    {
        p.frame = {0.0f, view.height - adHeight - 8.0f, view.width, adHeight + 8.0f};
        p.bannerX = view.width / 2.0f;
        p.bannerY = (adHeight + 8.0f) / 2.0f + 2.0f;
    }
    else
    {
        p.frame = {view.x, view.height - kPhoneContainerHeight, container.width, kPhoneContainerHeight};
        p.bannerX = container.width - adWidth / 2.0f;
        p.bannerY = 28.5f;
    }
    return p;
}

void AdContainer::presentAdContainer()
{
    // A width of 0 means the container has had no place yet, so it starts just below the view and
    // slides up from there.
    if (mFrame.width == 0.0f)
        mFrame = {mView.x, mView.height, mView.width, kPhoneContainerHeight};
    const Placement p = placement(mView, mFrame, mAdWidth, mAdHeight);
    mHidden = false;
    mStart = mFrame;
    mTarget = p.frame;
    mBannerX = p.bannerX;
    mBannerY = p.bannerY;
    mSlidingIn = true;
    mSlideTime = 0.0f;
}

void AdContainer::hideAdContainer()
{
    // Starting from the current frame lets a slide turn round midway without a jump. mHidden stays
    // as it is until update reaches the end.
    mStart = mFrame;
    mTarget = {mView.x, mView.height, mFrame.width, mFrame.height};
    mSlidingIn = false;
    mSlideTime = 0.0f;
}

void AdContainer::update(float seconds)
{
    if (!sliding())
        return;
    // The clamp makes the last step end at a fraction of exactly 1, which is also what turns
    // sliding() false: 0.3 s followed by 0.1 s stops at 0.33, not 0.4.
    mSlideTime = std::min(kSlideSeconds, mSlideTime + seconds);
    mFrame = between(mStart, mTarget, mSlideTime / kSlideSeconds);
    if (!sliding())
        mHidden = !mSlidingIn;
}

} // namespace Ondrel::Promotion
