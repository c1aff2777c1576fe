#pragma once

// One asset download: the item that describes it, the downloader that
// drives the URL copy, checks the file's size and unpacks archives, the
// queued operation that runs it and waits for it, and the network test.

#include "DownloadNotifications.h"
#include "EasyURLCopy.h"
#include "OperationQueue.h"
#include "UrlTransfer.h"
#include "UrlTypes.h"

#include "AtomicFile.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Kestovar::Host
{
class MainThreadQueue;
}

namespace Ondrel::Assets
{

// The domain of the library's own errors (667 size mismatch, 668 unpacking).
inline constexpr const char* kOrvexErrorDomain = "KVQ_Orvex_Error";

// What a download may bring when the catalog lists no size for it, and what
// an archive may unpack to when the catalog lists no unpacked size.
inline constexpr uint64_t kUnlistedDownloadCap = uint64_t(128) << 20;
inline constexpr uint64_t kUnlistedUnpackCap = uint64_t(128) << 20;
// A listed size may be passed by this much (or by 1/64 of it, if more) before
// the transfer is stopped; the exact size is checked once it has arrived.
inline constexpr uint64_t kListedSizeMargin = 64 * 1024;
// The slowest average a download may keep once the floor of seconds is spent.
inline constexpr uint64_t kSlowestDownloadBytesPerSecond = 16 * 1024;
// The floor of seconds every download is given.
inline constexpr long kMinimumDownloadSeconds = 120;

// The bounds of a download whose catalog entry lists `listedSize` bytes (0:
// none): a body of the listed size with its margin, or the fixed cap, and the
// time such a body takes at the slowest average, at least `minimumSeconds`.
TransferLimits downloadLimits(uint32_t listedSize, long minimumSeconds = kMinimumDownloadSeconds);

struct KVQAssetDownloadItem
{
    std::string sourceURL;
    // The package file in the asset folder (a file, never a folder); the body
    // arrives in a hidden file beside it and replaces it only when complete.
    // An archive's body is unpacked from there (only under a name ending in
    // ".zip") and installed whole or not at all; an older package of its
    // name goes once the install has succeeded.
    std::filesystem::path destinationURL;
    // The asset folder: nothing is ever written outside it.
    std::filesystem::path folder;
    // The package's name below `folder` (in its normal form); everything
    // the download writes is named relative to the folder.
    std::string fileName;
    bool isArchive = false;
    bool isDirectory = false;
    bool checkFileSize = false;
    uint32_t expectedFileSize = 0; // 0: never compared
    // The most an archive may unpack to (the catalog's unpacked size); 0:
    // `kUnlistedUnpackCap`.
    uint64_t unpackedSizeLimit = 0;
    nlohmann::json userInfo; // the client's, untouched
};

// Network reachability mode of a download: 0 any network, 1 WiFi only.
struct KVQNetworkReachability
{
    static bool isNetworkReachable(int status, int mode) { return mode == 1 ? status == 2 : status != 0; }
};

class KVQAssetDownloaderNotifyProtocol
{
public:
    virtual ~KVQAssetDownloaderNotifyProtocol() = default;
    virtual void downloadDidStart(const KVQAssetDownloadItem&) {}
    virtual void downloadDidReceiveResponse(const KVQAssetDownloadItem&, const UrlResponse&) {}
    virtual void downloadDidCompletePercentage(const KVQAssetDownloadItem&, float) {}
    virtual void downloadDidFinishLoading(const KVQAssetDownloadItem&) {}
    virtual void downloadDidFailWithError(const KVQAssetDownloadItem&, const ServiceError&) {}
    virtual void downloadDidCancel(const KVQAssetDownloadItem&) {}
};

// What a download needs from its surroundings.
struct DownloadContext
{
    EasyURLCopy* copier = nullptr;
    Kestovar::Host::MainThreadQueue* mainQueue = nullptr;
    std::shared_ptr<DownloadNotificationCenter> notifications;
    long minimumSeconds = kMinimumDownloadSeconds;
};

class KVQAssetDownloader : public EasyURLCopyNotifyProtocol, public std::enable_shared_from_this<KVQAssetDownloader>
{
public:
    enum Status
    {
        TransferRequested = 0,
        ResponseReceived = 1,
        BodyComplete = 2,
        Cancelled = 5,
        Failed = 6,
    };

    KVQAssetDownloader(std::shared_ptr<const KVQAssetDownloadItem> item,
                       std::weak_ptr<KVQAssetDownloaderNotifyProtocol> delegate, DownloadContext context);
    ~KVQAssetDownloader() override;

