/*
 * Lets a test earn achievements against its own database and see which were reported. The SQL
 * pieces here build the table that openAchievements() then loads under the main game's key.
 */
#include "support/engine/AchievementFixtures.h"

#include "Achievements/AchievementManager.h"
#include "Achievements/Message_AchievementUnlocked.h"
#include "Database/DatabaseManager.h"
#include "Messages/Message.h"

namespace Kestovar::Testing
{

bool AchievementListener::messageRx(const Message& message)
{
    if (message.mId == Message_AchievementUnlocked::kMessageId)
    {
        reported.push_back(message.mProperties[Message_AchievementUnlocked::kPropAchievementIdentifier].asString());
    }
    // Messages with other ids also get true, though nothing is kept of them.
    return true;
}

const char* const kAchievementsTable =
    "CREATE TABLE Achievements (ID TEXT PRIMARY KEY, Hidden INTEGER, PreEarnedDescription TEXT,"
    " EarnedDescription TEXT, Image TEXT, Points INTEGER, PercentComplete REAL, SortingGroup INTEGER,"
    " FacebookDescription TEXT, GameCenterID TEXT);";

std::string achievementRow(const std::string& id, int group)
{
    // The id goes into the SQL unescaped, so it must hold no single quote, and as the primary key
    // it must differ between rows.
    return "INSERT INTO Achievements VALUES ('" + id + "', 0, '', '', '', 10, 0, " + std::to_string(group) +
           ", '', '');";
}

bool AchievementDatabase::openAchievements()
{
    if (!DatabaseManager::openDatabase(mDb.path(), kKey))
    {
        return false;
    }
    AchievementManager::getInstancePtr()->loadAchievements(kKey, "Achievements");
    return true;
}

void AchievementDatabase::closeAchievements()
{
    // Progress is reset while the database is still open under its key.
    AchievementManager::getInstancePtr()->resetAchievementProgress();
    DatabaseManager::closeDatabase(kKey);
}

} // namespace Kestovar::Testing
