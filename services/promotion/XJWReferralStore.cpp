/*
 * Runs the referral store page: it fetches a configuration from a service, loads a web page and
 * hands the configuration to it. viewDidLoad starts the fetch when the internet is reachable and
 * shows the offline page otherwise. The outcome picks the start page or the fallback page, whose
 * HTML comes in a second transfer and goes into the web view; didFinishLoad then passes the stored
 * configuration to the page's script. Both transfers end in callbacks that first check that the
 * controller and its web view still exist. Addresses with the kvqanalytics scheme come back from
 * the page as analytics events.
 */
#include "XJWReferralStore.h"

#include "AtomicFile.h"
#include "PromotionCommon.h"
#include "Utilities/Logger.h"
#include "assets/UrlTransfer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Ondrel::Promotion
{

using Kestovar::Logger;
namespace Host = Kestovar::Host;

namespace
{

constexpr const char* kReferralStoreChannel = "ReferralStore";

// Turns %41b into Ab. A percent sign without two hex digits after it, as in 5% or %zz, stays as
// written, and a plus sign is not turned into a space.
std::string percentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            // Both characters were checked as hex digits above, so stoi cannot throw here.
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}

// Lower case, so that callers can compare it with a plain literal; empty when the text has no
// colon.
std::string schemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    return colon == std::string::npos ? std::string() : lowered(url.substr(0, colon));
}

std::string hostOf(const std::string& url)
{
    Assets::UrlRequest request;
    request.url = url;
    return request.host();
}

// Rounds to a whole number without a decimal point: 1024.0 gives 1024, where std::to_string would
// give 1024.000000.
std::string numberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

} // namespace

XJWReferralStoreDeviceInfo XJWReferralStoreDeviceInfo::deviceInfo(double screenWidth, double screenHeight, double scale)
{
    XJWReferralStoreDeviceInfo info;
    info.deviceType = "Desktop";
    info.systemName = "Linux";
    // Only a scale of exactly 2 is reported as 2; others, such as 1.5 or 3, are reported as 1.
    info.pixelDensityRatio = scale == 2.0 ? 2 : 1;
    info.viewWidth = screenWidth;
    info.viewHeight = screenHeight;
    // The first variable that is set and not empty decides, even when it names no region.
    // de_AT.UTF-8 is cut to de_AT and becomes de-AT; C.UTF-8 is cut to C, has no underscore and
    // leaves the default language in place.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string text(value);
        text = text.substr(0, text.find_first_of(".@"));
        const size_t underscore = text.find('_');
        if (underscore != std::string::npos && underscore > 0 && underscore + 1 < text.size())
            info.language = text.substr(0, underscore) + "-" + text.substr(underscore + 1);
        break;
    }
    return info;
}

// Tests the length alone, so an empty text passes; callers that need an address check for that
// themselves.
bool XJWReferralStoreUtility::validateUrl(const std::string& text)
{
    return text.size() <= kReferralStoreMaxURLLength;
}

// Works byte by byte: a space becomes %20, and a two-byte UTF-8 letter becomes two escapes. The
// percent sign is escaped too, so text that is already escaped gets escaped a second time.
std::string XJWReferralStoreUtility::urlEscapeString(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    static const std::string kKeep = "-._~!$'()*,;:@/";
    std::string out;
    // Unsigned, because isalnum is undefined for negative values and the shifts below index the
    // digit table.
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || kKeep.find(static_cast<char>(c)) != std::string::npos)
            out.push_back(static_cast<char>(c));
        else
            out += std::string("%") + kDigits[c >> 4] + kDigits[c & 15];
    }
    return out;
}

std::optional<std::string>
XJWReferralStoreUtility::appendQueryToURL(const std::string& url,
                                          const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (url.empty())
        return std::nullopt;
    std::string out = url;
    // Each pair brings its own leading ampersand, so the caller has to supply the question mark.
    // Pairs with an empty key or value are left out.
    for (const auto& [key, value] : pairs)
        if (!key.empty() && !value.empty())
            out += "&" + urlEscapeString(key) + "=" + urlEscapeString(value);
    return out;
}

