// The cloud texts: writing the maps out, and reading texts from the cloud
// into the maps and the database.
//
// Texts from the cloud are outside input. A record is skipped when its key
// cannot name a row (a text key holding a quote or a control character, a
// number key that is not a whole number), and refused with an error line when
// a field lies outside what its column holds (a negative count or score, one
// above 2147483647, a collectible below -1, a percentage byte outside 0-255);
// stars above 3 count as 3. A well-formed key without a row is kept in the
// map, so progress known only to another installation is not lost.

#include "Progress/PlayerDataSerializer.h"
#include "Progress/PlayerDataSerializerMerge.h"
#include "Progress/PlayerDatabase.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace Ondrel
{

using Kestovar::StringHelper;
using Serializer = PlayerDataSerializer;

namespace
{

constexpr size_t MAX_KEY_LENGTH = 256;

// The key:value records of a text; records that do not split into exactly
// two parts are skipped.
std::vector<std::pair<std::string, std::string>> records(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& record : StringHelper::split(text, ';'))
    {
        const std::vector<std::string> parts = StringHelper::split(record, ':');
        if (parts.size() == 2)
        {
            result.emplace_back(parts[0], parts[1]);
        }
    }
    return result;
}

// Pack names, level keys and achievement ids never hold quotes or control
// characters.
bool isTextKey(const std::string& key)
{
    if (key.empty() || key.size() > MAX_KEY_LENGTH)
    {
        return false;
    }
    return std::none_of(key.begin(), key.end(), [](char c) {
        return c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

// A whole number in decimal, or in hexadecimal after "0x", or in octal
// after "0"; false for anything else.
bool numberKey(const std::string& key, unsigned int& id)
{
    if (key.empty() || key.size() > MAX_KEY_LENGTH || key[0] == '-' || key[0] == '+' || key[0] == ' ')
    {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(key.c_str(), &end, 0);
    if (errno != 0 || end != key.c_str() + key.size() || value > UINT_MAX)
    {
        return false;
    }
    id = static_cast<unsigned int>(value);
    return true;
}

// The leading integer of a value (decimal, "0x" hexadecimal or "0" octal),
// 0 when there is none; saturates far out of range.
long long number(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 0);
}

// The largest count, score or id the database's columns hold as the game
// reads them back.
constexpr long long MAX_COLUMN_VALUE = INT32_MAX;

// One line for a record that is left out.
void refuse(const char* cloudKey, const std::string& keyText, const std::string& value, const char* why)
{
    Kestovar::Logger::printf("QJX", Kestovar::Logger::Error, "cloud record %s:%s under %s refused: %s\n",
                             keyText.c_str(), value.c_str(), cloudKey, why);
}

bool startsWith(const std::string& text, char c)
{
    return !text.empty() && text[0] == c;
}

bool secondIs(const std::string& text, char c)
{
    return text.size() > 1 && text[1] == c;
}

bool textKey(const std::string& keyText, std::string& key)
{
    key = keyText;
    return isTextKey(keyText);
}

// The parsers of the record kinds: false for a record that is left out.
bool parsePack(const std::string& keyText, const std::string& value, std::string& key,
               Serializer::LevelPackInfo& record)
{
    record.unlocked = startsWith(value, 'U') ? 1 : 0;
    record.played = secondIs(value, 'P') ? 1 : 0;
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
    record.unlocked = startsWith(value, 'U') ? 1 : 0;
    record.viewed = secondIs(value, 'V') ? 1 : 0;
    return numberKey(keyText, key);
}

bool parseChallenge(const std::string& keyText, const std::string& value, unsigned int& key,
                    Serializer::VexleyChallengeInfo& record)
{
    record.completed = startsWith(value, 'C') ? 1 : 0;
    return numberKey(keyText, key);
}

// Merges each record of a text into its map and writes the merged record
// back, all in one transaction; true when the map changed.
template <typename Key, typename Record, typename Parse, typename WriteBack>
bool mergeText(const std::string& text, std::map<Key, Record>& map, Parse parse, WriteBack writeBack)
{
    PlayerDatabase::Transaction transaction;
    bool changed = false;
    for (const auto& [keyText, value] : records(text))
    {
        Key key;
        Record record;
        if (!parse(keyText, value, key, record))
        {
            continue;
        }
        changed |= SerializerMerge::mergeInto(map, key, record);
        writeBack(key, map[key]);
    }
    return changed;
}

// The records of a text merged into a map of their own.
template <typename Key, typename Record, typename Parse>
void mergeRecords(const std::string& text, std::map<Key, Record>& map, Parse parse)
{
    for (const auto& [keyText, value] : records(text))
    {
        Key key;
        Record record;
        if (parse(keyText, value, key, record))
        {
            SerializerMerge::mergeInto(map, key, record);
        }
    }
}

std::string flags(uint8_t first, char set, char clear)
{
    return std::string(1, first ? set : clear);
}

template <typename Key, typename Record, typename Format>
std::string serialize(const std::map<Key, Record>& map, Format format)
{
    std::string text;
    for (const auto& [key, record] : map)
    {
        if constexpr (std::is_same_v<Key, std::string>)
        {
            text += key;
        }
        else
        {
            text += StringHelper::uIntToStr(key);
        }
        text += ":" + format(record) + ";";
    }
    return text;
}

std::string packText(const Serializer::LevelPackInfo& record)
{
    return flags(record.unlocked, 'U', 'u') + flags(record.played, 'P', 'p');
}

std::string levelText(const Serializer::LevelInfo& record)
{
    return StringHelper::uIntToStr(record.stars) + "," + flags(record.unlocked, 'U', 'u') + "," +
           StringHelper::uIntToStr(record.timesFinished) + "," + StringHelper::uIntToStr(record.bestScore) + "," +
           StringHelper::intToStr(record.collectibleFound);
}

std::string achievementText(const Serializer::AchievementInfo& record)
{
    return StringHelper::uIntToStr(record.percent);
}

std::string collectibleText(const Serializer::CollectibleInfo& record)
{
    return flags(record.unlocked, 'U', 'u') + flags(record.viewed, 'V', 'v');
}

std::string challengeText(const Serializer::VexleyChallengeInfo& record)
{
    return flags(record.completed, 'C', 'c');
}

// Two texts of one kind merged record by record, as the text of the result.
template <typename Key, typename Record, typename Parse, typename Format>
std::string mergedText(const std::string& first, const std::string& second, Parse parse, Format format)
{
    std::map<Key, Record> map;
    mergeRecords(first, map, parse);
    mergeRecords(second, map, parse);
    return serialize(map, format);
}

} // namespace

bool PlayerDataSerializer::deserializeAndMergeLevelPackInfo(const std::string& text)
{
    return mergeText(text, mLevelPackInfo, parsePack, _updateLocalLevelPackInfo);
}

bool PlayerDataSerializer::deserializeAndMergeLevelInfo(const std::string& text)
{
    return mergeText(text, mLevelInfo, parseLevel, _updateLocalLevelInfo);
}

bool PlayerDataSerializer::deserializeAndMergeAchievementInfo(const std::string& text)
{
    return mergeText(text, mAchievementInfo, parseAchievement, _updateLocalAchievementInfo);
}

bool PlayerDataSerializer::deserializeAndMergeCollectibleInfo(const std::string& text)
{
    return mergeText(text, mCollectibleInfo, parseCollectible, _updateLocalCollectibleInfo);
}

bool PlayerDataSerializer::deserializeAndMergeVexleyChallengeInfo(const std::string& text)
{
    return mergeText(text, mVexleyChallengeInfo, parseChallenge, _updateLocalVexleyChallengeInfo);
}

bool PlayerDataSerializer::deserializeAndMergeVexleyFoodInfo(const std::string& text)
{
    return mergeText(text, mVexleyFoodInfo, parseCollectible, _updateLocalVexleyFoodInfo);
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
        return mergedText<std::string, LevelPackInfo>(first, second, parsePack, packText);
    }
    if (key == CLOUD_LEVEL_INFO)
    {
        return mergedText<std::string, LevelInfo>(first, second, parseLevel, levelText);
    }
    if (key == CLOUD_ACHIEVEMENT_INFO)
    {
        return mergedText<std::string, AchievementInfo>(first, second, parseAchievement, achievementText);
    }
    if (key == CLOUD_COLLECTIBLE_INFO)
    {
        return mergedText<unsigned int, CollectibleInfo>(first, second, parseCollectible, collectibleText);
    }
    if (key == CLOUD_VEXLEY_CHALLENGE_INFO)
    {
        return mergedText<unsigned int, VexleyChallengeInfo>(first, second, parseChallenge, challengeText);
    }
    if (key == CLOUD_VEXLEY_FOOD_INFO)
    {
        return mergedText<unsigned int, CollectibleInfo>(first, second, parseCollectible, collectibleText);
    }
    return first;
}

} // namespace Ondrel
