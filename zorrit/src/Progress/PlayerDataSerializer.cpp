// The sibling game's cloud records: the database into the maps, the maps
// out as texts, and texts from the cloud into the maps and the database.
//
// Texts from the cloud are outside input. A record is skipped when its key
// cannot name a row (empty, too long, a quote or a control character), and
// refused with an error line when a field lies outside what its column holds
// (a negative count or score, one above 2147483647, a progress byte outside
// 0-255, a collectible name that is no key); stars above 3 count as 3. A
// key without a row in the database is left out: it is neither kept in the
// map nor written back to the cloud. A record is written to the database
// only when it changed the map, and then as it came from the cloud. Every
// value reaches SQL bound.

#include "Progress/PlayerDataSerializer.h"
#include "Progress/SiblingDatabase.h"

#include "GameKit/CloudRecords.h"
#include "GameKit/PlayerRows.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseIterator.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Zorrit
{

using Kestovar::SQLParams;
using Kestovar::SQLValue;
using Serializer = PlayerDataSerializer;
namespace Records = GameKit::CloudRecords;
namespace Rows = GameKit::PlayerRows;
using SiblingDatabase::KEY;

// The mirror that both directions share: the initAndMergeLocal methods and the cloud texts raise
// its records, and the serialize methods read it. Merging does not lower a field, so a value
// lowered in the database shows here only after resetAll and a new load.
std::map<std::string, Serializer::LevelPackInfo> Serializer::mLevelPackInfo;
std::map<std::string, Serializer::LevelInfo> Serializer::mLevelInfo;
std::map<std::string, Serializer::AchievementInfo> Serializer::mAchievementInfo;
std::map<std::string, Serializer::CollectibleInfo> Serializer::mCollectibleInfo;

// Merges field by field, not record by record: 3 stars with score 500 merged with 2 stars and
// score 2600 gives 3 stars and 2600. Each step uses |= so that every field is merged even after
// one has changed.
bool Serializer::LevelInfo::merge(uint8_t otherStars, uint8_t otherUnlocked, uint32_t otherTimesFinished,
                                  uint32_t otherBestScore, const std::string& otherCollectible)
{
    bool changed = Records::raiseTo(stars, otherStars);
    changed |= Records::raise(unlocked, otherUnlocked);
    changed |= Records::raiseTo(timesFinished, otherTimesFinished);
    changed |= Records::raiseTo(bestScore, otherBestScore);
    // Of two different names the lower one, so that two devices merging
    // their records in either order agree.
    if (!otherCollectible.empty() && (collectibleFound.empty() || otherCollectible < collectibleFound))
    {
        collectibleFound = otherCollectible;
        changed = true;
    }
    return changed;
}

// Scales by 255/100 and rounds to the nearest byte: 40 percent gives 102, and 33.3 percent gives
// 84.9, so 85. The clamp comes before the cast, so 120 percent ends as 255 instead of wrapping
// around.
uint8_t Serializer::percentToProgress(double percent)
{
    return static_cast<uint8_t>(std::clamp(std::lround(percent * 2.55), 0L, 255L));
}

// The factor 100.0 makes this a floating-point division: 102 gives 40 and 85 gives 33.333. A
// percentage that went through the byte comes back only to the nearest step of about 0.39.
double Serializer::progressToPercent(uint8_t progress)
{
    return progress * 100.0 / 255.0;
}

namespace
{

// The largest count or score the database's columns hold as the game reads
// them back.
constexpr long long MAX_COLUMN_VALUE = INT32_MAX;

using Records::mergeRecord;

// Overload for levels. Those for packs and collectibles come from Records through the using
// declaration above, because their record types are defined there.
bool mergeRecord(Serializer::LevelInfo& into, const Serializer::LevelInfo& other)
{
    return into.merge(other.stars, other.unlocked, other.timesFinished, other.bestScore, other.collectibleFound);
}

bool mergeRecord(Serializer::AchievementInfo& into, const Serializer::AchievementInfo& other)
{
    return Records::raiseTo(into.progress, other.progress);
}

// An overloaded function name cannot be passed as a template argument on its own; this generic
// lambda can, and picks the mergeRecord overload for the record type at the call.
const auto merge = [](auto& into, const auto& other) { return mergeRecord(into, other); };

// Needs no check for a known row, unlike the cloud path, because its keys have just been read from
// the database.
template <typename Record>
bool mergeLocal(std::map<std::string, Record>& map, const std::string& key, const Record& record)
{
    return Records::mergeInto(map, key, record, merge);
}

// The key is filled in even when the check fails, so a caller must go by the result and not by the
// key.
bool textKey(const std::string& keyText, std::string& key)
{
    key = keyText;
    return Records::isTextKey(keyText);
}

// The parsers of the four kinds: false for a record that is left out.
bool parsePack(const std::string& keyText, const std::string& value, std::string& key,
               Serializer::LevelPackInfo& record)
{
    record = Records::readPack(value);
    return textKey(keyText, key);
}

// Reads the form levelText writes: "3,U,4,2600,sock" gives 3 stars, unlocked, 4 finishes, best
// score 2600 and the collectible "sock". The record is reset first, so nothing remains in it from
// an earlier entry when the method returns early.
bool parseLevel(const std::string& keyText, const std::string& value, std::string& key, Serializer::LevelInfo& record)
{
    record = Serializer::LevelInfo();
    if (!textKey(keyText, key))
    {
        return false;
    }
    const std::vector<std::string> fields = Kestovar::StringHelper::split(value, ',');
    // A short value is still a valid record, not a refused one: its key is accepted with the
    // default fields, which cannot lower anything in a merge.
    if (fields.size() < 4)
    {
        return true; // zeros, locked, no collectible
    }
    const long long finished = Records::number(fields[2]);
    const long long score = Records::number(fields[3]);
    // Checked while the numbers are still long long. After the casts below a negative value would
    // have become a large positive count and won the merge.
    if (finished < 0 || finished > MAX_COLUMN_VALUE || score < 0 || score > MAX_COLUMN_VALUE)
    {
        Records::refuse(Serializer::CLOUD_LEVEL_INFO, keyText, value, "finish count or best score out of range");
        return false;
    }
    // The fifth field is optional, and an empty one means the same as a missing one: no
    // collectible.
    const std::string collectible = fields.size() >= 5 ? fields[4] : std::string();
    if (!collectible.empty() && !Records::isTextKey(collectible))
    {
        Records::refuse(Serializer::CLOUD_LEVEL_INFO, keyText, value, "collectible is not a name");
        return false;
    }
    // Stars are clamped where the counts are refused, so "7" is read as 3 and the rest of the
    // record still counts.
    record.stars = static_cast<uint8_t>(std::clamp<long long>(Records::number(fields[0]), 0, 3));
    record.unlocked = Records::startsWith(fields[1], 'U') ? 1 : 0;
    record.timesFinished = static_cast<uint32_t>(finished);
    record.bestScore = static_cast<uint32_t>(score);
    record.collectibleFound = collectible;
    return true;
}

// The value is the bare byte, as in "255". The range test comes before the cast to uint8_t, which
// would turn 256 into 0.
bool parseAchievement(const std::string& keyText, const std::string& value, std::string& key,
                      Serializer::AchievementInfo& record)
{
    if (!textKey(keyText, key))
    {
        return false;
    }
    const long long progress = Records::number(value);
    if (progress < 0 || progress > 255)
    {
        Records::refuse(Serializer::CLOUD_ACHIEVEMENT_INFO, keyText, value, "progress byte out of range");
        return false;
    }
    record.progress = static_cast<uint8_t>(progress);
    return true;
}

bool parseCollectible(const std::string& keyText, const std::string& value, std::string& key,
                      Serializer::CollectibleInfo& record)
{
    record = Records::readFound(value);
    return textKey(keyText, key);
}

// Whether the player database holds the row a record names.
bool knownPack(const std::string& name)
{
    return Rows::hasRow(KEY, "SELECT PackName FROM LevelPackInfo WHERE PackName=?", {name});
}

// As the known argument of a merge this decides whether a cloud record may enter the map at all;
// the level name is bound, not pasted into the SQL.
bool knownLevel(const std::string& name)
{
    return Rows::hasRow(KEY, "SELECT Name FROM LevelInfo WHERE Name=?", {name});
}

bool knownAchievement(const std::string& id)
{
    return Rows::hasRow(KEY, "SELECT ID FROM Achievements WHERE ID=?", {id});
}

bool knownCollectible(const std::string& baseName)
{
    return Rows::hasRow(KEY, "SELECT BaseName FROM CollectibleInfo WHERE BaseName=?", {baseName});
}

// Merges a text into its map and writes each record that changed it back, as
// one transaction; true when the map changed.
template <typename Record, typename Parse, typename Known, typename WriteBack>
bool mergeText(const std::string& text, std::map<std::string, Record>& map, Parse parse, Known known,
               WriteBack writeBack)
{
    // A named local, so it lives until the merge below has returned and every write-back falls
    // inside it. An unnamed temporary would end at its own semicolon, before the first write.
    Rows::Transaction transaction(KEY);
    return Records::mergeText(text, map, parse, known, merge, Records::WriteBack::CHANGES_AS_RECEIVED, writeBack);
}

// The collectible comes last and may be empty, so a level never played reads "0,u,0,0,". The field
// order must stay the one parseLevel reads.
std::string levelText(const Serializer::LevelInfo& record)
{
    return std::to_string(record.stars) + "," + Records::flag(record.unlocked, 'U', 'u') + "," +
           std::to_string(record.timesFinished) + "," + std::to_string(record.bestScore) + "," +
           record.collectibleFound;
}

std::string achievementText(const Serializer::AchievementInfo& record)
{
    return std::to_string(record.progress);
}

// Two texts of one kind merged record by record, as the text of the result.
template <typename Record, typename Parse, typename Known, typename Format>
std::string mergedText(const std::string& first, const std::string& second, Parse parse, Known known, Format format)
{
    // A map of its own, so the result depends only on the two texts and on which rows exist. The
    // first text is merged into the empty map rather than copied, so its records pass the same
    // parser and row check as the second's.
    std::map<std::string, Record> map;
    // Takes the place of the write-back and does nothing, which keeps this merge from changing the
    // database.
    const auto keep = [](const std::string&, const Record&) {};
    Records::mergeText(first, map, parse, known, merge, Records::WriteBack::CHANGES_AS_RECEIVED, keep);
    Records::mergeText(second, map, parse, known, merge, Records::WriteBack::CHANGES_AS_RECEIVED, keep);
    return Records::serialize(map, format);
}

// Appends "column=?" with its value to an assignment list.
void assign(std::string& assignments, SQLParams& params, const char* column, const SQLValue& value)
{
    // Two calls give "Stars=?,BestScore=?". The value is pushed in the same call as its
    // placeholder, so both lists keep the same order.
    assignments += assignments.empty() ? "" : ",";
    assignments += column;
    assignments += "=?";
    params.push_back(value);
}

// Runs "UPDATE table SET assignments WHERE keyColumn=?" when anything is
// assigned.
void update(const char* table, const std::string& assignments, SQLParams params, const char* keyColumn,
            const std::string& key)
{
    // Without this an UPDATE with an empty SET list would be sent, which is not valid SQL.
    if (assignments.empty())
    {
        return;
    }
    // The key goes last because its placeholder stands in the WHERE clause, after all the
    // assignments. The params are a copy, so the caller's list keeps its size.
    params.push_back(key);
    // Table and column names are joined into the statement as text, since SQL cannot bind them.
    // The callers here pass literals; data must go through params.
    Rows::execute(KEY, std::string("UPDATE ") + table + " SET " + assignments + " WHERE " + keyColumn + "=?", params);
}

} // namespace

// The results of the four loads are dropped, so the return value does not tell whether a map
// changed; call the single methods for that.
bool Serializer::initAndMergeLocalInfo()
{
    initAndMergeLocalLevelPackInfo();
    initAndMergeLocalLevelInfo();
    initAndMergeLocalAchievementInfo();
    initAndMergeLocalCollectibleInfo();
    return true;
}

// The indexes below follow the order of the SELECT list, so a column added in front of another
// shifts them all. The same holds for the other three loads.
bool Serializer::initAndMergeLocalLevelPackInfo()
{
    bool changed = false;
    auto it = Rows::rows(KEY, "SELECT PackName, Unlocked FROM LevelPackInfo", {});
    while (it.next())
    {
        LevelPackInfo record;
        record.unlocked = it.getBoolAtIndex(1) ? 1 : 0;
        changed |= mergeLocal(mLevelPackInfo, it.getStringAtIndex(0), record);
    }
    return changed;
}

bool Serializer::initAndMergeLocalLevelInfo()
{
    bool changed = false;
    auto it =
        Rows::rows(KEY, "SELECT Name, Stars, Unlocked, TimesFinished, BestScore, CollectibleFound FROM LevelInfo", {});
    while (it.next())
    {
        LevelInfo record;
        record.stars = static_cast<uint8_t>(it.getIntAtIndex(1));
        record.unlocked = it.getBoolAtIndex(2) ? 1 : 0;
        // A negative count in the database becomes 0. Cast without the clamp it would wrap to a
        // huge value that no later merge could lower.
        record.timesFinished = static_cast<uint32_t>(std::clamp<long>(it.getLongAtIndex(3), 0, UINT32_MAX));
        record.bestScore = static_cast<uint32_t>(std::clamp<long>(it.getLongAtIndex(4), 0, UINT32_MAX));
        record.collectibleFound = it.getStringAtIndex(5);
        changed |= mergeLocal(mLevelInfo, it.getStringAtIndex(0), record);
    }
    return changed;
}

bool Serializer::initAndMergeLocalAchievementInfo()
{
    bool changed = false;
    auto it = Rows::rows(KEY, "SELECT ID, PercentComplete FROM Achievements", {});
    while (it.next())
    {
        const std::string id = it.getStringAtIndex(0);
        const double percent = it.getFloatAtIndex(1);
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "name: %s\t\t\t\t[%f]\n", id.c_str(), percent);
        AchievementInfo record;
        // The map holds the byte and not the percentage, so local and cloud progress are compared
        // on the same scale.
        record.progress = percentToProgress(percent);
        changed |= mergeLocal(mAchievementInfo, id, record);
    }
    return changed;
}

