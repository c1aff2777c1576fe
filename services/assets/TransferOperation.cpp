/*
 * Runs one queued transfer on a worker thread and reports it to a sink. It answers from the cache
 * where the behaviour allows; otherwise it sends the request through the blocking
 * `performTransfer`, with conditional headers taken from a cached entry under behaviour 0. The
 * sink gets the response, then the body, then one closing call, `complete` or `failed`; a transfer
 * cancelled on the way gets no closing call.
 */
#include "TransferOperation.h"

#include "EasyCache.h"

namespace Ondrel::Assets
{

void TransferOperation::main()
{
    if (isCancelled())
        return;
    UrlRequest request;
    request.url = mSetup.url;
    request.headers["Host"] = request.host();
    request.headers["User-Agent"] = mSetup.userAgent;
    request.headers["X-Application"] = mSetup.applicationName;
    for (const auto& [name, value] : mSetup.headers)
        request.headers[name] = value;

    const int behavior = mSetup.cacheBehavior;
    EasyCache* cache = mSetup.cache;
    if ((behavior == 0 || behavior == 2) && cache)
    {
        // With the host out of reach, or under behaviour 2, an entry past its time still serves as
        // the answer.
        std::optional<CachedUrlResponse> entry = (!mSetup.hostReachable || behavior == 2)
                                                     ? cache->cachedResponseForRequestIgnoringTimeout(request)
                                                     : cache->cachedResponseForRequest(request);
        if (entry)
        {
            mSink.response(entry->response);
            mSink.data(entry->data.data(), entry->data.size());
            mSink.complete(request, true);
            return;
        }
    }
    // Behaviour 2 never goes to the network: with no entry found the operation ends without a sink
    // call.
    if (behavior == 2)
        return;

    // Conditional headers go into this copy, so `request` stays as built for the lookup below and
    // for `complete`.
    UrlRequest sent = request;
    TransferOptions options;
    options.caFile = mSetup.caFile;
    options.limits = mSetup.limits;
    if (behavior == 0)
    {
        if (cache)
        {
            if (std::optional<CachedUrlResponse> entry = cache->cachedResponseForRequestIgnoringTimeout(request))
            {
                const std::string tag = entry->response.header("Etag");
                const std::string modified = entry->response.header("Last-Modified");
                if (!tag.empty())
                    sent.headers["If-None-Match"] = tag;
                if (!modified.empty())
                    sent.headers["If-Modified-Since"] = modified;
            }
        }
        options.acceptGzip = true;
    }

    TransferCallbacks callbacks;
    callbacks.response = [this](const UrlResponse& response) {
        if (!isCancelled())
            mSink.response(response);
    };
    callbacks.data = [this](const char* bytes, size_t length) {
        if (!isCancelled())
            mSink.data(bytes, length);
        // True even when cancelled: `stop` ends the transfer, while false would mark the body as
        // refused.
        return true;
    };
    callbacks.stop = [this] { return isCancelled(); };
    const TransferOutcome outcome = performTransfer(sent, options, callbacks);
    if (isCancelled())
        return;
    // `ok` tells that the exchange ran to its end, not that the status is good: a 404 also arrives
    // as `complete`.
    if (!outcome.ok)
        mSink.failed(outcome.error);
    else
        mSink.complete(request, false);
}

} // namespace Ondrel::Assets
