/*
 * Runs queued transfers whose bodies gather in memory, then shapes each finished body into the
 * result asked for. start pairs a MemoryRecipient, which receives the transfer's events, with a
 * MemoryOperation that owns it, and hands the operation to the queue. The recipient brings the
 * response cache up to date before it converts the body. Its reports go to the main queue as
 * closures holding copies or shared state, so a report still waiting there does not need the
 * recipient.
 */
#include "EasyURLDownloader.h"

#include "EasyCache.h"
#include "EasyURLCopy.h"
#include "PropertyList.h"
#include "TransferOperation.h"

#include "Graphics/Textures/ImageFile.h"
#include "MainThreadQueue.h"

#include <chrono>

namespace Ondrel::Assets
{

namespace
{

// The largest side of an image the downloader decodes.
constexpr uint32_t kLargestImageSide = 4096;

// Collects the body in memory; reports reach the delegate on the main
// thread (a memory transfer forwards what its connection already reported,
// even after a cancel).
class MemoryRecipient : public TransferSink
{
public:
    // The delegate must not be null, because the reports call it unchecked. The cache may be null,
    // which skips storing and refreshing.
    MemoryRecipient(std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate, std::string url, std::string type,
                    int tag, Kestovar::Host::MainThreadQueue& queue, EasyCache* cache)
        : mDelegate(std::move(delegate)), mUrl(std::move(url)), mType(std::move(type)), mTag(tag), mQueue(queue),
          mCache(cache)
    {
    }

    const EasyURLDownloaderNotifyProtocol* delegate() const { return mDelegate.get(); }

    void response(const UrlResponse& response) override
    {
        mResponse = response;
        // A further response starts the body afresh instead of appending to the earlier one.
        mBuffer.clear();
        mQueue.post([delegate = mDelegate, url = mUrl, response, tag = mTag] {
            delegate->downloadStartedWithResponse(url, response, tag);
        });
    }

    void data(const char* bytes, size_t length) override
    {
        mBuffer.append(bytes, length);
        // Without a known positive length there is no fraction to report, and the division below
        // would have no valid divisor.
        if (mResponse.expectedContentLength <= 0)
            return;
        // 512 bytes gathered of 2048 expected store 0.25.
        mFraction->store(static_cast<float>(static_cast<double>(mBuffer.size()) /
                                            static_cast<double>(mResponse.expectedContentLength)));
        // At most one progress report waits in the main queue. Later chunks only update the shared
        // fraction, so a fast transfer cannot flood the main thread.
        if (!mProgressPending->exchange(true))
        {
            mQueue.post(
                [delegate = mDelegate, url = mUrl, tag = mTag, fraction = mFraction, pending = mProgressPending] {
                    // The flag is cleared before the fraction is read. In the other order, a chunk
                    // landing between the two steps would post nothing and its progress could go
                    // unreported.
                    pending->store(false);
                    delegate->downloadHasCompletedPercent(url, fraction->load(), tag);
                });
        }
    }

    void complete(const UrlRequest& request, bool fromCache) override
    {
        // Only a fresh 200 is stored; an answer that came from the cache is not written back. This
        // must precede the move of mBuffer below, which empties it.
        if (mCache && !fromCache && mResponse.statusCode == 200)
        {
            // The cache adds the key and the time (its own clock).
            CachedUrlResponse record;
            record.response = mResponse;
            record.data = mBuffer;
            record.storagePolicy = CacheStoragePolicy::Allowed;
            mCache->storeCachedResponse(record, request);
        }
        else if (mCache && !fromCache && mResponse.statusCode == 304)
        {
            mCache->touchRequest(request);
        }
        std::string body = std::move(mBuffer);
        // A 304 carries no body, so the cached one stands in for it. Its age is ignored because
        // the server has just confirmed it.
        if (mResponse.statusCode == 304 && body.empty() && mCache)
            if (std::optional<CachedUrlResponse> entry = mCache->cachedResponseForRequestIgnoringTimeout(request))
                body = entry->data;
        // The custom type ends here: the cache is already up to date, and no completion is
        // reported.
        if (mType == kDownloadTypeCustom)
            return;
        DownloadedObject object;
        object.type = mType;
        bool made = true;
        if (mType == kDownloadTypeImage)
        {
            std::string error;
            // The decoder's message stays in this local string; the delegate learns only that the
            // conversion failed.
            made = Kestovar::decodeImageFile(reinterpret_cast<const uint8_t*>(body.data()), body.size(),
                                             kLargestImageSide, object.rgba, object.width, object.height, error);
        }
        else if (mType == kDownloadTypeDictionary || mType == kDownloadTypeArray)
        {
            std::optional<nlohmann::json> list = readPropertyList(body);
            // The root must match the type asked for: a list whose root is an array fails as a
            // dictionary, and the reverse.
            made = list && (mType == kDownloadTypeDictionary ? list->is_object() : list->is_array());
            if (made)
                object.propertyList = std::move(*list);
        }
        else
        {
            object.bytes = std::move(body);
        }
        if (!made)
        {
            // The null error sets a failed conversion apart from a failed transfer, which passes a
            // real one.
            mQueue.post([delegate = mDelegate, url = mUrl, tag = mTag] {
                delegate->downloadFailedWithError(url, nullptr, tag);
            });
            return;
        }
        mQueue.post([delegate = mDelegate, url = mUrl, tag = mTag, object = std::move(object)] {
            delegate->downloadCompleteWithObject(url, object, tag);
        });
    }

