// The sibling program's platform-message dispatcher: the requests both
// shells serve alike go to the shared code, the standalone column's own ids
// are served here, and the host services those requests reach.

#include "ZorritDevContentHandler.h"
#include "ZorritGameMessageForwarder.h"
#include "ZorritGameViewController.h"
#include "ZorritSharedRequests.h"

#include "EAGLView.h"

#include "assets/ZorritContentClient.h"
#include "devcontent/LocalCloudFolder.h"
#include "promotion/ReferralStorePage.h"

#include "Progress/CloudProgressSync.h"
#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenIds.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Services.h"

#include "GameKit/ScreenKit.h"

#include "Graphics/Textures/TextureManager.h"
#include "Messages/Message.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Zorrit
{

using namespace Kestovar;
using Ondrel::broadcastSiblingReply;
namespace fs = std::filesystem;

namespace
{

// The maker's site, unless the services' settings name another (web_host).
constexpr const char* kDefaultWebHost = "https://zorrit.kestovar.invalid";
// The cloud-sync prompt's dialogue id.
constexpr int kCloudSyncDialogue = 16;

// Lowers the text byte by byte. The cast to unsigned char is needed because tolower is undefined
// for negative values other than EOF, and a plain char above 127 may be negative.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives what follows the last slash: "levels/a.png" becomes "a.png". A name without a slash comes
// back whole, and one ending in a slash gives an empty string.
std::string lastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Hands the message straight to the controller, so mController must be set before messages arrive.
bool ZorritGameMessageForwarder::messageRx(const Message& message)
{
    return mController->messageRx(message);
}

// Offers the request to the shared code first and to dispatchOwn only if that declines it, so an
// id served in both places is taken by the shared code. Each reports recognition by its return
// value and the sender's answer through handled; a request can therefore be acted on here and
// still be answered with false.
bool ZorritGameViewController::messageRx(const Message& message)
{
    bool handled = false;
    if (Ondrel::serveSharedPlatformRequest(message, this, handled))
        return handled;
    if (dispatchOwn(message, handled))
        return handled;
    return false;
}

// Without services the fallback is returned, so callers need no null test of their own before
// reading a setting.
std::string ZorritGameViewController::setting(const std::string& key, const std::string& fallback) const
{
    return mServices ? mServices->settings.text(key, fallback) : fallback;
}

// Joins host and path as they are, so the path must bring its own leading slash.
std::string ZorritGameViewController::webLink(const std::string& path) const
{
    return setting("web_host", kDefaultWebHost) + path;
}

// Stores the services and tells the link opener which hosts it may open. The "link_hosts" setting
// wins; if it is empty, the host of the web address is used alone, and if that yields no host the
// allowed list is set empty.
void ZorritGameViewController::setServices(Host::Services* services)
{
    // Assigned before anything else because setting and webLink below read through this pointer.
    mServices = services;
    if (!mServices)
        return;
    const std::string listed = setting("link_hosts");
    std::vector<std::string> hosts;
    if (!listed.empty())
        hosts = Host::LinkOpener::hostList(listed);
    else if (const std::string host = Host::LinkOpener::httpsHost(webLink("/")); !host.empty())
        hosts.push_back(host);
    mServices->links.setAllowedHosts(hosts);
}

// Serves the ids of this program alone. The return value says whether the switch knows the id,
// while handled is what messageRx passes back to the sender. Several cases do their work and then
// set handled to false; they must still return true, since the id was recognised.
bool ZorritGameViewController::dispatchOwn(const Message& message, bool& handled)
{
    const PropertyList& properties = message.mProperties;
    PropertyList reply;
    handled = true;
    switch (message.getId())
    {
        case MID_ListDevFiles: {
            const std::string extension = properties["extension"].asString();
            const std::string dir = properties["dir"].asString();
            Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "requested extension: %s\n", extension.c_str());
            // Without a development folder no extension is served from it:
            // the listing holds the shipped folder's own files.
            if (!mDevContentFolder.empty() && devExtensionAllowed(extension))
            {
                Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug,
                                         "this extension is ALLOWED in Dropbox.. requesting...\n");
                dropboxResourcesGotFiles(devFolderFiles(dir, extension), dir, extension);
            }
            else
            {
                Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug,
                                         "extension NOT ALLOWED by dropbox, skipping request...\n");
                // The request is answered here too: an empty development list still leads to a
                // broadcast with the shipped files.
                dropboxResourcesGotFiles({}, dir, extension);
            }
            return true;
        }
        case MID_UploadDevFile: {
            const std::string src = properties["src"].asString();
            const std::string dest = properties["dest"].asString();
            Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "upload request, source:%s dest:%s\n",
                                     src.c_str(), dest.c_str());
            // The sender gets no reply about the outcome; a failure appears only in the log.
            // Without a development folder nothing is tried and nothing is logged.
            if (!mDevContentFolder.empty() && !uploadDevFile(src, dest))
                Logger::printf(kChannel, Logger::Error, "upload refused or failed: %s\n", dest.c_str());
            return true;
        }
        case MID_InvalidateDevCache:
            TextureManager::getManager()->memoryWarning(false);
            handled = false;
            return true;
        case MID_QueryDevLogin:
            // Being logged in means that a development folder is set, whether or not its file
            // handler is linked.
            reply.setValueForKey("loggedIn", Property(mDevContentFolder.empty() ? 0 : 1));
            broadcastSiblingReply(MID_DevLoginStatus, reply);
            return true;
        case MID_DevLogout:
            // Once the folder name is cleared, listings hold only shipped files, uploads are
            // skipped, the login query answers 0 and linkDevContent returns without linking.
            unlinkDevContent();
            mDevContentFolder.clear();
            // The editor's saves stay in the user folder from now on.
            if (mSavedLevelFiles)
            {
                // Removed first so that the handler is not added while it is still registered; it
                // then goes back in under its own PRIORITY.
                FileManager::getInstancePtr()->removeFileHandler(mSavedLevelFiles.get());
                FileManager::getInstancePtr()->addFileHandler(GameKit::SavedLevelFiles::PRIORITY,
                                                              mSavedLevelFiles.get());
            }
            return true;
        case MID_MoreGames: goMoreGames(); return true;
        case MID_DialogueYes:
        case MID_DialogueNo:
            // The shell's own dialogues get the first look at an answer. What they decline is
            // checked against the cloud-sync prompt, and an answer to some other dialogue is
            // reported as not handled.
            if (shellDialogueAnswered(properties["ID"].asInt(), message.getId() == MID_DialogueYes))
                return true;
            if (properties["ID"].asInt() != kCloudSyncDialogue)
            {
                handled = false;
                return true;
            }
            // Both answers are stored, so No switches syncing off. Yes also fetches the remote
            // data at once, after the setting has been saved.
            GameSettings::setCloudSyncSetting(message.getId() == MID_DialogueYes);
            if (message.getId() == MID_DialogueYes)
                getRemotePlayerData();
            return true;
        case MID_QueryCompanionInstalled: {
            bool installed = false;
            if (mServices)
            {
                Host::LinkOpener& links = mServices->links;
                // Either of the two probe links is enough. Without services the reply is still
                // sent, with 0, so the asker is not left waiting.
                installed = links.canOpen(setting("companion_probe_link")) ||
                            links.canOpen(setting("companion_probe_link_lite"));
            }
            reply.setValueForKey("installed", Property(installed ? 1 : 0));
            broadcastSiblingReply(MID_CompanionInstalled, reply);
            return true;
        }
        case MID_ResetDatabase:
            // The user's database path comes first and the shipped one second; swapping these two
            // strings would still compile.
            resetDatabaseAt(userDatabasePath(), shippedDatabasePath());
            handled = false;
            return true;
        case MID_OpenURL: openLink(properties["URLName"].asInt()); return true;
        case MID_GameLoaded:
            // The flag is set here and on the cloud sync, where there is one, before any player
            // data is asked for. Local data is set up ahead of the remote fetch, and the player is
            // told about databases set aside last.
            mGameHasLoaded = true;
            if (mCloudSync)
                mCloudSync->mGameHasLoaded = true;
            initLocalPlayerData();
            getRemotePlayerData();
            tellOfDatabasesSetAside();
            return true;
        case MID_OpenOndrelStorePage:
            if (mServices)
                mServices->links.open(setting("ondrel_store_link", webLink("/ondrel")));
            return true;
        // These ids are accepted without any action, so the sender sees them as handled instead of
        // unknown.
        case MID_LevelLoaded:
        case 599:
        case 600:
        case MID_SoundsLoaded:
        case MID_MenuEntered:
        case MID_WifiReadyReply: return true;
        case MID_CheckAssetsDue: checkForOrvexCatalog(); return true;
        case MID_StopDownloads:
            if (mContentClient)
                mContentClient->demoAssetManager().stopAllDownloads();
            return true;
        case MID_QueryOndrelDemo:
            reply.setValueForKey("exists", Property(ondrelDemoContentComplete() ? 1 : 0));
            broadcastSiblingReply(MID_OndrelDemoStatus, reply);
            return true;
        case MID_DownloadAsset:
            if (mContentClient)
                mContentClient->demoAssetManager().downloadAsset(properties["AssetName"].asString());
            handled = false;
            return true;
        case MID_SyncCloud:
            // With cloud sync switched off the request fetches nothing, but its answer is the same
            // either way.
            if (GameSettings::getCloudSyncSetting())
                getRemotePlayerData();
            handled = false;
            return true;
        case MID_ClearCloud:
            clearCloudData();
            handled = false;
            return true;
        case MID_ReloadLocalisation: loadLocalizationScript(); return true;
        case MID_OpenInAppURL: {
            const int which = properties["URLName"].asInt();
            // Only 0 and 1 name a text to open. Any other number leaves key null, and the request
            // then opens nothing yet still counts as handled.
            const char* key = which == 0 ? "URL_MERCH" : which == 1 ? "URL_CALENDAR_GIFT_IOS" : nullptr;
            if (key && mServices)
                mServices->links.open(TextManager::getString(key));
            return true;
        }
        case MID_QueryCloud:
            reply.setValueForKey("iCloudAvailable", Property(mICloudAvailable ? 1 : 0));
            broadcastSiblingReply(MID_CloudAvailability, reply);
            return true;
        // The reply's id is among those accepted above without action, so a reply that comes back
        // to this dispatcher causes no further broadcast.
        case MID_WifiReady: broadcastSiblingReply(MID_WifiReadyReply); return true;
        case MID_StopZorritDemo: stopGameRequested(); return true;
        default: handled = false; return false;
    }
}