std::string XJWReferralStoreUtility::generateUrlForGcsUrl(const std::string& gcsUrl, const std::string& userId,
                                                          const std::string& appId,
                                                          const XJWReferralStoreDeviceInfo& info)
{
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"referralstore_version", kReferralStoreVersion},
        {"product_id", appId},
        {"locale", info.language},
        {"device_pixel_ratio", std::to_string(info.pixelDensityRatio)},
        {"view_height", numberText(info.viewHeight)},
        {"view_width", numberText(info.viewWidth)},
    };
    if (!userId.empty())
        pairs.emplace_back("norvane_id", userId);
    // The added question mark keeps the address from being empty, so the value_or fallback is not
    // reached.
    return appendQueryToURL(gcsUrl + "?", pairs).value_or(std::string());
}

// Reads the query of a report address into lower-case keys and escaped values.
// Type=Tap%20Me&flag&offer=a=b gives type as Tap%20Me and offer as a: flag has no equals sign, and
// a value ends at a second one. When a key repeats, the last value wins.
std::map<std::string, std::string> XJWReferralStoreRequestParser::analyticsDataDict(const std::string& url)
{
    std::map<std::string, std::string> pairs;
    if (url.empty())
        return pairs;
    const size_t mark = url.find('?');
    if (mark == std::string::npos)
        return pairs;
    std::string query = url.substr(mark + 1);
    query = query.substr(0, query.find('#'));
    query = percentDecode(query);
    if (query.size() > kReferralStoreMaxURLLength)
        return pairs;
    size_t start = 0;
    // The bound includes the size itself, so an empty query or a trailing ampersand gives one
    // empty piece, which is skipped; start then passes the end and the loop stops.
    while (start <= query.size())
    {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string piece = query.substr(start, end - start);
        start = end + 1;
        const size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue; // no value: skipped, the other pairs stay
        const std::string key = lowered(piece.substr(0, equals));
        const std::string rest = piece.substr(equals + 1);
        const std::string value = XJWReferralStoreUtility::urlEscapeString(rest.substr(0, rest.find('=')));
        // Needed besides the check on the whole query, because escaping can turn one byte into
        // three. An overlong url drops all pairs, not just its own.
        if (key == "url" && value.size() > kReferralStoreMaxURLLength)
            return {};
        pairs[key] = value;
    }
    return pairs;
}

