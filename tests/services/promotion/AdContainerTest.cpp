// The ad container's choices: zones by screen, the interstitial wish, the
// age-gate targeting, asking again only for a new zone, and the container's
// place and slide on phone and tablet.

#include "promotion/AdContainer.h"

#include <gtest/gtest.h>

namespace Ondrel::Promotion
{
namespace
{

AdZones zones()
{
    return {"z2", "z6", "z8b", "z8i", "z517", "z520", "z522b", "z522i", "z3601", "z3602", "z3603", "zdefault"};
}

TEST(AdContainer, ZonesByIdAndTheInterstitialWish)
{
    struct Case
    {
        int id;
        bool armed; // an interstitial was wished (message 124) before the request
        const char* zone;
        bool interstitialAfter;
    };
    const Case cases[] = {
        {2, false, "z2", false},         {6, true, "z6", false},       {8, false, "z8b", false},
        {8, true, "z8i", true},          {517, false, "z517", false},  {520, true, "z520", false},
        {522, false, "z522b", false},    {522, true, "z522i", true},   {3601, false, "z3601", true},
        {3602, false, "z3602", true},    {3603, false, "z3603", true}, {5, true, "zdefault", false},
        {125, false, "zdefault", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        AdContainer ads(zones());
        if (c.armed)
            ads.enableInterstitial();
        ads.showAds(c.id, true, 30);
        EXPECT_EQ(ads.currentAdZoneStr(), c.zone);
        EXPECT_EQ(ads.showInterstitial(), c.interstitialAfter);
    }
    // A lookup keeps the wish only while the last request was a result popup.
    AdContainer ads(zones());
    ads.showAds(8, true, 30);
    ads.enableInterstitial();
    EXPECT_EQ(ads.getZoneWithID(6), "z6");
    EXPECT_TRUE(ads.showInterstitial());
    ads.showAds(2, true, 30);
    ads.enableInterstitial();
    EXPECT_EQ(ads.getZoneWithID(8), "z8b");
}

TEST(AdContainer, TargetingByAge)
{
    const std::pair<int, const char*> cases[] = {{13, "gate=1"}, {40, "gate=1"}, {12, "gate=0"}, {-1, "gate=0"}};
    for (const auto& [age, text] : cases)
        EXPECT_EQ(AdContainer::targeting(age), text) << age;
}

TEST(AdContainer, AsksOnlyForANewZoneAndNeverOffline)
{
    AdContainer ads(zones());
    ads.setView({0, 0, 320, 480});
    ads.setBannerSize(320, 50);
    ads.setWantsAd(true);
    std::optional<AdRequest> first = ads.showAds(2, true, 12);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->interstitial);
    EXPECT_EQ(first->zone, "z2");
    EXPECT_EQ(first->targeting, "gate=0");
    ads.bannerShown();
    // The same screen with an ad delivered: only presented.
    EXPECT_FALSE(ads.showAds(2, true, 12).has_value());
    EXPECT_FALSE(ads.containerHidden());
    std::optional<AdRequest> other = ads.showAds(3602, true, 20);
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->interstitial);
    EXPECT_EQ(other->targeting, "gate=1");
    // Offline: nothing asked, the container slides out.
    EXPECT_FALSE(ads.showAds(6, false, 20).has_value());
    ads.update(AdContainer::kSlideSeconds);
    EXPECT_TRUE(ads.containerHidden());
    ads.bannerFailed();
    EXPECT_FALSE(ads.hasAd());
}

TEST(AdContainer, ContainerPlaceOnPhoneAndTablet)
{
    struct Case
    {
        AdFrame view;
        float adWidth, adHeight;
        AdFrame frame;
        float bannerX, bannerY;
    };
    const Case cases[] = {
        {{0, 0, 320, 480}, 320, 50, {0, 427, 320, 53}, 160, 28.5f},
        {{0, 0, 768, 1024}, 728, 90, {0, 926, 768, 98}, 384, 51},
        {{0, 0, 768, 1024}, 699, 90, {0, 971, 768, 53}, 418.5f, 28.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.adWidth);
        AdContainer ads(zones());
        ads.setView(c.view);
        ads.setBannerSize(c.adWidth, c.adHeight);
        ads.presentAdContainer();
        EXPECT_EQ(ads.targetFrame(), c.frame);
        EXPECT_FLOAT_EQ(ads.bannerX(), c.bannerX);
        EXPECT_FLOAT_EQ(ads.bannerY(), c.bannerY);
        // It slides from below the view in 0.33 s, then stays.
        EXPECT_FLOAT_EQ(ads.containerFrame().y, c.view.height);
        ads.update(AdContainer::kSlideSeconds / 2);
        EXPECT_TRUE(ads.sliding());
        ads.update(AdContainer::kSlideSeconds);
        EXPECT_FALSE(ads.sliding());
        EXPECT_EQ(ads.containerFrame(), c.frame);
        EXPECT_FALSE(ads.containerHidden());
        ads.hideAdContainer();
        ads.update(1.0f);
        EXPECT_FLOAT_EQ(ads.containerFrame().y, c.view.height);
        EXPECT_TRUE(ads.containerHidden());
    }
}

} // namespace
} // namespace Ondrel::Promotion