bool Serializer::initAndMergeLocalCollectibleInfo()
{
    bool changed = false;
    auto it = Rows::rows(KEY, "SELECT BaseName, Unlocked, HasViewed FROM CollectibleInfo", {});
    while (it.next())
    {
        CollectibleInfo record;
        record.unlocked = it.getBoolAtIndex(1) ? 1 : 0;
        record.viewed = it.getBoolAtIndex(2) ? 1 : 0;
        changed |= mergeLocal(mCollectibleInfo, it.getStringAtIndex(0), record);
    }
    return changed;
}

// With |= each text is merged whatever the ones before it gave; a short-circuiting || would skip
// the rest after the first change.
bool Serializer::mergeRemoteInfo(const std::string& packs, const std::string& levels, const std::string& achievements,
                                 const std::string& collectibles)
{
    bool changed = deserializeAndMergeLevelPackInfo(packs);
    changed |= deserializeAndMergeLevelInfo(levels);
    changed |= deserializeAndMergeAchievementInfo(achievements);
    changed |= deserializeAndMergeCollectibleInfo(collectibles);
    return changed;
}

// The three functions passed on split the work: parsePack reads an entry, knownPack drops keys
// without a row, and _updateLocalLevelPackInfo receives the records that changed the map. The
// three methods below are built the same way.
bool Serializer::deserializeAndMergeLevelPackInfo(const std::string& text)
{
    return mergeText(text, mLevelPackInfo, parsePack, knownPack, _updateLocalLevelPackInfo);
}

