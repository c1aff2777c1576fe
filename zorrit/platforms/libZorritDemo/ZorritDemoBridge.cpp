// The launcher's bridge: the sibling game's platform requests, while it runs
// inside the main game, served through the host's services. Replies are
// broadcast from inside the request's own delivery.

#include "ZorritDemoManager.h"

#include "Screens/ZorritPlatformMessages.h"

#include "AppInfo.h"

#include "Achievements/Message_AchievementUnlocked.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"

#include <cstdio>
#include <map>

namespace Ondrel
{

using namespace Kestovar;
using namespace Zorrit;

namespace
{

// Remote notifications of the kinds sound and alert.
constexpr int kPushTypes = 6;

void reply(int id, const PropertyList& properties = PropertyList())
{
    Message message(PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void replyFlag(int id, const char* key, bool value)
{
    PropertyList properties;
    properties.setValueForKey(key, Property(value ? 1 : 0));
    reply(id, properties);
}

} // namespace

bool ZorritDemoManager::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    ZorritDemoAppDelegate* host = mDelegate;
    switch (message.getId())
    {
        case MID_AchievementUnlocked: {
            const std::string gameCentreId =
                properties[Message_AchievementUnlocked::kPropAchievementGameCenterID].asString();
            if (host)
            {
                const std::string identifier =
                    Desktop::platformAchievementIdentifier(host->appInfo().bundleIdentifier, gameCentreId);
                host->reportAchievement(identifier,
                                        properties[Message_AchievementUnlocked::kPropAchievementPercent].asFloat());
            }
            PropertyList event;
            event.setValueForKey("Event", Property("game_action"));
            event.setValueForKey("context", Property("achievement"));
            event.setValueForKey("action", Property("unlocked"));
            event.setValueForKey("type", Property(gameCentreId));
            reply(MID_AnalyticsEvent, event);
            return true;
        }
        case MID_ShowAchievements:
            if (host && host->isPlayerAuthenticated())
                host->showAchievements();
            else
                reply(MID_AchievementsUnavailable);
            return true;
        case MID_AnalyticsEvent: {
            const Property* event = properties.getValueForKey("Event");
            if (!event)
            {
                std::printf("Analytics error, no key 'Event' in message property list!\n");
                return true;
            }
            std::map<std::string, std::string> context;
            for (const auto& [key, value] : properties)
            {
                if (key == "Event")
                {
                    context["device_id"] = "NULL";
                    context["player_id"] = "NULL";
                }
                else
                {
                    context[key] = value.asString();
                }
            }
            if (host)
                host->logAnalyticsEvent(event->asString(), context);
            return true;
        }
        case MID_QueryVersion:
        case MID_QueryBuildInfo: {
            const Desktop::AppInfo info = host ? host->appInfo() : Desktop::AppInfo();
            const Property* verboseKey = properties.getValueForKey("verbose");
            const bool verbose = verboseKey && verboseKey->asInt() == 1;
            char text[512];
            PropertyList answer;
            if (message.getId() == MID_QueryVersion)
            {
                std::printf("Application Version: %s Build No: %s Build Date: %s\n", info.bundleVersion.c_str(),
                            info.buildNumber.c_str(), info.buildDate.c_str());
                std::snprintf(text, sizeof text, "v%s BUILD %s (%s)", info.bundleVersion.c_str(),
                              info.buildNumber.c_str(), info.buildDate.c_str());
                answer.setValueForKey("version", Property(verbose ? std::string(text) : info.bundleVersion));
                reply(MID_Version, answer);
            }
            else
            {
                std::printf("Application Version: %s Build No: %s Build Date: %s Build Info: %s\n",
                            info.bundleVersion.c_str(), info.buildNumber.c_str(), info.buildDate.c_str(),
                            info.buildInfo.c_str());
                std::snprintf(text, sizeof text, "Version: %s - PCL: %s\n%s", info.bundleVersion.c_str(),
                              info.buildNumber.c_str(), info.buildDate.c_str());
                answer.setValueForKey("buildInfo", Property(info.buildInfo));
                answer.setValueForKey("version", Property(verbose ? std::string(text) : info.bundleVersion));
                reply(MID_BuildInfo, answer);
            }
            return true;
        }
        case MID_AuthenticatePlayer:
            if (host && host->hasGameCenter())
                host->authenticateLocalPlayer();
            reply(MID_AuthenticationStarted);
            return true;
        case MID_RegisterForPush:
            if (host && !host->hasRegisteredForPush())
                host->registerForRemoteNotifications(kPushTypes);
            reply(MID_PushRequested);
            return true;
        case MID_UnregisterForPush:
            if (host)
                host->unregisterForRemoteNotifications();
            return true;
        case MID_QueryReachability: {
            const int status = host ? host->internetConnectionStatus() : 0;
            PropertyList answer;
            answer.setValueForKey("IsConnected", Property(status != 0 ? 1 : 0));
            answer.setValueForKey("IsConnectedToWifi", Property(status == 2 ? 1 : 0));
            reply(MID_Reachability, answer);
            return true;
        }
        case MID_ShowAds:
            if (host)
                host->handleShowAdMsg(properties["ScreenName"].asInt());
            return true;
        case MID_HideAds:
            if (host)
                host->handleHideAdMsg();
            return true;
        case MID_QueryMicroBlog:
            replyFlag(MID_MicroBlogAvailability, "isAvailable", host && host->twitterAvailable());
            return false;
        case MID_PostMicroBlog:
            if (host && host->twitterAvailable())
            {
                const Property* capture = properties.getValueForKey("capture_screen");
                host->postMicroBlog(properties["message"].asString(), capture && capture->asInt() != 0);
            }
            return false;
        case MID_QuerySocial: replyFlag(MID_SocialAvailability, "isAvailable", true); return false;
        case MID_QuerySocialLogin:
            replyFlag(MID_SocialLoginStatus, "isLoggedIn", host && host->socialLoggedIn());
            return true;
        case MID_SocialLogin:
            if (host && host->socialLoggedIn())
                replyFlag(MID_SocialLoginStatus, "isLoggedIn", true);
            else if (host)
                host->socialLogin();
            return true;
        case MID_SocialLogout:
            if (host && host->socialLoggedIn())
                host->socialLogout();
            return true;
        case MID_PostSocialFeed:
            if (host && host->socialLoggedIn())
                host->postSocialFeed(properties["message"].asString());
            return false;
        case MID_FetchPackLikes:
        case MID_FetchLevelLikes:
        case MID_QueryLevelLikes:
        case MID_LikeLevel: return serveLikes(message);
        case MID_PublishFacebookAction: {
            for (const char* key : {"ActionType", "ObjectType", "ObjectTitle", "AlbumName", "PhotoCaption"})
                if (!properties.keyExists(key))
                    return true;
            if (host)
            {
                ZorritHostSocialAction action;
                action.actionType = properties["ActionType"].asString();
                action.objectType = properties["ObjectType"].asString();
                action.objectTitle = properties["ObjectTitle"].asString();
                action.albumName = properties["AlbumName"].asString();
                action.photoIndex = properties["PhotoCaption"].asInt();
                host->publishSocialAction(action);
            }
            return true;
        }
        case MID_ResetDatabase:
            // The reset page tells the player the game is reset: it is.
            if (!host || !host->resetSiblingDatabase())
                std::printf("[ZorritDemoManager] the sibling database could not be reset\n");
            return false;
        case MID_ReloadLocalisation: loadLocalizationScript(); return true;
        case MID_StopZorritDemo:
            std::printf("[ZorritDemoManager] MID_StopZorritDemo\n");
            pushEmptyScreen();
            return true;
        case MID_SoundConfig: initMusic(properties["SoundConfigPath"].asString()); return true;
        case MID_MusicReady: finishStartingGame(); return true;
        case MID_HandOverDone: stopGame(); return true;
        case MID_QueryBannerHeight: {
            int height = 0;
            if (host)
            {
                const ZorritHostBanner banner = host->getADContainerView();
                if (banner.exists && !banner.hidden)
                    height = static_cast<int>(banner.height);
            }
            PropertyList answer;
            answer.setValueForKey("height", Property(height));
            reply(MID_BannerHeight, answer);
            return true;
        }
        case MID_EnableInterstitial:
            if (host)
                host->enableInterstitial();
            return true;
        default: return false;
    }
}

bool ZorritDemoManager::serveLikes(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    const int id = message.getId();
    if (!properties.keyExists("LevelPackID") || (id != MID_FetchPackLikes && !properties.keyExists("LevelID")))
        return true;
    ZorritDemoAppDelegate* host = mDelegate;
    if (!host)
        return true;
    const std::string packText = properties["LevelPackID"].asString();
    const std::string packageId = host->likesPackageId(packText);
    if (id == MID_FetchPackLikes)
    {
        if (packageId.empty())
            host->fetchAlbums();
        else if (!host->likesPackageHasLevels(packageId))
            host->fetchPhotos(packageId);
        return true;
    }
    const int level = properties["LevelID"].asInt();
    if (id == MID_LikeLevel && packageId.empty())
    {
        host->setPendingLike(properties["LevelID"].asString(), packText);
        host->fetchAlbums();
        return true;
    }
    if (packageId.empty())
    {
        host->fetchAlbums();
        return true;
    }
    // The store matches the level names that contain " NN ".
    char levelName[32];
    std::snprintf(levelName, sizeof levelName, " %02d ", level);
    const ZorritHostLikesLevel stored = host->likesLevel(levelName, packageId);
    if (stored.levelId.empty())
    {
        if (id == MID_LikeLevel)
            host->setPendingLike(properties["LevelID"].asString(), packText);
        host->fetchPhotos(packageId);
        return true;
    }
    if (id == MID_LikeLevel)
    {
        host->likeItem(stored.levelId);
        return true;
    }
    if (id == MID_QueryLevelLikes)
    {
        PropertyList likes;
        likes.setValueForKey("NumberLikes", Property(stored.numberOfLikes));
        likes.setValueForKey("UserLikes", Property(stored.userLikes));
        reply(MID_LevelLikes, likes);
    }
    host->getLikesForItem(stored.levelId);
    return true;
}

} // namespace Ondrel
