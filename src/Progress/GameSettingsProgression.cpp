// What the player may play next and what a result is worth: unlocking the
// next level and packs, star and level counts, the furthest level, scores.
//
// Rows are walked in ID order, the table's own order.

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>

namespace Ondrel
{

using Kestovar::DatabaseIterator;
using Kestovar::DatabaseManager;
using Kestovar::SQLParams;
using Kestovar::StringHelper;

namespace
{

// The level condition of a storyline's counted levels: not ignored, in one
// of the storyline's packs other than type 1 (with negative IDs only when
// asked). False when the storyline has no such pack: then nothing counts.
bool countedLevelCondition(int storyline, bool withNegativeIds, std::string& condition, SQLParams& params)
{
    // Only the packs' IDs are limited here; the IDs of the levels themselves play no part in the
    // condition.
    auto packs = PlayerDatabase::rows(
        withNegativeIds ? "SELECT PackName, PackType FROM LevelPackInfo WHERE Storyline=?"
                        : "SELECT PackName, PackType FROM LevelPackInfo WHERE Storyline=? AND ID >= 0",
        {storyline});
    condition = "IgnoreInStarCount = 0";
    params.clear();
    while (packs.next())
    {
        if (packs.getIntAtIndex(1) == 1)
        {
            continue;
        }
        // An empty parameter list marks the first pack, which opens the bracket. Packs A and B
        // give "IgnoreInStarCount = 0 AND (PackName = ? OR PackName = ?)" with the parameters A,
        // B. Without the bracket, the OR would let ignored levels of B through.
        condition += params.empty() ? " AND (PackName = ?" : " OR PackName = ?";
        params.push_back(packs.getStringAtIndex(0));
    }
    // Without a pack the condition would hold no pack clause and would match levels of every
    // storyline, so callers must stop on false.
    if (params.empty())
    {
        return false;
    }
    condition += ")";
    return true;
}

// The row after the current level among the current pack's rows.
struct NextRow
{
    // Counts all rows of the pack, not just those up to the next level, so callers can tell
    // whether the current index lies inside the pack.
    int rows = 0;
    bool exists = false;
    std::string name;
    int type = 0;
    bool unlocked = false;
    bool available = true;
    bool isBonus = false;
};

// When there is no following row the defaults stay in place, and only exists tells that the other
// fields hold no real data.
NextRow nextRow()
{
    auto it = PlayerDatabase::rows(
        "SELECT Name, Type, Unlocked, Available, IsBonus FROM LevelInfo WHERE PackName=? ORDER BY ID",
        {GameSettings::currentLevelPackName});
    NextRow next;
    while (it.next())
    {
        // The index counts from zero in ID order: at index 2 the row reached with rows at 3, the
        // fourth, is the next one. The loop goes on afterwards to finish the count.
        if (next.rows == GameSettings::currentLevelIndex + 1)
        {
            next.exists = true;
            next.name = it.getStringAtIndex(0);
            next.type = it.getIntAtIndex(1);
            next.unlocked = it.getBoolAtIndex(2);
            next.available = it.getBoolAtIndex(3);
            next.isBonus = it.getBoolAtIndex(4);
        }
        ++next.rows;
    }
    return next;
}

} // namespace

// Returns time bonus, star score, overflow score and total, in that order. Time 50 against par 60
// with 3 stars and overflow 4 gives 100, 300, 40 and 440. Being slower than par costs nothing: the
// bonus stops at 0.
std::vector<int> GameSettings::calculateScores(int time, int parTime, int stars, int overflow)
{
    const int timeBonus = parTime - time >= 0 ? (parTime - time) * 10 : 0;
    const int starScore = stars * 100;
    const int overflowScore = overflow * 10;
    return {timeBonus, starScore, overflowScore, timeBonus + starScore + overflowScore};
}

// Sums Stars over the same levels that getTotalStarCount counts, packs with negative IDs included,
// so the two numbers can be set against each other.
int GameSettings::getStarCount(StorylineType storyline)
{
    std::string condition;
    SQLParams params;
    if (!countedLevelCondition(storyline, true, condition, params))
    {
        return 0;
    }
    return DatabaseManager::sumColAsInt(PlayerDatabase::KEY, "Stars", PlayerDatabase::LEVEL_INFO, condition, params);
}

int GameSettings::getStarCount()
{
    return getStarCount(currentStoryline);
}

int GameSettings::getTotalLevelCount(StorylineType storyline, bool withNegativeIds)
{
    std::string condition;
    SQLParams params;
    if (!countedLevelCondition(storyline, withNegativeIds, condition, params))
    {
        return 0;
    }
    return DatabaseManager::numResults(PlayerDatabase::KEY, "ID", PlayerDatabase::LEVEL_INFO, condition, params);
}

// A mystery level is worth one star, any other three: 20 counted levels make 20 or 60.
int GameSettings::getTotalStarCount(StorylineType storyline)
{
    return getTotalLevelCount(storyline, true) * (storyline == OndrelConstants::ST_MYSTERY ? 1 : 3);
}

bool GameSettings::packContainsLevels(const std::string& packName)
{
    return PlayerDatabase::hasRow("SELECT ID FROM LevelInfo WHERE PackName=?", {packName});
}

bool GameSettings::onLastLevelInPack()
{
    if (currentLevelPackName.empty())
    {
        return false;
    }
    // Bonus levels are left out of the count. With 10 ordinary levels, index 9 is the last one,
    // whether or not bonus levels exist.
    return DatabaseManager::numResults(PlayerDatabase::KEY, "PackName", PlayerDatabase::LEVEL_INFO,
                                       "PackName = ? AND IsBonus=0", {currentLevelPackName}) == currentLevelIndex + 1;
}

bool GameSettings::nextLevelUnlockable()
{
    if (currentLevelIsBonus)
    {
        return false;
    }
    const NextRow next = nextRow();
    if (currentLevelIndex >= next.rows)
    {
        return false;
    }
    // A row that is already open needs no further test, whatever its type.
    if (next.unlocked)
    {
        return true;
    }
    // Type 1 can be opened only while available; type 2 and bonus levels cannot be opened by
    // playing on.
    return !((next.type == 1 && !next.available) || next.type == 2 || next.isBonus);
}

bool GameSettings::unlockNextLevel()
{
    if (currentLevelIsBonus)
    {
        return false;
    }
    const NextRow next = nextRow();
    // The last level has no next one to open.
    if (currentLevelIndex >= next.rows || !next.exists || next.type == 2 || next.isBonus ||
        (next.type == 1 && !next.available))
    {
        return false;
    }
    // The name alone is not enough to pick the row, so the pack is matched too. The result tells
    // whether the update reached a row.
    PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE PackName = ? AND Name = ?",
                            {currentLevelPackName, next.name});
    return PlayerDatabase::changedRows() > 0;
}

