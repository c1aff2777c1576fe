#include "KVQAssetDownloader.h"

#include "AssetsCommon.h"
#include "ZipUnpacker.h"

#include "AtomicFile.h"
#include "ConfinedPath.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

ServiceError unpackError(const std::string& reason)
{
    return {kOrvexErrorDomain, 668, "Unable to unpack the archive: " + reason, {}};
}

// Moves every path of `from` to its place in `to`, leaving folders that
// already exist there to their children. Nothing lands outside `folder`,
// also not through a link that has appeared in `to`.
void mergeFolder(const fs::path& from, const fs::path& to, const fs::path& folder)
{
    std::error_code error;
    fs::recursive_directory_iterator it(from, error), end;
    while (!error && it != end)
    {
        const fs::path path = it->path();
        const std::optional<fs::path> counterpart =
            Kestovar::Host::pathInside(folder, to / path.lexically_relative(from));
        if (!counterpart)
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                     "[KVQ Unzip Handler] %s would land outside the download folder; skipped\n",
                                     path.c_str());
            it.disable_recursion_pending();
            it.increment(error);
            continue;
        }
        std::error_code statusError;
        const fs::file_status there = fs::symlink_status(*counterpart, statusError);
        if (fs::is_directory(there))
        {
            it.increment(error);
            continue;
        }
        if (fs::exists(there))
        {
            std::error_code removeError;
            fs::remove(*counterpart, removeError);
            if (removeError)
                Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                         "[KVQ Unzip Handler] Error removing old file %s, err=%s\n",
                                         counterpart->c_str(), removeError.message().c_str());
        }
        // A moved folder goes with everything in it.
        it.disable_recursion_pending();
        std::string moveError;
        if (!Kestovar::Host::replaceFile(path, *counterpart, moveError))
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                     "[KVQ Unzip Handler] error moving file: %s\n to %s\n Error: %s\n", path.c_str(),
                                     counterpart->c_str(), moveError.c_str());
        it.increment(error);
    }
}

} // namespace

TransferLimits downloadLimits(uint32_t listedSize, long minimumSeconds)
{
    TransferLimits limits;
    limits.maxBodyBytes =
        listedSize == 0 ? kUnlistedDownloadCap : listedSize + std::max<uint64_t>(kListedSizeMargin, listedSize / 64);
    limits.totalSeconds = std::max<long>(std::max(1L, minimumSeconds),
                                         static_cast<long>(limits.maxBodyBytes / kSlowestDownloadBytesPerSecond));
    return limits;
}

KVQAssetDownloader::KVQAssetDownloader(std::shared_ptr<const KVQAssetDownloadItem> item,
                                       std::weak_ptr<KVQAssetDownloaderNotifyProtocol> delegate,
                                       DownloadContext context)
    : mItem(std::move(item)), mDelegate(std::move(delegate)), mContext(std::move(context))
{
}

KVQAssetDownloader::~KVQAssetDownloader() = default;

void KVQAssetDownloader::post(const char* name, std::map<std::string, std::string> userInfo,
                              std::optional<ServiceError> error)
{
    if (!mContext.mainQueue || !mContext.notifications)
        return;
    DownloadNotification notification{name, mItem, std::move(userInfo), std::move(error)};
    mContext.mainQueue->post(
        [center = mContext.notifications, notification = std::move(notification)] { center->post(notification); });
}

bool KVQAssetDownloader::startDownload(ServiceError& error)
{
    const fs::path& destination = mItem->destinationURL;
    std::error_code statusError;
    // A package is one file: a name that ends in "/", or a folder already in
    // its place, is refused, and what is there stays.
    if (!destination.has_filename() || fs::is_directory(fs::symlink_status(destination, statusError)))
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                 "A download into %s was refused: the name is a folder, not a file\n",
                                 destination.c_str());
        mStatus = Failed;
        error = {kCocoaErrorDomain, 666, "Unable to create destination file for writing: the name is a folder", {}};
        return false;
    }
    // What a download of this file left when the program was killed goes
    // first; the package in place stays until a complete body replaces it.
    Kestovar::Host::removeLeftoverTemporaries(destination);
    std::string reason;
    {
        std::lock_guard lock(mPartialMutex);
        if (!mPartialFile.open(destination, reason))
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "A download into %s was refused: %s\n",
                                     destination.c_str(), reason.c_str());
            mStatus = Failed;
            error = {kCocoaErrorDomain, 666, "Unable to create destination file for writing", {}};
            return false;
        }
        mPartial = mPartialFile.temporaryPath();
    }
    mContext.copier->startDownloading(mItem->sourceURL, mPartial.string(), shared_from_this(), {}, true, false, -1,
                                      downloadLimits(mItem->expectedFileSize, mContext.minimumSeconds));
    mStatus = TransferRequested;
    return true;
}

