/*
 * Sits between the game's delegate and the social client, whose listener it is for its whole life.
 * Calls go out through the client, and their outcome comes back through the session and request
 * callbacks, which update the login state or the saved token and then tell the delegate. Queries
 * and posts all end in send, which files the request's kind under a fresh key; the answer's key
 * finds that kind again and removes it. The login state mirrors the client: it is read at
 * construction and in authenticateSession, and changed by the session callbacks.
 */
#include "FacebookManager.h"

#include "AtomicFile.h"

#include "Utilities/Logger.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Ondrel
{

using Kestovar::Logger;
namespace fs = std::filesystem;

namespace
{

constexpr const char* kSocialChannel = "Social";

// Percent-escapes a text for a URL's query, "?" included.
std::string escapedForUrl(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, because a negative char would give an index outside kDigits
    // for text beyond ASCII.
    for (unsigned char c : text)
    {
        // These characters stand for themselves in a URL; the rest are escaped byte by byte, so a
        // UTF-8 letter of two bytes becomes two escapes.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain)
        {
            out.push_back(static_cast<char>(c));
        }
        else
        {
            out.push_back('%');
            // The high half of the byte comes first: a space, 0x20, gives "%20" and an ampersand,
            // 0x26, gives "%26".
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 0x0F]);
        }
    }
    return out;
}

} // namespace

FacebookManager::FacebookManager(SocialClient& client, std::string appId, std::string urlSchemeSuffix,
                                 std::string appSecret, std::string appNamespace, std::string libraryFolder,
                                 std::string objectPage)
    : mClient(client), mAppID(std::move(appId)), mAppSecret(std::move(appSecret)),
      mAppNamespace(std::move(appNamespace)), mLibraryFolder(std::move(libraryFolder)),
      mObjectPage(std::move(objectPage))
{
    (void)urlSchemeSuffix; // the client's callback scheme is made from it by whoever makes the client
    // The saved session is handed to the client before its validity is asked, so a token that is
    // still good counts as a login without a new authorisation. The client is held by reference
    // and must outlive this object.
    mClient.setListener(this);
    std::error_code ec;
    // No token file is the ordinary state before a first login, so it is passed over without a
    // message. The error code form keeps a file system error from throwing.
    if (fs::exists(pathForDataFile(), ec))
        decodeAccessTokens();
    mIsLoggedIn = mClient.isSessionValid();
}

FacebookManager::~FacebookManager()
{
    // The client may live on, so it must not keep a pointer to a destroyed listener.
    mClient.setListener(nullptr);
}

std::string FacebookManager::pathForDataFile() const
{
    return mLibraryFolder + "/" + TOKEN_FILE_NAME;
}

void FacebookManager::decodeAccessTokens()
{
    Logger::printf(kSocialChannel, Logger::Info, "Loading access tokens from file '%s'\n", pathForDataFile().c_str());
    std::string bytes;
    if (!Kestovar::Host::readWholeFileOrSay(pathForDataFile(), bytes, "social network token"))
        return;
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so fails the check below.
    const nlohmann::json saved = nlohmann::json::parse(bytes, nullptr, false);
    // The types are checked before get, which would throw on a value of another type. The tests
    // run left to right, so a key is read only once it is known to exist.
    if (!saved.is_object() || !saved.contains("FB_accessToken") || !saved["FB_accessToken"].is_string() ||
        !saved.contains("FB_expiryDate") || !saved["FB_expiryDate"].is_number_integer())
    {
        Logger::printf(kSocialChannel, Logger::Warn, "the saved access token is unreadable; logged out\n");
        return;
    }
    mClient.setSession(saved["FB_accessToken"].get<std::string>(), saved["FB_expiryDate"].get<long long>());
}

bool FacebookManager::encodeAccessTokens()
{
    // Without a login nothing is written, so an existing file stays as it is.
    if (!mIsLoggedIn)
        return false;
    Logger::printf(kSocialChannel, Logger::Info, "Writing access tokens to '%s'\n", pathForDataFile().c_str());
    const nlohmann::json saved = {{"FB_accessToken", mClient.accessToken()},
                                  {"FB_expiryDate", mClient.expirationDate()}};
    std::string error;
    // The mode is octal: read and write for the owner, nothing for others.
    if (!Kestovar::Host::writeFileAtomically(pathForDataFile(), saved.dump(), error, 0600))
    {
        Logger::printf(kSocialChannel, Logger::Error, "cannot save the access token: %s\n", error.c_str());
        return false;
    }
    return true;
}

