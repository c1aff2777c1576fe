// The ad container and the promotion entry points in the main game's shell:
// zones by screen from the services' settings, requests only for a new zone,
// offline hiding, the container's slide, the referral store shown with the
// frame loop stopped, and other applications' store pages.

#include "AdZoneSettings.h"
#include "EAGLView.h"
#include "ShellTestSupport.h"

#include "Screens/PlatformMessages.h"
#include "promotion/XJWReferralStore.h"

#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"
#include "support/host/LocalHttpsServer.h"

#include "Graphics/GraphicsGL.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
using Host::AdNetwork;
using Kestovar::Testing::Journal;

struct Asked
{
    AdNetwork::Request::Kind kind;
    std::string zone;
    bool operator==(const Asked&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Asked& asked)
{
    const char* kinds[] = {"banner", "interstitial", "hide"};
    return out << kinds[asked.kind] << " '" << asked.zone << "'";
}

// The default of a zone's setting.
std::string zone(const char* key)
{
    for (const AdZoneSetting& setting : kAdZoneSettings)
        if (std::string(setting.key) == key)
            return setting.fallback;
    ADD_FAILURE() << "no zone setting " << key;
    return {};
}

class AdShellTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    AdShellTest() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
            return;
        makeShell("phone", 320, 480);
    }

    void TearDown() override
    {
        TextManager::mDictionary.clear();
        mShell.reset();
        mView.reset();
        HeadlessGLTest::TearDown();
    }

    void makeShell(const char* device, float width, float height,
                   const std::function<void(Host::ServiceSettings&)>& settings = {})
    {
        mShell.reset();
        GraphicsGL::resetState();
        Kestovar::Testing::resetScreenManager();
        mView = std::make_unique<EAGLView>(width, height, 1.0f);
        mView->setContext(&context());
        mShell = std::make_unique<ShellHarness>(device, mView.get(), [&](ShellContext& shell) {
            // One zone named by the settings, the others by default.
            shell.services->settings.set("ad_zone_level_select", "zone-level-select");
            shell.services->settings.set("link_hosts", "127.0.0.1, ondrel.kestovar.invalid");
            if (settings)
                settings(shell.services->settings);
        });
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new Kestovar::Testing::RecordingScreenLoader(
                                           mJournal, {1, 2, 3, 5, 6, 8, 517, 520, 522})),
                                       50);
        mShell->controller->soundUpdate = [](float) {};
        mShell->start();
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        mShell->controller->notificationOverlayIdle = [] { return true; };
        mShell->services->reachability.setStatus(Host::Reachability::ReachableViaLocalNetwork);
        mShell->services->queue.drain();
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        mSeen = ads().requests().size();
    }

    AdNetwork& ads() { return mShell->services->ads; }
    OndrelViewController& controller() { return *mShell->controller; }

    void send(int id, const PropertyList& properties = PropertyList())
    {
        Message message(16, id);
        message.mProperties = properties;
        controller().messageRx(message);
    }
    void showAd(int screen)
    {
        PropertyList properties;
        properties.setValueForKey("ScreenName", Property(screen));
        send(MID_ShowAd, properties);
    }
    void top(unsigned int screen)
    {
        ScreenManager::pushScreen(screen);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
    }

    // One frame, then the answers it brought.
    void frame()
    {
        mShell->runLoop.tick();
        mShell->services->queue.drain();
    }
    // Frames for a little more than one slide of the container.
    void slide()
    {
        for (int i = 0; i < 24; ++i)
            frame();
    }

    // The requests made since the last call.
    std::vector<Asked> asked()
    {
        std::vector<Asked> list;
        const auto& requests = ads().requests();
        for (size_t i = mSeen; i < requests.size(); ++i)
            list.push_back({requests[i].kind, requests[i].zone});
        mSeen = requests.size();
        return list;
    }

    Journal mJournal;
    std::unique_ptr<EAGLView> mView;
    std::unique_ptr<ShellHarness> mShell;
    size_t mSeen = 0;
};

constexpr auto Banner = AdNetwork::Request::Banner;
constexpr auto Interstitial = AdNetwork::Request::Interstitial;
constexpr auto Hide = AdNetwork::Request::Hide;

