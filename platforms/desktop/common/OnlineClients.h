#pragma once

// What the shell asks of the online clients (analytics library, the maker's
// backend), in the calls those clients offer, with local stand-ins until the
// real clients exist:
// - analytics: events go to the host's JSON-lines file in the user folder;
//   the network permission and restricted tracking are kept, but nothing is
//   ever posted;
// - backend: no backend is reached; every remote call answers, on a later
//   frame, with a failure.
// The real clients (ServiceClients.h) take their place when the services'
// settings name the services.

#include "AnalyticsLog.h"
#include "MainThreadQueue.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace Ondrel
{

using TextDictionary = std::map<std::string, std::string>;

class AnalyticsClient
{
public:
    virtual ~AnalyticsClient() = default;

    virtual void logAnalyticsEvent(const std::string& event, const TextDictionary& context) = 0;
    virtual void setCanUseNetwork(bool canUseNetwork) = 0;
    virtual void setRestrictedTracking(bool restricted) = 0;
    virtual void flushAnalyticsQueue() = 0;
    // Called at the end of every frame, for a client that keeps what was
    // logged during it.
    virtual void frameEnded() {}

    // The application's life-cycle events, for a client that reports them.
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
};

// A backend answer: "status"."code" 1 is success.
struct BackendResponse
{
    bool ok = false;
    int statusCode = 0;
    std::string statusText;
    nlohmann::json response; // the decoded answer; null when it is not an object
};

class BackendClient
{
public:
    virtual ~BackendClient() = default;

    // Calls a remote method of the endpoint with the parameters; `answer`
    // runs later on the main thread, exactly once.
    virtual void callRemoteMethod(const std::string& endpoint, const std::string& method,
                                  const TextDictionary& parameters,
                                  std::function<void(const BackendResponse&)> answer) = 0;
};

// The push token's text: each byte as two upper-case hexadecimal digits, in
// order, without separators.
std::string pushTokenText(const std::string& tokenBytes);

// What the backend's log-level answer makes of analytics.
enum class AnalyticsLogLevel
{
    Unchanged, // an answer without a level
    None,      // no network use, no restricted tracking
    Core,      // network use, restricted tracking
    Full,      // any other level: network use, no restricted tracking
    Failed,    // no answer: network use, restricted tracking
};

// Applies the answer ("content"."log_level") to the analytics client.
AnalyticsLogLevel applyAnalyticsLogLevel(const BackendResponse& response, AnalyticsClient& analytics);

class LocalAnalyticsClient : public AnalyticsClient
{
public:
    explicit LocalAnalyticsClient(Kestovar::Host::AnalyticsLog& log) : mLog(log) {}

    void logAnalyticsEvent(const std::string& event, const TextDictionary& context) override;
    void setCanUseNetwork(bool canUseNetwork) override { mCanUseNetwork = canUseNetwork; }
    void setRestrictedTracking(bool restricted) override { mRestrictedTracking = restricted; }
    void flushAnalyticsQueue() override { ++mFlushes; }

    bool canUseNetwork() const { return mCanUseNetwork; }
    bool restrictedTracking() const { return mRestrictedTracking; }
    int flushes() const { return mFlushes; }

private:
    Kestovar::Host::AnalyticsLog& mLog;
    bool mCanUseNetwork = false;
    bool mRestrictedTracking = true;
    int mFlushes = 0;
};

class LocalBackendClient : public BackendClient
{
public:
    explicit LocalBackendClient(Kestovar::Host::MainThreadQueue& queue) : mQueue(queue) {}

    void callRemoteMethod(const std::string& endpoint, const std::string& method, const TextDictionary& parameters,
                          std::function<void(const BackendResponse&)> answer) override;

    int calls() const { return mCalls; }

private:
    Kestovar::Host::MainThreadQueue& mQueue;
    int mCalls = 0;
};

} // namespace Ondrel
