/*
 * Holds the process-wide facade and passes events on to the persistent connection. The constructor
 * makes the defaults, the backlog, the backend and the connection in that order, because the later
 * ones take the earlier ones. An event from the caller is echoed, then dropped if tracking is
 * restricted, and otherwise handed over; the four life-cycle events skip that test. Start and
 * foreground also restore the backlog, and quit saves the queue.
 */
#include "KVQAnalytics.h"

#include "AnalyticsCommon.h"
#include "DataChangeHelper.h"
#include "KVQBackendResponse.h"
#include "KVQBacklogManager.h"
#include "KVQDownloadHelper.h"
#include "KVQPersistentAnalyticsConnection.h"
#include "KVQUserDefaults.h"

#include "Utilities/Logger.h"

namespace Ondrel::Analytics
{

using Kestovar::Logger;

namespace
{

std::unique_ptr<KVQAnalytics> gShared;

// Lists the key names alone, so that no value reaches the console: {"a":1,"b":2} gives "{a, b}".
// Anything but an object, such as a null context, gives "(none)".
std::string keysOf(const nlohmann::json& dictionary)
{
    if (!dictionary.is_object())
        return "(none)";
    std::string keys;
    for (const auto& [key, value] : dictionary.items())
        keys += (keys.empty() ? "" : ", ") + key;
    return "{" + keys + "}";
}

} // namespace

KVQAnalytics& KVQAnalytics::initWithURL(KVQConnectionQueueManager& transport, KVQAnalyticsOptions options)
{
    // The arguments of a later call are dropped, even a different transport, until shutdown() has
    // destroyed the facade. The transport is kept by reference, so it must outlive the facade.
    if (!gShared)
        gShared.reset(new KVQAnalytics(transport, std::move(options)));
    return *gShared;
}

KVQAnalytics* KVQAnalytics::sharedAnalyticsManager()
{
    if (!gShared)
        Logger::printf(kAnalyticsChannel, Logger::Error,
                       "ERROR: KVQAnalytics needs to be initialized with one of its designated initializers, e.g. "
                       "initWithURL:appKey:secret:\n");
    return gShared.get();
}

void KVQAnalytics::shutdown()
{
    gShared.reset();
}

KVQAnalytics::KVQAnalytics(KVQConnectionQueueManager& transport, KVQAnalyticsOptions options)
    : mTransport(transport), mOptions(std::move(options))
{
    setUseNotificationsForStandardEvents(mOptions.useNotifications);
    mRestrictedTracking = false;
    mDebugLogging = false;
    mDefaults = std::make_unique<KVQUserDefaults>(mOptions.libraryFolder);
    mBacklog = std::make_unique<KVQBacklogManager>(mOptions.libraryFolder, mOptions.backend.clock);
    // The switch reads the flag anew at each call through a raw pointer to the defaults. The
    // transport outlives them, so the destructor has to take the switch back.
    mTransport.downloadHelper().setSwitch([defaults = mDefaults.get()] { return defaults->flag(kDownloadHelperKey); });
    mBackend = KVQBackendConnection::create(mTransport, mOptions.backend);
    mConnection = KVQPersistentAnalyticsConnection::create(mBackend, *mDefaults, *mBacklog);
    if (!mBackend)
        Logger::printf(kAnalyticsChannel, Logger::Error, "ERROR: No backend connection.\n");
    // mNetworkSetOnce is still false here, so this call passes the early return in
    // setCanUseNetwork and reaches setCanPost.
    if (mConnection)
        setCanUseNetwork(true);
    else
        Logger::printf(kAnalyticsChannel, Logger::Error, "ERROR: No analytics connection.\n");
}

KVQAnalytics::~KVQAnalytics()
{
    mDelegate = nullptr;
    // This must happen before the members are destroyed, since the switch points into mDefaults,
    // which goes away right after this body.
    mTransport.downloadHelper().setSwitch({});
}

bool KVQAnalytics::canUseNetwork() const
{
    // A delegate's answer outranks the stored switch; an empty answer falls through to
    // mCanUseNetwork.
    if (mDelegate)
        if (std::optional<bool> answer = mDelegate->analyticsCanUseNetwork())
            return *answer;
    return mCanUseNetwork;
}

void KVQAnalytics::setCanUseNetwork(bool canUseNetwork)
{
    if (mNetworkSetOnce && canUseNetwork == this->canUseNetwork())
        return;
    mNetworkSetOnce = true;
    mCanUseNetwork = canUseNetwork;
    if (mConnection)
        mConnection->setCanPost(canUseNetwork);
}

void KVQAnalytics::logToConsole(const std::string& text)
{
    if (!mDebugLogging)
        return;
    const std::string line = "KVQAnalytics Event:\n" + text;
    if (mOptions.console)
        mOptions.console(line);
    else
        Logger::printf(kAnalyticsChannel, Logger::Info, "%s\n", line.c_str());
}

void KVQAnalytics::echo(const std::string& event, const nlohmann::json& context, const Parameters* fields)
{
    // logToConsole makes the same test, but leaving here saves building the text when the echo is
    // off.
    if (!mDebugLogging)
        return;
    std::string text =
        mRestrictedTracking ? "NOTE: \"restrictedTracking\" is set to ON, so this won't actually get posted!\n" : "";
    text += "scope: " + event + "\ndetails: " + keysOf(context);
    if (fields)
        text += "\n fields: " + keysOf(*fields);
    logToConsole(text);
}

void KVQAnalytics::logAnalyticsEvent(const std::string& event)
{
    // The null context makes the echo read "details: (none)". The echo comes before the tracking
    // test, so a restricted event is still shown, with its note.
    echo(event, nullptr, nullptr);
    // An empty name is dropped here, while the two overloads with a context send it as
    // "nil_scope".
    if (!mRestrictedTracking && mConnection && !event.empty())
        mConnection->analyticsEvent(event);
}

void KVQAnalytics::logAnalyticsEvent(const std::string& event, const nlohmann::json& context)
{
    const std::string scope = event.empty() ? "nil_scope" : event;
    echo(scope, context, nullptr);
    if (!mRestrictedTracking && mConnection)
        mConnection->analyticsEvent(scope, context);
}

void KVQAnalytics::logAnalyticsEvent(const std::string& event, const nlohmann::json& context, const Parameters& fields)
{
    const std::string scope = event.empty() ? "nil_scope" : event;
    echo(scope, context, &fields);
    if (!mRestrictedTracking && mConnection)
        mConnection->analyticsEvent(scope, context, fields);
}

void KVQAnalytics::flushAnalyticsQueue()
{
    if (mConnection)
        mConnection->flushQueue();
}

void KVQAnalytics::frameEnded()
{
    if (mConnection)
        mConnection->saveQueuedRequests();
}

void KVQAnalytics::sendDeviceToken(const std::string& tokenBytes, const std::string& key, const std::string& secret)
{
    if (mOptions.pushRegistrationURL.empty())
        return;
    Parameters parameters = Parameters::object();
    parameters["device_token"] = hexText(tokenBytes, true);
    parameters["locale"] = mOptions.languageCode;
    parameters["locale_language"] = mOptions.languageCode;
    // The connection is made on the first call and kept, so key and secret are read only then. It
    // starts from the analytics options to share clock and identity, but gives up the analytics
    // user and password, which do not belong to this endpoint.
    if (!mTokenConnection)
    {
        BackendConnectionOptions options = mOptions.backend;
        options.url = mOptions.pushRegistrationURL;
        options.appKey = key;
        options.appSecret = secret;
        options.analyticsUser.clear();
        options.analyticsPassword.clear();
        mTokenConnection = KVQBackendConnection::create(mTransport, std::move(options));
    }
    mTokenConnection->callRemoteMethod("save_notification", std::move(parameters))->ignoreReturn();
}

void KVQAnalytics::logAnalyticsEventAppStart()
{
    if (mStarted)
        return;
    // Set before the connection is tested, so a second start does nothing even if the first had no
    // connection to report to.
    mStarted = true;
    logToConsole(kAnalyticsEvent_ApplicationStart);
    if (!mConnection)
        return;
    mConnection->analyticsStart(kAnalyticsEvent_ApplicationStart);
    mConnection->restoreBacklogQueue();
}

void KVQAnalytics::logAnalyticsEventAppForeground()
{
    logToConsole(kAnalyticsEvent_ApplicationForeground);
    if (!mConnection)
        return;
    mConnection->analyticsEvent(kAnalyticsEvent_ApplicationForeground);
    mConnection->restoreBacklogQueue();
}

void KVQAnalytics::logAnalyticsEventAppBackground()
{
    logToConsole(kAnalyticsEvent_ApplicationBackground);
    if (!mConnection)
        return;
    // This platform keeps running in the background: the task only marks
    // the time until the queue is saved.
    ++mTasksBegun;
    // The begun count is raised first, so it never lags behind the ended one, even if the task
    // ended at once. The callback captures this and must not run after the facade is gone.
    mConnection->setBackgroundTask([this] { ++mTasksEnded; });
    mConnection->analyticsEvent(kAnalyticsEvent_ApplicationBackground);
}

void KVQAnalytics::logAnalyticsEventAppQuit()
{
    logToConsole(kAnalyticsEvent_ApplicationQuit);
    if (!mConnection)
        return;
    mConnection->analyticsEnd(kAnalyticsEvent_ApplicationQuit);
    // This first save comes before any waiting, so the queue is already on its way to disk if no
    // answer arrives in time.
    mConnection->saveQueue();
    // The game loop has stopped: the answers coming now are taken here, and
    // what they answered leaves the saved files.
    if (mOptions.quitWaitSeconds > 0 && mConnection->sending())
    {
        // The predicate owns a share of the connection, so it stays usable for as long as the
        // transport holds it.
        const std::shared_ptr<KVQPersistentAnalyticsConnection> connection = mConnection;
        // Returns once nothing is being sent or when the time is up, by default after 5 seconds. A
        // wait of 0 skips this block and leaves the first save as the final one.
        mTransport.settle([connection] { return !connection->sending(); }, mOptions.quitWaitSeconds);
        mConnection->saveQueue();
    }
}

void KVQAnalytics::appStartNotification()
{
    // The switch is tested in these notification methods alone; a direct call to
    // logAnalyticsEventAppStart and its siblings reports regardless of it.
    if (mUseNotifications)
        logAnalyticsEventAppStart();
}

void KVQAnalytics::appQuitNotification()
{
    if (mUseNotifications)
        logAnalyticsEventAppQuit();
}

void KVQAnalytics::appBackgroundNotification()
{
    if (mUseNotifications)
        logAnalyticsEventAppBackground();
}

void KVQAnalytics::appForegroundNotification()
{
    if (mUseNotifications)
        logAnalyticsEventAppForeground();
}

} // namespace Ondrel::Analytics
