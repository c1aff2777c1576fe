#pragma once

// The shell's wrapper around the social-network client: the login session
// and its saved access token, login and logout, dialogs, the social action
// that points at a level result's web page, and the requests for the maker's
// albums, their photos, a photo's likes and a like. Each request's kind is
// kept until its answer loads and is handed back with it.
//
// The saved token ("facebook_access.bin" in the Library folder) is a small
// JSON object, written atomically and readable by its owner only; it is
// never logged. Only a refused session deletes it: a request that fails
// for another reason (the network is down) keeps the player logged in.
//
// Query texts take ids as digits only (a request with any other id is not
// sent) and quote names with the quote and the backslash escaped.

#include "SocialClient.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace Ondrel
{

class FacebookManagerDelegate
{
public:
    virtual ~FacebookManagerDelegate() = default;
    virtual void loginSuccess() {}
    virtual void loginFailed(bool /*cancelled*/) {}
    virtual void logoutSuccess() {}
    virtual void requestSuccessful(int /*kind*/, const nlohmann::json& /*arrayOfDictionaries*/) {}
    // A request that failed, by kind.
    virtual void requestFailed(int /*kind*/) {}
};

class FacebookManager : public SocialClientListener
{
public:
    enum RequestKind
    {
        kAlbums = 0,
        kPhotos = 1,
        kLikesOfPhoto = 2,
        kLike = 3,
        kPublish = 5,
        kAlbumByName = 6,
        kPhotoByIndex = 7,
    };

    static constexpr const char* TOKEN_FILE_NAME = "facebook_access.bin";

    // `libraryFolder` holds the token file; `objectPage` is the address of
    // the web page social actions point at.
    FacebookManager(SocialClient& client, std::string appId, std::string urlSchemeSuffix, std::string appSecret,
                    std::string appNamespace, std::string libraryFolder, std::string objectPage);
    ~FacebookManager() override;

    void setDelegate(FacebookManagerDelegate* delegate) { mDelegate = delegate; }
    FacebookManagerDelegate* delegate() const { return mDelegate; }
    bool IsLoggedIn() const { return mIsLoggedIn; }

    void authenticateSession();
    void loginWithPermissions(const std::vector<std::string>& permissions);
    void logout();
    bool handleURL(const std::string& url);
    // Dialog 0 "feed", 1 "oauth", 2 "apprequests".
    void createDialogOfType(int type, const std::map<std::string, std::string>& parameters = {});
    void publishActionWithType(const std::string& actionType, const std::string& objectType,
                               const std::string& objectTitle, const std::string& redirectPhotoID,
                               const std::string& locale, const std::string& imageURL);

    void fetchAlbums(const std::string& ownerId);
    void fetchPhotos(const std::string& albumId);
    void fetchAlbumByName(const std::string& albumName, const std::string& ownerId);
    void fetchPhotoByIndex(int index, const std::string& albumId);
    void getLikesForItem(const std::string& photoId);
    void likeItem(const std::string& photoId);

    std::string pathForDataFile() const;
    // Saves the session's token (only while logged in); whether it was written.
    bool encodeAccessTokens();
    void decodeAccessTokens();

    // The kinds of the requests still in flight, by key.
    const std::map<std::string, int>& requests() const { return mRequests; }

    // A text inside quotes of a query: the quote and the backslash escaped.
    static std::string quoted(const std::string& text);
    static bool isId(const std::string& text);

    // SocialClientListener
    void sessionLoggedIn() override;
    void sessionNotLoggedIn(bool cancelled) override;
    void sessionLoggedOut() override;
    void requestLoaded(const std::string& key, const nlohmann::json& result) override;
    void requestFailed(const std::string& key, const std::string& error, bool authorisation) override;

private:
    void makeFQLQuery(SocialRequest request);
    void send(SocialRequest request);
    void deleteTokenFile();

    SocialClient& mClient;
    FacebookManagerDelegate* mDelegate = nullptr;
    bool mIsLoggedIn = false;
    std::string mAppID;
    std::string mAppSecret;
    std::string mAppNamespace;
    std::string mLibraryFolder;
    std::string mObjectPage;
    std::map<std::string, int> mRequests;
    unsigned long mNextRequest = 1;
};

} // namespace Ondrel