    // Makes the hidden file the body goes to and asks the copier for it;
    // false with the error when the destination names a folder or the file
    // cannot be made. The destination itself is untouched until the body is
    // complete.
    bool startDownload(ServiceError& error);
    // Cancels this download's transfer (and its unpacking); the download ends cancelled.
    void cancelDownload();
    // Run by the download's own thread (its operation's): waits up to
    // `period` for the body to arrive and, once it has, finishes the file on
    // that thread (checks, moves and unpacks it), so that the main thread,
    // which hears of the body, does none of it. `cancelled` is asked while
    // unpacking; when it answers true the download is cancelled.
    void finishArrivedBody(std::chrono::milliseconds period, const std::function<bool()>& cancelled);

    int currentStatus() const { return mStatus; }
    float percentageDownloaded() const { return mPercentage; }
    const KVQAssetDownloadItem& item() const { return *mItem; }

    // The file the body arrives in.
    const std::filesystem::path& partialFile() const { return mPartial; }

    // The copy's callbacks (main thread).
    void downloadStartedWithResponse(const std::string&, const std::string&, const UrlResponse& response, int) override;
    void downloadHasCompletedPercent(const std::string&, const std::string&, float fraction, int) override;
    void downloadCompleteWithObject(const std::string&, const std::string&, const std::string&, int) override;
    void downloadFailedWithError(const std::string&, const std::string&, const ServiceError& error, int) override;
    bool wantsBody() const override { return false; }

private:
    // The first end (success, failure or cancel) wins; false for any later one.
    bool claimEnd() { return !mEnded.exchange(true); }
    // The size check, the move into place and the unpacking (the download's
    // own thread).
    void finishTheFile(const std::function<bool()>& cancelled);
    // Unpacks the body open at `body` and installs what it holds.
    void unzipTheFile(int body, const std::function<bool()>& cancelled);
    void fail(const ServiceError& error);
    void notifyDownloadComplete();
    void removePartialFile();
    void post(const char* name, std::map<std::string, std::string> userInfo = {},
              std::optional<ServiceError> error = std::nullopt);
    std::shared_ptr<KVQAssetDownloaderNotifyProtocol> delegate() const { return mDelegate.lock(); }

    std::shared_ptr<const KVQAssetDownloadItem> mItem;
    std::weak_ptr<KVQAssetDownloaderNotifyProtocol> mDelegate;
    DownloadContext mContext;
    // The asset folder (held open; others write into it too) and the
    // package's name below it, set when the download starts.
    Kestovar::Host::ConfinedFolder mFolder;
    std::string mName;
    // The body's file: a temporary beside the destination that takes the
    // destination's place only once the body is complete and checked.
    Kestovar::Host::AtomicFileWriter mPartialFile;
    std::mutex mPartialMutex;       // guards mPartialFile (cancel, main and finishing threads)
    std::filesystem::path mPartial; // set when the download starts
    std::atomic<int> mStatus{TransferRequested};
    std::atomic<float> mPercentage{0.0f};
    int mHttpStatus = 0; // main thread
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mCancelling{false};
    // The body has arrived and waits to be finished.
    std::mutex mBodyMutex;
    std::condition_variable mBodyArrived;
    bool mBodyWaiting = false;
};

class KVQAssetDownloadOperation : public QueuedOperation,
                                  public KVQAssetDownloaderNotifyProtocol,
                                  public std::enable_shared_from_this<KVQAssetDownloadOperation>
{
public:
    // `networkStatus`: the network status when the download was queued.
    KVQAssetDownloadOperation(std::shared_ptr<const KVQAssetDownloadItem> item, int networkReachabilityMode,
                              int networkStatus, DownloadContext context);

    void main() override;

    const KVQAssetDownloadItem& downloadItem() const { return *mItem; }
    bool isDone() const { return mDone; }

    void downloadDidFinishLoading(const KVQAssetDownloadItem&) override;
    void downloadDidFailWithError(const KVQAssetDownloadItem&, const ServiceError& error) override;
    void downloadDidCancel(const KVQAssetDownloadItem&) override;

private:
    std::shared_ptr<const KVQAssetDownloadItem> mItem;
    int mNetworkReachabilityMode;
    int mNetworkStatus;
    DownloadContext mContext;
    std::atomic<bool> mDone{false};
    std::atomic<bool> mSendErrNotify{false};
};

} // namespace Ondrel::Assets