// Opens the page that a number from 0 to 6 stands for; other numbers, or missing services, open
// nothing. Cases 2, 4 and 5 depend only on the web host, while the rest can be redirected by a
// setting of their own.
void ZorritGameViewController::openLink(int urlName)
{
    if (!mServices)
        return;
    Host::LinkOpener& links = mServices->links;
    // Prefers the app link when one is configured and can be opened, and otherwise uses the web
    // address. It captures by reference, so it must not be kept beyond this call.
    auto appOrWeb = [&](const std::string& appLink, const std::string& webAddress) {
        if (!appLink.empty() && links.canOpen(appLink))
            links.open(appLink);
        else
            links.open(webAddress);
    };
    switch (urlName)
    {
        case 0:
            // Russian players go straight to the web page of their own; the app link is not tried
            // for them.
            if (TextManager::mCurrentLanguage == RUSSIAN)
                links.open(setting("social_page_ru_link", webLink("/zorrit/fb-ru")));
            else
                appOrWeb(setting("social_page_app_link"), setting("social_page_link", webLink("/zorrit/fb")));
            break;
        case 1: appOrWeb(setting("micro_blog_app_link"), setting("micro_blog_link", webLink("/zorrit/tw"))); break;
        case 2: links.open(webLink("/zorrit/gift")); break;
        case 3: links.open(setting("store_review_link", webLink("/zorrit/review"))); break;
        case 4: links.open(webLink("/corporate/terms-appapp.html")); break;
        case 5: links.open(webLink("/corporate/pp.html")); break;
        case 6: links.open(setting("support_link", webLink("/support"))); break;
        default: break;
    }
}

