/*
 * Keeps in memory the requests of the backlog files in use and has a worker thread bring the disk
 * into line with that picture. The main thread collects changes without locking; handing them over
 * moves them as one numbered batch into an inbox guarded by the mutex. The worker empties the
 * inbox, applies the batches in order, writes the files that changed, publishes the last batch
 * number and only then reads a file for a replay. Results return as callbacks posted to the
 * main-thread queue. The file table belongs to the worker thread alone, so it needs no lock.
 */
#include "KVQBacklogWorker.h"

#include "MainThreadQueue.h"

#include <algorithm>
#include <chrono>

namespace Ondrel::Analytics
{

KVQBacklogWorker::KVQBacklogWorker(KVQBacklogManager& backlog, Kestovar::Host::MainThreadQueue& queue,
                                   Listener listener)
    : mBacklog(backlog), mQueue(queue), mListener(std::move(listener))
{
    // Started in the body, once every member is built, because the thread uses them at once.
    mThread = std::thread([this] { run(); });
}

KVQBacklogWorker::~KVQBacklogWorker()
{
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void KVQBacklogWorker::add(FileId file, uint64_t key, std::shared_ptr<const Parameters> parameters)
{
    mChanges.push_back({Change::Add, file, key, std::move(parameters)});
}

void KVQBacklogWorker::remove(FileId file, uint64_t key)
{
    mChanges.push_back({Change::Remove, file, key, nullptr});
}

void KVQBacklogWorker::replayNext()
{
    mChanges.push_back({Change::ReplayNext, 0, 0, nullptr});
}

uint64_t KVQBacklogWorker::handOver()
{
    // With nothing new, the previous number is returned, so waiting on it still covers the last
    // real hand-over.
    if (mChanges.empty())
        return mHandedOver;
    const uint64_t batch = ++mHandedOver;
    {
        std::lock_guard lock(mMutex);
        mInbox.emplace_back(batch, std::move(mChanges));
    }
    // A moved-from vector has unspecified contents; clearing makes it surely empty for the next
    // changes.
    mChanges.clear();
    mWake.notify_one();
    return batch;
}

bool KVQBacklogWorker::waitUntilWritten(uint64_t batch, double seconds)
{
    std::unique_lock lock(mMutex);
    // A later batch satisfies the wait too; false means the time ran out first.
    return mWrote.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return mWritten >= batch; });
}

void KVQBacklogWorker::run()
{
    for (;;)
    {
        std::vector<std::pair<uint64_t, std::vector<Change>>> inbox;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [&] { return mStop || !mInbox.empty(); });
            // What was handed over is written before the thread ends.
            if (mInbox.empty())
                return;
            // Taking the whole inbox lets the lock go before any disk work, so a hand-over never
            // waits for a write. If batches 4 and 5 are waiting, both are applied, each changed
            // file is written once, and only 5 is reported.
            inbox.swap(mInbox);
        }
        bool wantReplay = false;
        uint64_t last = 0;
        for (auto& [batch, changes] : inbox)
        {
            apply(changes, wantReplay);
            last = batch;
        }
        writeChanged();
        {
            std::lock_guard lock(mMutex);
            mWritten = last;
        }
        mWrote.notify_all();
        // The callback is copied into the task, which therefore does not depend on the worker
        // still existing when the queue is drained.
        mQueue.post([written = mListener.written, last] { written(last); });
        if (wantReplay)
            replay();
    }
}

void KVQBacklogWorker::apply(std::vector<Change>& changes, bool& wantReplay)
{
    for (Change& change : changes)
    {
        switch (change.kind)
        {
            case Change::Add: {
                // Without this, a late addition would bring a dropped file back under the same id.
                if (mDropped.count(change.file))
                    break;
                // Must be looked up first, since the indexing below inserts a missing entry.
                const bool made = !mFiles.count(change.file);
                File& file = mFiles[change.file];
                if (made)
                    file.session = true;
                file.keys.push_back(change.key);
                file.requests.push_back(*change.parameters);
                change.parameters.reset();
                file.changed = true;
                file.grew = true;
                break;
            }
            case Change::Remove: {
                const auto found = mFiles.find(change.file);
                if (found == mFiles.end())
                    break;
                File& file = found->second;
                const auto key = std::find(file.keys.begin(), file.keys.end(), change.key);
                if (key != file.keys.end())
                {
                    // Keys and requests share their positions: with keys 7, 8, 9, removing 8
                    // erases index 1 in both. The request goes first because erasing the key
                    // invalidates the iterator that gives the index.
                    file.requests.erase(static_cast<size_t>(key - file.keys.begin()));
                    file.keys.erase(key);
                    file.changed = true;
                }
                break;
            }
            case Change::ReplayNext: wantReplay = true; break;
        }
    }
}

