/*
 * Keeps text values in memory and settles them with a JSON file that other programs rewrite too.
 * The setters touch only the copy in memory and mark the key in mPending; synchronize then locks,
 * reads the file, takes its values for keys that are not pending, merges the pending ones and
 * writes if the result differs. poll compares the file with mSeen and mSeenVersion, takes foreign
 * changes and hands the keys gathered in mUnreported to the callback. Nothing here guards the
 * members with a mutex, so calls on one store belong on one thread.
 */
#include "CloudKeyValueStore.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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

// Written into the file as "format"; readFile does not look at it.
constexpr int FORMAT = 1;
// Six progress records and the keys around them fit many times over; a
// larger file is no store and is never read whole.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// A random 64-bit number as hex text. Versions are compared for equality only, so they carry no
// order.
std::string newVersion()
{
    // Seeded once per process. The process id goes into the upper 32 bits, so two programs that
    // draw the same 32-bit seed still start from different states.
    static std::mt19937_64 random(std::random_device{}() ^ (static_cast<unsigned long long>(getpid()) << 32));
    std::ostringstream text;
    text << std::hex << random();
    return text.str();
}

// Holds an exclusive lock on a file while it lives. The lock is only tried:
// busy() tells that another holder has it.
class FileLock
{
public:
    // The lock file `name` in the folder open at `folder`.
    FileLock(int folder, const char* name)
        : mFd(::openat(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644))
    {
        // The open fails on a symbolic link because of O_NOFOLLOW. That leaves held() and busy()
        // both false, which synchronize reports as an error and not as a lock to wait for.
        if (mFd < 0)
        {
            mError = errno;
            return;
        }
        // A signal can interrupt the call before it has an answer; only that case is tried again
        // here.
        int result;
        do
        {
            result = ::flock(mFd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
        {
            // errno is read before close, which may overwrite it.
            mError = errno;
            mBusy = errno == EWOULDBLOCK;
            ::close(mFd);
            // Makes held() false and keeps the destructor from closing the descriptor a second
            // time.
            mFd = -1;
        }
    }
    // The lock file itself stays in the folder. Were it deleted, one program could hold the old
    // file while another locks a new one under the same name.
    ~FileLock()
    {
        if (mFd >= 0)
        {
            ::flock(mFd, LOCK_UN);
            ::close(mFd);
        }
    }
    // A copy would close the same descriptor twice.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return mFd >= 0; }
    bool busy() const { return mBusy; }
    int error() const { return mError; }

private:
    int mFd;
    bool mBusy = false;
    int mError = 0;
};

} // namespace

CloudKeyValueStore::CloudKeyValueStore(fs::path folder) : mFolder(std::move(folder))
{
    std::string error;
    const ConfinedFolder opened = ConfinedFolder::open(mFolder, error, true);
    // Set here and nowhere else: a store whose folder could not be opened at construction stays
    // unavailable.
    mAvailable = opened.isOpen();
    if (!mAvailable)
    {
        mLastError = "cloud store folder " + mFolder.string() + " cannot be used: " + error;
        return;
    }
    // The identity first: a rewrite between the two steps shows at the next
    // poll rather than going unnoticed.
    mSeen = stampOfFile(opened);
    const Contents contents = readFile(opened);
    mSeenVersion = contents.version;
    // Assigned directly and not through takeValues, so the values found at the start are not
    // reported as changes.
    mValues = contents.values;
}

// Reads the copy in memory, so a value set here is seen before any synchronize. On false, `value`
// is left as it was.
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
    // A plain set after replaceString makes the key subject to merging again.
    mReplacing.erase(key);
}

void CloudKeyValueStore::replaceString(const std::string& key, const std::string& value)
{
    setString(key, value);
    // Must come after setString, which removes this mark.
    mReplacing.insert(key);
}

