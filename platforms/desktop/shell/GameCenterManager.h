#pragma once

// The shell's client of the game centre: authenticates the local player,
// keeps achievement objects by identifier and reports completion
// percentages. An achievement reported before the player is authenticated is
// kept in the cache and sent once authentication succeeds, so no report is
// lost to the order of start-up.

#include "host/GameCentre.h"

#include <map>
#include <memory>
#include <string>

namespace Ondrel
{

struct GKAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool reported = false; // the service has this percentage
};

class GameCenterManager
{
public:
    // Null: the service does not exist on this device.
    explicit GameCenterManager(Kestovar::Host::GameCentre* service);

    static bool gameCenterAvailable(const Kestovar::Host::GameCentre* service);

    void authenticateLocalPlayer();
    void authenticationChanged();
    void loadAchievementsIntoDictionary();
    // Null when the service is missing; otherwise the cached object, made
    // (at 0 %) when there is none.
    GKAchievement* getAchievementForIdentifier(const std::string& identifier);
    void reportAchievement(GKAchievement* achievement, float percentComplete);
    void resetAchievements();
    std::string getPlayerAliasUTF8String() const;

    bool IsPlayerAuthenticated() const { return mIsPlayerAuthenticated; }
    const std::map<std::string, std::unique_ptr<GKAchievement>>& achievements() const
    {
        return mAchievementsDictionary;
    }

private:
    void send(GKAchievement* achievement);

    Kestovar::Host::GameCentre* mService;
    bool mGameCenterAvailable;
    bool mIsPlayerAuthenticated = false;
    std::string mPlayerAlias;
    std::map<std::string, std::unique_ptr<GKAchievement>> mAchievementsDictionary;
    // Answers can arrive after this manager is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Ondrel
