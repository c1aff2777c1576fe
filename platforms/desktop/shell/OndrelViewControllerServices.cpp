// The platform message ids served by the online services: connection status,
// downloadable content, the sibling game's content, cloud progress, the
// social network, the micro-blog and level likes. Where a service does not
// exist on this machine, an id answers as the service's absence makes it
// answer: no connection, nothing to download, no cloud store. The social
// network and the level likes are the host's local stand-in.

#include "OndrelViewController.h"

#include "Progress/CloudProgressSync.h"

#include "PlayerDatabases.h"
#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"

#include "assets/EasyURLCopy.h"

#include "ConfinedPath.h"

#include "IO/ZipUtilities.h"
#include "Screens/ScreenManager.h"

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Messages/Message.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;
namespace fs = std::filesystem;

namespace
{

// Turns incoming message ids into calls on the download client, the player data and the host's
// services, and sends results back as broadcast messages. dispatchOnline sees a message first and
// passes ids it doesn't know to dispatchZorritContent; the return value says whether the id was
// recognised, while handled is reported separately. setUpDownloads prepares the Orvex folder and
// has makeOrvexClient build mOrvexClient, which the checks, alerts and sibling content work
// through. Connection reports that arrive before that client exists are kept in
// mReachabilityStatus and mInitialReachabilityChecked and handed over when it is made. PlayerData
// rows hold the next check date, the interruption mark and the catalog deletion mark.
constexpr int kCloudSyncDialogue = 16;
// The quit question of the title and the age gate.
constexpr int kQuitDialogue = 7;

// Returns false and leaves value untouched when no row has this name, so callers can tell a
// missing row from an empty or "0" value. Only the first matching row is read.
bool readPlayerData(const char* name, std::string& value)
{
    DatabaseIterator row(PlayerDatabases::kMainKey, "EventValue", "PlayerData", "EventName=?",
                         SQLParams{SQLValue(name)});
    if (!row.next())
        return false;
    value = row.getStringAtIndex(0);
    return true;
}

void writePlayerData(const std::string& name, int64_t value)
{
    // The parameters fill the placeholders in order: the new value goes to EventValue=? and the
    // name to the EventName=? condition. Swapping them would look for a row named after the
    // number.
    DatabaseManager::updateEntry(PlayerDatabases::kMainKey, "PlayerData", "EventValue=?", "EventName=?",
                                 SQLParams{SQLValue(static_cast<long long>(value)), SQLValue(name)});
}

// The host's reachability (1 local network, 2 mobile data) as the download
// service counts it (1 carrier network, 2 WiFi).
int downloadNetworkStatus(int hostStatus)
{
    // The two numberings run opposite ways, so a host status must pass through here before it
    // reaches the download client. Host 1 (local network) becomes 2, and host 2 (mobile data)
    // becomes 1; handed over unconverted, a local network would count as a carrier connection.
    switch (hostStatus)
    {
        case Host::Reachability::ReachableViaLocalNetwork: return Assets::NetworkReachableViaWiFi;
        case Host::Reachability::ReachableViaMobileData: return Assets::NetworkReachableViaCarrier;
        // Any value other than the two known connections counts as no connection.
        default: return Assets::NetworkNotReachable;
    }
}

} // namespace

