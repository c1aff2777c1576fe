// Cloud progress sync as the view controller runs it: the store exists only
// when a cloud folder is configured; the sync's own class decides what is
// read, merged, asked and written. Nothing moves while the sibling game
// runs, and change notifications are heard only while the application is
// active and once the game has loaded.

#include "OndrelViewController.h"

#include "Progress/CloudProgressSync.h"

#include "CloudKeyValueStore.h"
#include "Utilities/Logger.h"

namespace Ondrel
{

using namespace Kestovar;

void OndrelViewController::initiCloudAvailability()
{
    if (!mContext.cloudFolder.empty())
    {
        mCloudStore = std::make_unique<Host::CloudKeyValueStore>(mContext.cloudFolder);
        if (!mCloudStore->isAvailable())
            Logger::printf(kShellChannel, Logger::Error, "The cloud folder %s cannot be used: no cloud progress\n",
                           mContext.cloudFolder.c_str());
    }
    // Without a store the sync still keeps the serializer loaded from the
    // player database.
    mCloudSync = std::make_unique<CloudProgressSync>(mCloudStore.get());
    mCloudSync->mObservingChanges = false;
    mCloudSync->mGameHasLoaded = mGameHasLoaded;
    mICloudAvailable = mCloudSync->isAvailable();
}

void OndrelViewController::registeriCloudNotifications()
{
    if (mICloudAvailable && mCloudSync)
        mCloudSync->mObservingChanges = true;
}

void OndrelViewController::unregisteriCloudNotifications()
{
    if (mICloudAvailable && mCloudSync)
        mCloudSync->mObservingChanges = false;
}

void OndrelViewController::initLocalPlayerData()
{
    if (mCloudSync)
        mCloudSync->initLocalPlayerData();
}

void OndrelViewController::getRemotePlayerData()
{
    if (!mCloudSync || !mICloudAvailable || mZorritGameActive)
        return;
    mCloudSync->catchUpAndGetRemotePlayerData();
}

void OndrelViewController::sendPlayerDataToCloud()
{
    if (mCloudSync)
        mCloudSync->sendPlayerDataToCloud();
}

void OndrelViewController::clearCloudData()
{
    if (mCloudSync)
        mCloudSync->clearCloudData();
}

void OndrelViewController::updateLocalPlayerDataAndSendToCloud()
{
    if (mCloudSync)
        mCloudSync->updateLocalPlayerDataAndSendToCloud();
}

} // namespace Ondrel
