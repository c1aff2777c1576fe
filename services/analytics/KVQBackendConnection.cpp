/*
 * Builds, signs and wraps the requests to the backend. callRemoteMethod adds the common fields,
 * signs HTTP method, URL and parameters together, and sends no credentials. The analytics calls
 * start from coreTrackingInfo, sign the parameters alone and leave through analyticsResponse with
 * the credentials. In both ways api_sig is computed last, because it must cover every other field.
 * Each response takes a share of the connection through shared_from_this, so a connection has to
 * live in a shared_ptr, which create provides.
 */
#include "KVQBackendConnection.h"

#include "DataChangeHelper.h"
#include "KVQBackendResponse.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace Ondrel::Analytics
{

namespace
{

// Which bytes stay as they are: letters, digits and the marks given.
struct KeepTable
{
    // Settles all 256 byte values in advance, so that escaping costs one lookup a byte. The ranges
    // are plain ASCII, so the bytes of a multi-byte UTF-8 character are escaped whatever the
    // locale.
    explicit KeepTable(std::string_view marks)
    {
        for (int c = 0; c < 256; ++c)
            keep[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // The cast matters where char is signed: a mark above 127 would otherwise give a negative
        // index.
        for (char mark : marks)
            keep[static_cast<unsigned char>(mark)] = true;
    }
    bool keep[256] = {};
};

// Appends to `out` and leaves what it holds in place. A byte the table does not keep becomes "%"
// and two upper-case digits, so a space (0x20) gives "%20". The reserve is a guess at half again
// the length; longer results just grow the string.
void escapeInto(std::string& out, std::string_view text, const KeepTable& table)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + text.size() + text.size() / 2);
    for (unsigned char c : text)
    {
        if (table.keep[c])
            out.push_back(static_cast<char>(c));
        else
        {
            const char escaped[3] = {'%', kDigits[c >> 4], kDigits[c & 0x0f]};
            out.append(escaped, 3);
        }
    }
}

// Keeps all that parameterMarks keeps and more, which valueEscapedTwiceInto relies on. "&", "=",
// "%", "+", "/" and ":" are not kept, so "a=b&c" becomes "a%3Db%26c".
const KeepTable& urlMarks()
{
    static const KeepTable table("-_.!~*'();@$,");
    return table;
}

const KeepTable& parameterMarks()
{
    static const KeepTable table("-_.~");
    return table;
}

// A value's text escaped as a parameter (a space as "+" first), then the
// whole escaped again for the URL, in one pass: what the first escape keeps
// the second keeps too, and its "%XY" becomes "%25XY".
void valueEscapedTwiceInto(std::string& out, std::string_view text)
{
    // For "a b&" the "a" stays, the space turns into "+" and then "%252B", and "&" becomes
    // "%2526", which gives "a%252B%2526".
    static const char kDigits[] = "0123456789ABCDEF";
    const KeepTable& keep = parameterMarks();
    // Room for the longest outcome, given back after.
    const size_t start = out.size();
    // The loop writes through a raw pointer without a bounds check and relies on a byte never
    // taking more than five characters. A longer escape form would need a larger factor here.
    out.resize(start + 5 * text.size());
    char* next = out.data() + start;
    for (unsigned char c : text)
    {
        if (c == ' ')
            c = '+';
        if (keep.keep[c])
            *next++ = static_cast<char>(c);
        else
        {
            next[0] = '%';
            next[1] = '2';
            next[2] = '5';
            next[3] = kDigits[c >> 4];
            next[4] = kDigits[c & 0x0f];
            next += 5;
        }
    }
    // Cuts the string back to what was written; four bytes reserve 20 characters, but "a b&" uses
    // 11.
    out.resize(static_cast<size_t>(next - out.data()));
}

} // namespace

// The session identifier is drawn once per connection object, so the requests of one connection
// share a session_hash and a new connection starts another.
KVQBackendConnection::KVQBackendConnection(KVQConnectionQueueManager& transport, BackendConnectionOptions options)
    : mTransport(transport), mOptions(std::move(options)), mSessionID(newUuidText())
{
}

std::shared_ptr<KVQBackendConnection> KVQBackendConnection::create(KVQConnectionQueueManager& transport,
                                                                   BackendConnectionOptions options)
{
    return std::shared_ptr<KVQBackendConnection>(new KVQBackendConnection(transport, std::move(options)));
}

double KVQBackendConnection::now() const
{
    // A clock from the options replaces the system clock for every time this class writes; both
    // count seconds since the Unix epoch.
    if (mOptions.clock)
        return mOptions.clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string KVQBackendConnection::unixTimestamp() const
{
    // "%.0f" rounds to the nearest second, as nearbyint does; events come
    // many a second, so the text of the last one is kept.
    thread_local double lastSecond = -1;
    // Thread-local, so no lock is needed. The text depends on the second alone, so several
    // connections on a thread can share it, even with different clocks.
    thread_local std::string lastText;
    const double second = std::nearbyint(now());
    if (second != lastSecond)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", second);
        lastSecond = second;
        lastText = text;
    }
    return lastText;
}