void KVQAssetDownloader::removePartialFile()
{
    // Only the body's own file: once in place it is the package, and an
    // earlier package is never touched.
    std::lock_guard lock(mPartialMutex);
    mPartialFile.abandon();
}

void KVQAssetDownloader::cancelDownload()
{
    mCancelling = true;
    mContext.copier->cancelAllPendingDownloadsForDelegate(this);
    mStatus = Cancelled;
    if (!claimEnd())
        return;
    removePartialFile();
    if (auto receiver = delegate())
        receiver->downloadDidCancel(*mItem);
    post(DownloadCancelledNotification);
}

void KVQAssetDownloader::finishArrivedBody(std::chrono::milliseconds period, const std::function<bool()>& cancelled)
{
    {
        std::unique_lock lock(mBodyMutex);
        if (!mBodyArrived.wait_for(lock, period, [this] { return mBodyWaiting; }))
            return;
        mBodyWaiting = false;
    }
    finishTheFile(cancelled);
}

void KVQAssetDownloader::downloadStartedWithResponse(const std::string&, const std::string&,
                                                     const UrlResponse& response, int)
{
    if (mEnded)
        return;
    mStatus = ResponseReceived;
    mHttpStatus = response.statusCode;
    auto receiver = delegate();
    if (receiver)
        receiver->downloadDidReceiveResponse(*mItem, response);
    post(DownloadStartedNotification);
    if (receiver)
        receiver->downloadDidStart(*mItem);
}

void KVQAssetDownloader::downloadHasCompletedPercent(const std::string&, const std::string&, float fraction, int)
{
    if (mEnded)
        return;
    mPercentage = fraction;
    if (auto receiver = delegate())
        receiver->downloadDidCompletePercentage(*mItem, fraction);
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(fraction));
    post(DownloadProgressUpdateNotification, {{kPercentKey, text}});
}

void KVQAssetDownloader::fail(const ServiceError& error)
{
    mStatus = Failed;
    if (!claimEnd())
        return;
    removePartialFile();
    post(DownloadFailedNotification, {}, error);
    if (auto receiver = delegate())
        receiver->downloadDidFailWithError(*mItem, error);
}

void KVQAssetDownloader::downloadFailedWithError(const std::string&, const std::string&, const ServiceError& error, int)
{
    fail(error);
}

void KVQAssetDownloader::downloadCompleteWithObject(const std::string&, const std::string&, const std::string&, int)
{
    if (mEnded)
        return;
    mStatus = BodyComplete;
    // An error page is not the package, whatever its size.
    if (mHttpStatus != 0 && (mHttpStatus < 200 || mHttpStatus > 299))
    {
        fail({kTransferErrorDomain, mHttpStatus, "The server answered " + std::to_string(mHttpStatus), {}});
        return;
    }
    // The size check, the move into place and the unpacking work on the
    // disk, which can take longer than a frame: the download's own thread
    // does them.
    {
        std::lock_guard lock(mBodyMutex);
        mBodyWaiting = true;
    }
    mBodyArrived.notify_all();
}

void KVQAssetDownloader::finishTheFile(const std::function<bool()>& cancelled)
{
    if (mItem->checkFileSize)
    {
        std::error_code error;
        const uintmax_t size = fs::file_size(mPartial, error);
        const uint64_t actual = error ? 0 : size;
        if (mItem->expectedFileSize != 0 && actual != mItem->expectedFileSize)
        {
            fail({kOrvexErrorDomain,
                  667,
                  {},
                  {{"ExpectedFileSize", mItem->expectedFileSize}, {"ActualFileSize", actual}}});
            return;
        }
    }
    // An archive that cannot be unpacked is refused before it takes the
    // place of what is installed.
    const std::string extension = mItem->destinationURL.extension().string();
    if (mItem->isArchive && !extension.empty() && extension != ".zip")
    {
        fail(unpackError("Attempted to unzip file of type \"" + extension.substr(1) + "\"."));
        return;
    }
    // Complete: the body takes the package's place in one step.
    std::string moveError;
    bool placed = false;
    {
        std::lock_guard lock(mPartialMutex);
        placed = !mEnded && mPartialFile.commit(moveError);
    }
    if (!placed)
    {
        if (!mEnded)
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                     "A finished download could not be put in place: %s\n", moveError.c_str());
        fail({kCocoaErrorDomain, 666, "Unable to create destination file for writing", {}});
        return;
    }
    if (mItem->isArchive)
        unzipTheFile(cancelled);
    else
        notifyDownloadComplete();
}

void KVQAssetDownloader::notifyDownloadComplete()
{
    if (!claimEnd())
        return;
    if (auto receiver = delegate())
        receiver->downloadDidFinishLoading(*mItem);
    post(DownloadSucceededNotification);
}

