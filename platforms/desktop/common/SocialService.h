#pragma once

// The social network as a shell serves it: the local network's client and
// its manager, the likes store's lookups, the requests a game's messages
// start, and the manager's answers, which finish what a like or a published
// action started and reach the game as replies in the game's own numbering.
//
// Each program's controller owns one. What differs between the games is
// data: the reply ids, the page, scheme and namespace, the addresses below
// the web host, and the few ways their answers part (SocialServiceSetup).

#include "FacebookManager.h"
#include "SocialClient.h"

#include "Utilities/PropertyList.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Kestovar::Host
{
class ServiceSettings;
class SocialNetwork;
} // namespace Kestovar::Host

namespace Ondrel
{

// A level of the likes store; `levelId` empty when the store has no such
// level.
struct LikesLevel
{
    std::string levelId;
    int numberOfLikes = 0;
    int userLikes = 0;
};

// A social action with a photo, queued until the album is fetched.
struct SocialAction
{
    std::string actionType;
    std::string objectType;
    std::string objectTitle;
    std::string albumName;
    int photoIndex = 0;
};

struct SocialServiceSetup
{
    // The replies, in the game's numbering.
    int loginStatusReply = 0;     // "isLoggedIn"
    int likesRefreshReply = 0;    // a pending like's pack is known: "LevelPackID", "LevelID" asked for again
    int likeLevelReply = 0;       // a pending like's level is known: the like itself again
    int likeResultReply = 0;      // "LikeSuccessful"
    int actionPublishedReply = 0; // a published action is done with

    // The game's page, unless the setting "social_page_id" names another.
    std::string defaultPageId;
    std::string urlSchemeSuffix;
    std::string appNamespace;
    // Paths below the web host: the network's photos, the page social
    // actions point at, the feed dialog's picture, and the store page the
    // feed links to unless the setting "store_page_link" names another.
    std::string photosPath;
    std::string objectPagePath;
    std::string feedPicturePath;
    std::string storePagePath;

    // An empty answer to a published action's album or photo ends the action
    // with its reply. Otherwise an empty album drops the action without a
    // word and an empty photo answer leaves it waiting for a later one.
    bool emptyActionAnswerReplies = false;
    // A like that fails is answered "LikeSuccessful" 0, so the like button
    // does not wait for ever.
    bool failedLikeAnswered = false;
    // A pending like's level text is read as "%i" reads it (octal and
    // hexadecimal by their prefix) rather than as a decimal number.
    bool levelTextByPrefix = false;
};

class SocialService : public FacebookManagerDelegate
{
public:
    using Broadcast = std::function<void(int id, const Kestovar::PropertyList& properties)>;

    SocialService(SocialServiceSetup setup, Broadcast broadcast);
    ~SocialService() override;
    SocialService(const SocialService&) = delete;
    SocialService& operator=(const SocialService&) = delete;

    // Hears each login status the answers send, with the answer's own
    // verdict (true only for a login that succeeded).
    std::function<void(bool loggedIn)> loginStatusSent;

    // Makes the client and its manager on the network (the settings
    // "social_app_id" and "social_app_secret"; the token file in the Library
    // folder); `webHost` is the base of the addresses. Nothing when already
    // connected. The settings are read again on each use and must outlive
    // this service.
    void connect(Kestovar::Host::SocialNetwork& network, const Kestovar::Host::ServiceSettings& settings,
                 const std::string& webHost, const std::string& libraryFolder);
    bool connected() const { return mManager != nullptr; }
    FacebookManager* manager() const { return mManager.get(); }
    LocalSocialClient* client() const { return mClient.get(); }
    // The page whose albums the likes come from.
    std::string pageId() const;
    // Whether the URL has the client's callback scheme.
    bool handlesScheme(const std::string& url) const;
    // Hands a callback URL to the manager; false when it is not the client's.
    bool takeURL(const std::string& url);

    // The requests; each does nothing without a connection.
    bool loggedIn() const;
    void login();
    // Logs out and forgets the player's likes.
    void logout();
    // The feed dialog with the caption.
    void postFeed(const std::string& caption);
    // The likes store's id of a pack given by id or name; empty: unknown.
    std::string likesPackageId(const std::string& packIdOrName) const;
    bool likesPackageHasLevels(const std::string& packageId) const;
    LikesLevel likesLevel(const std::string& levelName, const std::string& packageId) const;
    void fetchAlbums();
    void fetchPhotos(const std::string& packageId);
    void getLikesForItem(const std::string& levelId);
    void likeItem(const std::string& levelId);
    // A like that waits for its pack's albums or photos.
    void setPendingLike(const std::string& levelId, const std::string& levelPackId);
    // Fetches the action's album; its photo and the action follow.
    void publishAction(const SocialAction& action);

    // The manager's answers (FacebookManagerDelegate).
    void loginSuccess() override;
    void loginFailed(bool cancelled) override;
    void logoutSuccess() override;
    void requestSuccessful(int kind, const nlohmann::json& answer) override;
    void requestFailed(int kind) override;

    // What a like or an action left waiting for an answer.
    bool hasPendingLike() const { return mHasPendingLike; }
    const std::string& pendingLevelPackID() const { return mPendingLevelPackID; }
    const std::string& pendingLevelID() const { return mPendingLevelID; }
    bool hasPendingActionToPublish() const { return mHasPendingActionToPublish; }

private:
    void sendLoginStatus(bool loggedIn);
    void clearPendingLike();
    // The level number of the pending like's text.
    int pendingLevelNumber() const;
    std::string setting(const std::string& key, const std::string& fallback) const;

    SocialServiceSetup mSetup;
    Broadcast mBroadcast;
    const Kestovar::Host::ServiceSettings* mSettings = nullptr;
    std::string mWebHost;
    // The client before its manager, which speaks through it.
    std::unique_ptr<LocalSocialClient> mClient;
    std::unique_ptr<FacebookManager> mManager;

    bool mHasPendingLike = false;
    std::string mPendingLevelPackID;
    std::string mPendingLevelID;
    bool mHasPendingActionToPublish = false;
    SocialAction mPendingAction;
};

} // namespace Ondrel