bool Serializer::deserializeAndMergeLevelInfo(const std::string& text)
{
    return mergeText(text, mLevelInfo, parseLevel, knownLevel, _updateLocalLevelInfo);
}

bool Serializer::deserializeAndMergeAchievementInfo(const std::string& text)
{
    return mergeText(text, mAchievementInfo, parseAchievement, knownAchievement, _updateLocalAchievementInfo);
}

bool Serializer::deserializeAndMergeCollectibleInfo(const std::string& text)
{
    return mergeText(text, mCollectibleInfo, parseCollectible, knownCollectible, _updateLocalCollectibleInfo);
}

std::string Serializer::serializeLevelPackInfo()
{
    return Records::serialize(mLevelPackInfo, Records::packText);
}

// levelText gives only the part after the key; Records::serialize adds the key and the separators.
std::string Serializer::serializeLevelInfo()
{
    return Records::serialize(mLevelInfo, levelText);
}

std::string Serializer::serializeAchievementInfo()
{
    return Records::serialize(mAchievementInfo, achievementText);
}

std::string Serializer::serializeCollectibleInfo()
{
    return Records::serialize(mCollectibleInfo, Records::foundText);
}

// The record type is named in each call because mergedText cannot deduce it from its arguments.
// Parser, row check and format must belong to the same kind as the key.
std::string Serializer::mergeCloudTexts(const std::string& cloudKey, const std::string& first,
                                        const std::string& second)
{
    if (cloudKey == CLOUD_LEVEL_PACK_INFO)
    {
        return mergedText<LevelPackInfo>(first, second, parsePack, knownPack, Records::packText);
    }
    if (cloudKey == CLOUD_LEVEL_INFO)
    {
        return mergedText<LevelInfo>(first, second, parseLevel, knownLevel, levelText);
    }
    if (cloudKey == CLOUD_ACHIEVEMENT_INFO)
    {
        return mergedText<AchievementInfo>(first, second, parseAchievement, knownAchievement, achievementText);
    }
    if (cloudKey == CLOUD_COLLECTIBLE_INFO)
    {
        return mergedText<CollectibleInfo>(first, second, parseCollectible, knownCollectible, Records::foundText);
    }
    return first;
}

