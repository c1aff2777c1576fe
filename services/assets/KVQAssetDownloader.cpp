#include "KVQAssetDownloader.h"

#include "ArchiveInstall.h"
#include "AssetsCommon.h"
#include "ZipUnpacker.h"

#include "AtomicFile.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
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
    // The download folder is written by others too: everything below
    // happens relative to its descriptor, through no link.
    std::string reason;
    const bool inFolder = !mItem->folder.empty() && !mItem->fileName.empty();
    mFolder = Kestovar::Host::ConfinedFolder::open(inFolder ? mItem->folder : destination.parent_path(), reason);
    mName = inFolder ? mItem->fileName : destination.filename().string();
    const std::optional<struct stat> there = mFolder.status(mName);
    // A package is one file: a name that ends in "/", or a folder already in
    // its place, is refused, and what is there stays.
    if (!destination.has_filename() || (there && S_ISDIR(there->st_mode)))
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
    Kestovar::Host::removeLeftoverTemporaries(mFolder, mName);
    Kestovar::Host::FileDescriptor body;
    {
        std::lock_guard lock(mPartialMutex);
        if (!mFolder.isOpen() || !mPartialFile.open(mFolder, mName, reason))
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "A download into %s was refused: %s\n",
                                     destination.c_str(), reason.c_str());
            mStatus = Failed;
            error = {kCocoaErrorDomain, 666, "Unable to create destination file for writing", {}};
            return false;
        }
        mPartial = mPartialFile.temporaryPath();
        body.reset(::fcntl(mPartialFile.descriptor(), F_DUPFD_CLOEXEC, 0));
    }
    mContext.copier->startDownloadingInto(mItem->sourceURL, std::move(body), mPartial.string(), shared_from_this(), {},
                                          true, -1, downloadLimits(mItem->expectedFileSize, mContext.minimumSeconds));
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
    // The body as this download wrote it, through its own descriptor: never
    // a file found again by a name.
    Kestovar::Host::FileDescriptor body;
    {
        std::lock_guard lock(mPartialMutex);
        if (mEnded)
            return;
        if (mPartialFile.isOpen())
            body.reset(::fcntl(mPartialFile.descriptor(), F_DUPFD_CLOEXEC, 0));
    }
    struct stat info;
    if (!body.valid() || ::fstat(body.get(), &info) != 0)
    {
        fail({kCocoaErrorDomain, 666, "Unable to create destination file for writing", {}});
        return;
    }
    if (mItem->checkFileSize)
    {
        const uint64_t actual = static_cast<uint64_t>(info.st_size);
        if (mItem->expectedFileSize != 0 && actual != mItem->expectedFileSize)
        {
            fail({kOrvexErrorDomain,
                  667,
                  {},
                  {{"ExpectedFileSize", mItem->expectedFileSize}, {"ActualFileSize", actual}}});
            return;
        }
    }
    if (mItem->isArchive)
    {
        // Only a package named as a zip archive is unpacked; any other is
        // refused before anything installed is touched.
        const std::string extension = fs::path(mName).extension().string();
        if (extension != ".zip")
        {
            fail(unpackError(extension.empty() ? "the package \"" + mName + "\" is not named as a zip archive"
                                               : "Attempted to unzip file of type \"" + extension.substr(1) + "\"."));
            return;
        }
        unzipTheFile(body.get(), cancelled);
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

void KVQAssetDownloader::unzipTheFile(int body, const std::function<bool()>& cancelled)
{
    fs::path base(mName);
    base.replace_extension();
    const std::string temporary = base.generic_string() + "_TMP";
    const std::string target = mItem->isDirectory ? base.generic_string() : base.parent_path().generic_string();
    const std::string archive = (mFolder.path() / mName).string();
    // A cancel stops the install wherever it is before its commit, and the
    // download ends cancelled once the folder is as it was; after the
    // commit, the download is done.
    const auto cancelAsked = [this, &cancelled] { return mEnded || mCancelling || (cancelled && cancelled()); };
    const auto failed = [this, &archive](const std::string& reason) {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "[KVQ Unzip Handler] %s: %s\n", archive.c_str(),
                                 reason.c_str());
        // Everything installed stays as it was; the body goes with the
        // failure.
        fail(unpackError(reason));
    };

    // One install at a time in the folder, from the unpacking on: the lock
    // also has what an install killed earlier left finished or undone.
    ArchiveInstall install(mFolder);
    std::string error;
    if (!install.lock(cancelAsked, error))
    {
        if (install.stopped())
            cancelDownload();
        else
            failed(error);
        return;
    }
    const Kestovar::Host::ConfinedFolder unpacked = install.prepareUnpacked(temporary, error);
    const uint64_t limit = mItem->unpackedSizeLimit != 0 ? mItem->unpackedSizeLimit : kUnlistedUnpackCap;
    UnpackOutcome outcome;
    if (unpacked.isOpen())
        outcome = unpackZipArchive(body, archive, unpacked, limit, cancelAsked);
    else
        outcome.error = error;
    if (!outcome.ok || cancelAsked())
    {
        install.undo();
        if (cancelAsked())
            cancelDownload();
        else
            failed(outcome.error);
        return;
    }

    // Into the folder that holds the package, or a folder of its own:
    // merged when it exists, else the unpacked folder takes its name.
    const bool whole = mItem->isDirectory && !mFolder.status(target);
    bool installed = install.install(temporary, target, whole, cancelAsked, error);
    if (installed && cancelAsked())
        installed = false;
    if (!installed)
    {
        const bool stopped = install.stopped() || cancelAsked();
        install.undo();
        if (stopped)
            cancelDownload();
        else
            failed("the unpacked files could not be put in place: " + error);
        return;
    }
    if (!install.commit(error))
    {
        failed("the unpacked files could not be put in place: " + error);
        return;
    }
    // Unpacked: neither the body nor an older package of its name stays.
    removePartialFile();
    mFolder.remove(mName, error);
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