// Runs on every MID_SetUpDownloads, so each step has to bear repetition: the folder is made only
// when absent, the search path is added once, and an existing client is kept. If the folder cannot
// be had, it returns before the search path and the client are touched.
void OndrelViewController::setUpDownloads()
{
    const fs::path folder = fs::path(mUserStoreBasePath) / "Orvex";
    std::error_code ec;
    if (!fs::exists(folder, ec))
    {
        fs::create_directory(folder, ec);
    }
    else if (!fs::is_directory(folder, ec))
    {
        // A plain file sitting at the folder's path would block every download, so it is replaced
        // by a directory.
        fs::remove(folder, ec);
        fs::create_directory(folder, ec);
        // The folder starts out empty here, so the next check date is set to 0. checkForDownloads
        // then finds the current time past it and treats the check as due, whatever date was
        // stored before.
        writePlayerData("DateOfNextOrvexCheck", 0);
    }
    if (ec || !fs::is_directory(folder))
    {
        // ec can be clear while the path is still no directory; the fixed text then stands in for
        // the empty error message.
        Kestovar::Logger::printf("Shell", Kestovar::Logger::Error, "Error Creating Orvex directory: %s\n",
                                 ec ? ec.message().c_str() : "not a folder");
        mOrvexQueryActive = false;
        return;
    }
    mOrvexQueryActive = false;
    // A second set-up in the same run must not add the same base path to the file handler again.
    if (!mDownloadsSetUp)
    {
        // Downloaded content is looked up ahead of the shipped content.
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath((folder / "Content").string(), 0);
        mDownloadsSetUp = true;
    }
    Assets::OrvexContentClient::resursiveSetFilesDoNotBackupPermissions(folder);
    // Stays true only when there is no client; otherwise the client's own answer replaces it at
    // the end of this method.
    mBuildAssetCatalog = true;
    mLocalCatalogSavePath = (folder / "localOrvexCatalog.plist").string();
    // Once in a run: the clients keep their downloads across later boots.
    const bool madeNow = !mOrvexClient;
    if (madeNow)
        makeOrvexClient(folder.string());
    if (fs::exists(mLocalCatalogSavePath, ec))
    {
        std::string shouldDelete;
        // A missing row, an empty value and "0" all mean keep the catalog. With any other value,
        // such as "1", the file is deleted and not restored.
        if (readPlayerData("ShouldDeleteLocalOrvexCat", shouldDelete) && shouldDelete != "0" && !shouldDelete.empty())
        {
            // The mark is cleared only after the file is really gone, so a failed deletion is
            // tried again at the next set-up.
            if (fs::remove(mLocalCatalogSavePath, ec))
                writePlayerData("ShouldDeleteLocalOrvexCat", 0);
            else
                Kestovar::Logger::printf("Shell", Kestovar::Logger::Warn, "Error deleting catalog file: %s\n",
                                         ec.message().c_str());
        }
        else if (madeNow)
        {
            // Only a client made in this call takes the saved catalog; one that already existed
            // keeps the state it has built up since.
            mOrvexClient->restoreSavedCatalog();
        }
    }
    if (mOrvexClient)
        mBuildAssetCatalog = mOrvexClient->buildAssetCatalog();
}

