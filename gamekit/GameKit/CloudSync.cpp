#include "GameKit/CloudSync.h"

#include "CloudKeyValueStore.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <chrono>
#include <thread>
#include <utility>

namespace GameKit
{

using Kestovar::Logger;
using Kestovar::Property;
using Kestovar::PropertyList;

CloudSync::CloudSync(Kestovar::Host::CloudKeyValueStore* store, CloudProgress progress)
    : mStore(store), mProgress(std::move(progress))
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
        if (mProgress.mergeTexts)
        {
            mStore->mMergeFunction = mProgress.mergeTexts;
        }
    }
}

CloudSync::~CloudSync()
{
    if (mStore)
    {
        mStore->mChangeCallback = nullptr;
        mStore->mMergeFunction = nullptr;
    }
}

bool CloudSync::isAvailable() const
{
    return mStore && mStore->isAvailable();
}

void CloudSync::initLocalPlayerData()
{
    if (!held())
    {
        mProgress.loadLocal();
    }
}

void CloudSync::catchUpAndGetRemotePlayerData()
{
    const bool observing = mObservingChanges;
    mObservingChanges = false;
    poll();
    mObservingChanges = observing;
    getRemotePlayerData();
}

void CloudSync::getRemotePlayerData()
{
    if (!isAvailable() || held())
    {
        return;
    }
    std::map<std::string, std::string> texts;
    bool anyPresent = false;
    for (const auto& record : mProgress.records)
    {
        anyPresent |= mStore->getString(record.key, texts[record.key]);
    }
    if (!anyPresent)
    {
        return;
    }

    if (mProgress.syncEnabled())
    {
        const bool changed = mProgress.mergeRemote(texts);
        // The cloud lacks something of ours when its texts differ from the
        // merged ones: another device wrote over them. Writing ours back
        // brings every device to the same progress.
        bool behind = false;
        for (const auto& record : mProgress.records)
        {
            behind = behind || record.serialize() != texts[record.key];
        }
        if ((changed || behind) && !mSending)
        {
            updateLocalPlayerDataAndSendToCloud();
        }
        return;
    }
    if (!mProgress.prompted() && !Kestovar::ScreenManager::isTransitioning())
    {
        PropertyList dialogue;
        dialogue.setValueForKey("DialogueType", Property(1));
        dialogue.setValueForKey("Header", Property(Kestovar::TextManager::getString("CLOUD_SYNC_PROMPT_HEADER")));
        dialogue.setValueForKey("Body", Property(Kestovar::TextManager::getString("CLOUD_SYNC_PROMPT_BODY")));
        dialogue.setValueForKey("ID", Property(mProgress.promptId));
        Kestovar::ScreenManager::pushScreen(mProgress.dialogueScreen, dialogue);
        Kestovar::ScreenManager::commitScreenChanges();
        mProgress.markPrompted();
    }
}

void CloudSync::sendPlayerDataToCloud()
{
    if (!isAvailable() || held())
    {
        return;
    }
    mSending = true;
    getRemotePlayerData();
    mSending = false;
    for (const auto& record : mProgress.records)
    {
        mStore->setString(record.key, record.serialize());
    }
    synchronize();
}

void CloudSync::synchronize()
{
    // A write put off while another program holds the store is tried again
    // by poll; the store says so itself.
    if (!mStore->synchronize() && !mStore->isPutOff())
    {
        Logger::printf("CloudSync", Logger::Error, "Cloud store not written: %s\n", mStore->lastError().c_str());
    }
}

void CloudSync::clearCloudData()
{
    if (!isAvailable())
    {
        return;
    }
    mProgress.resetAll();
    // Clearing replaces the records whole: no merge with what is stored.
    for (const auto& record : mProgress.records)
    {
        mStore->replaceString(record.key, record.serialize());
    }
    synchronize();
}

void CloudSync::updateLocalPlayerDataAndSendToCloud()
{
    if (held() || !mProgress.syncEnabled())
    {
        return;
    }
    if (mProgress.loadLocal())
    {
        sendPlayerDataToCloud();
    }
}

void CloudSync::sendBeforeExit()
{
    if (!isAvailable())
    {
        return;
    }
    updateLocalPlayerDataAndSendToCloud();
    // Nobody listens to changes any more: what the retries take is not
    // merged again.
    mObservingChanges = false;
    for (int tries = 0; tries < 25 && mStore->isPutOff(); ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mStore->poll();
    }
    if (mStore->isPutOff())
    {
        Logger::printf("CloudSync", Logger::Error, "Cloud store not written before the end: %s\n",
                       mStore->lastError().c_str());
    }
}

void CloudSync::remotePlayerDataChanged()
{
    Logger::printf("CloudSync", Logger::Info, "remotePlayerDataChanged notification!\n");
    if (mGameHasLoaded)
    {
        getRemotePlayerData();
    }
}

void CloudSync::poll()
{
    if (isAvailable())
    {
        mStore->poll();
    }
}

} // namespace GameKit