// Registers the development folder with the file manager. A second call does nothing while a
// handler exists, so the handler is not registered twice.
void ZorritGameViewController::linkDevContent()
{
    if (mDevContentFolder.empty() || mDevContentHandler)
        return;
    Logger::printf(kChannel, Logger::Info, "development content folder linked\n");
    mDevContentHandler = std::make_unique<ZorritDevContentHandler>(mDevContentFolder);
    // The file manager is given a plain pointer while mDevContentHandler keeps the ownership, so
    // the handler has to be removed from the manager before it is destroyed.
    FileManager::getInstancePtr()->addFileHandler(ZorritDevContentHandler::kPriority, mDevContentHandler.get());
}

void ZorritGameViewController::unlinkDevContent()
{
    if (!mDevContentHandler)
        return;
    // Removal must come before the reset, or the file manager would be left with a pointer to a
    // destroyed handler.
    FileManager::getInstancePtr()->removeFileHandler(mDevContentHandler.get());
    mDevContentHandler.reset();
}

// Decides between ending the program and going back to the menu by the topmost screen that is not
// a dialogue. With a dialogue over the main menu, the dialogue is skipped, the menu is found and
// mQuitRequested is set. With level select over the main menu, the loop stops at level select and
// mMainMenuDue is set; an empty stack ends there too. Only flags change here; the screens are
// replaced later, in returnToMainMenuIfDue.
void ZorritGameViewController::stopGameRequested()
{
    // The main menu asks from its quit question (a dialogue over it); every
    // other sender is a page of the game that leads back to the menu.
    for (int index = static_cast<int>(ScreenManager::mScreenStack.size()) - 1; index >= 0; --index)
    {
        const unsigned int name = ScreenManager::mScreenStack[static_cast<size_t>(index)]->mName;
        if (name == SID_Dialogue)
            continue;
        if (name == SID_MainMenu)
        {
            Logger::printf(kChannel, Logger::Info, "the main menu asks to leave: the program ends\n");
            mQuitRequested = true;
            return;
        }
        break;
    }
    mMainMenuDue = true;
}

