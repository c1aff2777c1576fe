// The social network as the view controller serves it: login and logout
// with the "FacebookLoggedIn" row, the feed dialog, level likes through the
// likes store, and the social action of a level result. The shared social
// service holds the client and hears the network's answers, which complete
// what the messages started (a like waiting for its pack or level, a story
// waiting for its photo) with this game's reply ids.

#include "OndrelViewController.h"

#include "FacebookManager.h"
#include "LikesRequests.h"
#include "PackageLevelHandler.h"
#include "PlayerDatabases.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "SocialClient.h"

#include "Database/DatabaseManager.h"
#include "Messages/Message.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The maker's page, unless the services' settings name another.
constexpr const char* kDefaultPageId = "100000000000001";
constexpr const char* kUrlSchemeSuffix = "zqjlite";
constexpr const char* kNamespace = "plinthwell";

// A like kept waiting carries the level's number.
constexpr LikesRequestIds kLikesRequests{MID_LikesPreparePack, MID_LikesRefresh, MID_LikesQuery,
                                         MID_LikeLevel,        MID_LikesCount,   true};

void writeLoggedIn(bool loggedIn)
{
    DatabaseManager::updateEntry(PlayerDatabases::kMainKey, "PlayerData", "EventValue=?", "EventName=?",
                                 SQLParams{SQLValue(loggedIn ? 1 : 0), SQLValue("FacebookLoggedIn")});
}

} // namespace

SocialServiceSetup OndrelViewController::socialSetup()
{
    SocialServiceSetup setup;
    setup.loginStatusReply = MID_SocialLoginStatus;
    setup.likesRefreshReply = MID_LikesRefresh;
    setup.likeLevelReply = MID_LikeLevel;
    setup.likeResultReply = MID_LikeResult;
    setup.actionPublishedReply = MID_SocialActionPublished;
    setup.defaultPageId = kDefaultPageId;
    setup.urlSchemeSuffix = kUrlSchemeSuffix;
    setup.appNamespace = kNamespace;
    setup.photosPath = "/zqj/photos";
    setup.objectPagePath = "/zqj_fb_object.php";
    setup.feedPicturePath = "/zqj/artwork.png";
    setup.storePagePath = "/store";
    // The game publishes its next action all the same.
    setup.emptyActionAnswerReplies = true;
    setup.failedLikeAnswered = true;
    return setup;
}

void OndrelViewController::setUpSocialNetwork()
{
    PackageLevelHandler::releaseInstance();
    PackageLevelHandler::setDocumentsFolder(mContext.documentsFolder);
    mSocial = std::make_unique<SocialService>(
        socialSetup(), [this](int id, const PropertyList& properties) { broadcastReply(id, properties); });
    mSocial->loginStatusSent = writeLoggedIn;
    if (!mContext.services)
        return;
    mImageSaver = std::make_unique<ImageSaver>(
        ImageSaver::optionsFrom(mContext.services->settings, webLink("/"), mContext.documentsFolder),
        mContext.services->queue);
    mSocial->connect(mContext.services->social, mContext.services->settings, webLink(""), mContext.libraryFolder);
}

void OndrelViewController::seedSocialPage()
{
    if (mContext.services && !mContext.services->social.hasPage())
        mContext.services->social.setPage(mSocial->pageId(), shippedAlbums(mainShippedDatabasePath()));
}

bool OndrelViewController::downloadImageToPhotoRoll(const std::string& url)
{
    if (!mImageSaver)
        return false;
    const bool started = mImageSaver->downloadImageToPhotoRoll(url, [](bool saved, const std::string& result) {
        if (!saved)
        {
            // A picture that cannot be had is dropped without a word to the player.
            Logger::printf(kShellChannel, Logger::Warn, "picture not saved: %s\n", result.c_str());
            return;
        }
        Logger::printf(kShellChannel, Logger::Info, "picture saved as %s\n", result.c_str());
        NotificationSingleton::getInstancePtr()->notify(TextManager::getString("DOWNLOAD_SUCCESS") + "\n" +
                                                            TextManager::getString("IMAGE_SAVED"),
                                                        "standard", 4.0f, NotificationSingleton::PRIORITY_ACHIEVEMENT);
    });
    if (!started)
        Logger::printf(kShellChannel, Logger::Warn, "picture address refused (https on the allowed hosts only): %s\n",
                       url.c_str());
    return started;
}

bool OndrelViewController::dispatchSocial(const Message& message, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    FacebookManager* facebook = mSocial->manager();
    PropertyList reply;
    if (!socialAllowed())
    {
        // A player under 13, or of no stored age, neither logs in, likes nor
        // posts; the askers still hear an answer.
        switch (message.getId())
        {
            case MID_SocialLogin:
                reply.setValueForKey("isLoggedIn", Property(0));
                broadcastReply(MID_SocialLoginStatus, reply);
                handled = true;
                return true;
            case MID_LikeLevel:
                reply.setValueForKey("LikeSuccessful", Property(0));
                broadcastReply(MID_LikeResult, reply);
                handled = true;
                return true;
            case MID_PublishSocialAction:
                broadcastReply(MID_SocialActionPublished, reply);
                handled = true;
                return true;
            case MID_SocialFeedPost: handled = false; return true;
            default: break;
        }
    }
    switch (message.getId())
    {
        case MID_SocialLoginQuery:
            reply.setValueForKey("isLoggedIn", Property(mSocial->loggedIn() ? 1 : 0));
            broadcastReply(MID_SocialLoginStatus, reply);
            handled = true;
            return true;
        case MID_SocialLogin:
            handled = true;
            if (!facebook)
                return true;
            if (facebook->IsLoggedIn())
            {
                reply.setValueForKey("isLoggedIn", Property(1));
                broadcastReply(MID_SocialLoginStatus, reply);
                writeLoggedIn(true);
            }
            else
            {
                mSocial->login();
            }
            return true;
        case MID_SocialLogout:
            if (facebook && facebook->IsLoggedIn())
                facebook->logout();
            handled = true;
            return true;
        case MID_SocialFeedPost:
            if (mSocial->loggedIn())
                mSocial->postFeed(properties["message"].asString());
            handled = false;
            return true;
        case MID_LikesPreparePack:
        case MID_LikesRefresh:
        case MID_LikesQuery:
        case MID_LikeLevel:
            handled = true;
            // Only a connected network serves likes.
            serveLikesRequest(message, mSocial->connected() ? this : nullptr, kLikesRequests,
                              [this](int id, const PropertyList& reply) { broadcastReply(id, reply); });
            return true;
        case MID_PublishSocialAction:
            handled = true;
            if (!facebook || !properties.keyExists("ActionType") || !properties.keyExists("ObjectType") ||
                !properties.keyExists("ObjectTitle") || !properties.keyExists("AlbumName") ||
                !properties.keyExists("PhotoCaption"))
                return true;
            mSocial->publishAction({properties["ActionType"].asString(), properties["ObjectType"].asString(),
                                    properties["ObjectTitle"].asString(), properties["AlbumName"].asString(),
                                    properties["PhotoCaption"].asInt()});
            return true;
        default: return false;
    }
}

} // namespace Ondrel
