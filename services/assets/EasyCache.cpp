/*
 * Keeps HTTP responses at two levels, a list in memory and one file per entry in mCacheDir, both
 * found by the digest from keyForRequest. Storing puts an entry in the list; what a later store
 * evicts from the front is encoded as a binary property list and written to disk. Lookups try
 * memory, then disk, and copy a disk hit back into memory. Several helpers lock mMemoryMutex
 * themselves and it is not recursive, so it is released before such a helper or any disk work
 * runs. The clock and the excluded host have no lock, so set them before threads share the cache.
 */
#include "EasyCache.h"

#include "AssetsCommon.h"
#include "HttpDate.h"
#include "Md5Text.h"
#include "PropertyList.h"

#include "AtomicFile.h"
#include "Utilities/Logger.h"

#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{

namespace
{

using Plist = std::unique_ptr<void, PlistDeleter>;

void setString(plist_t dict, const char* key, const std::string& value)
{
    // The dictionary takes ownership of the new node, so the caller frees only the root. The text
    // is passed as a C string and ends at its first NUL.
    plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
}

// A missing item and one of another type both give an empty string, so callers cannot tell them
// from an item that is really empty.
std::string stringItem(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // The text belongs to the node; it is copied with its length here so that the result outlives
    // the tree.
    return text ? std::string(text, length) : std::string();
}

// Returns nullopt for a missing or non-integer item, which lets decodeResponse insist on one field
// and give others a default.
std::optional<int64_t> integerItem(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // The 64 bits are taken over as signed, so a stored 0xffffffffffffffff comes back as -1.
    return static_cast<int64_t>(value);
}

// Every string item of a dictionary.
std::map<std::string, std::string> stringDict(plist_t dict)
{
    std::map<std::string, std::string> values;
    if (!dict || plist_get_node_type(dict) != PLIST_DICT)
        return values;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    for (;;)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        // The iterator has no end marker of its own; a null key means that no items are left.
        if (!key)
            break;
        // Items of other types are skipped. The stored time inside "U" is a date, for example, so
        // it does not land in userInfo and decodeResponse reads it separately.
        if (value && plist_get_node_type(value) == PLIST_STRING)
        {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(value, &length);
            values[key] = text ? std::string(text, length) : std::string();
        }
        // The key is a fresh allocation for each item and must be freed here, while the value
        // still belongs to the dictionary.
        std::free(key);
    }
    std::free(iter);
    return values;
}

} // namespace

// Both capacities start at 0, so these calls only raise them and evict nothing. A capacity passed
// as 0 is ignored and stays 0, and then the size checks in the store methods turn away every entry
// for that level.
EasyCache::EasyCache(uint32_t memoryCapacity, uint32_t diskCapacity, fs::path diskPath) : mCacheDir(std::move(diskPath))
{
    setMemoryCapacity(memoryCapacity);
    setDiskCapacity(diskCapacity);
}

// Without automatic flushing, entries that exist only in memory are lost here.
EasyCache::~EasyCache()
{
    if (mAutoFlushToDisk)
        flushCacheToDisk();
}

fs::path EasyCache::initCache(const fs::path& cachesFolder)
{
    const fs::path folder = cachesFolder / kURLCacheDir;
    static std::once_flag made;
    // Only the first call in the process makes folders, using its own cachesFolder. Later calls
    // just build the path, and a failure is logged while the path is still returned.
    std::call_once(made, [&] {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not create the cache folder %s: %s\n",
                                     folder.c_str(), error.message().c_str());
    });
    return folder;
}

// Builds one text from the address, the method, each header with its value digested, and a digest
// of the body if there is one, then digests the whole. A GET of U with header X set to 1 gives
// "U-GET-X-" plus the digest of "1". Changing this layout orphans the files already on disk, since
// their names are these keys.
std::string EasyCache::keyForRequest(const UrlRequest& request)
{
    std::string text = request.url + "-" + request.method;
    for (const auto& [name, value] : request.headers) // plain character order
    {
        // The first two vary with what the client already holds, so a revalidating request must
        // still find the entry that the plain request stored.
        if (name == "If-None-Match" || name == "If-Modified-Since" || name == "Accept-Encoding")
            continue;
        text += "-" + name + "-" + md5Hex(value);
    }
    if (!request.body.empty())
        text += "-" + md5Hex(request.body);
    return md5Hex(text);
}

