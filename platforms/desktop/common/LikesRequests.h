#pragma once

// A game's like requests, served alike by both shells: the local likes
// store first, the social network's albums and photos when it does not know
// the pack or the level. The request and reply ids are the game's own.

#include "SocialService.h"

#include "Utilities/PropertyList.h"

#include <functional>
#include <string>

namespace Kestovar
{
class Message;
}

namespace Ondrel
{

// The likes store and the social network as the like requests reach them.
// Every call has a default that stands for "not available here".
class LikesHost
{
public:
    virtual ~LikesHost() = default;

    // The store's id of a pack given by id or name; empty when unknown.
    virtual std::string likesPackageId(const std::string& packIdOrName) const
    {
        (void)packIdOrName;
        return std::string();
    }
    virtual bool likesPackageHasLevels(const std::string& packageId) const
    {
        (void)packageId;
        return false;
    }
    virtual LikesLevel likesLevel(const std::string& levelName, const std::string& packageId) const
    {
        (void)levelName;
        (void)packageId;
        return {};
    }
    virtual void fetchAlbums() {}
    virtual void fetchPhotos(const std::string& packageId) { (void)packageId; }
    virtual void getLikesForItem(const std::string& levelId) { (void)levelId; }
    virtual void likeItem(const std::string& levelId) { (void)levelId; }
    virtual void setPendingLike(const std::string& levelId, const std::string& levelPackId)
    {
        (void)levelId;
        (void)levelPackId;
    }
};

struct LikesRequestIds
{
    int preparePack = 0; // "LevelPackID": the pack's albums and photos fetched when not known
    int refresh = 0;     // "LevelPackID", "LevelID": the level's likes fetched
    int query = 0;       // the same, and the stored counts answered at once
    int like = 0;        // the level liked, or the like kept until its level is known
    int countsReply = 0; // "NumberLikes", "UserLikes"
    // A like kept waiting carries the level as the number it reads as, not
    // as the text it came with.
    bool pendingLevelAsNumber = false;
};

// Serves a request with one of the ids; `host` may be null (nothing is
// done). A request without "LevelPackID", or without "LevelID" where it needs
// one, does nothing.
void serveLikesRequest(const Kestovar::Message& message, LikesHost* host, const LikesRequestIds& ids,
                       const std::function<void(int id, const Kestovar::PropertyList& properties)>& broadcast);

} // namespace Ondrel