// Each step runs on the state the steps before it left; the host's ad client
// answers every request on the next drain, and an interstitial closes at
// once, which brings back the banner of the current screen.
TEST_F(AdShellTest, ZonesFollowTheScreenAndTheInterstitialWish)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<Asked> expected;
    };
    const std::vector<Step> steps = {
        {"level select: the zone the settings name", [&] { showAd(2); }, {{Banner, "zone-level-select"}}},
        {"pause overlay: its default zone", [&] { showAd(6); }, {{Banner, zone("ad_zone_pause")}}},
        {"result popup after 124: its interstitial, then its banner once closed",
         [&] {
             send(MID_ArmInterstitial);
             showAd(8);
         },
         {{Interstitial, zone("ad_zone_result_interstitial")}, {Banner, zone("ad_zone_result_banner")}}},
        {"the same popup again: its ad is there, nothing is asked", [&] { showAd(8); }, {}},
        {"sibling level select", [&] { showAd(517); }, {{Banner, zone("ad_zone_sibling_level_select")}}},
        {"sibling pause overlay", [&] { showAd(520); }, {{Banner, zone("ad_zone_sibling_pause")}}},
        {"sibling result popup after 124",
         [&] {
             send(MID_ArmInterstitial);
             showAd(522);
         },
         {{Interstitial, zone("ad_zone_sibling_result_interstitial")},
          {Banner, zone("ad_zone_sibling_result_banner")}}},
        {"124, then another screen: the wish is cleared, the default zone",
         [&] {
             send(MID_ArmInterstitial);
             showAd(5);
         },
         {{Banner, zone("ad_zone_default")}}},
        {"result popup without 124: its banner", [&] { showAd(8); }, {{Banner, zone("ad_zone_result_banner")}}},
        {"interstitial request 1, then the popup's banner again",
         [&] { send(MID_ShowInterstitial1); },
         {{Interstitial, zone("ad_zone_interstitial_1")}, {Banner, zone("ad_zone_result_banner")}}},
        {"interstitial request 2",
         [&] { send(MID_ShowInterstitial2); },
         {{Interstitial, zone("ad_zone_interstitial_2")}, {Banner, zone("ad_zone_result_banner")}}},
        {"interstitial request 3",
         [&] { send(MID_ShowInterstitial3); },
         {{Interstitial, zone("ad_zone_interstitial_3")}, {Banner, zone("ad_zone_result_banner")}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        frame();
        frame();
        EXPECT_EQ(asked(), step.expected);
    }
    // No age is stored: every request is sent as for a child.
    std::set<std::string> targeting;
    for (const AdNetwork::Request& request : ads().requests())
        if (request.kind != Hide)
            targeting.insert(request.targeting);
    EXPECT_EQ(targeting, std::set<std::string>{"gate=0"});
    EXPECT_FALSE(ads().hasInterstitial()) << "a closed interstitial is released";
}

// Coming back from the background shows the top screen's ad, but asks the ad
// client again only when that screen has a zone of its own.
TEST_F(AdShellTest, TheForegroundAsksAgainOnlyForANewZone)
{
    top(3);
    showAd(3);
    frame();
    EXPECT_EQ(asked(), (std::vector<Asked>{{Banner, zone("ad_zone_default")}}));
    slide();
    EXPECT_FALSE(controller().adContainer().containerHidden());

    controller().suspended();
    controller().regainedForeground();
    frame();
    EXPECT_TRUE(asked().empty()) << "the same zone's ad is already there";
    EXPECT_FALSE(controller().adContainer().containerHidden());

    top(2);
    controller().regainedForeground();
    frame();
    EXPECT_EQ(asked(), (std::vector<Asked>{{Banner, "zone-level-select"}}));

    // The play screen takes no ad when the game comes back.
    top(1);
    controller().regainedForeground();
    frame();
    EXPECT_TRUE(asked().empty());
}

// Without a network the container slides out and the banner pauses; a show
// request asks for nothing. Back online, the same screen's delivered ad comes
// back without a new request. A failed banner is forgotten: the next show
// request asks again.
TEST_F(AdShellTest, OfflineAndFailedBannersHideTheContainer)
{
    showAd(2);
    slide();
    ASSERT_EQ(asked().size(), 1u);
    const Promotion::AdContainer& container = controller().adContainer();
    ASSERT_FALSE(container.containerHidden());

    mShell->services->reachability.setStatus(Host::Reachability::NotReachable);
    EXPECT_EQ(asked(), (std::vector<Asked>{{Hide, ""}}));
    EXPECT_TRUE(ads().bannerPaused());
    EXPECT_FALSE(container.containerHidden()) << "it is still sliding out";
    slide();
    EXPECT_TRUE(container.containerHidden());
    EXPECT_EQ(container.containerFrame().y, 480.0f) << "just below the view";

    showAd(2);
    frame();
    EXPECT_EQ(asked(), (std::vector<Asked>{{Hide, ""}}));

    mShell->services->reachability.setStatus(Host::Reachability::ReachableViaLocalNetwork);
    showAd(2);
    slide();
    EXPECT_TRUE(asked().empty());
    EXPECT_FALSE(ads().bannerPaused());
    EXPECT_FALSE(container.containerHidden());

    controller().adBannerFailed("no fill");
    EXPECT_EQ(asked(), (std::vector<Asked>{{Hide, ""}}));
    EXPECT_FALSE(container.hasAd());
    slide();
    EXPECT_TRUE(container.containerHidden());
    showAd(2);
    frame();
    EXPECT_EQ(asked(), (std::vector<Asked>{{Banner, "zone-level-select"}}));

    // Message 40 drops the wish: a banner that arrives later stays out.
    send(MID_HideAd);
    slide();
    controller().adBannerShown();
    slide();
    EXPECT_TRUE(container.containerHidden());
}

// The container's place comes from the device's banner: a phone banner in a
// 53-point strip, a tablet banner (728 wide) in a strip 8 points higher than
// it, centred 51 points below the strip's top.
TEST_F(AdShellTest, TheContainerSlidesToTheBottomForTheDevicesBanner)
{
    struct Case
    {
        const char* device;
        float width, height;
        Promotion::AdFrame frame;
        float bannerX, bannerY;
    };
    for (const Case& c : {Case{"phone", 320, 480, {0, 427, 320, 53}, 160, 28.5f},
                          Case{"tablet", 768, 1024, {0, 926, 768, 98}, 384, 51}})
    {
        SCOPED_TRACE(c.device);
        makeShell(c.device, c.width, c.height);
        showAd(6);
        frame();
        frame();
        const Promotion::AdContainer& container = controller().adContainer();
        EXPECT_TRUE(container.sliding());
        slide();
        EXPECT_FALSE(container.sliding());
        EXPECT_EQ(container.containerFrame(), c.frame);
        EXPECT_EQ(container.bannerX(), c.bannerX);
        EXPECT_EQ(container.bannerY(), c.bannerY);
    }
}

// The referral store takes the window with the frame loop stopped and gives
// it back once its page has been shown (the host's web view closes it).
// Without a configuration service it shows the shipped offline page.
TEST_F(AdShellTest, MoreGamesStopsTheGameUntilTheStoreIsDone)
{
    mShell->root.write("Content/Textures/offline.html", "<p>offline</p>");
    const uint64_t drawn = controller().framesDrawn();
    send(MID_ShowMoreGames);
    ASSERT_NE(controller().referralStore(), nullptr);
    EXPECT_FALSE(controller().isAnimating());
    EXPECT_EQ(mShell->delegate->rootViewController(), controller().referralStore());
    const auto& loads = controller().referralStore()->webView()->loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].content, "<p>offline</p>");
    mShell->runLoop.tick();
    EXPECT_EQ(controller().framesDrawn(), drawn) << "no frame while the store shows";

    mShell->services->queue.drain();
    EXPECT_EQ(controller().referralStore(), nullptr);
    EXPECT_EQ(mShell->delegate->rootViewController(), &controller());
    EXPECT_TRUE(controller().isAnimating());
    frame();
    EXPECT_EQ(controller().framesDrawn(), drawn + 1);
}

