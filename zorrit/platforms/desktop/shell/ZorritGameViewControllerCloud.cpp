// The sibling program's cloud progress sync: the store exists only when a
// cloud folder is configured, and the sync's own class decides what is read,
// merged, asked and written. Change notifications are heard only while the
// program is active and once the game has loaded.

#include "ZorritGameViewController.h"

#include "Progress/CloudProgressSync.h"

#include "CloudKeyValueStore.h"
#include "Utilities/Logger.h"

namespace Zorrit
{

using namespace Kestovar;

void ZorritGameViewController::initiCloudAvailability()
{
    if (mCloudSync)
        return;
    if (!mCloudFolder.empty())
    {
        mCloudStore = std::make_unique<Host::CloudKeyValueStore>(mCloudFolder);
        if (!mCloudStore->isAvailable())
            Logger::printf(kChannel, Logger::Error, "The cloud folder %s cannot be used: no cloud progress\n",
                           mCloudFolder.c_str());
    }
    // Without a store the sync still loads the serializer from the database.
    mCloudSync = std::make_unique<CloudProgressSync>(mCloudStore.get());
    mCloudSync->mObservingChanges = false;
    mCloudSync->mGameHasLoaded = mGameHasLoaded;
    mICloudAvailable = mCloudSync->isAvailable();
}

void ZorritGameViewController::registeriCloudNotifications()
{
    if (mICloudAvailable && mCloudSync)
        mCloudSync->mObservingChanges = true;
}

void ZorritGameViewController::unregisteriCloudNotifications()
{
    if (mICloudAvailable && mCloudSync)
        mCloudSync->mObservingChanges = false;
}

void ZorritGameViewController::initLocalPlayerData()
{
    if (mCloudSync)
        mCloudSync->initLocalPlayerData();
}

void ZorritGameViewController::getRemotePlayerData()
{
    if (!mCloudSync || !mICloudAvailable)
        return;
    mCloudSync->catchUpAndGetRemotePlayerData();
}

void ZorritGameViewController::sendPlayerDataToCloud()
{
    if (mCloudSync)
        mCloudSync->sendPlayerDataToCloud();
}

void ZorritGameViewController::clearCloudData()
{
    if (mCloudSync)
        mCloudSync->clearCloudData();
}

void ZorritGameViewController::updateLocalPlayerDataAndSendToCloud()
{
    if (mCloudSync)
        mCloudSync->updateLocalPlayerDataAndSendToCloud();
}

void ZorritGameViewController::sendPlayerDataBeforeExit()
{
    if (mCloudSync && mGameHasLoaded)
        mCloudSync->sendBeforeExit();
}

} // namespace Zorrit
