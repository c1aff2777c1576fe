/*
 * Builds a multipart POST from a set of parameters, runs it, and picks the status and content out
 * of the decoded answer. An exchange takes one of two paths: `returnTarget` queues it behind
 * others for the same address and finishes in a callback, while `response` blocks the calling
 * thread when no answer is stored yet. Both store the answer in `mAnswer` and pass it to the
 * connection for its standard fields. The readers at the end go through `response`, so on an
 * unanswered response they start an exchange themselves.
 */
#include "KVQBackendResponse.h"

#include "KVQDownloadHelper.h"
#include "KVQHTTPRequest.h"
#include "assets/PropertyList.h"

#include <cstdlib>

namespace Ondrel::Analytics
{

nlohmann::json decodeBackendAnswer(const std::string& body)
{
    std::optional<nlohmann::json> decoded = Assets::readPropertyList(body);
    if (!decoded)
        return nlohmann::json::object();
    return std::move(*decoded);
}

KVQBackendResponse::KVQBackendResponse(std::shared_ptr<KVQBackendConnection> connection, Parameters parameters,
                                       Headers headers, std::string authUsername, std::string authPassword)
    : mConnection(std::move(connection)),
      mParams(parameters.is_object() ? std::move(parameters) : Parameters::object()),
      mAuthUsername(std::move(authUsername)), mAuthPassword(std::move(authPassword))
{
    // The address is taken once, here: a later `setURL` on the connection does not reach a
    // response already built.
    mRequest.url = mConnection->URL();
    mRequest.method = "POST";
    static const std::string kContentType = std::string("multipart/form-data; boundary=") + kBoundary;
    mRequest.headers["Content-Type"] = kContentType;
    // The caller's headers go in last, so one named "Content-Type" would replace the multipart one
    // and its boundary.
    for (auto& [name, value] : headers)
        mRequest.headers[name] = value;
    // The body is made when the request is first sent: a queue of thousands
    // kept offline does not hold them all.
}

const Assets::UrlRequest& KVQBackendResponse::request()
{
    // An empty body can only mean "not made yet": even without parameters `multipartBody` writes
    // the closing line.
    if (mRequest.body.empty())
        mRequest.body = multipartBody(mParams);
    return mRequest;
}

std::string KVQBackendResponse::multipartBody(const Parameters& parameters)
{
    std::string body;
    if (parameters.is_object())
        for (const auto& [key, value] : parameters.items())
        {
            // A null value gets no part at all, rather than an empty one.
            if (value.is_null())
                continue;
            if (value.is_binary())
            {
                body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + key +
                        "\"; filename=\"uplodedPhoto\"\r\nContent-Type: application/octet-stream\r\n\r\n";
                // Appended as a range and not as a C string, so zero bytes inside the value
                // survive.
                const auto& bytes = value.get_binary();
                body.append(bytes.begin(), bytes.end());
                body += "\r\n";
            }
            else
                body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + key +
                        "\"\r\n\r\n" + KVQBackendConnection::valueText(value) + "\r\n";
        }
    body += std::string("--") + kBoundary + "--\r\n";
    return body;
}

// The counters go up before the exchange is queued and come down in the completion, also for a
// failed or cancelled one. The worker gets copies of the request and options and touches nothing
// of this object; the completion's `self` keeps the response alive until it has run.
void KVQBackendResponse::returnTarget(Action action)
{
    KVQConnectionQueueManager& transport = mConnection->transport();
    transport.fetchStarted();
    transport.downloadHelper().incrementDownloadCount();
    ++mRunning;
    HttpExchangeOptions options;
    options.caFile = transport.settings().caFile;
    options.timeoutSeconds = transport.settings().timeoutSeconds;
    options.username = mAuthUsername;
    options.password = mAuthPassword;
    auto result = std::make_shared<HttpExchangeResult>();
    std::shared_ptr<KVQBackendResponse> self = shared_from_this();
    // Remembers which cancellation this fetch belongs to. Started at 0 and cancelled once, it
    // finds 1 in the completion, and its answer is dropped.
    const unsigned generation = mCancelGeneration;
    // Requests to one address go out in the order they were started.
    transport.runInOrder(
        mRequest.url,
        [request = request(), options, result](const std::atomic<bool>& stop, const std::function<void()>& sent) {
            HttpExchangeOptions exchange = options;
            exchange.requestSent = sent;
            *result = KVQHTTPRequest::perform(request, exchange, &stop);
        },
        [self, result, generation, action = std::move(action)] {
            KVQConnectionQueueManager& manager = self->mConnection->transport();
            --self->mRunning;
            // The failure notice and the counters come before the check for cancellation, since a
            // cancelled exchange still has to balance what was counted at its start.
            if (result->failed())
                manager.postFailureNotification();
            manager.downloadHelper().decrementDownloadCount();
            manager.fetchEnded();
            if (generation != self->mCancelGeneration)
                return; // cancelled
            // The answer is stored and given to the connection even when `mDontReturn` is set;
            // that flag only holds back the action.
            self->answerArrived(result->transportOk ? result->data : std::string(), result->lastResponseCode);
            if (!self->mDontReturn && action)
                action(*self);
        },
        mOneAtATime);
}

void KVQBackendResponse::ignoreReturn()
{
    returnTarget({});
}

void KVQBackendResponse::answerArrived(const std::string& body, int status)
{
    mLastResponseCode = status;
    mAnswer = decodeBackendAnswer(body);
    mConnection->processStandardResponseFields(*mAnswer);
}

// Does not pass through the transport's queue, so it keeps no order with requests started by
// `returnTarget`, and with no stop flag it runs until the exchange ends. An empty body posts the
// failure notification too, whatever the status.
nlohmann::json KVQBackendResponse::fetchResponseSyncronously()
{
    KVQConnectionQueueManager& transport = mConnection->transport();
    transport.downloadHelper().incrementDownloadCount();
    HttpExchangeOptions options;
    options.caFile = transport.settings().caFile;
    options.timeoutSeconds = transport.settings().timeoutSeconds;
    options.username = mAuthUsername;
    options.password = mAuthPassword;
    const HttpExchangeResult result = KVQHTTPRequest::perform(request(), options, nullptr);
    transport.downloadHelper().decrementDownloadCount();
    mLastResponseCode = result.lastResponseCode;
    if (result.failed() || result.data.empty())
        transport.postFailureNotification();
    return decodeBackendAnswer(result.transportOk ? result.data : std::string());
}

// Called while a `returnTarget` fetch is still running, this finds no answer and makes a second
// exchange. The returned reference is to the stored answer, whose contents change when a later
// fetch completes.
const nlohmann::json& KVQBackendResponse::response()
{
    static const nlohmann::json kNone;
    if (!mAnswer)
        mAnswer = fetchResponseSyncronously();
    mConnection->processStandardResponseFields(*mAnswer);
    return mAnswer->is_object() ? *mAnswer : kNone;
}

int backendStatusCode(const nlohmann::json& answer)
{
    if (!answer.is_object())
        return 0;
    const auto status = answer.find("status");
    if (status == answer.end() || !status->is_object())
        return 0;
    const auto code = status->find("code");
    if (code == status->end())
        return 0;
    if (code->is_number_integer() || code->is_number_unsigned())
    {
        // Read in 64 bits first so that a large code is refused, not cut down: 4294967297 gives 0,
        // where its low 32 bits would read as 1.
        const int64_t value = code->get<int64_t>();
        return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int>(value);
    }
    if (code->is_number_float())
    {
        const double value = code->get<double>();
        // Fractions are cut off (1.9 gives 1). A NaN fails both comparisons and gives 0, so it
        // never reaches the cast.
        return value > INT32_MIN && value < INT32_MAX ? static_cast<int>(value) : 0;
    }
    if (code->is_boolean())
        return code->get<bool>() ? 1 : 0;
    // Leading digits are enough: "12abc" gives 12, and "abc" gives 0.
    if (code->is_string())
        return static_cast<int>(std::strtol(code->get_ref<const std::string&>().c_str(), nullptr, 10));
    return 0;
}

nlohmann::json backendContent(const nlohmann::json& answer)
{
    if (!answer.is_object())
        return nullptr;
    const auto found = answer.find("content");
    if (found == answer.end() || (found->is_string() && found->get_ref<const std::string&>().empty()))
        return nullptr;
    return *found;
}

int KVQBackendResponse::statusCode()
{
    return backendStatusCode(response());
}

std::string KVQBackendResponse::statusText()
{
    const nlohmann::json& answer = response();
    if (!answer.is_object())
        return {};
    const auto status = answer.find("status");
    if (status == answer.end() || !status->is_object())
        return {};
    const auto reason = status->find("reason");
    return reason != status->end() && reason->is_string() ? reason->get<std::string>() : std::string();
}

nlohmann::json KVQBackendResponse::content()
{
    return backendContent(response());
}

// Does not stop a running exchange, whose completion still runs to balance the counters. The flag
// stays set, so a fetch started after this stores its answer but calls no action.
void KVQBackendResponse::cancel()
{
    ++mCancelGeneration;
    mDontReturn = true;
}

} // namespace Ondrel::Analytics