void EasyCache::setClock(Clock clock)
{
    mClock = std::move(clock);
}

void EasyCache::setExcludedHost(std::string host)
{
    mExcludedHost = std::move(host);
}

// Wall-clock time is needed because stored times are written to disk and compared again in later
// runs, and because they are measured against the Date header.
double EasyCache::now() const
{
    if (mClock)
        return mClock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// When shrinking with automatic flushing on, the whole list moves to disk, not just the
// difference. Otherwise entries are evicted from the front for old minus new bytes: going from 100
// to 60 asks for 40.
void EasyCache::setMemoryCapacity(uint32_t capacity)
{
    if (capacity == 0)
        return;
    const uint32_t old = mMemoryCapacity;
    if (capacity < old)
    {
        if (mAutoFlushToDisk)
        {
            std::list<CachedUrlResponse> moved;
            {
                std::lock_guard lock(mMemoryMutex);
                // Swapping empties the list in one short step, so the file writes below run
                // without holding the lock.
                moved.swap(mMemoryResponses);
            }
            for (const CachedUrlResponse& entry : moved)
                if (!entry.cacheKey().empty())
                    storeResponseInDisk(entry, entry.cacheKey());
        }
        else
        {
            clearMemoryCacheForSize(old - capacity);
        }
    }
    mMemoryCapacity = capacity;
}

void EasyCache::setDiskCapacity(uint32_t capacity)
{
    if (capacity == 0)
        return;
    const uint32_t old = mDiskCapacity;
    if (capacity < old)
        clearDiskCacheForSize(old - capacity);
    mDiskCapacity = capacity;
}

uint32_t EasyCache::currentMemoryUsage() const
{
    std::lock_guard lock(mMemoryMutex);
    uint64_t sum = 0;
    for (const CachedUrlResponse& entry : mMemoryResponses)
        sum += entry.data.size();
    // The sum is kept in 64 bits and capped, so a large total reads as the maximum and does not
    // wrap to a small number.
    return static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
}

uint32_t EasyCache::currentDiskUsage() const
{
    std::error_code error;
    fs::directory_iterator it(mCacheDir, error);
    if (error)
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not get directory contents: %s\n",
                                 error.message().c_str());
        // An unreadable folder counts as completely full, so canFitInDisk then refuses any
        // non-empty length.
        return UINT32_MAX;
    }
    uint64_t sum = 0;
    for (const fs::directory_entry& entry : it)
    {
        std::error_code sizeError;
        // Only regular files count. A file whose size cannot be read is logged and left out of the
        // sum.
        const uintmax_t size = entry.is_regular_file(sizeError) ? entry.file_size(sizeError) : 0;
        if (sizeError)
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not get file attributes for %s: %s\n",
                                     entry.path().c_str(), sizeError.message().c_str());
            continue;
        }
        sum += size;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
}

bool EasyCache::canFitInMemory(uint64_t length) const
{
    const uint64_t capacity = mMemoryCapacity, usage = currentMemoryUsage();
    // The first comparison guards the unsigned subtraction: with capacity 100 and usage 120 the
    // difference would wrap to a huge number and everything would seem to fit.
    return capacity >= usage && capacity - usage >= length;
}

bool EasyCache::canFitInDisk(uint64_t length) const
{
    const uint64_t capacity = mDiskCapacity, usage = currentDiskUsage();
    return capacity >= usage && capacity - usage >= length;
}

// Entry point for new responses. One without a key is copied, given its key and the current time,
// and stored. One that already carries a key keeps that key and its old time, and the request then
// matters only for the host check.
void EasyCache::storeCachedResponse(const CachedUrlResponse& response, const UrlRequest& request)
{
    if (!mExcludedHost.empty() && request.host() == mExcludedHost)
        return;
    if (response.storagePolicy == CacheStoragePolicy::NotAllowed)
        return;
    if (response.cacheKey().empty())
    {
        CachedUrlResponse keyed = response;
        const std::string key = keyForRequest(request);
        // The key travels in userInfo, which encodeResponse writes out, so an entry read back from
        // disk still knows its key.
        keyed.userInfo[kEasyCacheKey] = key;
        keyed.storedTime = now();
        storeResponseInMemory(keyed, key);
        return;
    }
    storeResponseInMemory(response, response.cacheKey());
}

