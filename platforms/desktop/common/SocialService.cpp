/*
 * Turns the game's social requests into calls on the manager and its later answers into broadcasts
 * back to the game. connect() has to come first for anything that talks to the network, while the
 * lookups in PackageLevelHandler work without it. Answers arrive in requestSuccessful(), which
 * saves packs and levels and then looks at two pieces of waiting state. A pending like is settled
 * by an album answer and then a photo answer; a pending action goes from album to photo to
 * publishing. One of each can wait at a time, since setting a new one overwrites the old.
 */
#include "SocialService.h"

#include "PackageLevelHandler.h"
#include "ServiceSettings.h"
#include "SocialNetwork.h"

#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kShellChannel = "Shell";

// The first record of an answer, or null when the answer holds none.
const nlohmann::json* first(const nlohmann::json& answer)
{
    // The checks run left to right: the element is looked at only once the answer is known to be a
    // non-empty array. The pointer returned points into the answer, so it is good only while the
    // answer lives.
    if (!answer.is_array() || answer.empty() || !answer[0].is_object())
        return nullptr;
    return &answer[0];
}

std::string field(const nlohmann::json* record, const char* key)
{
    // A missing key yields a null JSON value instead of an exception. value() throws on anything
    // but an object, which is why first() lets only objects through.
    return record ? PackageLevelHandler::text(record->value(key, nlohmann::json())) : std::string();
}

} // namespace

SocialService::SocialService(SocialServiceSetup setup, Broadcast broadcast)
    : mSetup(std::move(setup)), mBroadcast(std::move(broadcast))
{
}

SocialService::~SocialService()
{
    // The manager goes before the client it speaks through.
    mManager.reset();
    mClient.reset();
}

// The manager doubles as the "connected" mark, so a second call changes nothing, even with other
// settings or another host. The settings are kept as a plain pointer and not owned.
void SocialService::connect(Host::SocialNetwork& network, const Host::ServiceSettings& settings,
                            const std::string& webHost, const std::string& libraryFolder)
{
    if (mManager)
        return;
    mSettings = &settings;
    mWebHost = webHost;
    network.setPictureBase(mWebHost + mSetup.photosPath);
    const std::string appId = settings.text("social_app_id");
    // The callback scheme is put together from three parts: app id "123" with suffix "abc" gives
    // "fb123abc". The manager gets the same id and suffix.
    mClient = std::make_unique<LocalSocialClient>(network, "fb" + appId + mSetup.urlSchemeSuffix);
    mManager =
        std::make_unique<FacebookManager>(*mClient, appId, mSetup.urlSchemeSuffix, settings.text("social_app_secret"),
                                          mSetup.appNamespace, libraryFolder, mWebHost + mSetup.objectPagePath);
    // From here on the manager's answers come to this object, which the header makes non-copyable,
    // so the pointer cannot end up meaning a copy.
    mManager->setDelegate(this);
}

std::string SocialService::setting(const std::string& key, const std::string& fallback) const
{
    // Before connect() there are no settings, so callers such as pageId() get the fallback.
    return mSettings ? mSettings->text(key, fallback) : fallback;
}

std::string SocialService::pageId() const
{
    return setting("social_page_id", mSetup.defaultPageId);
}

bool SocialService::handlesScheme(const std::string& url) const
{
    return mClient && mClient->handlesScheme(url);
}

bool SocialService::takeURL(const std::string& url)
{
    // The scheme is checked before the manager sees the URL, so a foreign URL is refused here and
    // the caller may offer it elsewhere.
    return mManager && handlesScheme(url) && mManager->handleURL(url);
}

// ------------------------------------------------------------ the requests

bool SocialService::loggedIn() const
{
    return mManager && mManager->IsLoggedIn();
}

void SocialService::login()
{
    if (mManager)
        mManager->loginWithPermissions({"publish_stream", "user_photos"});
}

void SocialService::logout()
{
    if (!mManager)
        return;
    mManager->logout();
    // The stored likes belong to the player who was logged in, so they are reset here at once,
    // without waiting for logoutSuccess().
    PackageLevelHandler::getInstance().resetUserLikes();
}

void SocialService::postFeed(const std::string& caption)
{
    if (!mManager)
        return;
    // The picture address is built from the web host alone, while the link can be replaced as a
    // whole by the setting "store_page_link".
    mManager->createDialogOfType(0, {{"picture", mWebHost + mSetup.feedPicturePath},
                                     {"link", setting("store_page_link", mWebHost + mSetup.storePagePath)},
                                     {"caption", caption},
                                     {"name", TextManager::getString("TITLE_AMORINE")}});
}

