// The referral store against a local configuration service and content
// host: the configuration request's exact query and headers, the pages
// loaded after a slow, failing or erroneous answer, the configuration handed
// to the page once and only as a JSON literal, in-page analytics links, the
// links handed to the opener, and the close button's size.

#include "../analytics/AnalyticsTestServer.h"
#include "promotion/XJWReferralStore.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace
{

using namespace Ondrel::Promotion;
using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;
using namespace std::chrono_literals;

// StoreService compares nothing itself: the tests build full addresses with url(), and the
// recorded request target is checked against this bare path plus its query.
constexpr const char* kConfigPath = "/mobilenetwork/referralstore/v1/config";
constexpr const char* kBootPath = "/mobilenetwork/referralstore/bootstrap/";
constexpr const char* kFallbackPath = "/mobilenetwork/referralstore/default_store/";

// The server's handlers and the test share the answer settings and the request record, so each
// access to them holds mMutex. Settings stay in force until they are changed again.
class StoreService
{
public:
    StoreService()
    {
        mServer.handle(kConfigPath, [this](const httplib::Request& request, httplib::Response& response) {
            // The delay is copied out so that the sleep runs without mMutex. Sleeping under the
            // lock would also hold up the page handler and the test's own calls for the whole
            // delay.
            std::chrono::milliseconds delay;
            {
                std::lock_guard lock(mMutex);
                // The raw target keeps the query's percent escapes and order, which lets a test
                // compare it character by character.
                mTargets.push_back(request.target);
                mHeaders = request.headers;
                delay = mConfigDelay;
                response.status = mConfigStatus;
                response.set_content(mConfig, "application/json");
            }
            std::this_thread::sleep_for(delay);
        });
        // The body is the same for every status, so a test that changes the status sees the effect
        // of the status alone.
        mServer.handle(kBootPath, [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mMutex);
            response.status = mPageStatus;
            response.set_content("<p>store</p>", "text/html");
        });
        // This page ignores config() and pageStatus(), so it stays available while the other two
        // answers are made slow or wrong.
        mServer.serve(kFallbackPath, "<p>default store</p>", "text/html");
    }

    std::string url(const std::string& path) const { return mServer.url(path); }
    const std::string& caFile() const { return mServer.caFile(); }
    // Leaving out the delay sets it back to zero, so a slow case does not slow the next one.
    void config(int status, std::string body, std::chrono::milliseconds delay = 0ms)
    {
        std::lock_guard lock(mMutex);
        mConfigStatus = status;
        mConfig = std::move(body);
        mConfigDelay = delay;
    }
    void pageStatus(int status)
    {
        std::lock_guard lock(mMutex);
        mPageStatus = status;
    }
    std::vector<std::string> targets() const
    {
        std::lock_guard lock(mMutex);
        return mTargets;
    }
    // Looks only at the latest configuration request. The "(none)" marker tells a missing header
    // from an empty one.
    std::string header(const std::string& name) const
    {
        std::lock_guard lock(mMutex);
        const auto found = mHeaders.find(name);
        return found == mHeaders.end() ? std::string("(none)") : found->second;
    }

private:
    Kestovar::Testing::LocalHttpsServer mServer;
    mutable std::mutex mMutex;
    std::vector<std::string> mTargets;
    httplib::Headers mHeaders;
    int mConfigStatus = 200;
    std::string mConfig = "{\"apps\":[1,2]}";
    std::chrono::milliseconds mConfigDelay{0};
    int mPageStatus = 200;
};

Kestovar::Host::LinkOpenerOptions openerOptions()
{
    Kestovar::Host::LinkOpenerOptions options;
    options.allowedHosts = {"maker.example"};
    return options;
}