// Puts an entry in the memory list, evicting from the front to disk when the added bytes do not
// fit. A body as large as the whole capacity is already refused.
void EasyCache::storeResponseInMemory(const CachedUrlResponse& response, const std::string& key)
{
    const uint64_t length = response.data.size();
    if (length >= mMemoryCapacity)
        return;
    // An entry that replaces one of the same key needs room only for what it adds,
    // so refreshing an entry never pushes out the entry itself.
    uint64_t replaced = 0;
    {
        std::lock_guard lock(mMemoryMutex);
        for (const CachedUrlResponse& entry : mMemoryResponses)
            if (entry.cacheKey() == key)
                replaced = entry.data.size();
    }
    // Replacing a 30-byte body with one of 50 adds 20; a replacement that is smaller or equal adds
    // 0 and evicts nothing.
    const uint64_t added = length > replaced ? length - replaced : 0;
    if (added > 0 && !canFitInMemory(added))
    {
        for (const CachedUrlResponse& evicted : clearMemoryCacheForSize(added))
            if (!evicted.cacheKey().empty())
                storeResponseInDisk(evicted, evicted.cacheKey());
        ++mStats.memoryFlushes;
    }
    std::lock_guard lock(mMemoryMutex);
    // The list is searched again because the lock was released in between and the entry may have
    // been evicted or added meanwhile.
    for (CachedUrlResponse& entry : mMemoryResponses)
    {
        if (entry.cacheKey() == key)
        {
            // Overwriting in place keeps the position, so a refreshed entry is still evicted in
            // the order of its first arrival.
            entry = response;
            return;
        }
    }
    mMemoryResponses.push_back(response);
}

// Takes entries from the front until their bodies reach the size, and hands them to the caller,
// who decides whether they go to disk. With bodies of 10, 20 and 30 and a size of 25, the first
// two leave and free 30.
std::vector<CachedUrlResponse> EasyCache::clearMemoryCacheForSize(uint64_t size)
{
    std::lock_guard lock(mMemoryMutex);
    uint64_t sum = 0;
    auto end = mMemoryResponses.begin();
    while (end != mMemoryResponses.end() && sum < size)
    {
        sum += end->data.size();
        ++end;
    }
    // All or nothing: if the whole list holds less than the size, nothing is removed and the
    // result is empty.
    if (sum < size)
        return {};
    std::vector<CachedUrlResponse> evicted;
    for (auto it = mMemoryResponses.begin(); it != end; ++it)
    {
        evicted.push_back(std::move(*it));
        ++mStats.memoryDeletions;
    }
    mMemoryResponses.erase(mMemoryResponses.begin(), end);
    return evicted;
}

void EasyCache::storeResponseInDisk(const CachedUrlResponse& response, const std::string& key)
{
    // Limits are checked against the encoded size, which includes headers and the other fields,
    // whereas memory counts bodies alone.
    const std::string bytes = encodeResponse(response);
    if (bytes.size() >= mDiskCapacity)
        return;
    if (!canFitInDisk(bytes.size()))
        clearDiskCacheForSize(bytes.size());
    std::string error;
    if (!Kestovar::Host::writeFileAtomically(mCacheDir / key, bytes, error))
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not write cache item %s: %s\n",
                                 key.c_str(), error.c_str());
}

// Deletes the oldest files, by last write time, until at least the given number of bytes is freed.
// With files of 40, 30 and 50 from oldest to newest and a size of 60, the first two go. Returns
// false if the size exceeds the capacity, the folder cannot be listed, the files do not add up to
// enough, or a deletion fails.
bool EasyCache::clearDiskCacheForSize(uint64_t size)
{
    if (mDiskCapacity < size)
        return false;
    std::lock_guard lock(mDiskMutex);
    std::error_code error;
    fs::directory_iterator it(mCacheDir, error);
    if (error)
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not get directory contents: %s\n",
                                 error.message().c_str());
        return false;
    }
    struct File
    {
        fs::path path;
        std::optional<fs::file_time_type> time;
    };
    std::vector<File> files;
    for (const fs::directory_entry& entry : it)
    {
        std::error_code timeError;
        File file{entry.path(), {}};
        const fs::file_time_type time = entry.last_write_time(timeError);
        if (timeError)
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Error getting attributes for %s:%s\n",
                                     entry.path().c_str(), timeError.message().c_str());
        else
            file.time = time;
        files.push_back(std::move(file));
    }
    // Oldest first; a time that cannot be read compares as equal.
    std::stable_sort(files.begin(), files.end(),
                     [](const File& a, const File& b) { return a.time && b.time && *a.time < *b.time; });
    uint64_t sum = 0;
    size_t count = 0;
    while (count < files.size() && sum < size)
    {
        std::error_code sizeError;
        const uintmax_t fileSize = fs::file_size(files[count].path, sizeError);
        // A file of unknown size adds nothing to the sum but stays among those to delete.
        if (sizeError)
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not get file attributes for %s: %s\n",
                                     files[count].path.c_str(), sizeError.message().c_str());
        else
            sum += fileSize;
        ++count;
    }
    // Nothing has been deleted yet, so giving up here leaves the folder as it was.
    if (sum < size)
        return false;
    bool ok = true;
    for (size_t i = 0; i < count; ++i)
    {
        std::error_code removeError;
        // The result is also false when the file has already gone, and that counts as a failure
        // too.
        if (fs::remove(files[i].path, removeError))
        {
            ++mStats.fileDeletions;
        }
        else
        {
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not delete item %s\n",
                                     files[i].path.c_str());
            ok = false;
        }
    }
    return ok;
}

