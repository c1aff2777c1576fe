/*
 * Carries out one request on the calling thread and, if it is refused with 401 and there are
 * credentials, repeats it once with them. Each pass gathers status, body and progress through
 * callbacks into a fresh result, and the second pass's result replaces the first entirely. Nothing
 * is kept between calls.
 */
#include "KVQHTTPRequest.h"

#include "assets/UrlTransfer.h"

#include <strings.h>

namespace Ondrel::Analytics
{

namespace
{

HttpExchangeResult attempt(const Assets::UrlRequest& request, const HttpExchangeOptions& options,
                           const Assets::TransferOptions& transfer, const std::atomic<bool>* stop)
{
    HttpExchangeResult result;
    Assets::TransferCallbacks callbacks;
    callbacks.response = [&](const Assets::UrlResponse& response) {
        result.lastResponseCode = response.statusCode;
        result.expectedContentLength = response.expectedContentLength;
        // Should more than one response arrive in a pass, only the body after the latest is kept.
        result.data.clear();
    };
    callbacks.data = [&](const char* bytes, size_t length) {
        result.data.append(bytes, length);
        // Skipped for an unknown or zero length, which also avoids dividing by zero. Multiplying
        // first keeps the integer division useful: 50 of 200 bytes gives 25.
        if (result.expectedContentLength > 0)
            result.completeProgress =
                static_cast<unsigned>(static_cast<int64_t>(result.data.size()) * 100 / result.expectedContentLength);
        return true;
    };
    if (stop)
        callbacks.stop = [stop] { return stop->load(); };
    callbacks.sent = options.requestSent;
    const Assets::TransferOutcome outcome = Assets::performTransfer(request, transfer, callbacks);
    result.transportOk = outcome.ok;
    result.lastResponseCode = outcome.response.statusCode;
    if (!outcome.ok)
        result.error = outcome.error.description;
    return result;
}

} // namespace

HttpExchangeResult KVQHTTPRequest::perform(const Assets::UrlRequest& request, const HttpExchangeOptions& options,
                                           const std::atomic<bool>* stop)
{
    Assets::TransferOptions transfer;
    transfer.caFile = options.caFile;
    transfer.timeoutSeconds = options.timeoutSeconds;
    HttpExchangeResult result = attempt(request, options, transfer, stop);
    result.attempts = 1;
    const bool hasCredentials = !options.username.empty() || !options.password.empty();
    if (result.transportOk && result.lastResponseCode == 401 && hasCredentials)
    {
        // The challenge is answered once with the credentials.
        Assets::UrlRequest retry = request;
        // Header names are compared without regard to case, so "authorization" goes too; erase
        // returns the next entry, which keeps the iterator valid.
        for (auto it = retry.headers.begin(); it != retry.headers.end();)
            it = strcasecmp(it->first.c_str(), "Authorization") == 0 ? retry.headers.erase(it) : std::next(it);
        transfer.username = options.username;
        transfer.password = options.password;
        // Both passes hand over the same requestSent callback, so it has to bear a second call.
        result = attempt(retry, options, transfer, stop);
        result.attempts = 2;
    }
    return result;
}

} // namespace Ondrel::Analytics
