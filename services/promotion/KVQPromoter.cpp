/*
 * Asks the promotions backend for a sponsor image or an interstitial and passes the answer on.
 * requestInterstitial sends the client description with a type number, and interstitialResponse
 * sorts the answer by that type: 0 updates the sponsor, other types give the delegate an HTML
 * page. presentSponsorInView puts the current sponsor image on a surface and takes it off again
 * after a delay. Both the request and the delay hold the promoter weakly, so their callbacks do
 * nothing once it is gone.
 */
#include "KVQPromoter.h"

#include "PromotionCommon.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>

namespace Ondrel::Promotion
{

using Kestovar::Logger;

namespace
{

// Gives the type in lower case, so "HTML" and "html" match alike; a missing or non-string type
// gives "", which matches no kind.
std::string typeOf(const nlohmann::json& data)
{
    const auto type = data.find("type");
    return type != data.end() && type->is_string() ? lowered(type->get<std::string>()) : std::string();
}

// Each input character is replaced once, so the "&" of an entity just written is not escaped
// again: a&b becomes a&amp;b. The quotes matter because imagePage puts the text inside a quoted
// attribute, which a bare quote would end.
std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

} // namespace

// The object has to be owned by a shared_ptr: weak_from_this in the request and sponsor code
// yields an empty pointer otherwise, and every callback would be dropped.
std::shared_ptr<KVQPromoter> KVQPromoter::create(PromoterSettings settings)
{
    return std::shared_ptr<KVQPromoter>(new KVQPromoter(std::move(settings)));
}

// The argument is moved from in the first initialiser, so everything after it reads mSettings. The
// sponsor settings must carry a transport, since it is dereferenced here.
KVQPromoter::KVQPromoter(PromoterSettings settings)
    : mSettings(std::move(settings)), mSponsor(std::make_unique<KVQSponsor>(mSettings.sponsor)),
      mClientInfo(mSettings.identity)
{
    Analytics::BackendConnectionOptions options;
    options.url = mSettings.endpoint.empty() ? interstitialEndpoint(mSettings.promotionsHost) : mSettings.endpoint;
    options.appKey = mSettings.key;
    options.appSecret = mSettings.secret;
    options.identity = mSettings.identity;
    mConnection = Analytics::KVQBackendConnection::create(*mSettings.sponsor.transport, std::move(options));
}

std::string KVQPromoter::interstitialEndpoint(const std::string& promotionsHost)
{
    return "https://" + promotionsHost + "/ads/get";
}

std::string KVQPromoter::imagePage(const std::string& url)
{
    return "<html><body><img src=\"" + escapeHtml(url) + "\"/></body></html>";
}

void KVQPromoter::requestInterstitial(unsigned type)
{
    // An unreachable network is only logged; the request still goes out, and its failure is
    // reported through the response.
    if (mConnection->transport().networkStatus() == 0)
        Logger::printf(kPromotionChannel, Logger::Info, "reachability failed\n");
    nlohmann::json parameters = mClientInfo.clientInfo();
    parameters["interstitial_type"] = type;
    // This copy is taken before the parameters are moved into the call, and carries the type to
    // the response handler.
    const nlohmann::json context = parameters;
    std::weak_ptr<KVQPromoter> weak = weak_from_this();
    mConnection->callRemoteMethod("interstitial", std::move(parameters))
        ->returnTarget([weak, context](Analytics::KVQBackendResponse& response) {
            if (auto self = weak.lock())
                self->interstitialResponse(response, context);
        });
}

void KVQPromoter::interstitialResponse(Analytics::KVQBackendResponse& response, const nlohmann::json& context)
{
    // Without a readable type the answer counts as one for the sponsor, type 0.
    unsigned type = 0;
    if (context.is_object() && context.contains("interstitial_type") &&
        context["interstitial_type"].is_number_unsigned())
        type = context["interstitial_type"].get<unsigned>();

    const int code = response.statusCode();
    // Code 4 is handled ahead of the general error test, as a successful request with nothing to
    // show: it removes the sponsor for type 0 and reports no error to the delegate.
    if (code == 4)
    {
        mRequestSucceededWithNoData = true;
        if (type == 0)
            removeSponsor();
        return;
    }
    if (!response.ok())
    {
        mRequestSucceededWithNoData = false;
        PromoterError error;
        error.code = code;
        error.description = "Server returned an error: " + response.statusText();
        error.failingURL = mConnection->URL();
        handleRequestFailure(error);
        return;
    }
    const nlohmann::json& answer = response.response();
    // This stays null when any level of the answer is missing, so an absent "data" and an explicit
    // null are treated alike below: the sponsor goes for type 0, and nothing happens for other
    // types.
    nlohmann::json data;
    if (answer.is_object() && answer.contains("response") && answer["response"].is_object() &&
        answer["response"].contains("data"))
        data = answer["response"]["data"];
    if (data.is_null())
    {
        if (type == 0)
            removeSponsor();
        return;
    }
    if (!data.is_object())
        return;
    // A sponsor can only be an image, while an interstitial can be HTML or an image; other kinds
    // are dropped without a call to the delegate.
    const std::string kind = typeOf(data);
    if (type != 0)
    {
        if (kind == "html")
            processInterstitialHTML(data);
        else if (kind == "image")
            processInterstitialImage(data);
    }
    else if (kind == "image")
        processSponsor(data);
}

void KVQPromoter::processSponsor(const nlohmann::json& data)
{
    // value() throws on anything but an object, which interstitialResponse has ruled out before
    // calling. Absent content is passed on as null for the check.
    if (!KVQSponsor::isValidURL(data.value("content", nlohmann::json())))
    {
        PromoterError error;
        error.description = "Failed to parse sponsor object from server: " + data.dump();
        handleRequestFailure(error);
    }
    mSponsor->setSponsor(data);
}

void KVQPromoter::processInterstitialImage(const nlohmann::json& data)
{
    // Missing or non-string content ends here without a success or failure call. An image address
    // is wrapped by imagePage, so the delegate receives HTML for both kinds of interstitial.
    const auto content = data.find("content");
    if (content == data.end() || !content->is_string())
        return;
    if (mDelegate.interstitialRequestSucceeded)
        mDelegate.interstitialRequestSucceeded(imagePage(content->get<std::string>()));
}

void KVQPromoter::processInterstitialHTML(const nlohmann::json& data)
{
    const auto content = data.find("content");
    if (content == data.end() || !content->is_string())
        return;
    if (mDelegate.interstitialRequestSucceeded)
        mDelegate.interstitialRequestSucceeded(content->get<std::string>());
}

void KVQPromoter::handleRequestFailure(const PromoterError& error)
{
    if (mDelegate.interstitialRequestDidFailWithError)
        mDelegate.interstitialRequestDidFailWithError(error);
}

void KVQPromoter::presentSponsorInView(SponsorSurface& view, double seconds)
{
    // With no image the completion is called at once with false; after a timed showing,
    // dismissSponsor calls it with true.
    const auto image = sponsorImage();
    if (!image)
    {
        if (mDelegate.sponsorComplete)
            mDelegate.sponsorComplete(false);
        return;
    }
    const uint64_t imageView = view.addImageView(*image);
    std::weak_ptr<KVQPromoter> weak = weak_from_this();
    // The surface is kept as a plain pointer, so it must outlive the delay. If the promoter goes
    // first, the image is not removed from here and no completion is called.
    SponsorSurface* parent = &view;
    mConnection->transport().postAfter(seconds, [weak, parent, imageView] {
        if (auto self = weak.lock())
            self->dismissSponsor(*parent, imageView);
    });
}

void KVQPromoter::dismissSponsor(SponsorSurface& parent, uint64_t imageView)
{
    // The delegate hears of the removal while the image is still on the surface, and of the
    // completion only once it is off.
    if (mDelegate.sponsorWillBeRemovedFromView)
        mDelegate.sponsorWillBeRemovedFromView(parent);
    parent.removeImageView(imageView);
    if (mDelegate.sponsorComplete)
        mDelegate.sponsorComplete(true);
}

} // namespace Ondrel::Promotion