std::optional<CachedUrlResponse> EasyCache::responseFromMemoryCacheForKey(const std::string& key)
{
    std::lock_guard lock(mMemoryMutex);
    for (const CachedUrlResponse& entry : mMemoryResponses)
        if (entry.cacheKey() == key)
            return entry;
    return std::nullopt;
}

// A file that cannot be read and one that decodeResponse rejects both look like a miss.
std::optional<CachedUrlResponse> EasyCache::responseFromDiskCacheForKey(const std::string& key)
{
    std::string bytes;
    if (!Kestovar::Host::readWholeFile(mCacheDir / key, bytes))
        return std::nullopt;
    return decodeResponse(bytes);
}

// Looks in memory first, then on disk. Each lookup adds one to either totalHits or totalMisses,
// and a disk hit also counts as a memory miss.
std::optional<CachedUrlResponse> EasyCache::cachedResponseForRequestIgnoringTimeout(const UrlRequest& request)
{
    const std::string key = keyForRequest(request);
    if (auto entry = responseFromMemoryCacheForKey(key))
    {
        ++mStats.memoryHits;
        ++mStats.totalHits;
        return entry;
    }
    ++mStats.memoryMisses;
    if (auto entry = responseFromDiskCacheForKey(key))
    {
        // Brings the entry back into memory for the next lookup; its file stays, and other entries
        // may be pushed out to make room.
        storeResponseInMemory(*entry, key);
        ++mStats.diskHits;
        ++mStats.totalHits;
        return entry;
    }
    ++mStats.diskMisses;
    ++mStats.totalMisses;
    return std::nullopt;
}

std::optional<CachedUrlResponse> EasyCache::cachedResponseForRequest(const UrlRequest& request)
{
    std::optional<CachedUrlResponse> entry = cachedResponseForRequestIgnoringTimeout(request);
    if (!entry)
        return entry;
    // The age counts from the time of storing, or from the server's Date header if none was
    // recorded. With neither, the entry is treated as fresh.
    std::optional<double> time = entry->storedTime;
    if (!time)
        time = parseHttpDate(entry->response.header("Date"));
    // With the default timeout of 300 seconds, an entry stored at 1000 is still served at 1300 and
    // is stale at 1301.
    if (time && now() - *time > mCacheTimeout)
    {
        // The lookup above already counted a hit, so the totals are corrected; the memory or disk
        // hit stands. The stale entry is kept, so touchRequest can still renew it.
        --mStats.totalHits;
        ++mStats.totalMisses;
        return std::nullopt;
    }
    return entry;
}

void EasyCache::touchRequest(const UrlRequest& request)
{
    // The timeout is ignored because renewing a stale entry is the point. This lookup counts in
    // the statistics like any other.
    std::optional<CachedUrlResponse> entry = cachedResponseForRequestIgnoringTimeout(request);
    if (!entry)
        return;
    const std::string key = keyForRequest(request);
    entry->userInfo[kEasyCacheKey] = key;
    entry->storedTime = now();
    storeResponseInMemory(*entry, key);
}

