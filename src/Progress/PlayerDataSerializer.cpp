// The record maps, level keys, and the merge of the database into the maps.

#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDataSerializerMerge.h"
#include "Progress/PlayerDatabase.h"

#include <algorithm>
#include <cstdio>

namespace Ondrel
{

// Being static, the maps keep their records between merges, so a database merge adds to whatever
// an earlier cloud merge left, and the other way round.
std::map<std::string, PlayerDataSerializer::LevelPackInfo> PlayerDataSerializer::mLevelPackInfo;
std::map<std::string, PlayerDataSerializer::LevelInfo> PlayerDataSerializer::mLevelInfo;
std::map<std::string, PlayerDataSerializer::AchievementInfo> PlayerDataSerializer::mAchievementInfo;
std::map<unsigned int, PlayerDataSerializer::CollectibleInfo> PlayerDataSerializer::mCollectibleInfo;
std::map<unsigned int, PlayerDataSerializer::VexleyChallengeInfo> PlayerDataSerializer::mVexleyChallengeInfo;
std::map<unsigned int, PlayerDataSerializer::CollectibleInfo> PlayerDataSerializer::mVexleyFoodInfo;

bool PlayerDataSerializer::LevelInfo::merge(uint8_t otherStars, uint8_t otherUnlocked, uint32_t otherTimesFinished,
                                            uint32_t otherBestScore, int32_t otherCollectibleFound)
{
    bool changed = false;
    // The comparisons are strict, so merging an equal record reports no change and merging the
    // same data twice does no harm.
    if (stars < otherStars)
    {
        stars = otherStars;
        changed = true;
    }
    // Only a value of exactly 1 raises the flag, and nothing here lowers it.
    if (otherUnlocked == 1 && unlocked == 0)
    {
        unlocked = 1;
        changed = true;
    }
    if (timesFinished < otherTimesFinished)
    {
        timesFinished = otherTimesFinished;
        changed = true;
    }
    if (bestScore < otherBestScore)
    {
        bestScore = otherBestScore;
        changed = true;
    }
    // A negative id means nothing found and never replaces a find. Stored -1 with 7 gives 7,
    // stored 5 with 3 gives 3, and stored 3 with -1 stays 3.
    if (otherCollectibleFound >= 0 && (collectibleFound < 0 || otherCollectibleFound < collectibleFound))
    {
        collectibleFound = otherCollectibleFound;
        changed = true;
    }
    return changed;
}

int PlayerDataSerializer::getStorylineForPack(const std::string& packName)
{
    // This start value is the answer for an unknown pack, as a query without a row does not set
    // it.
    int storyline = -1;
    PlayerDatabase::firstInt("SELECT Storyline FROM LevelPackInfo WHERE PackName=?", {packName}, storyline);
    return storyline;
}

// An unknown storyline of -1 also gives the plain name, so a level whose pack is missing is filed
// with the ordinary ones.
std::string PlayerDataSerializer::levelAndStorylineToKey(const std::string& levelName, int storyline)
{
    return storyline == OndrelConstants::ST_MYSTERY ? MYSTERY_KEY_PREFIX + levelName : levelName;
}

std::string PlayerDataSerializer::decodeLevelAndStorylineBitmaskFromKey(const std::string& levelKey, int& mask)
{
    // At least one character must follow the three of the prefix, so a bare "_m_" is taken as an
    // ordinary name. "_m_LN_VOLCANO" gives LN_VOLCANO with mask 16.
    if (levelKey.size() >= 4 && levelKey.compare(0, 3, MYSTERY_KEY_PREFIX) == 0)
    {
        mask = MASK_MYSTERY;
        return levelKey.substr(3);
    }
    mask = MASK_OTHER;
    return levelKey;
}

// Empties only the maps; the database keeps its rows, and initAndMergeLocalInfo can fill the maps
// from them again.
void PlayerDataSerializer::resetAll()
{
    mLevelPackInfo.clear();
    mLevelInfo.clear();
    mAchievementInfo.clear();
    mCollectibleInfo.clear();
    mVexleyChallengeInfo.clear();
    mVexleyFoodInfo.clear();
}

// The single merges report whether they changed a record, but those results are dropped here.
bool PlayerDataSerializer::initAndMergeLocalInfo()
{
    initAndMergeLocalLevelPackInfo();
    initAndMergeLocalLevelInfo();
    initAndMergeLocalAchievementInfo();
    initAndMergeLocalCollectibleInfo();
    initAndMergeLocalVexleyChallengeInfo();
    initAndMergeLocalVexleyFoodInfo();
    return true;
}

bool PlayerDataSerializer::initAndMergeLocalLevelPackInfo()
{
    auto it = PlayerDatabase::rows("SELECT PackName,Unlocked,HasPlayed FROM LevelPackInfo", {});
    bool changed = false;
    while (it.next())
    {
        LevelPackInfo row;
        row.unlocked = it.getBoolAtIndex(1) ? 1 : 0;
        row.played = it.getBoolAtIndex(2) ? 1 : 0;
        // The merge call must run for each row. Written as changed || mergeInto(...), it would be
        // skipped for all rows after the first change.
        changed |= SerializerMerge::mergeInto(mLevelPackInfo, it.getStringAtIndex(0), row);
    }
    return changed;
}

bool PlayerDataSerializer::initAndMergeLocalLevelInfo()
{
    struct Row
    {
        std::string name;
        std::string pack;
        LevelInfo info;
    };
    // The rows are gathered in full and the query is closed first, because getStorylineForPack
    // below runs a query of its own for each row.
    std::vector<Row> rows;
    {
        auto it = PlayerDatabase::rows(
            "SELECT Name,Stars,Unlocked,TimesFinished,BestScore,CollectibleFound,PackName FROM LevelInfo", {});
        while (it.next())
        {
            Row row;
            row.name = it.getStringAtIndex(0);
            // Limits the value before it is narrowed: 300 becomes 255, where a bare cast would
            // wrap it to 44.
            row.info.stars = static_cast<uint8_t>(std::clamp(it.getIntAtIndex(1), 0, 255));
            row.info.unlocked = it.getBoolAtIndex(2) ? 1 : 0;
            // A negative count cast to unsigned would turn into a huge number and win every later
            // merge, so it is raised to 0. The score below is treated the same way.
            row.info.timesFinished = static_cast<uint32_t>(std::max<long>(0, it.getLongAtIndex(3)));
            row.info.bestScore = static_cast<uint32_t>(std::max<long>(0, it.getLongAtIndex(4)));
            // Any negative id is brought to -1, the one value that stands for nothing found.
            row.info.collectibleFound = std::max(-1, it.getIntAtIndex(5));
            row.pack = it.getStringAtIndex(6);
            rows.push_back(std::move(row));
        }
    }
    bool changed = false;
    for (const Row& row : rows)
    {
        // The loading screen has a level row too, but it is kept out of the map and so out of the
        // cloud text.
        if (row.name == "LN_LOADING_SCREEN")
        {
            continue;
        }
        // The key tells only mystery from the rest. Rows of one name in two ordinary packs
        // therefore share a record, which keeps the better value of each field.
        const std::string key = levelAndStorylineToKey(row.name, getStorylineForPack(row.pack));
        changed |= SerializerMerge::mergeInto(mLevelInfo, key, row.info);
    }
    return changed;
}

bool PlayerDataSerializer::initAndMergeLocalAchievementInfo()
{
    auto it = PlayerDatabase::rows("SELECT ID,PercentComplete FROM Achievements", {});
    bool changed = false;
    while (it.next())
    {
        AchievementInfo row;
        // The percentage is read as text and scaled to a byte, where 102 stands for 40 percent and
        // 255 for 100.
        row.percent = SerializerMerge::percentToByte(it.getStringAtIndex(1));
        changed |= SerializerMerge::mergeInto(mAchievementInfo, it.getStringAtIndex(0), row);
    }
    return changed;
}

namespace
{

// Collectible and food rows: ID, Unlocked, HasViewed.
bool mergeCollectibleRows(const char* sql, std::map<unsigned int, PlayerDataSerializer::CollectibleInfo>& map)
{
    // Columns are read by position, so a query that selects them in another order would swap the
    // two flags.
    auto it = PlayerDatabase::rows(sql, {});
    bool changed = false;
    while (it.next())
    {
        PlayerDataSerializer::CollectibleInfo row;
        row.unlocked = it.getBoolAtIndex(1) ? 1 : 0;
        row.viewed = it.getBoolAtIndex(2) ? 1 : 0;
        // The database's signed ID becomes an unsigned map key; the same cast is used for the
        // challenges.
        changed |= SerializerMerge::mergeInto(map, static_cast<unsigned int>(it.getIntAtIndex(0)), row);
    }
    return changed;
}

} // namespace

bool PlayerDataSerializer::initAndMergeLocalCollectibleInfo()
{
    return mergeCollectibleRows("SELECT ID,Unlocked,HasViewed FROM CollectibleInfo", mCollectibleInfo);
}

bool PlayerDataSerializer::initAndMergeLocalVexleyChallengeInfo()
{
    auto it = PlayerDatabase::rows("SELECT ID,Completed FROM VexleyChallengeInfo", {});
    bool changed = false;
    while (it.next())
    {
        VexleyChallengeInfo row;
        row.completed = it.getBoolAtIndex(1) ? 1 : 0;
        changed |=
            SerializerMerge::mergeInto(mVexleyChallengeInfo, static_cast<unsigned int>(it.getIntAtIndex(0)), row);
    }
    return changed;
}

bool PlayerDataSerializer::initAndMergeLocalVexleyFoodInfo()
{
    // Food shares the collectibles' record type and code but has its own map, so equal IDs in the
    // two tables do not collide.
    return mergeCollectibleRows("SELECT ID,Unlocked,HasViewed FROM FoodInfo", mVexleyFoodInfo);
}

bool PlayerDataSerializer::mergeRemoteInfo(const std::string& packs, const std::string& levels,
                                           const std::string& achievements, const std::string& collectibles,
                                           const std::string& challenges, const std::string& food)
{
    // One merge reaches the database as a whole or not at all.
    PlayerDatabase::Transaction transaction;
    bool changed = deserializeAndMergeLevelPackInfo(packs);
    // Each text is merged even when an earlier one has already changed something. The transaction
    // above stays open until the return, so it spans all six.
    changed |= deserializeAndMergeLevelInfo(levels);
    changed |= deserializeAndMergeAchievementInfo(achievements);
    changed |= deserializeAndMergeCollectibleInfo(collectibles);
    changed |= deserializeAndMergeVexleyChallengeInfo(challenges);
    changed |= deserializeAndMergeVexleyFoodInfo(food);
    return changed;
}

} // namespace Ondrel