// The lock is held from its creation to the return, so the read, the merge, the keeping aside and
// the write form one step for every program that takes it. On each failure mPending and mReplacing
// stay as they are, and the next call starts over from a fresh read.
bool CloudKeyValueStore::synchronize()
{
    if (!mAvailable)
    {
        return false;
    }
    // Other programs write into the folder: this sync locks, reads, merges
    // and writes relative to one descriptor of it, opened afresh (a folder
    // made again elsewhere is the one written), so a folder swapped
    // meanwhile never has its file merged into another.
    std::string error;
    mConfined = ConfinedFolder::open(mFolder, error);
    if (!mConfined.isOpen())
    {
        // Clearing this stops poll from retrying: it repeats only a sync that met a held lock. The
        // keys wait for the next explicit synchronize.
        mPutOff = false;
        mLastError = "cloud store folder " + mFolder.string() + " cannot be used: " + error;
        return false;
    }
    const fs::path lockPath = mFolder / LOCK_NAME;
    FileLock lock(mConfined.descriptor(), LOCK_NAME);
    if (!lock.held())
    {
        if (lock.busy())
        {
            // poll may come back here every frame; only the first refusal in a row is logged.
            if (!mPutOff)
            {
                hostLog(LogLevel::Info, "cloud store: " + lockPath.string() +
                                            " is held by another program; the sync is put off to a later frame");
            }
            mPutOff = true;
            mLastError = "cloud store " + lockPath.string() + " is held by another program";
            return false;
        }
        mPutOff = false;
        mLastError = "cannot lock " + lockPath.string() + ": " + std::strerror(lock.error());
        return false;
    }
    mPutOff = false;
    Contents contents = readFile(mConfined);
    // Runs before the merge, so mValues now holds the file's values plus the pending keys. A
    // missing or malformed file reads as empty, which drops every key that is not pending from the
    // copy.
    takeValues(contents);
    // A malformed file is replaced (after it is kept aside) only by a write.
    bool differs = contents.malformed && !mPending.empty();
    for (const std::string& key : mPending)
    {
        // The entry exists: the setter made it, and takeValues leaves pending keys alone. The
        // reference lets the merge below change the copy in place.
        std::string& local = mValues[key];
        const auto stored = contents.values.find(key);
        // With local "3", stored "5" and a merge function that keeps the larger number, the copy
        // becomes "5" and the key is reported at the next poll. The comparison below then finds
        // both equal, so this key causes no write. After a failed write the merged value stays
        // pending and is merged again, so the function must bear being applied to its own result.
        if (stored != contents.values.end() && stored->second != local && mMergeFunction && !mReplacing.count(key))
        {
            const std::string merged = mMergeFunction(key, local, stored->second);
            if (merged != local)
            {
                local = merged;
                mUnreported.insert(key);
            }
        }
        if (stored == contents.values.end() || stored->second != local)
        {
            differs = true;
            contents.values[key] = local;
        }
    }
    if (!differs)
    {
        // The file holds every value already: nothing to write.
        mPending.clear();
        mReplacing.clear();
        mSeen = stampOfFile(mConfined);
        mSeenVersion = contents.version;
        return true;
    }
    // Has to precede the write, which puts the new file under the same name.
    if (contents.malformed && !keepAside())
    {
        return false;
    }
    contents.version = newVersion();
    if (!writeFile(contents))
    {
        return false;
    }
    // mUnreported is not cleared: keys taken or merged during this sync are still owed to the
    // callback.
    mPending.clear();
    mReplacing.clear();
    // Remembering the stamp and version of our own write keeps poll from taking it for a foreign
    // one.
    mSeen = stampOfFile(mConfined);
    mSeenVersion = contents.version;
    return true;
}

bool CloudKeyValueStore::keepAside()
{
    // Names are tried in the order base, base-2, base-3, until the folder reports none under that
    // name, so an earlier file kept aside in the same moment is not overwritten.
    const std::string base = std::string(FILE_NAME) + ".malformed-" + setAsideStamp();
    std::string aside = base;
    for (int n = 2; mConfined.status(aside); ++n)
    {
        aside = base + "-" + std::to_string(n);
    }
    std::string error;
    if (!mConfined.rename(FILE_NAME, aside, error))
    {
        mLastError = "cannot keep the malformed " + filePath().string() + " aside: " + error;
        hostLog(LogLevel::Error, "cloud store: " + mLastError + "; it is not replaced");
        return false;
    }
    hostLog(LogLevel::Error,
            "cloud store: the malformed " + filePath().string() + " is kept as " + (mFolder / aside).string());
    return true;
}

