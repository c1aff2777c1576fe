// Merged records back into the database: each write only raises flags and
// improves numbers of an existing row, and nothing is written when no row
// matches the key.

#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDataSerializerMerge.h"
#include "Progress/PlayerDatabase.h"

#include "Achievements/AchievementManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Ondrel
{

using Kestovar::SQLParams;

namespace SerializerMerge
{

// Reads the leading number of the text, or 0 when there is none, and cuts off the fraction after
// scaling: "50" becomes 127.5 and then 127. The clamp comes before the narrowing to a byte, so
// "120", scaled to 306, gives 255 instead of wrapping to 50.
uint8_t percentToByte(const std::string& text)
{
    float percent = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &percent) != 1)
    {
        percent = 0.0f;
    }
    const float scaled = percent * 2.55f;
    return static_cast<uint8_t>(std::clamp(static_cast<long long>(scaled), 0LL, 255LL));
}

// The factor is about 100/255, rounded slightly up, so 255 would land just above 100 without the
// cap. The way back is not exact: 50 percent is stored as byte 127, which returns as about 49.8.
float byteToPercent(uint8_t percent)
{
    return std::min(100.0f, static_cast<float>(percent) * 0.3921569f);
}

} // namespace SerializerMerge

namespace
{

// Appends "column=?" with its value to a comma-separated assignment list.
void assign(std::string& assignments, SQLParams& params, const char* column, const Kestovar::SQLValue& value)
{
    if (!assignments.empty())
    {
        assignments += ",";
    }
    assignments += column;
    assignments += "=?";
    // Values are bound by position, so each one must be appended in the same step as its question
    // mark.
    params.push_back(value);
}

// Flag rows (packs, collectibles, food): raises the two flags of the row
// that the record has and the row lacks.
void writeFlags(const char* selectSql, const char* table, const char* firstColumn, const char* secondColumn,
                const char* keyColumn, const Kestovar::SQLValue& key, uint8_t first, uint8_t second)
{
    // The select must return firstColumn and secondColumn in that order, because the checks below
    // read them by index.
    auto row = PlayerDatabase::rows(selectSql, {key});
    if (!row.next())
    {
        return;
    }
    std::string assignments;
    SQLParams params;
    if (!row.getBoolAtIndex(0) && first)
    {
        assign(assignments, params, firstColumn, 1);
    }
    if (!row.getBoolAtIndex(1) && second)
    {
        assign(assignments, params, secondColumn, 1);
    }
    // With nothing to raise, the SET list would be empty and the UPDATE would not be valid SQL.
    if (assignments.empty())
    {
        return;
    }
    // The key goes last because its placeholder stands in the WHERE clause, after those of the SET
    // list. For a pack row holding 1,0 and a record holding 1,1, the statement is "UPDATE
    // LevelPackInfo SET HasPlayed=? WHERE PackName=?" with the values 1 and the pack name.
    params.push_back(key);
    PlayerDatabase::execute(std::string("UPDATE ") + table + " SET " + assignments + " WHERE " + keyColumn + "=?",
                            params);
}

} // namespace

void PlayerDataSerializer::_updateLocalLevelPackInfo(const std::string& packName, const LevelPackInfo& info)
{
    writeFlags("SELECT Unlocked,HasPlayed FROM LevelPackInfo WHERE PackName=?", "LevelPackInfo", "Unlocked",
               "HasPlayed", "PackName", packName, info.unlocked, info.played);
}

void PlayerDataSerializer::_updateLocalCollectibleInfo(unsigned int id, const CollectibleInfo& info)
{
    writeFlags("SELECT Unlocked,HasViewed FROM CollectibleInfo WHERE ID=?", "CollectibleInfo", "Unlocked", "HasViewed",
               "ID", id, info.unlocked, info.viewed);
}

void PlayerDataSerializer::_updateLocalVexleyFoodInfo(unsigned int id, const CollectibleInfo& info)
{
    writeFlags("SELECT Unlocked,HasViewed FROM FoodInfo WHERE ID=?", "FoodInfo", "Unlocked", "HasViewed", "ID", id,
               info.unlocked, info.viewed);
}

void PlayerDataSerializer::_updateLocalVexleyChallengeInfo(unsigned int id, const VexleyChallengeInfo& info)
{
    int completed = 0;
    if (PlayerDatabase::firstInt("SELECT Completed FROM VexleyChallengeInfo WHERE ID=?", {id}, completed) &&
        completed == 0 && info.completed)
    {
        PlayerDatabase::execute("UPDATE VexleyChallengeInfo SET Completed=1 WHERE ID=?", {id});
    }
}

