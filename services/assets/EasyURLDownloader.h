#pragma once

// Queued transfers collected in memory and handed over as raw bytes, an
// image or a property list, by the type asked for. Like the copier, but a
// body answered 200 is stored in the response cache (when the environment
// names one) and a "304" refreshes its entry. The games do not use it.

#include "OperationQueue.h"
#include "TransferEnvironment.h"
#include "UrlTypes.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ondrel::Assets
{

// Result types.
inline constexpr const char* kDownloadTypeData = "DATA";
inline constexpr const char* kDownloadTypeImage = "IMAGE";
inline constexpr const char* kDownloadTypeDictionary = "DICTIONARY";
inline constexpr const char* kDownloadTypeArray = "ARRAY";
inline constexpr const char* kDownloadTypeCustom = "CUSTOM";

struct DownloadedObject
{
    std::string type;
    std::string bytes; // "DATA" and any other type
    // "IMAGE": the decoded pixels, RGBA8.
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    // "DICTIONARY" and "ARRAY": the property list read from the bytes.
    nlohmann::json propertyList;
};

class EasyURLDownloaderNotifyProtocol
{
public:
    virtual ~EasyURLDownloaderNotifyProtocol() = default;
    virtual void downloadStartedWithResponse(const std::string& /*url*/, const UrlResponse& /*response*/, int /*tag*/)
    {
    }
    virtual void downloadHasCompletedPercent(const std::string& /*url*/, float /*fraction*/, int /*tag*/) {}
    virtual void downloadCompleteWithObject(const std::string& /*url*/, const DownloadedObject& /*object*/, int /*tag*/)
    {
    }
    // `error` is null when the bytes could not be made into the type asked for.
    virtual void downloadFailedWithError(const std::string& /*url*/, const ServiceError* /*error*/, int /*tag*/) {}
};

class EasyURLDownloader
{
public:
    // `cachesFolder`: where the response cache's folder is made (once).
    EasyURLDownloader(TransferEnvironment environment, const std::string& cachesFolder = {});
    ~EasyURLDownloader();
    EasyURLDownloader(const EasyURLDownloader&) = delete;
    EasyURLDownloader& operator=(const EasyURLDownloader&) = delete;

    void startDownloading(const std::string& url, std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate,
                          const std::map<std::string, std::string>& headers = {},
                          const std::string& type = kDownloadTypeData, bool noCache = false, bool highPriority = false,
                          int tag = -1);
    void startDownloadingOnlyFromCache(const std::string& url,
                                       std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate,
                                       const std::string& type = kDownloadTypeData);

    void cancelAllPendingDownloads();
    void cancelAllPendingDownloadsForDelegate(const EasyURLDownloaderNotifyProtocol* delegate);

    int maxConnections() const { return mQueue.maxConcurrent(); }
    void setMaxConnections(int count) { mQueue.setMaxConcurrent(count); }
    bool isOperating() const { return mCurrentlyDownloading > 0; }
    int currentlyDownloading() const { return mCurrentlyDownloading; }
    std::string userAgent() const { return mUserAgent.get(); }
    void setUserAgent(std::string text) { mUserAgent.set(std::move(text)); }
    std::string applicationName() const { return mApplicationName.get(); }
    void setApplicationName(std::string text) { mApplicationName.set(std::move(text)); }

private:
    void start(const std::string& url, std::shared_ptr<EasyURLDownloaderNotifyProtocol> delegate,
               const std::map<std::string, std::string>& headers, const std::string& type, int behavior,
               bool highPriority, int tag);

    TransferEnvironment mEnvironment;
    SharedText mUserAgent;
    SharedText mApplicationName;
    std::atomic<int> mCurrentlyDownloading{0};
    OperationQueue mQueue;
};

} // namespace Ondrel::Assets