// Member order matters: mTransport's initializer uses mQueue and mService, so both must be
// declared before it. They are then also destroyed after it.
class ReferralStore : public ::testing::Test
{
protected:
    // Returns a fresh value that a test may alter before show(). It carries pointers to the
    // transport and opener and lambdas holding this, so a store made from it must not outlive the
    // fixture.
    ReferralStoreSettings settings()
    {
        ReferralStoreSettings s;
        s.gcsUrl = mService.url(kConfigPath);
        s.bootStrapUrl = mService.url(kBootPath);
        s.fallbackUrl = mService.url(kFallbackPath);
        s.clientId = "client-id";
        s.clientSecret = "SECRET";
        s.appId = "org.ondrel.game";
        s.offlinePage = mFolder.write("offline.html", "<p>offline</p>");
        s.deviceInfo.language = "de-AT";
        s.deviceInfo.pixelDensityRatio = 2;
        s.deviceInfo.viewWidth = 768;
        s.deviceInfo.viewHeight = 1024;
        s.transport = mTransport.get();
        s.opener = &mOpener;
        // Reads mReachable at the time of the call, not when the settings are built.
        s.internetIsReachable = [this] { return mReachable; };
        s.logEvent = [this](const std::string& event, const nlohmann::json& context) {
            mEvents.emplace_back(event, context);
        };
        return s;
    }

    // Shows the store and pumps until the web view holds a page.
    std::shared_ptr<XJWReferralStoreViewController> show(ReferralStoreSettings s, double width = 768,
                                                         double height = 1024)
    {
        auto store = XJWReferralStoreViewController::create(std::move(s));
        store->viewDidLoad(width, height);
        pumpUntil(mQueue, [&] { return !store->webView()->loads().empty(); });
        return store;
    }

    // Takes the latest load. The "(nothing)" text gives a readable failure where back() on an
    // empty list would be undefined.
    static std::string page(const XJWReferralStoreViewController& store)
    {
        const auto& loads = store.webView()->loads();
        return loads.empty() ? std::string("(nothing)") : loads.back().content;
    }

    StoreService mService;
    Kestovar::Testing::TempFolder mFolder;
    Kestovar::Host::MainThreadQueue mQueue;
    std::unique_ptr<KVQConnectionQueueManager> mTransport = std::make_unique<KVQConnectionQueueManager>(
        TransportSettings{&mQueue, mService.caFile(), 10, [] { return 2; }});
    Kestovar::Host::LinkOpener mOpener{openerOptions()};
    bool mReachable = true;
    std::vector<std::pair<std::string, nlohmann::json>> mEvents;
};

TEST_F(ReferralStore, ConfigurationRequestHasTheExactQueryAndHeaders)
{
    struct Case
    {
        std::string norvaneId;
        std::string kvqId;
        std::string userPart;
    };
    // norvaneId wins over kvqId, which is used only when the first is empty; with both empty the
    // parameter is left out. Reserved characters are escaped, so "p 1&x=y" becomes "p%201%26x%3Dy"
    // and cannot split into further parameters.
    const std::vector<Case> cases = {
        {"", "kvq_user_id", "&norvane_id=kvq_user_id"},
        {"p 1&x=y", "kvq_user_id", "&norvane_id=p%201%26x%3Dy"},
        {"", "", ""},
    };
    size_t seen = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.norvaneId);
        ReferralStoreSettings s = settings();
        s.norvaneId = c.norvaneId;
        s.kvqId = c.kvqId;
        auto store = show(s);
        const auto targets = mService.targets();
        // Targets pile up over the loop, so the count must grow by exactly one per store shown.
        // This also guards the back() below.
        ASSERT_EQ(targets.size(), ++seen);
        EXPECT_EQ(targets.back(), std::string(kConfigPath) +
                                      "?&referralstore_version=01.02.00&product_id=org.ondrel.game&locale=de-AT"
                                      "&device_pixel_ratio=2&view_height=1024&view_width=768" +
                                      c.userPart);
    }
    EXPECT_EQ(mService.header("Accept"), "application/json");
    EXPECT_EQ(mService.header("Accept-Encoding"), "deflate, gzip");
    EXPECT_EQ(mService.header("Authorization"), "FD client-id:SECRET");
    EXPECT_NE(mService.header("User-Agent"), "(none)");
}