// Only asks and changes nothing. The bonus stars are added to the stored ones, so 45 stars with 5
// bonus stars reach a pack that needs 50. The lowest ID within reach wins, and packId is left
// untouched on false.
bool GameSettings::canUnlockNextLevelPack(int& packId, int bonusStars)
{
    const int stars = getStarCount(currentStoryline);
    auto it = PlayerDatabase::rows("SELECT StarsRequired, PackName, Unlocked, ID FROM LevelPackInfo"
                                   " WHERE PackType = 0 AND Storyline = ? AND ID >= 0 ORDER BY ID",
                                   {static_cast<int>(currentStoryline)});
    while (it.next())
    {
        if (!it.getBoolAtIndex(2) && it.getIntAtIndex(0) <= bonusStars + stars)
        {
            packId = it.getIntAtIndex(3);
            return true;
        }
    }
    return false;
}

bool GameSettings::unlockNextLevelPack(int& packPosition)
{
    const int stars = getStarCount(currentStoryline);
    struct Pack
    {
        int starsRequired;
        std::string name;
        bool unlocked;
        int type;
    };
    // The rows are copied first, so the query is finished before the updates to the same table
    // begin.
    std::vector<Pack> packs;
    {
        auto it = PlayerDatabase::rows("SELECT StarsRequired, PackName, Unlocked, PackType FROM LevelPackInfo"
                                       " WHERE ID >= 0 AND Storyline = ? ORDER BY ID",
                                       {static_cast<int>(currentStoryline)});
        while (it.next())
        {
            packs.push_back({it.getIntAtIndex(0), it.getStringAtIndex(1), it.getBoolAtIndex(2), it.getIntAtIndex(3)});
        }
    }

    // Every pack within reach opens in one step.
    PlayerDatabase::Transaction transaction;
    int position = 0;
    bool unlocked = false;
    for (const Pack& pack : packs)
    {
        // Packs that are already open or of another type are not opened here, but they still take
        // up a position.
        if (pack.unlocked || (pack.type != 0 && pack.type != 3))
        {
            ++position;
            continue;
        }
        // A locked pack without levels stays locked and takes no position: after one open pack and
        // one such empty pack, the next pack has position 1.
        if (!packContainsLevels(pack.name))
        {
            Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Warn, "Trying to unlock a pack without any levels!\n");
            continue;
        }
        // The walk goes on past a pack that is out of reach, so a later one with a lower
        // requirement can still open.
        if (pack.starsRequired > stars)
        {
            ++position;
            continue;
        }
        PlayerDatabase::execute("UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName = ? AND Storyline = ?",
                                {pack.name, static_cast<int>(currentStoryline)});
        // Overwritten by each pack that opens, so the caller gets the last one; it is untouched
        // when none opens.
        packPosition = position;
        unlocked = true;
        ++position;
    }
    return unlocked;
}

// The position counts from 1, which leaves 0 for a pack with nothing finished. Gaps do not matter:
// finish counts of 2, 0, 1, 0 give 3.
int GameSettings::getFurthestLevelIndexInPack(const std::string& packName)
{
    auto it = PlayerDatabase::rows("SELECT TimesFinished FROM LevelInfo WHERE PackName=? ORDER BY ID", {packName});
    int position = 0;
    int furthest = 0;
    while (it.next())
    {
        ++position;
        if (it.getIntAtIndex(0) != 0)
        {
            furthest = position;
        }
    }
    return furthest;
}

// The packs come latest first, and the first played one with a finished level decides. A pack that
// was played but has no finished level falls through to the one before it.
std::string GameSettings::getFurthestLevelInStoryline(StorylineType storyline)
{
    std::vector<std::pair<std::string, bool>> packs;
    {
        auto it = PlayerDatabase::rows("SELECT PackName,HasPlayed FROM LevelPackInfo"
                                       " WHERE Storyline=? AND (PackType=0 OR PackType=3) AND ID>0 ORDER BY ID DESC",
                                       {static_cast<int>(storyline)});
        while (it.next())
        {
            packs.emplace_back(it.getStringAtIndex(0), it.getBoolAtIndex(1));
        }
    }
    const int count = static_cast<int>(packs.size());
    for (int i = 0; i < count; ++i)
    {
        if (!packs[i].second)
        {
            continue;
        }
        const int level = getFurthestLevelIndexInPack(packs[i].first);
        if (level != 0)
        {
            // Turns the descending index back into a position from 1: of 4 packs, i = 1 is pack 3,
            // so its fifth level gives "3_5".
            return StringHelper::intToStr(count - (i + 1) + 1) + "_" + StringHelper::intToStr(level);
        }
    }
    return "0_0";
}

} // namespace Ondrel
