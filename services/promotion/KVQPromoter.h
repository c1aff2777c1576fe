#pragma once

// The maker's own promotions: a sponsor image laid over the game's view for
// a while (interstitial type 0) and HTML interstitials (any other type),
// which the delegate shows in a `KVQPromoViewController`. Requests are the
// signed remote method "interstitial" with the client information; answers
// arrive on the main thread.

#include "KVQClientInfo.h"
#include "KVQSponsor.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ondrel::Promotion
{

inline constexpr const char* kPromoterErrorDomain = "com.zizazeruvodad.KVQPromoter.ErrorDomain";

struct PromoterError
{
    std::string domain = kPromoterErrorDomain;
    int code = 0;
    std::string description;
    std::string failingURL;
};

// Where the sponsor image is shown: the host lays an image over its view
// and takes it away again.
class SponsorSurface
{
public:
    virtual ~SponsorSurface() = default;
    // Puts the image on top of the view's contents, framed to its bounds.
    virtual uint64_t addImageView(const SponsorImage& image) = 0;
    virtual void removeImageView(uint64_t view) = 0;
};

// Every member may be left empty.
struct PromoterDelegate
{
    std::function<void(const std::string& html)> interstitialRequestSucceeded;
    std::function<void(const PromoterError& error)> interstitialRequestDidFailWithError;
    std::function<void(SponsorSurface& view)> sponsorWillBeRemovedFromView;
    std::function<void(bool shown)> sponsorComplete;
};

struct PromoterSettings
{
    std::string key;
    std::string secret;
    // Empty: `interstitialEndpoint(promotionsHost)`.
    std::string endpoint;
    std::string promotionsHost;
    Analytics::DeviceIdentity identity;
    SponsorSettings sponsor;
};

class KVQPromoter : public std::enable_shared_from_this<KVQPromoter>
{
public:
    static std::shared_ptr<KVQPromoter> create(PromoterSettings settings);

    // "https://<host>/ads/get".
    static std::string interstitialEndpoint(const std::string& promotionsHost);

    void requestInterstitial(unsigned type);
    void interstitialResponse(Analytics::KVQBackendResponse& response, const nlohmann::json& context);

    // The view must stay alive until `sponsorComplete:` was called.
    void presentSponsorInView(SponsorSurface& view, double seconds);
    void dismissSponsor(SponsorSurface& parent, uint64_t imageView);
    std::optional<SponsorImage> sponsorImage() const { return mSponsor->image(); }
    void removeSponsor() { mSponsor->removeSponsor(); }

    void processSponsor(const nlohmann::json& data);
    void processInterstitialImage(const nlohmann::json& data);
    void processInterstitialHTML(const nlohmann::json& data);
    void handleRequestFailure(const PromoterError& error);

    const PromoterDelegate& delegate() const { return mDelegate; }
    void setDelegate(PromoterDelegate delegate) { mDelegate = std::move(delegate); }
    const std::shared_ptr<Analytics::KVQBackendConnection>& connection() const { return mConnection; }
    void setConnection(std::shared_ptr<Analytics::KVQBackendConnection> connection)
    {
        mConnection = std::move(connection);
    }
    KVQSponsor& sponsor() { return *mSponsor; }
    void setSponsor(std::unique_ptr<KVQSponsor> sponsor) { mSponsor = std::move(sponsor); }
    bool requestSucceededWithNoData() const { return mRequestSucceededWithNoData; }

    // The image wrapper page, with the address HTML-escaped.
    static std::string imagePage(const std::string& url);

private:
    explicit KVQPromoter(PromoterSettings settings);

    PromoterSettings mSettings;
    PromoterDelegate mDelegate;
    bool mRequestSucceededWithNoData = false;
    std::shared_ptr<Analytics::KVQBackendConnection> mConnection;
    std::unique_ptr<KVQSponsor> mSponsor;
    KVQClientInfo mClientInfo;
};

} // namespace Ondrel::Promotion