void Serializer::_updateLocalLevelPackInfo(const std::string& packName, const LevelPackInfo& info)
{
    int unlocked = 0;
    // Acts only on the step from locked to unlocked. A cloud record that says locked leaves the
    // row alone, and a pack already open is not written again.
    if (info.unlocked &&
        Rows::firstInt(KEY, "SELECT Unlocked FROM LevelPackInfo WHERE PackName=?", {packName}, unlocked) &&
        unlocked == 0)
    {
        Rows::execute(KEY, "UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName=?", {packName});
    }
}

// Compares with the stored row again, because the record arrives as the cloud sent it and not
// merged. With a row of 2 stars, unlocked, 4 finishes and score 2600, the record "3,u,1,500"
// assigns Stars=3 and nothing else.
void Serializer::_updateLocalLevelInfo(const std::string& name, const LevelInfo& info)
{
    auto row = Rows::rows(
        KEY, "SELECT Stars, Unlocked, TimesFinished, BestScore, CollectibleFound FROM LevelInfo WHERE Name=?", {name});
    if (!row.next())
    {
        return;
    }
    std::string assignments;
    SQLParams params;
    if (row.getIntAtIndex(0) < info.stars)
    {
        assign(assignments, params, "Stars", static_cast<int>(info.stars));
    }
    if (!row.getBoolAtIndex(1) && info.unlocked)
    {
        assign(assignments, params, "Unlocked", 1);
    }
    if (row.getLongAtIndex(2) < static_cast<long>(info.timesFinished))
    {
        // The cast to int keeps the value, because parseLevel refuses counts and scores above
        // 2147483647. Loosening that limit would make this wrap.
        assign(assignments, params, "TimesFinished", static_cast<int>(info.timesFinished));
    }
    if (row.getLongAtIndex(3) < static_cast<long>(info.bestScore))
    {
        assign(assignments, params, "BestScore", static_cast<int>(info.bestScore));
    }
    const std::string storedCollectible = row.getStringAtIndex(4);
    // The same rule as in LevelInfo::merge. The two must be changed together, or the map and the
    // row could settle on different names.
    if (!info.collectibleFound.empty() && (storedCollectible.empty() || info.collectibleFound < storedCollectible))
    {
        assign(assignments, params, "CollectibleFound", info.collectibleFound);
    }
    update("LevelInfo", assignments, params, "Name", name);
}

