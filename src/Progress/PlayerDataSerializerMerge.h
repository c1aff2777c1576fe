#pragma once

// The field rules shared by the database merge and the cloud merge of
// PlayerDataSerializer: a flag is raised and never lowered, a number only
// grows. Used by the serializer's own sources only.

#include "Progress/PlayerDataSerializer.h"

#include <map>
#include <string>

namespace Ondrel::SerializerMerge
{

using Serializer = PlayerDataSerializer;

// Raises a flag that is 0 in `into` and 1 in `other`; true when it did.
inline bool raise(uint8_t& into, uint8_t other)
{
    if (into == 0 && other == 1)
    {
        into = 1;
        return true;
    }
    return false;
}

inline bool mergeRecord(Serializer::LevelPackInfo& into, const Serializer::LevelPackInfo& other)
{
    const bool unlocked = raise(into.unlocked, other.unlocked);
    return raise(into.played, other.played) || unlocked;
}

inline bool mergeRecord(Serializer::CollectibleInfo& into, const Serializer::CollectibleInfo& other)
{
    const bool unlocked = raise(into.unlocked, other.unlocked);
    return raise(into.viewed, other.viewed) || unlocked;
}

inline bool mergeRecord(Serializer::VexleyChallengeInfo& into, const Serializer::VexleyChallengeInfo& other)
{
    return raise(into.completed, other.completed);
}

inline bool mergeRecord(Serializer::AchievementInfo& into, const Serializer::AchievementInfo& other)
{
    if (other.percent > into.percent)
    {
        into.percent = other.percent;
        return true;
    }
    return false;
}

inline bool mergeRecord(Serializer::LevelInfo& into, const Serializer::LevelInfo& other)
{
    return into.merge(other.stars, other.unlocked, other.timesFinished, other.bestScore, other.collectibleFound);
}

// Inserts the record under a new key, or merges it into the stored one;
// true when the map changed.
template <typename Key, typename Record>
bool mergeInto(std::map<Key, Record>& map, const Key& key, const Record& record)
{
    auto found = map.find(key);
    if (found == map.end())
    {
        map.emplace(key, record);
        return true;
    }
    return mergeRecord(found->second, record);
}

// A stored percentage (0-100, as text) scaled to the 0-255 byte.
uint8_t percentToByte(const std::string& text);
// The byte back to a percentage, at most 100.
float byteToPercent(uint8_t percent);

} // namespace Ondrel::SerializerMerge
