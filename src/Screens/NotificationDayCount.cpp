// The overlay's count of consecutive days of play, kept in two rows of the
// player database's PlayerData table, and the achievement of the tenth day.

#include "Achievements/AchievementManager.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const char* const kTable = PlayerDatabase::PLAYER_DATA;
const char* const kValue = "EventValue";
const char* const kWhereName = "EventName=?";
const char* const kDateLastPlayed = "DateLastPlayed";
const char* const kConsecutiveDays = "ConsecutiveDaysPlayed";
// The counter holds day changes in a row: nine of them make ten days.
constexpr int DAY_CHANGES_FOR_ACHIEVEMENT = 9;

} // namespace

void NotificationSingleton::_handle10DaysAchievement()
{
    const long now = mClock();
    if (now - sLastConsecutiveDayCheck < SECONDS_PER_DAY)
    {
        return;
    }
    const long today = now / SECONDS_PER_DAY;
    // Looked at once a day, whatever the rows say: the next look is at the
    // start of the next day, not at every frame of this one.
    sLastConsecutiveDayCheck = today * SECONDS_PER_DAY;

    const int key = PlayerDatabase::KEY;
    long lastDay = 0;
    {
        DatabaseIterator lastPlayed(key, kValue, kTable, kWhereName, SQLParams{kDateLastPlayed});
        if (!lastPlayed.next())
        {
            return;
        }
        lastDay = lastPlayed.getLongAtIndex(0);
    }
    const int gap = static_cast<int>(today - lastDay);
    if (gap < 1)
    {
        return;
    }
    // Both rows change together or not at all.
    PlayerDatabase::Transaction transaction;
    if (gap == 1)
    {
        DatabaseManager::incrementValue(key, kTable, kValue, kWhereName, SQLParams{kConsecutiveDays});
        int days = 0;
        {
            DatabaseIterator row(key, kValue, kTable, kWhereName, SQLParams{kConsecutiveDays});
            days = row.next() ? row.getIntAtIndex(0) : 0;
        }
        if (days >= DAY_CHANGES_FOR_ACHIEVEMENT)
        {
            AchievementManager::getInstancePtr()->reportAchievement("ACH_10_DAYS", 100.0f, true);
        }
    }
    else
    {
        DatabaseManager::updateEntry(key, kTable, "EventValue=0", kWhereName, SQLParams{kConsecutiveDays});
    }
    DatabaseManager::updateEntry(key, kTable, "EventValue=?", kWhereName,
                                 SQLParams{static_cast<long long>(today), kDateLastPlayed});
}

} // namespace Ondrel
