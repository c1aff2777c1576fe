/*
 * Keeps the player's achievements in a dictionary and passes them on to the game centre service.
 * Reports made before login are only stored; a successful authentication loads the service's own
 * list and then sends what is still unreported. Availability is decided once in the constructor,
 * and the service is not called without it.
 */
#include "GameCenterManager.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

GameCenterManager::GameCenterManager(Kestovar::Host::GameCentre* service)
    : mService(service), mGameCenterAvailable(gameCenterAvailable(service))
{
}

bool GameCenterManager::gameCenterAvailable(const Kestovar::Host::GameCentre* service)
{
    // A null service counts as unavailable, so testing the stored flag also protects each use of
    // the service pointer.
    return service && service->available();
}

void GameCenterManager::authenticateLocalPlayer()
{
    if (!mGameCenterAvailable)
        return;
    // The answer may come after this manager is gone. The callback holds only a weak reference and
    // checks it before touching any member.
    std::weak_ptr<bool> alive = mAlive;
    mService->authenticate([this, alive](bool ok, const std::string& alias) {
        if (alive.expired())
            return;
        mIsPlayerAuthenticated = ok;
        if (!ok)
            return;
        mPlayerAlias = alias;
        authenticationChanged();
        loadAchievementsIntoDictionary();
        // Reports made before the player was known go out now.
        for (auto& [identifier, achievement] : mAchievementsDictionary)
        {
            // Entries taken from the service are marked as reported when loaded, so this picks out
            // the ones changed locally.
            if (!achievement->reported)
                send(achievement.get());
        }
    });
}

void GameCenterManager::authenticationChanged()
{
    if (mGameCenterAvailable)
        mIsPlayerAuthenticated = mService->isAuthenticated();
}

void GameCenterManager::loadAchievementsIntoDictionary()
{
    if (!mGameCenterAvailable)
        return;
    std::weak_ptr<bool> alive = mAlive;
    mService->loadAchievements([this, alive](bool ok, const Kestovar::Host::GameCentre::Achievements& loaded) {
        if (alive.expired() || !ok)
            return;
        for (const auto& [identifier, percent] : loaded)
        {
            // A local entry wins over the loaded one, so progress still waiting to be sent is not
            // overwritten.
            if (mAchievementsDictionary.count(identifier) != 0)
                continue;
            auto achievement = std::make_unique<GKAchievement>();
            achievement->identifier = identifier;
            achievement->percentComplete = percent;
            achievement->reported = true;
            mAchievementsDictionary.emplace(identifier, std::move(achievement));
        }
    });
}

GKAchievement* GameCenterManager::getAchievementForIdentifier(const std::string& identifier)
{
    if (!mGameCenterAvailable)
        return nullptr;
    auto found = mAchievementsDictionary.find(identifier);
    if (found != mAchievementsDictionary.end())
        return found->second.get();
    auto achievement = std::make_unique<GKAchievement>();
    achievement->identifier = identifier;
    GKAchievement* raw = achievement.get();
    mAchievementsDictionary.emplace(identifier, std::move(achievement));
    // The dictionary keeps ownership; the pointer is good until resetAchievements() clears it.
    return raw;
}

void GameCenterManager::send(GKAchievement* achievement)
{
    // Marked when handed over, without waiting for the service's answer. Callers have already
    // checked that the service is available.
    achievement->reported = true;
    mService->reportAchievement(achievement->identifier, achievement->percentComplete, {});
}

void GameCenterManager::reportAchievement(GKAchievement* achievement, float percentComplete)
{
    if (!mGameCenterAvailable || !achievement)
        return;
    // Stored even without a login; the unreported mark makes authenticateLocalPlayer() send it
    // later.
    achievement->percentComplete = static_cast<double>(percentComplete);
    achievement->reported = false;
    if (mIsPlayerAuthenticated)
        send(achievement);
}

void GameCenterManager::resetAchievements()
{
    if (!mGameCenterAvailable)
        return;
    // Destroys the entries, so pointers from getAchievementForIdentifier() must be fetched again
    // after a reset.
    mAchievementsDictionary.clear();
    mService->resetAchievements([](bool ok) {
        if (ok)
            Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug, "Achievements Reset!\n");
    });
}

std::string GameCenterManager::getPlayerAliasUTF8String() const
{
    // Empty until a login has succeeded, and empty again if a later one fails, even though the old
    // alias is still stored.
    return mGameCenterAvailable && mIsPlayerAuthenticated ? mPlayerAlias : std::string();
}

} // namespace Ondrel