void FacebookManager::deleteTokenFile()
{
    std::error_code ec;
    // A file that is already gone is not an error here, so the result is ignored.
    fs::remove(pathForDataFile(), ec);
}

void FacebookManager::authenticateSession()
{
    // Asks the client again, since a session may have run out since the last look; the file of an
    // invalid one is removed so that the next start does not load it.
    mIsLoggedIn = mClient.isSessionValid();
    if (!mIsLoggedIn)
        deleteTokenFile();
}

void FacebookManager::loginWithPermissions(const std::vector<std::string>& permissions)
{
    // Nothing is known yet when this returns: the outcome arrives in sessionLoggedIn or
    // sessionNotLoggedIn.
    mClient.authorize(permissions);
}

void FacebookManager::logout()
{
    // The login state and the token file are left to sessionLoggedOut, which the client calls.
    mClient.logout();
}

bool FacebookManager::handleURL(const std::string& url)
{
    return mClient.handleOpenURL(url);
}

void FacebookManager::createDialogOfType(int type, const std::map<std::string, std::string>& parameters)
{
    // The type is the index, so the range check below must follow the length of this table.
    static const char* const kNames[] = {"feed", "oauth", "apprequests"};
    if (type < 0 || type > 2)
        return;
    mClient.dialog(kNames[type], parameters);
}

void FacebookManager::publishActionWithType(const std::string& actionType, const std::string& objectType,
                                            const std::string& objectTitle, const std::string& redirectPhotoID,
                                            const std::string& locale, const std::string& imageURL)
{
    // The action names its object by a web address, and the object's details travel in that
    // address's query. Each value is escaped on its own, so an ampersand in a title cannot begin
    // another parameter.
    const std::string url = mObjectPage + "?object_type=" + escapedForUrl(objectType) +
                            "&object_title=" + escapedForUrl(objectTitle) + "&fbid=" + escapedForUrl(redirectPhotoID) +
                            "&locale=" + escapedForUrl(locale) + "&image_url=" + escapedForUrl(imageURL);
    // With the namespace "game" and the action "finish" this gives "me/game:finish".
    const std::string path = "me/" + mAppNamespace + ":" + actionType;
    Logger::printf(kSocialChannel, Logger::Debug,
                   "FacebookManager.m publishActionWithType\n%s\nobjectType=%s\ngraphPath=%s\n", url.c_str(),
                   objectType.c_str(), path.c_str());
    SocialRequest request;
    request.kind = kPublish;
    request.path = path;
    request.httpMethod = "POST";
    // The parameter's name is the object type itself, and its value is the page address.
    request.parameters[objectType] = url;
    send(request);
}