    void failed(const ServiceError& error) override
    {
        // The closure owns a copy of the error and passes its address, so the delegate may use the
        // pointer only during the call.
        mQueue.post([delegate = mDelegate, url = mUrl, tag = mTag, error] {
            delegate->downloadFailedWithError(url, &error, tag);
        });
    }

private:
    // Each posted closure shares ownership, so the delegate lives at least until its last report
    // has run.
    std::shared_ptr<EasyURLDownloaderNotifyProtocol> mDelegate;
    std::string mUrl;
    std::string mType;
    int mTag;
    Kestovar::Host::MainThreadQueue& mQueue;
    EasyCache* mCache;
    UrlResponse mResponse;
    std::string mBuffer;
    // Shared with the posted progress closures, which may run after the recipient is gone.
    std::shared_ptr<std::atomic<float>> mFraction = std::make_shared<std::atomic<float>>(0.0f);
    std::shared_ptr<std::atomic<bool>> mProgressPending = std::make_shared<std::atomic<bool>>(false);
};

class MemoryOperation : public TransferOperation
{
public:
    // The base is built first, while the parameter still holds the recipient. Moving the pointer
    // afterwards leaves the object at the same address, so the base's reference stays good.
    MemoryOperation(Setup setup, std::unique_ptr<MemoryRecipient> recipient)
        : TransferOperation(std::move(setup), *recipient), mRecipient(std::move(recipient))
    {
    }
    const EasyURLDownloaderNotifyProtocol* delegate() const { return mRecipient->delegate(); }

private:
    std::unique_ptr<MemoryRecipient> mRecipient;
};

} // namespace

EasyURLDownloader::EasyURLDownloader(TransferEnvironment environment, const std::string& cachesFolder)
    : mEnvironment(std::move(environment)), mUserAgent(kDefaultUserAgent), mApplicationName(kDefaultApplicationName),
      mQueue(3)
{
    if (!cachesFolder.empty())
        EasyCache::initCache(cachesFolder);
    // Feeds the atomic count behind isOperating and currentlyDownloading. The observer captures
    // this, so the destructor removes it.
    mQueue.setCountObserver([this](int count) { mCurrentlyDownloading = count; });
}

EasyURLDownloader::~EasyURLDownloader()
{
    // Suspending first keeps waiting transfers from taking the places of cancelled ones. The
    // observer goes only after the wait, since running transfers can still change the count.
    mQueue.setSuspended(true);
    mQueue.cancelAll();
    mQueue.waitUntilAllFinished();
    mQueue.setCountObserver({});
}

void EasyURLDownloader::startDownloading(const std::string& url,
                                         std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate,
                                         const std::map<std::string, std::string>& headers, const std::string& type,
                                         bool noCache, bool highPriority, int tag)
{
    start(url, std::move(delegate), headers, type, noCache ? CacheBehaviorNoCache : CacheBehaviorUseCache, highPriority,
          tag);
}

void EasyURLDownloader::startDownloadingOnlyFromCache(const std::string& url,
                                                      std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate,
                                                      const std::string& type)
{
    start(url, std::move(delegate), {}, type, CacheBehaviorCacheOnly, false, -1);
}

void EasyURLDownloader::start(const std::string& url, std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate,
                              const std::map<std::string, std::string>& headers, const std::string& type, int behavior,
                              bool highPriority, int tag)
{
    // The main queue is dereferenced here, so the environment must name one. The recipient and the
    // operation share the same cache.
    auto recipient = std::make_unique<MemoryRecipient>(std::move(delegate), url, type, tag, *mEnvironment.mainQueue,
                                                       mEnvironment.sharedCache);
    TransferOperation::Setup setup;
    setup.url = url;
    setup.headers = headers;
    setup.cacheBehavior = behavior;
    // The agent, application name and reachability are taken now, not when the transfer runs, so a
    // later setUserAgent affects only transfers started after it.
    setup.userAgent = userAgent();
    setup.applicationName = applicationName();
    setup.hostReachable = mEnvironment.status() != NetworkNotReachable;
    setup.cache = mEnvironment.sharedCache;
    setup.caFile = mEnvironment.caFile;
    auto operation = std::make_shared<MemoryOperation>(std::move(setup), std::move(recipient));
    if (highPriority)
        operation->priority = 8;
    mQueue.add(std::move(operation));
}

void EasyURLDownloader::cancelAllPendingDownloads()
{
    mQueue.cancelAll();
}

void EasyURLDownloader::cancelAllPendingDownloadsForDelegate(const EasyURLDownloaderNotifyProtocol* delegate)
{
    // The downcast holds because start is the only place that adds to this queue, and it adds only
    // MemoryOperation objects.
    for (const auto& operation : mQueue.operations())
        if (static_cast<MemoryOperation*>(operation.get())->delegate() == delegate)
            operation->cancel();
}

} // namespace Ondrel::Assets
