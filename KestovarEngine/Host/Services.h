#pragma once

// Every platform service a game shell hands to its game, in one bundle. Each
// is a small local stand-in with its own header beside this one:
//
//   host/AnalyticsLog.h        analytics events, as JSON lines in the user folder
//   host/GameCentre.h          the local player and their achievements (JSON file)
//   host/LinkOpener.h          outside links and store pages: printed, opened on request
//   host/AdNetwork.h           banner and interstitial ads: logged, answered with blank ads
//   host/OutsideClients.h      install attribution, crash reporter, audience measurement: logged
//   host/IdleTimer.h           the screen's sleep timer (SDL's screen saver)
//   host/PushNotifications.h   remote notifications: registration always fails here
//   host/Reachability.h        network reachability: a settable status, offline by default
//   host/SocialNetwork.h       the social network: a local account, level likes and stories (JSON file)
//   host/MicroBlog.h           the micro-blog's compose sheet: posts go to an outbox folder
//   host/ServiceSettings.h     identifiers, keys, secrets and hosts of those services
//   host/MainThreadQueue.h     answers that arrive later, run on the game loop's thread
//
// The cloud key-value store and the online clients (analytics posting, the
// maker's backend, downloads) are not in this bundle: they have their own
// owners.

#include "AdNetwork.h"
#include "AnalyticsLog.h"
#include "GameCentre.h"
#include "IdleTimer.h"
#include "LinkOpener.h"
#include "MainThreadQueue.h"
#include "MicroBlog.h"
#include "OutsideClients.h"
#include "PushNotifications.h"
#include "Reachability.h"
#include "ServiceSettings.h"
#include "SocialNetwork.h"

#include <filesystem>
#include <memory>

namespace Kestovar::Host
{

struct ServicesOptions
{
    std::filesystem::path libraryFolder; // where the services keep their files
    ServiceSettings settings;
    bool openLinks = false; // hand links to xdg-open (with a desktop session)
};

// Names of the files the services keep in the Library folder.
inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";
inline constexpr const char* kGameCentreFileName = "gamecentre.json";
inline constexpr const char* kServiceSettingsFileName = "services.json";
inline constexpr const char* kSocialNetworkFileName = "social.json";
inline constexpr const char* kMicroBlogOutboxName = "outbox";

struct Services
{
    explicit Services(const ServicesOptions& options);

    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    MainThreadQueue queue;
    ServiceSettings settings;
    AnalyticsLog analytics;
    GameCentre gameCentre;
    LinkOpener links;
    AdNetwork ads;
    OutsideClients outsideClients;
    IdleTimer idleTimer;
    PushNotifications push;
    Reachability reachability;
    SocialNetwork social;
    MicroBlog microBlog;
};

} // namespace Kestovar::Host
