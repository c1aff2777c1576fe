// The requests both sibling shells serve alike; see ZorritSharedRequests.h.

#include "ZorritSharedRequests.h"

#include "Screens/ZorritPlatformMessages.h"

#include "AnalyticsEvent.h"
#include "AppInfo.h"
#include "LikesRequests.h"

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

// The flag goes out as the integer 1 or 0, the same form the reachability answer uses for its two
// keys.
void replyFlag(int id, const char* key, bool value)
{
    PropertyList properties;
    properties.setValueForKey(key, Property(value ? 1 : 0));
    broadcastSiblingReply(id, properties);
}

// 589, 590, 591 and 593, answered with 592.
constexpr LikesRequestIds kLikesRequests{MID_FetchPackLikes, MID_FetchLevelLikes, MID_QueryLevelLikes, MID_LikeLevel,
                                         MID_LevelLikes};

} // namespace

void broadcastSiblingReply(int id, const PropertyList& properties)
{
    Message message(PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

// The return value and handled answer two different questions. True means the id was served here,
// so the shell must not serve it again; handled is what the shell then reports to the sender.
// Micro-blog and social feed posts, for example, return true with handled false.
bool serveSharedPlatformRequest(const Message& message, ZorritDemoAppDelegate* host, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    // Set before the switch, so that a case touches it only where the answer is false.
    handled = true;
    switch (message.getId())
    {
        // Two identifiers are in play: the host gets the one derived from its bundle identifier,
        // while the analytics event carries the game centre id exactly as the message gave it. The
        // event goes out even without a host.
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
            broadcastSiblingReply(MID_AnalyticsEvent, event);
            return true;
        }
        // A null host and a player who is not signed in end the same way, with the unavailable
        // reply. When the host does show the achievements, nothing is broadcast.
        case MID_ShowAchievements:
            if (host && host->isPlayerAuthenticated())
                host->showAchievements();
            else
                broadcastSiblingReply(MID_AchievementsUnavailable);
            return true;
        case MID_AnalyticsEvent: {
            // Properties that do not make up an event give an empty optional, and the request then
            // ends without a log entry or a reply.
            const std::optional<AnalyticsEvent> event = analyticsEventOf(properties);
            if (event && host)
                host->logAnalyticsEvent(event->name, event->context);
            return true;
        }
        case MID_QueryVersion:
        case MID_QueryBuildInfo: {
            const Desktop::AppInfo info = host ? host->appInfo() : Desktop::AppInfo();
            const Property* verboseKey = properties.getValueForKey("verbose");
            // Only the integer 1 asks for the long answer; a missing key or another number, such
            // as 2, gives the short one.
            const bool verbose = verboseKey && verboseKey->asInt() == 1;
            if (message.getId() == MID_QueryVersion)
                broadcastSiblingReply(MID_Version, Desktop::versionAnswer(info, verbose));
            else
                broadcastSiblingReply(MID_BuildInfo, Desktop::buildInfoAnswer(info, verbose));
            return true;
        }
        case MID_AuthenticatePlayer:
            if (host && host->hasGameCenter())
                host->authenticateLocalPlayer();
            // Sent whether or not a login was begun, so it tells the game that the request was
            // taken and nothing about its outcome.
            broadcastSiblingReply(MID_AuthenticationStarted);
            return true;
        case MID_RegisterForPush:
            // A host that is already registered is not asked again, but the game gets its reply
            // either way.
            if (host && !host->hasRegisteredForPush())
                host->registerForRemoteNotifications(kPushTypes);
            broadcastSiblingReply(MID_PushRequested);
            return true;
        case MID_QueryReachability: {
            const int status = host ? host->internetConnectionStatus() : 0;
            PropertyList answer;
            // Status 1 gives connected 1 and Wi-Fi 0, status 2 gives 1 and 1, and status 0 or no
            // host gives 0 and 0.
            answer.setValueForKey("IsConnected", Property(status != 0 ? 1 : 0));
            answer.setValueForKey("IsConnectedToWifi", Property(status == 2 ? 1 : 0));
            broadcastSiblingReply(MID_Reachability, answer);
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
            handled = false;
            return true;
        case MID_PostMicroBlog:
            if (host && host->twitterAvailable())
            {
                // The capture key is optional: when it is absent, the post goes out without the
                // screen.
                const Property* capture = properties.getValueForKey("capture_screen");
                host->postMicroBlog(properties["message"].asString(), capture && capture->asInt() != 0);
            }
            handled = false;
            return true;
        case MID_QuerySocial:
            replyFlag(MID_SocialAvailability, "isAvailable", true);
            handled = false;
            return true;
        case MID_QuerySocialLogin:
            replyFlag(MID_SocialLoginStatus, "isLoggedIn", host && host->socialLoggedIn());
            return true;
        case MID_SocialLogin:
            // A player already logged in is answered at once. Otherwise the host starts its login
            // and no status is broadcast here, so the game must not count on a reply within this
            // call.
            if (host && host->socialLoggedIn())
                replyFlag(MID_SocialLoginStatus, "isLoggedIn", true);
            else if (host)
                host->socialLogin();
            return true;
        case MID_SocialLogout:
            // The check matters because the host's logout also forgets the player's likes; without
            // a login they are left alone.
            if (host && host->socialLoggedIn())
                host->socialLogout();
            return true;
        case MID_PostSocialFeed:
            if (host && host->socialLoggedIn())
                host->postSocialFeed(properties["message"].asString());
            handled = false;
            return true;
        case MID_FetchPackLikes:
        case MID_FetchLevelLikes:
        case MID_QueryLevelLikes:
        case MID_LikeLevel:
            // All four likes requests take this path; the id table tells the shared service which
            // is which, and the lambda sends its replies out in the sibling numbering.
            serveLikesRequest(message, host, kLikesRequests,
                              [](int id, const PropertyList& reply) { broadcastSiblingReply(id, reply); });
            return true;
        case MID_PublishFacebookAction: {
            // All five keys must be present. If just AlbumName is missing, the whole action is
            // dropped, yet the request still counts as handled.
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
                // The photo's index is read as an integer from the PhotoCaption key.
                action.photoIndex = properties["PhotoCaption"].asInt();
                host->publishSocialAction(action);
            }
            return true;
        }
        case MID_QueryBannerHeight: {
            int height = 0;
            if (host)
            {
                const ZorritHostBanner banner = host->getADContainerView();
                // A banner that is missing or hidden takes no room, so the height stays 0. The
                // cast drops the fraction: 50.7 is reported as 50.
                if (banner.exists && !banner.hidden)
                    height = static_cast<int>(banner.height);
            }
            PropertyList answer;
            answer.setValueForKey("height", Property(height));
            broadcastSiblingReply(MID_BannerHeight, answer);
            return true;
        }
        case MID_EnableInterstitial:
            if (host)
                host->enableInterstitial();
            return true;
        // An id not listed above is left to the shell, which serves it itself.
        default: handled = false; return false;
    }
}

} // namespace Ondrel
