/*
 * Routes one like request through the local store and turns to the network at the first piece the
 * store does not know. The pack is resolved first, then the level inside it; an unknown pack leads
 * to an album fetch, an unknown level to a photo fetch, and the request ends there. Only a request
 * whose level is known reaches the like and count calls at the end.
 */
#include "LikesRequests.h"

#include "Messages/Message.h"

namespace Ondrel
{

using namespace Kestovar;

void serveLikesRequest(const Message& message, LikesHost* host, const LikesRequestIds& ids,
                       const std::function<void(int id, const PropertyList& properties)>& broadcast)
{
    const PropertyList& properties = message.mProperties;
    const int id = message.getId();
    if (!properties.keyExists("LevelPackID") || (id != ids.preparePack && !properties.keyExists("LevelID")))
        return;
    if (!host)
        return;
    const std::string packText = properties["LevelPackID"].asString();
    const std::string packageId = host->likesPackageId(packText);
    if (id == ids.preparePack)
    {
        if (packageId.empty())
            host->fetchAlbums();
        else if (!host->likesPackageHasLevels(packageId))
            host->fetchPhotos(packageId);
        return;
    }
    const int level = properties["LevelID"].asInt();
    const std::string pendingLevel =
        ids.pendingLevelAsNumber ? std::to_string(level) : properties["LevelID"].asString();
    if (packageId.empty())
    {
        // The like is parked before the fetch starts, so it is already waiting when the albums
        // arrive.
        if (id == ids.like)
            host->setPendingLike(pendingLevel, packText);
        host->fetchAlbums();
        return;
    }
    // The store matches the level names that contain " NN ".
    const LikesLevel stored = host->likesLevel(likesLevelName(level), packageId);
    if (stored.levelId.empty())
    {
        if (id == ids.like)
            host->setPendingLike(pendingLevel, packText);
        host->fetchPhotos(packageId);
        return;
    }
    if (id == ids.like)
    {
        host->likeItem(stored.levelId);
        return;
    }
    // A query is answered from the stored counts and then goes on to the same fetch as a refresh,
    // so the reply does not wait for the network.
    if (id == ids.query)
    {
        PropertyList likes;
        likes.setValueForKey("NumberLikes", Property(stored.numberOfLikes));
        likes.setValueForKey("UserLikes", Property(stored.userLikes));
        broadcast(ids.countsReply, likes);
    }
    host->getLikesForItem(stored.levelId);
}

} // namespace Ondrel