// Builds the copier, the environment and the hooks, then the client that owns them from there on,
// except for the copier, which this object keeps. The hooks and the environment hold this and
// pointers into the host's services, so both must outlive the client.
void OndrelViewController::makeOrvexClient(const std::string& folder)
{
    // Without services mOrvexClient stays null, which sizeCheck, checkForDownloads and the message
    // handlers test before using it.
    if (!mContext.services)
        return;
    Host::Services& services = *mContext.services;
    Assets::AssetManagerEnvironment environment;
    environment.transfer.mainQueue = &services.queue;
    Host::Reachability* reachability = &services.reachability;
    // The status is asked for at each call and not stored, so transfers see the connection as it
    // is at that moment, already converted to the download numbering.
    environment.transfer.networkStatus = [reachability] {
        return downloadNetworkStatus(reachability->internetConnectionStatus());
    };
    environment.transfer.caFile = services.settings.text("ca_file");
    mOrvexCopier = std::make_unique<Assets::EasyURLCopy>(environment.transfer);
    // The environment gets a plain pointer, so mOrvexCopier must stay alive and must not be
    // replaced while the client is in use.
    environment.copier = mOrvexCopier.get();
    environment.notifications = std::make_shared<Assets::DownloadNotificationCenter>();
    // The asset service's address ("https://host/orvex/api/"); none: no
    // catalog is ever asked for.
    environment.productionBase = services.settings.text("orvex_url");
    environment.stagingBase = services.settings.text("orvex_staging_url");

    Assets::OrvexClientHooks hooks;
    // The version answer (56) comes back through the dispatcher too, which
    // turns it into the hub's answer.
    hooks.broadcast = [this](int id, const PropertyList& properties) { broadcastReply(id, properties); };
    hooks.setPlayerData = [](const std::string& row, int64_t value) { writePlayerData(row, value); };
    hooks.setBusy = [](bool on) { NotificationSingleton::getInstancePtr()->setBusy(on); };
    // The client's alert becomes a dialogue screen. Its other button is shown as YesText and its
    // cancel button as NoText. The HD_DOWNLOAD id is what lets dispatchOnline recognise the answer
    // and pass it to alertAnswered, so the two places must use the same id.
    hooks.presentAlert = [](const std::string& title, const std::string& message, const std::string& cancel,
                            const std::string& other) {
        PropertyList dialogue;
        dialogue.setValueForKey("DialogueType", Property(1));
        dialogue.setValueForKey("Header", Property(title));
        dialogue.setValueForKey("Body", Property(message));
        dialogue.setValueForKey("YesText", Property(other));
        dialogue.setValueForKey("NoText", Property(cancel));
        dialogue.setValueForKey("ID", Property(DialogueIds::HD_DOWNLOAD));
        ScreenManager::pushScreen(GameSettings::SCREEN_DIALOGUE, dialogue);
        ScreenManager::commitScreenChanges();
    };
    hooks.loadArchiveDescription = [](const std::string& path, const std::string& contentBase) {
        ZipUtilities::LoadArchiveDescription(path, contentBase, true);
    };
    hooks.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    hooks.text = [](const std::string& key) { return TextManager::getString(key); };

    const Host::DeviceProfile* device = mContext.device;
    // These values describe the device when the context has no profile; otherwise describeDevice
    // gets both strings to fill from the profile. The width and height passed along with them are
    // not used afterwards.
    std::string deviceString = "iphone", sizeString = "0640x0960";
    if (device)
    {
        Assets::DeviceDescription description;
        description.systemVersion = "6.0";
        description.idiom = device->isTablet() ? Assets::DeviceDescription::Pad : Assets::DeviceDescription::Phone;
        description.boundsWidth = static_cast<float>(device->pointWidth);
        description.boundsHeight = static_cast<float>(device->pointHeight);
        description.scale = device->screenScale;
        float width = 0, height = 0;
        Assets::KVQAssetManager::describeDevice(description, deviceString, sizeString, width, height);
    }
    // The environment and the hooks are moved into the client, so neither may be used below this
    // point.
    mOrvexClient = std::make_unique<Assets::OrvexContentClient>(folder, deviceString, sizeString,
                                                                std::move(environment), std::move(hooks));
    // The sibling's content gets the current status even if no report has arrived yet; the client
    // itself is told only of a status that was really reported.
    mOrvexClient->zorritAssetManager().setReachabilityStatus(downloadNetworkStatus(mReachabilityStatus));
    // A report that came before the client was made counts as its first.
    if (mInitialReachabilityChecked)
        mOrvexClient->reachabilityChanged(downloadNetworkStatus(mReachabilityStatus));
}

// The status is stored before anything else runs, because showAds and a client made later both
// read mReachabilityStatus. Losing the connection also takes down any ad.
void OndrelViewController::reachabilityStatusChanged(int status)
{
    Logger::printf(kShellChannel, Logger::Info, "reachabilityStatusChanged: %d\n", status);
    mReachabilityStatus = status;
    if (status == Host::Reachability::NotReachable)
        hideAds();
    mInitialReachabilityChecked = true;
    // The client passes the status on to the sibling's content and, on the
    // first report with a connection, makes a postponed catalog request.
    if (mOrvexClient)
        mOrvexClient->reachabilityChanged(downloadNetworkStatus(status));
}

// This and the next two methods pass the application's life cycle on to the client, and do nothing
// until setUpDownloads has made one.
void OndrelViewController::downloadsToBackground()
{
    if (mOrvexClient)
        mOrvexClient->applicationDidEnterBackground();
}

void OndrelViewController::downloadsToForeground()
{
    if (mOrvexClient)
        mOrvexClient->applicationWillEnterForeground();
}

void OndrelViewController::downloadsTerminate()
{
    if (mOrvexClient)
        mOrvexClient->applicationWillTerminate();
}

