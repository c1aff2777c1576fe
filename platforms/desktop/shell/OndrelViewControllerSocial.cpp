// The social network as the view controller serves it: login and logout
// with the "FacebookLoggedIn" row, the feed dialog, level likes through the
// likes store, and the social action of a level result. The answers of the
// network (FacebookManager's delegate calls) complete what the messages
// started: a like waiting for its pack or level, a story waiting for its
// photo.

#include "OndrelViewController.h"

#include "FacebookManager.h"
#include "PackageLevelHandler.h"
#include "PlayerDatabases.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"

#include "Database/DatabaseManager.h"
#include "Messages/Message.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <sqlite3.h>

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kChannel = "Shell";
// The maker's page, unless the services' settings name another.
constexpr const char* kDefaultPageId = "100000000000001";
constexpr const char* kUrlSchemeSuffix = "zqjlite";
constexpr const char* kNamespace = "plinthwell";

std::string levelName(int level)
{
    char name[32];
    std::snprintf(name, sizeof name, " %02d ", level);
    return name;
}

void writeLoggedIn(bool loggedIn)
{
    DatabaseManager::updateEntry(PlayerDatabases::kMainKey, "PlayerData", "EventValue=?", "EventName=?",
                                 SQLParams{SQLValue(loggedIn ? 1 : 0), SQLValue("FacebookLoggedIn")});
}

// The albums of the maker's page that the local network stands for: one per
// level pack of the shipped database, one photo per level.
std::vector<std::pair<std::string, int>> shippedAlbums(const std::string& database)
{
    std::vector<std::pair<std::string, int>> albums;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT p.FB_AlbumName, (SELECT COUNT(*) FROM LevelInfo l WHERE l.PackName = p.PackName)"
                               " FROM LevelPackInfo p WHERE p.FB_AlbumName <> '' ORDER BY p.ID",
                               -1, &rows, nullptr) == SQLITE_OK)
        {
            while (sqlite3_step(rows) == SQLITE_ROW)
            {
                const unsigned char* name = sqlite3_column_text(rows, 0);
                if (name)
                    albums.emplace_back(reinterpret_cast<const char*>(name), sqlite3_column_int(rows, 1));
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return albums;
}

} // namespace

std::string OndrelViewController::socialPageId() const
{
    return mContext.services ? mContext.services->settings.text("social_page_id", kDefaultPageId) : kDefaultPageId;
}

void OndrelViewController::setUpSocialNetwork()
{
    PackageLevelHandler::releaseInstance();
    PackageLevelHandler::setDocumentsFolder(mContext.documentsFolder);
    if (!mContext.services)
        return;
    const Host::ServiceSettings& imageSettings = mContext.services->settings;
    ImageSaver::Options pictures;
    // Pictures come from the maker's site unless the settings name the hosts.
    const std::string hosts = imageSettings.text("image_hosts");
    pictures.allowedHosts = hosts.empty() ? std::vector<std::string>{Host::LinkOpener::httpsHost(webLink("/"))}
                                          : Host::LinkOpener::hostList(hosts);
    pictures.photoFolder = imageSettings.text("photo_folder", mContext.documentsFolder + "/Photos");
    pictures.caFile = imageSettings.text("ca_file");
    mImageSaver = std::make_unique<ImageSaver>(pictures, mContext.services->queue);
    Host::SocialNetwork& network = mContext.services->social;
    const Host::ServiceSettings& settings = mContext.services->settings;
    network.setPictureBase(webLink("/zqj/photos"));
    const std::string appId = settings.text("social_app_id");
    mSocialClient = std::make_unique<LocalSocialClient>(network, "fb" + appId + kUrlSchemeSuffix);
    mFacebookManager =
        std::make_unique<FacebookManager>(*mSocialClient, appId, kUrlSchemeSuffix, settings.text("social_app_secret"),
                                          kNamespace, mContext.libraryFolder, webLink("/zqj_fb_object.php"));
    mFacebookManager->setDelegate(this);
}

void OndrelViewController::seedSocialPage()
{
    if (mContext.services && !mContext.services->social.hasPage())
        mContext.services->social.setPage(socialPageId(), shippedAlbums(mainShippedDatabasePath()));
}

void OndrelViewController::sendLoginStatus(bool loggedIn)
{
    PropertyList status;
    status.setValueForKey("isLoggedIn", Property(mFacebookManager && mFacebookManager->IsLoggedIn() ? 1 : 0));
    broadcastReply(MID_SocialLoginStatus, status);
    writeLoggedIn(loggedIn);
}

void OndrelViewController::loginSuccess()
{
    sendLoginStatus(true);
}

void OndrelViewController::loginFailed(bool)
{
    sendLoginStatus(false);
}

void OndrelViewController::logoutSuccess()
{
    sendLoginStatus(false);
}

