#include "KVQPersistentAnalyticsConnection.h"

#include "AnalyticsCommon.h"
#include "KVQBackendResponse.h"
#include "KVQBacklogManager.h"
#include "KVQJSON.h"
#include "KVQUserDefaults.h"

#include "MainThreadQueue.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <utility>

namespace Ondrel::Analytics
{

using Kestovar::Logger;

namespace
{

// The longest the main thread waits for the disk while the game is leaving.
constexpr double kLeavingWaitSeconds = 10.0;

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

KVQPersistentAnalyticsConnection::~KVQPersistentAnalyticsConnection() = default;

std::shared_ptr<KVQPersistentAnalyticsConnection>
KVQPersistentAnalyticsConnection::create(std::shared_ptr<KVQBackendConnection> backend, KVQUserDefaults& defaults,
                                         KVQBacklogManager& backlog)
{
    if (!backend || !backend->transport().settings().mainQueue)
        return nullptr;
    std::shared_ptr<KVQPersistentAnalyticsConnection> connection(
        new KVQPersistentAnalyticsConnection(std::move(backend), defaults, backlog));
    std::weak_ptr<KVQPersistentAnalyticsConnection> weak = connection;
    KVQBacklogWorker::Listener listener;
    listener.written = [weak](uint64_t batch) {
        if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
            self->written(batch);
    };
    listener.replayed = [weak](uint64_t file, std::vector<KVQBacklogWorker::Request> requests) {
        if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
            self->replayed(file, std::move(requests));
    };
    listener.dropped = [weak](uint64_t file) {
        if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
            self->dropped(file);
    };
    connection->mWorker = std::make_unique<KVQBacklogWorker>(
        backlog, *connection->mBackend->transport().settings().mainQueue, std::move(listener));
    return connection;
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
        // Only once it is on disk, and once the last request answered has
        // left its file: no kill loses a request that went out, nor brings
        // back one answered but the one on its way.
        std::lock_guard lock(mOutboundLock);
        if (!mOutboundQueue.empty())
        {
            if (mOutboundQueue.front().batch <= mWritten && mOutboundAnswered <= mWritten)
                first = mOutboundQueue.front().response;
            else
                mSendOutboundWhenWritten = true;
        }
    }
    if (backlog)
    {
        std::lock_guard lock(mBacklogLock);
        if (!mBacklogQueue.empty())
        {
            if (mBacklogAnswered <= mWritten)
                replayed = mBacklogQueue.front().response;
            else
                mSendBacklogWhenWritten = true;
        }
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

uint64_t KVQPersistentAnalyticsConnection::sessionFileForNext()
{
    // Only the newest file takes more; a full one is followed by a new one.
    if (mSessionFiles.empty() || mSessionFiles.back().second >= KVQBacklogManager::kRequestsPerFile)
        mSessionFiles.emplace_back(mWorker->newSessionFile(), 0);
    ++mSessionFiles.back().second;
    return mSessionFiles.back().first;
}

void KVQPersistentAnalyticsConnection::sessionRequestGone(uint64_t file)
{
    const auto found = std::find_if(mSessionFiles.begin(), mSessionFiles.end(),
                                    [&](const auto& entry) { return entry.first == file; });
    if (found != mSessionFiles.end() && --found->second == 0)
        mSessionFiles.erase(found);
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
        const auto counted = mDuplicates.find(withData ? *withData : key);
        if (counted == mDuplicates.end() || counted->second <= 0)
        {
            // The worker reads the request's parameters, which never change,
            // as long as it keeps them.
            const uint64_t file = sessionFileForNext();
            const uint64_t entryKey = mNextKey++;
            mWorker->add(file, entryKey, std::shared_ptr<const Parameters>(response, &parameters));
            mOutboundQueue.push_back({response, 0, file, entryKey, mWorker->nextBatch()});
            if (withData)
            {
                if (counted == mDuplicates.end())
                    mDuplicates.emplace(*withData, 1);
                else
                    ++counted->second;
            }
            ++mDuplicates[key];
            added = true;
        }
    }
    // On disk before it can go out: at once when the game is leaving, else
    // from the end of the frame (or the next turn of the main thread), with
    // the other requests of the frame.
    if (backgroundTaskRunning() && !mCanPost)
        saveQueue();
    else if (added && leaving())
        persist();
    else if (added)
        scheduleSave();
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

std::optional<KVQPersistentAnalyticsConnection::Entry>
KVQPersistentAnalyticsConnection::forget(const Response& response)
{
    std::lock_guard lock(mOutboundLock);
    const auto found = std::find_if(mOutboundQueue.begin(), mOutboundQueue.end(),
                                    [&](const Entry& entry) { return entry.response == response; });
    if (found == mOutboundQueue.end())
        return std::nullopt;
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
    Entry entry = std::move(*found);
    mOutboundQueue.erase(found);
    return entry;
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
    const std::optional<Entry> outboundDone = ok || dropOutbound ? forget(response) : std::nullopt;
    if (dropOutbound)
        Logger::printf(kAnalyticsChannel, Logger::Warn, "an analytics request was refused %d times; dropped\n",
                       kMaxRefusals);
    // What is done leaves its file before the next request of its queue
    // goes out, so a kill can bring back at most the one on its way.
    if (outboundDone)
    {
        mWorker->remove(outboundDone->file, outboundDone->key);
        sessionRequestGone(outboundDone->file);
        mOutboundAnswered = mWorker->nextBatch();
    }

    bool backlogEmptied = false;
    bool backlogDone = false;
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
                mWorker->remove(found->file, found->key);
                mBacklogAnswered = mWorker->nextBatch();
                mBacklogQueue.erase(found);
                backlogDone = true;
                backlogEmptied = mBacklogQueue.empty();
            }
        }
    }
    if (outboundDone || backlogDone)
        handOver();
    // The next of its queue follows (once the file no longer holds this
    // one); one that failed stays first and goes again when the next
    // request is made, at the next flush or restore, before any later one.
    if (backlogEmptied)
        restoreBacklogQueue();
    else if (backlogDone)
        sendOldest(false, true);
    if (outboundDone)
        sendOldest(true, false);
    if (backgroundTaskRunning())
        saveQueue();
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
    mWorker->handOver();
    // What was handed over before is waited for too.
    waitForDisk(mWorker->handedOver());
}