void EasyCache::removeCachedResponseForRequest(const UrlRequest& request)
{
    const std::string key = keyForRequest(request);
    {
        std::lock_guard lock(mMemoryMutex);
        for (auto it = mMemoryResponses.begin(); it != mMemoryResponses.end();)
        {
            if (it->cacheKey() == key)
            {
                it = mMemoryResponses.erase(it);
                ++mStats.memoryDeletions;
            }
            else
            {
                ++it;
            }
        }
    }
    // The file must go as well, or the next lookup would read the removed entry back from disk.
    const fs::path file = mCacheDir / key;
    std::error_code error;
    if (fs::exists(file, error))
    {
        if (fs::remove(file, error))
            ++mStats.fileDeletions;
        else
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Cannot remove old cache item %s\n",
                                     file.c_str());
    }
}

void EasyCache::removeAllCachedResponses()
{
    {
        // The inner scope releases the memory lock before the disk lock is taken, so the two are
        // not held together.
        std::lock_guard lock(mMemoryMutex);
        mStats.memoryDeletions += static_cast<uint32_t>(mMemoryResponses.size());
        mMemoryResponses.clear();
    }
    std::lock_guard lock(mDiskMutex);
    std::error_code error;
    fs::directory_iterator it(mCacheDir, error);
    if (error)
    {
        Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not get directory contents %s\n",
                                 mCacheDir.c_str());
        return;
    }
    for (const fs::directory_entry& entry : it)
    {
        std::error_code removeError;
        // On an error remove_all returns the largest value of its type, which is above 0, so the
        // error code has to be checked too. A subfolder counts as one deletion.
        if (fs::remove_all(entry.path(), removeError) > 0 && !removeError)
            ++mStats.fileDeletions;
        else
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn, "Could not delete file %s\n",
                                     entry.path().c_str());
    }
}

// Leaves the statistics and the memory list untouched. On disk only the presence of the file is
// checked, so a file that would not decode still counts.
bool EasyCache::isAddressCached(const std::string& url)
{
    UrlRequest request;
    request.url = url;
    const std::string key = keyForRequest(request);
    if (responseFromMemoryCacheForKey(key))
        return true;
    std::error_code error;
    return fs::is_regular_file(mCacheDir / key, error);
}

void EasyCache::flushCacheToDisk()
{
    printStats();
    std::list<CachedUrlResponse> entries;
    {
        std::lock_guard lock(mMemoryMutex);
        // As in setMemoryCapacity, the entries are taken out under the lock and written after it
        // is released.
        entries.swap(mMemoryResponses);
    }
    for (const CachedUrlResponse& entry : entries)
        if (!entry.cacheKey().empty())
            storeResponseInDisk(entry, entry.cacheKey());
}

// Each counter is read on its own, so values read while other threads work may not belong to the
// same instant.
EasyCacheStats EasyCache::stats() const
{
    EasyCacheStats s;
    s.memoryHits = mStats.memoryHits;
    s.memoryMisses = mStats.memoryMisses;
    s.diskHits = mStats.diskHits;
    s.diskMisses = mStats.diskMisses;
    s.totalHits = mStats.totalHits;
    s.totalMisses = mStats.totalMisses;
    s.memoryFlushes = mStats.memoryFlushes;
    s.memoryDeletions = mStats.memoryDeletions;
    s.fileDeletions = mStats.fileDeletions;
    return s;
}

std::string EasyCache::printStats() const
{
    const EasyCacheStats s = stats();
    // Nine numbers of at most 11 characters each, plus the fixed text, stay well below 320.
    char line[320];
    std::snprintf(line, sizeof line,
                  "CACHE: MEMORY(%i hits, %i misses, %i deletions, %i flushes) FILE(%i hits, %i misses, %i "
                  "deletions) TOTAL(%i hits, %i misses)",
                  static_cast<int>(s.memoryHits), static_cast<int>(s.memoryMisses), static_cast<int>(s.memoryDeletions),
                  static_cast<int>(s.memoryFlushes), static_cast<int>(s.diskHits), static_cast<int>(s.diskMisses),
                  static_cast<int>(s.fileDeletions), static_cast<int>(s.totalHits), static_cast<int>(s.totalMisses));
    Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Info, "%s\n", line);
    return line;
}

