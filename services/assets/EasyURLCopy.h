#pragma once

// Queued copies of a URL's body into a local file. Each transfer runs on a
// worker thread of the copier's queue (3 at once by default, high priority
// first) and reports to its delegate on the main thread, through the
// environment's queue. A response cache, when the environment names one, can
// answer a transfer, be revalidated with conditional headers, or stand in
// for the network (cache behaviours 0, 1 and 2).

#include "OperationQueue.h"
#include "TransferEnvironment.h"
#include "UrlTransfer.h"
#include "UrlTypes.h"

#include "ConfinedFolder.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Ondrel::Assets
{

// Callbacks of a copy; all arrive on the main thread, and each does nothing
// unless the delegate overrides it.
class EasyURLCopyNotifyProtocol
{
public:
    virtual ~EasyURLCopyNotifyProtocol() = default;
    virtual void downloadStartedWithResponse(const std::string& /*source*/, const std::string& /*destination*/,
                                             const UrlResponse& /*response*/, int /*tag*/)
    {
    }
    // Bytes in the file over the expected length; only when that length is known.
    virtual void downloadHasCompletedPercent(const std::string& /*source*/, const std::string& /*destination*/,
                                             float /*fraction*/, int /*tag*/)
    {
    }
    virtual void downloadCompleteWithObject(const std::string& /*source*/, const std::string& /*destination*/,
                                            const std::string& /*body*/, int /*tag*/)
    {
    }
    virtual void downloadFailedWithError(const std::string& /*source*/, const std::string& /*destination*/,
                                         const ServiceError& /*error*/, int /*tag*/)
    {
    }
    // Whether the completion carries the body; a delegate that reads the
    // file itself is spared a copy of it in memory.
    virtual bool wantsBody() const { return true; }
};

// Cache behaviour of a transfer.
enum CacheBehavior
{
    CacheBehaviorUseCache = 0,
    CacheBehaviorNoCache = 1,
    CacheBehaviorCacheOnly = 2,
};

inline constexpr const char* kDefaultUserAgent = "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en)";
inline constexpr const char* kDefaultApplicationName = "iPhone App";

class EasyURLCopy
{
public:
    explicit EasyURLCopy(TransferEnvironment environment);
    // Cancels every transfer and waits for the running ones.
    ~EasyURLCopy();
    EasyURLCopy(const EasyURLCopy&) = delete;
    EasyURLCopy& operator=(const EasyURLCopy&) = delete;

    // Copies `source` into the file `destination`, which must exist (it is
    // emptied first), within `limits`. Call on the main thread.
    void startDownloading(const std::string& source, const std::string& destination,
                          std::shared_ptr<EasyURLCopyNotifyProtocol> delegate,
                          const std::map<std::string, std::string>& headers = {}, bool noCache = false,
                          bool highPriority = false, int tag = -1, const TransferLimits& limits = {});
    // The same into a file already open for reading and writing (`name`
    // only names it in reports and log lines), for a destination made
    // relative to a confined folder.
    void startDownloadingInto(const std::string& source, Kestovar::Host::FileDescriptor file, const std::string& name,
                              std::shared_ptr<EasyURLCopyNotifyProtocol> delegate,
                              const std::map<std::string, std::string>& headers = {}, bool noCache = false,
                              int tag = -1, const TransferLimits& limits = {});
    // Answers only from the cache; without an entry nothing is reported.
    void startDownloadingOnlyFromCache(const std::string& source, const std::string& destination,
                                       std::shared_ptr<EasyURLCopyNotifyProtocol> delegate);

    void cancelAllPendingDownloads();
    // Cancels only the transfers reporting to this delegate.
    void cancelAllPendingDownloadsForDelegate(const EasyURLCopyNotifyProtocol* delegate);

    int maxConnections() const { return mQueue.maxConcurrent(); }
    void setMaxConnections(int count) { mQueue.setMaxConcurrent(count); }
    bool isOperating() const { return mCurrentlyDownloading > 0; }
    int currentlyDownloading() const { return mCurrentlyDownloading; }
    std::string userAgent() const { return mUserAgent.get(); }
    void setUserAgent(std::string text) { mUserAgent.set(std::move(text)); }
    std::string applicationName() const { return mApplicationName.get(); }
    void setApplicationName(std::string text) { mApplicationName.set(std::move(text)); }

    const TransferEnvironment& environment() const { return mEnvironment; }

private:
    void start(const std::string& source, const std::string& destination, int file,
               std::shared_ptr<EasyURLCopyNotifyProtocol> delegate, const std::map<std::string, std::string>& headers,
               CacheBehavior behavior, bool highPriority, int tag, const TransferLimits& limits);

    TransferEnvironment mEnvironment;
    SharedText mUserAgent{kDefaultUserAgent};
    SharedText mApplicationName{kDefaultApplicationName};
    std::atomic<int> mCurrentlyDownloading{0};
    OperationQueue mQueue;
};

} // namespace Ondrel::Assets
