/*
 * Turns the file manager's existence queries and reads into requests to a client, and brings the
 * answers back to the callbacks that wait for them. A request is filtered first, then joined to an
 * equal one in flight or queued. _pumpQueue sends it and files it in one of two multimaps under
 * its full path. The notify methods take the entries out under that key and go on to the
 * callbacks. A miss moves a request to the next base path, and after the last one the file manager
 * gets it back as failed.
 */
#include "devcontent/DropboxFileHandler.h"

#include "AtomicFile.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace Ondrel::DevContent
{

using namespace Kestovar;

DropboxFileHandler* DropboxFileHandler::getInstancePtr()
{
    // Lives as long as the process: the file manager may hold it.
    static DropboxFileHandler* instance = new DropboxFileHandler();
    return instance;
}

void DropboxFileHandler::installDevelopmentConfiguration()
{
    // Base paths are put before a request path without a separator, so request paths need their
    // leading slash: "Content" and "/Textures/a.png" give "Content/Textures/a.png". While this
    // list is empty, requests are handed back at once.
    mBasePaths = {"Content"};
    mAllowedExtensions = {".png", ".xml", ".editordata", ".wav", ".ps"};
    // Matched against the whole path as the file manager asked for it, without the base path, for
    // queries and reads alike.
    mIgnoredFiles = {"/Textures/NO_TEX.png", "/Textures/NO_TEX-HD.png", "/Textures/NO_TEX-Tab.png"};
    // Matched anywhere in the path, but for reads only: a query for "/Curves/a.xml" still goes to
    // the client.
    mIgnoredPathParts = {"/Curves/"};
}

bool DropboxFileHandler::_extensionAllowed(const std::string& path) const
{
    const std::size_t dot = path.rfind('.');
    // The extension keeps its dot and its case, so "/a/b.PNG" gives ".PNG", which is not in the
    // installed set. A path without a dot is looked up whole.
    const std::string extension = dot == std::string::npos ? path : path.substr(dot);
    return mAllowedExtensions.count(extension) != 0;
}

void DropboxFileHandler::fileExists(const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData)
{
    request(0, path, std::move(callback), userData);
}

void DropboxFileHandler::readFile(const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData)
{
    request(1, path, std::move(callback), userData);
}

void DropboxFileHandler::request(std::uint32_t type, const std::string& path, SharedPtr<Callback> callback,
                                 const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    const auto handBackNow = [&]() {
        if (type == 0)
        {
            manager->_existFail(path, this, callback, userData);
        }
        else
        {
            manager->_readFail(path, this, callback, userData);
        }
    };
    // The check for an empty mBasePaths also guards the use of mBasePaths[0] further down.
    if (mResources == nullptr || mBasePaths.empty() || !_extensionAllowed(path) || mIgnoredFiles.count(path) != 0)
    {
        handBackNow();
        return;
    }
    if (type == 1)
    {
        for (const std::string& part : mIgnoredPathParts)
        {
            if (path.find(part) != std::string::npos)
            {
                handBackNow();
                return;
            }
        }
    }
    if (mVerbose)
    {
        Kestovar::Logger::printf("DEV", Kestovar::Logger::Debug, "DropboxFileHandler %s %s\n",
                                 type == 0 ? "fileExists" : "readFile", path.c_str());
    }
    // A request for a path already with the client joins it.
    std::multimap<std::string, RequestInfo>& inFlight = type == 0 ? mQueriesInFlight : mReadsInFlight;
    for (const auto& [key, waiting] : inFlight)
    {
        // Compares the path as asked, not the key, because the waiting request may already have
        // moved on to a later base path. The joined copy takes over that full path and index, and
        // so carries on from there. Requests still in mQueue are not looked at.
        if (waiting.path == path)
        {
            RequestInfo joined = waiting;
            if (type == 0)
            {
                joined.existsCallback = callback;
            }
            else
            {
                joined.readCallback = callback;
            }
            joined.userData = userData;
            inFlight.emplace(key, joined);
            return;
        }
    }
    RequestInfo info;
    info.type = type;
    info.path = path;
    info.fullPath = mBasePaths[0] + path;
    (type == 0 ? info.existsCallback : info.readCallback) = callback;
    info.userData = userData;
    info.basePathIndex = 0;
    mQueue.push_back(info);
    // Sends the oldest queued request, which need not be the one just added.
    _pumpQueue();
}

void DropboxFileHandler::_pumpQueue()
{
    if (mQueue.empty() || mResources == nullptr)
    {
        return;
    }
    // Joined requests are counted too, so the sum can go past the limit. That is why this tests
    // for "at least" and not for "equal".
    if (mQueriesInFlight.size() + mReadsInFlight.size() >= MAX_IN_FLIGHT)
    {
        return;
    }
    // Copied and popped before the client is called: an answer inside that call pumps again and
    // changes the queue under this one.
    RequestInfo info = mQueue.front();
    mQueue.pop_front();
    // Filed before the client is asked: it may answer inside the call.
    const std::string fullPath = info.fullPath;
    if (info.type == 0)
    {
        mQueriesInFlight.emplace(fullPath, info);
        mResources->fileManagerQueryExists(fullPath);
    }
    else
    {
        mReadsInFlight.emplace(fullPath, info);
        mResources->fileManagerLoad(fullPath);
    }
}

void DropboxFileHandler::handBack(const RequestInfo& request)
{
    FileManager* manager = FileManager::getInstancePtr();
    if (request.type == 0)
    {
        manager->_existFail(request.path, this, request.existsCallback, request.userData);
    }
    else
    {
        manager->_readFail(request.path, this, request.readCallback, request.userData);
    }
}

// With the single base path "Content" the index goes from 0 to 1, which is past the end, so the
// request is handed back. With two, it would go to the back of the queue with the second path.
// Nothing is sent here; the notify methods pump after their loops.
void DropboxFileHandler::retryOrHandBack(RequestInfo request)
{
    ++request.basePathIndex;
    if (request.basePathIndex < mBasePaths.size())
    {
        request.fullPath = mBasePaths[request.basePathIndex] + request.path;
        mQueue.push_back(request);
        return;
    }
    handBack(request);
}

namespace
{

// Copies the entries out and erases them before any callback runs. A callback that asks for the
// same path again then starts a new request and does not join one that is just being answered, and
// the caller's loop is untouched by changes to the map.
std::vector<DropboxFileHandler::RequestInfo> takeAll(std::multimap<std::string, DropboxFileHandler::RequestInfo>& from,
                                                     const std::string& key)
{
    std::vector<DropboxFileHandler::RequestInfo> taken;
    const auto range = from.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
    {
        taken.push_back(it->second);
    }
    from.erase(range.first, range.second);
    return taken;
}

} // namespace

void DropboxFileHandler::notifyFileExists(const std::string& fullPath, bool exists)
{
    FileManager* manager = FileManager::getInstancePtr();
    for (RequestInfo& request : takeAll(mQueriesInFlight, fullPath))
    {
        if (exists)
        {
            manager->_existSuccess(request.path, this, request.existsCallback);
            if (request.existsCallback)
            {
                // The parameters live on the stack, so they are valid only until invoke returns.
                FileManager::FileExistsCallbackParameters params{request.path, true, request.fullPath, getName(),
                                                                 request.userData};
                request.existsCallback->invoke(&params);
            }
        }
        else
        {
            retryOrHandBack(request);
        }
    }
    _pumpQueue();
}

void DropboxFileHandler::notifyFileReadFail(const std::string& fullPath)
{
    for (RequestInfo& request : takeAll(mReadsInFlight, fullPath))
    {
        retryOrHandBack(request);
    }
    _pumpQueue();
}

void DropboxFileHandler::notifyFileReadSuccess(const std::string& fullPath, const std::string& localFile)
{
    FileManager* manager = FileManager::getInstancePtr();
    for (RequestInfo& request : takeAll(mReadsInFlight, fullPath))
    {
        // Every waiting request gets its own buffer, read afresh. The copy is
        // this program's own: a link or anything but a regular file in its
        // place is not read.
        std::string bytes, error;
        if (!Kestovar::Host::readWholeFile(localFile, bytes, &error, {.followLinks = false}))
        {
            Logger::printf("DEV", Logger::Error, "DropboxFileHandler - cannot read the download %s: %s\n",
                           localFile.c_str(), error.c_str());
            // A download that cannot be read is treated like a miss, so the next base path gets
            // its turn.
            retryOrHandBack(request);
            continue;
        }
        const std::size_t size = bytes.size();
        std::unique_ptr<char[]> buffer(new char[size + 1]);
        std::copy(bytes.begin(), bytes.end(), buffer.get());
        manager->_readSuccess(request.path, this, request.readCallback);
        if (!request.readCallback)
        {
            // Without a callback nobody takes the buffer, and the unique_ptr frees it here.
            continue;
        }
        // release() gives the buffer away with the parameters; from here on the handler no longer
        // frees it.
        FileManager::ReadFileCallbackParameters params{request.path, buffer.release(), static_cast<unsigned long>(size),
                                                       localFile,    getName(),        request.userData};
        request.readCallback->invoke(&params);
    }
    // The answered entries have left the map, so there may be room for a queued request.
    _pumpQueue();
}

} // namespace Ondrel::DevContent
