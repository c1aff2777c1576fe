// The local network's answers to the client's requests: the maker's page
// (one album per level pack, one photo per level), the photos' likes, a
// like, and a published story. Answers come on a later frame, through
// `post`, as the real service's would.

#include "SocialNetwork.h"

#include "HostLog.h"

#include <cstdio>

namespace Kestovar::Host
{

namespace
{

// A photo's id: its album's id and the level in two digits.
std::string photoId(const std::string& albumId, int level)
{
    // Pads to at least two digits, so album "1001" and level 7 give "100107". findPhoto takes ids
    // apart by this same layout, and the two must change together.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", level);
    return albumId + digits;
}

// Level 7 gives "Level 07 ", with a space at the end. Request kind 7 in answerNow searches this
// text for a two-digit number, so the padding here must match the padding there.
std::string caption(int level)
{
    char text[32];
    std::snprintf(text, sizeof text, "Level %02d ", level);
    return text;
}

} // namespace

// Replaces the whole page. Album ids come from positions in this list, so a new order gives the
// same album a different id.
void SocialNetwork::setPage(const std::string& ownerId, const std::vector<std::pair<std::string, int>>& albums)
{
    mOwnerId = ownerId;
    mAlbums = albums;
}

std::string SocialNetwork::albumId(size_t index)
{
    // Index 0 gives "1001", index 1 gives "1002".
    return std::to_string(1001 + index);
}

// Splits a photo id back into album name and level. `album` is written only on success, but
// `level` may already be changed when the answer is false.
bool SocialNetwork::findPhoto(const std::string& id, std::string& album, int& level) const
{
    for (size_t i = 0; i < mAlbums.size(); ++i)
    {
        const std::string prefix = albumId(i);
        // The length check comes first, so exactly two characters are left after the album's id:
        // "100112" is level 12 of album "1001".
        if (id.size() != prefix.size() + 2 || id.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = id.substr(prefix.size());
        // No two albums share an id, so once the prefix has matched no later album can fit, and
        // the search ends here instead of going on.
        if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9')
            return false;
        level = (digits[0] - '0') * 10 + (digits[1] - '0');
        // Levels count from 1 to the album's own number of levels: with 20 levels, "100100" and
        // "100121" are both refused.
        if (level < 1 || level > mAlbums[i].second)
            return false;
        album = mAlbums[i].first;
        return true;
    }
    return false;
}

// `albumIndex` must be a valid index into mAlbums, as it is not checked here.
nlohmann::json SocialNetwork::photoRecord(size_t albumIndex, int level, bool withLikes, bool withPicture) const
{
    const std::string album = albumId(albumIndex);
    nlohmann::json photo = {
        {"object_id", photoId(album, level)}, {"caption", caption(level)}, {"album_object_id", album}};
    if (withLikes)
    {
        // Likes are kept under the album's name and not its id, the same key that findPhoto hands
        // back for kinds 2 and 3.
        const Likes likes = likesOf(mAlbums[albumIndex].first, level);
        photo["like_info"] = {{"like_count", likes.count}, {"user_likes", likes.userLikes}};
    }
    if (withPicture)
        photo["src_big"] = mPictureBase + "/" + photoId(album, level) + ".png";
    return photo;
}

// The order matters: a planned failure comes before everything else, then the token check for
// writes, then the request itself.
SocialNetwork::Answer SocialNetwork::answerNow(const Request& request)
{
    Answer answer;
    if (mFailures > 0)
    {
        // One planned failure is used up by each request of whatever kind: with mFailures at 2,
        // the next two requests fail and the third is answered.
        --mFailures;
        answer.error = mFailureIsAuthorisation ? "OAuthException: the session is not valid" : "the network is down";
        answer.authorisation = mFailureIsAuthorisation;
        return answer;
    }
    // Kinds 3 and 5 change stored state, so they need a login and the current token. The other
    // kinds are answered without either.
    const bool writes = request.kind == 3 || request.kind == 5;
    if (writes && (!mLoggedIn || request.accessToken.empty() || request.accessToken != mToken))
    {
        answer.error = "OAuthException: an active access token is needed";
        answer.authorisation = true;
        return answer;
    }
    // Success with an empty list is the starting point, so a lookup that breaks out without a
    // match answers "nothing found" and not an error.
    answer.ok = true;
    answer.result = nlohmann::json::array();
    switch (request.kind)
    {
        case 0:
        case 6:
            if (request.ownerId != mOwnerId)
                break;
            for (size_t i = 0; i < mAlbums.size(); ++i)
            {
                // Kind 6 is the album list narrowed to one name; kind 0 takes every album.
                if (request.kind == 6 && mAlbums[i].first != request.albumName)
                    continue;
                answer.result.push_back({{"object_id", albumId(i)}, {"name", mAlbums[i].first}});
            }
            break;
        case 1:
        case 7:
            for (size_t i = 0; i < mAlbums.size(); ++i)
            {
                if (albumId(i) != request.albumId)
                    continue;
                for (int level = 1; level <= mAlbums[i].second; ++level)
                {
                    char digits[16];
                    std::snprintf(digits, sizeof digits, "%02d", request.photoIndex);
                    // The photo is picked by its caption: photoIndex 7 becomes "07", which is in
                    // "Level 07 " but not in "Level 17 ".
                    if (request.kind == 7 && caption(level).find(digits) == std::string::npos)
                        continue;
                    // Kind 1 records carry likes and no picture address; kind 7 records are the
                    // other way round.
                    answer.result.push_back(photoRecord(i, level, request.kind == 1, request.kind == 7));
                }
            }
            break;
        case 2: {
            std::string album;
            int level = 0;
            if (!findPhoto(request.photoId, album, level))
                break;
            const Likes likes = likesOf(album, level);
            answer.result.push_back({{"like_info", {{"like_count", likes.count}, {"user_likes", likes.userLikes}}},
                                     {"object_id", request.photoId}});
            break;
        }
        case 3: {
            std::string album;
            int level = 0;
            if (!findPhoto(request.photoId, album, level))
            {
                // Asking for the likes of an unknown photo gives an empty list, but liking one is
                // an error, so the success set above is taken back.
                answer.ok = false;
                answer.error = "no photo " + request.photoId;
                break;
            }
            // The outcome of like() travels as the text "true" or "false"; the request itself
            // counts as answered either way.
            answer.result = {{"result", like(album, level) ? "true" : "false"}};
            break;
        }
        case 5: {
            mPublished.push_back({request.path, request.parameters});
            save();
            // The id is the list's size after the append, so the first story gets "1".
            answer.result = {{"id", std::to_string(mPublished.size())}};
            break;
        }
        default:
            answer.ok = false;
            answer.error = "unknown request";
            break;
    }
    return answer;
}

void SocialNetwork::request(const Request& request, std::function<void(const Answer&)> done)
{
    // The work, including a like or a published story, is done at once; only the delivery waits.
    // The lambda copies `done` and `answer` because both are gone by the time a posted call runs.
    // Without `post`, `done` runs before this method returns.
    const Answer answer = answerNow(request);
    if (post)
        post([done, answer] { done(answer); });
    else
        done(answer);
}

} // namespace Kestovar::Host
