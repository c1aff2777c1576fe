/*
 * Keeps one local account with its likes and stories in memory and mirrors them to a JSON file.
 * The constructor loads the file once; after that, each change rewrites it whole. Liking and
 * publishing depend on the login state, while reading likes does not. The file is treated as
 * untidy input: a value of the wrong kind falls back to a default instead of stopping the load.
 */
#include "SocialNetwork.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <random>
#include <type_traits>

namespace Kestovar::Host
{

SocialNetwork::SocialNetwork(std::filesystem::path file, bool loginAllowed)
    : mFile(std::move(file)), mLoginAllowed(loginAllowed)
{
    load();
}

bool SocialNetwork::logIn()
{
    mLoggedIn = mLoginAllowed;
    // A token that already exists is kept, so logging in again does not end the current session. A
    // new one is 32 random hexadecimal digits.
    if (mLoggedIn && mToken.empty())
    {
        std::random_device random;
        static const char kDigits[] = "0123456789abcdef";
        for (int i = 0; i < 32; ++i)
            mToken.push_back(kDigits[random() % 16]);
    }
    save();
    return mLoggedIn;
}

void SocialNetwork::logOut()
{
    mLoggedIn = false;
    // Clearing the token makes the next login draw a new one, so the old one no longer matches.
    mToken.clear();
    save();
}

std::string SocialNetwork::key(const std::string& album, int level)
{
    // Level 7 of album "forest" becomes "forest/7". The same text is the member name in the file,
    // so changing the form would orphan saved likes.
    return album + "/" + std::to_string(level);
}

SocialNetwork::Likes SocialNetwork::likesOf(const std::string& album, int level) const
{
    // Looks up without inserting, so asking about an unliked level adds no entry to the file.
    const auto found = mLikes.find(key(album, level));
    return found != mLikes.end() ? found->second : Likes();
}

bool SocialNetwork::like(const std::string& album, int level)
{
    if (!mLoggedIn || album.empty())
    {
        return false;
    }
    // Creates the entry at zero on the first like.
    Likes& likes = mLikes[key(album, level)];
    // Only the first like raises the count and saves: 0 becomes 1, and a repeat leaves it at 1 but
    // still returns true.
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
    // Picture numbers start at 1; the default 0 means the story names none.
    if (!mLoggedIn || story.album.empty() || story.picture <= 0)
    {
        return false;
    }
    mStories.push_back(story);
    save();
    return true;
}

namespace
{

// The member of an object when it has the wanted kind, else the fallback: a
// value of another kind in the file is not a reason to throw.
template <typename T>
T member(const nlohmann::json& object, const char* name, T fallback)
{
    const auto found = object.find(name);
    if (found == object.end())
        return fallback;
    // The type of the fallback selects the check, which is why callers pass std::string() and not
    // a bare literal.
    if constexpr (std::is_same_v<T, bool>)
        return found->is_boolean() ? found->template get<bool>() : fallback;
    else if constexpr (std::is_same_v<T, int>)
        return found->is_number_integer() && *found >= INT_MIN && *found <= INT_MAX ? found->template get<int>()
                                                                                    : fallback;
    else
        return found->is_string() ? found->template get<std::string>() : fallback;
}

} // namespace

void SocialNetwork::load()
{
    std::error_code ec;
    if (mFile.empty() || !std::filesystem::exists(mFile, ec))
    {
        return;
    }
    std::string bytes, error;
    if (!readWholeFile(mFile, bytes, &error))
    {
        hostLog(LogLevel::Error, "social network: " + error + "; starting afresh");
        return;
    }
    const nlohmann::json state = nlohmann::json::parse(bytes, nullptr, false);
    // Covers malformed text too, since a discarded value is not an object.
    if (!state.is_object())
    {
        hostLog(LogLevel::Error, "social network: " + mFile.string() + " is not a JSON object; starting afresh");
        return;
    }
    // A saved login is dropped when the settings now refuse it, and its token with it.
    mLoggedIn = member(state, "loggedIn", false) && mLoginAllowed;
    mToken = mLoggedIn ? member(state, "token", std::string()) : std::string();
    if (const auto likes = state.find("likes"); likes != state.end() && likes->is_object())
    {
        for (const auto& [name, entry] : likes->items())
        {
            if (!entry.is_object())
                continue;
            Likes level;
            // A negative count in the file is raised to 0.
            level.count = std::max(0, member(entry, "count", 0));
            level.userLikes = member(entry, "userLikes", false);
            mLikes[name] = level;
        }
    }
    if (const auto stories = state.find("stories"); stories != state.end() && stories->is_array())
    {
        for (const auto& entry : *stories)
        {
            if (!entry.is_object())
                continue;
            // The values follow the order of Story's fields; reordering that struct would silently
            // mix up the texts.
            mStories.push_back({member(entry, "action", std::string()), member(entry, "objectType", std::string()),
                                member(entry, "title", std::string()), member(entry, "album", std::string()),
                                member(entry, "picture", 0)});
        }
    }
}

void SocialNetwork::save() const
{
    if (mFile.empty())
    {
        return;
    }
    // Likes and stories start as an explicit object and array, so that they keep those kinds even
    // when empty.
    nlohmann::json state = {{"loggedIn", mLoggedIn},
                            {"token", mToken},
                            {"likes", nlohmann::json::object()},
                            {"stories", nlohmann::json::array()}};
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
    // A failed write is only logged: the change stays in memory and goes out with the next
    // successful save.
    if (!writeFileAtomically(mFile, state.dump(2), error))
    {
        hostLog(LogLevel::Error, "social network: cannot write " + mFile.string() + ": " + error);
    }
}

} // namespace Kestovar::Host
