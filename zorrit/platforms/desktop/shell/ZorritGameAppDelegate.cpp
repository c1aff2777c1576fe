/*
 * Turns the platform's life-cycle, push and interstitial calls into ordered steps on the view
 * controller, the analytics client and the backend. Leaving the foreground pauses the game and
 * sends progress up; returning undoes the pause and fetches remote progress and the log level
 * again. Backend calls are answered later through callbacks that come back into this object. Two
 * flags, whether an interstitial is showing and whether it is due to go, link the interstitial
 * calls to the next activation, which decides from them whether frames run again.
 */
#include "ZorritGameAppDelegate.h"

#include "ZorritGameViewController.h"

#include "Services.h"

#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

namespace Zorrit
{

using namespace Kestovar;
using Ondrel::BackendResponse;
using Ondrel::TextDictionary;

namespace
{

// One bit of the forwarder's mask 63, so the controller's dispatcher receives these messages too.
constexpr int kPlatformCategory = 16;

void broadcast(int id)
{
    BroadcastManager::getInstancePtr()->messageTx(Message(kPlatformCategory, id));
}

} // namespace

// The view controller is used without a null check throughout, so it must be valid and outlive
// this object.
ZorritGameAppDelegate::ZorritGameAppDelegate(ZorritGameViewController* viewController, Host::Services* services,
                                             Ondrel::AnalyticsClient* analytics, Ondrel::BackendClient* backend)
    : mViewController(viewController), mServices(services), mAnalytics(analytics), mBackend(backend)
{
}

std::string ZorritGameAppDelegate::backendUrl(const char* path) const
{
    // Host and path are joined with no separator: the path brings the leading slash, so the
    // configured host should not end in one. Without services the result is the bare path.
    const std::string host = mServices ? mServices->settings.text("backend_host") : std::string();
    return host + path;
}

bool ZorritGameAppDelegate::didFinishLaunching()
{
    step("launch");
    mInitialBootup = true;
    mRemoveInterstitial = false;
    if (mAnalytics)
    {
        // Both restrictions are in place before the log level is requested below, so the reply is
        // applied to an already restricted client.
        mAnalytics->setCanUseNetwork(false);
        mAnalytics->setRestrictedTracking(true);
    }
    mInterstitialShown = false;
    initAnalyticsLoggingLevel();
    return true;
}

void ZorritGameAppDelegate::applicationWillResignActive()
{
    step("will resign active");
    // Pauses all sound and, over a running level, pushes the pause overlay, so this is done before
    // message 511 goes out.
    mViewController->suspended();
    broadcast(kMessageWillResignActive);
    mViewController->setDeviceWasLocked(true);
}

void ZorritGameAppDelegate::applicationDidBecomeActive()
{
    step("did become active");
    // With an interstitial still showing and no address requested, neither branch runs and the
    // animation is left as it was.
    if (mInterstitialShown && mRemoveInterstitial)
    {
        // The interstitial opened an outside address: it goes, the game runs.
        mInterstitialShown = false;
        // Left set, this would take down the next interstitial at its first activation.
        mRemoveInterstitial = false;
        mViewController->startAnimation();
    }
    else if (!mInterstitialShown)
    {
        mViewController->startAnimationIfOnTop();
    }
    // Lifts the sound pause made by suspended(), unless the play screen itself is on top.
    mViewController->regainedForeground();
    broadcast(kMessageDidBecomeActive);
    mViewController->registeriCloudNotifications();
    if (mServices)
    {
        const Host::ServiceSettings& settings = mServices->settings;
        mServices->outsideClients.configureAudienceMeasurement(settings.text("audience_customer_id"),
                                                               settings.text("audience_publisher_secret"), "Zorrit");
    }
}

void ZorritGameAppDelegate::applicationDidEnterBackground()
{
    step("did enter background");
    // Progress goes up before the store's notifications stop.
    mViewController->updateLocalPlayerDataAndSendToCloud();
    mViewController->unregisteriCloudNotifications();
    mViewController->downloadsToBackground();
    if (mAnalytics)
        mAnalytics->applicationDidEnterBackground();
}

void ZorritGameAppDelegate::applicationWillEnterForeground()
{
    step("will enter foreground");
    mViewController->backFromSuspension();
    mViewController->downloadsToForeground();
    if (mAnalytics)
        mAnalytics->applicationWillEnterForeground();
    // Asked again on each return, so a level changed meanwhile applies without a restart.
    initAnalyticsLoggingLevel();
    mViewController->getRemotePlayerData();
}

void ZorritGameAppDelegate::applicationWillTerminate()
{
    step("will terminate");
    // Closing the window ends the program without a trip to the background:
    // the progress goes up here.
    mViewController->sendPlayerDataBeforeExit();
    mViewController->stopAnimation();
    mViewController->downloadsTerminate();
    if (mAnalytics)
        mAnalytics->applicationWillTerminate();
}

void ZorritGameAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenBytes)
{
    const std::string token = Ondrel::pushTokenText(tokenBytes);
    // The token identifies the device to the push service: it is not logged.
    Logger::printf(kChannel, Logger::Debug, "Push Notification Compiled Device Token: (%zu characters)\n",
                   token.size());
    // Zero enabled types means no kind of notification is on, so the token stays on the device.
    if (mServices && mServices->push.enabledTypes() != 0)
        submitDeviceTokenInformation(token);
}

void ZorritGameAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    Logger::printf(kChannel, Logger::Warn, "Error in registration. Error: %s\n", error.c_str());
    mViewController->setHasRegisteredForPush(false);
}

void ZorritGameAppDelegate::didReceiveRemoteNotification(const std::string& description, bool applicationActive)
{
    Logger::printf(kChannel, Logger::Info, "%s\n", description.c_str());
    if (applicationActive)
        ++mNotificationsPassedToGame;
}

void ZorritGameAppDelegate::submitDeviceTokenInformation(const std::string& token)
{
    TextDictionary parameters;
    parameters["device_token"] = token;
    parameters["locale.language"] = TextManager::getISOCodeForCurrentLanguage();
    // The callback holds a bare this, so the delegate must outlive the pending request.
    if (mBackend)
        mBackend->callRemoteMethod(backendUrl(kPushRegistrationPath), "save_notification", parameters,
                                   [this](const BackendResponse& response) { submitPushCompleted(response); });
}

void ZorritGameAppDelegate::submitPushCompleted(const BackendResponse& response)
{
    // The registered flag turns true only here, once the backend has accepted the token; a failed
    // submission leaves it unchanged.
    if (response.ok)
        mViewController->setHasRegisteredForPush(true);
    else
        Logger::printf(kChannel, Logger::Warn, "Error: %s (Error Code: %ld)\n", response.statusText.c_str(),
                       static_cast<long>(response.statusCode));
}

void ZorritGameAppDelegate::initAnalyticsLoggingLevel()
{
    if (mBackend)
        mBackend->callRemoteMethod(backendUrl(kLogLevelPath), "get_log_level", {},
                                   [this](const BackendResponse& response) { analyticsGetLogLevelResponse(response); });
}

void ZorritGameAppDelegate::analyticsGetLogLevelResponse(const BackendResponse& response)
{
    if (!mAnalytics)
        return;
    // A failure is logged but does not end the method: applyAnalyticsLogLevel still receives the
    // response and determines the level.
    if (!response.ok)
        Logger::printf(kChannel, Logger::Warn, "Error: %s (Error Code: %ld)\n", response.statusText.c_str(),
                       static_cast<long>(response.statusCode));
    if (Ondrel::applyAnalyticsLogLevel(response, *mAnalytics) == Ondrel::AnalyticsLogLevel::Full)
    {
        // The identifiers are sent as the literal text NULL, so these events carry no device or
        // player identity.
        mAnalytics->logAnalyticsEvent("player_info", {{"device_id", "NULL"}, {"player_id", "NULL"}});
        mAnalytics->logAnalyticsEvent(
            "user_info",
            {{"device_id", "NULL"}, {"user_id", "NULL"}, {"user_id_domain", "NULL"}, {"user_profile", "NULL"}});
    }
}

void ZorritGameAppDelegate::interstitialRequestSucceeded()
{
    mInterstitialShown = true;
    // Until requestPostInterstitial clears the start-up flag, frames keep running beneath the
    // interstitial; after that they stop until it is dismissed or taken down.
    if (!mInitialBootup)
        mViewController->stopAnimation();
}

void ZorritGameAppDelegate::didDismissInterstitial()
{
    mInterstitialShown = false;
    mViewController->startAnimation();
    Logger::printf(kChannel, Logger::Info, "didDismissInterstitial\n");
}

void ZorritGameAppDelegate::viewControllerWantsOpenURL(const std::string& url)
{
    // Opened only when it is an https address of an allowed host.
    if (mServices)
        mServices->links.open(url);
    // Only marks the interstitial, whether or not the address opened; applicationDidBecomeActive
    // takes it down.
    mRemoveInterstitial = true;
}

bool ZorritGameAppDelegate::handleOpenURL(const std::string& url)
{
    return mViewController->handleURL(url);
}

bool ZorritGameAppDelegate::isInterfaceOrientationSupported(int orientation, bool tablet)
{
    // For example, code 2 gives false on a phone and true on a tablet, while code 3 gives false on
    // both.
    return orientation == 1 || (tablet && orientation == 2);
}

} // namespace Zorrit
