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

#include <filesystem>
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

private:
    void load();
    void save() const;
    static std::string key(const std::string& album, int level);

    std::filesystem::path mFile;
    bool mLoginAllowed;
    bool mLoggedIn = false;
    std::map<std::string, Likes> mLikes;
    std::vector<Story> mStories;
};

} // namespace Kestovar::Host