// The daily check: due when the stored date has passed (compared in 64
// bits) or an interruption is recorded, and nothing is pending.
void OndrelViewController::checkForDownloads()
{
    // Both rows must exist; if either is missing, no check is made.
    std::string date, interrupted;
    if (!readPlayerData("DateOfNextOrvexCheck", date) || !readPlayerData("OrvexDownloadWasInterrupted", interrupted))
        return;
    const long long next = std::strtoll(date.c_str(), nullptr, 10);
    const long long now = static_cast<long long>(std::time(nullptr));
    // The comparison is strict: a stored date equal to the current second is not yet due, while a
    // stored 0 is. A nonzero interruption mark makes the check due even if the date lies ahead.
    const bool due = now > next || std::atoi(interrupted.c_str()) != 0;
    // A running query or assets already waiting to be downloaded hold back a new request, so the
    // check can be called repeatedly without piling up requests.
    if (due && mOrvexClient && !mOrvexClient->orvexQueryActive() && !mOrvexClient->hasAssetsToDownload())
        mOrvexClient->requestWhenReachable();
}

// The compose sheet with the post's text and, when asked for, a fresh
// capture of the screen; closing it restarts the frame loop. Nothing is
// posted for a player under 13 or of no stored age.
void OndrelViewController::postToMicroBlog(const PropertyList& properties)
{
    if (!mTwitterAvailable || !mContext.services)
        return;
    // The age test comes before the capture, so a refused post takes no picture of the screen.
    if (!socialAllowed())
    {
        Logger::printf(kShellChannel, Logger::Info,
                       "micro-blog post refused: the player is under 13 or of no stored age\n");
        return;
    }
    // Stays as constructed when no capture is asked for or captureScreenShot leaves no picture;
    // the post's text is still composed.
    Host::MicroBlogImage image;
    const Property* capture = properties.getValueForKey("capture_screen");
    if (capture && capture->asInt() != 0)
    {
        captureScreenShot();
        if (mScreenShot)
        {
            image.width = mScreenShot->width;
            image.height = mScreenShot->height;
            image.rgba = mScreenShot->rgba;
        }
    }
    // image is a local variable, so the pointer to it is good only while compose runs. The
    // callback holds this and may run later, so the controller has to be alive when the sheet
    // closes.
    mContext.services->microBlog.compose(properties["message"].asString(), &image, [this] { startAnimation(); });
}

bool OndrelViewController::socialAllowed()
{
    return GameSettings::isUserAtLeast13();
}

// Every path ends in one MID_DownloadSizeResult, so the asker gets an answer with or without a
// client. A file that fails the client's check is deleted before the answer goes out. With no
// client, an empty store path skips the deletion, since "Orvex" alone would be a path relative to
// the working directory.
void OndrelViewController::sizeCheck(const std::string& path)
{
    if (mOrvexClient)
    {
        const bool passed = mOrvexClient->checkFileSizeWithOrvex(path);
        if (!passed)
            mOrvexClient->deletePartiallyDownloadedFileAtPath(path);
        PropertyList reply;
        reply.setValueForKey("sizeCheckPassed", Property(passed ? 1 : 0));
        broadcastReply(MID_DownloadSizeResult, reply);
        return;
    }
    // Without a catalog no downloaded file can be confirmed; a file that fails
    // the check is deleted, but only inside the download folder.
    if (!mUserStoreBasePath.empty())
        Assets::deletePartialFileInside(fs::path(mUserStoreBasePath) / "Orvex", fs::path(path));
    PropertyList reply;
    reply.setValueForKey("sizeCheckPassed", Property(0));
    broadcastReply(MID_DownloadSizeResult, reply);
}

// Shows the notice only when there are databases and their list of files set aside is not empty,
// so an ordinary start says nothing. It is called once the game has loaded.
void OndrelViewController::tellOfDatabasesSetAside()
{
    if (!mDatabases || mDatabases->takeFilesSetAside().empty())
        return;
    NotificationSingleton::getInstancePtr()->notify(TextManager::getString("PLAYER_DATA_RESTORED"), "standard", 6.0f,
                                                    NotificationSingleton::PRIORITY_ACHIEVEMENT);
}