// Message 79 opens the store on a shop address from the text table; the
// store sends its client credentials there, so only an address the game may
// open is taken.
TEST_F(AdShellTest, InAppUrlsOpenTheStoreOnlyOnAllowedHosts)
{
    Kestovar::Testing::LocalHttpsServer service;
    std::atomic<int> configRequests{0};
    std::string authorization;
    service.handle("/config", [&](const httplib::Request& request, httplib::Response& response) {
        authorization = request.get_header_value("Authorization");
        ++configRequests;
        response.set_content("{\"offers\": []}", "application/json");
    });
    service.serve("/boot", "<p>store</p>", "text/html");
    makeShell("phone", 320, 480, [&](Host::ServiceSettings& settings) {
        settings.set("ca_file", service.caFile());
        settings.set("referral_boot_url", service.url("/boot"));
        settings.set("referral_client_id", "client");
        settings.set("referral_client_secret", "secret");
    });
    auto& texts = TextManager::mDictionary[TextManager::mCurrentLanguage];

    struct Case
    {
        const char* merch;
        bool opens;
    };
    for (const Case& c :
         {Case{"https://shop.evil.test/config", false}, Case{"http://127.0.0.1/config", false}, Case{nullptr, true}})
    {
        const std::string address = c.merch ? c.merch : service.url("/config");
        SCOPED_TRACE(address);
        texts["URL_MERCH"] = address;
        PropertyList properties;
        properties.setValueForKey("URLName", Property(0));
        send(MID_OpenInAppLink, properties);
        EXPECT_EQ(controller().referralStore() != nullptr, c.opens);
        EXPECT_EQ(controller().isAnimating(), !c.opens);
    }
    // The store fetches its configuration from the address, loads its page
    // and gives the game back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!controller().isAnimating() && std::chrono::steady_clock::now() < deadline)
    {
        mShell->services->queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(controller().isAnimating());
    EXPECT_EQ(configRequests.load(), 1);
    EXPECT_EQ(authorization, "FD client:secret");
    EXPECT_EQ(mShell->delegate->rootViewController(), &controller());
}

// There is no store sheet here: another application's page opens as a link,
// and only on the hosts the game may open.
TEST_F(AdShellTest, StorePagesOfOtherApplicationsOpenAsLinks)
{
    controller().presentAppStoreForID(1234, "https://ondrel.kestovar.invalid/apps/1234");
    controller().presentAppStoreForID(1234, "https://elsewhere.test/apps/1234");
    EXPECT_EQ(mShell->services->links.opened(), std::vector<std::string>{"https://ondrel.kestovar.invalid/apps/1234"});
    EXPECT_TRUE(controller().isAnimating());
}

} // namespace
} // namespace Ondrel::Testing
