/*
 * Keeps requests on disk as property lists in date folders, in files named by the second of
 * writing, and gives them back oldest first. Several processes may share the folder, so a file in
 * use is held by an exclusive lock together with its device and inode. A new file is locked before
 * it gets its name, an existing one through `holdExisting`; rewriting, renaming and removing first
 * check that the name still leads to the held file. `restoreQueueFromBacklog` works through a list
 * of paths kept between calls, and `prune` drops old files once there are too many or they take
 * too much room.
 */
#include "KVQBacklogManager.h"

#include "AnalyticsCommon.h"
#include "AtomicFile.h"
#include "assets/PropertyList.h"

#include "Utilities/Logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Ondrel::Analytics
{

using Kestovar::Logger;
using Kestovar::Host::ConfinedFolder;
using Kestovar::Host::FileDescriptor;
namespace fs = std::filesystem;

namespace
{

// The scan takes only files with this extension, so a file renamed to another one drops out of
// replay and pruning.
constexpr const char* kExtension = ".backlog";
// Names tried, one second (or chunk number) after another, before a new
// file gives up.
constexpr int kNameTries = 1000;

// The order of writing in a backlog file's name: "<seconds>" or
// "<seconds>_<chunk>" ("_2" before "_10"); a name of neither form sorts last.
struct WrittenOrder
{
    // While this is false the two numbers stay 0, so two unknown names tie on them and are ordered
    // by path.
    bool known = false;
    unsigned long long seconds = 0;
    unsigned long long chunk = 0;
};

// Nineteen digits at most, since the largest such number, 9999999999999999999, still fits 64
// unsigned bits and `std::stoull` cannot throw on it.
bool allDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

WrittenOrder writtenOrder(const fs::path& file)
{
    const std::string stem = file.stem().string();
    WrittenOrder order;
    // "1700000000_2" gives seconds 1700000000 and chunk 2; "1700000000" alone gets chunk 0. In
    // "1_2_3" the chunk would be "2_3", which is not all digits, so the name stays unknown.
    const size_t underscore = stem.find('_');
    const std::string seconds = stem.substr(0, underscore);
    const std::string chunk = underscore == std::string::npos ? "0" : stem.substr(underscore + 1);
    if (!allDigits(seconds) || !allDigits(chunk))
        return order;
    order.known = true;
    order.seconds = std::stoull(seconds);
    order.chunk = std::stoull(chunk);
    return order;
}

nlohmann::json arrayOf(const std::vector<Parameters>& requests)
{
    nlohmann::json array = nlohmann::json::array();
    for (const Parameters& parameters : requests)
        array.push_back(parameters);
    return array;
}

// "YYYY/MM/DD" of the local date of `seconds`.
std::string dateFolder(double seconds)
{
    // 2 March 2024 gives "2024/03/02": `tm_year` counts from 1900 and `tm_mon` from 0, and the
    // padding keeps the parts at a fixed width.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// Locks the writer's new file through a descriptor of its own, which outlives
// the writer (the lock is taken before the file has its name, so no other
// process can take it in between), and writes `bytes` into it; false, with
// the reason, when either fails.
bool lockAndWrite(Kestovar::Host::AtomicFileWriter& writer, const std::string& bytes, FileDescriptor& lock,
                  struct stat& info, std::string& error)
{
    // A duplicated descriptor shares its open file, and a `flock` belongs to that open file. The
    // lock therefore lasts after the writer closes its own descriptor, until this one is closed
    // too. `info` records the device and inode by which `stillHeld` later knows the file.
    lock = FileDescriptor(::fcntl(writer.descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(lock.get(), &info) != 0 ||
        !writer.write(bytes))
    {
        error = "the new file could not be locked or written";
        return false;
    }
    return true;
}

} // namespace

// Base "1700000000" gives "1700000000.backlog" for chunk 0 and "1700000000_2.backlog" for chunk 2;
// `writtenOrder` reads both forms back.
std::string KVQBacklogManager::fileName(const std::string& base, unsigned chunk)
{
    return chunk == 0 ? base + kExtension : base + "_" + std::to_string(chunk) + kExtension;
}

KVQBacklogManager::KVQBacklogManager(fs::path libraryFolder, std::function<double()> clock)
    : mLibrary(std::move(libraryFolder)), mClock(std::move(clock))
{
}

double KVQBacklogManager::now() const
{
    return mClock ? mClock()
                  : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Works on the text of the paths alone, so the file need not exist. A path outside the backlog
// folder would come out starting with "..".
std::string KVQBacklogManager::relativeOf(const fs::path& file) const
{
    return file.lexically_relative(folder()).generic_string();
}

// A failure is logged only when the folder was to be made; otherwise a folder that is not there
// simply means there is no backlog. Callers have to check `isOpen`.
ConfinedFolder KVQBacklogManager::openFolder(bool create) const
{
    std::string error;
    ConfinedFolder root = ConfinedFolder::open(folder(), error, create);
    if (!root.isOpen() && create)
        Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog directories: %s\n", error.c_str());
    return root;
}

// Writes `bytes` to a new file and returns it already locked, never replacing one that exists.
// `taken` must not be null: it tells the caller whether another name is worth trying or the write
// itself failed. Empty `bytes` skip the loop and end as a logged failure.
std::optional<KVQBacklogManager::HeldFile> KVQBacklogManager::writeNew(const ConfinedFolder& root,
                                                                       const std::string& relative,
                                                                       const std::string& bytes, bool* taken)
{
    *taken = false;
    std::string error = "the requests could not be written";
    // Twice: another process may remove the date folder as it empties
    // between its making and the file's.
    for (int attempt = 0; attempt < 2 && !bytes.empty(); ++attempt)
    {
        // Inside the loop, so that a second attempt makes the date folder again if it has gone.
        std::optional<ConfinedFolder::Place> place = root.place(relative, error, true);
        if (!place)
        {
            Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog directories: %s\n",
                           error.c_str());
            return std::nullopt;
        }
        Kestovar::Host::AtomicFileWriter writer;
        FileDescriptor lock;
        struct stat info = {};
        if (!writer.open(place->folder, place->name, error, 0600) || !lockAndWrite(writer, bytes, lock, info, error))
            continue;
        if (writer.commitAsNew(error, taken))
            return HeldFile{relative, std::move(lock), info.st_dev, info.st_ino};
        // Not an error, hence no log line: the caller moves on to another name.
        if (*taken)
            return std::nullopt;
    }
    Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog file at path: %s (%s)\n",
                   (folder() / relative).c_str(), error.c_str());
    return std::nullopt;
}

// Locks a file that is already on disk. Nothing is returned when it is gone, is not a regular file
// or is locked through another descriptor, and since the lock is not waited for, a busy file costs
// no time.
std::optional<KVQBacklogManager::HeldFile> KVQBacklogManager::holdExisting(const ConfinedFolder& root,
                                                                           const std::string& relative) const
{
    std::string error;
    const std::optional<ConfinedFolder::Place> place = root.place(relative, error);
    if (!place)
        return std::nullopt;
    // Opened without waiting (a pipe at the name cannot stall the thread)
    // and without following a link.
    int fd;
    do
        fd = ::openat(place->folder.descriptor(), place->name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    FileDescriptor lock(fd);
    struct stat info = {};
    struct stat named = {};
    if (!lock.valid() || ::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // Locked, but perhaps only after its holder had put another file at the
    // name and let this one go.
    if (::fstatat(place->folder.descriptor(), place->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != info.st_dev || named.st_ino != info.st_ino)
        return std::nullopt;
    return HeldFile{relative, std::move(lock), info.st_dev, info.st_ino};
}

// The lock belongs to the file and not to its name, so holding it does not prove that the name
// still leads there. Device and inode settle that: while the descriptor is open the inode cannot
// be given to another file.
bool KVQBacklogManager::stillHeld(const ConfinedFolder& root, const HeldFile& file)
{
    const std::optional<struct stat> named = root.status(file.relative);
    return file.lock.valid() && named && named->st_dev == file.device && named->st_ino == file.inode;
}

// Writes the first or only file of a queue and fixes where its other chunks go: `folder` and
// `base` are set on success and left untouched on failure.
std::optional<KVQBacklogManager::HeldFile> KVQBacklogManager::claimFirst(const nlohmann::json& requests, unsigned chunk,
                                                                         std::string& folder, std::string& base)
{
    const double seconds = now();
    const ConfinedFolder root = openFolder(true);
    if (!root.isOpen())
        return std::nullopt;
    const std::string bytes = Assets::writeBinaryPropertyList(requests);
    // Worked out once. If the second tried moves past midnight the file stays in the earlier day's
    // folder, which does no harm to the order, as sorting goes by the seconds in the name.
    const std::string day = dateFolder(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds);
    std::string name = text;
    // A name taken (another session's file of the same second) is never
    // written over: the next second is tried, which keeps the order of
    // writing.
    const bool counted = allDigits(name) && name.size() < 19;
    // Only a name of at most 18 digits is counted on, so that a thousand steps cannot take it past
    // the 19 that `allDigits` accepts. Any other, such as "-5" from a clock set before 1970, gets
    // a single try.
    unsigned long long value = counted ? std::stoull(name) : 0;
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        bool taken = false;
        std::optional<HeldFile> held = writeNew(root, day + "/" + fileName(name, chunk), bytes, &taken);
        if (held)
        {
            folder = day;
            base = name;
            return held;
        }
        // A failure other than a taken name would most likely repeat under the next one, so it
        // ends the search.
        if (!taken || !counted)
            return std::nullopt;
        // With "1700000000" taken, the next name tried is "1700000001".
        name = std::to_string(++value);
    }
    // `this->` is needed because the parameter `folder` hides the method of that name.
    Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog file at path: %s (every name taken)\n",
                   (this->folder() / day / fileName(name, chunk)).c_str());
    return std::nullopt;
}

std::optional<KVQBacklogManager::HeldFile> KVQBacklogManager::claimFile(const nlohmann::json& requests,
                                                                        std::string& folder, std::string& base)
{
    return claimFirst(requests, 0, folder, base);
}

// `chunk` goes in as the first number to try and comes out one past the last one tried. Given 2
// while "_2" is taken, the file becomes "_3" and `chunk` ends at 4, ready for the next call. The
// base is kept, so the chunks of one queue stay together in the order.
std::optional<KVQBacklogManager::HeldFile> KVQBacklogManager::claimChunk(const nlohmann::json& requests,
                                                                         const std::string& folder,
                                                                         const std::string& base, unsigned& chunk)
{
    const ConfinedFolder root = openFolder(true);
    if (!root.isOpen())
        return std::nullopt;
    const std::string bytes = Assets::writeBinaryPropertyList(requests);
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        bool taken = false;
        std::optional<HeldFile> held = writeNew(root, folder + "/" + fileName(base, chunk), bytes, &taken);
        ++chunk;
        if (held)
            return held;
        if (!taken)
            return std::nullopt;
    }
    return std::nullopt;
}

// Replaces the contents by putting a new, already locked file at the old name, so that name never
// leads to half-written or unlocked data. Two failures look different to the caller: a file that
// is no longer ours comes back with its lock reset, while a failed write leaves `file` as it was.
bool KVQBacklogManager::rewriteFile(HeldFile& file, const nlohmann::json& requests)
{
    const ConfinedFolder root = openFolder(false);
    const fs::path path = folder() / file.relative;
    if (!root.isOpen() || !stillHeld(root, file))
    {
        Logger::printf(kAnalyticsChannel, Logger::Error, "backlog file '%s' is no longer this session's\n",
                       path.c_str());
        file.lock.reset();
        return false;
    }
    const std::string bytes = Assets::writeBinaryPropertyList(requests);
    std::string error = "the requests could not be written";
    // Twice: a first failure can be a passing one (a sweep of temporary
    // files by another process's start).
    for (int attempt = 0; attempt < 2 && !bytes.empty(); ++attempt)
    {
        Kestovar::Host::AtomicFileWriter writer;
        FileDescriptor lock;
        struct stat info = {};
        if (!writer.open(root, file.relative, error, 0600) || !lockAndWrite(writer, bytes, lock, info, error))
            continue;
        if (writer.commit(error))
        {
            // The old file, now without a name, is let go with its lock.
            file.lock = std::move(lock);
            // These must follow the new file, or the next `stillHeld` would compare the name with
            // the replaced one and give the file up.
            file.device = info.st_dev;
            file.inode = info.st_ino;
            return true;
        }
    }
    Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog file at path: %s (%s)\n", path.c_str(),
                   error.c_str());
    return false;
}

// `name` is the last part only: the file stays in its date folder. The lock is not affected, since
// it belongs to the open file. A name already in use makes this return false instead of replacing
// the other file.
bool KVQBacklogManager::renameFile(HeldFile& file, const std::string& name)
{
    const ConfinedFolder root = openFolder(false);
    std::string error;
    const std::optional<ConfinedFolder::Place> place = root.isOpen() ? root.place(file.relative, error) : std::nullopt;
    if (!place || !stillHeld(root, file))
        return false;
    if (!Kestovar::Host::renameWithoutReplacing(place->folder.descriptor(), place->name, name))
        return false;
    // Syncs the folder, because the rename is a change to the folder and not to the file.
    place->folder.sync();
    // "2024/03/02/1700000000.backlog" keeps everything up to its last slash and gets the new name
    // after it; `stillHeld` needs this path to be current.
    const size_t slash = file.relative.rfind('/');
    file.relative = (slash == std::string::npos ? std::string() : file.relative.substr(0, slash + 1)) + name;
    return true;
}

// The name is removed while the lock is still held, so no other process can take the file up in
// between; one that opened it earlier finds the name gone in `holdExisting`. If the name is no
// longer ours nothing is deleted, but the lock is let go in either case.
void KVQBacklogManager::removeFile(HeldFile& file)
{
    const ConfinedFolder root = openFolder(false);
    std::string error;
    const std::optional<ConfinedFolder::Place> place = root.isOpen() ? root.place(file.relative, error) : std::nullopt;
    if (place && stillHeld(root, file))
    {
        ::unlinkat(place->folder.descriptor(), place->name.c_str(), 0);
        removeEmptiedFolders(root, file.relative);
    }
    file.lock.reset();
}

void KVQBacklogManager::removeEmptiedFolders(const ConfinedFolder& root, const std::string& relative) const
{
    // Day, month and year, each while it is empty (a folder that is not
    // refuses to go); never "analytics" itself.
    std::vector<std::string> parts;
    // Splits at the slashes. `<=` and the `std::min` let the last part through: without a further
    // slash it reaches to the end, and `start` then passes the size.
    for (size_t start = 0; start <= relative.size();)
    {
        const size_t slash = std::min(relative.find('/', start), relative.size());
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }
    // For "2024/03/02/x.backlog" the levels run 3, 2, 1: "02" is removed from "2024/03", "03" from
    // "2024", and "2024" from the backlog folder. A file lying directly in that folder starts at
    // level 0 and removes nothing.
    for (size_t level = parts.size() - 1; level > 0 && parts.size() - level <= 3; --level)
    {
        std::string holder;
        for (size_t i = 0; i + 1 < level; ++i)
            holder += (i ? "/" : "") + parts[i];
        std::string error;
        const ConfinedFolder above = root.folder(holder, error);
        // `AT_REMOVEDIR` fails on a folder with anything in it. The folders above then hold that
        // one, so there is no point in going on.
        if (!above.isOpen() || ::unlinkat(above.descriptor(), parts[level - 1].c_str(), AT_REMOVEDIR) != 0)
            return;
    }
}

// Returns false if any part could not be written, but the parts that were stay on disk, and
// `written` gets just those. An empty queue is a success that leaves no file.
bool KVQBacklogManager::saveQueueToBacklog(const std::vector<Parameters>& requests, std::vector<fs::path>* written)
{
    if (requests.empty())
        return true;
    // 0 stands for one file with a plain name; otherwise the division rounds up. With a limit of
    // 100, 250 requests would give (250 + 99) / 100 = 3 files.
    const size_t chunks =
        requests.size() <= kRequestsPerFile ? 0 : (requests.size() + kRequestsPerFile - 1) / kRequestsPerFile;
    const auto part = [&](size_t chunk) {
        // Parts count from 0 while chunk names count from 1, hence the `chunk - 1` below. In the
        // same example part 2 would run from 200 to 250, cut short by the `std::min`.
        const size_t start = chunk * kRequestsPerFile;
        const size_t end = std::min(requests.size(), start + kRequestsPerFile);
        return arrayOf(std::vector<Parameters>(requests.begin() + static_cast<std::ptrdiff_t>(start),
                                               requests.begin() + static_cast<std::ptrdiff_t>(end)));
    };
    std::string day;
    std::string base;
    bool ok = true;
    {
        // Held while they are written; another session's replay takes them
        // once they are all there.
        std::vector<HeldFile> files;
        std::optional<HeldFile> first =
            chunks == 0 ? claimFirst(arrayOf(requests), 0, day, base) : claimFirst(part(0), 1, day, base);
        // Without the first file there is no `day` and `base` for the others, so nothing more is
        // tried.
        if (!first)
            return false;
        files.push_back(std::move(*first));
        for (unsigned chunk = 2; chunk <= chunks; ++chunk)
        {
            // A copy, as `claimChunk` raises it. If "_2" was taken and the part went to "_3", the
            // next round starts at 3, finds that taken as well and moves on to "_4", so the order
            // holds.
            unsigned next = chunk;
            std::optional<HeldFile> held = claimChunk(part(chunk - 1), day, base, next);
            if (held)
                files.push_back(std::move(*held));
            else
                ok = false;
        }
        if (written)
            for (const HeldFile& file : files)
                written->push_back(folder() / file.relative);
    }
    // Has to come after the block that held the files: `holdExisting` opens a file anew, and a
    // lock still held by this very process would make it pass these over.
    prune();
    return ok;
}

// Writes to exactly the path given, which must lie below the backlog folder. No lock is taken and
// nothing is pruned, so the file is not held afterwards.
bool KVQBacklogManager::saveQueue(const std::vector<Parameters>& requests, const fs::path& file)
{
    const std::string relative = relativeOf(file);
    const std::string bytes = Assets::writeBinaryPropertyList(arrayOf(requests));
    const ConfinedFolder root = openFolder(true);
    std::string error = "not a name below '" + folder().string() + "'";
    if (bytes.empty() || !root.isOpen() ||
        !Kestovar::Host::writeFileAtomically(root, relative, bytes, error, 0600, true))
    {
        Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog file at path: %s (%s)\n",
                       file.c_str(), error.c_str());
        return false;
    }
    return true;
}