void KVQBacklogWorker::writeChanged()
{
    bool prune = false;
    for (auto it = mFiles.begin(); it != mFiles.end();)
    {
        File& file = it->second;
        if (!file.changed)
        {
            ++it;
            continue;
        }
        file.changed = false;
        // A request added and answered within one pass ends here without ever reaching the disk.
        if (file.requests.empty())
        {
            if (file.held)
                mBacklog.removeFile(*file.held);
            it = mFiles.erase(it);
            continue;
        }
        if (file.held && file.held->lock.valid())
        {
            mBacklog.rewriteFile(*file.held, file.requests);
            prune = prune || file.grew;
        }
        else if (file.session)
        {
            writeSessionFile(file);
            prune = true;
        }
        // A replayed file no longer held is its new holder's.
        file.grew = false;
        ++it;
    }
    if (std::none_of(mFiles.begin(), mFiles.end(), [](const auto& entry) {
            return entry.second.session && entry.second.held && entry.second.held->lock.valid();
        }))
    {
        // The next session file is named afresh.
        mSessionBase.clear();
        mNextChunk = 1;
    }
    // Run after the loop because dropHeld erases entries from mFiles, which could invalidate the
    // loop's iterator.
    if (prune)
        mBacklog.prune([this](const std::string& relative) { return dropHeld(relative); });
}

void KVQBacklogWorker::writeSessionFile(File& file)
{
    File* single = nullptr;
    bool others = false;
    for (auto& [id, other] : mFiles)
        if (&other != &file && other.session && other.held && other.held->lock.valid())
        {
            others = true;
            if (other.single)
                single = &other;
        }
    if (!others || mSessionBase.empty())
    {
        // Also fills in the folder and base name that later chunks of this session reuse.
        file.held = mBacklog.claimFile(file.requests, mSessionFolder, mSessionBase);
        file.single = file.held.has_value();
        mNextChunk = 1;
        return;
    }
    // A second file: the first one becomes "_1".
    if (single)
    {
        // With base "1000", "1000.backlog" becomes "1000_1.backlog" and the next number 2, so the
        // new file tries "1000_2.backlog" first.
        if (mBacklog.renameFile(*single->held, KVQBacklogManager::fileName(mSessionBase, 1)))
            mNextChunk = std::max(mNextChunk, 2u);
        single->single = false;
    }
    file.held = mBacklog.claimChunk(file.requests, mSessionFolder, mSessionBase, mNextChunk);
    file.single = false;
}

bool KVQBacklogWorker::isHeld(const std::string& relative) const
{
    return std::any_of(mFiles.begin(), mFiles.end(),
                       [&](const auto& entry) { return entry.second.held && entry.second.held->relative == relative; });
}

bool KVQBacklogWorker::dropHeld(const std::string& relative)
{
    for (auto it = mFiles.begin(); it != mFiles.end(); ++it)
    {
        if (!it->second.held || it->second.held->relative != relative)
            continue;
        mBacklog.removeFile(*it->second.held);
        // Copied before the erase, which invalidates the iterator.
        const FileId id = it->first;
        mDropped.insert(id);
        mFiles.erase(it);
        mQueue.post([dropped = mListener.dropped, id] { dropped(id); });
        return true;
    }
    return false;
}

void KVQBacklogWorker::replay()
{
    std::optional<KVQBacklogManager::BacklogFile> taken =
        mBacklog.restoreQueueFromBacklog([this](const std::string& relative) { return isHeld(relative); });
    FileId id = 0;
    std::vector<Request> requests;
    if (taken)
    {
        // These ids start at 2^48 and session ids at 1, so the two ranges stay apart in one map
        // and 0 is left to mean no file.
        id = mNextReplayFile++;
        File& file = mFiles[id];
        file.held = std::move(taken->file);
        uint64_t key = 1;
        for (Parameters& parameters : taken->requests)
        {
            // The main thread gets its own copy, made before the original is moved into the
            // worker's array. Keys count from 1 within the file, and remove() later names a
            // request by this id and key.
            requests.push_back({key, std::make_shared<const Parameters>(parameters)});
            file.keys.push_back(key++);
            file.requests.push_back(std::move(parameters));
        }
    }
    mQueue.post([replayed = mListener.replayed, id, requests = std::move(requests)]() mutable {
        replayed(id, std::move(requests));
    });
}

} // namespace Ondrel::Analytics
