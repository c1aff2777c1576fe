#pragma once

// The sibling game's progress mirrored between its player database (key
// 1000) and the cloud key-value store. Four record maps (packs, levels,
// achievements, collectibles) are filled from the database, written as four
// texts for the cloud and merged with texts from the cloud field by field,
// keeping the better value of each field; improvements are written back to
// existing rows only. Every installation sharing a cloud account reads and
// writes the same texts, so their format is fixed:
//
//   LevelPackInfo    LP_1:Up;LP_2:UP;
//   LevelInfo        L1_2:3,U,4,2600,sock;
//   AchievementInfo  A_7:255;
//   CollectibleInfo  sock:UV;
//
// Static members only, used on the game loop's thread; the standalone shell
// decides when to load, upload and merge.

#include "GameKit/CloudRecords.h"

#include <cstdint>
#include <map>
#include <string>

namespace Zorrit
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
        // Empty when no collectible was found.
        std::string collectibleFound;

        // Keeps the higher stars, finishes and score, raises the unlocked
        // flag, and takes a found collectible when none was found before.
        // True when a field changed.
        bool merge(uint8_t otherStars, uint8_t otherUnlocked, uint32_t otherTimesFinished, uint32_t otherBestScore,
                   const std::string& otherCollectible);
    };

    struct AchievementInfo
    {
        // The percentage scaled to 0-255.
        uint8_t progress = 0;
    };

    using CollectibleInfo = GameKit::CloudRecords::FoundRecord;

    // The cloud store's keys of the four texts.
    static constexpr const char* CLOUD_LEVEL_PACK_INFO = "LevelPackInfo";
    static constexpr const char* CLOUD_LEVEL_INFO = "LevelInfo";
    static constexpr const char* CLOUD_ACHIEVEMENT_INFO = "AchievementInfo";
    static constexpr const char* CLOUD_COLLECTIBLE_INFO = "CollectibleInfo";

    // The maps, ordered by key (byte-wise). They start empty, only grow and
    // are emptied by resetAll. A remote record whose key names no database
    // row is left out of them.
    static std::map<std::string, LevelPackInfo> mLevelPackInfo;
    static std::map<std::string, LevelInfo> mLevelInfo;
    static std::map<std::string, AchievementInfo> mAchievementInfo;
    static std::map<std::string, CollectibleInfo> mCollectibleInfo;

    // Database into the maps: packs, levels, achievements, collectibles.
    // Always true.
    static bool initAndMergeLocalInfo();
    static bool initAndMergeLocalLevelPackInfo();
    static bool initAndMergeLocalLevelInfo();
    static bool initAndMergeLocalAchievementInfo();
    static bool initAndMergeLocalCollectibleInfo();

    // Cloud texts into the maps and the database; true when any map record
    // changed. All four are merged.
    static bool mergeRemoteInfo(const std::string& packs, const std::string& levels, const std::string& achievements,
                                const std::string& collectibles);
    static bool deserializeAndMergeLevelPackInfo(const std::string& text);
    static bool deserializeAndMergeLevelInfo(const std::string& text);
    static bool deserializeAndMergeAchievementInfo(const std::string& text);
    static bool deserializeAndMergeCollectibleInfo(const std::string& text);

    static std::string serializeLevelPackInfo();
    static std::string serializeLevelInfo();
    static std::string serializeAchievementInfo();
    static std::string serializeCollectibleInfo();

    // Two cloud texts of the kind stored under `cloudKey` merged record by
    // record by the rules of the maps, as one text; the maps and the database
    // are not touched. `first` for a key that is not one of the four.
    static std::string mergeCloudTexts(const std::string& cloudKey, const std::string& first,
                                       const std::string& second);

    // Write a remote record that changed a map to the database where it
    // improves the row; nothing when no row matches.
    static void _updateLocalLevelPackInfo(const std::string& packName, const LevelPackInfo& info);
    static void _updateLocalLevelInfo(const std::string& name, const LevelInfo& info);
    static void _updateLocalAchievementInfo(const std::string& id, const AchievementInfo& info);
    static void _updateLocalCollectibleInfo(const std::string& baseName, const CollectibleInfo& info);

    // A stored percentage (0-100) as the 0-255 byte, rounded so that 100
    // and 255 map onto each other; and back.
    static uint8_t percentToProgress(double percent);
    static double progressToPercent(uint8_t progress);

    static void resetAll();
};

} // namespace Zorrit