std::string SocialService::likesPackageId(const std::string& packIdOrName) const
{
    // The store's "not found" becomes an empty string, so callers test for empty.
    return PackageLevelHandler::getInstance().getLevelPackageIDWithIdOrName(packIdOrName).value_or(std::string());
}

bool SocialService::likesPackageHasLevels(const std::string& packageId) const
{
    return PackageLevelHandler::getInstance().existLevelsWithLevelPackageId(packageId);
}

LikesLevel SocialService::likesLevel(const std::string& levelName, const std::string& packageId) const
{
    // Starts as the "unknown level" result, an empty id and zero counts, and is returned like that
    // when the store finds nothing.
    LikesLevel level;
    if (const auto known = PackageLevelHandler::getInstance().getLevelObjectWithLevelName(levelName, packageId))
    {
        level.levelId = known->levelId;
        // The store keeps its counts as text; atoi turns text that does not start with a number
        // into 0.
        level.numberOfLikes = std::atoi(known->numberOfLikes.c_str());
        level.userLikes = std::atoi(known->userLikes.c_str());
    }
    return level;
}

void SocialService::fetchAlbums()
{
    if (mManager)
        mManager->fetchAlbums(pageId());
}

void SocialService::fetchPhotos(const std::string& packageId)
{
    if (mManager)
        mManager->fetchPhotos(packageId);
}

void SocialService::getLikesForItem(const std::string& levelId)
{
    if (mManager)
        mManager->getLikesForItem(levelId);
}

void SocialService::likeItem(const std::string& levelId)
{
    if (mManager)
        mManager->likeItem(levelId);
}

void SocialService::setPendingLike(const std::string& levelId, const std::string& levelPackId)
{
    // Nothing is requested here. The like waits until the next album or photo answer reaches
    // requestSuccessful(), so the caller has to start that fetch itself.
    mHasPendingLike = true;
    mPendingLevelID = levelId;
    mPendingLevelPackID = levelPackId;
}

void SocialService::publishAction(const SocialAction& action)
{
    if (!mManager)
        return;
    // The action and its flag are set before the fetch, because the album answer is ignored while
    // the flag is down. Only the album name goes out now; the other fields are used when the album
    // and photo answers arrive.
    mPendingAction = action;
    mHasPendingActionToPublish = true;
    mManager->fetchAlbumByName(action.albumName, pageId());
}

// ------------------------------------------------------------- the answers

void SocialService::sendLoginStatus(bool loggedIn)
{
    PropertyList status;
    // The manager has updated its state first, so a failed login reports 0.
    status.setValueForKey("isLoggedIn", Property(this->loggedIn() ? 1 : 0));
    // The game's reply goes out before the shell's own listener hears of it. The reply carries the
    // manager's state, the listener the verdict of the answer.
    mBroadcast(mSetup.loginStatusReply, status);
    if (loginStatusSent)
        loginStatusSent(loggedIn);
}

void SocialService::loginSuccess()
{
    sendLoginStatus(true);
}

void SocialService::loginFailed(bool)
{
    sendLoginStatus(false);
}

void SocialService::logoutSuccess()
{
    sendLoginStatus(false);
}

void SocialService::clearPendingLike()
{
    mHasPendingLike = false;
    mPendingLevelPackID.clear();
    mPendingLevelID.clear();
}

int SocialService::pendingLevelNumber() const
{
    // The two readings differ for prefixed text: "010" is 10 here but 8 below, and "0x1F" is 0
    // here but 31 below.
    if (!mSetup.levelTextByPrefix)
        return std::atoi(mPendingLevelID.c_str());
    // Decimal, or octal and hexadecimal by their prefix; 0 when the text
    // does not start with a number.
    int level = 0;
    if (std::sscanf(mPendingLevelID.c_str(), "%i", &level) != 1)
        level = 0;
    return level;
}