void KVQAssetDownloader::unzipTheFile(const std::function<bool()>& cancelled)
{
    const fs::path& package = mItem->destinationURL;
    fs::path base = package;
    base.replace_extension();
    const fs::path archive = fs::path(base.string() + ".zip");
    const fs::path temporary = fs::path(base.string() + "_TMP");
    const fs::path target = mItem->isDirectory ? base : base.parent_path();

    std::error_code error;
    fs::remove_all(temporary, error);
    const uint64_t limit = mItem->unpackedSizeLimit != 0 ? mItem->unpackedSizeLimit : kUnlistedUnpackCap;
    const UnpackOutcome outcome = unpackZipArchive(archive, temporary, limit, [this, &cancelled] {
        if (!mCancelling && cancelled && cancelled())
            cancelDownload();
        return mCancelling.load();
    });
    if (!outcome.ok)
    {
        fs::remove_all(temporary, error);
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "[KVQ Unzip Handler] %s: %s\n", archive.c_str(),
                                 outcome.error.c_str());
        // The package is this download's own body: it goes, so the next
        // attempt starts afresh.
        fs::remove(package, error);
        fail(unpackError(outcome.error));
        return;
    }
    const bool targetExists = fs::exists(fs::symlink_status(target, error));
    if (!mItem->isDirectory || targetExists)
    {
        mergeFolder(temporary, target, mItem->folder.empty() ? base.parent_path() : mItem->folder);
        fs::remove_all(temporary, error);
    }
    else
    {
        std::string moveError;
        if (!Kestovar::Host::replaceFile(temporary, target, moveError))
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                     "[KVQ Unzip Handler] Error moving file %s to %s, err=%s\n", temporary.c_str(),
                                     target.c_str(), moveError.c_str());
            fs::remove_all(temporary, error);
            fs::remove(package, error);
            fail(unpackError("the unpacked folder could not be moved into place"));
            return;
        }
    }
    fs::remove(archive, error);
    notifyDownloadComplete();
}

KVQAssetDownloadOperation::KVQAssetDownloadOperation(std::shared_ptr<const KVQAssetDownloadItem> item,
                                                     int networkReachabilityMode, int networkStatus,
                                                     DownloadContext context)
    : mItem(std::move(item)), mNetworkReachabilityMode(networkReachabilityMode), mNetworkStatus(networkStatus),
      mContext(std::move(context))
{
}

void KVQAssetDownloadOperation::main()
{
    try
    {
        mDone = false;
        auto downloader = std::make_shared<KVQAssetDownloader>(mItem, weak_from_this(), mContext);
        if (isCancelled())
        {
            // Cancelled while queued: it still ends with its notification,
            // and the file of an earlier download stays.
            if (mContext.mainQueue && mContext.notifications)
            {
                DownloadNotification notification{DownloadCancelledNotification, mItem, {}, std::nullopt};
                mContext.mainQueue->post([center = mContext.notifications, notification = std::move(notification)] {
                    center->post(notification);
                });
            }
            return;
        }
        if (!KVQNetworkReachability::isNetworkReachable(mNetworkStatus, mNetworkReachabilityMode))
        {
            mSendErrNotify = true;
            downloadDidFailWithError(*mItem, {kCocoaErrorDomain, 400, "Network not reachable", {}});
            mDone = true;
        }
        else
        {
            ServiceError error;
            if (!downloader->startDownload(error))
            {
                mSendErrNotify = true;
                downloadDidFailWithError(*mItem, error);
            }
        }
        bool told = false;
        while (!mDone)
        {
            if (isCancelled() && !told)
            {
                told = true;
                downloader->cancelDownload();
            }
            if (!mDone)
                downloader->finishArrivedBody(std::chrono::milliseconds(50), [this] { return isCancelled(); });
        }
    }
    catch (const std::exception& exception)
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Error, "An asset download ended: %s\n",
                                 exception.what());
    }
}

void KVQAssetDownloadOperation::downloadDidFinishLoading(const KVQAssetDownloadItem&)
{
    mDone = true;
}

void KVQAssetDownloadOperation::downloadDidFailWithError(const KVQAssetDownloadItem&, const ServiceError& error)
{
    if (mSendErrNotify && mContext.mainQueue && mContext.notifications)
    {
        DownloadNotification notification{DownloadFailedNotification, mItem, {}, error};
        mContext.mainQueue->post(
            [center = mContext.notifications, notification = std::move(notification)] { center->post(notification); });
    }
    mDone = true;
}

void KVQAssetDownloadOperation::downloadDidCancel(const KVQAssetDownloadItem&)
{
    // The downloader has removed the partial body; the package in place, if
    // any, is an earlier complete one and stays.
    mDone = true;
}

} // namespace Ondrel::Assets
