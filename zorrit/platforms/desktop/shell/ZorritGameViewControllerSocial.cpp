// The sibling program's social network: the shared social service with the
// sibling's reply ids, page and addresses, on the host's local network, and
// the likes store. The service's answers finish what a like (593) or a
// published action (595) started and reach the game as messages.

#include "ZorritGameViewController.h"
#include "ZorritSharedRequests.h"

#include "PackageLevelHandler.h"
#include "SocialClient.h"

#include "Screens/ZorritPlatformMessages.h"

#include "Services.h"

namespace Zorrit
{

using namespace Kestovar;
using Ondrel::PackageLevelHandler;

namespace
{

// The game's page, unless the services' settings name another.
constexpr const char* kDefaultPageId = "100000000000002";
constexpr const char* kUrlSchemeSuffix = "varoraz";
constexpr const char* kNamespace = "dabbleton";

} // namespace

std::string ZorritGameViewController::likesLevelName(int level)
{
    return Ondrel::likesLevelName(level);
}

Ondrel::SocialServiceSetup ZorritGameViewController::socialSetup()
{
    Ondrel::SocialServiceSetup setup;
    setup.loginStatusReply = MID_SocialLoginStatus;
    setup.likesRefreshReply = MID_FetchLevelLikes;
    setup.likeLevelReply = MID_LikeLevel;
    setup.likeResultReply = MID_LikeResult;
    setup.actionPublishedReply = MID_ActionPublished;
    setup.defaultPageId = kDefaultPageId;
    setup.urlSchemeSuffix = kUrlSchemeSuffix;
    setup.appNamespace = kNamespace;
    setup.photosPath = "/zorrit/photos";
    setup.objectPagePath = "/zorrit/fb_object.php";
    setup.feedPicturePath = "/zorrit/artwork.png";
    setup.storePagePath = "/zorrit/store";
    // An empty photo answer leaves a published action waiting for a later
    // one; an empty album drops it without a word.
    setup.emptyActionAnswerReplies = false;
    setup.failedLikeAnswered = false;
    // A pending like's level is read as "%i" reads it.
    setup.levelTextByPrefix = true;
    return setup;
}

std::unique_ptr<Ondrel::SocialService> ZorritGameViewController::makeSocialService()
{
    return std::make_unique<Ondrel::SocialService>(
        socialSetup(), [](int id, const PropertyList& properties) { Ondrel::broadcastSiblingReply(id, properties); });
}

void ZorritGameViewController::setUpSocialNetwork()
{
    PackageLevelHandler::releaseInstance();
    PackageLevelHandler::setDocumentsFolder(mDocumentsFolder.empty() ? mLibraryFolder + "/../Documents"
                                                                     : mDocumentsFolder);
    if (!mServices || mSocial->connected())
        return;
    Host::SocialNetwork& network = mServices->social;
    if (!network.hasPage())
        network.setPage(setting("social_page_id", kDefaultPageId), Ondrel::shippedAlbums(shippedDatabasePath()));
    mSocial->connect(network, mServices->settings, webLink(""), mLibraryFolder);
}

// ------------------------------------------------------------ the requests

bool ZorritGameViewController::socialLoggedIn() const
{
    return mSocial->loggedIn();
}

void ZorritGameViewController::socialLogin()
{
    mSocial->login();
}

void ZorritGameViewController::socialLogout()
{
    mSocial->logout();
}

void ZorritGameViewController::postSocialFeed(const std::string& caption)
{
    mSocial->postFeed(caption);
}

std::string ZorritGameViewController::likesPackageId(const std::string& packIdOrName) const
{
    return mSocial->likesPackageId(packIdOrName);
}

bool ZorritGameViewController::likesPackageHasLevels(const std::string& packageId) const
{
    return mSocial->likesPackageHasLevels(packageId);
}

Ondrel::ZorritHostLikesLevel ZorritGameViewController::likesLevel(const std::string& levelName,
                                                                  const std::string& packageId) const
{
    return mSocial->likesLevel(levelName, packageId);
}

void ZorritGameViewController::fetchAlbums()
{
    mSocial->fetchAlbums();
}

void ZorritGameViewController::fetchPhotos(const std::string& packageId)
{
    mSocial->fetchPhotos(packageId);
}

void ZorritGameViewController::getLikesForItem(const std::string& levelId)
{
    mSocial->getLikesForItem(levelId);
}

void ZorritGameViewController::likeItem(const std::string& levelId)
{
    mSocial->likeItem(levelId);
}

void ZorritGameViewController::setPendingLike(const std::string& levelId, const std::string& levelPackId)
{
    mSocial->setPendingLike(levelId, levelPackId);
}

void ZorritGameViewController::publishSocialAction(const Ondrel::ZorritHostSocialAction& action)
{
    mSocial->publishAction(action);
}

} // namespace Zorrit