void SocialService::requestSuccessful(int kind, const nlohmann::json& answer)
{
    // Answers are logged by kind and size only, as the manager logs them.
    Logger::printf(kShellChannel, Logger::Debug, "Request returned successfully: %i - %zu\n", kind, answer.size());
    PackageLevelHandler& store = PackageLevelHandler::getInstance();
    const nlohmann::json* record = first(answer);
    switch (kind)
    {
        case FacebookManager::kAlbums:
            // Saved before the lookup below, so a pack that arrives with this very answer can be
            // found for the pending like.
            store.saveLevelPackages(answer);
            if (!mHasPendingLike)
                break;
            if (store.getLevelPackageIDWithIdOrName(mPendingLevelPackID))
            {
                // The like stays pending for the photos this asks for.
                PropertyList refresh;
                refresh.setValueForKey("LevelPackID", Property(mPendingLevelPackID));
                refresh.setValueForKey("LevelID", Property(mPendingLevelID));
                mBroadcast(mSetup.likesRefreshReply, refresh);
            }
            else
            {
                // The fresh album list does not know the pack either, so the like is dropped
                // without a reply.
                clearPendingLike();
            }
            break;
        case FacebookManager::kPhotos: {
            if (answer.is_array())
                for (const nlohmann::json& photo : answer)
                    store.saveLevel(photo);
            if (!mHasPendingLike)
                break;
            bool found = false;
            // Both steps must succeed: the pack text is resolved to an id, then the level is
            // looked up by its number within that pack. This has to run before clearPendingLike(),
            // which empties the texts it reads.
            if (const std::optional<std::string> pack = store.getLevelPackageIDWithIdOrName(mPendingLevelPackID))
                found = store.getLevelIDWithLevelName(likesLevelName(pendingLevelNumber()), *pack).has_value();
            // Copies, because the members are emptied before the reply is built. Clearing before
            // the broadcast also means a like set pending while the reply is handled is not wiped
            // afterwards.
            const std::string packText = mPendingLevelPackID;
            const std::string levelText = mPendingLevelID;
            clearPendingLike();
            if (found)
            {
                PropertyList like;
                like.setValueForKey("LevelPackID", Property(packText));
                like.setValueForKey("LevelID", Property(levelText));
                mBroadcast(mSetup.likeLevelReply, like);
            }
            break;
        }
        case FacebookManager::kLikesOfPhoto:
            // A record without its like information leaves the stored counts
            // as they are.
            if (record && record->contains("object_id") && record->contains("like_info"))
                store.updateLevelInfo((*record)["like_info"], field(record, "object_id"));
            break;
        case FacebookManager::kLike: {
            // Only the JSON string "true" counts as success; a JSON boolean true, another text or
            // an empty answer all give LikeSuccessful 0.
            const bool liked = record && record->contains("result") && (*record)["result"].is_string() &&
                               (*record)["result"].get<std::string>() == "true";
            if (liked)
                Logger::printf(kShellChannel, Logger::Debug, "SUCCESS\n");
            PropertyList result;
            result.setValueForKey("LikeSuccessful", Property(liked ? 1 : 0));
            mBroadcast(mSetup.likeResultReply, result);
            break;
        }
        case FacebookManager::kAlbumByName:
            if (!mHasPendingActionToPublish)
                break;
            if (!record)
            {
                Logger::printf(kShellChannel, Logger::Debug, "RESPONSE WAS EMPTY!\n");
                // The action ends here either way; the setup only decides whether the game is
                // told.
                mHasPendingActionToPublish = false;
                if (mSetup.emptyActionAnswerReplies)
                    mBroadcast(mSetup.actionPublishedReply, PropertyList());
                break;
            }
            Logger::printf(kShellChannel, Logger::Debug, "About to search for photos\n");
            // The flag stays up on purpose, since the photo answer needs it to carry on with the
            // action.
            if (mManager)
                mManager->fetchPhotoByIndex(mPendingAction.photoIndex, field(record, "object_id"));
            break;
        case FacebookManager::kPhotoByIndex:
            // Without a record the action goes on waiting, unless the setup wants empty answers
            // replied to; then publishing is skipped and the action is closed below.
            if (!mHasPendingActionToPublish || (!record && !mSetup.emptyActionAnswerReplies))
                break;
            if (record && mManager)
                mManager->publishActionWithType(mPendingAction.actionType, mPendingAction.objectType,
                                                mPendingAction.objectTitle, field(record, "object_id"),
                                                TextManager::getISOLanguageCountryCodeForCurrentLanguage(),
                                                field(record, "src_big"));
            // The action is finished once the publish request has been handed over. The reply does
            // not wait for an answer to that request.
            mHasPendingActionToPublish = false;
            mBroadcast(mSetup.actionPublishedReply, PropertyList());
            break;
        default: break;
    }
}

void SocialService::requestFailed(int kind)
{
    // Failures of other kinds send nothing to the game from here.
    if (kind == FacebookManager::kLike && mSetup.failedLikeAnswered)
    {
        PropertyList result;
        result.setValueForKey("LikeSuccessful", Property(0));
        mBroadcast(mSetup.likeResultReply, result);
    }
}

} // namespace Ondrel