// Compares in bytes, not percentages, because the conversion loses the fraction. A stored "50" and
// a record of 127 count as equal, so the row is not lowered to 49.8. The achievement is reported
// only when the record's byte is above the stored one.
void PlayerDataSerializer::_updateLocalAchievementInfo(const std::string& id, const AchievementInfo& info)
{
    std::string stored;
    if (!PlayerDatabase::firstText("SELECT PercentComplete FROM Achievements WHERE ID=?", {id}, stored) ||
        info.percent <= SerializerMerge::percentToByte(stored))
    {
        return;
    }
    const float percent = SerializerMerge::byteToPercent(info.percent);
    PlayerDatabase::execute("UPDATE Achievements SET PercentComplete=? WHERE ID=?",
                            {Kestovar::StringHelper::floatToStr(percent), id});
    Kestovar::AchievementManager::getInstancePtr()->reportAchievement(id, percent, false);
}

// One level name can have rows in several packs, so the name from the key is not enough to pick a
// row. The mask decoded from the same key tells which storylines the record covers, and each
// matching row is compared and updated by itself.
void PlayerDataSerializer::_updateLocalLevelInfo(const std::string& levelKey, const LevelInfo& info)
{
    int mask = 0;
    const std::string name = decodeLevelAndStorylineBitmaskFromKey(levelKey, mask);

    struct Row
    {
        int stars;
        bool unlocked;
        uint32_t timesFinished;
        uint32_t bestScore;
        int collectibleFound;
        std::string pack;
        bool available;
    };
    // The rows are copied out first, so the iterator is already destroyed when the loop below
    // updates the same table.
    std::vector<Row> rows;
    {
        auto it = PlayerDatabase::rows(
            "SELECT Stars,Unlocked,TimesFinished,BestScore,CollectibleFound,PackName,Available FROM LevelInfo"
            " WHERE Name=?",
            {name});
        while (it.next())
        {
            rows.push_back({it.getIntAtIndex(0), it.getBoolAtIndex(1), static_cast<uint32_t>(it.getLongAtIndex(2)),
                            static_cast<uint32_t>(it.getLongAtIndex(3)), it.getIntAtIndex(4), it.getStringAtIndex(5),
                            it.getBoolAtIndex(6)});
        }
    }

    for (const Row& row : rows)
    {
        // Each row counts as either mystery or other, by its pack's storyline. A key whose mask
        // holds only MASK_MYSTERY therefore leaves the rows of all other packs alone.
        const int rowMask = getStorylineForPack(row.pack) == OndrelConstants::ST_MYSTERY ? MASK_MYSTERY : MASK_OTHER;
        if ((rowMask & mask) == 0)
        {
            continue;
        }
        std::string assignments;
        SQLParams params;
        if (info.stars > row.stars)
        {
            assign(assignments, params, "Stars", static_cast<int>(info.stars));
        }
        // A level that is not available stays closed, but keeps everything
        // else the record improves.
        if (!row.unlocked && info.unlocked && row.available)
        {
            assign(assignments, params, "Unlocked", 1);
        }
        if (info.timesFinished > row.timesFinished)
        {
            assign(assignments, params, "TimesFinished", static_cast<long long>(info.timesFinished));
        }
        if (info.bestScore > row.bestScore)
        {
            assign(assignments, params, "BestScore", static_cast<long long>(info.bestScore));
        }
        // The lower of two found collectibles, as in the maps.
        if (info.collectibleFound >= 0 && (row.collectibleFound < 0 || info.collectibleFound < row.collectibleFound))
        {
            // With 7 stored, a record of 3 writes 3 and a record of 9 writes nothing. A stored -1
            // gives way to any found collectible, while a record of -1 never replaces anything.
            assign(assignments, params, "CollectibleFound", info.collectibleFound);
        }
        if (assignments.empty())
        {
            continue;
        }
        // Name and pack follow the SET values in the order of the WHERE placeholders. The pack
        // keeps the update off rows of the same name that the mask excluded or that need other
        // values.
        params.push_back(name);
        params.push_back(row.pack);
        PlayerDatabase::execute("UPDATE LevelInfo SET " + assignments + " WHERE Name=? AND PackName=?", params);
    }
}

} // namespace Ondrel