// A snapshot of the folder, files held by this or another process included; callers sort those
// out. Links are passed over, because `symlink_status` looks at the link itself.
std::vector<fs::path> KVQBacklogManager::backlogFiles() const
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder(), ec))
        return files;
    // An error ends the walk without throwing, and the files found so far are still returned.
    for (fs::recursive_directory_iterator it(folder(), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::regular && it->path().extension() == kExtension)
            files.push_back(it->path());
    // Numbers are compared as numbers, since by text "_10" would come before "_2". Seconds decide
    // before the folder does, and the path settles equal ones, so the result does not depend on
    // the order of the walk.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const WrittenOrder x = writtenOrder(a), y = writtenOrder(b);
        if (x.known != y.known)
            return x.known;
        if (x.seconds != y.seconds)
            return x.seconds < y.seconds;
        if (x.chunk != y.chunk)
            return x.chunk < y.chunk;
        return a < b;
    });
    return files;
}

// One item that is not a dictionary rejects the whole file, whereas an empty list is valid and
// gives no requests. The caller tells the two apart.
std::optional<std::vector<Parameters>> KVQBacklogManager::readBacklog(std::string_view bytes)
{
    std::optional<nlohmann::json> list = Assets::readPropertyList(bytes);
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<Parameters> requests;
    for (const nlohmann::json& item : *list)
    {
        if (!item.is_object())
            return std::nullopt;
        Parameters parameters = Parameters::object();
        // A value that is neither a number nor text a property list can hold is dropped by itself;
        // the rest of its request is kept.
        for (const auto& [key, value] : item.items())
            if ((value.is_string() && Assets::isPropertyListText(value.get_ref<const std::string&>())) ||
                value.is_number())
                parameters[key] = value;
        requests.push_back(std::move(parameters));
    }
    return requests;
}