// Opens the store page unless one is already open; mReferralStore doubles as that mark, so
// repeated requests are ignored until referralStoreDidFinish clears it.
void ZorritGameViewController::goMoreGames()
{
    if (!mServices || mReferralStore)
        return;
    Ondrel::Promotion::ReferralStoreHost host;
    host.services = mServices;
    host.appId = mAppInfo.bundleIdentifier;
    host.contentFolder = mContentFolder;
    host.libraryFolder = mLibraryFolder;
    // Without a view the store gets a size of 0 by 0 and a scale of 1.
    host.width = mView ? mView->boundsWidth() : 0.0f;
    host.height = mView ? mView->boundsHeight() : 0.0f;
    host.scale = mView ? mView->contentScale() : 1.0f;
    // These callbacks capture this, so the controller must outlive the store.
    host.networkStatus = [this] { return internetConnectionStatus(); };
    host.reachable = [this] { return internetConnectionStatus() != 0; };
    host.logEvent = [this](const std::string& event, const nlohmann::json& context) {
        // Flattens the JSON context into plain strings. A string is taken without its quotes,
        // while other values are dumped as JSON text: 3 becomes "3" and true becomes "true". The
        // context must be an object, or null for no values, because key() throws on an array's
        // iterator.
        std::map<std::string, std::string> values;
        for (auto it = context.begin(); it != context.end(); ++it)
            values[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        logAnalyticsEvent(event, values);
    };
    // The game stops while the store shows; it goes on when the store closes.
    stopAnimation();
    mReferralStore = Ondrel::Promotion::openReferralStore(host, setting("referral_gcs_url"), mReferralTransport, {},
                                                          [this] { referralStoreDidFinish(); });
}

void ZorritGameViewController::referralStoreDidFinish()
{
    // The store is still running this call: it goes with the next drain.
    if (mReferralStore && mServices)
        mServices->queue.post([store = std::move(mReferralStore)] {});
    // Leaves the member empty whichever way the store went, which lets goMoreGames open another
    // one.
    mReferralStore.reset();
    // Counterpart of the stopAnimation call in goMoreGames.
    startAnimationIfOnTop();
}

void ZorritGameViewController::tellOfDatabasesSetAside()
{
    // Both lists are taken, so the player is told once.
    const bool own = !mDatabases.takeFilesSetAside().empty();
    // Each list is taken in a statement of its own. Joining the two calls with || would skip the
    // second whenever the first had entries, and leave its files for a later notice.
    const bool shared = !mSharedDatabases.takeFilesSetAside().empty();
    if (!own && !shared)
        return;
    NotificationSingleton::getInstancePtr()->notify(TextManager::getString("PLAYER_DATA_RESTORED"), "standard", 6.0f,
                                                    0);
}

void ZorritGameViewController::returnToMainMenuIfDue()
{
    // At the start of a frame, outside any screen's own call.
    if (!mMainMenuDue)
        return;
    // Cleared before the loader check, so a menu that cannot be built is reported once and not
    // again on each frame.
    mMainMenuDue = false;
    // This must come before the screens are popped, or a failure would leave an empty stack with
    // nothing to show.
    if (!GameKit::canBuildScreen(SID_MainMenu))
    {
        Logger::printf(kChannel, Logger::Error, "No loader builds the main menu; the screens stay as they are.\n");
        return;
    }
    // The game has booted: the menu shows at once, without booting again
    // (which would lead straight back into play).
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(SID_MainMenu, PropertyList());
    ScreenManager::commitScreenChanges();
}

// ---------------------------------------------------------------- listings

PropertyList ZorritGameViewController::mergeFileListing(std::vector<std::string> cloudFiles,
                                                        const std::vector<std::string>& localFiles,
                                                        const std::string& extension)
{
    // Sorts without regard to case, with the exact spelling breaking ties, so the order does not
    // depend on how the folder was read: "a.png", "B.png", "A.png" become "A.png", "a.png",
    // "B.png". The list was passed by value, so the caller's copy keeps its order.
    std::stable_sort(cloudFiles.begin(), cloudFiles.end(), [](const std::string& a, const std::string& b) {
        const std::string lowerA = lowerCase(a);
        const std::string lowerB = lowerCase(b);
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
    // The listing uses the keys "0", "1" and so on, plus "count". With "b.png" and "a.png" from
    // the development folder, "a.png", "c.png" and "d.xml" shipped, and the extension "png", it
    // holds "a.png", "b.png", "c.png" and a count of 3.
    PropertyList listing;
    int count = 0;
    for (const std::string& name : cloudFiles)
        listing.setValueForKey(std::to_string(count++), Property(name));
    for (const std::string& local : localFiles)
    {
        const std::string name = lastComponent(local);
        // The extension is what follows the last dot and is compared without that dot, with case
        // counting. Only shipped files are filtered this way; development names are listed as
        // given, which lets sub-folder names through.
        const size_t dot = name.find_last_of('.');
        if (dot == std::string::npos || name.substr(dot + 1) != extension)
            continue;
        // Compares last components only, so a development file hides the shipped one of the same
        // name and the name is listed once.
        const bool present = std::any_of(cloudFiles.begin(), cloudFiles.end(),
                                         [&](const std::string& cloud) { return lastComponent(cloud) == name; });
        if (present)
            continue;
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "this file wasn't in dropbox, adding to list: %s\n",
                                 local.c_str());
        listing.setValueForKey(std::to_string(count++), Property(local));
    }
    listing.setValueForKey("count", Property(count));
    return listing;
}

// Turns a requested folder into a path below root, or an empty string if it is refused. It works
// on the text of the path alone, without touching the disk. "/Content/levels" loses its leading
// slash and then "Content", and gives "levels" under root. "levels/../../x" normalises to "../x"
// and is refused. Callers must treat an empty result as nothing to list and not as the current
// folder.
std::string ZorritGameViewController::confinedFolder(const std::string& root, const std::string& folder)
{
    // Normalising first folds inner ".." parts away, so any that remain stand at the front, where
    // the check below finds them.
    fs::path relative = fs::path(folder).relative_path().lexically_normal();
    // A listing's "/Content/" is the content root itself.
    if (!relative.empty() && *relative.begin() == "Content")
        relative = relative.lexically_relative("Content");
    if (relative == ".")
        relative.clear();
    if (root.empty() || relative.empty() || *relative.begin() == "..")
        return std::string();
    for (const fs::path& part : relative)
        if (part == "..")
            return std::string();
    return (fs::path(root) / relative).string();
}

std::string ZorritGameViewController::bundleFolder(const std::string& folder) const
{
    return confinedFolder(mContentFolder, folder);
}

// Looks for the request inside the served names, so "png" is found in ".png"; the match is
// case-sensitive and "PNG" is not. The empty string has to be refused first, because find would
// report it inside each name.
bool ZorritGameViewController::devExtensionAllowed(const std::string& extension)
{
    // The first served extension that holds the requested one decides.
    if (extension.empty())
        return false;
    for (const char* served : {".png", ".xml", ".editordata", ".ps"})
        if (std::string(served).find(extension) != std::string::npos)
            return true;
    return false;
}

// Lists one folder below "Content" in the development folder: bare names of files with the given
// extension, and of sub-folders without a dot in their names. The order is whatever the directory
// gives; mergeFileListing sorts it.
std::vector<std::string> ZorritGameViewController::devFolderFiles(const std::string& dir,
                                                                  const std::string& extension) const
{
    std::vector<std::string> names;
    if (mDevContentFolder.empty())
        return names;
    const std::string folder = confinedFolder((fs::path(mDevContentFolder) / "Content").string(), dir);
    if (folder.empty())
        return names;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec and gives an empty list. An error part
    // of the way through ends the loop but keeps the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        // A separate error code for the entry, because ec is the loop's condition: one file that
        // cannot be examined is skipped without ending the listing.
        std::error_code fileError;
        const std::string name = it->path().filename().string();
        const size_t dot = name.find_last_of('.');
        if (it->is_regular_file(fileError) && dot != std::string::npos && name.substr(dot + 1) == extension)
            names.push_back(name);
        // Sub-folders too (names without an extension), so a browser can
        // open them.
        else if (dot == std::string::npos && it->is_directory(fileError))
            names.push_back(name);
    }
    return names;
}

// Copies one of the player's files into the development folder. It gives false, having copied
// nothing, if either folder is unset, if the source is not a regular file inside the library
// folder, or if the destination is not a plain relative file path.
bool ZorritGameViewController::uploadDevFile(const std::string& source, const std::string& destination)
{
    if (mDevContentFolder.empty() || mLibraryFolder.empty())
        return false;
    // The source lies in the player's own folder (where the editors save).
    std::error_code ec;
    // Both paths are resolved, links and ".." included, so that the comparison below is between
    // real places and not spellings.
    const fs::path user = fs::weakly_canonical(fs::path(mLibraryFolder), ec);
    const fs::path from = fs::weakly_canonical(fs::path(source), ec);
    if (ec || source.empty())
        return false;
    // With "/u/lib" as the player's folder, "/u/lib/saves/a.xml" gives "saves/a.xml" and passes,
    // while "/u/other/a.xml" gives "../other/a.xml" and is refused by its first part.
    const fs::path inside = from.lexically_relative(user);
    if (inside.empty() || *inside.begin() == ".." || !fs::is_regular_file(from, ec))
        return false;
    // The destination's folder names: no absolute path, no "..", no ".".
    const fs::path dest(destination);
    // "levels/a.xml" passes; "levels/" has no file name and is refused, as is a path that begins
    // at a root.
    if (destination.empty() || dest.is_absolute() || dest.has_root_path() || !dest.has_filename())
        return false;
    for (const fs::path& part : dest)
        if (part == ".." || part == "." || part.empty())
            return false;
    // Written beside its place and renamed over it, relative to the
    // development folder's descriptor and through no link on the way.
    std::string reason;
    // The copy reports the cause of a failure in reason, which is logged here; the message case
    // that called logs the refusal as well.
    if (!Ondrel::DevContent::copyIntoFolder(from.string(), mDevContentFolder, destination, reason))
    {
        Logger::printf(kChannel, Logger::Error, "upload to %s: %s\n", destination.c_str(), reason.c_str());
        return false;
    }
    return true;
}

// Joins the development names with the shipped ones for the same directory and broadcasts the
// result as MID_DevFileList. Both branches of MID_ListDevFiles end here. If the directory is
// refused by bundleFolder, the broadcast still goes out with the development names alone.
void ZorritGameViewController::dropboxResourcesGotFiles(const std::vector<std::string>& files,
                                                        const std::string& directory, const std::string& extension)
{
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug,
                             "DropboxResourcesGotFiles fromDirectory:%s andExtension:%s\n", directory.c_str(),
                             extension.c_str());
    std::vector<std::string> local;
    const std::string folder = bundleFolder(directory);
    if (!folder.empty())
    {
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "also checking locally in directory: %s\n",
                                 directory.c_str());
        std::error_code ec;
        // Gathers regular files of whatever extension; mergeFileListing drops those that do not
        // match.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        {
            std::error_code fileError;
            if (it->is_regular_file(fileError))
                local.push_back(it->path().filename().string());
        }
        // A missing shipped folder is expected, since a directory may exist only in the
        // development content. Other errors are logged, and the names read up to then are still
        // sent.
        if (ec && ec != std::errc::no_such_file_or_directory)
            Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Warn, "ERROR - %s\n", ec.message().c_str());
        // Name order, so every machine lists alike.
        std::sort(local.begin(), local.end());
    }
    broadcastSiblingReply(MID_DevFileList, mergeFileListing(files, local, extension));
}