// Returns true when the id was served here or by dispatchZorritContent, and false when neither
// knows it, in which case handled is left as the caller set it. A recognised message can still
// have handled false, as with the quit answer, which the screens are also meant to see.
bool OndrelViewController::dispatchOnline(const Message& message, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    PropertyList reply;
    switch (message.getId())
    {
        case MID_DialogueButtonA:
        case MID_DialogueButtonB:
            // The two button ids are shared by all dialogues, so the ID property decides whose
            // answer this is: quit, download, cloud sync, or one that belongs to somebody else.
            if (properties["ID"].asInt() == kQuitDialogue)
            {
                // On the desktop a yes ends the program; the screens still
                // see the answer.
                if (message.getId() == MID_DialogueButtonA)
                {
                    Logger::printf(kShellChannel, Logger::Info, "the player chose to quit\n");
                    // Only a request is recorded here; the message goes on its way before the
                    // program ends.
                    mQuitRequested = true;
                }
                handled = false;
                return true;
            }
            if (properties["ID"].asInt() == DialogueIds::HD_DOWNLOAD)
            {
                // The download question: the first button downloads.
                if (mOrvexClient)
                    mOrvexClient->alertAnswered(message.getId() == MID_DialogueButtonA);
                handled = false;
                return true;
            }
            // Answers to dialogues unknown here are left unhandled for whoever opened them.
            if (properties["ID"].asInt() != kCloudSyncDialogue)
            {
                handled = false;
                return true;
            }
            // The cloud-sync prompt: the first button turns syncing on and
            // fetches at once; the second turns it off.
            GameSettings::setCloudSyncSetting(message.getId() == MID_DialogueButtonA);
            // For example, button A on dialogue 16 stores true and fetches at once, while button B
            // stores false and fetches nothing.
            if (message.getId() == MID_DialogueButtonA)
                getRemotePlayerData();
            handled = true;
            return true;
        case MID_ConnectionQuery: {
            // The host is asked directly, not through the stored mReachabilityStatus, so the
            // answer is current even before the first report. No services counts as status 0, not
            // connected.
            const int status = mContext.services ? mContext.services->reachability.internetConnectionStatus() : 0;
            // A token sent with the question is copied into the answer so the asker can match the
            // two; a question without one gets an answer without one.
            if (properties.keyExists(RequestTokens::KEY))
                reply.setValueForKey(RequestTokens::KEY, properties[RequestTokens::KEY]);
            reply.setValueForKey("IsConnected", Property(status != 0 ? 1 : 0));
            broadcastReply(MID_ConnectionStatus, reply);
            handled = true;
            return true;
        }
        case MID_GameLoaded:
            // The loaded marks are set on both objects before any player data is touched, and the
            // local data is set up before the remote data is fetched.
            mGameHasLoaded = true;
            if (mCloudSync)
                mCloudSync->mGameHasLoaded = true;
            initLocalPlayerData();
            getRemotePlayerData();
            tellOfDatabasesSetAside();
            handled = true;
            return true;
        case MID_SetUpDownloads:
            setUpDownloads();
            handled = false;
            return true;
        case MID_CheckForDownloads:
            checkForDownloads();
            handled = true;
            return true;
        case MID_PromptDownload:
            // With no client or nothing to download, no alert appears, but the message still
            // counts as handled.
            if (mOrvexClient && mOrvexClient->hasAssetsToDownload())
                mOrvexClient->presentDownloadAlert();
            handled = true;
            return true;
        case MID_DownloadAvailableQuery:
            reply.setValueForKey("isDownloadAvailable", Property(mHasAssetsToDownload ? 1 : 0));
            broadcastReply(MID_DownloadAvailable, reply);
            handled = true;
            return true;
        case MID_MicroBlogAvailableQuery:
            reply.setValueForKey("isAvailable", Property(mTwitterAvailable ? 1 : 0));
            broadcastReply(MID_MicroBlogAvailable, reply);
            handled = false;
            return true;
        case MID_MicroBlogLoginQuery:
            reply.setValueForKey("isLoggedInTwitter", Property(0));
            broadcastReply(MID_MicroBlogLogin, reply);
            handled = true;
            return true;
        case MID_MicroBlogPost:
            postToMicroBlog(properties);
            handled = false;
            return true;
        case MID_CloudFetch:
            // Fetches only while the player has syncing turned on; the message stays unhandled
            // either way.
            if (GameSettings::getCloudSyncSetting())
                getRemotePlayerData();
            handled = false;
            return true;
        case MID_SocialAvailableQuery:
            reply.setValueForKey("isAvailable", Property(1));
            broadcastReply(MID_SocialAvailable, reply);
            handled = false;
            return true;
        case MID_CloudClear:
            clearCloudData();
            handled = true;
            return true;
        case MID_CloudAvailableQuery:
            reply.setValueForKey("iCloudAvailable", Property(mICloudAvailable ? 1 : 0));
            broadcastReply(MID_CloudAvailable, reply);
            handled = true;
            return true;
        case MID_DownloadSizeCheck:
            sizeCheck(properties["FileName"].asString());
            handled = true;
            return true;
        default: return dispatchZorritContent(message, handled);
    }
}