// Gives back the next file that can be locked and has requests in it. The lock goes to the caller
// and the file stays on disk, so the caller has to remove it once its requests are dealt with.
std::optional<KVQBacklogManager::BacklogFile>
KVQBacklogManager::restoreQueueFromBacklog(const std::function<bool(const std::string& relative)>& isHeld)
{
    const ConfinedFolder root = openFolder(false);
    if (!root.isOpen())
        return std::nullopt;
    const auto held = [&](const std::string& relative) { return isHeld && isHeld(relative); };
    bool scanned = false;
    for (;;)
    {
        // The list lasts over several calls: after a scan that finds three files, the next two
        // calls go on at index 1 and 2 without reading the folder. At most one scan a call also
        // bounds the loop, which would otherwise never end while all the files are locked
        // elsewhere.
        if (mBacklogFilePaths.empty() || mBacklogFilePathsIdx >= static_cast<int>(mBacklogFilePaths.size()))
        {
            // Once a call: files passed over now wait for the next.
            if (scanned)
                return std::nullopt;
            scanned = true;
            mBacklogFilePathsIdx = 0;
            mBacklogFilePaths.clear();
            for (const fs::path& file : backlogFiles())
                if (!held(relativeOf(file)))
                    mBacklogFilePaths.push_back(relativeOf(file));
            if (mBacklogFilePaths.empty())
                return std::nullopt;
        }
        const std::string relative = mBacklogFilePaths[static_cast<size_t>(mBacklogFilePathsIdx)];
        // Moved on before the file is looked at, so one that is skipped or deleted is not met
        // again in this list.
        ++mBacklogFilePathsIdx;
        // Gone since the scan, or another process's.
        std::optional<HeldFile> file = held(relative) ? std::nullopt : holdExisting(root, relative);
        if (!file)
            continue;
        // No file of ours is larger than the whole backlog may be.
        Kestovar::Host::ReadOptions options;
        options.followLinks = false;
        options.maxBytes = mMaxBytes;
        std::string bytes;
        std::string error;
        std::optional<std::vector<Parameters>> requests;
        if (Kestovar::Host::readWholeFile(folder() / relative, bytes, &error, options))
            requests = readBacklog(bytes);
        else if (error.empty())
            error = "unreadable";
        // An empty list falls through to the removal without a warning. A file that cannot be read
        // or decoded is logged and removed as well, and the loop goes on to the next one.
        if (requests && !requests->empty())
            return BacklogFile{std::move(*file), std::move(*requests)};
        if (!requests)
            Logger::printf(kAnalyticsChannel, Logger::Warn, "backlog file '%s' could not be read (%s); deleted\n",
                           (folder() / relative).c_str(), error.empty() ? "not a backlog" : error.c_str());
        removeFile(*file);
    }
}