// ----------------------------------------------------------------------- ads

AdZoneRole ZorritGameViewController::adZoneRole(int screen, bool interstitial)
{
    // The interstitial flag matters only for the popup screen; the other screens map to one role
    // each.
    switch (screen)
    {
        case SID_LevelSelect: return AdZoneRole::LevelSelect;
        case SID_MenuOverlay: return AdZoneRole::Pause;
        case SID_Popup: return interstitial ? AdZoneRole::ResultInterstitial : AdZoneRole::ResultBanner;
        default: return AdZoneRole::Default;
    }
}

// Gives the zone identifier for mCurrentAdZone, so showAds must store the screen first. It also
// changes state: away from the popup screen it drops a pending interstitial, and showAds reads
// that flag again after this call.
std::string ZorritGameViewController::getZone()
{
    if (mCurrentAdZone != SID_Popup)
        mShowInterstitial = false;
    // Each zone's identifier is a setting; without one the role's name
    // stands for it, so the zones still differ.
    switch (adZoneRole(mCurrentAdZone, mShowInterstitial))
    {
        case AdZoneRole::LevelSelect: return setting("zorrit_ad_zone_level_select", "level_select");
        case AdZoneRole::Pause: return setting("zorrit_ad_zone_pause", "pause");
        case AdZoneRole::ResultInterstitial:
            return setting("zorrit_ad_zone_result_interstitial", "result_interstitial");
        case AdZoneRole::ResultBanner: return setting("zorrit_ad_zone_result_banner", "result_banner");
        case AdZoneRole::Default: break;
    }
    return setting("zorrit_ad_zone_default", "default");
}

