/*
 * Describes the main game's progress to the shared cloud sync as a set of functions. The
 * constructor hands that description to GameKit::CloudSync, which then reaches
 * PlayerDataSerializer for the record texts and merges, and GameSettings for the switch and the
 * prompt flag. No progress is kept here.
 */
#include "Progress/CloudProgressSync.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"

namespace Ondrel
{

using S = PlayerDataSerializer;

const char* const CloudProgressSync::KEYS[6] = {S::CLOUD_LEVEL_INFO,       S::CLOUD_LEVEL_PACK_INFO,
                                                S::CLOUD_COLLECTIBLE_INFO, S::CLOUD_VEXLEY_CHALLENGE_INFO,
                                                S::CLOUD_ACHIEVEMENT_INFO, S::CLOUD_VEXLEY_FOOD_INFO};

namespace
{

// The keys of KEYS, in its order, with their texts.
std::vector<GameKit::CloudProgress::Record> records()
{
    // The serializers are passed uncalled, so each text is made when it is asked for. A new record
    // needs an entry here, in KEYS and in mergeRemote.
    return {{S::CLOUD_LEVEL_INFO, S::serializeLevelInfo},
            {S::CLOUD_LEVEL_PACK_INFO, S::serializeLevelPackInfo},
            {S::CLOUD_COLLECTIBLE_INFO, S::serializeCollectibleInfo},
            {S::CLOUD_VEXLEY_CHALLENGE_INFO, S::serializeVexleyChallengeInfo},
            {S::CLOUD_ACHIEVEMENT_INFO, S::serializeAchievementInfo},
            {S::CLOUD_VEXLEY_FOOD_INFO, S::serializeVexleyFoodInfo}};
}

GameKit::CloudProgress mainGameProgress()
{
    GameKit::CloudProgress progress;
    progress.records = records();
    progress.mergeRemote = [](const std::map<std::string, std::string>& texts) {
        // The map must hold all six keys, as at() throws for a missing one. Packs come before
        // levels here, unlike in KEYS; all the arguments are strings, so a swap would still
        // compile.
        return S::mergeRemoteInfo(texts.at(S::CLOUD_LEVEL_PACK_INFO), texts.at(S::CLOUD_LEVEL_INFO),
                                  texts.at(S::CLOUD_ACHIEVEMENT_INFO), texts.at(S::CLOUD_COLLECTIBLE_INFO),
                                  texts.at(S::CLOUD_VEXLEY_CHALLENGE_INFO), texts.at(S::CLOUD_VEXLEY_FOOD_INFO));
    };
    progress.loadLocal = S::initAndMergeLocalInfo;
    progress.resetAll = S::resetAll;
    progress.mergeTexts = S::mergeCloudTexts;
    progress.syncEnabled = GameSettings::getCloudSyncSetting;
    progress.prompted = GameSettings::hasPromptedForCloudSync;
    progress.markPrompted = [] { GameSettings::setPromptedForCloudSync(true); };
    progress.dialogueScreen = GameSettings::SCREEN_DIALOGUE;
    progress.promptId = CloudProgressSync::PROMPT_DIALOGUE_ID;
    return progress;
}

} // namespace

// The description is built before mSiblingGameActive is initialised, so mainGameProgress must not
// depend on the object.
CloudProgressSync::CloudProgressSync(Kestovar::Host::CloudKeyValueStore* store)
    : GameKit::CloudSync(store, mainGameProgress())
{
}

} // namespace Ondrel