void CloudKeyValueStore::poll()
{
    if (!mAvailable)
    {
        return;
    }
    // The order of the tests matters: synchronize runs only with a put-off sync and pending keys,
    // and mPutOff is read again after it. Still true means the lock is held once more, which is no
    // error.
    if (mPutOff && !mPending.empty() && !synchronize() && !mPutOff)
    {
        hostLog(LogLevel::Error, "cloud store: the put-off sync failed: " + mLastError);
    }
    // The look and the read through one descriptor of the folder as it is
    // now; a folder that cannot be opened holds no file.
    std::string error;
    const ConfinedFolder folder = ConfinedFolder::open(mFolder, error);
    const Stamp stamp = stampOfFile(folder);
    // Counted before the comparison: with an interval of 30, the 30th poll in a row that sees no
    // new stamp reads the file anyway.
    const bool periodic = ++mPollsSinceVersionCheck >= VERSION_CHECK_INTERVAL;
    if (!(stamp == mSeen) || periodic)
    {
        mPollsSinceVersionCheck = 0;
        // The stamp was taken before the read. A rewrite in between leaves a different stamp for
        // the next poll to find.
        mSeen = stamp;
        const Contents contents = readFile(folder);
        // The version decides, not the stamp: a file that was merely touched changes nothing. A
        // store that vanished or became malformed has an empty version, so it differs from one
        // read with a version and its keys are dropped.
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
    // Copied and cleared before the call, so the callback may set values or synchronize; keys
    // added meanwhile wait for the next poll. Without a callback they are discarded.
    const std::vector<std::string> changed(mUnreported.begin(), mUnreported.end());
    mUnreported.clear();
    if (mChangeCallback)
    {
        mChangeCallback(changed);
    }
}

void CloudKeyValueStore::takeValues(const Contents& contents)
{
    for (const auto& [key, value] : contents.values)
    {
        // A value set here and not yet written wins over the file's until synchronize has merged
        // it.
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
            // The key is recorded before the erase, which destroys it; erase returns the next
            // entry, so the loop does not advance here.
            mUnreported.insert(it->first);
            it = mValues.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

CloudKeyValueStore::Stamp CloudKeyValueStore::stampOfFile(const ConfinedFolder& folder) const
{
    Stamp stamp;
    struct stat info;
    if (!folder.isOpen() || ::fstatat(folder.descriptor(), FILE_NAME, &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        // The default stamp has exists false, so all failures compare equal to each other and
        // differ from any file.
        return stamp;
    }
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<unsigned long long>(info.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

CloudKeyValueStore::Contents CloudKeyValueStore::readFile(const ConfinedFolder& folder)
{
    Contents contents;
    const Stamp stamp = stampOfFile(folder);
    if (!stamp.exists)
    {
        return contents;
    }
    std::string bytes, error;
    std::string problem;
    // Other programs and devices write this folder: a link at the store's
    // name is not followed.
    if (!readWholeFile(folder, FILE_NAME, bytes, &error, {.maxBytes = kMaxFileBytes}))
    {
        problem = error;
    }
    else if (bytes.empty())
    {
        // An empty file holds nothing to keep.
        return contents;
    }
    else
    {
        // With exceptions off, a syntax error gives a discarded value, which is not an object and
        // fails the test below.
        const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
        const auto values = document.is_object() ? document.find("values") : document.end();
        if (!document.is_object() || values == document.end() || !values->is_object())
        {
            problem = "'" + filePath().string() + "' is not a cloud store file";
        }
        else
        {
            for (const auto& [key, value] : values->items())
            {
                if (!value.is_string())
                {
                    // One such value condemns the whole file; the values read before it are thrown
                    // away below.
                    problem = "'" + filePath().string() + "' holds a value that is not text under '" + key + "'";
                    break;
                }
                contents.values[key] = value.get<std::string>();
            }
            const auto version = document.find("version");
            if (problem.empty() && version != document.end() && version->is_string())
            {
                contents.version = version->get<std::string>();
            }
        }
    }
    if (problem.empty())
    {
        return contents;
    }
    contents = Contents();
    contents.malformed = true;
    // The stamp is that of the file just read, so frequent polls log a bad file once, and again
    // only after it changes.
    if (!(stamp == mReportedMalformed))
    {
        mReportedMalformed = stamp;
        hostLog(LogLevel::Error, "cloud store: " + problem + "; read as empty, kept aside when next written");
    }
    return contents;
}

// Writes the merged contents it is given, not mValues. Call it with the lock held and mConfined
// open; on failure the reason is in mLastError.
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

    std::string error;
    if (!writeFileAtomically(mConfined, FILE_NAME, bytes, error))
    {
        mLastError = "cannot write " + filePath().string() + ": " + error;
        return false;
    }
    return true;
}

} // namespace Kestovar::Host