void ZorritGameViewController::showAds(int screen)
{
    mCurrentAdZone = screen;
    // Kept before getZone replaces it, because the comparison below needs the old zone to notice a
    // change.
    const std::string previous = mCurrentAdZoneStr;
    mCurrentAdZoneStr = getZone();
    if (internetConnectionStatus() == 0)
    {
        hideAds();
        return;
    }
    // A new ad is requested when there is none or the zone has changed, as from "level_select" to
    // "pause". If the zone is the same and an ad is there, the container is merely shown again.
    if (mServices && (!mHasAd || mCurrentAdZoneStr != previous))
    {
        if (mShowInterstitial && screen == SID_Popup)
            mServices->ads.showInterstitial(mCurrentAdZoneStr);
        else
            mServices->ads.showBanner(mCurrentAdZoneStr);
        // The local ad network delivers at once.
        adDidLoad();
        return;
    }
    if (mHasAd)
        mAdContainerHidden = false;
}

std::pair<float, float> ZorritGameViewController::adAnchorPoint(float screenWidth, float bannerWidth, bool tablet)
{
    // On a tablet, a banner up to 320 wide is placed 160, half that width, from the right edge: a
    // screen 768 wide gives x = 608. A banner 728 wide on the same screen, or one on a phone, is
    // placed at the middle, here 384.
    const float x = tablet && bannerWidth <= 320.0f ? screenWidth - 160.0f : screenWidth * 0.5f;
    return {x, kAdContainerHeight};
}

