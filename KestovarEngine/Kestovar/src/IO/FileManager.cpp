/*
 * Takes each read or existence request through the registered handlers until one succeeds or none
 * is left. A request lives as a FileRecord in one of two pending maps, filed under the name
 * currently being asked for. A handler must report every outcome: success removes the record, and
 * the handler then answers the callback itself. Failure removes it too, then asks the same handler
 * for the next platform-tagged name or moves to the following handler. When nothing remains, the
 * manager itself answers "not found".
 */
#include "IO/FileManager.h"

#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

FileManager* FileManager::sInstance = nullptr;

namespace
{

// Stands for one request: its handlers are given this in place of the caller's
// callback and hand it back with their reports, so every report finds its own
// request. Answers pass straight through to the caller's callback.
class RequestCallback : public Callback
{
public:
    explicit RequestCallback(SharedPtr<Callback> target) : mTarget(target) {}
    void invoke(void* data) override { mTarget->invoke(data); }

private:
    // Must not be null, because invoke calls through it unchecked; startRequest wraps a callback
    // only when there is one.
    SharedPtr<Callback> mTarget;
};

} // namespace

// Builds the manager on first use. sInstance is assigned only after the constructor returns, so
// nothing run by the constructor may call this, or it would start building another manager.
FileManager* FileManager::getInstancePtr()
{
    if (!sInstance)
        sInstance = new FileManager();
    return sInstance;
}

FileManager::FileManager() : mDefaultHandler(nullptr)
{
    _initDefaultHandler();
    updatePlatformTags();
}

void FileManager::_initDefaultHandler()
{
    mDefaultHandler = new FH_StandardFileSystem();
    addFileHandler(DEFAULT_HANDLER_PRIORITY, mDefaultHandler);
}

// Each registration receives its own id, so a handler that is removed and added again counts as a
// new one for requests already under way.
void FileManager::addFileHandler(int priority, FileHandler* handler)
{
    if (!handler)
    {
        Logger::printf("Kestovar", Logger::Error, "FileManager::addFileHandler - null handler ignored\n");
        return;
    }
    // A multimap inserts equal keys after the existing ones, so handlers with the
    // same priority keep the order in which they were added.
    mFileHandlers.emplace(priority, Registration{handler, mNextRegistrationId++});
}

// Takes out the first registration of this handler only, and does not delete the object. A pending
// request that the handler later reports as failed finds its id gone and is answered "not found".
void FileManager::removeFileHandler(FileHandler* handler)
{
    for (auto it = mFileHandlers.begin(); it != mFileHandlers.end(); ++it)
    {
        if (it->second.handler == handler)
        {
            mFileHandlers.erase(it);
            return;
        }
    }
}

void FileManager::addRedirectEntry(const std::string& from, const std::string& to)
{
    mRedirects[from] = to;
}

// Makes sure the list ends with the empty tag, so the plain name is the last one tried: "_a", "_b"
// becomes "_a", "_b", "". Pending requests hold indexes into this list, so changing it affects
// which name they try next.
void FileManager::updatePlatformTags()
{
    mPlatformTags = PlatformManager::getInstancePtr()->getPrioritizedPlatformTags();
    if (mPlatformTags.empty() || !mPlatformTags.back().empty())
        mPlatformTags.push_back(std::string());
}

// Builds the name for the tag after previousIndex, with -1 meaning start at the first. With three
// tags, a previous index of 1 gives 2, while 2 returns false with indexOut at -1 and the untagged
// path in nameOut.
bool FileManager::_appendNextPlatformTag(const std::string& path, std::string& nameOut, int previousIndex,
                                         int& indexOut) const
{
    const int next = previousIndex < 0 ? 0 : previousIndex + 1;
    if (next >= static_cast<int>(mPlatformTags.size()))
    {
        indexOut = -1;
        nameOut = path;
        return false;
    }
    const std::string& tag = mPlatformTags[next];
    // The empty tag stands for the plain name, also for names without a '.'.
    nameOut = tag.empty() ? path : StringHelper::removeExtension(path) + tag + StringHelper::getExtension(path);
    indexOut = next;
    return true;
}

void FileManager::readFile(const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData,
                           PlatformPolicy policy)
{
    startRequest(false, path, callback, userData, policy);
}

void FileManager::fileExists(const std::string& path, SharedPtr<Callback> callback, const PropertyList& userData,
                             PlatformPolicy policy)
{
    startRequest(true, path, callback, userData, policy);
}

