// The cloud texts: writing the maps out, and reading texts from the cloud
// into the maps and the database.
//
// Texts from the cloud are outside input. A record is skipped when its key
// cannot name a row (a text key holding a quote or a control character, a
// number key that is not a whole number), and refused with an error line when
// a field lies outside what its column holds (a negative count or score, one
// above 2147483647, a collectible below -1, a percentage byte outside 0-255);
// stars above 3 count as 3. A key without a row in the database is left out:
// it is neither kept in the map nor written back to the cloud.

#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDataSerializerMerge.h"
#include "Progress/PlayerDatabase.h"

#include "GameKit/CloudRecords.h"

#include "Utilities/StringHelper.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Ondrel
{

using Kestovar::StringHelper;
using Serializer = PlayerDataSerializer;

namespace
{

using GameKit::CloudRecords::isTextKey;
using GameKit::CloudRecords::number;
using GameKit::CloudRecords::numberKey;
using GameKit::CloudRecords::refuse;
using GameKit::CloudRecords::startsWith;

// The largest count, score or id the database's columns hold as the game
// reads them back.
constexpr long long MAX_COLUMN_VALUE = INT32_MAX;

bool textKey(const std::string& keyText, std::string& key)
{
    key = keyText;
    return isTextKey(keyText);
}

// The parsers of the record kinds: false for a record that is left out.
bool parsePack(const std::string& keyText, const std::string& value, std::string& key,
               Serializer::LevelPackInfo& record)
{
    record = GameKit::CloudRecords::readPack(value);
    return textKey(keyText, key);
}

bool parseLevel(const std::string& keyText, const std::string& value, std::string& key, Serializer::LevelInfo& record)
{
    record = Serializer::LevelInfo();
    if (!textKey(keyText, key))
    {
        return false;
    }
    const std::vector<std::string> pieces = StringHelper::split(value, ',');
    if (pieces.size() < 5)
    {
        return true;
    }
    const long long finished = number(pieces[2]);
    const long long score = number(pieces[3]);
    const long long collectible = number(pieces[4]);
    if (finished < 0 || finished > MAX_COLUMN_VALUE || score < 0 || score > MAX_COLUMN_VALUE)
    {
        refuse(Serializer::CLOUD_LEVEL_INFO, keyText, value, "finish count or best score out of range");
        return false;
    }
    if (collectible < -1 || collectible > MAX_COLUMN_VALUE)
    {
        refuse(Serializer::CLOUD_LEVEL_INFO, keyText, value, "collectible out of range");
        return false;
    }
    record.stars = static_cast<uint8_t>(std::clamp<long long>(number(pieces[0]), 0, 3));
    record.unlocked = startsWith(pieces[1], 'U') ? 1 : 0;
    record.timesFinished = static_cast<uint32_t>(finished);
    record.bestScore = static_cast<uint32_t>(score);
    record.collectibleFound = static_cast<int32_t>(collectible);
    return true;
}

bool parseAchievement(const std::string& keyText, const std::string& value, std::string& key,
                      Serializer::AchievementInfo& record)
{
    if (!textKey(keyText, key))
    {
        return false;
    }
    const long long percent = number(value);
    if (percent < 0 || percent > 255)
    {
        refuse(Serializer::CLOUD_ACHIEVEMENT_INFO, keyText, value, "percentage byte out of range");
        return false;
    }
    record.percent = static_cast<uint8_t>(percent);
    return true;
}

bool parseCollectible(const std::string& keyText, const std::string& value, unsigned int& key,
                      Serializer::CollectibleInfo& record)
{
    record = GameKit::CloudRecords::readFound(value);
    return numberKey(keyText, key);
}

bool parseChallenge(const std::string& keyText, const std::string& value, unsigned int& key,
                    Serializer::VexleyChallengeInfo& record)
{
    record.completed = startsWith(value, 'C') ? 1 : 0;
    return numberKey(keyText, key);
}

// The field rules of every record kind, for the shared merge.
const auto mergeRecord = [](auto& into, const auto& other) { return SerializerMerge::mergeRecord(into, other); };

// Whether the player database holds the row a record names.
bool knownPack(const std::string& name)
{
    return PlayerDatabase::hasRow("SELECT PackName FROM LevelPackInfo WHERE PackName=?", {name});
}

bool knownLevel(const std::string& levelKey)
{
    int mask = 0;
    const std::string name = Serializer::decodeLevelAndStorylineBitmaskFromKey(levelKey, mask);
    return PlayerDatabase::hasRow("SELECT Name FROM LevelInfo WHERE Name=?", {name});
}

bool knownAchievement(const std::string& id)
{
    return PlayerDatabase::hasRow("SELECT ID FROM Achievements WHERE ID=?", {id});
}

bool knownCollectible(unsigned int id)
{
    return PlayerDatabase::hasRow("SELECT ID FROM CollectibleInfo WHERE ID=?", {id});
}

bool knownFood(unsigned int id)
{
    return PlayerDatabase::hasRow("SELECT ID FROM FoodInfo WHERE ID=?", {id});
}

bool knownChallenge(unsigned int id)
{
    return PlayerDatabase::hasRow("SELECT ID FROM VexleyChallengeInfo WHERE ID=?", {id});
}

// Merges each record of a text into its map and writes each merged record
// back (a row that fell behind the map catches up), all in one transaction;
// true when the map changed.
template <typename Key, typename Record, typename Parse, typename Known, typename WriteBack>
bool mergeText(const std::string& text, std::map<Key, Record>& map, Parse parse, Known known, WriteBack writeBack)
{
    PlayerDatabase::Transaction transaction;
    return GameKit::CloudRecords::mergeText(text, map, parse, known, mergeRecord,
                                            GameKit::CloudRecords::WriteBack::EVERY_MERGED_RECORD, writeBack);
}

// The records of a text merged into a map of their own.
template <typename Key, typename Record, typename Parse, typename Known>
void mergeRecords(const std::string& text, std::map<Key, Record>& map, Parse parse, Known known)
{
    GameKit::CloudRecords::mergeText(text, map, parse, known, mergeRecord,
                                     GameKit::CloudRecords::WriteBack::EVERY_MERGED_RECORD,
                                     [](const Key&, const Record&) {});
}

using GameKit::CloudRecords::flag;
using GameKit::CloudRecords::serialize;
const auto packText = GameKit::CloudRecords::packText;
const auto collectibleText = GameKit::CloudRecords::foundText;

std::string levelText(const Serializer::LevelInfo& record)
{
    return StringHelper::uIntToStr(record.stars) + "," + flag(record.unlocked, 'U', 'u') + "," +
           StringHelper::uIntToStr(record.timesFinished) + "," + StringHelper::uIntToStr(record.bestScore) + "," +
           StringHelper::intToStr(record.collectibleFound);
}

std::string achievementText(const Serializer::AchievementInfo& record)
{
    return StringHelper::uIntToStr(record.percent);
}

std::string challengeText(const Serializer::VexleyChallengeInfo& record)
{
    return flag(record.completed, 'C', 'c');
}

// Two texts of one kind merged record by record, as the text of the result.
template <typename Key, typename Record, typename Parse, typename Known, typename Format>
std::string mergedText(const std::string& first, const std::string& second, Parse parse, Known known, Format format)
{
    std::map<Key, Record> map;
    mergeRecords(first, map, parse, known);
    mergeRecords(second, map, parse, known);
    return serialize(map, format);
}

} // namespace

bool PlayerDataSerializer::deserializeAndMergeLevelPackInfo(const std::string& text)
{
    return mergeText(text, mLevelPackInfo, parsePack, knownPack, _updateLocalLevelPackInfo);
}

bool PlayerDataSerializer::deserializeAndMergeLevelInfo(const std::string& text)
{
    return mergeText(text, mLevelInfo, parseLevel, knownLevel, _updateLocalLevelInfo);
}

bool PlayerDataSerializer::deserializeAndMergeAchievementInfo(const std::string& text)
{
    return mergeText(text, mAchievementInfo, parseAchievement, knownAchievement, _updateLocalAchievementInfo);
}

bool PlayerDataSerializer::deserializeAndMergeCollectibleInfo(const std::string& text)
{
    return mergeText(text, mCollectibleInfo, parseCollectible, knownCollectible, _updateLocalCollectibleInfo);
}

bool PlayerDataSerializer::deserializeAndMergeVexleyChallengeInfo(const std::string& text)
{
    return mergeText(text, mVexleyChallengeInfo, parseChallenge, knownChallenge, _updateLocalVexleyChallengeInfo);
}

bool PlayerDataSerializer::deserializeAndMergeVexleyFoodInfo(const std::string& text)
{
    return mergeText(text, mVexleyFoodInfo, parseCollectible, knownFood, _updateLocalVexleyFoodInfo);
}

std::string PlayerDataSerializer::serializeLevelPackInfo()
{
    return serialize(mLevelPackInfo, packText);
}

std::string PlayerDataSerializer::serializeLevelInfo()
{
    return serialize(mLevelInfo, levelText);
}

std::string PlayerDataSerializer::serializeAchievementInfo()
{
    return serialize(mAchievementInfo, achievementText);
}

std::string PlayerDataSerializer::serializeCollectibleInfo()
{
    return serialize(mCollectibleInfo, collectibleText);
}

std::string PlayerDataSerializer::serializeVexleyChallengeInfo()
{
    return serialize(mVexleyChallengeInfo, challengeText);
}

std::string PlayerDataSerializer::serializeVexleyFoodInfo()
{
    return serialize(mVexleyFoodInfo, collectibleText);
}

std::string PlayerDataSerializer::mergeCloudTexts(const std::string& cloudKey, const std::string& first,
                                                  const std::string& second)
{
    const std::string_view key = cloudKey;
    if (key == CLOUD_LEVEL_PACK_INFO)
    {
        return mergedText<std::string, LevelPackInfo>(first, second, parsePack, knownPack, packText);
    }
    if (key == CLOUD_LEVEL_INFO)
    {
        return mergedText<std::string, LevelInfo>(first, second, parseLevel, knownLevel, levelText);
    }
    if (key == CLOUD_ACHIEVEMENT_INFO)
    {
        return mergedText<std::string, AchievementInfo>(first, second, parseAchievement, knownAchievement,
                                                        achievementText);
    }
    if (key == CLOUD_COLLECTIBLE_INFO)
    {
        return mergedText<unsigned int, CollectibleInfo>(first, second, parseCollectible, knownCollectible,
                                                         collectibleText);
    }
    if (key == CLOUD_VEXLEY_CHALLENGE_INFO)
    {
        return mergedText<unsigned int, VexleyChallengeInfo>(first, second, parseChallenge, knownChallenge,
                                                             challengeText);
    }
    if (key == CLOUD_VEXLEY_FOOD_INFO)
    {
        return mergedText<unsigned int, CollectibleInfo>(first, second, parseCollectible, knownFood, collectibleText);
    }
    return first;
}

} // namespace Ondrel
