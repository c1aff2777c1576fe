#include "KVQPersistentAnalyticsConnection.h"

#include "AnalyticsCommon.h"
#include "KVQBackendResponse.h"
#include "KVQBacklogManager.h"
#include "KVQJSON.h"
#include "KVQUserDefaults.h"

#include "MainThreadQueue.h"

#include "Utilities/Logger.h"

#include <algorithm>

namespace Ondrel::Analytics
{

using Kestovar::Logger;

namespace
{

std::string textOf(const Parameters& parameters, const char* key)
{
    const auto found = parameters.find(key);
    return found == parameters.end() ? std::string() : KVQBackendConnection::valueText(*found);
}

} // namespace

KVQPersistentAnalyticsConnection::KVQPersistentAnalyticsConnection(std::shared_ptr<KVQBackendConnection> backend,
                                                                   KVQUserDefaults& defaults,
                                                                   KVQBacklogManager& backlog)
    : mBackend(std::move(backend)), mDefaults(defaults), mBacklog(backlog), mSessionID(mBackend->sessionID())
{
}

std::shared_ptr<KVQPersistentAnalyticsConnection>
KVQPersistentAnalyticsConnection::create(std::shared_ptr<KVQBackendConnection> backend, KVQUserDefaults& defaults,
                                         KVQBacklogManager& backlog)
{
    if (!backend)
        return nullptr;
    return std::shared_ptr<KVQPersistentAnalyticsConnection>(
        new KVQPersistentAnalyticsConnection(std::move(backend), defaults, backlog));
}

std::string KVQPersistentAnalyticsConnection::duplicateKey(const Parameters& parameters)
{
    return textOf(parameters, "method") + '\n' + textOf(parameters, "timestamp");
}

void KVQPersistentAnalyticsConnection::sendOldest(bool outbound, bool backlog)
{
    Response first;
    Response replayed;
    if (outbound)
    {
        // Only once it is on disk: no kill loses a request that went out.
        std::lock_guard lock(mOutboundLock);
        if (!mOutboundQueue.empty() && mOutboundQueue.front().saved)
            first = mOutboundQueue.front().response;
    }
    if (backlog)
    {
        std::lock_guard lock(mBacklogLock);
        if (!mBacklogQueue.empty())
            replayed = mBacklogQueue.front().response;
    }
    // The end goes whatever `canPost` says, once nothing of the session
    // waits before it; an ending process begins no more of the backlog.
    if (first && (mCanPost || first == mEndResponse))
        send(first);
    if (replayed && mCanPost && !mEnded)
        send(replayed);
}

void KVQPersistentAnalyticsConnection::send(const Response& response)
{
    // A request whose answer is on its way is not sent a second time: a
    // flush or a restore while it runs would deliver it twice.
    if (response->fetchesRunning() > 0)
        return;
    std::weak_ptr<KVQPersistentAnalyticsConnection> weak = weak_from_this();
    response->returnTarget([weak](KVQBackendResponse& answered) {
        if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
            self->handleReturnResponse(answered);
    });
}

std::optional<std::string> KVQPersistentAnalyticsConnection::dataKey(const Parameters& parameters,
                                                                     const std::string& key)
{
    const auto data = parameters.find("data");
    if (data == parameters.end() || data->is_null())
        return std::nullopt;
    return key + '\n' + KVQBackendConnection::valueText(*data);
}

bool KVQPersistentAnalyticsConnection::addResponseToOutboundQueue(const Response& response)
{
    bool added = false;
    {
        std::lock_guard lock(mOutboundLock);
        const Parameters& parameters = response->params();
        const std::string key = duplicateKey(parameters);
        const std::optional<std::string> withData = dataKey(parameters, key);
        // A duplicate has the same method and second, and the same "data" or none.
        const auto count = [&](const std::string& which) {
            const auto found = mDuplicates.find(which);
            return found == mDuplicates.end() ? 0 : found->second;
        };
        const bool duplicate = withData ? count(*withData) > 0 : count(key) > 0;
        if (!duplicate)
        {
            mOutboundQueue.push_back({response, 0, {}, false});
            ++mDuplicates[key];
            if (withData)
                ++mDuplicates[*withData];
            added = true;
        }
    }
    // On disk before it can go out: at once when the game is leaving, else
    // at the end of the frame (or the next turn of the main thread), with
    // the other requests of the frame.
    if (backgroundTaskRunning() && !mCanPost)
        saveQueue();
    else if (added && (backgroundTaskRunning() || mEnded))
        persist();
    else if (added)
    {
        mSessionFileDirty = true;
        scheduleSave();
    }
    return added;
}

KVQPersistentAnalyticsConnection::Response KVQPersistentAnalyticsConnection::queueEvent(Response response)
{
    // Queued, and sent once saved; a same-second duplicate is neither queued
    // nor sent. What goes is the oldest request waiting: a failed one before
    // this one.
    addResponseToOutboundQueue(response);
    sendOldest(true, true);
    return response;
}

KVQPersistentAnalyticsConnection::Response KVQPersistentAnalyticsConnection::analyticsStart(const std::string& event)
{
    const DeviceIdentity& identity = mBackend->identity();
    Parameters parameters = Parameters::object();
    parameters["app_version"] = identity.appVersion;
    parameters["KVQLibVersion"] = kKVQLibVersion;
    parameters["bundle_id"] = identity.bundleId;
    parameters["model"] = identity.model;
    parameters["os_version"] = identity.osVersion;
    parameters["machine"] = identity.machine;
    parameters["tag"] = "clicked_link";
    parameters["is_new_user"] = mDefaults.contains(kFirstTimeUserKey) ? 0 : 1;
    parameters["session_hash"] = mSessionID;
    Response response = queueEvent(mBackend->callInitialAnalyticsRemoteMethod(event, std::move(parameters)));
    mDefaults.set(kFirstTimeUserKey, 1);
    mDefaults.synchronize();
    return response;
}

KVQPersistentAnalyticsConnection::Response KVQPersistentAnalyticsConnection::analyticsEvent(const std::string& event)
{
    return queueEvent(mBackend->callAnalyticsRemoteMethod(event, std::nullopt));
}

KVQPersistentAnalyticsConnection::Response
KVQPersistentAnalyticsConnection::analyticsEvent(const std::string& event, const nlohmann::json& context)
{
    return analyticsEvent(event, context, nullptr);
}

KVQPersistentAnalyticsConnection::Response
KVQPersistentAnalyticsConnection::analyticsEvent(const std::string& event, const nlohmann::json& context,
                                                 const Parameters& fields)
{
    return queueEvent(mBackend->callAnalyticsRemoteMethod(event, KVQJSON::JSONStringFromDictionary(context), fields));
}

KVQPersistentAnalyticsConnection::Response KVQPersistentAnalyticsConnection::analyticsEnd(const std::string& event)
{
    if (mEnded)
        return nullptr;
    mEnded = true;
    Response response = mBackend->callAnalyticsRemoteMethod(event, std::nullopt);
    mEndResponse = response;
    addResponseToOutboundQueue(response);
    sendOldest(true, false);
    return response;
}

void KVQPersistentAnalyticsConnection::setCanPost(bool canPost)
{
    mCanPost = canPost;
    if (canPost && mReplayWanted)
    {
        mReplayWanted = false;
        restoreBacklogQueue();
    }
}

bool KVQPersistentAnalyticsConnection::forget(const Response& response)
{
    {
        std::lock_guard lock(mOutboundLock);
        const auto found = std::find_if(mOutboundQueue.begin(), mOutboundQueue.end(),
                                        [&](const Entry& entry) { return entry.response == response; });
        if (found == mOutboundQueue.end())
            return false;
        const Parameters& parameters = response->params();
        const std::string key = duplicateKey(parameters);
        const std::optional<std::string> withData = dataKey(parameters, key);
        for (const std::string* which : {&key, withData ? &*withData : nullptr})
        {
            if (!which)
                continue;
            const auto counted = mDuplicates.find(*which);
            if (counted != mDuplicates.end() && --counted->second <= 0)
                mDuplicates.erase(counted);
        }
        mOutboundQueue.erase(found);
    }
    // Answered: it leaves the session's file too (written by the caller).
    mSessionFileDirty = true;
    return true;
}

void KVQPersistentAnalyticsConnection::handleReturnResponse(KVQBackendResponse& answered)
{
    Response response = answered.shared_from_this();
    const bool ok = answered.ok();
    // A refusal is an answer from the service that is not a success; a
    // transfer that reached nobody, or a service failing in itself (a server
    // error, too busy, too slow), is not counted.
    const int code = answered.lastResponseCode();
    const bool refused = !ok && code > 0 && code < 500 && code != 408 && code != 429;
    bool dropOutbound = false;
    if (!ok && refused)
    {
        std::lock_guard lock(mOutboundLock);
        for (Entry& entry : mOutboundQueue)
            if (entry.response == response && ++entry.refusals >= kMaxRefusals)
                dropOutbound = true;
    }
    const bool outboundDone = (ok || dropOutbound) && forget(response);
    if (dropOutbound)
        Logger::printf(kAnalyticsChannel, Logger::Warn, "an analytics request was refused %d times; dropped\n",
                       kMaxRefusals);

    bool backlogEmptied = false;
    bool backlogDone = false;
    std::optional<std::filesystem::path> doneIn;
    {
        std::lock_guard lock(mBacklogLock);
        const auto found = std::find_if(mBacklogQueue.begin(), mBacklogQueue.end(),
                                        [&](const Entry& entry) { return entry.response == response; });
        if (found != mBacklogQueue.end())
        {
            bool drop = ok;
            if (refused && ++found->refusals >= kMaxRefusals)
            {
                drop = true;
                Logger::printf(kAnalyticsChannel, Logger::Warn, "a backlog request was refused %d times; dropped\n",
                               kMaxRefusals);
            }
            if (drop)
            {
                doneIn = found->file;
                mBacklogQueue.erase(found);
                backlogDone = true;
                backlogEmptied = mBacklogQueue.empty();
            }
        }
    }
    if (doneIn)
        backlogEntryDone(*doneIn);
    // What is done leaves the files before the next request goes out, so a
    // kill can bring back at most the one on its way. The next of its queue
    // follows; one that failed stays first and goes again when the next
    // request is made, at the next flush or restore, before any later one.
    // Requests made since the last write are written with it, and may go.
    const bool sessionWritten = (outboundDone || doneIn) && writeBacklog();
    if (backlogEmptied)
        restoreBacklogQueue();
    else if (backlogDone)
        sendOldest(false, true);
    if (outboundDone || sessionWritten)
        sendOldest(true, false);
    if (backgroundTaskRunning())
        saveQueue();
}

void KVQPersistentAnalyticsConnection::backlogEntryDone(const std::filesystem::path& file)
{
    const auto found = mReplayFiles.find(file);
    if (found == mReplayFiles.end())
        return;
    if (found->second > 1)
    {
        // The file no longer holds it: a later session does not send it again.
        --found->second;
        mDirtyReplayFiles.insert(file);
        return;
    }
    // Every request of the file answered: it goes.
    mReplayFiles.erase(found);
    mDirtyReplayFiles.erase(file);
    mBacklog.finishBacklogFile(file);
}

void KVQPersistentAnalyticsConnection::flushQueue()
{
    // Once the process is ending, only what is on its way is waited for.
    if (!mCanPost || mEnded)
        return;
    sendOldest(true, true);
}

void KVQPersistentAnalyticsConnection::saveQueue()
{
    persist();
    checkForBackgroundTask();
}

void KVQPersistentAnalyticsConnection::persist()
{
    mDefaults.set(kSessionIdentifierKey, mSessionID);
    mDefaults.synchronize();
    mSessionFileDirty = true;
    for (const auto& [file, remaining] : mReplayFiles)
        mDirtyReplayFiles.insert(file);
    writeBacklog();
}

bool KVQPersistentAnalyticsConnection::writeBacklog()
{
    const bool session = mSessionFileDirty;
    if (session)
    {
        mSessionFileDirty = false;
        writeSessionBacklog();
    }
    // Replayed requests still waiting stay in their files, and only they.
    std::map<std::filesystem::path, std::vector<Parameters>> waiting;
    {
        std::lock_guard lock(mBacklogLock);
        for (const Entry& entry : mBacklogQueue)
            waiting[entry.file].push_back(entry.response->params());
    }
    for (const std::filesystem::path& file : mDirtyReplayFiles)
    {
        if (!mReplayFiles.count(file))
            continue;
        const auto found = waiting.find(file);
        mBacklog.rewriteBacklogFile(file, found == waiting.end() ? std::vector<Parameters>() : found->second);
    }
    mDirtyReplayFiles.clear();
    return session;
}

void KVQPersistentAnalyticsConnection::saveQueuedRequests()
{
    if (!mSessionFileDirty)
        return;
    writeBacklog();
    sendOldest(true, false);
}

void KVQPersistentAnalyticsConnection::scheduleSave()
{
    Kestovar::Host::MainThreadQueue* queue = mBackend->transport().settings().mainQueue;
    if (!queue)
    {
        saveQueuedRequests();
        return;
    }
    if (mSavePosted)
        return;
    mSavePosted = true;
    std::weak_ptr<KVQPersistentAnalyticsConnection> weak = weak_from_this();
    queue->post([weak] {
        if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
        {
            self->mSavePosted = false;
            self->saveQueuedRequests();
        }
    });
}

void KVQPersistentAnalyticsConnection::writeSessionBacklog()
{
    std::vector<Parameters> requests;
    {
        // Written or not (a failure is logged), the requests may go now: a
        // disk that takes nothing must not stop the analytics.
        std::lock_guard lock(mOutboundLock);
        requests.reserve(mOutboundQueue.size());
        for (Entry& entry : mOutboundQueue)
        {
            requests.push_back(entry.response->params());
            entry.saved = true;
        }
    }
    // One file written before is replaced in a single step, so no moment
    // has the requests in two files or in none.
    if (mSavedFiles.size() == 1 && !requests.empty() && requests.size() <= KVQBacklogManager::kRequestsPerFile &&
        mBacklog.saveQueue(requests, mSavedFiles.front()))
        return;
    std::vector<std::filesystem::path> written;
    const bool ok = requests.empty() || mBacklog.saveQueueToBacklog(requests, &written);
    // The last save's files go once the new ones are in place; when the new
    // save failed they stay, so nothing is lost.
    for (const std::filesystem::path& old : mSavedFiles)
    {
        if (std::find(written.begin(), written.end(), old) != written.end())
            continue;
        if (ok)
            mBacklog.removeBacklogFile(old);
        else
            written.push_back(old);
    }
    mSavedFiles = std::move(written);
}

bool KVQPersistentAnalyticsConnection::sending() const
{
    const auto running = [](const std::vector<Entry>& queue) {
        return std::any_of(queue.begin(), queue.end(),
                           [](const Entry& entry) { return entry.response->fetchesRunning() > 0; });
    };
    {
        std::lock_guard lock(mOutboundLock);
        if (running(mOutboundQueue))
            return true;
    }
    std::lock_guard lock(mBacklogLock);
    return running(mBacklogQueue);
}

void KVQPersistentAnalyticsConnection::checkForBackgroundTask()
{
    if (!mEndBackgroundTask)
        return;
    std::function<void()> end = std::move(mEndBackgroundTask);
    mEndBackgroundTask = nullptr;
    end();
}

void KVQPersistentAnalyticsConnection::restoreBacklogQueue()
{
    // The process is ending: no file is begun that could not be finished.
    if (mEnded)
        return;
    if (mDefaults.text(kSessionIdentifierKey) == mSessionID)
    {
        std::weak_ptr<KVQPersistentAnalyticsConnection> weak = weak_from_this();
        mBackend->transport().postAfter(mFlushDelay, [weak] {
            if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
                self->flushQueue();
        });
        return;
    }
    if (!mCanPost)
    {
        // Replayed once sending is allowed.
        mReplayWanted = true;
        return;
    }
    // The next file with requests in it: an unreadable or empty file is
    // deleted and the one after it read, so it cannot stop the replay.
    std::optional<KVQBacklogManager::BacklogFile> stored = mBacklog.restoreQueueFromBacklog();
    for (int tries = 0; stored && stored->requests.empty() && tries < 256; ++tries)
    {
        mBacklog.finishBacklogFile(stored->path);
        stored = mBacklog.restoreQueueFromBacklog();
    }
    {
        std::lock_guard lock(mBacklogLock);
        if (stored && !stored->requests.empty())
        {
            mReplayFiles[stored->path] = stored->requests.size();
            for (Parameters& parameters : stored->requests)
            {
                Response response = mBackend->callAnalyticsRemoteMethodWithPOSTData(std::move(parameters));
                response->setOneAtATime(true);
                mBacklogQueue.push_back({std::move(response), 0, stored->path});
            }
        }
    }
    // A replay reaches the service in the order the requests were made: the
    // first still waiting (from this file or an earlier one) goes, and each
    // next one once the one before it is done.
    sendOldest(false, true);
}

std::vector<KVQPersistentAnalyticsConnection::Response> KVQPersistentAnalyticsConnection::outboundQueue() const
{
    std::lock_guard lock(mOutboundLock);
    std::vector<Response> responses;
    for (const Entry& entry : mOutboundQueue)
        responses.push_back(entry.response);
    return responses;
}

std::vector<KVQPersistentAnalyticsConnection::Response> KVQPersistentAnalyticsConnection::backlogQueue() const
{
    std::lock_guard lock(mBacklogLock);
    std::vector<Response> responses;
    for (const Entry& entry : mBacklogQueue)
        responses.push_back(entry.response);
    return responses;
}

} // namespace Ondrel::Analytics