void Serializer::_updateLocalAchievementInfo(const std::string& id, const AchievementInfo& info)
{
    auto row = Rows::rows(KEY, "SELECT PercentComplete FROM Achievements WHERE ID=?", {id});
    // Compares bytes, not percentages. A row at 33.3 percent already gives 85, so a cloud value of
    // 85 does not replace it with 33.33333333.
    if (!row.next() || percentToProgress(row.getFloatAtIndex(0)) >= info.progress)
    {
        return;
    }
    const double percent = progressToPercent(info.progress);
    char text[32];
    // Eight decimals are enough for the stored text to give the same byte when read back: 85 is
    // written as 33.33333333, which scales to 85 again, so the next merge finds nothing to write.
    std::snprintf(text, sizeof text, "%.8f", percent);
    Rows::execute(KEY, "UPDATE Achievements SET PercentComplete=? WHERE ID=?", {std::string(text), id});
    // Reached only when the cloud progress beat the row, so an unchanged achievement is not
    // reported again. It gets the percentage, not the byte.
    Kestovar::AchievementManager::getInstancePtr()->reportAchievement(id, static_cast<float>(percent), false);
}

// Both flags only go from 0 to 1 here, each on its own: a collectible unlocked locally but viewed
// on another device gets HasViewed=1 alone.
void Serializer::_updateLocalCollectibleInfo(const std::string& baseName, const CollectibleInfo& info)
{
    auto row = Rows::rows(KEY, "SELECT Unlocked, HasViewed FROM CollectibleInfo WHERE BaseName=?", {baseName});
    if (!row.next())
    {
        return;
    }
    std::string assignments;
    SQLParams params;
    if (!row.getBoolAtIndex(0) && info.unlocked)
    {
        assign(assignments, params, "Unlocked", 1);
    }
    if (!row.getBoolAtIndex(1) && info.viewed)
    {
        assign(assignments, params, "HasViewed", 1);
    }
    update("CollectibleInfo", assignments, params, "BaseName", baseName);
}

// Empties the maps only; the database rows stay, and the next initAndMergeLocalInfo fills the maps
// from them again.
void Serializer::resetAll()
{
    mLevelPackInfo.clear();
    mLevelInfo.clear();
    mAchievementInfo.clear();
    mCollectibleInfo.clear();
}

} // namespace Zorrit
