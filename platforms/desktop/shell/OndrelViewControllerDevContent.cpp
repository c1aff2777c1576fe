// The development content folder: linked at start-up when one is given, its
// handler read ahead of the shipped content, and the game's messages about
// it (listings, uploads, the cache, the login state, logging out).

#include "OndrelViewController.h"

#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"
#include "devcontent/DevContentMessages.h"

#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Messages/Message.h"
#include "Utilities/Logger.h"
#include "Utilities/ValueTweaker.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace Ondrel
{

using namespace Kestovar;
using DevContent::DropboxFileHandler;
using DevContent::DropboxResources;

namespace
{

// The newline keeps the two parts apart: "a" with "bc" and "ab" with "c" would otherwise give the
// same key. Request and answer must both build the key here, or the answer cannot find its token.
std::string listingKey(const std::string& directory, const std::string& extension)
{
    return directory + "\n" + extension;
}

} // namespace

// Leaves mDropboxResource null when no usable folder is given. That null is the switch for the
// whole feature: dispatchDevContent then takes no message, and the frame loop skips its update.
void OndrelViewController::initDevContent()
{
    if (mContext.devContentFolder.empty())
        return;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path come back as false instead of
    // throwing during start-up.
    if (!std::filesystem::is_directory(mContext.devContentFolder, ec))
    {
        Logger::printf(kShellChannel, Logger::Error, "No development content folder at %s\n",
                       mContext.devContentFolder.c_str());
        return;
    }
    DropboxResources::Options options;
    options.folder = mContext.devContentFolder;
    options.bundleIdentifier = mContext.appInfo.bundleIdentifier;
    // Downloads are staged in the game's own temporary folder.
    options.temporaryFolder =
        (std::filesystem::path(mContext.libraryFolder) / "Caches" / ("devcontent-" + std::to_string(::getpid())))
            .string();
    Host::Services* services = mContext.services;
    // The task queue is reached through a copied services pointer, so the callback does not depend
    // on this controller. Without services a posted task is dropped.
    options.post = [services](std::function<void()> task) {
        if (services)
            services->queue.post(std::move(task));
    };
    // The controller passes itself as the receiver of the DropboxResources callbacks below, so it
    // has to outlive the resource.
    mDropboxResource = std::make_unique<DropboxResources>(options, this);
    mDropboxResource->setTweakerFilePath("Content/Data/tweakables.csv");
    // The handler is registered at start-up only.
    if (mShouldAddDropboxHandler)
        FileManager::getInstancePtr()->addFileHandler(DropboxFileHandler::PRIORITY,
                                                      DropboxFileHandler::getInstancePtr());
}

void OndrelViewController::DropboxResourcesInitSuccess(DropboxResources* client)
{
    Logger::printf(kShellChannel, Logger::Info, "DropboxResourcesInitSuccess\n");
    DropboxFileHandler* handler = DropboxFileHandler::getInstancePtr();
    handler->init(client);
    handler->installDevelopmentConfiguration();
    mDropboxInitComplete = true;
    mShouldAddDropboxHandler = true;
}

// Completion means that the attempt has ended, not that it worked. A failure therefore sets
// mDropboxInitComplete too, but leaves mShouldAddDropboxHandler as it was.
void OndrelViewController::DropboxResourcesInitFailOrCancel(DropboxResources*)
{
    Logger::printf(kShellChannel, Logger::Info, "DropboxResourcesInitFailOrCancel\n");
    mDropboxInitComplete = true;
}

// The callback carries no token, so the token is found again by folder and extension, oldest
// request first. If two requests for the same pair wait with tokens 7 and 9, the first answer
// carries 7 and the second 9. An answer with no waiting request is still broadcast, without a
// token.
void OndrelViewController::DropboxResourcesGotFiles(const std::vector<std::string>& files, const std::string& directory,
                                                    const std::string& extension)
{
    Logger::printf(kShellChannel, Logger::Info, "DropboxResourcesGotFiles fromDirectory:%s andExtension:%s\n",
                   directory.c_str(), extension.c_str());
    PropertyList listing = DevContent::fileListMessage(files, bundleFolder(directory), extension);
    // The answer names the request it answers.
    auto pending = mDevListings.find(listingKey(directory, extension));
    if (pending != mDevListings.end() && !pending->second.empty())
    {
        const int token = pending->second.front();
        pending->second.erase(pending->second.begin());
        // A drained queue is removed, so the map holds just the pairs that still wait for an
        // answer.
        if (pending->second.empty())
            mDevListings.erase(pending);
        // Zero marks a request without a token. It still takes its place in the queue, because
        // leaving it out would give its answer the token of a later request.
        if (token != 0)
            listing.setValueForKey(RequestTokens::KEY, Property(token));
    }
    broadcastReply(MID_DevFileList, listing);
}

void OndrelViewController::tweakerFileUpdated(const std::string& localPath)
{
    Logger::printf(kShellChannel, Logger::Info, "tweakerFileUpdated!\n");
    ValueTweaker::loadFromFile(localPath);
}

// Gets the first look at each message from dispatchLocal. Returning false hands the message back
// to dispatchLocal's own cases, which answer without the development folder; handled matters just
// when the return is true.
bool OndrelViewController::dispatchDevContent(const Message& message, bool& handled)
{
    if (!mDropboxResource)
        return false;
    const PropertyList& properties = message.mProperties;
    DropboxFileHandler* handler = DropboxFileHandler::getInstancePtr();
    switch (message.getId())
    {
        // The extension is expected without its dot, since one is put in front for the check. A
        // logged-out client or a refused extension returns false, and dispatchLocal then lists the
        // bundle's files instead.
        case MID_DevListFiles: {
            const std::string extension = properties["extension"].asString();
            // Only the handler's own extensions, exactly.
            if (!mDropboxResource->isLoggedIn() || !handler->_extensionAllowed("." + extension))
                return false;
            const std::string directory = properties["dir"].asString();
            // The token is queued before the request starts, so an answer delivered from inside
            // getFilesInDirectory would still find it.
            mDevListings[listingKey(directory, extension)].push_back(RequestTokens::tokenOf(properties));
            mDropboxResource->getFilesInDirectory(directory, extension);
            handled = true;
            return true;
        }
        case MID_DevUploadFile: {
            const std::string source = properties["src"].asString();
            const std::string destination = properties["dest"].asString();
            // Both paths must pass before anything is saved. A refused upload still counts as
            // handled, so it does not fall through to the other dispatchers.
            if (!DevContent::uploadSourceAllowed(source, mContext.libraryFolder) ||
                !DevContent::uploadDestinationAllowed(destination))
            {
                Logger::printf(kShellChannel, Logger::Error, "upload refused, source:%s dest:%s\n", source.c_str(),
                               destination.c_str());
            }
            else
            {
                Kestovar::Logger::printf("Shell", Kestovar::Logger::Debug, "upload request, source:%s dest:%s\n",
                                         source.c_str(), destination.c_str());
                mDropboxResource->saveFile(source, destination);
            }
            handled = true;
            return true;
        }
        case MID_DevInvalidateCache:
            mDropboxResource->invalidateCache();
            TextureManager::getManager()->memoryWarning(false);
            // The work is done, yet the message is reported as not handled; the true return just
            // ends the search for a dispatcher.
            handled = false;
            return true;
        case MID_DevLoginStatusQuery: {
            PropertyList reply;
            reply.setValueForKey("loggedIn", Property(mDropboxResource->isLoggedIn() ? 1 : 0));
            broadcastReply(MID_DevLoginStatus, reply);
            handled = true;
            return true;
        }
        // The resource object survives the logout, so later development messages still arrive
        // here, and isLoggedIn decides whether a listing is taken.
        case MID_DevLogout:
            mDropboxResource->logOut();
            FileManager::getInstancePtr()->removeFileHandler(handler);
            // The editor's saves stay in the user folder from now on.
            if (mSavedLevelFiles)
            {
                // Removing the handler before adding it avoids a second registration if it was
                // already in the list.
                FileManager::getInstancePtr()->removeFileHandler(mSavedLevelFiles.get());
                FileManager::getInstancePtr()->addFileHandler(GameKit::SavedLevelFiles::PRIORITY,
                                                              mSavedLevelFiles.get());
            }
            handled = true;
            return true;
        default: return false;
    }
}

} // namespace Ondrel
