#pragma once

// The sibling program's application delegate: it starts the analytics client
// with network use off and restricted tracking on, asks the maker's backend
// for the analytics log level (at launch and on every return), submits the
// push token, turns the window's life cycle into the controller's suspend,
// resume and foreground steps (with messages 511 and 512), and keeps the
// promoter's interstitial over the game: an interstitial that opened an
// outside address is taken down at the next activation.
//
// The backend's host and the keys and secrets of the services are settings
// (Library/services.json); none is logged, and the push token is logged only
// by its length.

#include "OnlineClients.h"

#include <string>
#include <vector>

namespace Kestovar::Host
{
struct Services;
}

namespace Zorrit
{

class ZorritGameViewController;

class ZorritGameAppDelegate
{
public:
    static constexpr const char* kPushRegistrationPath = "/misc/notifications/save_notification";
    static constexpr const char* kLogLevelPath = "/misc/analytics/get_log_level";
    static constexpr int kMessageWillResignActive = 511;
    static constexpr int kMessageDidBecomeActive = 512;
    // The channel the shell logs on.
    static constexpr const char* kChannel = "Shell";

    // None of them owned; `services`, `analytics` and `backend` may be null.
    ZorritGameAppDelegate(ZorritGameViewController* viewController, Kestovar::Host::Services* services,
                          Ondrel::AnalyticsClient* analytics, Ondrel::BackendClient* backend);

    // Life cycle, as the platform calls it.
    bool didFinishLaunching();
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    // The names of the life-cycle steps taken, in order (for whoever checks
    // the order).
    const std::vector<std::string>& steps() const { return mSteps; }

    // Push notifications.
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenBytes);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    // `applicationActive`: the application is in the foreground; only then
    // does the notification reach the game.
    void didReceiveRemoteNotification(const std::string& description, bool applicationActive);
    int notificationsPassedToGame() const { return mNotificationsPassedToGame; }
    void submitDeviceTokenInformation(const std::string& token);
    void submitPushCompleted(const Ondrel::BackendResponse& response);

    // Analytics log level.
    void initAnalyticsLoggingLevel();
    void analyticsGetLogLevelResponse(const Ondrel::BackendResponse& response);

    // Interstitials.
    void interstitialRequestSucceeded();
    void didDismissInterstitial();
    // The interstitial asks to open an address: only an https address of the
    // allowed hosts opens; the interstitial goes at the next activation.
    void viewControllerWantsOpenURL(const std::string& url);
    bool showingInterstitial() const { return mInterstitialShown; }
    void requestPostInterstitial() { mInitialBootup = false; }
    // A URL opened into the application: the controller's handleURL.
    bool handleOpenURL(const std::string& url);
    // Codes 1 (portrait) and, on a tablet, 2 (upside down).
    static bool isInterfaceOrientationSupported(int orientation, bool tablet);

private:
    std::string backendUrl(const char* path) const;
    void step(const char* name) { mSteps.emplace_back(name); }

    ZorritGameViewController* mViewController;
    Kestovar::Host::Services* mServices;
    Ondrel::AnalyticsClient* mAnalytics;
    Ondrel::BackendClient* mBackend;
    bool mInitialBootup = true;
    bool mRemoveInterstitial = false;
    bool mInterstitialShown = false;
    int mNotificationsPassedToGame = 0;
    std::vector<std::string> mSteps;
};

} // namespace Zorrit