void OndrelViewController::clearPendingLike()
{
    mHasPendingLike = false;
    mPendingLevelPackID.clear();
    mPendingLevelID.clear();
}

void OndrelViewController::requestSuccessful(int kind, const nlohmann::json& array)
{
    Logger::printf(kChannel, Logger::Debug, "Request returned successfully: %i - %zu\n", kind, array.size());
    PackageLevelHandler& store = PackageLevelHandler::getInstance();
    switch (kind)
    {
        case FacebookManager::kAlbums:
            store.saveLevelPackages(array);
            if (mHasPendingLike)
            {
                if (store.getLevelPackageIDWithIdOrName(mPendingLevelPackID))
                {
                    PropertyList refresh;
                    refresh.setValueForKey("LevelPackID", Property(mPendingLevelPackID));
                    refresh.setValueForKey("LevelID", Property(mPendingLevelID));
                    broadcastReply(MID_LikesRefresh, refresh);
                }
                else
                {
                    clearPendingLike();
                }
            }
            break;
        case FacebookManager::kPhotos: {
            for (const nlohmann::json& photo : array)
                store.saveLevel(photo);
            if (!mHasPendingLike)
                break;
            bool found = false;
            if (const std::optional<std::string> pack = store.getLevelPackageIDWithIdOrName(mPendingLevelPackID))
                found = store.getLevelIDWithLevelName(levelName(std::atoi(mPendingLevelID.c_str())), *pack).has_value();
            const std::string packText = mPendingLevelPackID;
            const std::string levelText = mPendingLevelID;
            clearPendingLike();
            if (found)
            {
                PropertyList like;
                like.setValueForKey("LevelPackID", Property(packText));
                like.setValueForKey("LevelID", Property(levelText));
                broadcastReply(MID_LikeLevel, like);
            }
            break;
        }
        case FacebookManager::kLikesOfPhoto:
            if (!array.empty() && array[0].is_object() && array[0].contains("object_id") &&
                array[0].contains("like_info"))
                store.updateLevelInfo(array[0]["like_info"], PackageLevelHandler::text(array[0]["object_id"]));
            break;
        case FacebookManager::kLike: {
            const bool liked = !array.empty() && array[0].is_object() && array[0].contains("result") &&
                               array[0]["result"].is_string() && array[0]["result"].get<std::string>() == "true";
            if (liked)
                Logger::printf(kChannel, Logger::Debug, "SUCCESS\n");
            PropertyList result;
            result.setValueForKey("LikeSuccessful", Property(liked ? 1 : 0));
            broadcastReply(MID_LikeResult, result);
            break;
        }
        case FacebookManager::kAlbumByName:
            if (!mHasPendingActionToPublish)
                break;
            if (array.empty() || !array[0].is_object())
            {
                Logger::printf(kChannel, Logger::Debug, "RESPONSE WAS EMPTY!\n");
                mHasPendingActionToPublish = false;
                // The game publishes its next action all the same.
                broadcastReply(MID_SocialActionPublished, PropertyList());
                break;
            }
            Logger::printf(kChannel, Logger::Debug, "About to search for photos\n");
            mFacebookManager->fetchPhotoByIndex(
                mPendingFacebookPhotoIndex, PackageLevelHandler::text(array[0].value("object_id", nlohmann::json())));
            break;
        case FacebookManager::kPhotoByIndex:
            if (!mHasPendingActionToPublish)
                break;
            if (!array.empty() && array[0].is_object())
            {
                mFacebookManager->publishActionWithType(
                    mPendingFacebookActionType, mPendingFacebookObjectType, mPendingFacebookObjectTitle,
                    PackageLevelHandler::text(array[0].value("object_id", nlohmann::json())),
                    TextManager::getISOLanguageCountryCodeForCurrentLanguage(),
                    PackageLevelHandler::text(array[0].value("src_big", nlohmann::json())));
            }
            mHasPendingActionToPublish = false;
            broadcastReply(MID_SocialActionPublished, PropertyList());
            break;
        default: break;
    }
}

void OndrelViewController::requestFailed(int kind)
{
    // A like that fails is answered, so the game's like button does not
    // wait for ever.
    if (kind == FacebookManager::kLike)
    {
        PropertyList result;
        result.setValueForKey("LikeSuccessful", Property(0));
        broadcastReply(MID_LikeResult, result);
    }
}

bool OndrelViewController::socialCallbackUrl(const std::string& url) const
{
    return mSocialClient && mSocialClient->handlesScheme(url);
}

