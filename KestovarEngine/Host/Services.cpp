/*
 * Builds the bundle of services from one set of options, giving each its file path, its settings
 * and a way to post answers. Those that answer later share the bundle's single queue.
 */
#include "Services.h"

namespace Kestovar::Host
{

namespace
{

// The returned function holds a reference, so the queue must outlive every service that keeps it.
// Services declares the queue first, which means it is built before them and destroyed after them.
std::function<void(std::function<void()>)> poster(MainThreadQueue& queue)
{
    return [&queue](std::function<void()> task) { queue.post(std::move(task)); };
}

GameCentreOptions gameCentreOptions(const ServicesOptions& options, MainThreadQueue& queue)
{
    GameCentreOptions centre;
    centre.file = options.libraryFolder / kGameCentreFileName;
    centre.available = options.settings.flag("game_centre_available", true);
    centre.playerSignedIn = options.settings.flag("game_centre_signed_in", true);
    centre.alias = options.settings.text("game_centre_alias", "Player");
    centre.post = poster(queue);
    return centre;
}

LinkOpenerOptions linkOptions(const ServicesOptions& options)
{
    LinkOpenerOptions links;
    links.openInBrowser = options.openLinks;
    return links;
}

} // namespace

// Without a library folder the social network and micro-blog get an empty path, which turns off
// saving and the compose sheet. Joining the name to an empty folder would instead give a file in
// the working directory.
Services::Services(const ServicesOptions& options)
    : settings(options.settings), analytics(options.libraryFolder / kAnalyticsFileName),
      gameCentre(gameCentreOptions(options, queue)), links(linkOptions(options)), push(poster(queue)),
      reachability(options.settings.flag("network_reachable", true) ? Reachability::ReachableViaLocalNetwork
                                                                    : Reachability::NotReachable,
                   poster(queue)),
      social(options.libraryFolder.empty() ? std::filesystem::path() : options.libraryFolder / kSocialNetworkFileName,
             options.settings.flag("social_login_allowed", true)),
      microBlog(options.libraryFolder.empty() ? std::filesystem::path() : options.libraryFolder / kMicroBlogOutboxName)
{
    links.reportMissingBrowser();
    reachability.setHostName(options.settings.text("reachability_host", "www.debian.org"));
    social.post = poster(queue);
    ads.post = poster(queue);
    microBlog.post = poster(queue);
}

} // namespace Kestovar::Host
