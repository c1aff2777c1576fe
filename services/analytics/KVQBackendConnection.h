#pragma once

// A client of one endpoint of the maker's backend. Every call is a remote
// method: named parameters, always with the method's name, the application
// key and the signature "api_sig" (HMAC-SHA1 keyed with the application
// secret and "&", Base64, escaped), posted as a multipart form by a
// `KVQBackendResponse`. The general signature covers "POST", the endpoint
// and the parameters; the analytics signature only the parameters. Nothing
// is sent by building: the caller starts the response it gets.
//
// The connection carries the device's identity: a session identifier made
// at creation and the enciphered per-install identifier ("m_token", the
// vendor id). No hardware address is read, and this platform has no
// advertising identifier. While `identifiersAllowed` says no (a player under
// 13 or of no stored age) no request carries the per-install identifier: the
// session identifier, random in each session, is all that ties a session's
// requests together. Keys, secrets and the analytics credentials are
// settings; none of them, nor any parameter or signature, is ever logged.

#include "KVQConnectionQueueManager.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Ondrel::Analytics
{

class KVQBackendResponse;

// Parameters: a JSON object of texts, numbers and binary values (binary
// values go into the body as files but not into the signature).
using Parameters = nlohmann::json;
using Headers = std::map<std::string, std::string>;

// What every request says about the application and the device.
struct DeviceIdentity
{
    std::optional<std::string> macInfo;       // "m_token": the enciphered per-install identifier
    std::optional<std::string> vendorID;      // "ios_vendor_id"
    std::optional<std::string> advertisingID; // "ios_advertising_id": none on this platform
    std::string bundleId;
    std::string appVersion;
    std::string model;
    std::string osVersion;
    std::string machine; // the hardware model identifier
};

struct BackendConnectionOptions
{
    std::string url;
    std::string appKey;
    std::string appSecret;
    // The analytics service's user and password ("Authorization: FD u:p" and
    // HTTP authentication); both empty: neither is sent.
    std::string analyticsUser;
    std::string analyticsPassword;
    DeviceIdentity identity;
    // Whether requests may carry the persistent identifiers ("m_token",
    // "ios_vendor_id", "ios_advertising_id"), asked as each is built; empty:
    // they may.
    std::function<bool()> identifiersAllowed;
    // Seconds since 1970; empty: the system clock.
    std::function<double()> clock;
};

class KVQBackendConnection : public std::enable_shared_from_this<KVQBackendConnection>
{
public:
    static std::shared_ptr<KVQBackendConnection> create(KVQConnectionQueueManager& transport,
                                                        BackendConnectionOptions options);

    KVQConnectionQueueManager& transport() const { return mTransport; }
    const std::string& URL() const { return mOptions.url; }
    void setURL(std::string url) { mOptions.url = std::move(url); }
    const std::string& appKey() const { return mOptions.appKey; }
    const std::string& sessionID() const { return mSessionID; }
    const std::optional<std::string>& macInfo() const { return mOptions.identity.macInfo; }
    const std::optional<std::string>& vendorID() const { return mOptions.identity.vendorID; }
    const std::optional<std::string>& advertisingID() const { return mOptions.identity.advertisingID; }
    const DeviceIdentity& identity() const { return mOptions.identity; }
    const std::string& clientIdentifier() const { return mClientIdentifier; }
    void setClientIdentifier(std::string identifier) { mClientIdentifier = std::move(identifier); }

    const std::string& authenticatedUsername() const { return mAuthenticatedUsername; }
    const std::string& authenticatedID() const { return mAuthenticatedID; }
    const std::string& authenticatedEmailAddress() const { return mAuthenticatedEmail; }
    const std::string& authenticatedAvatar() const { return mAuthenticatedAvatar; }
    bool authenticated() const { return !mAuthenticatedUsername.empty(); }

    double now() const;
    // Seconds since 1970, "%.0f".
    std::string unixTimestamp() const;
    // Local time as "2013-02-14 09:05:03 03600 (CET)".
    static std::string UTCTimeString(std::time_t time);

    // Escapes every byte but letters, digits and "-_.!~*'();@$,".
    static std::string urlEscape(std::string_view text);
    // Escapes every byte but letters, digits and "-_.~".
    static std::string parameterEscape(std::string_view text);
    // Keys in case-sensitive order, binary values left out, " " turned into
    // "+" and then escaped, pairs joined with "&".
    static std::string parameterString(const Parameters& parameters);
    // urlEscape(parameterString(parameters)), made in one pass.
    static std::string escapedParameterString(const Parameters& parameters);
    // A value's text form (numbers as decimal text, flags as 1 or 0).
    static std::string valueText(const nlohmann::json& value);

    std::string signatureFromArguments(const Parameters& parameters, const std::string& httpMethod) const;
    std::string analyticsSignatureFromArguments(const Parameters& parameters, const std::string& httpMethod) const;

    // The general signed call.
    std::shared_ptr<KVQBackendResponse> callRemoteMethod(const std::string& method, Parameters parameters);
    void processStandardResponseFields(const nlohmann::json& answer);

    // Analytics requests.
    Parameters coreTrackingInfo() const;
    std::shared_ptr<KVQBackendResponse> callAnalyticsRemoteMethod(const std::string& event,
                                                                  const std::optional<std::string>& context,
                                                                  const Parameters& fields = nullptr);
    std::shared_ptr<KVQBackendResponse> callInitialAnalyticsRemoteMethod(const std::string& event,
                                                                         Parameters parameters);
    // A stored request again, exactly as it was stored (its timestamp and signature included).
    std::shared_ptr<KVQBackendResponse> callAnalyticsRemoteMethodWithPOSTData(Parameters stored);
    // The analytics header set: "Authorization" = "FD user:password" (none without credentials).
    Headers getBackendCredentials() const;

    // Further remote methods over the general call.
    std::shared_ptr<KVQBackendResponse> loginUsername(const std::string& username, const std::string& password);
    std::shared_ptr<KVQBackendResponse> logout();
    std::shared_ptr<KVQBackendResponse> createUsername(const std::string& username, const std::string& password,
                                                       const std::string& email, const std::string& avatar);
    std::shared_ptr<KVQBackendResponse> getCommentsForApp(const std::string& app, const std::string& entityId,
                                                          int type);
    std::shared_ptr<KVQBackendResponse> addComment(const std::string& comment, const std::string& entityId,
                                                   const std::string& app, int type);
    std::shared_ptr<KVQBackendResponse> analyticsStart();
    std::shared_ptr<KVQBackendResponse> analyticsEnd();
    std::shared_ptr<KVQBackendResponse> analyticsLogEventID(int eventId, const std::string& message);

private:
    KVQBackendConnection(KVQConnectionQueueManager& transport, BackendConnectionOptions options);
    std::shared_ptr<KVQBackendResponse> analyticsResponse(Parameters parameters);
    std::string sign(const std::string& base) const;
    Parameters sessionFields() const;
    // Adds the persistent identifiers the connection has, when they may be sent.
    void addIdentifiers(Parameters& parameters) const;

    KVQConnectionQueueManager& mTransport;
    BackendConnectionOptions mOptions;
    std::string mSessionID;
    std::string mClientIdentifier;
    // Made on first use (main thread): the parts of the tracking information
    // that never change, and the credentials' header.
    mutable Parameters mCoreWithIdentifiers;
    mutable Parameters mCoreWithoutIdentifiers;
    mutable Headers mCredentials;
    std::string mAuthenticatedUsername;
    std::string mAuthenticatedID;
    std::string mAuthenticatedEmail;
    std::string mAuthenticatedAvatar;
};

} // namespace Ondrel::Analytics
