#pragma once

// The six cloud record texts of the player's progress, taken together: what
// the serializer writes now, and a merge of all six back in.

#include "Progress/PlayerDataSerializer.h"

#include <ostream>
#include <string>

namespace OndrelTest
{

struct CloudTexts
{
    std::string packs, levels, achievements, collectibles, challenges, food;

    static CloudTexts current()
    {
        using S = Ondrel::PlayerDataSerializer;
        return {S::serializeLevelPackInfo(),   S::serializeLevelInfo(),           S::serializeAchievementInfo(),
                S::serializeCollectibleInfo(), S::serializeVexleyChallengeInfo(), S::serializeVexleyFoodInfo()};
    }
    bool merge() const
    {
        return Ondrel::PlayerDataSerializer::mergeRemoteInfo(packs, levels, achievements, collectibles, challenges,
                                                             food);
    }
    bool operator==(const CloudTexts&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CloudTexts& t)
{
    return out << "[" << t.packs << "|" << t.levels << "|" << t.achievements << "|" << t.collectibles << "|"
               << t.challenges << "|" << t.food << "]";
}

} // namespace OndrelTest
