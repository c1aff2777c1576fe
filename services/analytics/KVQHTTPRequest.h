#pragma once

// One HTTP exchange of a backend request, run on a worker thread: the POST
// goes out with its own headers; when the service answers 401 and the
// request has credentials, they answer that one challenge (HTTP basic
// authentication in place of the request's own "Authorization" header), and
// a second refusal ends the request. The body, the last status and the
// progress are kept.

#include "assets/UrlTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace Ondrel::Analytics
{

struct HttpExchangeOptions
{
    std::string caFile;
    long timeoutSeconds = 60;
    std::string username;
    std::string password;
    // Once the request has gone out whole (at the latest when the exchange ends).
    std::function<void()> requestSent;
};

struct HttpExchangeResult
{
    bool transportOk = false; // an answer came back (whatever its status)
    int lastResponseCode = 0;
    std::string data;
    std::string error;
    int attempts = 0;
    int64_t expectedContentLength = -1;
    unsigned completeProgress = 0; // percent, 0-100, when the length was known

    // What posts "BackendConnectionFailureNotification": no answer, a status
    // of 400 or more.
    bool failed() const { return !transportOk || lastResponseCode >= 400; }
};

class KVQHTTPRequest
{
public:
    static HttpExchangeResult perform(const Assets::UrlRequest& request, const HttpExchangeOptions& options,
                                      const std::atomic<bool>* stop);
};

} // namespace Ondrel::Analytics
