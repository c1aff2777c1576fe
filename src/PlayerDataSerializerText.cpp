// The cloud texts: writing the maps out, and reading texts from the cloud
// into the maps and the database.
//
// Texts from the cloud are outside input. A record is skipped when its key
// cannot name a row (a text key holding a quote or a control character, a
// number key that is not a whole number); values are held to their ranges
// (stars 0-3, counts at least 0). A well-formed key without a row is kept in
// the map, so progress known only to another installation is not lost.

#include "PlayerDataSerializer.h"
#include "PlayerDataSerializerMerge.h"
#include "PlayerDatabase.h"

#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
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

uint32_t count(const std::string& text)
{
    return static_cast<uint32_t>(std::clamp<long long>(number(text), 0, UINT32_MAX));
}

bool startsWith(const std::string& text, char c)
{
    return !text.empty() && text[0] == c;
}

bool secondIs(const std::string& text, char c)
{
    return text.size() > 1 && text[1] == c;
}

Serializer::LevelInfo levelValue(const std::string& value)
{
    Serializer::LevelInfo info;
    const std::vector<std::string> pieces = StringHelper::split(value, ',');
    if (pieces.size() < 5)
    {
        return info;
    }
    info.stars = static_cast<uint8_t>(std::clamp<long long>(number(pieces[0]), 0, 3));
    info.unlocked = startsWith(pieces[1], 'U') ? 1 : 0;
    info.timesFinished = count(pieces[2]);
    info.bestScore = count(pieces[3]);
    info.collectibleFound = static_cast<int32_t>(std::clamp<long long>(number(pieces[4]), -1, INT32_MAX));
    return info;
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

bool textKey(const std::string& keyText, std::string& key)
{
    key = keyText;
    return isTextKey(keyText);
}

bool parseCollectible(const std::string& keyText, const std::string& value, unsigned int& key,
                      Serializer::CollectibleInfo& record)
{
    record.unlocked = startsWith(value, 'U') ? 1 : 0;
    record.viewed = secondIs(value, 'V') ? 1 : 0;
    return numberKey(keyText, key);
}

} // namespace

bool PlayerDataSerializer::deserializeAndMergeLevelPackInfo(const std::string& text)
{
    return mergeText(
        text, mLevelPackInfo,
        [](const std::string& keyText, const std::string& value, std::string& key, LevelPackInfo& record) {
            record.unlocked = startsWith(value, 'U') ? 1 : 0;
            record.played = secondIs(value, 'P') ? 1 : 0;
            return textKey(keyText, key);
        },
        _updateLocalLevelPackInfo);
}

bool PlayerDataSerializer::deserializeAndMergeLevelInfo(const std::string& text)
{
    return mergeText(
        text, mLevelInfo,
        [](const std::string& keyText, const std::string& value, std::string& key, LevelInfo& record) {
            record = levelValue(value);
            return textKey(keyText, key);
        },
        _updateLocalLevelInfo);
}

bool PlayerDataSerializer::deserializeAndMergeAchievementInfo(const std::string& text)
{
    return mergeText(
        text, mAchievementInfo,
        [](const std::string& keyText, const std::string& value, std::string& key, AchievementInfo& record) {
            record.percent = static_cast<uint8_t>(std::clamp<long long>(number(value), 0, 255));
            return textKey(keyText, key);
        },
        _updateLocalAchievementInfo);
}

bool PlayerDataSerializer::deserializeAndMergeCollectibleInfo(const std::string& text)
{
    return mergeText(text, mCollectibleInfo, parseCollectible, _updateLocalCollectibleInfo);
}

bool PlayerDataSerializer::deserializeAndMergeVexleyChallengeInfo(const std::string& text)
{
    return mergeText(
        text, mVexleyChallengeInfo,
        [](const std::string& keyText, const std::string& value, unsigned int& key, VexleyChallengeInfo& record) {
            record.completed = startsWith(value, 'C') ? 1 : 0;
            return numberKey(keyText, key);
        },
        _updateLocalVexleyChallengeInfo);
}

bool PlayerDataSerializer::deserializeAndMergeVexleyFoodInfo(const std::string& text)
{
    return mergeText(text, mVexleyFoodInfo, parseCollectible, _updateLocalVexleyFoodInfo);
}

namespace
{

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

std::string collectibleText(const Serializer::CollectibleInfo& record)
{
    return flags(record.unlocked, 'U', 'u') + flags(record.viewed, 'V', 'v');
}

} // namespace

std::string PlayerDataSerializer::serializeLevelPackInfo()
{
    return serialize(mLevelPackInfo, [](const LevelPackInfo& record) {
        return flags(record.unlocked, 'U', 'u') + flags(record.played, 'P', 'p');
    });
}

std::string PlayerDataSerializer::serializeLevelInfo()
{
    return serialize(mLevelInfo, [](const LevelInfo& record) {
        return StringHelper::uIntToStr(record.stars) + "," + flags(record.unlocked, 'U', 'u') + "," +
               StringHelper::uIntToStr(record.timesFinished) + "," + StringHelper::uIntToStr(record.bestScore) + "," +
               StringHelper::intToStr(record.collectibleFound);
    });
}

std::string PlayerDataSerializer::serializeAchievementInfo()
{
    return serialize(mAchievementInfo,
                     [](const AchievementInfo& record) { return StringHelper::uIntToStr(record.percent); });
}

std::string PlayerDataSerializer::serializeCollectibleInfo()
{
    return serialize(mCollectibleInfo, collectibleText);
}

std::string PlayerDataSerializer::serializeVexleyChallengeInfo()
{
    return serialize(mVexleyChallengeInfo,
                     [](const VexleyChallengeInfo& record) { return flags(record.completed, 'C', 'c'); });
}

std::string PlayerDataSerializer::serializeVexleyFoodInfo()
{
    return serialize(mVexleyFoodInfo, collectibleText);
}

} // namespace Ondrel
