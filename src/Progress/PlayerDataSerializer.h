#pragma once

// Progress mirrored between the player database and the cloud key-value
// store. Six record maps (packs, levels, achievements, collectibles, the
// second character's challenges, food items) are filled from the database,
// written as six texts for the cloud, and merged with texts from the cloud
// field by field, keeping the better value of each field; improvements are
// written back to the database. Every installation that shares a cloud
// account reads and writes the same texts, so their format is fixed:
//
//   LevelPackInfo        LP_BONUS:Up;LP_ONE:UP;
//   LevelInfo            LN_VOLCANO:3,U,4,12500,-1;_m_LN_VOLCANO:1,U,1,800,3;
//   AchievementInfo      ACH_10_DAYS:255;ACH_POISONWATER:102;
//   CollectibleInfo      3:UV;7:Uv;
//   VexleyChallengeInfo  2:C;5:c;
//   VexleyFoodInfo       1:Uv;
//
// Static members only, used on the game loop's thread. The definitions:
//   PlayerDataSerializer.cpp           maps, level keys, database to maps
//   PlayerDataSerializerText.cpp       maps to texts, texts into the maps
//   PlayerDataSerializerWriteBack.cpp  merged records into the database

#include "GameKit/CloudRecords.h"

#include <cstdint>
#include <map>
#include <string>

namespace Ondrel
{

class PlayerDataSerializer
{
public:
    PlayerDataSerializer() = delete;

    using LevelPackInfo = GameKit::CloudRecords::PackRecord;

    struct LevelInfo
    {
        uint8_t stars = 0;
        uint8_t unlocked = 0;
        uint32_t timesFinished = 0;
        uint32_t bestScore = 0;
        // -1 when no collectible was found.
        int32_t collectibleFound = -1;

        // Keeps the higher stars, finishes and score, raises the unlocked
        // flag, and takes a found collectible when none was found before;
        // of two different found collectibles the lower id is kept, so every
        // installation reaches the same record whatever the order of its
        // merges. True when a field changed.
        bool merge(uint8_t otherStars, uint8_t otherUnlocked, uint32_t otherTimesFinished, uint32_t otherBestScore,
                   int32_t otherCollectibleFound);
    };

    struct AchievementInfo
    {
        // The percentage scaled to 0-255.
        uint8_t percent = 0;
    };

    using CollectibleInfo = GameKit::CloudRecords::FoundRecord;

    struct VexleyChallengeInfo
    {
        uint8_t completed = 0;
    };

    // The cloud store's keys of the six texts.
    static constexpr const char* CLOUD_LEVEL_PACK_INFO = "LevelPackInfo";
    static constexpr const char* CLOUD_LEVEL_INFO = "LevelInfo";
    static constexpr const char* CLOUD_ACHIEVEMENT_INFO = "AchievementInfo";
    static constexpr const char* CLOUD_COLLECTIBLE_INFO = "CollectibleInfo";
    static constexpr const char* CLOUD_VEXLEY_CHALLENGE_INFO = "VexleyChallengeInfo";
    static constexpr const char* CLOUD_VEXLEY_FOOD_INFO = "VexleyFoodInfo";

    // Level keys of the mystery storyline start with this.
    static constexpr const char* MYSTERY_KEY_PREFIX = "_m_";
    static constexpr int MASK_MYSTERY = 16;
    static constexpr int MASK_OTHER = 14;

    // The maps, ordered by key (texts byte-wise). They start empty, only grow
    // and are emptied by resetAll. A remote record whose key names no
    // database row is left out of them.
    static std::map<std::string, LevelPackInfo> mLevelPackInfo;
    static std::map<std::string, LevelInfo> mLevelInfo;
    static std::map<std::string, AchievementInfo> mAchievementInfo;
    static std::map<unsigned int, CollectibleInfo> mCollectibleInfo;
    static std::map<unsigned int, VexleyChallengeInfo> mVexleyChallengeInfo;
    static std::map<unsigned int, CollectibleInfo> mVexleyFoodInfo;

    // Database into the maps: the six merges in the order packs, levels,
    // achievements, collectibles, challenges, food. Always true.
    static bool initAndMergeLocalInfo();
    static bool initAndMergeLocalLevelPackInfo();
    static bool initAndMergeLocalLevelInfo();
    static bool initAndMergeLocalAchievementInfo();
    static bool initAndMergeLocalCollectibleInfo();
    static bool initAndMergeLocalVexleyChallengeInfo();
    static bool initAndMergeLocalVexleyFoodInfo();

    // Cloud texts into the maps and the database, as one database
    // transaction; true when any map record changed. Every text is merged.
    static bool mergeRemoteInfo(const std::string& packs, const std::string& levels, const std::string& achievements,
                                const std::string& collectibles, const std::string& challenges,
                                const std::string& food);
    static bool deserializeAndMergeLevelPackInfo(const std::string& text);
    static bool deserializeAndMergeLevelInfo(const std::string& text);
    static bool deserializeAndMergeAchievementInfo(const std::string& text);
    static bool deserializeAndMergeCollectibleInfo(const std::string& text);
    static bool deserializeAndMergeVexleyChallengeInfo(const std::string& text);
    static bool deserializeAndMergeVexleyFoodInfo(const std::string& text);

    static std::string serializeLevelPackInfo();
    static std::string serializeLevelInfo();
    static std::string serializeAchievementInfo();
    static std::string serializeCollectibleInfo();
    static std::string serializeVexleyChallengeInfo();
    static std::string serializeVexleyFoodInfo();

    // Two cloud texts of the kind stored under `cloudKey` merged record by
    // record by the rules of the maps, as one text; the maps and the database
    // are not touched. `first` for a key that is not one of the six.
    static std::string mergeCloudTexts(const std::string& cloudKey, const std::string& first,
                                       const std::string& second);

    // Write one merged record to the database where it improves the row;
    // nothing when no row matches.
    static void _updateLocalLevelPackInfo(const std::string& packName, const LevelPackInfo& info);
    static void _updateLocalLevelInfo(const std::string& levelKey, const LevelInfo& info);
    static void _updateLocalAchievementInfo(const std::string& id, const AchievementInfo& info);
    static void _updateLocalCollectibleInfo(unsigned int id, const CollectibleInfo& info);
    static void _updateLocalVexleyFoodInfo(unsigned int id, const CollectibleInfo& info);
    static void _updateLocalVexleyChallengeInfo(unsigned int id, const VexleyChallengeInfo& info);

    // The Storyline of a pack; -1 when there is no such pack.
    static int getStorylineForPack(const std::string& packName);
    // "_m_" + name for the mystery storyline, the name otherwise.
    static std::string levelAndStorylineToKey(const std::string& levelName, int storyline);
    // The level name of a key, with the class mask of the storylines it
    // stands for (16 mystery, 14 the others).
    static std::string decodeLevelAndStorylineBitmaskFromKey(const std::string& levelKey, int& mask);

    static void resetAll();
};

} // namespace Ondrel