std::string FacebookManager::quoted(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // The backslash needs escaping as well as the quote: otherwise a name ending in one would
        // swallow the query's closing quote. O'Hara becomes O\'Hara.
        if (c == '\'' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool FacebookManager::isId(const std::string& text)
{
    // Empty text is refused, and so is text longer than 32 characters; the loop then refuses a
    // sign, a space or a letter. "1024" passes, "-5" and "10a" do not.
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Fills in the path and method that the queries share; the caller has already set the kind and the
// query text.
void FacebookManager::makeFQLQuery(SocialRequest request)
{
    request.path = "fql.query";
    request.httpMethod = "POST";
    send(request);
}

void FacebookManager::send(SocialRequest request)
{
    // Kept before sending: an answer may come at once.
    const std::string key = "request-" + std::to_string(mNextRequest++);
    // The first key is "request-1", and the counter only goes up, so two requests in flight with
    // the same kind stay apart.
    mRequests[key] = request.kind;
    mClient.send(key, std::move(request));
}

void FacebookManager::fetchAlbums(const std::string& ownerId)
{
    // The id goes into the query text as it is, so this check is what keeps a quote out of it. A
    // refused id sends nothing and the delegate hears nothing.
    if (!isId(ownerId))
        return;
    SocialRequest request;
    request.kind = kAlbums;
    request.ownerId = ownerId;
    request.parameters["query"] = "SELECT object_id, name FROM album WHERE owner='" + ownerId + "'";
    makeFQLQuery(request);
}

void FacebookManager::fetchPhotos(const std::string& albumId)
{
    if (!isId(albumId))
        return;
    SocialRequest request;
    request.kind = kPhotos;
    request.albumId = albumId;
    request.parameters["query"] =
        "SELECT object_id, caption, album_object_id, like_info FROM photo WHERE album_object_id='" + albumId + "'";
    makeFQLQuery(request);
}

void FacebookManager::getLikesForItem(const std::string& photoId)
{
    if (!isId(photoId))
        return;
    SocialRequest request;
    request.kind = kLikesOfPhoto;
    request.photoId = photoId;
    request.parameters["query"] = "SELECT like_info, object_id FROM photo WHERE object_id='" + photoId + "'";
    makeFQLQuery(request);
}

void FacebookManager::likeItem(const std::string& photoId)
{
    if (!isId(photoId))
        return;
    SocialRequest request;
    request.kind = kLike;
    request.photoId = photoId;
    // A like is a post to the photo's own path, so it goes straight to send and not through
    // makeFQLQuery. The digits check also keeps slashes out of the path.
    request.path = photoId + "/likes";
    request.httpMethod = "POST";
    send(request);
}

void FacebookManager::fetchAlbumByName(const std::string& albumName, const std::string& ownerId)
{
    if (!isId(ownerId))
        return;
    SocialRequest request;
    request.kind = kAlbumByName;
    request.ownerId = ownerId;
    request.albumName = albumName;
    // The owner is known to be digits, but the name is free text and has to pass through quoted.
    request.parameters["query"] =
        "SELECT object_id, name FROM album WHERE owner='" + ownerId + "' AND name='" + quoted(albumName) + "'";
    makeFQLQuery(request);
}

void FacebookManager::fetchPhotoByIndex(int index, const std::string& albumId)
{
    if (!isId(albumId))
        return;
    char digits[16];
    // At least two digits, padded with a zero: 7 gives "07" and 12 gives "12". Sixteen bytes hold
    // any 32-bit int with its sign and the final zero.
    std::snprintf(digits, sizeof digits, "%02d", index);
    SocialRequest request;
    request.kind = kPhotoByIndex;
    request.albumId = albumId;
    request.photoIndex = index;
    // The index is looked for in the caption: strpos gives the position of the digits, so a value
    // of 0 or more means they occur.
    request.parameters["query"] = "SELECT object_id, caption, album_object_id, src_big FROM photo WHERE "
                                  "album_object_id='" +
                                  albumId + "' AND strpos(caption,'" + digits + "')>=0";
    makeFQLQuery(request);
}

void FacebookManager::sessionLoggedIn()
{
    // Must be set before the save, since encodeAccessTokens refuses to write while logged out. A
    // failed save is logged, and the login still counts.
    mIsLoggedIn = true;
    encodeAccessTokens();
    if (mDelegate)
        mDelegate->loginSuccess();
}

void FacebookManager::sessionNotLoggedIn(bool cancelled)
{
    // The token file is not touched here, unlike at a logout.
    mIsLoggedIn = false;
    if (mDelegate)
        mDelegate->loginFailed(cancelled);
}

void FacebookManager::sessionLoggedOut()
{
    mIsLoggedIn = false;
    deleteTokenFile();
    if (mDelegate)
        mDelegate->logoutSuccess();
}

void FacebookManager::requestLoaded(const std::string& key, const nlohmann::json& result)
{
    // Answers are logged by kind and size only: they may carry the session.
    const auto found = mRequests.find(key);
    // An answer whose key is not on file, such as one already answered, is dropped.
    if (found == mRequests.end())
        return;
    // The kind is copied out first because the erase invalidates the iterator. The entry goes
    // before the delegate is called, so a delegate that sends a new request finds the map up to
    // date.
    const int kind = found->second;
    mRequests.erase(found);
    Logger::printf(kSocialChannel, Logger::Debug, "Request Output: kind %d\n", kind);
    nlohmann::json array;
    // The delegate is always given an array: a single object is wrapped as its one element. Any
    // other result, such as a bare true, ends the request without a call to the delegate.
    if (result.is_array())
        array = result;
    else if (result.is_object())
        array = nlohmann::json::array({result});
    else
        return;
    if (mDelegate)
        mDelegate->requestSuccessful(kind, array);
}

void FacebookManager::requestFailed(const std::string& key, const std::string& error, bool authorisation)
{
    Logger::printf(kSocialChannel, Logger::Warn, "FacebookManager.m didFailWithError: %s\n", error.c_str());
    const auto found = mRequests.find(key);
    if (found == mRequests.end())
        return;
    // As in requestLoaded, the entry is gone before the delegate hears of it, so it may send the
    // request again at once.
    const int kind = found->second;
    mRequests.erase(found);
    // Only a refused session makes the next start log in again.
    if (authorisation)
    {
        deleteTokenFile();
    }
    if (mDelegate)
        mDelegate->requestFailed(kind);
}

} // namespace Ondrel
