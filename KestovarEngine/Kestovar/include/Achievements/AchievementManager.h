#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

namespace Kestovar
{

struct Achievement
{
    // The "ID" column, also the text key of the achievement's display name.
    std::string identifier;
    std::string preEarnedDescription;
    std::string earnedDescription;
    std::string facebookDescription;
    // The manager's image folder followed by the "Image" column.
    std::string imagePath;
    // The identifier used by the platform's achievement service.
    std::string gameCenterID;
    float percentComplete = 0.0f;
    int points = 0;
    bool hidden = false;
};

// Handed to the notification callback when a report asks for one.
struct AchievementNotificationParameters
{
    std::string text;
    float displayTime;
};

// Achievement progress kept in a table of a player database, reported to the
// platform through Message_AchievementUnlocked. A change is kept, announced
// and queued for publishing only once it has been written to the database.
class AchievementManager
{
public:
    static const char* const AchievementDBFieldNames[10];

    // The process-wide manager, created on first use.
    static AchievementManager* getInstancePtr();

    // A manager of its own (the games use getInstancePtr()).
    AchievementManager();

    void loadAchievements(std::string table);
    // Appends one achievement per row, in "SortingGroup" order; an identifier
    // loaded again maps to its newest row. Nothing loaded before is removed.
    void loadAchievements(int databaseKey, std::string table);

    // False for an identifier that was not loaded, an unchanged percentage, or
    // a percentage that could not be written to the database.
    bool reportAchievement(std::string identifier, float percent, bool showNotification);
    // UPDATE table SET PercentComplete = percent WHERE ID = identifier; true
    // when the achievement's row was written.
    bool _setDBPercentComplete(std::string identifier, float percent);
    // Every known achievement back to 0 (in memory where the database write
    // succeeded), without messages.
    void resetAchievementProgress();
    // Broadcasts every achievement above 0 percent, in identifier order.
    void sendAchievementsToPlatform();
    void clearCompletedAchievementsToPublishToFacebook();

    const std::deque<Achievement>& getAchievements() const { return mAchievements; }
    const std::map<std::string, Achievement*>& getAchievementsByID() const { return mAchievementsByID; }
    const std::vector<Achievement*>& getCompletedToPublish() const { return mCompletedToPublish; }
    int getDatabaseKey() const { return mDatabaseKey; }
    const std::string& getTableName() const { return mTableName; }

    // Set by the games: the image folder (before loading), the notification
    // callback (invoked with AchievementNotificationParameters).
    std::string mImagePath;
    float mNotificationDuration;
    SharedPtr<Callback> mNotificationCallback;

private:
    std::map<std::string, Achievement*> mAchievementsByID;
    // A deque keeps the addresses that the map and the publish list hold.
    std::deque<Achievement> mAchievements;
    int mDatabaseKey;
    std::string mTableName;
    std::vector<Achievement*> mCompletedToPublish;
};

} // namespace Kestovar
