#pragma once

// The options an analytics test's session starts with: the stand-in service
// at `url` with the key, secret and account it checks the requests against,
// the Library folder `library`, and no notifications.

#include "analytics/KVQAnalytics.h"

#include <filesystem>
#include <string>

namespace Ondrel::Analytics::Testing
{

inline KVQAnalyticsOptions testServiceOptions(const std::string& url, const std::filesystem::path& library)
{
    KVQAnalyticsOptions options;
    options.backend.url = url;
    options.backend.appKey = "key";
    options.backend.appSecret = "secret";
    options.backend.analyticsUser = "user";
    options.backend.analyticsPassword = "pass";
    options.libraryFolder = library;
    options.useNotifications = false;
    return options;
}

} // namespace Ondrel::Analytics::Testing
