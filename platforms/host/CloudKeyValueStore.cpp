/*
 * Keeps a local copy of a text map and merges it with a JSON file that other processes rewrite
 * too. Local sets change the copy at once and wait in mPending; synchronize locks, reads the file
 * again, lays the pending keys over it and writes the result. Both synchronize and poll pass
 * foreign changes through takeValues into mUnreported, which poll alone empties and hands to the
 * callback. mSeen and mSeenVersion are updated after an own write, so poll does not take it for a
 * foreign one.
 */
#include "host/CloudKeyValueStore.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestovar::Host
{

namespace fs = std::filesystem;

namespace
{

constexpr int FORMAT = 1;

std::string newVersion()
{
    static std::mt19937_64 random(std::random_device{}() ^ (static_cast<unsigned long long>(getpid()) << 32));
    std::ostringstream text;
    text << std::hex << random();
    return text.str();
}

// Holds an exclusive lock on a file while it lives.
class FileLock
{
public:
    explicit FileLock(const fs::path& path) : mFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        // A failed flock ends in the same state as a failed open, -1, so held() answers for both
        // and the destructor has nothing to release.
        if (mFd >= 0 && ::flock(mFd, LOCK_EX) != 0)
        {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~FileLock()
    {
        if (mFd >= 0)
        {
            ::flock(mFd, LOCK_UN);
            ::close(mFd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return mFd >= 0; }

private:
    int mFd;
};

// write may take fewer bytes than asked: if the first call takes 60 of 100, the next starts at
// offset 60 with 40 left. A call interrupted by a signal is repeated; a result of 0 counts as
// failure, so the loop cannot spin without progress.
bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CloudKeyValueStore::CloudKeyValueStore(fs::path folder) : mFolder(std::move(folder))
{
    std::error_code ec;
    fs::create_directories(mFolder, ec);
    mAvailable = fs::is_directory(mFolder, ec);
    if (!mAvailable)
    {
        mLastError = "cloud store folder " + mFolder.string() + " cannot be used";
        return;
    }
    // The identity first: a rewrite between the two steps shows at the next
    // poll rather than going unnoticed.
    mSeen = stampOfFile();
    const Contents contents = readFile();
    // The first contents go straight into the local copy, not through takeValues, so the first
    // poll does not announce them as changes.
    mSeenVersion = contents.version;
    mValues = contents.values;
}

bool CloudKeyValueStore::getString(const std::string& key, std::string& value) const
{
    const auto found = mValues.find(key);
    if (found == mValues.end())
    {
        return false;
    }
    value = found->second;
    return true;
}

void CloudKeyValueStore::setString(const std::string& key, const std::string& value)
{
    mValues[key] = value;
    mPending.insert(key);
}

bool CloudKeyValueStore::synchronize()
{
    if (!mAvailable)
    {
        return false;
    }
    // The lock sits on a file of its own because writeFile replaces the store file by rename: a
    // lock on the old inode would not hold back a process that opened the new one.
    FileLock lock(mFolder / LOCK_NAME);
    if (!lock.held())
    {
        mLastError = "cannot lock " + (mFolder / LOCK_NAME).string() + ": " + std::strerror(errno);
        return false;
    }
    // Reading under the lock makes the merge start from the newest contents. Foreign changes found
    // here wait for the next poll; the callback is not called from synchronize.
    Contents contents = readFile();
    takeValues(contents);
    if (mPending.empty())
    {
        mSeen = stampOfFile();
        mSeenVersion = contents.version;
        return true;
    }
    for (const std::string& key : mPending)
    {
        contents.values[key] = mValues[key];
    }
    contents.version = newVersion();
    if (!writeFile(contents))
    {
        return false;
    }
    // Cleared only once the rename has succeeded; clearing earlier would lose the keys when the
    // write fails.
    mPending.clear();
    mSeen = stampOfFile();
    mSeenVersion = contents.version;
    return true;
}

void CloudKeyValueStore::poll()
{
    if (!mAvailable)
    {
        return;
    }
    const Stamp stamp = stampOfFile();
    // The counter restarts at each read made here, so with an unchanged stamp the 30th poll after
    // the last one reads the file anyway.
    const bool periodic = ++mPollsSinceVersionCheck >= VERSION_CHECK_INTERVAL;
    if (!(stamp == mSeen) || periodic)
    {
        mPollsSinceVersionCheck = 0;
        mSeen = stamp;
        const Contents contents = readFile();
        if (contents.version != mSeenVersion)
        {
            mSeenVersion = contents.version;
            takeValues(contents);
        }
    }
    if (mUnreported.empty())
    {
        return;
    }
    // Copied and cleared before the call, so a callback that synchronizes can queue new keys
    // without disturbing the list it was given; they go out with a later poll.
    const std::vector<std::string> changed(mUnreported.begin(), mUnreported.end());
    mUnreported.clear();
    if (mChangeCallback)
    {
        mChangeCallback(changed);
    }
}

// With a=1, b=5 held locally, b pending, and a file of a=2, c=3: a becomes 2, c is added, b stays
// although the file lacks it, and a and c are queued for the callback. Without the pending mark, b
// would be erased and queued too.
void CloudKeyValueStore::takeValues(const Contents& contents)
{
    for (const auto& [key, value] : contents.values)
    {
        if (mPending.count(key))
        {
            continue;
        }
        auto local = mValues.find(key);
        if (local == mValues.end() || local->second != value)
        {
            mValues[key] = value;
            mUnreported.insert(key);
        }
    }
    // Keys the file no longer holds.
    for (auto it = mValues.begin(); it != mValues.end();)
    {
        if (!mPending.count(it->first) && !contents.values.count(it->first))
        {
            mUnreported.insert(it->first);
            it = mValues.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

CloudKeyValueStore::Stamp CloudKeyValueStore::stampOfFile() const
{
    Stamp stamp;
    struct stat info;
    if (::stat(filePath().c_str(), &info) != 0)
    {
        return stamp;
    }
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<unsigned long long>(info.st_size);
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

CloudKeyValueStore::Contents CloudKeyValueStore::readFile() const
{
    Contents contents;
    std::ifstream in(filePath(), std::ios::binary);
    if (!in)
    {
        return contents;
    }
    // Parsing with exceptions off gives a discarded value for bad JSON, which fails the object
    // test below like any other wrong shape.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object() || !document.contains("values") || !document["values"].is_object())
    {
        return contents;
    }
    if (document.contains("version") && document["version"].is_string())
    {
        contents.version = document["version"].get<std::string>();
    }
    for (const auto& [key, value] : document["values"].items())
    {
        if (value.is_string())
        {
            contents.values[key] = value.get<std::string>();
        }
    }
    return contents;
}

bool CloudKeyValueStore::writeFile(const Contents& contents)
{
    nlohmann::json document;
    document["format"] = FORMAT;
    document["version"] = contents.version;
    document["values"] = nlohmann::json::object();
    for (const auto& [key, value] : contents.values)
    {
        document["values"][key] = value;
    }
    // Invalid UTF-8 in a value is replaced rather than refused.
    const std::string bytes = document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // The temporary file lies in the same folder because rename cannot cross file systems; the
    // process id keeps programs from sharing one.
    const fs::path temporary = mFolder / (std::string(FILE_NAME) + ".tmp-" + std::to_string(getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        mLastError = "cannot write " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    // fsync comes before the rename, so the final name does not point at data still unwritten.
    // errno is kept at once because close may change it.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), filePath().c_str()) != 0)
    {
        mLastError = "cannot write " + filePath().string() + ": " + std::strerror(written ? errno : error);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Kestovar::Host