void ZorritGameViewController::hideAds()
{
    if (mServices)
        mServices->ads.hide();
    // Set even when there are no services, so getADContainerView reports the container as hidden
    // either way.
    mAdContainerHidden = true;
}

// Records the ad as present whether or not it is wanted, and reveals the container only if the
// game last asked for ads.
void ZorritGameViewController::adDidLoad()
{
    mHasAd = true;
    // A banner that arrives while none is wanted stays hidden until the next
    // screen asks for one.
    if (mWantsAd)
        mAdContainerHidden = false;
}

void ZorritGameViewController::adDidFailToLoad()
{
    // With no ad recorded, the next showAds makes a fresh request even for the same zone.
    mHasAd = false;
    mShowInterstitial = false;
}

void ZorritGameViewController::fullScreenAdDismissed()
{
    mAdContainerHidden = true;
    // With the flag dropped, the popup screen's role becomes ResultBanner. With the default
    // identifiers its zone changes from "result_interstitial" to "result_banner", so the next
    // showAds there requests a banner.
    mShowInterstitial = false;
}

void ZorritGameViewController::handleShowAdMsg(int screenName)
{
    // Must be set before showAds, which may call adDidLoad at once; that method leaves the
    // container hidden while mWantsAd is false.
    mWantsAd = true;
    showAds(screenName);
}

