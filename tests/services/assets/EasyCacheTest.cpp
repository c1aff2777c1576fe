/*
 * Checks a response cache with a memory and a disk level: how a request turns into a key, when an
 * entry is kept, spilled to disk or dropped, and how old an answer may be. Small helpers build
 * requests and answers, and the fixture gives the cache a temporary folder, a memory capacity of
 * 100 bytes and a clock that reads a plain number, so a test ages its entries by adding seconds.
 * The digest, property list and HTTP date functions are checked along with it, because keys, disk
 * entries and ages are built on them.
 */
#include "assets/EasyCache.h"
#include "assets/HttpDate.h"
#include "assets/Md5Text.h"
#include "assets/PropertyList.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Ondrel::Assets
{
namespace
{

using Kestovar::Testing::TempFolder;

UrlRequest get(const std::string& url, std::map<std::string, std::string> headers = {}, std::string body = {})
{
    UrlRequest request;
    request.url = url;
    request.headers = std::move(headers);
    request.body = std::move(body);
    return request;
}

// The response URL is the same whichever request the answer is stored under, so lookups in these
// tests succeed by the request's key and not by this URL.
CachedUrlResponse answer(const std::string& body, CacheStoragePolicy policy = CacheStoragePolicy::Allowed)
{
    CachedUrlResponse response;
    response.response.url = "https://example.org/x";
    response.response.statusCode = 200;
    response.response.headers["Etag"] = "\"v1\"";
    response.data = body;
    response.storagePolicy = policy;
    return response;
}

TEST(Md5Text, GivesTheKnownDigestsInUpperCase)
{
    EXPECT_EQ(md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(EasyCacheKey, IsTheDigestOfUrlMethodHeadersAndBody)
{
    const UrlRequest request = get("https://a.example/b?c=1", {{"X-B", "two"}, {"A", "one"}}, "payload");
    // Headers in plain character order, each value digested, then the body.
    const std::string text =
        "https://a.example/b?c=1-GET-A-" + md5Hex("one") + "-X-B-" + md5Hex("two") + "-" + md5Hex("payload");
    EXPECT_EQ(EasyCache::keyForRequest(request), md5Hex(text));
    // With no headers and no body, nothing follows the method: no trailing hyphen and no digest of
    // an empty body.
    EXPECT_EQ(EasyCache::keyForRequest(get("https://a.example/")), md5Hex("https://a.example/-GET"));
}

// A request that gains validators for revalidation must still find the entry its plain form
// stored, so those headers stay out of the key. "Accept" is a prefix of "Accept-Encoding" and yet
// changes the key, which shows that whole names are compared.
TEST(EasyCacheKey, IgnoresOnlyTheConditionalAndEncodingHeaders)
{
    const UrlRequest base = get("https://a.example/f", {{"User-Agent", "u"}});
    const std::string key = EasyCache::keyForRequest(base);
    struct Case
    {
        const char* name;
        const char* value;
        bool sameKey;
    };
    const Case cases[] = {
        {"If-None-Match", "\"abc\"", true}, {"If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT", true},
        {"Accept-Encoding", "gzip", true},  {"X-Application", "other", false},
        {"Accept", "text/plain", false},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so exactly one header differs from the base request.
        UrlRequest request = base;
        request.headers[c.name] = c.value;
        EXPECT_EQ(EasyCache::keyForRequest(request) == key, c.sameKey) << c.name;
    }
    UrlRequest other = base;
    other.headers["User-Agent"] = "v";
    EXPECT_NE(EasyCache::keyForRequest(other), key);
    other = base;
    other.body = "x";
    EXPECT_NE(EasyCache::keyForRequest(other), key);
    other = base;
    other.method = "POST";
    EXPECT_NE(EasyCache::keyForRequest(other), key);
}

class EasyCacheTest : public ::testing::Test
{
protected:
    EasyCacheTest() : cache(100, 100000, folder.path())
    {
        // The lambda reads the member at each call, so changing now moves the cache's time at
        // once.
        cache.setClock([this] { return now; });
    }

    // The order of these members matters: the folder must exist before the cache takes its path,
    // and it is destroyed after the cache.
    TempFolder folder;
    double now = 1'700'000'000.0;
    EasyCache cache;
};

TEST_F(EasyCacheTest, KeepsABodyShorterThanTheMemoryCapacityOnly)
{
    // A body of 100 bytes is not shorter than the capacity of 100, so it is kept neither in memory
    // nor on disk.
    cache.storeCachedResponse(answer(std::string(100, 'a')), get("https://e.org/full"));
    cache.storeCachedResponse(answer(std::string(99, 'b')), get("https://e.org/fits"));
    cache.storeCachedResponse(answer("c", CacheStoragePolicy::NotAllowed), get("https://e.org/never"));
    cache.storeCachedResponse(answer("d", CacheStoragePolicy::AllowedInMemoryOnly), get("https://e.org/memory"));
    EXPECT_FALSE(cache.isAddressCached("https://e.org/full"));
    EXPECT_TRUE(cache.isAddressCached("https://e.org/fits"));
    EXPECT_FALSE(cache.isAddressCached("https://e.org/never"));
    EXPECT_TRUE(cache.isAddressCached("https://e.org/memory"));
    // The stored bodies of 99 and 1 bytes add up to 100: the total may reach the capacity,
    // although a single body may not.
    EXPECT_EQ(cache.currentMemoryUsage(), 100u);
}

TEST_F(EasyCacheTest, EvictsTheOldestToDiskAndKeepsATouchedEntryInItsPlace)
{
    cache.storeCachedResponse(answer(std::string(40, '1')), get("https://e.org/1"));
    cache.storeCachedResponse(answer(std::string(40, '2')), get("https://e.org/2"));
    now += 10;
    cache.touchRequest(get("https://e.org/1")); // refreshed, still the oldest
    // 80 bytes are held, and 40 more would make 120, so one entry has to leave. Touching the first
    // entry renewed its time but not its place in the queue, so it is the one that goes.
    cache.storeCachedResponse(answer(std::string(40, '3')), get("https://e.org/3"));

    const std::string key1 = EasyCache::keyForRequest(get("https://e.org/1"));
    EXPECT_FALSE(cache.responseFromMemoryCacheForKey(key1));
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/" + key1)); // spilled to disk
    EXPECT_TRUE(cache.responseFromMemoryCacheForKey(EasyCache::keyForRequest(get("https://e.org/2"))));
    EXPECT_EQ(cache.stats().memoryFlushes, 1u);
    EXPECT_EQ(cache.stats().memoryDeletions, 1u);

    // The disk entry answers, with the refreshed time, and comes back to memory.
    const auto fromDisk = cache.cachedResponseForRequestIgnoringTimeout(get("https://e.org/1"));
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->data, std::string(40, '1'));
    ASSERT_TRUE(fromDisk->storedTime);
    // The small tolerance allows for rounding of the time on its way through the disk.
    EXPECT_NEAR(*fromDisk->storedTime, now, 0.01);
    EXPECT_EQ(cache.stats().diskHits, 1u);
}

TEST_F(EasyCacheTest, StoresBeyondTheCapacityWhenNotEnoughCanBeFreed)
{
    cache.storeCachedResponse(answer(std::string(30, '1')), get("https://e.org/1"));
    // Only 30 bytes are held when a body of 90 arrives, so evicting could not free as much as the
    // new body takes. Nothing is evicted and usage becomes 30 + 90 = 120, which means the capacity
    // is not a hard limit.
    cache.storeCachedResponse(answer(std::string(90, '2')), get("https://e.org/2"));
    EXPECT_EQ(cache.currentMemoryUsage(), 120u);
    EXPECT_EQ(cache.stats().memoryDeletions, 0u);
}

TEST_F(EasyCacheTest, AnEntryOlderThanThreeHundredSecondsIsStaleAndCountsATotalMiss)
{
    const UrlRequest request = get("https://e.org/age");
    cache.storeCachedResponse(answer("body"), request);
    // The limit is inclusive: at exactly 300 seconds the entry is still fresh, and at 301 it is
    // stale.
    now += 300;
    EXPECT_TRUE(cache.cachedResponseForRequest(request));
    now += 1;
    // The lookup above has already been counted, so the stale one is measured against a snapshot.
    // It counts as a total miss even though the entry is still held.
    const EasyCacheStats before = cache.stats();
    EXPECT_FALSE(cache.cachedResponseForRequest(request));
    EXPECT_EQ(cache.stats().totalHits, before.totalHits);
    EXPECT_EQ(cache.stats().totalMisses, before.totalMisses + 1);
    EXPECT_TRUE(cache.cachedResponseForRequestIgnoringTimeout(request));
    cache.touchRequest(request);
    EXPECT_TRUE(cache.cachedResponseForRequest(request));
}

TEST_F(EasyCacheTest, WithoutAStoredTimeTheDateHeaderDecidesTheAge)
{
    CachedUrlResponse response = answer("dated");
    // The key travels in userInfo, where cacheKey() finds it; storing directly in memory leaves
    // storedTime unset, so the age has to come from the header.
    response.userInfo[kEasyCacheKey] = EasyCache::keyForRequest(get("https://e.org/d"));
    response.response.headers["Date"] = formatHttpDate(now - 301);
    cache.storeResponseInMemory(response, response.cacheKey());
    EXPECT_FALSE(cache.cachedResponseForRequest(get("https://e.org/d")));
    // Storing again under the same key replaces the first answer. The two dates lie one second
    // either side of the 300-second limit.
    response.response.headers["Date"] = formatHttpDate(now - 299);
    cache.storeResponseInMemory(response, response.cacheKey());
    EXPECT_TRUE(cache.cachedResponseForRequest(get("https://e.org/d")));
}

TEST_F(EasyCacheTest, DiskEntriesCarryTheArchiveKeysAndRoundTrip)
{
    // The length is given explicitly because the body starts with a zero byte, which would
    // otherwise end the string at once: 1 + 6 + 1 = 8 bytes.
    CachedUrlResponse response = answer(std::string("\0binary\xff", 8));
    response.response.mimeType = "application/zip";
    response.response.textEncodingName = "utf-8";
    response.response.expectedContentLength = 8;
    response.userInfo[kEasyCacheKey] = "KEY";
    response.userInfo["other"] = "value";
    response.storedTime = now;
    const std::string bytes = EasyCache::encodeResponse(response);
    const auto list = readPropertyList(bytes);
    ASSERT_TRUE(list && list->is_object());
    for (const char* key : {"D", "RU", "RM", "RE", "RN", "RH", "RS", "U", "S"})
        EXPECT_TRUE(list->contains(key)) << key;
    EXPECT_EQ((*list)["RS"], 200);
    EXPECT_EQ((*list)["RH"]["Etag"], "\"v1\"");

    const auto decoded = EasyCache::decodeResponse(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data, response.data);
    EXPECT_EQ(decoded->response.headers, response.response.headers);
    EXPECT_EQ(decoded->response.mimeType, "application/zip");
    EXPECT_EQ(decoded->response.expectedContentLength, 8);
    EXPECT_EQ(decoded->userInfo, response.userInfo);
    ASSERT_TRUE(decoded->storedTime);
    EXPECT_NEAR(*decoded->storedTime, now, 0.01);

    EXPECT_FALSE(EasyCache::decodeResponse("not an archive"));
    // An archive cut in half is refused as a whole and does not yield a partial response.
    EXPECT_FALSE(EasyCache::decodeResponse(bytes.substr(0, bytes.size() / 2)));
}

TEST_F(EasyCacheTest, DiskEvictionTakesTheOldestFilesOnlyWhenEnoughCanBeFreed)
{
    namespace fs = std::filesystem;
    // The files are written straight into the folder, so eviction has to go by what lies there and
    // not by entries the cache stored itself.
    folder.write("old", std::string(100, 'o'));
    folder.write("new", std::string(100, 'n'));
    // Both files were written moments apart, so one is set back an hour to make their order
    // certain.
    fs::last_write_time(folder.file("old"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_FALSE(cache.clearDiskCacheForSize(1000)); // the folder holds 200 bytes
    EXPECT_TRUE(fs::exists(folder.file("old")));
    // Removing the older file frees 100 bytes, which covers the 50 asked for, so the newer one
    // stays.
    EXPECT_TRUE(cache.clearDiskCacheForSize(50));
    EXPECT_FALSE(fs::exists(folder.file("old")));
    EXPECT_TRUE(fs::exists(folder.file("new")));
    EXPECT_EQ(cache.stats().fileDeletions, 1u);
}

TEST_F(EasyCacheTest, RemovesEntriesAndPrintsTheStatisticsLine)
{
    cache.storeCachedResponse(answer("a"), get("https://e.org/a"));
    cache.flushCacheToDisk();
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_TRUE(cache.isAddressCached("https://e.org/a")); // on disk
    cache.removeCachedResponseForRequest(get("https://e.org/a"));
    EXPECT_FALSE(cache.isAddressCached("https://e.org/a"));
    cache.storeCachedResponse(answer("b"), get("https://e.org/b"));
    cache.removeAllCachedResponses();
    EXPECT_FALSE(cache.isAddressCached("https://e.org/b"));
    // This lookup finds nothing at either level and adds one miss to memory, one to file and one
    // to the total.
    cache.cachedResponseForRequestIgnoringTimeout(get("https://e.org/b"));
    // The explicit flushCacheToDisk() leaves the flush count at 0, whereas the spill during
    // eviction raised it to 1. The isAddressCached() calls add no hits, though two of them could
    // have: one found its entry.
    EXPECT_EQ(cache.printStats(), "CACHE: MEMORY(0 hits, 1 misses, 1 deletions, 0 flushes) FILE(0 hits, 1 misses, 1 "
                                  "deletions) TOTAL(0 hits, 1 misses)");
}

TEST(HttpDate, ReadsAndWritesHeaderDates)
{
    // The three forms a server may send, and a numeric zone.
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 09:49:37 +0100"})
        EXPECT_EQ(parseHttpDate(text), 784111777.0) << text;
    EXPECT_EQ(formatHttpDate(784111777.0), "Sun, 06 Nov 1994 08:49:37 GMT");
    // An unknown zone name makes the whole date invalid; it is not read as GMT.
    for (const char* text : {"yesterday", "", "Sun, 06 Nov", "Sun, 06 Nov 1994 08:49:37 XYZ"})
        EXPECT_FALSE(parseHttpDate(text)) << text;
}

} // namespace
} // namespace Ondrel::Assets