// Common entry for both kinds of request. It settles the target path, the first name and the first
// handler; everything after that is driven by the handlers' reports.
void FileManager::startRequest(bool exists, const std::string& path, SharedPtr<Callback> callback,
                               const PropertyList& userData, PlatformPolicy policy)
{
    if (mFileHandlers.empty())
    {
        // Nobody can find anything: answer now rather than leave the caller waiting.
        Logger::printf("Kestovar", Logger::Warn, "FileManager - no file handler registered for '%s'\n", path.c_str());
        answerNotFound(exists, path, callback, userData);
        return;
    }

    // The redirect is looked up once and not followed further: with A to B and B to C registered,
    // a request for A asks for B.
    auto redirect = mRedirects.find(path);
    const std::string target = redirect != mRedirects.end() ? redirect->second : path;

    const bool exempt = PlatformManager::getInstancePtr()->extensionShouldBeIgnored(target);
    std::string name = target;
    int index = 0;
    if (exempt || policy == EXACT_PATH)
        index = mPlatformTags.empty() ? 0 : static_cast<int>(mPlatformTags.size()) - 1;
    else if (!_appendNextPlatformTag(target, name, -1, index))
        index = 0;

    // A request without a callback answers nobody, so it needs no token.
    SharedPtr<Callback> token = callback ? SharedPtr<Callback>(new RequestCallback(callback)) : callback;
    // Copied rather than referenced, because a handler or callback may change mFileHandlers while
    // the request is running.
    const Registration first = mFileHandlers.begin()->second;
    FileRecord record{target, index, policy, first.id, first.handler, token};
    askHandler(exists, first, name, record, userData);
}

// Files the record under the name being asked for, then calls the handler. The caller's record is
// copied and stamped with this registration, so the later report can be matched to it.
void FileManager::askHandler(bool exists, const Registration& registration, const std::string& name,
                             const FileRecord& record, const PropertyList& userData)
{
    SharedPtr<Callback> callback = record.callback;
    RecordMap& records = exists ? mPendingExists : mPendingReads;
    FileRecord stored = record;
    stored.registration = registration.id;
    stored.handler = registration.handler;
    // The record has to be in place before the call, since a handler may report, and even answer,
    // before it returns. One that fails at once comes back here through requestFailed, nesting one
    // level deeper for each further name.
    records.emplace(name, stored);
    if (exists)
        registration.handler->fileExists(name, callback, userData);
    else
        registration.handler->readFile(name, callback, userData);
}

// Several requests can be pending under one name, so the callback token has to match as well. A
// record held by the reporting handler is preferred; otherwise the first one with the right token
// is taken. Requests without a callback all share the null token, and for them the handler is what
// tells them apart.
FileManager::RecordMap::iterator FileManager::findRecord(RecordMap& records, const std::string& name,
                                                         FileHandler* handler, const SharedPtr<Callback>& callback)
{
    auto range = records.equal_range(name);
    RecordMap::iterator found = records.end();
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second.callback != callback)
            continue;
        if (it->second.handler == handler)
            return it;
        if (found == records.end())
            found = it;
    }
    return found;
}

// Only closes the request. The answer comes from the handler, so a success without a record is
// logged and nothing is sent from here.
void FileManager::requestSucceeded(bool exists, const std::string& name, FileHandler* handler,
                                   const SharedPtr<Callback>& callback)
{
    RecordMap& records = exists ? mPendingExists : mPendingReads;
    auto it = findRecord(records, name, handler, callback);
    if (it == records.end())
    {
        Logger::printf("Kestovar", Logger::Error, "FileManager - success reported for '%s' with no pending %s\n",
                       name.c_str(), exists ? "existence query" : "read");
        return;
    }
    records.erase(it);
}

void FileManager::_readSuccess(const std::string& name, FileHandler* handler, const SharedPtr<Callback>& callback)
{
    requestSucceeded(false, name, handler, callback);
    Logger::printf("Kestovar", Logger::Info, "_readSuccess('%s')\n", name.c_str());
}

void FileManager::_existSuccess(const std::string& name, FileHandler* handler, const SharedPtr<Callback>& callback)
{
    requestSucceeded(true, name, handler, callback);
}