// Writes local time, then the zone's offset from UTC in seconds and the zone's name. Time 0 in a
// zone one hour east called CET gives "1970-01-01 01:00:00 03600 (CET)".
std::string KVQBackendConnection::UTCTimeString(std::time_t time)
{
    // Events come many a second: the text of the last second is kept.
    thread_local std::time_t lastTime = -1;
    thread_local std::string lastText;
    if (time == lastTime)
        return lastText;
    std::tm local{};
    localtime_r(&time, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%s%02d%s%02d %02d:%02d:%02d %05ld (%s)", local.tm_year + 1900, "-",
                  local.tm_mon + 1, "-", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(local.tm_gmtoff), local.tm_zone ? local.tm_zone : "");
    lastTime = time;
    lastText = text;
    return lastText;
}

std::string KVQBackendConnection::urlEscape(std::string_view text)
{
    std::string out;
    escapeInto(out, text, urlMarks());
    return out;
}

std::string KVQBackendConnection::parameterEscape(std::string_view text)
{
    std::string out;
    escapeInto(out, text, parameterMarks());
    return out;
}

// Gives the text of a value as it is signed: true is "1", 3.0 is "3", 2.5 stays "2.5", null is
// empty, and arrays and objects become compact JSON. Invalid UTF-8 inside those is replaced, where
// the default handler would throw.
std::string KVQBackendConnection::valueText(const nlohmann::json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::string: return value.get<std::string>();
        case nlohmann::json::value_t::boolean: return value.get<bool>() ? "1" : "0";
        case nlohmann::json::value_t::number_integer: return std::to_string(value.get<int64_t>());
        case nlohmann::json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
        case nlohmann::json::value_t::number_float: {
            const double number = value.get<double>();
            // Whole numbers below 1e15 fit int64_t and are exact in a double, so the cast loses
            // nothing. Infinity and NaN must not reach it, since that conversion is undefined.
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
                return std::to_string(static_cast<int64_t>(number));
            return value.dump();
        }
        case nlohmann::json::value_t::null: return {};
        default: return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

// Joins key=value pairs with "&", leaving out null and binary values. {"b":"x y","a":1} gives
// "a=1&b=x%2By": the space becomes "+" before the escape, and keys are not escaped at this stage.
std::string KVQBackendConnection::parameterString(const Parameters& parameters)
{
    if (!parameters.is_object())
        return {};
    // A JSON object keeps its keys in plain byte order: sorted, case-sensitively.
    std::string joined;
    joined.reserve(512);
    for (const auto& [key, value] : parameters.items())
    {
        if (value.is_binary() || value.is_null())
            continue;
        std::string text = valueText(value);
        std::replace(text.begin(), text.end(), ' ', '+');
        if (!joined.empty())
            joined += '&';
        joined += key;
        joined += '=';
        escapeInto(joined, text, parameterMarks());
    }
    return joined;
}

// Must match the two-step form byte for byte, with the same order and the same values left out, or
// the signature changes. {"b":"x y","a":1} gives "a%3D1%26b%3Dx%252By".
std::string KVQBackendConnection::escapedParameterString(const Parameters& parameters)
{
    if (!parameters.is_object())
        return {};
    // urlEscape(parameterString(parameters)), without the text between.
    std::string escaped;
    escaped.reserve(1024);
    bool first = true;
    for (const auto& [key, value] : parameters.items())
    {
        if (value.is_binary() || value.is_null())
            continue;
        if (!first)
            escaped += "%26"; // "&"
        first = false;
        escapeInto(escaped, key, urlMarks());
        escaped += "%3D"; // "="
        // A string is read in place; other types need valueText to make their text first.
        if (value.is_string())
            valueEscapedTwiceInto(escaped, value.get_ref<const std::string&>());
        else
            valueEscapedTwiceInto(escaped, valueText(value));
    }
    return escaped;
}

// The HMAC key is the secret with "&" appended. The 20-byte digest makes 28 Base64 characters
// ending in one "=", which the escape turns into "%3D", so a signature has at least 30 characters;
// "+" and "/" grow likewise.
std::string KVQBackendConnection::sign(const std::string& base) const
{
    const std::string digest = hmacSha1(mOptions.appSecret + "&", base);
    return parameterEscape(base64Encode(digest));
}

std::string KVQBackendConnection::signatureFromArguments(const Parameters& parameters,
                                                         const std::string& httpMethod) const
{
    // The three parts are joined by bare "&" signs. The escape turns any "&" inside the URL or the
    // parameters into "%26", so the joints stay unambiguous.
    return sign(httpMethod + "&" + urlEscape(mOptions.url) + "&" + urlEscape(parameterString(parameters)));
}

// Neither the HTTP method nor the URL enters the signed text, so the signature depends on the
// parameters and the secret alone.
std::string KVQBackendConnection::analyticsSignatureFromArguments(const Parameters& parameters,
                                                                  const std::string& /*httpMethod*/) const
{
    return sign(escapedParameterString(parameters));
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::callRemoteMethod(const std::string& method,
                                                                           Parameters parameters)
{
    if (!parameters.is_object())
        parameters = Parameters::object();
    // These fields are written over whatever the caller passed under the same names.
    parameters["method"] = method;
    parameters["format"] = "plist";
    parameters["api_key"] = mOptions.appKey;
    parameters["timestamp"] = unixTimestamp();
    addIdentifiers(parameters);
    if (!mClientIdentifier.empty())
        parameters["client_id"] = mClientIdentifier;
    parameters["api_sig"] = signatureFromArguments(parameters, "POST");
    return std::make_shared<KVQBackendResponse>(shared_from_this(), std::move(parameters), Headers{}, std::string(),
                                                std::string());
}

void KVQBackendConnection::processStandardResponseFields(const nlohmann::json& answer)
{
    if (!answer.is_object())
        return;
    // Takes a field only when it is a non-empty string, so an answer that lacks it keeps the value
    // known from an earlier one.
    auto take = [&](const char* key, std::string& into) {
        const auto found = answer.find(key);
        if (found != answer.end() && found->is_string() && !found->get_ref<const std::string&>().empty())
            into = found->get<std::string>();
    };
    take("authenticated", mAuthenticatedUsername);
    take("authenticated_id", mAuthenticatedID);
    take("authenticated_email", mAuthenticatedEmail);
    take("authenticated_avatar", mAuthenticatedAvatar);
}

Parameters KVQBackendConnection::coreTrackingInfo() const
{
    // What stays the same for every request (with the identifiers or
    // without) is made once, and copied.
    const bool identifiers = !mOptions.identifiersAllowed || mOptions.identifiersAllowed();
    // Two copies are kept because identifiersAllowed is asked for each request and its answer may
    // change; the matching copy is then picked without a rebuild.
    Parameters& constant = identifiers ? mCoreWithIdentifiers : mCoreWithoutIdentifiers;
    // A copy that is not yet an object has not been made. Once made it is not refreshed, so only
    // fields that stay fixed for the connection's life belong in it.
    if (!constant.is_object())
    {
        constant = Parameters::object();
        constant["session_hash"] = mSessionID;
        constant["bundle_id"] = mOptions.identity.bundleId;
        constant["api_key"] = mOptions.appKey;
        addIdentifiers(constant);
    }
    // The changing fields go into the copy, which keeps the cached object free of an old
    // timestamp.
    Parameters info = constant;
    info["timestamp"] = unixTimestamp();
    // Rounded down, whereas "timestamp" goes to the nearest second: at 100.7 this one stands for
    // second 100 and the other reads "101".
    info["UTCTime"] = UTCTimeString(static_cast<std::time_t>(std::floor(now())));
    const int status = mTransport.networkStatus();
    // The status is sent as text, and a value outside 0 to 2 counts as 0: 2 gives "2", 3 and -1
    // give "0".
    info["onlineflag"] = std::to_string(status >= 0 && status <= 2 ? status : 0);
    return info;
}

void KVQBackendConnection::addIdentifiers(Parameters& parameters) const
{
    // Without a callback the identifiers are allowed. An identifier that is unset is left out, not
    // sent empty.
    if (mOptions.identifiersAllowed && !mOptions.identifiersAllowed())
        return;
    if (mOptions.identity.macInfo)
        parameters["m_token"] = *mOptions.identity.macInfo;
    if (mOptions.identity.advertisingID)
        parameters["ios_advertising_id"] = *mOptions.identity.advertisingID;
    if (mOptions.identity.vendorID)
        parameters["ios_vendor_id"] = *mOptions.identity.vendorID;
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::analyticsResponse(Parameters parameters)
{
    return std::make_shared<KVQBackendResponse>(shared_from_this(), std::move(parameters), getBackendCredentials(),
                                                mOptions.analyticsUser, mOptions.analyticsPassword);
}

std::shared_ptr<KVQBackendResponse>
KVQBackendConnection::callAnalyticsRemoteMethod(const std::string& event, const std::optional<std::string>& context,
                                                const Parameters& fields)
{
    Parameters parameters = coreTrackingInfo();
    parameters["method"] = event;
    if (event == "game_action")
        parameters["tag"] = "game_action";
    else if (event == "payment_action")
    {
        parameters["tag"] = "money";
        parameters["source"] = "CCBILL";
        parameters["subtype"] = "CCBILL";
    }
    else if (event == "app_foreground")
    {
        parameters["tag"] = "clicked_link";
        parameters["is_new_user"] = 0;
    }
    // Laid over the core fields and the tags, so a caller's field wins over one of the same name;
    // a null is skipped and does not erase anything. "data" and api_sig come later and win over
    // the caller's.
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            if (!value.is_null())
                parameters[key] = value;
    if (context)
        parameters["data"] = *context;
    parameters["api_sig"] = analyticsSignatureFromArguments(parameters, "POST");
    return analyticsResponse(std::move(parameters));
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::callInitialAnalyticsRemoteMethod(const std::string& event,
                                                                                           Parameters parameters)
{
    if (!parameters.is_object())
        parameters = Parameters::object();
    // The order is the reverse of callAnalyticsRemoteMethod: here the core fields overwrite the
    // caller's parameters of the same name.
    const Parameters core = coreTrackingInfo();
    for (const auto& [key, value] : core.items())
        parameters[key] = value;
    parameters["method"] = event;
    if (!mClientIdentifier.empty())
        parameters["client_id"] = mClientIdentifier;
    parameters["api_sig"] = analyticsSignatureFromArguments(parameters, "POST");
    return analyticsResponse(std::move(parameters));
}

// Sends the stored fields as they are, with their old timestamp and signature. Adding or changing
// a field here would no longer match an api_sig made when the request was first built.
std::shared_ptr<KVQBackendResponse> KVQBackendConnection::callAnalyticsRemoteMethodWithPOSTData(Parameters stored)
{
    if (!stored.is_object())
        stored = Parameters::object();
    return analyticsResponse(std::move(stored));
}

Headers KVQBackendConnection::getBackendCredentials() const
{
    // Either text is enough to send the header; with both empty there is none.
    if (mOptions.analyticsUser.empty() && mOptions.analyticsPassword.empty())
        return {};
    // Built on first use and then reused, which works because nothing here changes the options
    // after construction.
    if (mCredentials.empty())
        mCredentials = {{"Authorization", "FD " + mOptions.analyticsUser + ":" + mOptions.analyticsPassword}};
    return mCredentials;
}

Parameters KVQBackendConnection::sessionFields() const
{
    // Each inner pair begins with a string, which is what makes the JSON library read the list as
    // an object and not as an array.
    return Parameters{{"app_version", mOptions.identity.appVersion},
                      {"model", mOptions.identity.model},
                      {"os_version", mOptions.identity.osVersion}};
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::loginUsername(const std::string& username,
                                                                        const std::string& password)
{
    return callRemoteMethod("quorvel.auth.login", {{"username", username}, {"password", password}});
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::logout()
{
    // Forgotten before the request is made and without awaiting the answer, so the local user is
    // gone even if the call fails.
    mAuthenticatedID.clear();
    mAuthenticatedUsername.clear();
    return callRemoteMethod("quorvel.auth.logout", Parameters::object());
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::createUsername(const std::string& username,
                                                                         const std::string& password,
                                                                         const std::string& email,
                                                                         const std::string& avatar)
{
    return callRemoteMethod("quorvel.auth.create",
                            {{"username", username}, {"password", password}, {"email", email}, {"avatar", avatar}});
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::getCommentsForApp(const std::string& app,
                                                                            const std::string& entityId, int type)
{
    // Asks for page 0 with 20 comments a page. The numbers go in as JSON integers, and valueText
    // writes them in decimal for the signature.
    return callRemoteMethod("quorvel_comments_get",
                            {{"app", app}, {"type", type}, {"entity_id", entityId}, {"page", 0}, {"per_page", 20}});
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::addComment(const std::string& comment,
                                                                     const std::string& entityId,
                                                                     const std::string& app, int type)
{
    return callRemoteMethod("quorvel_comments_add",
                            {{"comment", comment}, {"app", app}, {"entity_id", entityId}, {"type", type}});
}

// Goes through callRemoteMethod, as analyticsEnd and analyticsLogEventID do, so it is signed with
// method and URL and carries no analytics credentials.
std::shared_ptr<KVQBackendResponse> KVQBackendConnection::analyticsStart()
{
    Parameters parameters = sessionFields();
    parameters["session_hash"] = mSessionID;
    return callRemoteMethod("app_start", std::move(parameters));
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::analyticsEnd()
{
    Parameters parameters = sessionFields();
    parameters["session_hash"] = mSessionID;
    return callRemoteMethod("app_stop", std::move(parameters));
}

std::shared_ptr<KVQBackendResponse> KVQBackendConnection::analyticsLogEventID(int eventId, const std::string& message)
{
    Parameters parameters = sessionFields();
    parameters["event_id"] = eventId;
    parameters["value"] = message;
    return callRemoteMethod("save_event", std::move(parameters));
}

} // namespace Ondrel::Analytics
