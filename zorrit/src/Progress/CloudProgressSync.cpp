/*
 * Feeds the shared cloud sync of GameKit with what belongs to this game. The constructor hands its
 * base class the store and a filled GameKit::CloudProgress: record keys paired with their
 * serializers, and the functions for merging, loading, resetting and prompting. The base class
 * does the reading and writing and reaches the serializer and the settings through these entries.
 */
#include "Progress/CloudProgressSync.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"
#include "Screens/ScreenIds.h"

namespace Zorrit
{

using S = PlayerDataSerializer;

const char* const CloudProgressSync::KEYS[4] = {S::CLOUD_LEVEL_INFO, S::CLOUD_LEVEL_PACK_INFO,
                                                S::CLOUD_COLLECTIBLE_INFO, S::CLOUD_ACHIEVEMENT_INFO};

namespace
{

// The keys of KEYS, in its order, with their texts.
std::vector<GameKit::CloudProgress::Record> records()
{
    return {{S::CLOUD_LEVEL_INFO, S::serializeLevelInfo},
            {S::CLOUD_LEVEL_PACK_INFO, S::serializeLevelPackInfo},
            {S::CLOUD_COLLECTIBLE_INFO, S::serializeCollectibleInfo},
            {S::CLOUD_ACHIEVEMENT_INFO, S::serializeAchievementInfo}};
}

GameKit::CloudProgress siblingProgress()
{
    GameKit::CloudProgress progress;
    progress.records = records();
    // The merge takes packs before levels and achievements before collectibles, unlike the order
    // of KEYS, so each text is picked by its key. at() throws when a key is absent.
    progress.mergeRemote = [](const std::map<std::string, std::string>& texts) {
        return S::mergeRemoteInfo(texts.at(S::CLOUD_LEVEL_PACK_INFO), texts.at(S::CLOUD_LEVEL_INFO),
                                  texts.at(S::CLOUD_ACHIEVEMENT_INFO), texts.at(S::CLOUD_COLLECTIBLE_INFO));
    };
    progress.loadLocal = S::initAndMergeLocalInfo;
    progress.resetAll = S::resetAll;
    progress.mergeTexts = S::mergeCloudTexts;
    progress.syncEnabled = GameSettings::getCloudSyncSetting;
    progress.prompted = GameSettings::hasPromptedForCloudSync;
    progress.markPrompted = [] { GameSettings::setPromptedForCloudSync(true); };
    progress.dialogueScreen = SID_Dialogue;
    progress.promptId = CloudProgressSync::PROMPT_DIALOGUE_ID;
    return progress;
}

} // namespace

CloudProgressSync::CloudProgressSync(Kestovar::Host::CloudKeyValueStore* store)
    : GameKit::CloudSync(store, siblingProgress())
{
}

} // namespace Zorrit
