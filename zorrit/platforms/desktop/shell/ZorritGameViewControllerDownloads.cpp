// The sibling program's downloads: the content client on the platform's
// services, the player-database rows it keeps, the overlay and sound
// manager it drives, and the requests of the game that reach it.

#include "ZorritGameViewController.h"
#include "ZorritSharedRequests.h"

#include "Screens/NotificationSingleton.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Services.h"

#include "GameKit/PlayerRows.h"

#include "assets/ContentInstall.h"
#include "assets/EasyURLCopy.h"
#include "assets/ZorritContentClient.h"

#include "EAGLView.h"

#include "IO/ZipUtilities.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

namespace Zorrit
{

using namespace Kestovar;
namespace Assets = Ondrel::Assets;
namespace fs = std::filesystem;

namespace
{

// Looks up one PlayerData row and reads its text as a base-10 integer. When firstText finds
// nothing the result is nullopt, which callers can tell from a stored 0. strtoll takes the leading
// digits and gives 0 for text that starts with no number, so "12x" reads as 12 and "x" as 0. The
// name is bound as a parameter, so quotes in it cannot change the statement.
std::optional<int64_t> readEvent(int key, const std::string& name)
{
    std::string value;
    if (!GameKit::PlayerRows::firstText(key, "SELECT EventValue FROM PlayerData WHERE EventName=?",
                                        SQLParams{SQLValue(name)}, value))
        return std::nullopt;
    return static_cast<int64_t>(std::strtoll(value.c_str(), nullptr, 10));
}

// Only the two rows there are change: a missing row stays missing.
void updateEvent(int key, const std::string& name, int64_t value)
{
    GameKit::PlayerRows::execute(key, "UPDATE PlayerData SET EventValue=? WHERE EventName=?",
                                 SQLParams{SQLValue(static_cast<long long>(value)), SQLValue(name)});
}

} // namespace

// Builds the content client at most once, and only when the services are set and the "Orvex"
// folder already exists under the library folder. If either is missing it leaves mContentClient
// null, so a later call can try again. The other download methods test that pointer and do
// nothing, or answer false, while it is null.
void ZorritGameViewController::setUpDownloads()
{
    if (mContentClient || !mServices)
        return;
    const fs::path folder = fs::path(mLibraryFolder) / "Orvex";
    // The error_code overload keeps is_directory from throwing; a folder that cannot be examined
    // counts as absent.
    std::error_code error;
    if (mLibraryFolder.empty() || !fs::is_directory(folder, error))
        return;
    Assets::markFolderDoNotBackup(folder);

    Assets::AssetManagerEnvironment environment;
    // The queue is passed by address and the lambda below captures this, so the services and the
    // controller must both outlive the copier and the client.
    environment.transfer.mainQueue = &mServices->queue;
    environment.transfer.networkStatus = [this] { return internetConnectionStatus(); };
    environment.transfer.caFile = setting("ca_file");
    // The copier is built from the transfer settings, so they must be filled in before this line.
    // The environment gets a plain pointer to it, while mOrvexCopier keeps the ownership and must
    // last as long as the client.
    mOrvexCopier = std::make_unique<Assets::EasyURLCopy>(environment.transfer);
    environment.copier = mOrvexCopier.get();
    environment.notifications = std::make_shared<Assets::DownloadNotificationCenter>();
    // The asset service's address ("https://host/orvex/api/"); none: no
    // catalog is ever asked for.
    environment.productionBase = setting("orvex_url");
    environment.stagingBase = setting("orvex_staging_url");

    Assets::ZorritClientHooks hooks;
    hooks.broadcast = [](int id, const PropertyList& properties) { Ondrel::broadcastSiblingReply(id, properties); };
    hooks.playerData = [](const std::string& name) { return readEvent(kDatabaseKey, name); };
    hooks.setPlayerData = [](const std::string& name, int64_t value) { updateEvent(kDatabaseKey, name, value); };
    hooks.setBusy = [](bool on) { NotificationSingleton::getInstancePtr()->setBusy(on); };
    // Downloaded descriptions reload content but run no SQL: the database
    // changes only by the shipped update scripts.
    hooks.loadArchiveDescription = [](const std::string& path, const std::string& contentBase) {
        ZipUtilities::LoadArchiveDescription(path, contentBase, true, false);
    };
    hooks.voiceOverStarted = [] { NotificationSingleton::getInstancePtr()->showVODownloadProgress(); };
    // On failure the player is told and the sound folders stay as they were. On success the
    // localized folder is mapped for the language current when the download ends, which may differ
    // from the one at its start.
    hooks.voiceOverFinished = [](bool succeeded) {
        if (!succeeded)
        {
            NotificationSingleton::getInstancePtr()->notifyVODownloadFailed();
            return;
        }
        NotificationSingleton::getInstancePtr()->notifyVODownloadSucceeded();
        SoundManager::getInstancePtr()->setLocalizedFolderMapping(TextManager::mCurrentLanguage, "Localized");
    };
    hooks.now = [] { return static_cast<int64_t>(std::time(nullptr)); };

    // These values stand when there is no view to measure; otherwise describeDevice overwrites
    // both strings.
    std::string deviceString = "iphone", sizeString = "0640x0960";
    if (mView)
    {
        Assets::DeviceDescription description;
        description.systemVersion = "6.0";
        description.idiom =
            Desktop::DeviceHelpers::isIpad() ? Assets::DeviceDescription::Pad : Assets::DeviceDescription::Phone;
        description.boundsWidth = mView->boundsWidth();
        description.boundsHeight = mView->boundsHeight();
        description.scale = mView->contentScale();
        // The call requires these two outputs, but nothing here reads them afterwards.
        float width = 0, height = 0;
        Assets::KVQAssetManager::describeDevice(description, deviceString, sizeString, width, height);
    }
    // The environment and the hooks are moved into the client, so neither may be used below this
    // point.
    mContentClient = std::make_unique<Assets::ZorritContentClient>(folder, deviceString, sizeString,
                                                                   std::move(environment), std::move(hooks));
    mContentClient->restoreSavedCatalog();
}

void ZorritGameViewController::checkForOrvexCatalog()
{
    if (mContentClient)
        mContentClient->checkForCatalog();
}

bool ZorritGameViewController::ondrelDemoContentComplete() const
{
    // Without a client the answer is false, so MID_QueryOndrelDemo then reports 0.
    return mContentClient && mContentClient->demoAssetManager().checkIfDownloadedFileIsComplete();
}

// This and the two methods below pass the program's life-cycle events to the client, and do
// nothing if setUpDownloads has not built one.
void ZorritGameViewController::downloadsToBackground()
{
    if (mContentClient)
        mContentClient->applicationDidEnterBackground();
}

void ZorritGameViewController::downloadsToForeground()
{
    if (mContentClient)
        mContentClient->applicationWillEnterForeground();
}

void ZorritGameViewController::downloadsTerminate()
{
    if (mContentClient)
        mContentClient->applicationWillTerminate();
}

} // namespace Zorrit
