#pragma once

// The field rules shared by the database merge and the cloud merge of
// PlayerDataSerializer: a flag is raised and never lowered, a number only
// grows. Used by the serializer's own sources only.

#include "Progress/PlayerDataSerializer.h"

#include "GameKit/CloudRecords.h"

#include <map>
#include <string>

namespace Ondrel::SerializerMerge
{

using Serializer = PlayerDataSerializer;

using GameKit::CloudRecords::raise;

using GameKit::CloudRecords::mergeRecord;

inline bool mergeRecord(Serializer::VexleyChallengeInfo& into, const Serializer::VexleyChallengeInfo& other)
{
    return raise(into.completed, other.completed);
}

inline bool mergeRecord(Serializer::AchievementInfo& into, const Serializer::AchievementInfo& other)
{
    return GameKit::CloudRecords::raiseTo(into.percent, other.percent);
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
    return GameKit::CloudRecords::mergeInto(map, key, record,
                                            [](Record& into, const Record& other) { return mergeRecord(into, other); });
}

// A stored percentage (0-100, as text) scaled to the 0-255 byte.
uint8_t percentToByte(const std::string& text);
// The byte back to a percentage, at most 100.
float byteToPercent(uint8_t percent);

} // namespace Ondrel::SerializerMerge
