#pragma once

// The facade of the analytics library: one per process, through which the
// application reports events to the analytics service. It owns the signing
// backend connection and the persistent connection (queue, backlog,
// sending), keeps three switches (network use, restricted tracking, debug
// echo) and reports the application's life-cycle events itself: start
// (once), background, foreground and quit.
//
// Restricted tracking stops the events the caller logs, never the four
// standard ones. The quit saves the queue, then waits a few seconds at most
// for the answers still on their way (only the transport's answers run
// meanwhile) and saves again, so that no answered request is left for a
// later session. The debug echo names the event and its context's keys,
// never the values that are sent.

#include "KVQBackendConnection.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ondrel::Analytics
{

class KVQBacklogManager;
class KVQPersistentAnalyticsConnection;
class KVQUserDefaults;

inline constexpr const char* kAnalyticsEvent_ApplicationStart = "app_start";
inline constexpr const char* kAnalyticsEvent_ApplicationQuit = "app_end";
inline constexpr const char* kAnalyticsEvent_ApplicationForeground = "app_foreground";
inline constexpr const char* kAnalyticsEvent_ApplicationBackground = "app_background";

class KVQAnalyticsDelegate
{
public:
    virtual ~KVQAnalyticsDelegate() = default;
    // Nothing when the delegate has no opinion.
    virtual std::optional<bool> analyticsCanUseNetwork() { return std::nullopt; }
};

struct KVQAnalyticsOptions
{
    // The analytics service: URL, key, secret, credentials, identity, clock.
    BackendConnectionOptions backend;
    // Where the defaults and the backlog live.
    std::filesystem::path libraryFolder;
    bool useNotifications = true;
    // The push-registration endpoint ("…/misc/notifications/save_notification").
    std::string pushRegistrationURL;
    // The language code of the user's locale.
    std::string languageCode = "en";
    // Console echo; empty: the logger.
    std::function<void(const std::string& line)> console;
    // The most seconds the quit waits for the answers still on their way,
    // so that the requests they answer leave the saved backlog.
    double quitWaitSeconds = 5.0;
};

class KVQAnalytics
{
public:
    // The process-wide facade: made on the first call; later calls return it unchanged.
    static KVQAnalytics& initWithURL(KVQConnectionQueueManager& transport, KVQAnalyticsOptions options);
    // The facade, or none (with a log line) before one was made.
    static KVQAnalytics* sharedAnalyticsManager();
    // Destroys the facade (the end of the process; tests).
    static void shutdown();

    ~KVQAnalytics();
    KVQAnalytics(const KVQAnalytics&) = delete;
    KVQAnalytics& operator=(const KVQAnalytics&) = delete;

    bool canUseNetwork() const;
    // The first call always applies; later ones only when the value differs.
    void setCanUseNetwork(bool canUseNetwork);
    bool restrictedTracking() const { return mRestrictedTracking; }
    void setRestrictedTracking(bool restricted) { mRestrictedTracking = restricted; }
    bool debugLogging() const { return mDebugLogging; }
    void setDebugLogging(bool on) { mDebugLogging = on; }
    bool useNotificationsForStandardEvents() const { return mUseNotifications; }
    void setUseNotificationsForStandardEvents(bool on) { mUseNotifications = on; }
    void setDelegate(KVQAnalyticsDelegate* delegate) { mDelegate = delegate; }

    void logToConsole(const std::string& text);
    void logAnalyticsEvent(const std::string& event);
    // A missing (empty) event name is sent as "nil_scope".
    void logAnalyticsEvent(const std::string& event, const nlohmann::json& context);
    void logAnalyticsEvent(const std::string& event, const nlohmann::json& context, const Parameters& fields);
    void flushAnalyticsQueue();
    // The end of a frame: the requests made during it are handed to the
    // backlog's writer, and go out once written; no disk wait. See
    // KVQPersistentAnalyticsConnection::saveQueuedRequests.
    void frameEnded();
    // Reports a push token ("device_token" in upper-case hex, "locale" and
    // "locale_language") with a signed "save_notification"; the answer is ignored.
    void sendDeviceToken(const std::string& tokenBytes, const std::string& key, const std::string& secret);

    void logAppStart() { logAnalyticsEventAppStart(); }
    void logAnalyticsEventAppStart();
    void logAnalyticsEventAppForeground();
    void logAnalyticsEventAppBackground();
    void logAnalyticsEventAppQuit();

    // The application's notifications; they act while
    // `useNotificationsForStandardEvents` is on.
    void appStartNotification();
    void appQuitNotification();
    void appBackgroundNotification();
    void appForegroundNotification();

    const std::shared_ptr<KVQBackendConnection>& backend() const { return mBackend; }
    const std::shared_ptr<KVQPersistentAnalyticsConnection>& connection() const { return mConnection; }
    const std::shared_ptr<KVQBackendConnection>& tokenConnection() const { return mTokenConnection; }
    KVQUserDefaults& defaults() { return *mDefaults; }
    KVQBacklogManager& backlog() { return *mBacklog; }
    // Background tasks begun and ended so far (the platform's part).
    int backgroundTasksBegun() const { return mTasksBegun; }
    int backgroundTasksEnded() const { return mTasksEnded; }

private:
    KVQAnalytics(KVQConnectionQueueManager& transport, KVQAnalyticsOptions options);
    void echo(const std::string& event, const nlohmann::json& context, const Parameters* fields);

    KVQConnectionQueueManager& mTransport;
    KVQAnalyticsOptions mOptions;
    std::unique_ptr<KVQUserDefaults> mDefaults;
    std::unique_ptr<KVQBacklogManager> mBacklog;
    std::shared_ptr<KVQBackendConnection> mBackend;
    std::shared_ptr<KVQPersistentAnalyticsConnection> mConnection;
    std::shared_ptr<KVQBackendConnection> mTokenConnection;
    KVQAnalyticsDelegate* mDelegate = nullptr;
    bool mCanUseNetwork = false;
    bool mNetworkSetOnce = false;
    bool mRestrictedTracking = false;
    bool mDebugLogging = false;
    bool mUseNotifications = false;
    bool mStarted = false;
    int mTasksBegun = 0;
    int mTasksEnded = 0;
};

} // namespace Ondrel::Analytics
