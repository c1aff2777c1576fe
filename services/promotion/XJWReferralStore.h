#pragma once

// The referral store (the menus' more-games page): a configuration fetched
// from the maker's configuration service with the device's properties,
// then the store page from the content host, given the configuration once
// it has loaded; the shipped offline page whenever the store cannot be
// reached. Taps are reported as "ad_action" events.
//
// The configuration is parsed as JSON and handed to the page as a JSON
// literal, never pasted into the script as it came. Links to other sites go
// to the allow-listed link opener, offline too. The client id and secret
// are settings and are never logged.

#include "WebView.h"
#include "analytics/KVQConnectionQueueManager.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ondrel::Promotion
{

inline constexpr const char* kReferralStoreVersion = "01.02.00";
inline constexpr size_t kReferralStoreMaxURLLength = 4096;

struct XJWReferralStoreDeviceInfo
{
    std::string deviceType;
    std::string systemVersion;
    std::string systemName;
    // "<language>-<country>", "en_US" when it cannot be formed.
    std::string language = "en_US";
    int pixelDensityRatio = 1;
    double viewWidth = 0;
    double viewHeight = 0;

    // From the user's locale (LC_ALL, LC_MESSAGES, LANG) and the given screen.
    static XJWReferralStoreDeviceInfo deviceInfo(double screenWidth, double screenHeight, double scale = 1);
};

class XJWReferralStoreUtility
{
public:
    // At most 4096 characters.
    static bool validateUrl(const std::string& text);
    // Percent-escapes (UTF-8) everything but letters, digits and
    // "-._~!$'()*,;:@/"; the query's own delimiters are escaped too.
    static std::string urlEscapeString(const std::string& text);
    // The URL with one "&key=value" per pair (empty keys or values skipped);
    // none for an empty URL.
    static std::optional<std::string> appendQueryToURL(const std::string& url,
                                                       const std::vector<std::pair<std::string, std::string>>& pairs);
    static std::string generateUrlForGcsUrl(const std::string& gcsUrl, const std::string& userId,
                                            const std::string& appId, const XJWReferralStoreDeviceInfo& info);
};

class XJWReferralStoreRequestParser
{
public:
    // The pairs of an in-page "kvqanalytics" link's query: keys lower case,
    // values escaped again; empty for an over-long query or "url" value.
    static std::map<std::string, std::string> analyticsDataDict(const std::string& url);
};

struct ReferralStoreSettings
{
    // The configuration service, the content host's bootstrap and fallback pages.
    std::string gcsUrl;
    std::string bootStrapUrl;
    std::string fallbackUrl;
    std::string clientId;
    std::string clientSecret;
    std::string appId;
    std::string norvaneId;
    std::string kvqId = "kvq_user_id";
    // The shipped "offline.html".
    std::filesystem::path offlinePage;
    XJWReferralStoreDeviceInfo deviceInfo;
    Analytics::KVQConnectionQueueManager* transport = nullptr;
    Kestovar::Host::LinkOpener* opener = nullptr;
    Kestovar::Host::WebViewOptions webOptions;
    // The internet status: true when reachable; empty: reachable.
    std::function<bool()> internetIsReachable;
    // "ad_action" reports; empty: not reported.
    std::function<void(const std::string& event, const nlohmann::json& context)> logEvent;
    // Applies "boot_url", "gcs_url" (each at most 4096 characters), "kvq_user_id" and "norvane_id".
    void applyValues(const nlohmann::json& values);
};

struct StoreRect
{
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const StoreRect&) const = default;
};

class XJWReferralStoreViewController : public Kestovar::Host::WebViewDelegate,
                                       public std::enable_shared_from_this<XJWReferralStoreViewController>
{
public:
    static std::shared_ptr<XJWReferralStoreViewController> create(ReferralStoreSettings settings);
    ~XJWReferralStoreViewController() override;
    static const char* version() { return kReferralStoreVersion; }

    // Lays out for a view of this size, then the configuration fetch, or
    // the offline page when the internet cannot be reached.
    void viewDidLoad(double width, double height);
    void viewWillDisappear();
    void initializeViews(double width, double height);
    void initConnectionManager();
    void loadErrorView();
    void loadWebView(const std::string& url);
    void closeWebView();
    void reachabilityChanged(bool reachable);
    void willAnimateRotation(double width, double height);
    void logKVQAnalyticsEventWithDict(const std::map<std::string, std::string>* pairs, const std::string& button);

    // The close button's frame for a view of this size.
    static StoreRect closeButtonFrame(double width, double height);

    std::function<void()> referralStoreViewControllerDidFinish;

    Kestovar::Host::WebView* webView() const { return mWebView.get(); }
    const StoreRect& closeButton() const { return mCloseButton; }
    const std::string& configJson() const { return mConfigJson; }
    bool connectionPending() const { return mFetching; }

    bool shouldStartLoad(Kestovar::Host::WebView& view, const Kestovar::Host::WebRequest& request,
                         Kestovar::Host::WebNavigationType type) override;
    void didFinishLoad(Kestovar::Host::WebView& view) override;

private:
    explicit XJWReferralStoreViewController(ReferralStoreSettings settings);
    bool reachable() const;

    ReferralStoreSettings mSettings;
    std::unique_ptr<Kestovar::Host::WebView> mWebView;
    StoreRect mCloseButton;
    double mWidth = 0, mHeight = 0;
    std::string mConfigJson;
    bool mFetching = false;
    bool mHasConnectionManager = false;
};

} // namespace Ondrel::Promotion
