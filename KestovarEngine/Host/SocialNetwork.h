#pragma once

// The social network the main game likes levels on and publishes its results
// to. The local stand-in keeps one local account, the like counts of levels
// and the stories published, in a JSON file of the Library folder, so the
// game's like button, its like label and its posts run their whole course
// without a network. It answers at once: no request waits on anything.
//
// The account logs in without asking anything unless the settings refuse the
// login ("social_login_allowed"). Every level is known to it, with no likes
// until the local player likes it.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kestovar::Host
{

class SocialNetwork
{
public:
    struct Likes
    {
        int count = 0;
        bool userLikes = false;
    };

    // A story about a picture of one of the game's albums.
    struct Story
    {
        std::string action;
        std::string objectType;
        std::string title;
        std::string album;
        int picture = 0;
    };

    // A request of the game's client: its kind (0 albums of a page, 1 photos
    // of an album, 2 likes of a photo, 3 like a photo, 5 publish an action,
    // 6 an album by name, 7 the photos of an album whose caption holds a
    // number), the service path, method and parameters it would send
    // (queries in "query"), the session's token, and the values the request
    // is about.
    struct Request
    {
        int kind = -1;
        std::string path;
        std::string httpMethod;
        std::map<std::string, std::string> parameters;
        std::string accessToken;
        std::string ownerId;
        std::string albumId;
        std::string photoId;
        std::string albumName;
        int photoIndex = 0;
    };

    struct Answer
    {
        bool ok = false;
        nlohmann::json result; // an array of records, or one record
        std::string error;
        bool authorisation = false; // the session was refused
    };

    // An action published through the client.
    struct Published
    {
        std::string path;
        std::map<std::string, std::string> parameters;
    };

    // Without a file nothing is kept between runs.
    explicit SocialNetwork(std::filesystem::path file = {}, bool loginAllowed = true);

    bool isLoggedIn() const { return mLoggedIn; }
    // The result of the login: false when the settings refuse it.
    bool logIn();
    void logOut();
    void setLoginAllowed(bool allowed) { mLoginAllowed = allowed; }

    // The level's likes (the album is the level's pack, the level its number
    // from 1).
    Likes likesOf(const std::string& album, int level) const;
    // The local player likes the level: false when not logged in. A second
    // like of the same level succeeds and changes nothing.
    bool like(const std::string& album, int level);

    // Publishes the story: false when not logged in or the story names no
    // album or picture.
    bool publish(const Story& story);
    const std::vector<Story>& stories() const { return mStories; }

    // The maker's page: its owner id and one album per level pack (name and
    // number of levels), a photo per level captioned "Level NN ". Album ids
    // are 1001, 1002, ... in order; a photo's id is its album's id and the
    // level in two digits.
    void setPage(const std::string& ownerId, const std::vector<std::pair<std::string, int>>& albums);
    bool hasPage() const { return !mOwnerId.empty(); }
    // Where the photos' pictures are ("src_big" = base + "/" + id + ".png").
    void setPictureBase(const std::string& base) { mPictureBase = base; }

    // The token of the logged-in session (empty when logged out).
    const std::string& token() const { return mToken; }
    bool isTokenValid(const std::string& token) const { return mLoggedIn && !token.empty() && token == mToken; }

    // Answers the request through `post` (on a later frame). Reading the
    // page needs no session; a like or a published action needs the
    // session's token, else the answer is a refused session.
    void request(const Request& request, std::function<void(const Answer&)> done);
    // The next `count` requests fail: with a refused session, or as a
    // network that is down.
    void failNextRequests(int count, bool authorisation)
    {
        mFailures = count;
        mFailureIsAuthorisation = authorisation;
    }
    const std::vector<Published>& published() const { return mPublished; }

    // Runs the task through `post`, or at once without one.
    void later(std::function<void()> task)
    {
        if (post)
            post(std::move(task));
        else
            task();
    }
    // Hands an answer to the main thread later (unset: at once).
    std::function<void(std::function<void()>)> post;

private:
    void load();
    void save() const;
    static std::string key(const std::string& album, int level);
    static std::string albumId(size_t index);
    Answer answerNow(const Request& request);
    bool findPhoto(const std::string& id, std::string& album, int& level) const;
    nlohmann::json photoRecord(size_t albumIndex, int level, bool withLikes, bool withPicture) const;

    std::filesystem::path mFile;
    bool mLoginAllowed;
    bool mLoggedIn = false;
    std::map<std::string, Likes> mLikes;
    std::vector<Story> mStories;
    std::string mToken;
    std::string mOwnerId;
    std::vector<std::pair<std::string, int>> mAlbums;
    std::string mPictureBase;
    int mFailures = 0;
    bool mFailureIsAuthorisation = false;
    std::vector<Published> mPublished;
};

} // namespace Kestovar::Host
