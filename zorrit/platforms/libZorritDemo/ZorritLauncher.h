#pragma once

// What the main game's shell asks of the sibling game's launcher: it mounts
// the sibling game's content, message forwarder and screen factory on the
// shared engine, starts the sibling game, and takes all of that away again
// when the sibling game ends, telling its delegate. The shell holds the
// launcher only through this interface; a build without the sibling game
// has no factory, so no launcher is ever made and the hand-over comes back
// to the title at once.
//
// While the sibling game runs, its platform requests reach the host's
// services through the delegate. Every service has a default that stands for
// "not available here", so a host serves only what it has.

#include "AppInfo.h"
#include "LikesRequests.h"
#include "SocialService.h"
#include "Text/Language.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Ondrel
{

// The ad banner's container view, as the host shows it.
struct ZorritHostBanner
{
    bool exists = false;
    bool hidden = true;
    float height = 0.0f;
};

// A level of the host's likes store, and a social action with a photo,
// queued until the album is fetched: the shared social service's own.
using ZorritHostLikesLevel = LikesLevel;
using ZorritHostSocialAction = SocialAction;

// The host the launcher hands control back to, and whose services the
// sibling game's requests reach.
class ZorritDemoAppDelegate : public LikesHost
{
public:
    virtual ~ZorritDemoAppDelegate() = default;
    // The launcher has removed the sibling game's handlers: the main game
    // takes the engine back. Called from inside the launcher's stopGame.
    virtual void unloadZorritGame() = 0;

    // Game centre. The identifier is the service's
    // (Kestovar::Desktop::platformAchievementIdentifier).
    virtual void reportAchievement(const std::string& identifier, float percent)
    {
        (void)identifier;
        (void)percent;
    }
    virtual bool isPlayerAuthenticated() const { return false; }
    virtual void showAchievements() {}
    virtual bool hasGameCenter() const { return false; }
    virtual void authenticateLocalPlayer() {}

    // Analytics.
    virtual void logAnalyticsEvent(const std::string& event, const std::map<std::string, std::string>& context)
    {
        (void)event;
        (void)context;
    }

    // The bundle identifier and version texts.
    virtual Kestovar::Desktop::AppInfo appInfo() const { return {}; }

    // Remote notifications (type mask 6: sound and alert).
    virtual bool hasRegisteredForPush() const { return false; }
    virtual void registerForRemoteNotifications(int types) { (void)types; }
    virtual void unregisterForRemoteNotifications() {}

    // 0 not reachable, 1 carrier data network, 2 Wi-Fi.
    virtual int internetConnectionStatus() const { return 0; }

    // Ads.
    virtual void handleShowAdMsg(int screenName) { (void)screenName; }
    virtual void handleHideAdMsg() {}
    virtual void enableInterstitial() {}
    virtual ZorritHostBanner getADContainerView() const { return {}; }

    // Micro-blog: the post sheet, with the current screen attached on request.
    virtual bool twitterAvailable() const { return false; }
    virtual void postMicroBlog(const std::string& text, bool captureScreen)
    {
        (void)text;
        (void)captureScreen;
    }

    // Social network.
    virtual bool socialLoggedIn() const { return false; }
    virtual void socialLogin() {}
    // Logs out and forgets the player's likes.
    virtual void socialLogout() {}
    virtual void postSocialFeed(const std::string& caption) { (void)caption; }

    // The likes store and photo albums are the LikesHost's calls.
    virtual void publishSocialAction(const ZorritHostSocialAction& action) { (void)action; }

    // Puts the sibling game's player database back to the shipped one;
    // false when it could not.
    virtual bool resetSiblingDatabase() { return false; }
};

class ZorritLauncher
{
public:
    virtual ~ZorritLauncher() = default;

    // The host that hears of the stop; not owned.
    virtual void setDelegate(ZorritDemoAppDelegate* delegate) = 0;
    virtual void setKestovarLanguage(Kestovar::Language language) = 0;
    virtual void updateAudioPreferences(bool soundOn, bool musicOn) = 0;
    // Registers the sibling game's forwarder, content and screens and pushes
    // its main menu.
    virtual void loadZorritGame() = 0;
    // Removes them again, then tells the delegate.
    virtual void stopGame() = 0;
    // The application is leaving the foreground.
    virtual void suspended() = 0;
    // The application is back in the foreground.
    virtual void backFromSuspension() {}
};

// Makes a launcher for the main game's user database (its path); null when
// it cannot.
using ZorritLauncherFactory = std::function<std::unique_ptr<ZorritLauncher>(const std::string& userDatabasePath)>;

} // namespace Ondrel
