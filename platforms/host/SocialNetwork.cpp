/*
 * Holds one account's login state, likes and stories in memory and mirrors them to a JSON file.
 * The constructor loads the file once; after that memory leads, and each accepted change rewrites
 * the whole file through save. Likes and stories are taken only while logged in, so logIn has to
 * come first unless the loaded state already carries a login.
 */
#include "SocialNetwork.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <nlohmann/json.hpp>

namespace Kestovar::Host
{

SocialNetwork::SocialNetwork(std::filesystem::path file, bool loginAllowed)
    : mFile(std::move(file)), mLoginAllowed(loginAllowed)
{
    load();
}

bool SocialNetwork::logIn()
{
    // Assigned rather than only set: a refused attempt also ends a login that was still in force.
    mLoggedIn = mLoginAllowed;
    save();
    return mLoggedIn;
}

void SocialNetwork::logOut()
{
    mLoggedIn = false;
    save();
}

std::string SocialNetwork::key(const std::string& album, int level)
{
    // The level holds no slash, so the last one always parts album from level: album "a/1" with
    // level 2 gives "a/1/2".
    return album + "/" + std::to_string(level);
}

SocialNetwork::Likes SocialNetwork::likesOf(const std::string& album, int level) const
{
    // Looked up with find, so asking about an unliked level adds no entry that save would write.
    const auto found = mLikes.find(key(album, level));
    return found != mLikes.end() ? found->second : Likes();
}

bool SocialNetwork::like(const std::string& album, int level)
{
    if (!mLoggedIn || album.empty())
    {
        return false;
    }
    Likes& likes = mLikes[key(album, level)];
    if (!likes.userLikes)
    {
        likes.userLikes = true;
        ++likes.count;
        save();
    }
    return true;
}

bool SocialNetwork::publish(const Story& story)
{
    if (!mLoggedIn || story.album.empty() || story.picture <= 0)
    {
        return false;
    }
    mStories.push_back(story);
    save();
    return true;
}

void SocialNetwork::load()
{
    std::string bytes;
    if (mFile.empty() || !readWholeFile(mFile, bytes))
    {
        return;
    }
    const nlohmann::json state = nlohmann::json::parse(bytes, nullptr, false);
    // Covers unparsable text as well, since parsing without exceptions then gives a discarded
    // value. The file itself stays as it is until the next save.
    if (!state.is_object())
    {
        hostLog(LogLevel::Warn, "social network: " + mFile.string() + " is not a JSON object; starting afresh");
        return;
    }
    // A saved login counts only while logins are allowed.
    mLoggedIn = state.value("loggedIn", false) && mLoginAllowed;
    if (const auto likes = state.find("likes"); likes != state.end() && likes->is_object())
    {
        for (const auto& [name, entry] : likes->items())
        {
            if (!entry.is_object())
                continue;
            Likes level;
            level.count = entry.value("count", 0);
            level.userLikes = entry.value("userLikes", false);
            mLikes[name] = level;
        }
    }
    if (const auto stories = state.find("stories"); stories != state.end() && stories->is_array())
    {
        for (const auto& entry : *stories)
        {
            if (!entry.is_object())
                continue;
            mStories.push_back({entry.value("action", ""), entry.value("objectType", ""), entry.value("title", ""),
                                entry.value("album", ""), entry.value("picture", 0)});
        }
    }
}

void SocialNetwork::save() const
{
    if (mFile.empty())
    {
        return;
    }
    // Starting from an empty object and an empty array keeps both entries in their proper shape
    // when there is nothing to add.
    nlohmann::json state = {
        {"loggedIn", mLoggedIn}, {"likes", nlohmann::json::object()}, {"stories", nlohmann::json::array()}};
    for (const auto& [name, likes] : mLikes)
    {
        state["likes"][name] = {{"count", likes.count}, {"userLikes", likes.userLikes}};
    }
    for (const Story& story : mStories)
    {
        state["stories"].push_back({{"action", story.action},
                                    {"objectType", story.objectType},
                                    {"title", story.title},
                                    {"album", story.album},
                                    {"picture", story.picture}});
    }
    std::string error;
    // A failed write is only logged; the change stays in memory and goes out with the next save
    // that succeeds.
    if (!writeFileAtomically(mFile, state.dump(2), error))
    {
        hostLog(LogLevel::Warn, "social network: cannot write " + mFile.string() + ": " + error);
    }
}

} // namespace Kestovar::Host