std::string EasyCache::encodeResponse(const CachedUrlResponse& response)
{
    Plist root(plist_new_dict());
    plist_t dict = root.get();
    plist_dict_set_item(dict, "D", plist_new_data(response.data.data(), response.data.size()));
    setString(dict, "RU", response.response.url);
    setString(dict, "RM", response.response.mimeType);
    const int64_t expected = response.response.expectedContentLength;
    // A 32-bit integer; an unknown length (negative) is written as -1.
    const int32_t expected32 = expected < 0 || expected > INT32_MAX ? -1 : static_cast<int32_t>(expected);
    // Widening through int64_t keeps the sign: -1 is stored as 64 one bits, and decodeResponse
    // takes the low 32 bits to get -1 back.
    plist_dict_set_item(dict, "RE", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(expected32))));
    setString(dict, "RN", response.response.textEncodingName);
    plist_t headers = plist_new_dict();
    for (const auto& [name, value] : response.response.headers)
        setString(headers, name.c_str(), value);
    // The dictionary now owns the headers node, so it is not freed separately; the same goes for
    // info below.
    plist_dict_set_item(dict, "RH", headers);
    plist_dict_set_item(dict, "RS", plist_new_uint(static_cast<uint64_t>(response.response.statusCode)));
    plist_t info = plist_new_dict();
    for (const auto& [name, value] : response.userInfo)
        setString(info, name.c_str(), value);
    if (response.storedTime)
    {
        const double since = *response.storedTime - kPlistEpoch;
        // Rounding down keeps the microseconds from going negative: -0.25 becomes -1 second and
        // 750000 microseconds, and 10.25 becomes 10 and 250000.
        const double whole = std::floor(since);
        plist_dict_set_item(info, kEasyCacheTimeKey,
                            plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>((since - whole) * 1e6)));
    }
    plist_dict_set_item(dict, "U", info);
    plist_dict_set_item(dict, "S", plist_new_uint(static_cast<uint64_t>(response.storagePolicy)));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    std::string encoded = bytes ? std::string(bytes, length) : std::string();
    // The buffer was allocated by the library and goes back through its own function, after the
    // copy above.
    if (bytes)
        plist_to_bin_free(bytes);
    return encoded;
}

// Reverses encodeResponse. Only the body "D" and the status "RS" are required; other missing or
// mistyped fields get a default, so a partly filled entry still loads.
std::optional<CachedUrlResponse> EasyCache::decodeResponse(std::string_view bytes)
{
    // The size limit comes first because the library takes a 32-bit length, and the casts below
    // would cut off a longer one.
    if (bytes.empty() || bytes.size() > UINT32_MAX || binaryPropertyListHasNulInText(bytes) ||
        !plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    // Takes ownership of the tree at once, so each return below frees it. The nodes fetched from
    // it are borrowed.
    Plist root(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        return std::nullopt;
    plist_t data = plist_dict_get_item(parsed, "D");
    const std::optional<int64_t> status = integerItem(parsed, "RS");
    if (!data || plist_get_node_type(data) != PLIST_DATA || !status)
        return std::nullopt;
    CachedUrlResponse response;
    uint64_t length = 0;
    const char* body = plist_get_data_ptr(data, &length);
    if (body)
        response.data.assign(body, length);
    response.response.url = stringItem(parsed, "RU");
    response.response.mimeType = stringItem(parsed, "RM");
    const int64_t expected = integerItem(parsed, "RE").value_or(-1);
    response.response.expectedContentLength = static_cast<int32_t>(static_cast<uint32_t>(expected));
    response.response.textEncodingName = stringItem(parsed, "RN");
    response.response.headers = stringDict(plist_dict_get_item(parsed, "RH"));
    response.response.statusCode = static_cast<int>(*status);
    plist_t info = plist_dict_get_item(parsed, "U");
    response.userInfo = stringDict(info);
    if (info && plist_get_node_type(info) == PLIST_DICT)
    {
        plist_t time = plist_dict_get_item(info, kEasyCacheTimeKey);
        if (time && plist_get_node_type(time) == PLIST_DATE)
        {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(time, &sec, &usec);
            response.storedTime = kPlistEpoch + sec + usec / 1e6;
        }
    }
    const int64_t policy = integerItem(parsed, "S").value_or(0);
    // A missing policy reads as 0. A number outside 0 to 2, such as 7, becomes Allowed and is not
    // cast to an enum value that does not exist.
    response.storagePolicy =
        policy >= 0 && policy <= 2 ? static_cast<CacheStoragePolicy>(policy) : CacheStoragePolicy::Allowed;
    return response;
}

} // namespace Ondrel::Assets