void ZorritGameViewController::handleHideAdMsg()
{
    // Cleared along with hiding, so an ad that loads later does not bring the container back.
    mWantsAd = false;
    hideAds();
}

// Returns a snapshot by value, so a caller has to ask again to see a change. The container is
// reported as existing at all times; whether it shows is told by hidden alone.
Ondrel::ZorritHostBanner ZorritGameViewController::getADContainerView() const
{
    Ondrel::ZorritHostBanner banner;
    banner.exists = true;
    banner.hidden = mAdContainerHidden;
    banner.height = kAdContainerHeight;
    return banner;
}

// ------------------------------------------------------------------ services

void ZorritGameViewController::reportAchievement(const std::string& identifier, float percent)
{
    // The completion callback ignores its result, so a report that fails is neither retried nor
    // logged here.
    if (mServices)
        mServices->gameCentre.reportAchievement(identifier, percent, [](bool) {});
}

bool ZorritGameViewController::isPlayerAuthenticated() const
{
    return mServices && mServices->gameCentre.isAuthenticated();
}

void ZorritGameViewController::showAchievements()
{
    Logger::printf(kChannel, Logger::Info, "the achievement sheet cannot be shown on this machine\n");
}

bool ZorritGameViewController::hasGameCenter() const
{
    return mServices && mServices->gameCentre.available();
}

void ZorritGameViewController::authenticateLocalPlayer()
{
    // The outcome is discarded here; isPlayerAuthenticated is how the rest of the program learns
    // of it.
    if (mServices)
        mServices->gameCentre.authenticate([](bool, const std::string&) {});
}

void ZorritGameViewController::logAnalyticsEvent(const std::string& event,
                                                 const std::map<std::string, std::string>& context)
{
    if (mServices)
        mServices->analytics.append(event, context);
}

void ZorritGameViewController::registerForRemoteNotifications(int types)
{
    if (!mServices)
        return;
    // Both handlers are looked up when the answer arrives, not when the request is made, so they
    // may be set in between. A failure goes to pushRegistrationFailed if that is set; otherwise
    // mHasRegisteredForPush is cleared here. The callbacks capture this, so the controller must
    // still exist when they run.
    mServices->push.registerForRemoteNotifications(
        types,
        [this](const std::string& token) {
            if (pushRegistered)
                pushRegistered(token);
        },
        [this](const std::string& error) {
            if (pushRegistrationFailed)
                pushRegistrationFailed(error);
            else
                mHasRegisteredForPush = false;
        });
}

// Translates the services' reachability into the numbers used by the downloads, the store and the
// ads. Missing services and unknown states both give 0, which showAds takes as being offline.
int ZorritGameViewController::internetConnectionStatus() const
{
    if (!mServices)
        return 0;
    // 0 none, 1 a carrier's data network, 2 Wi-Fi (the local network).
    switch (mServices->reachability.internetConnectionStatus())
    {
        case Host::Reachability::ReachableViaLocalNetwork: return 2;
        case Host::Reachability::ReachableViaMobileData: return 1;
        default: return 0;
    }
}

} // namespace Zorrit
