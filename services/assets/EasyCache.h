#pragma once

// The asset library's HTTP response cache. Responses are kept in memory up
// to one capacity (the sum of their bodies) and on disk up to another, keyed
// by a digest of the request, and go stale after `cacheTimeout` seconds.
// Entries pushed out of memory are written to disk; the disk is only reached
// through such evictions, flushes and shrinking.
//
// The transfers consult a cache only when one is handed to them: nothing in
// the games does, so the cache serves the services that ask for it (and the
// tests). It may be called from any thread.

#include "UrlTypes.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ondrel::Assets
{

// The name of the cache's folder inside the user's caches folder.
inline constexpr const char* kURLCacheDir = "easycache";

struct EasyCacheStats
{
    uint32_t memoryHits = 0, memoryMisses = 0, diskHits = 0, diskMisses = 0, totalHits = 0, totalMisses = 0,
             memoryFlushes = 0, memoryDeletions = 0, fileDeletions = 0;
};

class EasyCache
{
public:
    // Seconds since 1970; tests give their own clock.
    using Clock = std::function<double()>;

    EasyCache(uint32_t memoryCapacity, uint32_t diskCapacity, std::filesystem::path diskPath);
    ~EasyCache();
    EasyCache(const EasyCache&) = delete;
    EasyCache& operator=(const EasyCache&) = delete;

    // The folder `cachesFolder`/easycache/, made (with the folders above it)
    // once per process; returns it.
    static std::filesystem::path initCache(const std::filesystem::path& cachesFolder);
    // 32 upper-case hexadecimal digits naming the request's entry.
    static std::string keyForRequest(const UrlRequest& request);

    void setClock(Clock clock);
    // Responses from this host are never stored (empty: none excluded).
    void setExcludedHost(std::string host);

    uint32_t memoryCapacity() const { return mMemoryCapacity; }
    // 0 is ignored; a smaller value frees memory first.
    void setMemoryCapacity(uint32_t capacity);
    uint32_t diskCapacity() const { return mDiskCapacity; }
    // 0 is ignored; a smaller value frees the difference on disk first.
    void setDiskCapacity(uint32_t capacity);
    bool autoFlushToDisk() const { return mAutoFlushToDisk; }
    void setAutoFlushToDisk(bool flush) { mAutoFlushToDisk = flush; }
    double cacheTimeout() const { return mCacheTimeout; }
    const std::filesystem::path& cacheDir() const { return mCacheDir; }

    uint32_t currentMemoryUsage() const;
    // The sum of the folder's file sizes; 0xffffffff when it cannot be listed.
    uint32_t currentDiskUsage() const;

    void storeCachedResponse(const CachedUrlResponse& response, const UrlRequest& request);
    // The request's entry unless it is stale.
    std::optional<CachedUrlResponse> cachedResponseForRequest(const UrlRequest& request);
    // The request's entry, stale or not.
    std::optional<CachedUrlResponse> cachedResponseForRequestIgnoringTimeout(const UrlRequest& request);
    // Stores the request's entry again with the time set to now; it keeps its place.
    void touchRequest(const UrlRequest& request);
    void removeCachedResponseForRequest(const UrlRequest& request);
    void removeAllCachedResponses();
    // Whether a plain GET of the address has an entry, stale or not.
    bool isAddressCached(const std::string& url);
    // Logs the statistics, writes every memory entry to disk and empties memory.
    void flushCacheToDisk();

    EasyCacheStats stats() const;
    // Logs the statistics line and returns it.
    std::string printStats() const;

    // The building blocks, public for the tests.
    bool canFitInMemory(uint64_t length) const;
    bool canFitInDisk(uint64_t length) const;
    std::vector<CachedUrlResponse> clearMemoryCacheForSize(uint64_t size);
    bool clearDiskCacheForSize(uint64_t size);
    void storeResponseInMemory(const CachedUrlResponse& response, const std::string& key);
    void storeResponseInDisk(const CachedUrlResponse& response, const std::string& key);
    std::optional<CachedUrlResponse> responseFromMemoryCacheForKey(const std::string& key);
    std::optional<CachedUrlResponse> responseFromDiskCacheForKey(const std::string& key);
    // The disk entry format: a binary property list with the keys D, RU, RM,
    // RE, RN, RH, RS, U and S.
    static std::string encodeResponse(const CachedUrlResponse& response);
    static std::optional<CachedUrlResponse> decodeResponse(std::string_view bytes);

private:
    double now() const;

    std::filesystem::path mCacheDir;
    std::atomic<uint32_t> mMemoryCapacity{0};
    std::atomic<uint32_t> mDiskCapacity{0};
    std::atomic<bool> mAutoFlushToDisk{false};
    double mCacheTimeout = 300.0;
    std::string mExcludedHost;
    Clock mClock;

    mutable std::mutex mMemoryMutex; // the memory list
    std::list<CachedUrlResponse> mMemoryResponses;
    mutable std::mutex mDiskMutex; // listing and choosing files to evict

    struct Counters
    {
        std::atomic<uint32_t> memoryHits{0}, memoryMisses{0}, diskHits{0}, diskMisses{0}, totalHits{0}, totalMisses{0},
            memoryFlushes{0}, memoryDeletions{0}, fileDeletions{0};
    };
    Counters mStats;
};

} // namespace Ondrel::Assets