void KVQPersistentAnalyticsConnection::handOver()
{
    const uint64_t batch = mWorker->handOver();
    if (leaving())
        waitForDisk(batch);
}

void KVQPersistentAnalyticsConnection::waitForDisk(uint64_t batch)
{
    if (batch <= mWritten)
        return;
    // Written or not (a failure is logged), the requests may go then: a
    // disk that takes nothing must not stop the analytics.
    if (!mWorker->waitUntilWritten(batch, kLeavingWaitSeconds))
        Logger::printf(kAnalyticsChannel, Logger::Warn, "the analytics backlog was not written in %.0f seconds\n",
                       kLeavingWaitSeconds);
    written(batch);
}

void KVQPersistentAnalyticsConnection::written(uint64_t batch)
{
    if (batch <= mWritten)
        return;
    mWritten = batch;
    const bool outbound = std::exchange(mSendOutboundWhenWritten, false);
    const bool backlog = std::exchange(mSendBacklogWhenWritten, false);
    if (outbound || backlog)
        sendOldest(outbound, backlog);
}

void KVQPersistentAnalyticsConnection::saveQueuedRequests()
{
    if (mWorker->changed())
        handOver();
}

void KVQPersistentAnalyticsConnection::scheduleSave()
{
    if (mSavePosted)
        return;
    mSavePosted = true;
    std::weak_ptr<KVQPersistentAnalyticsConnection> weak = weak_from_this();
    mBackend->transport().settings().mainQueue->post([weak] {
        if (std::shared_ptr<KVQPersistentAnalyticsConnection> self = weak.lock())
        {
            self->mSavePosted = false;
            self->saveQueuedRequests();
        }
    });
}

bool KVQPersistentAnalyticsConnection::sending() const
{
    // (A replay read while the process ends is not waited for: it would not
    // be sent.)
    if (mSendOutboundWhenWritten || mSendBacklogWhenWritten || (mReplayPending && !mEnded))
        return true;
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
    // The next file with requests in it is read by the worker, which passes
    // over files that cannot be read, have no request or are another
    // process's.
    if (!mReplayPending)
    {
        mReplayPending = true;
        mWorker->replayNext();
        mWorker->handOver();
    }
    // A replay reaches the service in the order the requests were made: the
    // first still waiting (from this file or an earlier one) goes, and each
    // next one once the one before it is done.
    sendOldest(false, true);
}

void KVQPersistentAnalyticsConnection::replayed(uint64_t file, std::vector<KVQBacklogWorker::Request> requests)
{
    mReplayPending = false;
    if (requests.empty())
        return;
    {
        std::lock_guard lock(mBacklogLock);
        for (const KVQBacklogWorker::Request& request : requests)
        {
            Response response = mBackend->callAnalyticsRemoteMethodWithPOSTData(*request.parameters);
            response->setOneAtATime(true);
            mBacklogQueue.push_back({std::move(response), 0, file, request.key, 0});
        }
    }
    sendOldest(false, true);
}

void KVQPersistentAnalyticsConnection::dropped(uint64_t file)
{
    // The backlog's cap took one of this process's files: its requests go
    // with it.
    size_t count = 0;
    std::vector<Response> outbound;
    {
        std::lock_guard lock(mOutboundLock);
        for (const Entry& entry : mOutboundQueue)
            if (entry.file == file)
                outbound.push_back(entry.response);
    }
    for (const Response& response : outbound)
        count += forget(response) ? 1 : 0;
    mSessionFiles.erase(std::remove_if(mSessionFiles.begin(), mSessionFiles.end(),
                                       [&](const auto& entry) { return entry.first == file; }),
                        mSessionFiles.end());
    {
        std::lock_guard lock(mBacklogLock);
        const auto gone = std::remove_if(mBacklogQueue.begin(), mBacklogQueue.end(),
                                         [&](const Entry& entry) { return entry.file == file; });
        count += static_cast<size_t>(mBacklogQueue.end() - gone);
        mBacklogQueue.erase(gone, mBacklogQueue.end());
    }
    Logger::printf(kAnalyticsChannel, Logger::Warn, "backlog full: %zu waiting analytics requests dropped\n", count);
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
