/*
 * Runs downloads that write straight into a destination file and report to a delegate on the main
 * thread. Each public start method ends in start, which pairs a CopyRecipient with a CopyOperation
 * and adds the operation to mQueue. The operation feeds response, data and then complete or failed
 * into the recipient on the transfer's thread; the recipient writes the file and posts each report
 * through the main-thread queue. A cancelled flag, shared between recipient and posted reports,
 * silences those that have not run yet.
 */
#include "EasyURLCopy.h"

#include "AssetsCommon.h"
#include "EasyCache.h"
#include "TransferOperation.h"

#include "AtomicFile.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ondrel::Assets
{

namespace
{

// The recipient of one copy: writes the body into the destination file on
// the worker thread and hands each report to the main thread, where it
// reaches the delegate unless the copy was cancelled by then.
class CopyRecipient : public TransferSink
{
public:
    // `file`: the destination already open for reading and writing (the
    // recipient owns it), or -1 to open `destination` by its name.
    CopyRecipient(std::shared_ptr<EasyURLCopyNotifyProtocol> delegate, std::string source, std::string destination,
                  int file, int tag, Kestovar::Host::MainThreadQueue& queue, EasyCache* cache)
        : mDelegate(std::move(delegate)), mSource(std::move(source)), mDestination(std::move(destination)), mTag(tag),
          mQueue(queue), mCache(cache)
    {
        // The destination was made for this copy; a link or a file with
        // other names in its place is not written through.
        mFile = file >= 0 ? file : ::open(mDestination.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        const bool plain = mFile >= 0 && ::fstat(mFile, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
        // A refused file leaves no errno of its own, and the warning below prints one.
        if (mFile >= 0 && !plain)
            errno = EPERM;
        if (!plain || ::ftruncate(mFile, 0) != 0)
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                     "Failed to open %s for writing with error %s\n", mDestination.c_str(),
                                     std::strerror(errno));
            if (mFile >= 0)
                ::close(mFile);
            // From here -1 means there is nowhere to write: data ignores the bytes and complete
            // reports a failure. The delegate cannot be told now, because post needs the pointer
            // that keepAlive sets after construction.
            mFile = -1;
        }
    }

    // Closes the file if neither complete nor failed has run; closeFile sets mFile to -1, so it is
    // not closed twice.
    ~CopyRecipient() override
    {
        if (mFile >= 0)
            ::close(mFile);
    }

    const EasyURLCopyNotifyProtocol* delegate() const { return mDelegate.get(); }
    void setCancelled() { *mCancelled = true; }

    // Must come before the body: data needs the expected size for progress, and complete needs the
    // status to recognise a 304. The lambda holds its own copy of the response because it runs
    // later on another thread.
    void response(const UrlResponse& response) override
    {
        mStatusCode = response.statusCode;
        mExpectedSize = response.expectedContentLength;
        post([response](CopyRecipient& self) {
            self.mDelegate->downloadStartedWithResponse(self.mSource, self.mDestination, response, self.mTag);
        });
    }

    void data(const char* bytes, size_t length) override
    {
        // After one failed write the rest is dropped, so no later bytes land behind a gap. The
        // failure is reported once, in complete.
        if (mFile < 0 || mWriteFailed)
            return;
        if (!writeAll(bytes, length))
        {
            mWriteFailed = true;
            return;
        }
        mWritten += length;
        // Without a known positive length there is no fraction to report. With one, 512 bytes of
        // 2048 give 0.25.
        if (mExpectedSize <= 0)
            return;
        mFraction = static_cast<float>(static_cast<double>(mWritten) / static_cast<double>(mExpectedSize));
        // One progress report waits at a time; it carries the latest fraction.
        if (!mProgressPending->exchange(true))
        {
            post([](CopyRecipient& self) {
                // Cleared before the fraction is read: a chunk arriving after that queues a new
                // report. Cleared afterwards, a chunk in between would neither be seen nor queue
                // its own.
                self.mProgressPending->store(false);
                self.mDelegate->downloadHasCompletedPercent(self.mSource, self.mDestination, self.mFraction.load(),
                                                            self.mTag);
            });
        }
    }

    void complete(const UrlRequest& request, bool) override
    {
        if (mFile < 0 || mWriteFailed)
        {
            failed({kCocoaErrorDomain, 666, "Unable to create destination file for writing", {}});
            return;
        }
        // Read back before closeFile, while the descriptor is still open. Unlike the reports,
        // wantsBody is called on the transfer's thread.
        std::string body = mDelegate && mDelegate->wantsBody() ? readAll() : std::string();
        // A 304 carries no body, so the file is filled from the cached entry. The entry's age is
        // ignored because the server has just confirmed it, and the check for an empty file avoids
        // appending to bytes already written.
        if (mStatusCode == 304 && mCache && fileIsEmpty())
        {
            if (std::optional<CachedUrlResponse> entry = mCache->cachedResponseForRequestIgnoringTimeout(request))
            {
                writeAll(entry->data.data(), entry->data.size());
                if (mDelegate && mDelegate->wantsBody())
                    body = std::move(entry->data);
            }
        }
        closeFile();
        post([body = std::move(body)](CopyRecipient& self) {
            self.mDelegate->downloadCompleteWithObject(self.mSource, self.mDestination, body, self.mTag);
        });
    }

    // Also called by complete when the file could not be opened or written.
    void failed(const ServiceError& error) override
    {
        closeFile();
        post([error](CopyRecipient& self) {
            self.mDelegate->downloadFailedWithError(self.mSource, self.mDestination, error, self.mTag);
        });
    }

    // Must be called right after construction, since post finds the recipient through this pointer
    // and drops reports without it. It is weak so that the recipient does not keep itself alive.
    void keepAlive(std::shared_ptr<CopyRecipient> self) { mSelf = self; }

private:
    template <typename Call>
    void post(Call call)
    {
        // The strong pointer taken here keeps the recipient alive until the report has run. The
        // flag is read only then, on the main thread, so a cancel also silences reports already
        // waiting.
        mQueue.post([self = mSelf.lock(), cancelled = mCancelled, call = std::move(call)] {
            if (self && !*cancelled && self->mDelegate)
                call(*self);
        });
    }

    bool writeAll(const char* bytes, size_t length) { return Kestovar::Host::writeAll(mFile, bytes, length); }

    // Closed here, on the transfer's thread: closing a file just written can
    // wait on the disk, and the last report may drop the recipient on the
    // main thread.
    void closeFile()
    {
        if (mFile >= 0)
            ::close(mFile);
        mFile = -1;
    }

    // Moves the file position to the end as a side effect. For an empty file that is 0, so the
    // cached body is written from the start. A failed seek counts as empty.
    bool fileIsEmpty() const { return ::lseek(mFile, 0, SEEK_END) <= 0; }

    std::string readAll()
    {
        std::string body;
        const off_t end = ::lseek(mFile, 0, SEEK_END);
        if (end <= 0)
            return body;
        body.resize(static_cast<size_t>(end));
        size_t done = 0;
        while (done < body.size())
        {
            // Reads at explicit offsets, so the file position does not matter. An interrupted call
            // is retried; an error or an early end stops the loop, and the body is cut to what was
            // read.
            const ssize_t n = ::pread(mFile, body.data() + done, body.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        body.resize(done);
        return body;
    }

    std::shared_ptr<EasyURLCopyNotifyProtocol> mDelegate;
    std::string mSource;
    std::string mDestination;
    int mTag;
    Kestovar::Host::MainThreadQueue& mQueue;
    EasyCache* mCache;
    int mFile = -1;
    bool mWriteFailed = false;
    int mStatusCode = 0;
    int64_t mExpectedSize = -1;
    uint64_t mWritten = 0;
    // Atomic because the transfer's thread writes it while the main thread reads it.
    std::atomic<float> mFraction{0.0f};
    std::shared_ptr<std::atomic<bool>> mProgressPending = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> mCancelled = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<CopyRecipient> mSelf;
};

// Ties a transfer to its recipient. The base class gets the recipient by reference, so the shared
// pointer held here keeps it alive as long as the operation.
class CopyOperation : public TransferOperation
{
public:
    CopyOperation(Setup setup, std::shared_ptr<CopyRecipient> recipient)
        : TransferOperation(std::move(setup), *recipient), mRecipient(std::move(recipient))
    {
    }

    void cancel() override
    {
        // The flag is set first, so a report caused by the cancelling itself is silenced too.
        mRecipient->setCancelled();
        TransferOperation::cancel();
    }

    const EasyURLCopyNotifyProtocol* delegate() const { return mRecipient->delegate(); }

private:
    std::shared_ptr<CopyRecipient> mRecipient;
};

} // namespace

EasyURLCopy::EasyURLCopy(TransferEnvironment environment) : mEnvironment(std::move(environment)), mQueue(3)
{
    mQueue.setCountObserver([this](int count) { mCurrentlyDownloading = count; });
}

// Waits for the operations to finish before clearing the observer, which captures this and may be
// called while they wind down.
EasyURLCopy::~EasyURLCopy()
{
    mQueue.setSuspended(true);
    mQueue.cancelAll();
    mQueue.waitUntilAllFinished();
    mQueue.setCountObserver({});
}

// The destination must already exist: passing -1 makes the recipient open it by name, without
// creating it.
void EasyURLCopy::startDownloading(const std::string& source, const std::string& destination,
                                   std::shared_ptr<EasyURLCopyNotifyProtocol> delegate,
                                   const std::map<std::string, std::string>& headers, bool noCache, bool highPriority,
                                   int tag, const TransferLimits& limits)
{
    start(source, destination, -1, std::move(delegate), headers, noCache ? CacheBehaviorNoCache : CacheBehaviorUseCache,
          highPriority, tag, limits);
}

void EasyURLCopy::startDownloadingInto(const std::string& source, Kestovar::Host::FileDescriptor file,
                                       const std::string& name, std::shared_ptr<EasyURLCopyNotifyProtocol> delegate,
                                       const std::map<std::string, std::string>& headers, bool noCache, int tag,
                                       const TransferLimits& limits)
{
    // Ownership of the descriptor passes to the recipient, which closes it; the name then serves
    // only for reports and log lines.
    start(source, name, file.release(), std::move(delegate), headers,
          noCache ? CacheBehaviorNoCache : CacheBehaviorUseCache, false, tag, limits);
}

void EasyURLCopy::startDownloadingOnlyFromCache(const std::string& source, const std::string& destination,
                                                std::shared_ptr<EasyURLCopyNotifyProtocol> delegate)
{
    start(source, destination, -1, std::move(delegate), {}, CacheBehaviorCacheOnly, false, -1, TransferLimits());
}

// The common path of the three start methods. The main queue must be set and outlive the
// recipients, which hold it by reference.
void EasyURLCopy::start(const std::string& source, const std::string& destination, int file,
                        std::shared_ptr<EasyURLCopyNotifyProtocol> delegate,
                        const std::map<std::string, std::string>& headers, CacheBehavior behavior, bool highPriority,
                        int tag, const TransferLimits& limits)
{
    auto recipient = std::make_shared<CopyRecipient>(std::move(delegate), source, destination, file, tag,
                                                     *mEnvironment.mainQueue, mEnvironment.sharedCache);
    recipient->keepAlive(recipient);
    TransferOperation::Setup setup;
    setup.url = source;
    setup.headers = headers;
    setup.cacheBehavior = behavior;
    setup.userAgent = userAgent();
    setup.applicationName = applicationName();
    // Reachability is sampled now, when the copy is queued, not when it gets its turn.
    setup.hostReachable = mEnvironment.status() != NetworkNotReachable;
    setup.cache = mEnvironment.sharedCache;
    setup.caFile = mEnvironment.caFile;
    setup.limits = limits;
    auto operation = std::make_shared<CopyOperation>(std::move(setup), recipient);
    // Set before the operation is added, so the queue sees the priority from the start.
    if (highPriority)
        operation->priority = 8;
    mQueue.add(std::move(operation));
}

void EasyURLCopy::cancelAllPendingDownloads()
{
    mQueue.cancelAll();
}

void EasyURLCopy::cancelAllPendingDownloadsForDelegate(const EasyURLCopyNotifyProtocol* delegate)
{
    for (const auto& operation : mQueue.operations())
    {
        // The cast holds because start puts only CopyOperation objects into mQueue; adding another
        // kind would break it. Delegates are compared by address, so a null argument cancels the
        // copies started without one.
        auto* copy = static_cast<CopyOperation*>(operation.get());
        if (copy->delegate() == delegate)
            copy->cancel();
    }
}

} // namespace Ondrel::Assets