// The sibling game's content: the hub's question (53) is answered at once
// when the content is missing, else after the version check (55, 56); the
// download screen starts (57) and stops (59) the download.
bool OndrelViewController::dispatchZorritContent(const Message& message, bool& handled)
{
    // Without a client zorrit is null: a content question is then answered with exists 0, and
    // starting or stopping a download does nothing.
    const PropertyList& properties = message.mProperties;
    Assets::ZorritAssetManager* zorrit = mOrvexClient ? &mOrvexClient->zorritAssetManager() : nullptr;
    const auto answer = [this](bool exists) {
        PropertyList reply;
        // The answer names the question it answers.
        if (mZorritQueryToken != 0)
            reply.setValueForKey(RequestTokens::KEY, Property(mZorritQueryToken));
        // 0 means no token is waiting. Clearing it after use keeps a later answer from carrying
        // the token of a question already answered.
        mZorritQueryToken = 0;
        reply.setValueForKey("exists", Property(exists ? 1 : 0));
        broadcastReply(MID_ZorritContentStatus, reply);
    };
    switch (message.getId())
    {
        case MID_ZorritContentQuery:
            handled = true;
            // The token has to be kept in a member because the answer may be sent from a later
            // message. A question with token 9 and a complete file sends only the version check;
            // when the result arrives, answer still finds 9 and attaches it.
            mZorritQueryToken = RequestTokens::tokenOf(properties);
            if (zorrit && zorrit->checkIfDownloadedFileIsComplete())
            {
                // No answer goes out here; it follows from MID_ZorritVersionResult.
                broadcastReply(MID_ZorritVersionCheck, PropertyList());
                return true;
            }
            if (zorrit)
            {
                // An incomplete file is removed and the catalog requested before the answer, so
                // the hub hears exists 0 at once without waiting for the catalog.
                zorrit->deleteCorruptFile();
                zorrit->requestOrvexCatalog();
            }
            answer(false);
            return true;
        case MID_ZorritVersionCheck:
            if (zorrit)
                zorrit->doVersionCheck();
            handled = true;
            return true;
        case MID_ZorritVersionResult: {
            const Property* latest = properties.getValueForKey("isLatestVersion");
            // Only an explicit 1 counts as the latest version. With 0 or no such property, the
            // local file is deleted and the answer is exists 0.
            const bool current = latest && latest->asInt() == 1;
            if (!current && zorrit)
                zorrit->deleteLocalAssetFile();
            answer(current);
            handled = true;
            return true;
        }
        case MID_ZorritDownloadStart:
            if (zorrit)
                zorrit->downloadAsset();
            handled = true;
            return true;
        case MID_ZorritDownloadStop:
            if (zorrit)
                zorrit->stopAllDownloads();
            // Unlike the start message, the stop message is left unhandled so that others can
            // still receive it.
            handled = false;
            return true;
        default: return false;
    }
}

} // namespace Ondrel
