/*
 * Answers the game's platform messages on the desktop. Incoming messages enter at messageRx, which
 * offers them to the local, social and online dispatchers in turn; the local one asks the
 * development content first. A dispatcher's return value says that it took the message and ends
 * the search, while the separate handled flag becomes messageRx's own result. Answers do not
 * travel back through the call: they go out as new messages through broadcastReply. The helpers in
 * between build web links, choose the hosts that links may use and list bundle files.
 */
#include "OndrelViewController.h"

#include "AnalyticsEvent.h"

#include "GameCenterManager.h"
#include "OndrelAppDelegate.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"

#include "Graphics/Textures/TextureManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;
namespace fs = std::filesystem;

namespace
{

// The maker's site, unless the services' settings name another (web_host).
constexpr const char* kDefaultWebHost = "https://ondrel.kestovar.invalid";

// Remote notifications of the kinds alert and sound.
constexpr int kPushTypes = 6;

} // namespace

void OndrelViewController::broadcastReply(int id, const PropertyList& properties) const
{
    Message reply(PLATFORM_MESSAGE_CATEGORY, id);
    reply.mProperties = properties;
    // The version text belongs to the screen the player sees asking: the top
    // screen, or the one about to be on top while it enters (the title pushed
    // over the main menu asks as the menu did). It hears first; every other
    // reply keeps the receivers' order.
    MessageReceiver* first = nullptr;
    if (id == MID_Version)
    {
        GameScreen* asker = ScreenManager::getEnteringScreen();
        // The cast gives null when there is no screen or when the screen is not a MessageReceiver;
        // the reply then goes out with no preferred receiver.
        first = dynamic_cast<MessageReceiver*>(asker != nullptr ? asker : ScreenManager::peekTop());
    }
    BroadcastManager::getInstancePtr()->messageTx(reply, first);
}

bool OndrelViewController::messageRx(const Message& message)
{
    const int id = message.getId();
    // Ids outside 0 to MID_LastMainGameId are refused before any dispatcher sees them.
    if (id < 0 || id > MID_LastMainGameId)
        return false;
    bool handled = false;
    // The order matters, because evaluation stops at the first dispatcher that returns true. An id
    // taken by dispatchLocal does not reach the other two.
    if (dispatchLocal(message, handled) || dispatchSocial(message, handled) || dispatchOnline(message, handled))
        return handled;
    return false;
}

void OndrelViewController::logAnalytics(const Message& message)
{
    // Properties that do not form an event give an empty optional, and nothing is logged.
    const std::optional<AnalyticsEvent> event = analyticsEventOf(message.mProperties);
    if (event && mContext.analytics)
        mContext.analytics->logAnalyticsEvent(event->name, event->context);
}

std::string OndrelViewController::webLink(const std::string& path) const
{
    const std::string host = mContext.services ? mContext.services->settings.text("web_host", kDefaultWebHost)
                                               : std::string(kDefaultWebHost);
    // Plain joining, so the path must bring its own leading slash and the web_host setting should
    // not end in one.
    return host + path;
}

// A link_hosts setting replaces the derived list completely instead of adding to it. Without it,
// the hosts come from the web site and the review and support links; a link that yields no https
// host, such as an unset one, is left out. Hosts shared by two links appear twice.
std::vector<std::string> OndrelViewController::allowedLinkHosts() const
{
    if (!mContext.services)
        return {};
    const Host::ServiceSettings& settings = mContext.services->settings;
    const std::string listed = settings.text("link_hosts");
    if (!listed.empty())
        return Host::LinkOpener::hostList(listed);
    std::vector<std::string> hosts;
    for (const std::string& link : {webLink("/"), settings.text("store_review_link"), settings.text("support_link")})
    {
        const std::string host = Host::LinkOpener::httpsHost(link);
        if (!host.empty())
            hosts.push_back(host);
    }
    return hosts;
}

void OndrelViewController::openLink(int urlName)
{
    if (!mContext.services)
        return;
    Host::LinkOpener& links = mContext.services->links;
    const Host::ServiceSettings& settings = mContext.services->settings;
    // The app link is used just when it is configured and something can open it; otherwise the web
    // page opens. With no setting at all, choice 0 therefore goes to the web path.
    auto appOrWeb = [&](const std::string& appLink, const std::string& webPath) {
        if (!appLink.empty() && links.canOpen(appLink))
            links.open(appLink);
        else
            links.open(webLink(webPath));
    };
    switch (urlName)
    {
        case 0: appOrWeb(settings.text("social_page_app_link"), "/zqj/fb"); break;
        case 1: appOrWeb(settings.text("micro_blog_app_link"), "/zqj/tw"); break;
        case 2: links.open(webLink("/video/zqjshow")); break;
        case 3: links.open(webLink("/zqj/gift")); break;
        // Here the setting replaces the whole link, and the web page is merely its default; there
        // is no canOpen test as in appOrWeb.
        case 4: links.open(settings.text("store_review_link", webLink("/review"))); break;
        case 5: links.open(webLink("/corporate/terms-appapp.html")); break;
        case 6: links.open(webLink("/corporate/pp.html")); break;
        case 7: links.open(settings.text("support_link", webLink("/support"))); break;
        default: break;
    }
}

