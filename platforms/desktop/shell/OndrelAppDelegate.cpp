/*
 * Passes the application's life-cycle and push events on to the view controller, the analytics and
 * backend clients and the outside clients. The methods take these from the controller's
 * ShellContext, where services, analytics and backend may each be null and are tested before use.
 * didFinishLaunching comes first, then applicationDidBecomeActive; later trips to the background
 * and back run in pairs. Two exchanges go through the backend, the analytics log level and the
 * push token, and their callbacks capture this, so the delegate must still exist when an answer
 * arrives.
 */
#include "OndrelAppDelegate.h"

#include "OndrelViewController.h"

#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

OndrelAppDelegate::OndrelAppDelegate(OndrelViewController* viewController) : mViewController(viewController) {}

// Host and path are joined as they are, so the path must begin with a slash, as both path
// constants do. Without services the result is the bare path.
std::string OndrelAppDelegate::backendUrl(const char* path) const
{
    const ShellContext& context = mViewController->context();
    const std::string host = context.services ? context.services->settings.text("backend_host") : std::string();
    return host + path;
}

bool OndrelAppDelegate::didFinishLaunching()
{
    const ShellContext& context = mViewController->context();
    Host::Services* services = context.services;
    if (services)
        services->outsideClients.startInstallAttribution(services->settings.text("attribution_app_id"));
    // The controller compares this address with its own in isRootViewController, so it counts as
    // the root from here until switchRootViewController names another.
    mRoot = mViewController;
    if (context.analytics)
    {
        // Both restrictions are in place before analytics hears of the launch, so its launch
        // handling already runs under them.
        context.analytics->setCanUseNetwork(false);
        context.analytics->setRestrictedTracking(true);
        context.analytics->applicationDidFinishLaunching();
    }
    initAnalyticsLoggingLevel();
    if (services)
        services->outsideClients.startCrashReporter(services->settings.text("crash_reporter_app_id"));
    return true;
}

// The shell calls this just before applicationDidEnterBackground; applicationDidBecomeActive
// reverses it.
void OndrelAppDelegate::applicationWillResignActive()
{
    mActive = false;
    mViewController->suspended();
    mViewController->setHeadingToBG(true);
}

// Runs once at the end of start-up and again after each return from the background, so everything
// called here must bear repeating.
void OndrelAppDelegate::applicationDidBecomeActive()
{
    mActive = true;
    mViewController->startAnimationIfOnTop();
    mViewController->regainedForeground();
    mViewController->setHeadingToBG(false);
    initComscore();
    // Pairs with the unregistering in applicationDidEnterBackground.
    mViewController->registeriCloudNotifications();
}

void OndrelAppDelegate::initComscore()
{
    const ShellContext& context = mViewController->context();
    if (!context.services)
        return;
    const Host::ServiceSettings& settings = context.services->settings;
    context.services->outsideClients.configureAudienceMeasurement(settings.text("audience_customer_id"),
                                                                  settings.text("audience_publisher_secret"), "Ondrel");
}

void OndrelAppDelegate::applicationDidEnterBackground()
{
    // Cloud progress is pushed before its notifications stop; downloads
    // pause and an unfinished one is recorded.
    Logger::printf(kShellChannel, Logger::Debug, "entering the background\n");
    mViewController->updateLocalPlayerDataAndSendToCloud();
    mViewController->unregisteriCloudNotifications();
    mViewController->downloadsToBackground();
    if (AnalyticsClient* analytics = mViewController->context().analytics)
        analytics->applicationDidEnterBackground();
}

// Mirrors applicationDidEnterBackground, except that the cloud notifications return only in
// applicationDidBecomeActive, which the shell calls next.
void OndrelAppDelegate::applicationWillEnterForeground()
{
    mViewController->backFromSuspension();
    mViewController->downloadsToForeground();
    if (AnalyticsClient* analytics = mViewController->context().analytics)
        analytics->applicationWillEnterForeground();
    initAnalyticsLoggingLevel();
    mViewController->getRemotePlayerData();
}

