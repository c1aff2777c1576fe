#pragma once

// A signed backend request as a multipart form POST, and once answered, its
// decoded answer (a property list). It is started by giving it a return
// action (the exchange runs on a worker thread; the action runs on the main
// thread with the response), or fetched synchronously on the calling thread.
// A transfer that fails reaches the action like any other, with an empty
// answer (`statusCode` 0). A status of 400 or more, a transport error or a
// missing body posts "BackendConnectionFailureNotification".

#include "KVQBackendConnection.h"
#include "assets/UrlTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ondrel::Analytics
{

class KVQBackendResponse : public std::enable_shared_from_this<KVQBackendResponse>
{
public:
    static constexpr const char* kBoundary = "GOGO-87dae883c6039b244c0d341f45f8-SEP";
    using Action = std::function<void(KVQBackendResponse& response)>;

    KVQBackendResponse(std::shared_ptr<KVQBackendConnection> connection, Parameters parameters, Headers headers,
                       std::string authUsername, std::string authPassword);

    // One part per parameter (binary ones as octet-stream files), then the closing line.
    static std::string multipartBody(const Parameters& parameters);

    // Starts the asynchronous fetch; `action` later runs on the main thread
    // with this response, unless `dontReturn` was set in between. The
    // response stays alive until then.
    void returnTarget(Action action);
    void ignoreReturn();
    // Fetches at once on the calling thread; the decoded answer (an empty
    // object on failure), not stored.
    nlohmann::json fetchResponseSyncronously();

    // The decoded answer, fetched synchronously first when there is none
    // yet; null when the answer is not a dictionary.
    const nlohmann::json& response();
    int statusCode();
    std::string statusText();
    bool ok() { return statusCode() == 1; }
    // "content"; an empty text counts as none (null).
    nlohmann::json content();
    bool answered() const { return mAnswer.has_value(); }

    // Drops the answers of the fetches running now and sets `dontReturn`.
    void cancel();
    void clearReturnTarget() { mDontReturn = true; }
    bool dontReturn() const { return mDontReturn; }

    const std::shared_ptr<KVQBackendConnection>& connection() const { return mConnection; }
    const Parameters& params() const { return mParams; }
    // The POST (its body made on first use).
    const Assets::UrlRequest& request();
    const std::string& authUsername() const { return mAuthUsername; }
    const std::string& authPassword() const { return mAuthPassword; }
    // HTTP status of the last exchange, 0 before one.
    int lastResponseCode() const { return mLastResponseCode; }
    // Fetches of this response still running.
    int fetchesRunning() const { return mRunning; }
    // Whether the next request to its address waits until this one has been
    // answered, rather than only sent (so the service takes them in order).
    bool oneAtATime() const { return mOneAtATime; }
    void setOneAtATime(bool oneAtATime) { mOneAtATime = oneAtATime; }

private:
    void answerArrived(const std::string& body, int status);

    std::shared_ptr<KVQBackendConnection> mConnection;
    Parameters mParams;
    Assets::UrlRequest mRequest;
    std::string mAuthUsername;
    std::string mAuthPassword;
    std::optional<nlohmann::json> mAnswer;
    bool mDontReturn = false;
    bool mOneAtATime = false;
    unsigned mCancelGeneration = 0;
    int mRunning = 0;
    int mLastResponseCode = 0;
};

// Decodes an answer body as a property list; an empty object when it is none.
nlohmann::json decodeBackendAnswer(const std::string& body);
// An answer's "status"."code" as an integer (0 when absent or not a number).
int backendStatusCode(const nlohmann::json& answer);
// An answer's "content"; null when absent or an empty text.
nlohmann::json backendContent(const nlohmann::json& answer);

} // namespace Ondrel::Analytics