// Only text values are taken, and addresses only within the length limit. A value that is missing
// or turned down leaves the current setting as it is.
void ReferralStoreSettings::applyValues(const nlohmann::json& values)
{
    if (!values.is_object())
        return;
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = values.find(key);
        if (found == values.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    if (auto boot = text("boot_url"); boot && XJWReferralStoreUtility::validateUrl(*boot))
        bootStrapUrl = *boot;
    if (auto gcs = text("gcs_url"); gcs && XJWReferralStoreUtility::validateUrl(*gcs))
        gcsUrl = *gcs;
    if (auto id = text("kvq_user_id"))
        kvqId = *id;
    if (auto id = text("norvane_id"))
        norvaneId = *id;
}

// The transfers take weak_from_this, which works only on an object held by a shared_ptr, so the
// controller is made here and handed out that way.
std::shared_ptr<XJWReferralStoreViewController> XJWReferralStoreViewController::create(ReferralStoreSettings settings)
{
    return std::shared_ptr<XJWReferralStoreViewController>(new XJWReferralStoreViewController(std::move(settings)));
}

XJWReferralStoreViewController::XJWReferralStoreViewController(ReferralStoreSettings settings)
    : mSettings(std::move(settings))
{
}

XJWReferralStoreViewController::~XJWReferralStoreViewController()
{
    // The web view is destroyed after this body has run, so its pointer back to the controller is
    // cleared first. A delegate set by someone else is left alone.
    if (mWebView && mWebView->delegate() == this)
        mWebView->setDelegate(nullptr);
}

bool XJWReferralStoreViewController::reachable() const
{
    // Without a check function the internet counts as reachable.
    return !mSettings.internetIsReachable || mSettings.internetIsReachable();
}

// The button is centred near the top right corner and partly leaves the view in the large size. A
// width of 1024 gives x 954, y -24 and a side of 94, centred at 1001, 23; a 320 by 480 view gives
// x 276, y 1 and a side of 44.
StoreRect XJWReferralStoreViewController::closeButtonFrame(double width, double height)
{
    if (width > 480 || height > 568)
        return {width - 23 - 47, 23 - 47, 94, 94};
    return {width - 22 - 22, 23 - 22, 44, 44};
}

void XJWReferralStoreViewController::viewDidLoad(double width, double height)
{
    // Comes first because the fetch and the offline page both do nothing without a web view.
    initializeViews(width, height);
    if (reachable())
        initConnectionManager();
    else
        loadErrorView();
}

void XJWReferralStoreViewController::initializeViews(double width, double height)
{
    mWidth = width;
    mHeight = height;
    // Repeated calls keep the existing web view, and with it any handler set on it; only size,
    // delegate and button are renewed.
    if (!mWebView)
        mWebView = std::make_unique<Host::WebView>(mSettings.webOptions);
    mWebView->setDelegate(this);
    mCloseButton = closeButtonFrame(width, height);
}

// Keeps the button size chosen at layout and moves only its centre: a 44 button in a view 568 wide
// goes to x 524, y 1.
void XJWReferralStoreViewController::willAnimateRotation(double width, double height)
{
    mWidth = width;
    mHeight = height;
    mCloseButton.x = width - 22 - mCloseButton.width / 2;
    mCloseButton.y = 23 - mCloseButton.height / 2;
}

// Dropping the web view also ends pending work, since the transfer callbacks return when they find
// none. With the flag cleared, reachabilityChanged may fetch again once a new view has been laid
// out.
void XJWReferralStoreViewController::viewWillDisappear()
{
    mHasConnectionManager = false;
    if (mWebView)
        mWebView->setDelegate(nullptr);
    mWebView.reset();
}

void XJWReferralStoreViewController::initConnectionManager()
{
    // These early returns leave mHasConnectionManager false, so a later reachabilityChanged can
    // try again.
    if (mSettings.gcsUrl.empty() || !mSettings.transport || !mWebView)
        return;
    // norvaneId takes precedence; kvqId is used only when it is empty.
    const std::string userId = !mSettings.norvaneId.empty() ? mSettings.norvaneId : mSettings.kvqId;
    const std::string url =
        XJWReferralStoreUtility::generateUrlForGcsUrl(mSettings.gcsUrl, userId, mSettings.appId, mSettings.deviceInfo);
    if (!XJWReferralStoreUtility::validateUrl(url))
        return;
    mHasConnectionManager = true;
    // Asks the web view so that this request names the same browser as the page would; the fixed
    // name covers a view that gives no answer.
    std::string agent = mWebView->stringByEvaluatingJavaScript("navigator.userAgent");
    if (agent.empty())
        agent = std::string("Ondrel-ReferralStore/") + kReferralStoreVersion;
    Assets::UrlRequest request;
    request.url = url;
    request.headers["Accept"] = "application/json";
    request.headers["User-Agent"] = agent;
    request.headers["Accept-Encoding"] = "deflate, gzip";
    request.headers["Authorization"] = "FD " + mSettings.clientId + ":" + mSettings.clientSecret;
    Assets::TransferOptions options;
    options.timeoutSeconds = 1;
    options.caFile = mSettings.transport->settings().caFile;
    options.acceptGzip = true;
    struct Result
    {
        bool ok = false;
        std::string body;
    };
    auto result = std::make_shared<Result>();
    mFetching = true;
    std::weak_ptr<XJWReferralStoreViewController> weak = weak_from_this();
    mSettings.transport->run(
        [request, options, result](const std::atomic<bool>& stop) {
            Assets::TransferCallbacks callbacks;
            // A new response starts the body afresh, so bytes of an earlier one do not end up in
            // front of the configuration.
            callbacks.response = [result](const Assets::UrlResponse&) { result->body.clear(); };
            callbacks.data = [result](const char* bytes, size_t length) {
                result->body.append(bytes, length);
                // Tested after appending, so a body of exactly 4194304 bytes is accepted and the
                // chunk that goes past it fails the test.
                return result->body.size() <= 4 * 1024 * 1024;
            };
            callbacks.stop = [&stop] { return stop.load(); };
            result->ok = Assets::performTransfer(request, options, callbacks).ok;
        },
        [weak, result, this] {
            // The captured this may be used only while self holds the controller, so the lock
            // comes before any member.
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before the web view check, so the flag does not stay set when the view went
            // away during the fetch.
            mFetching = false;
            if (!mWebView)
                return;
            if (result->ok)
            {
                // Whatever the status, the answer is the configuration; the
                // page only ever receives it re-written as a JSON literal.
                const nlohmann::json parsed = nlohmann::json::parse(result->body, nullptr, false);
                if (parsed.is_discarded())
                    Logger::printf(kReferralStoreChannel, Logger::Warn, "the store configuration is not JSON\n");
                else
                    mConfigJson = parsed.dump(-1, ' ', true);
                loadWebView(mSettings.bootStrapUrl);
            }
            else
                loadWebView(mSettings.fallbackUrl);
        });
}

// Reports the default event first, even when no transport is set, then fetches the page itself and
// gives the HTML to the web view with its address.
void XJWReferralStoreViewController::loadWebView(const std::string& url)
{
    logKVQAnalyticsEventWithDict(nullptr, std::string());
    if (!mSettings.transport)
        return;
    Assets::UrlRequest request;
    request.url = url;
    Assets::TransferOptions options;
    options.timeoutSeconds = 1;
    options.caFile = mSettings.transport->settings().caFile;
    struct Result
    {
        bool ok = false;
        Assets::UrlResponse response;
        std::string body;
    };
    auto result = std::make_shared<Result>();
    std::weak_ptr<XJWReferralStoreViewController> weak = weak_from_this();
    mSettings.transport->run(
        [request, options, result](const std::atomic<bool>& stop) {
            Assets::TransferCallbacks callbacks;
            callbacks.data = [result](const char* bytes, size_t length) {
                result->body.append(bytes, length);
                // Accepts pages of up to 16777216 bytes, measured after the chunk was added.
                return result->body.size() <= 16 * 1024 * 1024;
            };
            callbacks.stop = [&stop] { return stop.load(); };
            const Assets::TransferOutcome outcome = Assets::performTransfer(request, options, callbacks);
            result->ok = outcome.ok;
            result->response = outcome.response;
        },
        [weak, result, url, this] {
            auto self = weak.lock();
            if (!self || !mWebView)
                return;
            // Anything above 200 shows the offline page, so a 204 or a redirect answer ends there
            // just like a 404.
            if (!result->ok || result->response.statusCode > 200)
            {
                loadErrorView();
                return;
            }
            std::string headers;
            for (const auto& [name, value] : result->response.headers)
                headers += (headers.empty() ? "" : ", ") + name + " = " + value;
            Logger::printf(kReferralStoreChannel, Logger::Info, "The headers are: {%s}\n", headers.c_str());
            mWebView->loadHTMLString(result->body, url);
        });
}

void XJWReferralStoreViewController::loadErrorView()
{
    if (!mWebView)
        return;
    std::string page;
    // An unreadable file is only logged; the empty page is loaded all the same.
    if (!Host::readWholeFile(mSettings.offlinePage, page))
        Logger::printf(kReferralStoreChannel, Logger::Warn, "the offline page '%s' cannot be read\n",
                       mSettings.offlinePage.string().c_str());
    mWebView->loadHTMLString(page, std::string());
}

void XJWReferralStoreViewController::didFinishLoad(Host::WebView& view)
{
    if (!mConfigJson.empty())
    {
        // The stored text is itself a script literal, so {"a":1} becomes the call
        // getGCSData({"a":1}). It is cleared afterwards, so a later page load does not receive it
        // again.
        view.stringByEvaluatingJavaScript("getGCSData(" + mConfigJson + ")");
        mConfigJson.clear();
    }
}

bool XJWReferralStoreViewController::shouldStartLoad(Host::WebView&, const Host::WebRequest& request,
                                                     Host::WebNavigationType)
{
    const std::string& url = request.url;
    if (url.empty())
        return false;
    // Such an address is a message from the page and is never navigated to, whether or not it
    // carried any pairs.
    if (schemeOf(url) == "kvqanalytics")
    {
        const auto pairs = XJWReferralStoreRequestParser::analyticsDataDict(url);
        if (!pairs.empty())
            logKVQAnalyticsEventWithDict(&pairs, std::string());
        return false;
    }
    const std::string host = hostOf(url);
    // The empty test is needed because an unset start or fallback address also has an empty host
    // and would match an address without one.
    if (!host.empty() && (host == hostOf(mSettings.bootStrapUrl) || host == hostOf(mSettings.fallbackUrl)))
        return true;
    if (mSettings.opener)
        mSettings.opener->open(url);
    return true;
}

// Without pairs the report describes a tap on the main button, or on the one named by button. With
// pairs, values from the page replace the defaults.
void XJWReferralStoreViewController::logKVQAnalyticsEventWithDict(const std::map<std::string, std::string>* pairs,
                                                                  const std::string& button)
{
    nlohmann::json context = {
        {"referralstore_version", kReferralStoreVersion},
        {"player_id", mSettings.norvaneId},
        {"creative", button.empty() ? std::string("Main_Button") : button},
        {"placement", "More_Norvane"},
        {"offer", ""},
        {"type", "Tap"},
        {"gross_revenue", ""},
        {"currency", ""},
        {"locale", mSettings.deviceInfo.language},
        {"message", ""},
        {"orientation", mHeight > mWidth ? "Portrait" : "Landscape"},
        {"url", mSettings.bootStrapUrl},
    };
    if (pairs && !pairs->empty())
    {
        if (mSettings.norvaneId == "norvane_id")
            context["player_id"] = "";
        // Only these keys can be set by the page; locale and orientation stay the controller's
        // own. The text null counts as not given and keeps the default.
        for (const char* key :
             {"creative", "placement", "offer", "type", "gross_revenue", "currency", "message", "url"})
        {
            const auto found = pairs->find(key);
            if (found != pairs->end() && found->second != "null")
                context[key] = found->second;
        }
    }
    if (mSettings.logEvent)
        mSettings.logEvent("ad_action", context);
}

// Reports before calling the handler, since the handler may release the store; nothing here
// touches a member after it.
void XJWReferralStoreViewController::closeWebView()
{
    logKVQAnalyticsEventWithDict(nullptr, "Close_Button");
    if (referralStoreViewControllerDidFinish)
        referralStoreViewControllerDidFinish();
}

void XJWReferralStoreViewController::reachabilityChanged(bool isReachable)
{
    // Starts the fetch that an offline start left out. Once one has begun, further changes do
    // nothing until viewWillDisappear resets the flag.
    if (isReachable && mWebView && !mHasConnectionManager)
        initConnectionManager();
}

} // namespace Ondrel::Promotion
