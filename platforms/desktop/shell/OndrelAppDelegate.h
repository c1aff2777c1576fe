#pragma once

// The application delegate: starts the outside clients that live as long as
// the process (install attribution, analytics, crash reporter), makes the
// view controller the window's root, and turns the application's life-cycle
// events into calls on the view controller. On this machine the events come
// from the window: hiding or minimising it sends the application to the
// background, showing it again brings it back (the keyboard focus plays no
// part), closing it ends it.

#include <string>

namespace Ondrel
{

class OndrelViewController;
struct BackendResponse;

class OndrelAppDelegate
{
public:
    // Backend paths of the push registration and the analytics log level.
    static constexpr const char* kPushRegistrationPath = "/misc/notifications/save_notification";
    static constexpr const char* kLogLevelPath = "/misc/analytics/get_log_level";

    explicit OndrelAppDelegate(OndrelViewController* viewController);

    // Life-cycle events.
    bool didFinishLaunching();
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    bool handleOpenURL(const std::string& url);

    // Remote notifications.
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenBytes);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    void didReceiveRemoteNotification(const std::string& description, bool applicationActive);

    // Own operations.
    void switchRootViewController(void* viewController) { mRoot = viewController; }
    void resetRootViewController() { mRoot = mViewController; }
    const void* rootViewController() const { return mRoot; }
    void submitDeviceTokenInformation(const std::string& token);
    void submitPushCompleted(const BackendResponse& response);
    void initAnalyticsLoggingLevel();
    void analyticsGetLogLevelResponse(const BackendResponse& response);
    void initComscore();

    // Two upper-case hexadecimal digits per byte, in order, no separators.
    static std::string tokenText(const std::string& tokenBytes);

    bool active() const { return mActive; }

private:
    std::string backendUrl(const char* path) const;

    OndrelViewController* mViewController;
    void* mRoot = nullptr;
    bool mActive = false;
};

} // namespace Ondrel