// Maps a folder named by the game to a path under mContentBasePath. "/Content/Data/../Levels"
// becomes "Content/Levels", then "Levels", and is joined to the base. An empty string means that
// there is no folder to use, and callers must check for it.
std::string OndrelViewController::bundleFolder(const std::string& folder) const
{
    // Dropping the root is needed because joining an absolute path to the base would replace the
    // base. Normalising moves any ".." that climbs out to the front, so the test of the first
    // element below is enough to catch it.
    fs::path relative = fs::path(folder).relative_path().lexically_normal();
    // The bundle's "/Content/" is the content folder itself.
    if (!relative.empty() && *relative.begin() == "Content")
        relative = relative.lexically_relative("Content");
    if (relative == ".")
        relative.clear();
    if (mContentBasePath.empty() || relative.empty() || *relative.begin() == "..")
        return std::string();
    return (fs::path(mContentBasePath) / relative).string();
}

// Sends a listing in each case: an unusable or missing folder gives a count of 0, so the asker is
// not left waiting. Subfolders are not searched.
void OndrelViewController::listBundleFiles(const std::string& folder, const std::string& extension, int token)
{
    // The bundle's own files of one folder with one extension; the folder
    // stays inside the content folder.
    std::vector<std::string> names;
    const std::string host = bundleFolder(folder);
    std::string wanted = extension;
    // Both "png" and ".png" are accepted and compared as "png". The comparison is case-sensitive,
    // so "a.PNG" does not match.
    if (!wanted.empty() && wanted[0] == '.')
        wanted.erase(0, 1);
    std::error_code ec;
    if (!host.empty())
    {
        // Errors go to ec instead of being thrown; a failed open or step ends the loop and keeps
        // the names found so far.
        for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
        {
            const std::string ext = it->path().extension().string();
            // The emptiness test must come before substr(1), which throws on an empty string.
            // Files without an extension are skipped this way.
            if (it->is_regular_file(ec) && !ext.empty() && ext.substr(1) == wanted)
                names.push_back(it->path().filename().string());
        }
    }
    // Directory iteration has no defined order, so sorting makes the numbering repeatable. Two
    // files "b.csv" and "a.csv" are sent as count 2, "0" for "a.csv" and "1" for "b.csv".
    std::sort(names.begin(), names.end());
    PropertyList listing;
    // The answer names the request it answers.
    if (token != 0)
        listing.setValueForKey(RequestTokens::KEY, Property(token));
    listing.setValueForKey("count", Property(static_cast<int>(names.size())));
    for (size_t i = 0; i < names.size(); ++i)
        listing.setValueForKey(std::to_string(i), Property(names[i]));
    broadcastReply(MID_DevFileList, listing);
}

