// The sibling program's application delegate and the device services around
// the dispatcher: the push token's text, the analytics log level, the order
// of the life-cycle steps, interstitials, the ad zones by screen and the
// screen capture's row order.

#include "FrameDriver.h"
#include "OnlineClients.h"
#include "ZorritGameAppDelegate.h"
#include "ZorritGameViewController.h"

#include "Screens/ScreenIds.h"

#include "Services.h"

#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/ScreenManager.h"

#include "support/engine/QuietLogs.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace Zorrit::Testing
{
namespace
{

using namespace Kestovar;
using Ondrel::BackendResponse;

// An analytics client that keeps what it is told.
class RecordingAnalytics : public Ondrel::AnalyticsClient
{
public:
    // Keeps the event's name and the number of context entries, not their contents: "user_info 4"
    // is an event with four entries.
    void logAnalyticsEvent(const std::string& event, const Ondrel::TextDictionary& context) override
    {
        events.push_back(event + " " + std::to_string(context.size()));
    }
    void setCanUseNetwork(bool value) override { network = value; }
    void setRestrictedTracking(bool value) override { restricted = value; }
    void flushAnalyticsQueue() override {}
    // Both flags start in the state expected until an answer arrives, network off and tracking
    // restricted, so a row that changes nothing ends with these values.
    bool network = false;
    bool restricted = true;
    std::vector<std::string> events;
};

// Keeps the backend calls; answers only when the test says so.
class HeldBackend : public Ondrel::BackendClient
{
public:
    // Entry i of answers belongs to entry i of calls. Nothing is answered here; a test delivers a
    // response by calling the stored function itself.
    void callRemoteMethod(const std::string& endpoint, const std::string& method, const Ondrel::TextDictionary&,
                          std::function<void(const BackendResponse&)> answer) override
    {
        calls.push_back(method + " " + endpoint);
        answers.push_back(std::move(answer));
    }
    std::vector<std::string> calls;
    std::vector<std::function<void(const BackendResponse&)>> answers;
};

// Writes the id of each message it receives in category 16 into a journal owned by the test. The
// journal is held by reference, so it must be declared before this object.
class Platform : public MessageReceiver
{
public:
    explicit Platform(std::vector<std::string>& journal) : MessageReceiver(16), mJournal(journal) {}
    bool messageRx(const Message& message) override
    {
        mJournal.push_back("message " + std::to_string(message.mId));
        return false;
    }

private:
    std::vector<std::string>& mJournal;
};

// Joins a real controller, services and delegate to the recording analytics and backend clients.
// The delegate is given raw pointers to the other four, so it is declared after them and destroyed
// first. The controller is likewise declared after the services it points to.
class DelegateTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        Host::ServicesOptions options;
        options.libraryFolder = mLibrary;
        options.settings.set("backend_host", "https://backend.example");
        // Each zone has its own text, so a test can tell from the zone alone which setting was
        // chosen. Screen 522 has two, one for a banner and one for an interstitial.
        options.settings.set("zorrit_ad_zone_level_select", "zone-517");
        options.settings.set("zorrit_ad_zone_pause", "zone-520");
        options.settings.set("zorrit_ad_zone_result_banner", "zone-522-banner");
        options.settings.set("zorrit_ad_zone_result_interstitial", "zone-522-interstitial");
        options.settings.set("zorrit_ad_zone_default", "zone-default");
        options.settings.set("link_hosts", "promo.example");
        mServices = std::make_unique<Host::Services>(options);
        mController.setServices(mServices.get());
        mDelegateHeld = std::make_unique<ZorritGameAppDelegate>(&mController, mServices.get(), &mAnalytics, &mBackend);
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so the screens go while the controller and
        // the services still exist.
        ScreenManager::reset();
        QuietLogs::TearDown();
    }

    Kestovar::Testing::TempFolder mRoot;
    std::string mLibrary = mRoot.file("Library");
    std::unique_ptr<Host::Services> mServices;
    ZorritGameViewController mController{mRoot.file("Content"), mLibrary};
    RecordingAnalytics mAnalytics;
    HeldBackend mBackend;
    std::unique_ptr<ZorritGameAppDelegate> mDelegateHeld;
    ZorritGameAppDelegate& delegate() { return *mDelegateHeld; }
};

