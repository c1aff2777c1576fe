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
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"

#include "Database/DatabaseIterator.h"
#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "Messages/Message.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;
namespace fs = std::filesystem;

namespace
{

constexpr const char* kChannel = "Shell";
constexpr int kCloudSyncDialogue = 16;
// The quit question of the title and the age gate.
constexpr int kQuitDialogue = 7;

bool readPlayerData(const char* name, std::string& value)
{
    DatabaseIterator row(PlayerDatabases::kMainKey, "EventValue", "PlayerData", "EventName=?",
                         SQLParams{SQLValue(name)});
    if (!row.next())
        return false;
    value = row.getStringAtIndex(0);
    return true;
}

void writePlayerData(const char* name, int value)
{
    DatabaseManager::updateEntry(PlayerDatabases::kMainKey, "PlayerData", "EventValue=?", "EventName=?",
                                 SQLParams{SQLValue(value), SQLValue(name)});
}

} // namespace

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
        fs::remove(folder, ec);
        fs::create_directory(folder, ec);
        writePlayerData("DateOfNextOrvexCheck", 0);
    }
    if (ec || !fs::is_directory(folder))
    {
        std::printf("Error Creating Orvex directory: %s\n", ec ? ec.message().c_str() : "not a folder");
        mOrvexQueryActive = false;
        return;
    }
    mOrvexQueryActive = false;
    if (!mDownloadsSetUp)
    {
        // Downloaded content is looked up ahead of the shipped content.
        FileManager::getInstancePtr()->mDefaultHandler->addBasePath((folder / "Content").string(), 0);
        mDownloadsSetUp = true;
    }
    mBuildAssetCatalog = true;
    mLocalCatalogSavePath = (folder / "localOrvexCatalog.plist").string();
    if (fs::exists(mLocalCatalogSavePath, ec))
    {
        std::string shouldDelete;
        if (readPlayerData("ShouldDeleteLocalOrvexCat", shouldDelete) && shouldDelete != "0" && !shouldDelete.empty())
        {
            if (fs::remove(mLocalCatalogSavePath, ec))
                writePlayerData("ShouldDeleteLocalOrvexCat", 0);
            else
                std::printf("Error deleting catalog file: %s\n", ec.message().c_str());
        }
    }
}

void OndrelViewController::sizeCheck(const std::string& path)
{
    // Without a catalog no downloaded file can be confirmed; a file that fails
    // the check is deleted, but only inside the download folder.
    const fs::path downloads = fs::weakly_canonical(fs::path(mUserStoreBasePath) / "Orvex");
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::path(path), ec);
    const auto [end, rest] = std::mismatch(downloads.begin(), downloads.end(), file.begin(), file.end());
    const bool inside = !ec && !mUserStoreBasePath.empty() && end == downloads.end() && rest != file.end();
    if (inside && fs::is_regular_file(file, ec))
        fs::remove(file, ec);
    else if (!inside)
        Logger::printf(kChannel, Logger::Warn, "size check of a file outside the download folder refused: %s\n",
                       path.c_str());
    PropertyList reply;
    reply.setValueForKey("sizeCheckPassed", Property(0));
    broadcastReply(MID_DownloadSizeResult, reply);
}

void OndrelViewController::tellOfDatabasesSetAside()
{
    if (!mDatabases || mDatabases->takeFilesSetAside().empty())
        return;
    NotificationSingleton::getInstancePtr()->notify(TextManager::getString("PLAYER_DATA_RESTORED"), "standard", 6.0f,
                                                    NotificationSingleton::PRIORITY_ACHIEVEMENT);
}

bool OndrelViewController::dispatchOnline(const Message& message, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    PropertyList reply;
    switch (message.getId())
    {
        case MID_DialogueButtonA:
        case MID_DialogueButtonB:
            if (properties["ID"].asInt() == kQuitDialogue)
            {
                // On the desktop a yes ends the program; the screens still
                // see the answer.
                if (message.getId() == MID_DialogueButtonA)
                {
                    Logger::printf(kChannel, Logger::Info, "the player chose to quit\n");
                    mQuitRequested = true;
                }
                handled = false;
                return true;
            }
            if (properties["ID"].asInt() != kCloudSyncDialogue)
            {
                handled = false;
                return true;
            }
            // The cloud-sync prompt: the first button turns syncing on and
            // fetches at once; the second turns it off.
            GameSettings::setCloudSyncSetting(message.getId() == MID_DialogueButtonA);
            if (message.getId() == MID_DialogueButtonA)
                getRemotePlayerData();
            handled = true;
            return true;
        case MID_ConnectionQuery: {
            const int status = mContext.services ? mContext.services->reachability.internetConnectionStatus() : 0;
            if (properties.keyExists(RequestTokens::KEY))
                reply.setValueForKey(RequestTokens::KEY, properties[RequestTokens::KEY]);
            reply.setValueForKey("IsConnected", Property(status != 0 ? 1 : 0));
            broadcastReply(MID_ConnectionStatus, reply);
            handled = true;
            return true;
        }
        case MID_GameLoaded:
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
        case MID_PromptDownload:
        case MID_ZorritVersionCheck:
        case MID_ZorritDownloadStart: handled = true; return true;
        case MID_DownloadAvailableQuery:
            reply.setValueForKey("isDownloadAvailable", Property(mHasAssetsToDownload ? 1 : 0));
            broadcastReply(MID_DownloadAvailable, reply);
            handled = true;
            return true;
        case MID_ZorritContentQuery:
            // The answer names the question it answers.
            if (properties.keyExists(RequestTokens::KEY))
                reply.setValueForKey(RequestTokens::KEY, properties[RequestTokens::KEY]);
            reply.setValueForKey("exists", Property(0));
            broadcastReply(MID_ZorritContentStatus, reply);
            handled = true;
            return true;
        case MID_ZorritVersionResult: {
            const Property* latest = properties.getValueForKey("isLatestVersion");
            reply.setValueForKey("exists", Property(latest && latest->asInt() == 1 ? 1 : 0));
            broadcastReply(MID_ZorritContentStatus, reply);
            handled = true;
            return true;
        }
        case MID_ZorritDownloadStop: handled = false; return true;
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
        case MID_MicroBlogPost: handled = false; return true;
        case MID_CloudFetch:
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
        default: return false;
    }
}

} // namespace Ondrel
