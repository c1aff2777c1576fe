#pragma once

// The five notifications through which clients follow asset downloads. The
// object of each is the download item; they are delivered on the main
// thread (the downloader posts them through the main-thread queue).

#include "UrlTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Ondrel::Assets
{

struct KVQAssetDownloadItem;

inline constexpr const char* DownloadStartedNotification = "DownloadStartedNotification";
inline constexpr const char* DownloadProgressUpdateNotification = "DownloadProgressUpdateNotification";
inline constexpr const char* DownloadSucceededNotification = "DownloadSucceededNotification";
inline constexpr const char* DownloadFailedNotification = "DownloadFailedNotification";
inline constexpr const char* DownloadCancelledNotification = "DownloadCancelledNotification";

// Keys of the user information.
inline constexpr const char* kPercentKey = "PercentKey";
inline constexpr const char* kErrorMsgKey = "ErrorMsgKey";

struct DownloadNotification
{
    std::string name;
    std::shared_ptr<const KVQAssetDownloadItem> object;
    // "PercentKey": the fraction written with "%f".
    std::map<std::string, std::string> userInfo;
    // "ErrorMsgKey": the error of a failure.
    std::optional<ServiceError> error;
};

class DownloadNotificationCenter
{
public:
    using Observer = std::function<void(const DownloadNotification&)>;

    // Returns a token for removeObserver.
    int addObserver(Observer observer);
    void removeObserver(int token);
    // Tells every observer now, on the calling thread.
    void post(const DownloadNotification& notification);

private:
    std::mutex mMutex;
    std::map<int, Observer> mObservers;
    int mNext = 1;
};

} // namespace Ondrel::Assets