TEST_F(DelegateTest, ThePushTokenIsItsBytesInUpperCaseHex)
{
    struct Case
    {
        std::string bytes;
        const char* text;
    };
    // The lengths are given because a plain C string would end at the first zero byte, leaving the
    // second token empty. 0x0A must keep its leading zero, and 0xFF must come out as two digits
    // even where char is signed.
    const Case cases[] = {
        {std::string("\x0A\xFF", 2), "0AFF"},
        {std::string("\x00\x01\x10", 3), "000110"},
        {std::string(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ondrel::pushTokenText(c.bytes), c.text);
}

TEST_F(DelegateTest, TheLogLevelSetsNetworkUseAndRestrictedTracking)
{
    struct Case
    {
        bool ok;
        const char* answer; // JSON
        bool network;
        bool restricted;
        size_t identityEvents;
    };
    // NONE turns the network off but also lifts the restriction, CORE allows the network with
    // restricted tracking, and FULL allows both and sends the two identity events. A failed
    // request ends in the same state as CORE.
    const Case cases[] = {
        {true, R"({"content": {"log_level": "NONE"}})", false, false, 0},
        {true, R"({"content": {"log_level": "CORE"}})", true, true, 0},
        {true, R"({"content": {"log_level": "FULL"}})", true, false, 2},
        {true, R"({"content": {"log_level": ""}})", true, false, 2},
        {false, "null", true, true, 0},
        // No level in the answer: nothing changes from launch.
        {true, R"({"content": {}})", false, true, 0},
        {true, R"({"status": 1})", false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Every row needs clients of its own: the flags and events would otherwise carry over, and
        // the index into the answers would no longer be 0.
        RecordingAnalytics analytics;
        HeldBackend backend;
        ZorritGameAppDelegate delegate(&mController, mServices.get(), &analytics, &backend);
        delegate.didFinishLaunching();
        // Checked before any answer is delivered: launching alone must leave the network off and
        // tracking restricted.
        EXPECT_FALSE(analytics.network);
        EXPECT_TRUE(analytics.restricted);
        ASSERT_EQ(backend.calls.size(), 1u);
        // The recorded text is the method, a space and the endpoint, which is the backend_host
        // setting followed by a fixed path.
        EXPECT_EQ(backend.calls[0], "get_log_level https://backend.example/misc/analytics/get_log_level");
        BackendResponse response;
        response.ok = c.ok;
        response.statusCode = c.ok ? 1 : 500;
        response.response = nlohmann::json::parse(c.answer);
        // The stored function runs right here, so its effects can be read on the next line without
        // waiting.
        backend.answers[0](response);
        EXPECT_EQ(analytics.network, c.network);
        EXPECT_EQ(analytics.restricted, c.restricted);
        // A fatal check, because the lines below index into the events and would read past the end
        // if there were too few.
        ASSERT_EQ(analytics.events.size(), c.identityEvents);
        if (c.identityEvents == 2)
        {
            EXPECT_EQ(analytics.events[0], "player_info 2");
            EXPECT_EQ(analytics.events[1], "user_info 4");
        }
    }
}

TEST_F(DelegateTest, LifeCycleStepsRunInOrderForFocusLossReturnAndQuit)
{
    std::vector<std::string> journal;
    // Registered before the launch, so category 16 messages sent by any of the steps would land in
    // the journal.
    Platform platform(journal);
    delegate().didFinishLaunching();
    // The shell's mapping of the window's focus and quit events.
    delegate().applicationWillResignActive();
    delegate().applicationDidEnterBackground();
    EXPECT_TRUE(mController.deviceWasLocked());
    delegate().applicationWillEnterForeground();
    delegate().applicationDidBecomeActive();
    delegate().applicationWillTerminate();
    const std::vector<std::string> steps = {
        "launch",        "will resign active", "did enter background", "will enter foreground", "did become active",
        "will terminate"};
    EXPECT_EQ(delegate().steps(), steps);
    // Six steps give just two messages in this category, 511 and then 512.
    EXPECT_EQ(journal, (std::vector<std::string>{"message 511", "message 512"}));
    // The log level is asked at launch and again on the way back.
    EXPECT_EQ(mBackend.calls.size(), 2u);
    EXPECT_FALSE(mController.isAnimating()) << "the program's end stops the frames";
}

TEST_F(DelegateTest, InterstitialsAndRemoteNotifications)
{
    // While booting an interstitial leaves the frames running; afterwards it
    // stops them, and an activation under it changes nothing.
    delegate().didFinishLaunching();
    delegate().interstitialRequestSucceeded();
    EXPECT_TRUE(mController.isAnimating());
    // The boot phase ends between here and the next success call, which is why that same call now
    // stops the frames.
    delegate().didDismissInterstitial();
    delegate().requestPostInterstitial();
    delegate().interstitialRequestSucceeded();
    EXPECT_FALSE(mController.isAnimating());
    delegate().applicationDidBecomeActive();
    EXPECT_TRUE(delegate().showingInterstitial());
    EXPECT_FALSE(mController.isAnimating());
    // It opens an outside address: allowed hosts only; it goes at the next
    // activation and the frames run again.
    delegate().viewControllerWantsOpenURL("http://promo.example/offer");
    delegate().viewControllerWantsOpenURL("https://promo.example/offer");
    // Both addresses name the allowed host, so the scheme decides: the http one is refused and
    // only the https one is opened.
    EXPECT_EQ(mServices->links.opened(), std::vector<std::string>{"https://promo.example/offer"});
    // The same call left the interstitial up a moment ago; now that a link has been opened, it
    // takes the interstitial down.
    delegate().applicationDidBecomeActive();
    EXPECT_FALSE(delegate().showingInterstitial());
    EXPECT_TRUE(mController.isAnimating());

    // Each tuple is orientation code, tablet, expected answer. Code 1 is accepted on both kinds of
    // device and code 2 only on a tablet; code 3 is refused on a tablet and code 4 on a phone.
    for (auto [code, tablet, supported] :
         {std::tuple{1, false, true}, std::tuple{2, false, false}, std::tuple{1, true, true}, std::tuple{2, true, true},
          std::tuple{3, true, false}, std::tuple{4, false, false}})
        EXPECT_EQ(ZorritGameAppDelegate::isInterfaceOrientationSupported(code, tablet), supported)
            << code << " " << tablet;

    delegate().didReceiveRemoteNotification("{aps: background}", false);
    // The second argument decides: with false the count stays at 0, with true it rises to 1.
    EXPECT_EQ(delegate().notificationsPassedToGame(), 0);
    delegate().didReceiveRemoteNotification("{aps: active}", true);
    EXPECT_EQ(delegate().notificationsPassedToGame(), 1);

    // Set first, so that the failure below has something to clear.
    mController.setHasRegisteredForPush(true);
    delegate().didFailToRegisterForRemoteNotificationsWithError("no service");
    EXPECT_FALSE(mController.hasRegisteredForPush());
}

TEST_F(DelegateTest, AdZonesByScreenAndTheInterstitialWish)
{
    // Needed before any ad is asked for, since a controller that finds no network only hides the
    // banner, as the end of this test shows.
    mServices->reachability.setStatus(Host::Reachability::ReachableViaLocalNetwork);
    struct Case
    {
        int screen;
        bool armInterstitial; // message 617 before the screen asks
        const char* zone;
        bool interstitialAfter;
    };
    // The rows share one controller, so their order matters: the armed Popup row leaves the wish
    // set, and the LevelSelect row after it must clear it. Only Popup changes its zone with the
    // wish; screens without a setting of their own use the default zone.
    const Case cases[] = {
        {SID_LevelSelect, false, "zone-517", false},  {SID_MenuOverlay, false, "zone-520", false},
        {SID_Popup, false, "zone-522-banner", false}, {SID_Popup, true, "zone-522-interstitial", true},
        {SID_LevelSelect, true, "zone-517", false}, // any other screen clears the wish
        {SID_Settings, true, "zone-default", false},  {SID_MainMenu, false, "zone-default", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        if (c.armInterstitial)
            mController.enableInterstitial();
        mController.handleShowAdMsg(c.screen);
        EXPECT_EQ(mController.currentAdZoneStr(), c.zone);
        EXPECT_EQ(mController.showInterstitialArmed(), c.interstitialAfter);
    }

    // Asked again only for a new zone while an ad is loaded.
    ZorritGameViewController fresh(mRoot.file("Content"), mLibrary);
    fresh.setServices(mServices.get());
    // The services are shared with the rows above, so requests are counted from here: LevelSelect
    // twice adds one, and the change to MenuOverlay adds the second.
    const size_t before = mServices->ads.requests().size();
    fresh.handleShowAdMsg(SID_LevelSelect);
    fresh.handleShowAdMsg(SID_LevelSelect);
    EXPECT_EQ(mServices->ads.requests().size(), before + 1);
    fresh.handleShowAdMsg(SID_MenuOverlay);
    EXPECT_EQ(mServices->ads.requests().size(), before + 2);
    EXPECT_EQ(mServices->ads.requests().back().zone, "zone-520");
    EXPECT_FALSE(fresh.adContainerHidden());

    // A banner that loads while none is wanted stays hidden.
    fresh.handleHideAdMsg();
    fresh.adDidLoad();
    EXPECT_TRUE(fresh.adContainerHidden());

    // Offline: hidden, nothing asked.
    mServices->reachability.setStatus(Host::Reachability::NotReachable);
    const size_t offline = mServices->ads.requests().size();
    fresh.handleShowAdMsg(SID_Popup);
    EXPECT_TRUE(fresh.adContainerHidden());
    // The one new entry is the Hide request checked below, not a request for an ad.
    EXPECT_EQ(mServices->ads.requests().size(), offline + 1);
    EXPECT_EQ(mServices->ads.requests().back().kind, Host::AdNetwork::Request::Hide);
}

TEST_F(DelegateTest, ABannerAnchorsRightOfCentreOnATabletOnlyWhenNarrow)
{
    struct Case
    {
        bool tablet;
        float bannerWidth;
        float x;
    };
    // A narrow banner on a tablet sits half its width in from the right edge: 768 - 320 / 2 = 608.
    // One of 728 goes to the middle, 768 / 2 = 384, and so does any banner on a phone in these
    // rows.
    const Case cases[] = {
        {true, 320.0f, 768.0f - 160.0f},
        {true, 728.0f, 384.0f},
        {false, 320.0f, 384.0f},
    };
    for (const Case& c : cases)
    {
        const auto [x, y] = ZorritGameViewController::adAnchorPoint(768.0f, c.bannerWidth, c.tablet);
        EXPECT_FLOAT_EQ(x, c.x) << c.tablet << " " << c.bannerWidth;
        // The vertical anchor is the container's height in all rows, whatever the banner's width
        // or the device.
        EXPECT_FLOAT_EQ(y, ZorritGameViewController::kAdContainerHeight);
    }
}

TEST_F(DelegateTest, ACaptureOfOddHeightLeavesItsMiddleRowInPlace)
{
    // One row has nothing to swap, two rows are a single swap, and five have a middle row that
    // must keep its place.
    for (int height : {1, 2, 5})
    {
        Desktop::ScreenImage image;
        image.width = 2;
        image.height = height;
        // A row is 2 pixels of 4 bytes, so 8 bytes, all holding the row's own number; after the
        // flip, that number tells where the row came from.
        for (int row = 0; row < height; ++row)
            for (int i = 0; i < 8; ++i)
                image.rgba.push_back(static_cast<uint8_t>(row));
        Desktop::flipRows(image);
        // Samples byte 5, in the second pixel. At height 5, row 0 must now hold 4, row 1 must hold
        // 3, and row 2 still 2.
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(image.rgba[static_cast<size_t>(row) * 8 + 5], height - 1 - row) << height << " row " << row;
    }
}

} // namespace
} // namespace Zorrit::Testing
