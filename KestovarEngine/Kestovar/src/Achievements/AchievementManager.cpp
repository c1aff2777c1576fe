/*
 * Loads achievement rows from a database table and keeps the entries in memory in step with it as
 * progress changes. Loading records the database key and table name and indexes the entries by
 * identifier; later percentage writes go to that recorded table, so a load has to come first. A
 * report writes the database, then updates the entry, broadcasts a message and may invoke the
 * notification callback. A reset uses the same write path, and stored progress can also be
 * broadcast again in bulk.
 */
#include "Achievements/AchievementManager.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

#include "Achievements/Message_AchievementUnlocked.h"
#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "Messages/BroadcastManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

// Indexed by the Field values below, so both lists must keep the same order.
const char* const AchievementManager::AchievementDBFieldNames[10] = {
    "ID",     "Hidden",          "PreEarnedDescription", "EarnedDescription",   "Image",
    "Points", "PercentComplete", "SortingGroup",         "FacebookDescription", "GameCenterID"};

namespace
{

enum Field
{
    kID,
    kHidden,
    kPreEarnedDescription,
    kEarnedDescription,
    kImage,
    kPoints,
    kPercentComplete,
    kSortingGroup,
    kFacebookDescription,
    kGameCenterID
};

const char* field(Field f)
{
    return AchievementManager::AchievementDBFieldNames[f];
}

} // namespace

AchievementManager* AchievementManager::getInstancePtr()
{
    static std::unique_ptr<AchievementManager> instance(new AchievementManager());
    return instance.get();
}

AchievementManager::AchievementManager() : mNotificationDuration(3.0f), mDatabaseKey(0) {}

void AchievementManager::loadAchievements(std::string table)
{
    loadAchievements(DatabaseManager::MAIN_GAME_DATABASE_KEY, table);
}

void AchievementManager::loadAchievements(int databaseKey, std::string table)
{
    mDatabaseKey = databaseKey;
    mTableName = table;

    // This order fixes the indexes read in the loop below and differs from Field:
    // FacebookDescription is result column 4, although kFacebookDescription is 8. Inserting a
    // column here shifts the index of those after it.
    const Field columns[] = {
        kID,    kHidden, kPreEarnedDescription, kEarnedDescription, kFacebookDescription, kGameCenterID,
        kImage, kPoints, kPercentComplete};
    std::string select;
    for (Field f : columns)
    {
        select += (select.empty() ? "" : ", ") + std::string(field(f));
    }
    // SortingGroup only decides the order in which entries are stored; its value is not kept.
    DatabaseIterator it(databaseKey, select, table, "", std::string(field(kSortingGroup)) + " ASC");
    if (!it.hasStatement())
    {
        Logger::printf("Kestovar", Logger::Error, "achievements: cannot read table %s of database %d\n", table.c_str(),
                       databaseKey);
        return;
    }
    while (it.next())
    {
        Achievement achievement;
        achievement.identifier = it.getStringAtIndex(0);
        achievement.hidden = it.getBoolAtIndex(1);
        achievement.preEarnedDescription = it.getStringAtIndex(2);
        achievement.earnedDescription = it.getStringAtIndex(3);
        achievement.facebookDescription = it.getStringAtIndex(4);
        achievement.gameCenterID = it.getStringAtIndex(5);
        // The prefix is joined in at load time, so a later change of mImagePath does not reach
        // entries already loaded.
        achievement.imagePath = mImagePath + it.getStringAtIndex(6);
        achievement.points = it.getIntAtIndex(7);
        achievement.percentComplete = it.getFloatAtIndex(8);
        mAchievements.push_back(achievement);
        // The map points at the stored element, not a copy, so elements must keep their address
        // while further rows are added. If an identifier repeats, the last row read is the one
        // found by lookups.
        mAchievementsByID[achievement.identifier] = &mAchievements.back();
    }
}

// Returns true only when a row was really updated. The text step turns 0.1f into "0.10000000" and
// so stores 0.1, not the float's longer expansion.
bool AchievementManager::_setDBPercentComplete(std::string identifier, float percent)
{
    // The stored number is the one the fixed-point text of the percentage
    // reads as, so every platform writes the same value.
    const double value = std::strtod(StringHelper::floatToStr(percent).c_str(), nullptr);
    const bool ran =
        DatabaseManager::updateEntry(mDatabaseKey, mTableName, std::string(field(kPercentComplete)) + " = ?",
                                     std::string(field(kID)) + " = ?", SQLParams{value, identifier});
    sqlite3* db = DatabaseManager::getConnection(mDatabaseKey);
    // An update that matches no row still runs without error, so the change count is checked too.
    // It belongs to the connection's latest completed write, so no other write may come between.
    if (!ran || !db || sqlite3_changes(db) == 0)
    {
        Logger::printf("Kestovar", Logger::Error, "achievement %s: percentage not written to %s\n", identifier.c_str(),
                       mTableName.c_str());
        return false;
    }
    return true;
}

// Returns false for an unknown identifier, an unchanged percentage or a failed write, with nothing
// announced. A lower percentage than the current one is accepted like a higher one.
bool AchievementManager::reportAchievement(std::string identifier, float percent, bool showNotification)
{
    std::map<std::string, Achievement*>::iterator it = mAchievementsByID.find(identifier);
    if (it == mAchievementsByID.end())
    {
        return false;
    }
    Achievement* achievement = it->second;
    if (achievement->percentComplete == percent)
    {
        return false;
    }
    // Progress that did not reach the database would be lost at the next
    // start: it is neither kept nor announced.
    if (!_setDBPercentComplete(identifier, percent))
    {
        return false;
    }
    achievement->percentComplete = percent;

    // Sent for any accepted change, not just at 100, so receivers have to look at the percentage.
    Message_AchievementUnlocked message(identifier, achievement->gameCenterID, percent);
    BroadcastManager::getInstancePtr()->messageTx(message);

    if (mNotificationCallback && showNotification)
    {
        AchievementNotificationParameters notification;
        notification.text =
            TextManager::getString("ACHIEVEMENT_UNLOCKED_PREFIX") + " " + TextManager::getString(identifier);
        notification.displayTime = mNotificationDuration;
        // The parameters live on this stack frame, so the callback must not keep the pointer after
        // it returns.
        mNotificationCallback->invoke(&notification);
    }

    mCompletedToPublish.push_back(achievement);
    return true;
}

void AchievementManager::resetAchievementProgress()
{
    for (auto& entry : mAchievementsByID)
    {
        // An entry whose write fails keeps its old percentage, so memory still agrees with the
        // database. No message is sent for a reset.
        if (_setDBPercentComplete(entry.first, 0.0f))
        {
            entry.second->percentComplete = 0.0f;
        }
    }
}

void AchievementManager::sendAchievementsToPlatform()
{
    for (const auto& entry : mAchievementsByID)
    {
        const Achievement* achievement = entry.second;
        // Entries without progress are skipped; the others are sent in identifier order, with
        // nothing written to the database.
        if (achievement->percentComplete > 0.0f)
        {
            Message_AchievementUnlocked message(achievement->identifier, achievement->gameCenterID,
                                                achievement->percentComplete);
            BroadcastManager::getInstancePtr()->messageTx(message);
        }
    }
}

void AchievementManager::clearCompletedAchievementsToPublishToFacebook()
{
    mCompletedToPublish.clear();
}

} // namespace Kestovar
