#pragma once

// The request, response and cached-response records that the transfers and
// the response cache pass between them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Ondrel::Assets
{

struct UrlRequest
{
    std::string url;
    std::string method = "GET";
    // Header names as sent; the map keeps them in plain character order.
    std::map<std::string, std::string> headers;
    std::string body;

    // The host of an "http" or "https" address (lower case, no port, an IPv6
    // address without its brackets), or empty.
    std::string host() const;
};

// The scheme and host of an "http" or "https" address as libcurl reads it
// (lower case); both empty for anything else.
struct UrlParts
{
    std::string scheme;
    std::string host;
};
UrlParts urlParts(const std::string& url);

struct UrlResponse
{
    std::string url;
    std::string mimeType;
    int64_t expectedContentLength = -1; // negative when unknown
    std::string textEncodingName;
    std::map<std::string, std::string> headers;
    int statusCode = 0;

    // The value of a header, its name matched ignoring case; empty when absent.
    std::string header(const std::string& name) const;
};

// How a cached response may be kept.
enum class CacheStoragePolicy
{
    Allowed = 0,
    AllowedInMemoryOnly = 1,
    NotAllowed = 2,
};

// The cache's own keys in a cached response's user information.
inline constexpr const char* kEasyCacheKey = "___EASYCACHEKEY";
inline constexpr const char* kEasyCacheTimeKey = "___EASYCACHEKEYTIME";

struct CachedUrlResponse
{
    UrlResponse response;
    std::string data;
    // User information: texts by key; the cache keeps its key under
    // `kEasyCacheKey` and the time it stored the entry (seconds since 1970)
    // in `storedTime`, which stands for `kEasyCacheTimeKey`.
    std::map<std::string, std::string> userInfo;
    std::optional<double> storedTime;
    CacheStoragePolicy storagePolicy = CacheStoragePolicy::Allowed;

    std::string cacheKey() const
    {
        const auto found = userInfo.find(kEasyCacheKey);
        return found == userInfo.end() ? std::string() : found->second;
    }
};

// An error as the services report it: a domain, a code, a description and
// numbers that go with it (for example the two sizes of a size mismatch).
struct ServiceError
{
    std::string domain;
    int code = 0;
    std::string description;
    std::map<std::string, uint64_t> info;
};

inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kTransferErrorDomain = "KVQ_Transfer_Error";

} // namespace Ondrel::Assets