// Drops files from the oldest on until both the number and the total size are within their limits.
// `dropHeld` is asked first: true means the file's holder has dealt with it and it is only counted
// off here. Files locked elsewhere stay, so the backlog can end above its limits.
void KVQBacklogManager::prune(const std::function<bool(const std::string& relative)>& dropHeld)
{
    struct Entry
    {
        fs::path path;
        uintmax_t size = 0;
    };
    std::vector<Entry> entries;
    uintmax_t total = 0;
    std::error_code ec;
    for (const fs::path& file : backlogFiles())
    {
        const uintmax_t size = fs::file_size(file, ec);
        // A file whose size cannot be read counts as 0 bytes but still as a file.
        entries.push_back({file, ec ? 0 : size});
        total += ec ? 0 : size;
    }
    if (entries.size() <= mMaxFiles && total <= mMaxBytes)
        return;
    const ConfinedFolder root = openFolder(false);
    // Names start with the seconds of their writing: the first are the oldest.
    size_t count = entries.size();
    for (const Entry& entry : entries)
    {
        // Checked before each file, so no more are dropped than the limits demand.
        if (count <= mMaxFiles && total <= mMaxBytes)
            break;
        const std::string relative = relativeOf(entry.path);
        if (!dropHeld || !dropHeld(relative))
        {
            std::optional<HeldFile> file = holdExisting(root, relative);
            if (!file)
                continue; // another process's: it stays
            removeFile(*file);
        }
        Logger::printf(kAnalyticsChannel, Logger::Warn, "backlog full: dropped the oldest file '%s'\n",
                       entry.path.c_str());
        // Reached only for dropped files. One that was passed over still counts, so a newer file
        // is dropped in its place.
        --count;
        total -= entry.size;
    }
}

} // namespace Ondrel::Analytics