bool OndrelViewController::dispatchLocal(const Message& message, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    PropertyList reply;
    // This comes first so that the development cases further down act as the fallback for when no
    // development folder is in use or it declines the request.
    if (dispatchDevContent(message, handled))
        return true;
    switch (message.getId())
    {
        case MID_AchievementUnlocked: {
            const std::string gameCentreId = properties["ach_gamecenterid"].asString();
            const std::string identifier =
                platformAchievementIdentifier(mContext.appInfo.bundleIdentifier, gameCentreId);
            // The score report needs the manager, but the analytics message below is broadcast
            // without it too. That message carries the identifier as the game sent it, not the
            // platform's form.
            if (mGameCenterManager)
                mGameCenterManager->reportAchievement(mGameCenterManager->getAchievementForIdentifier(identifier),
                                                      properties["ach_percent"].asFloat());
            reply.setValueForKey("Event", Property("AchievementEvent"));
            reply.setValueForKey("Achievement", Property(gameCentreId));
            broadcastReply(MID_AnalyticsEvent, reply);
            handled = true;
            return true;
        }
        case MID_ShowAchievements:
            // An authenticated player gets no reply, just a log line; the unavailable reply is for
            // a missing manager or a player who is not signed in.
            if (mGameCenterManager && mGameCenterManager->IsPlayerAuthenticated())
                Logger::printf(kShellChannel, Logger::Info, "the achievement sheet cannot be shown on this machine\n");
            else
                broadcastReply(MID_AchievementsUnavailable, reply);
            handled = true;
            return true;
        // Reached without a development folder, and also when dispatchDevContent declines because
        // the client is logged out or the extension is not allowed.
        case MID_DevListFiles: {
            const std::string extension = properties["extension"].asString();
            Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug, "requested extension: %s\n", extension.c_str());
            // No development cloud folder is linked, so no extension is allowed
            // there and the listing holds the bundle's own files.
            Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug,
                                     "extension NOT ALLOWED by dropbox, skipping request...\n");
            listBundleFiles(properties["dir"].asString(), extension, RequestTokens::tokenOf(properties));
            handled = true;
            return true;
        }
        // Without the development folder the upload is just logged, and nothing is copied.
        case MID_DevUploadFile:
            Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug, "upload request, source:%s dest:%s\n",
                                     properties["src"].asString().c_str(), properties["dest"].asString().c_str());
            handled = true;
            return true;
        case MID_DevInvalidateCache:
            TextureManager::getManager()->memoryWarning(false);
            handled = false;
            return true;
        case MID_DevLoginStatusQuery:
            reply.setValueForKey("loggedIn", Property(0));
            broadcastReply(MID_DevLoginStatus, reply);
            handled = true;
            return true;
        case MID_DevLogout: handled = true; return true;
        case MID_ShowMoreGames:
            goMoreGames();
            handled = true;
            return true;
        case MID_AnalyticsEvent:
            logAnalytics(message);
            handled = true;
            return true;
        case MID_OtherAppInstalledQuery: {
            bool installed = false;
            if (mContext.services)
            {
                const Host::ServiceSettings& settings = mContext.services->settings;
                Host::LinkOpener& links = mContext.services->links;
                const std::string full = settings.text("other_app_full_scheme", "kestovar-other-full");
                const std::string lite = settings.text("other_app_lite_scheme", "kestovar-other-lite");
                // One match of the two is enough. A full link is built because canOpen is given a
                // link, not a bare scheme. Without services the answer stays 0.
                installed = links.canOpen(full + "://areyouthere") || links.canOpen(lite + "://areyouthere");
            }
            reply.setValueForKey("installed", Property(installed ? 1 : 0));
            broadcastReply(MID_OtherAppInstalled, reply);
            handled = true;
            return true;
        }
        case MID_VersionQuery:
        case MID_BuildInfoQuery: {
            const AppInfo& info = mContext.appInfo;
            // The key may be absent, so the pointer is tested before its value. Any value other
            // than 1 gives the short answer.
            const Property* verboseKey = properties.getValueForKey("verbose");
            const bool verbose = verboseKey && verboseKey->asInt() == 1;
            if (message.getId() == MID_VersionQuery)
                broadcastReply(MID_Version, versionAnswer(info, verbose));
            else
                broadcastReply(MID_BuildInfo, buildInfoAnswer(info, verbose));
            handled = true;
            return true;
        }
        case MID_AuthenticatePlayer:
            if (mGameCenterManager)
                mGameCenterManager->authenticateLocalPlayer();
            // The reply confirms that the request was received, not that the player is signed in,
            // and it is sent even when there is no manager.
            broadcastReply(MID_AuthenticationRequested, reply);
            handled = true;
            return true;
        case MID_RegisterForPush:
            // An earlier registration skips the service call but still gets the reply below, so
            // the asker can go on in both cases.
            if (!mHasRegisteredForPush && mContext.services)
            {
                OndrelAppDelegate* delegate = mAppDelegate;
                // The callbacks may run after this function returns, so the delegate pointer is
                // copied into them. The delegate and this controller must both live until the
                // service answers. Without a delegate, a failure clears the registered flag
                // directly.
                mContext.services->push.registerForRemoteNotifications(
                    kPushTypes,
                    [delegate](const std::string& token) {
                        if (delegate)
                            delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
                    },
                    [this, delegate](const std::string& error) {
                        if (delegate)
                            delegate->didFailToRegisterForRemoteNotificationsWithError(error);
                        else
                            setHasRegisteredForPush(false);
                    });
            }
            broadcastReply(MID_PushRegistrationRequested, reply);
            handled = true;
            return true;
        case MID_UnregisterForPush:
            if (mContext.services)
                mContext.services->push.unregisterForRemoteNotifications();
            handled = true;
            return true;
        case MID_DatabaseStepsQuery: {
            // Each update step runs on both databases, so the count is that of
            // the one further behind; a database already current skips its
            // share of the steps.
            const int mainSteps =
                getDatabaseUpdateSteps(mainUserDatabasePath(), mainShippedDatabasePath(), PlayerDatabases::kMainKey);
            int steps = mainSteps;
            std::error_code ec;
            // The sibling game's database counts just when its shipped file exists. With 3 steps
            // for the main database and 5 for the sibling's the answer is 5; without the shipped
            // file it is 3.
            if (fs::exists(siblingShippedDatabasePath(), ec))
                steps = std::max(steps, getDatabaseUpdateSteps(siblingUserDatabasePath(), siblingShippedDatabasePath(),
                                                               PlayerDatabases::kSiblingKey));
            reply.setValueForKey("numSteps", Property(steps));
            broadcastReply(MID_DatabaseSteps, reply);
            // Like the other database messages, this one is taken here but reported as not
            // handled.
            handled = false;
            return true;
        }
        case MID_UpdateDatabases:
            updateDatabaseAt(mainUserDatabasePath(), mainShippedDatabasePath(), PlayerDatabases::kMainKey);
            updateDatabaseAt(siblingUserDatabasePath(), siblingShippedDatabasePath(), PlayerDatabases::kSiblingKey);
            handled = false;
            return true;
        case MID_OpenDatabases:
            openUserDatabases();
            handled = false;
            return true;
        case MID_ResetDatabases:
            resetDatabaseAt(mainUserDatabasePath(), mainShippedDatabasePath(), PlayerDatabases::kMainKey);
            resetDatabaseAt(siblingUserDatabasePath(), siblingShippedDatabasePath(), PlayerDatabases::kSiblingKey);
            handled = false;
            return true;
        case MID_OpenLink:
            openLink(properties["URLName"].asInt());
            handled = true;
            return true;
        // Taken without any action, which also keeps these ids from the social and online
        // dispatchers.
        case 35:
        case MID_LevelReady:
        case 66:
        case 67: handled = true; return true;
        case MID_ShowInterstitial1:
        case MID_ShowInterstitial2:
        case MID_ShowInterstitial3:
            mAdContainer.setWantsAd(true);
            mAdContainer.enableInterstitial();
            // The difference between the ids picks the number, so the first message gives 3601 and
            // an id one higher gives 3602. Renumbering the three ids changes what showAds
            // receives.
            showAds(3601 + (message.getId() - MID_ShowInterstitial1));
            handled = true;
            return true;
        case MID_ShowAd:
            handleShowAdMsg(properties["ScreenName"].asInt());
            handled = true;
            return true;
        case MID_HideAd:
            handleHideAdMsg();
            handled = true;
            return true;
        case MID_ReloadLocalisation:
            loadLocalizationScript();
            handled = true;
            return true;
        case MID_OpenInAppLink: {
            const int which = properties["URLName"].asInt();
            // Values other than 0 and 1 leave the key null: nothing opens, but the message still
            // counts as handled.
            const char* key = which == 0 ? "URL_MERCH" : which == 1 ? "URL_CALENDAR_GIFT_IOS" : nullptr;
            if (key)
                goInAppUrl(TextManager::getString(key), std::string());
            handled = true;
            return true;
        }
        case MID_SetIdleTimer:
            if (mContext.services)
                mContext.services->idleTimer.setDisabled(properties["isDisabled"].asInt() == 1);
            handled = true;
            return true;
        case MID_OpenVideoLink:
            if (mContext.services)
                mContext.services->links.open(webLink("/video/boltwick"));
            handled = true;
            return true;
        case MID_ArmInterstitial:
            // Arms the interstitial without showing an ad, unlike the MID_ShowInterstitial cases,
            // which also call showAds.
            mAdContainer.enableInterstitial();
            handled = true;
            return true;
        case MID_RequestZorritGame:
            Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug,
                                     "[OndrelViewController] MID_RequestZorritGame..\n");
            // loadZorritGame may destroy the message forwarder that is delivering this message.
            // Nothing after this call may use the forwarder; writing handled is fine, since it
            // refers to a local variable of messageRx.
            loadZorritGame();
            handled = true;
            return true;
        case MID_TerminateZorritGame:
            Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug,
                                     "[OndrelViewController] MID_TerminateZorritGame..\n");
            // Taken with no further action: unloadZorritGame is not called from here.
            handled = true;
            return true;
        // An unknown id is not an error; false lets messageRx go on to the social and online
        // dispatchers.
        default: return false;
    }
}

} // namespace Ondrel
