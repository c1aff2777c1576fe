#pragma once

// The part of a queued transfer that both families share: building the
// request, consulting the response cache, revalidating, and running the
// transfer. What happens to the response and the body is the family's
// (`TransferSink`); the sink's calls come on the worker thread.

#include "OperationQueue.h"
#include "TransferEnvironment.h"
#include "UrlTransfer.h"
#include "UrlTypes.h"

#include <map>
#include <string>

namespace Ondrel::Assets
{

class TransferSink
{
public:
    virtual ~TransferSink() = default;
    virtual void response(const UrlResponse& response) = 0;
    virtual void data(const char* bytes, size_t length) = 0;
    // The body has ended; `request` is the request that was sent (without
    // its conditional headers); `fromCache` when the cache answered it.
    virtual void complete(const UrlRequest& request, bool fromCache) = 0;
    virtual void failed(const ServiceError& error) = 0;
};

class TransferOperation : public QueuedOperation
{
public:
    struct Setup
    {
        std::string url;
        std::map<std::string, std::string> headers; // extra headers
        int cacheBehavior = 0;
        std::string userAgent;
        std::string applicationName;
        bool hostReachable = true;
        EasyCache* cache = nullptr;
        std::string caFile;
        TransferLimits limits;
    };

    TransferOperation(Setup setup, TransferSink& sink) : mSetup(std::move(setup)), mSink(sink) {}

    void main() override;

    const Setup& setup() const { return mSetup; }

private:
    Setup mSetup;
    TransferSink& mSink;
};

} // namespace Ondrel::Assets