TEST_F(ReferralStore, AnswersDecideThePage)
{
    struct Case
    {
        const char* name;
        int configStatus;
        std::chrono::milliseconds delay;
        int pageStatus;
        std::string page;
        std::string baseURL;
    };
    // An error status with a JSON body still leads to the store page, while an answer held back
    // for 2500 ms leads to the fallback. For the page itself even 201 is not accepted, and the
    // offline page is loaded with an empty base URL.
    const std::vector<Case> cases = {
        {"configuration ok", 200, 0ms, 200, "<p>store</p>", kBootPath},
        {"configuration error status", 500, 0ms, 200, "<p>store</p>", kBootPath},
        {"configuration slower than 1 s", 200, 2500ms, 200, "<p>default store</p>", kFallbackPath},
        {"page status 201", 200, 0ms, 201, "<p>offline</p>", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mService.config(c.configStatus, "{\"a\":1}", c.delay);
        mService.pageStatus(c.pageStatus);
        auto store = show(settings());
        EXPECT_EQ(page(*store), c.page);
        EXPECT_EQ(store->webView()->loads().back().baseURL,
                  c.baseURL.empty() ? std::string() : mService.url(c.baseURL));
    }
}

TEST_F(ReferralStore, OfflineShowsTheShippedPageWithoutFetching)
{
    mReachable = false;
    auto store = show(settings());
    EXPECT_EQ(page(*store), "<p>offline</p>");
    // Only configuration requests are recorded in targets().
    EXPECT_TRUE(mService.targets().empty());
    // Links still go only to the allow-listed opener.
    EXPECT_TRUE(store->webView()->tapLink("https://maker.example/app"));
    // tapLink returns true for this link as well, so only the opener's list shows that it was not
    // opened.
    EXPECT_TRUE(store->webView()->tapLink("file:///etc/passwd"));
    EXPECT_EQ(mOpener.opened(), std::vector<std::string>{"https://maker.example/app"});
}

TEST_F(ReferralStore, ConfigurationIsHandedOnceAndOnlyAsAJsonLiteral)
{
    struct Case
    {
        std::string body;
        std::vector<std::string> scripts;
    };
    // The body is parsed and written out again: the spaces of the first case vanish, and the
    // escaped quotes of the second stay inside their string. The third is not JSON as a whole, so
    // no call is made at all.
    const std::vector<Case> cases = {
        {"{ \"apps\" : [ 1, 2 ] }", {"getGCSData({\"apps\":[1,2]})"}},
        {"{\"t\":\"x\\\");evil(\\\"\"}", {"getGCSData({\"t\":\"x\\\");evil(\\\"\"})"}},
        {"1);evil(2", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        mService.config(500, c.body);
        auto store = show(settings());
        ASSERT_EQ(page(*store), "<p>store</p>");
        // The second finish stands for a further page load in the same view and must not hand the
        // configuration over again.
        store->webView()->finishLoad();
        store->webView()->finishLoad();
        std::vector<std::string> scripts = store->webView()->scripts();
        // The user agent query also runs as a script in the view, so it is removed before
        // comparing.
        scripts.erase(std::remove(scripts.begin(), scripts.end(), "navigator.userAgent"), scripts.end());
        EXPECT_EQ(scripts, c.scripts);
    }
}

TEST_F(ReferralStore, LinksAreReportedAllowedOrHandedToTheOpener)
{
    auto store = show(settings());
    // Drops whatever was logged while the store was shown, so index 0 below is the tapped link's
    // event.
    mEvents.clear();
    Kestovar::Host::WebView& view = *store->webView();
    // Keys are matched without regard to case, and a creative of "null" becomes "Main_Button". The
    // offer keeps its escape, and the link's player_id does not reach the event.
    EXPECT_FALSE(view.tapLink("kvqanalytics://tap?Creative=null&OFFER=Gold%20Pack&type=Install&player_id=zz"));
    ASSERT_EQ(mEvents.size(), 1u);
    EXPECT_EQ(mEvents[0].first, "ad_action");
    // This refers into mEvents, and a later event may move the vector's storage, so read it only
    // before the next action on the store.
    const nlohmann::json& context = mEvents[0].second;
    EXPECT_EQ(context["creative"], "Main_Button");
    EXPECT_EQ(context["offer"], "Gold%20Pack");
    EXPECT_EQ(context["type"], "Install");
    EXPECT_EQ(context["player_id"], "");
    EXPECT_EQ(context["placement"], "More_Norvane");
    EXPECT_EQ(context["referralstore_version"], "01.02.00");
    EXPECT_EQ(context["orientation"], "Portrait");
    EXPECT_EQ(context["locale"], "de-AT");
    EXPECT_EQ(context["url"], mService.url(kBootPath));

    // This address on the store's own host returns true like the next one, but is absent from the
    // opener's list.
    EXPECT_TRUE(view.tapLink(mService.url(kFallbackPath) + "x"));
    EXPECT_TRUE(view.tapLink("https://maker.example/other"));
    EXPECT_EQ(mOpener.opened(), std::vector<std::string>{"https://maker.example/other"});

    int finished = 0;
    store->referralStoreViewControllerDidFinish = [&] { ++finished; };
    store->closeWebView();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(mEvents.back().second["creative"], "Close_Button");
}

TEST(ReferralStoreParts, AnalyticsLinksAndQueries)
{
    using Parser = XJWReferralStoreRequestParser;
    EXPECT_TRUE(Parser::analyticsDataDict("").empty());
    // Keys are lowercased, a part without "=" is dropped, and values stay escaped.
    EXPECT_EQ(Parser::analyticsDataDict("kvqanalytics://x?A=1&noval&b=x%20y"),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "x%20y"}}));
    EXPECT_TRUE(Parser::analyticsDataDict("kvqanalytics://x?a=" + std::string(4097, 'q')).empty());
    // The limit applies to each value, not to the link: 21 characters of prefix and 4090 of value
    // make 4111, yet the entry is kept. The 4097 characters above are too many for one value.
    EXPECT_TRUE(Parser::analyticsDataDict("kvqanalytics://x?url=" + std::string(4090, 'q')).size() == 1);
    EXPECT_EQ(XJWReferralStoreUtility::appendQueryToURL("", {{"a", "b"}}), std::nullopt);
    // Pairs with an empty key or value are skipped, and each remaining pair brings its own "&",
    // even straight after the "?".
    EXPECT_EQ(XJWReferralStoreUtility::appendQueryToURL("u?", {{"a", ""}, {"", "b"}, {"c", "d"}}), "u?&c=d");
    EXPECT_TRUE(XJWReferralStoreUtility::validateUrl(std::string(4096, 'a')));
    EXPECT_FALSE(XJWReferralStoreUtility::validateUrl(std::string(4097, 'a')));
    ReferralStoreSettings s;
    // An overlong address is ignored on its own; the other values are still applied.
    s.applyValues({{"boot_url", std::string(4097, 'a')}, {"gcs_url", "https://g/"}, {"norvane_id", "n"}});
    EXPECT_EQ(s.bootStrapUrl, "");
    EXPECT_EQ(s.gcsUrl, "https://g/");
    EXPECT_EQ(s.norvaneId, "n");
}

TEST(ReferralStoreParts, CloseButtonSizeFollowsTheView)
{
    struct Case
    {
        double width, height;
        StoreRect frame;
    };
    // Both sizes are centred 23 below the top. For 1024 x 768 the large frame is {954, -24, 94,
    // 94}, centred at x = 1001 and reaching past the view's edges; the small one for 320 x 568 is
    // {276, 1, 44, 44}. One more unit of height gives the large button, and so does 481 x 320, so
    // the longer side alone does not decide.
    const std::vector<Case> cases = {
        {1024, 768, {1024 - 23 - 47, 23 - 47, 94, 94}}, {320, 568, {320 - 22 - 22, 1, 44, 44}},
        {320, 480, {320 - 22 - 22, 1, 44, 44}},         {481, 320, {481 - 23 - 47, 23 - 47, 94, 94}},
        {320, 569, {320 - 23 - 47, 23 - 47, 94, 94}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XJWReferralStoreViewController::closeButtonFrame(c.width, c.height), c.frame)
            << c.width << " x " << c.height;
}

} // namespace