bool OndrelViewController::downloadImageToPhotoRoll(const std::string& url)
{
    if (!mImageSaver)
        return false;
    const bool started = mImageSaver->downloadImageToPhotoRoll(url, [](bool saved, const std::string& result) {
        if (!saved)
        {
            // A picture that cannot be had is dropped without a word to the player.
            Logger::printf(kChannel, Logger::Warn, "picture not saved: %s\n", result.c_str());
            return;
        }
        Logger::printf(kChannel, Logger::Info, "picture saved as %s\n", result.c_str());
        NotificationSingleton::getInstancePtr()->notify(TextManager::getString("DOWNLOAD_SUCCESS") + "\n" +
                                                            TextManager::getString("IMAGE_SAVED"),
                                                        "standard", 4.0f, NotificationSingleton::PRIORITY_ACHIEVEMENT);
    });
    if (!started)
        Logger::printf(kChannel, Logger::Warn, "picture address refused (https on the allowed hosts only): %s\n",
                       url.c_str());
    return started;
}

bool OndrelViewController::dispatchSocial(const Message& message, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    FacebookManager* facebook = mFacebookManager.get();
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
            reply.setValueForKey("isLoggedIn", Property(facebook && facebook->IsLoggedIn() ? 1 : 0));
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
                facebook->loginWithPermissions({"publish_stream", "user_photos"});
            }
            return true;
        case MID_SocialLogout:
            if (facebook && facebook->IsLoggedIn())
                facebook->logout();
            handled = true;
            return true;
        case MID_SocialFeedPost:
            if (facebook && facebook->IsLoggedIn())
            {
                facebook->createDialogOfType(
                    0, {{"picture", webLink("/zqj/artwork.png")},
                        {"link", mContext.services->settings.text("store_page_link", webLink("/store"))},
                        {"caption", properties["message"].asString()},
                        {"name", TextManager::getString("TITLE_AMORINE")}});
            }
            handled = false;
            return true;
        case MID_LikesPreparePack:
        case MID_LikesRefresh:
        case MID_LikesQuery:
        case MID_LikeLevel:
            handled = true;
            serveLikes(message);
            return true;
        case MID_PublishSocialAction:
            handled = true;
            if (!facebook || !properties.keyExists("ActionType") || !properties.keyExists("ObjectType") ||
                !properties.keyExists("ObjectTitle") || !properties.keyExists("AlbumName") ||
                !properties.keyExists("PhotoCaption"))
                return true;
            mPendingFacebookActionType = properties["ActionType"].asString();
            mPendingFacebookObjectType = properties["ObjectType"].asString();
            mPendingFacebookObjectTitle = properties["ObjectTitle"].asString();
            mPendingFacebookPhotoIndex = properties["PhotoCaption"].asInt();
            mHasPendingActionToPublish = true;
            facebook->fetchAlbumByName(properties["AlbumName"].asString(), socialPageId());
            return true;
        default: return false;
    }
}

void OndrelViewController::serveLikes(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    const int id = message.getId();
    FacebookManager* facebook = mFacebookManager.get();
    if (!facebook || !properties.keyExists("LevelPackID") ||
        (id != MID_LikesPreparePack && !properties.keyExists("LevelID")))
        return;
    PackageLevelHandler& store = PackageLevelHandler::getInstance();
    const std::string packText = properties["LevelPackID"].asString();
    Logger::printf(kChannel, Logger::Debug, "levelPackID: %s\n", packText.c_str());
    const std::optional<std::string> pack = store.getLevelPackageIDWithIdOrName(packText);
    if (id == MID_LikesPreparePack)
    {
        if (!pack)
            facebook->fetchAlbums(socialPageId());
        else if (!store.existLevelsWithLevelPackageId(*pack))
            facebook->fetchPhotos(*pack);
        return;
    }
    const int level = properties["LevelID"].asInt();
    Logger::printf(kChannel, Logger::Debug, "levelID: %d\n", level);
    const std::optional<PackageLevelHandler::Level> known =
        pack ? store.getLevelObjectWithLevelName(levelName(level), *pack) : std::nullopt;
    if (!known)
    {
        if (id == MID_LikeLevel)
        {
            mHasPendingLike = true;
            mPendingLevelID = std::to_string(level);
            mPendingLevelPackID = packText;
        }
        if (pack)
            facebook->fetchPhotos(*pack);
        else
            facebook->fetchAlbums(socialPageId());
        return;
    }
    Logger::printf(kChannel, Logger::Debug, "cachedLevelID: %s\n", known->levelId.c_str());
    if (id == MID_LikeLevel)
    {
        facebook->likeItem(known->levelId);
        return;
    }
    if (id == MID_LikesQuery)
    {
        PropertyList likes;
        likes.setValueForKey("NumberLikes", Property(std::atoi(known->numberOfLikes.c_str())));
        likes.setValueForKey("UserLikes", Property(std::atoi(known->userLikes.c_str())));
        broadcastReply(MID_LikesCount, likes);
    }
    facebook->getLikesForItem(known->levelId);
}

} // namespace Ondrel