void FileManager::_readFail(const std::string& name, FileHandler* handler, SharedPtr<Callback> callback,
                            const PropertyList& userData)
{
    requestFailed(false, name, handler, callback, userData);
}

void FileManager::_existFail(const std::string& name, FileHandler* handler, SharedPtr<Callback> callback,
                             const PropertyList& userData)
{
    requestFailed(true, name, handler, callback, userData);
}

// Decides what follows a failure. With the tags "_a" and "", the first failure leads to the plain
// name on the same handler, and the second to the following handler.
void FileManager::requestFailed(bool exists, const std::string& name, FileHandler* handler,
                                SharedPtr<Callback> callback, const PropertyList& userData)
{
    RecordMap& records = exists ? mPendingExists : mPendingReads;
    auto it = findRecord(records, name, handler, callback);
    if (it == records.end())
    {
        Logger::printf("Kestovar", Logger::Error, "FileManager - failure reported for '%s' with no pending %s\n",
                       name.c_str(), exists ? "existence query" : "read");
        // Without a record there is no search to continue, so the callback that came with the
        // report is answered directly.
        answerNotFound(exists, name, callback, userData);
        return;
    }
    // Copied before the erase, which invalidates the iterator. The next askHandler files the
    // request anew under its next name.
    FileRecord record = it->second;
    records.erase(it);

    std::string nextName;
    int nextIndex = -1;
    // An exact-path request skips the tag step and goes straight to the other branch.
    if (record.policy == PLATFORM_TAGGED && _appendNextPlatformTag(record.path, nextName, record.tagIndex, nextIndex))
    {
        Registration same;
        // The handler is looked up again by id instead of using the stored pointer, which may
        // belong to a handler removed in the meantime.
        if (findRegistration(record.registration, same))
        {
            record.tagIndex = nextIndex;
            askHandler(exists, same, nextName, record, userData);
            return;
        }
        // The handler was removed while the request was at it: nothing follows.
    }
    else
    {
        Registration following;
        if (findRegistrationAfter(record.registration, following))
        {
            Logger::printf("Kestovar", Logger::Debug,
                           exists ? "FileManager::_existFail - trying next handler...\n"
                                  : "FileManager::_readFail - trying next handler\n");
            if (record.policy == PLATFORM_TAGGED)
            {
                // The index returns to the first tag, because the names tried so far were tried on
                // the previous handler only.
                _appendNextPlatformTag(record.path, nextName, -1, nextIndex);
                record.tagIndex = nextIndex;
            }
            else
            {
                nextName = record.path;
            }
            askHandler(exists, following, nextName, record, userData);
            return;
        }
    }

    if (exists)
        Logger::printf("Kestovar", Logger::Debug, "FileManager::_existFail - total failure...\n");
    else
        Logger::printf("Kestovar", Logger::Debug, "FileManager::_readFail - complete fail [%s]\n", name.c_str());
    // The answer carries the last name tried, which can differ from the path first requested, for
    // example after a redirect.
    answerNotFound(exists, name, record.callback, userData);
}

bool FileManager::findRegistration(std::uint64_t id, Registration& out) const
{
    for (const auto& entry : mFileHandlers)
    {
        if (entry.second.id == id)
        {
            out = entry.second;
            return true;
        }
    }
    return false;
}

// Follows the map's order, so handlers of equal priority are visited one after another. False
// means either that the registration was the last or that it is no longer there; in both cases the
// search ends.
bool FileManager::findRegistrationAfter(std::uint64_t id, Registration& out) const
{
    for (auto it = mFileHandlers.begin(); it != mFileHandlers.end(); ++it)
    {
        if (it->second.id != id)
            continue;
        ++it;
        if (it == mFileHandlers.end())
            return false;
        out = it->second;
        return true;
    }
    return false;
}

// Tells the caller that nothing was found, with "NOT_FOUND" in place of a handler name. A read
// gets a null buffer and length 0, so receivers must check the buffer before using it.
void FileManager::answerNotFound(bool exists, const std::string& name, SharedPtr<Callback>& callback,
                                 const PropertyList& userData)
{
    if (!callback)
        return;
    if (exists)
    {
        FileExistsCallbackParameters params{name, false, name, "NOT_FOUND", userData};
        callback->invoke(&params);
    }
    else
    {
        ReadFileCallbackParameters params{name, nullptr, 0, name, "NOT_FOUND", userData};
        callback->invoke(&params);
    }
}

} // namespace Kestovar