void OndrelAppDelegate::applicationWillTerminate()
{
    // The frame loop stops first, so no frame runs while downloads and analytics shut down.
    mViewController->stopAnimation();
    mViewController->downloadsTerminate();
    if (AnalyticsClient* analytics = mViewController->context().analytics)
        analytics->applicationWillTerminate();
}

bool OndrelAppDelegate::handleOpenURL(const std::string& url)
{
    return mViewController->handleURL(url);
}

std::string OndrelAppDelegate::tokenText(const std::string& tokenBytes)
{
    return pushTokenText(tokenBytes);
}

void OndrelAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenBytes)
{
    const std::string token = tokenText(tokenBytes);
    // The token identifies the device to the push service: it is not logged.
    Logger::printf(kShellChannel, Logger::Debug, "Push Notification Compiled Device Token: (%zu characters)\n",
                   token.size());
    // enabledTypes is a mask: with no notification type enabled the token is not sent to the
    // backend and the controller is not given it.
    const ShellContext& context = mViewController->context();
    if (context.services && context.services->push.enabledTypes() != 0)
        submitDeviceTokenInformation(token);
}

void OndrelAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    Logger::printf(kShellChannel, Logger::Warn, "Error in registration. Error: %s\n", error.c_str());
    mViewController->setHasRegisteredForPush(false);
}

void OndrelAppDelegate::didReceiveRemoteNotification(const std::string& description, bool applicationActive)
{
    Logger::printf(kShellChannel, Logger::Info, "%s\n", description.c_str());
    // The caller says whether the application was active; mActive is not consulted. Otherwise the
    // notification is only logged.
    if (applicationActive)
        mViewController->didReceiveRemoteNotificationInGame();
}

void OndrelAppDelegate::submitDeviceTokenInformation(const std::string& token)
{
    TextDictionary parameters;
    parameters["device_token"] = token;
    parameters["locale.language"] = TextManager::getISOCodeForCurrentLanguage();
    // Stored before the request goes out, and also when there is no backend to send it to.
    mViewController->setDeviceToken(token);
    BackendClient* backend = mViewController->context().backend;
    if (backend)
        backend->callRemoteMethod(backendUrl(kPushRegistrationPath), "save_notification", parameters,
                                  [this](const BackendResponse& response) { submitPushCompleted(response); });
}

// The registered flag becomes true only on a good answer. A failed one is logged and leaves the
// flag as it was.
void OndrelAppDelegate::submitPushCompleted(const BackendResponse& response)
{
    if (response.ok)
        mViewController->setHasRegisteredForPush(true);
    else
        Logger::printf(kShellChannel, Logger::Warn, "Error: %s (Error Code: %ld)\n", response.statusText.c_str(),
                       static_cast<long>(response.statusCode));
}

// Asked at launch and on each return to the foreground, so a changed level is picked up without a
// restart. The answer arrives in analyticsGetLogLevelResponse.
void OndrelAppDelegate::initAnalyticsLoggingLevel()
{
    BackendClient* backend = mViewController->context().backend;
    if (backend)
        backend->callRemoteMethod(backendUrl(kLogLevelPath), "get_log_level", {},
                                  [this](const BackendResponse& response) { analyticsGetLogLevelResponse(response); });
}

void OndrelAppDelegate::analyticsGetLogLevelResponse(const BackendResponse& response)
{
    AnalyticsClient* analytics = mViewController->context().analytics;
    if (!analytics)
        return;
    // A failed answer is logged but does not end the method: applyAnalyticsLogLevel still gets it,
    // and the queue is still flushed.
    if (!response.ok)
        Logger::printf(kShellChannel, Logger::Warn, "Error: %s (Error Code: %ld)\n", response.statusText.c_str(),
                       static_cast<long>(response.statusCode));
    applyAnalyticsLogLevel(response, *analytics);
    // Comes after the level is applied, so the flush runs with the new level in force.
    analytics->flushAnalyticsQueue();
}

} // namespace Ondrel
