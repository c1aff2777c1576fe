#include "Progress/CloudProgressSync.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDataSerializer.h"

#include "CloudKeyValueStore.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

namespace Ondrel
{

using Kestovar::Logger;
using Kestovar::Property;
using Kestovar::PropertyList;
using S = PlayerDataSerializer;

const char* const CloudProgressSync::KEYS[6] = {S::CLOUD_LEVEL_INFO,       S::CLOUD_LEVEL_PACK_INFO,
                                                S::CLOUD_COLLECTIBLE_INFO, S::CLOUD_VEXLEY_CHALLENGE_INFO,
                                                S::CLOUD_ACHIEVEMENT_INFO, S::CLOUD_VEXLEY_FOOD_INFO};

namespace
{

// The serializer's text of a key.
std::string serialized(const std::string& key)
{
    if (key == S::CLOUD_LEVEL_INFO)
    {
        return S::serializeLevelInfo();
    }
    if (key == S::CLOUD_LEVEL_PACK_INFO)
    {
        return S::serializeLevelPackInfo();
    }
    if (key == S::CLOUD_COLLECTIBLE_INFO)
    {
        return S::serializeCollectibleInfo();
    }
    if (key == S::CLOUD_VEXLEY_CHALLENGE_INFO)
    {
        return S::serializeVexleyChallengeInfo();
    }
    if (key == S::CLOUD_ACHIEVEMENT_INFO)
    {
        return S::serializeAchievementInfo();
    }
    return S::serializeVexleyFoodInfo();
}

} // namespace

CloudProgressSync::CloudProgressSync(Kestovar::Host::CloudKeyValueStore* store) : mStore(store)
{
    if (mStore)
    {
        mStore->mChangeCallback = [this](const std::vector<std::string>&) {
            if (mObservingChanges)
            {
                remotePlayerDataChanged();
            }
        };
        // Another device may have written between our merge and the write:
        // the store merges once more with what the file holds, under its lock.
        mStore->mMergeFunction = S::mergeCloudTexts;
    }
}

CloudProgressSync::~CloudProgressSync()
{
    if (mStore)
    {
        mStore->mChangeCallback = nullptr;
        mStore->mMergeFunction = nullptr;
    }
}

bool CloudProgressSync::isAvailable() const
{
    return mStore && mStore->isAvailable();
}

void CloudProgressSync::initLocalPlayerData()
{
    if (!mSiblingGameActive)
    {
        S::initAndMergeLocalInfo();
    }
}

void CloudProgressSync::getRemotePlayerData()
{
    if (!isAvailable() || mSiblingGameActive)
    {
        return;
    }
    std::string texts[6];
    bool anyPresent = false;
    for (int i = 0; i < 6; ++i)
    {
        anyPresent |= mStore->getString(KEYS[i], texts[i]);
    }
    if (!anyPresent)
    {
        return;
    }
    const std::string& levels = texts[0];
    const std::string& packs = texts[1];
    const std::string& collectibles = texts[2];
    const std::string& challenges = texts[3];
    const std::string& achievements = texts[4];
    const std::string& food = texts[5];

    if (GameSettings::getCloudSyncSetting())
    {
        const bool changed = S::mergeRemoteInfo(packs, levels, achievements, collectibles, challenges, food);
        // The cloud lacks something of ours when its texts differ from the
        // merged ones: another device wrote over them. Writing ours back
        // brings every device to the same progress.
        bool behind = false;
        for (int i = 0; i < 6 && !behind; ++i)
        {
            behind = serialized(KEYS[i]) != texts[i];
        }
        if ((changed || behind) && !mSending)
        {
            updateLocalPlayerDataAndSendToCloud();
        }
        return;
    }
    if (!GameSettings::hasPromptedForCloudSync() && !Kestovar::ScreenManager::isTransitioning())
    {
        PropertyList dialogue;
        dialogue.setValueForKey("DialogueType", Property(1));
        dialogue.setValueForKey("Header", Property(Kestovar::TextManager::getString("CLOUD_SYNC_PROMPT_HEADER")));
        dialogue.setValueForKey("Body", Property(Kestovar::TextManager::getString("CLOUD_SYNC_PROMPT_BODY")));
        dialogue.setValueForKey("ID", Property(PROMPT_DIALOGUE_ID));
        Kestovar::ScreenManager::pushScreen(GameSettings::SCREEN_DIALOGUE, dialogue);
        Kestovar::ScreenManager::commitScreenChanges();
        GameSettings::setPromptedForCloudSync(true);
    }
}

void CloudProgressSync::sendPlayerDataToCloud()
{
    if (!isAvailable() || mSiblingGameActive)
    {
        return;
    }
    mSending = true;
    getRemotePlayerData();
    mSending = false;
    for (const char* key : KEYS)
    {
        mStore->setString(key, serialized(key));
    }
    synchronize();
}

void CloudProgressSync::synchronize()
{
    // A write put off while another program holds the store is tried again
    // by poll; the store says so itself.
    if (!mStore->synchronize() && !mStore->isPutOff())
    {
        Logger::printf("QJX", Logger::Error, "Cloud store not written: %s\n", mStore->lastError().c_str());
    }
}

void CloudProgressSync::clearCloudData()
{
    if (!isAvailable())
    {
        return;
    }
    S::resetAll();
    // Clearing replaces the records whole: no merge with what is stored.
    for (const char* key : KEYS)
    {
        mStore->replaceString(key, serialized(key));
    }
    synchronize();
}

void CloudProgressSync::updateLocalPlayerDataAndSendToCloud()
{
    if (mSiblingGameActive || !GameSettings::getCloudSyncSetting())
    {
        return;
    }
    if (S::initAndMergeLocalInfo())
    {
        sendPlayerDataToCloud();
    }
}

void CloudProgressSync::remotePlayerDataChanged()
{
    Logger::printf("QJX", Logger::Info, "remotePlayerDataChanged notification!\n");
    if (mGameHasLoaded)
    {
        getRemotePlayerData();
    }
}

void CloudProgressSync::poll()
{
    if (isAvailable())
    {
        mStore->poll();
    }
}

} // namespace Ondrel
