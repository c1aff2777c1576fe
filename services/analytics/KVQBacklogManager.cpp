#include "KVQBacklogManager.h"

#include "AnalyticsCommon.h"
#include "AtomicFile.h"
#include "assets/PropertyList.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Ondrel::Analytics
{

using Kestovar::Logger;
namespace fs = std::filesystem;

namespace
{

constexpr const char* kExtension = ".backlog";

// The order of writing in a backlog file's name: "<seconds>" or
// "<seconds>_<chunk>" ("_2" before "_10"); a name of neither form sorts last.
struct WrittenOrder
{
    bool known = false;
    unsigned long long seconds = 0;
    unsigned long long chunk = 0;
};

WrittenOrder writtenOrder(const fs::path& file)
{
    const std::string stem = file.stem().string();
    WrittenOrder order;
    const size_t underscore = stem.find('_');
    const std::string seconds = stem.substr(0, underscore);
    const std::string chunk = underscore == std::string::npos ? "0" : stem.substr(underscore + 1);
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(seconds) || !digits(chunk))
        return order;
    order.known = true;
    order.seconds = std::stoull(seconds);
    order.chunk = std::stoull(chunk);
    return order;
}

} // namespace

KVQBacklogManager::KVQBacklogManager(fs::path libraryFolder, std::function<double()> clock)
    : mLibrary(std::move(libraryFolder)), mClock(std::move(clock))
{
}

bool KVQBacklogManager::saveQueueToBacklog(const std::vector<Parameters>& requests, std::vector<fs::path>* written)
{
    if (requests.empty())
        return true;
    const double now =
        mClock ? mClock() : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char year[16], month[16], day[16];
    std::snprintf(year, sizeof year, "%04d", local.tm_year + 1900);
    std::snprintf(month, sizeof month, "%02d", local.tm_mon + 1);
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    const fs::path dayFolder = folder() / year / month / day;
    std::error_code ec;
    fs::create_directories(dayFolder, ec);
    if (ec || !fs::is_directory(dayFolder))
    {
        Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog directories: %s\n",
                       ec ? ec.message().c_str() : "not a folder");
        return false;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", now);
    // A name that a file this process did not write already has (another
    // session's, not replayed yet) is never written over: the next second
    // free for every chunk is taken, which keeps the order of writing.
    const size_t chunks =
        requests.size() <= kRequestsPerFile ? 0 : (requests.size() + kRequestsPerFile - 1) / kRequestsPerFile;
    const auto fileName = [&](const std::string& base, size_t chunk) {
        return dayFolder / (chunk == 0 ? base + kExtension : base + "_" + std::to_string(chunk) + kExtension);
    };
    const auto taken = [&](const std::string& base) {
        for (size_t chunk = chunks == 0 ? 0 : 1; chunk <= chunks; ++chunk)
        {
            const fs::path file = fileName(base, chunk);
            std::error_code status;
            if (!mWrittenHere.count(file) && fs::symlink_status(file, status).type() == fs::file_type::regular)
                return true;
        }
        return false;
    };
    std::string base = text;
    if (base.find_first_not_of("0123456789") == std::string::npos && base.size() < 19)
        for (unsigned long long later = std::stoull(base), tries = 0; taken(base) && tries < 1000; ++tries)
            base = std::to_string(++later);
    bool ok = true;
    const auto write = [&](const std::vector<Parameters>& part, const fs::path& file) {
        if (!saveQueue(part, file))
        {
            ok = false;
            return;
        }
        mWrittenHere.insert(file);
        if (written)
            written->push_back(file);
    };
    if (chunks == 0)
        write(requests, fileName(base, 0));
    else
    {
        size_t chunk = 1;
        for (size_t start = 0; start < requests.size(); start += kRequestsPerFile, ++chunk)
        {
            const size_t end = std::min(requests.size(), start + kRequestsPerFile);
            const std::vector<Parameters> part(requests.begin() + static_cast<std::ptrdiff_t>(start),
                                               requests.begin() + static_cast<std::ptrdiff_t>(end));
            write(part, fileName(base, chunk));
        }
    }
    prune();
    return ok;
}

bool KVQBacklogManager::saveQueue(const std::vector<Parameters>& requests, const fs::path& file)
{
    nlohmann::json array = nlohmann::json::array();
    for (const Parameters& parameters : requests)
        array.push_back(parameters);
    const std::string bytes = Assets::writeBinaryPropertyList(array);
    std::string error;
    if (bytes.empty() || !Kestovar::Host::writeFileAtomically(file, bytes, error, 0600))
    {
        Logger::printf(kAnalyticsChannel, Logger::Error, "Could not create backlog file at path: %s\n", file.c_str());
        return false;
    }
    return true;
}

std::vector<fs::path> KVQBacklogManager::backlogFiles() const
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder(), ec))
        return files;
    for (fs::recursive_directory_iterator it(folder(), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == kExtension)
            files.push_back(it->path());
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
        for (const auto& [key, value] : item.items())
            if ((value.is_string() && Assets::isPropertyListText(value.get_ref<const std::string&>())) ||
                value.is_number())
                parameters[key] = value;
        requests.push_back(std::move(parameters));
    }
    return requests;
}

std::optional<KVQBacklogManager::BacklogFile> KVQBacklogManager::restoreQueueFromBacklog()
{
    for (;;)
    {
        if (mBacklogFilePaths.empty() || mBacklogFilePathsIdx >= static_cast<int>(mBacklogFilePaths.size()))
        {
            mBacklogFilePathsIdx = 0;
            mBacklogFilePaths.clear();
            for (fs::path& file : backlogFiles())
                if (!mHandedOut.count(file) && !mWrittenHere.count(file))
                    mBacklogFilePaths.push_back(std::move(file));
            if (mBacklogFilePaths.empty())
                return std::nullopt;
        }
        const fs::path file = mBacklogFilePaths[static_cast<size_t>(mBacklogFilePathsIdx)];
        ++mBacklogFilePathsIdx;
        std::error_code ec;
        // Gone since the scan (pruned), or handed out since: the next one.
        if (mHandedOut.count(file) || !fs::is_regular_file(file, ec))
            continue;
        // No file of ours is larger than the whole backlog may be.
        std::string bytes;
        std::optional<std::vector<Parameters>> requests;
        const uintmax_t size = fs::file_size(file, ec);
        if (!ec && size <= mMaxBytes && Kestovar::Host::readWholeFile(file, bytes))
            requests = readBacklog(bytes);
        if (!requests)
        {
            Logger::printf(kAnalyticsChannel, Logger::Warn, "backlog file '%s' could not be read; deleted\n",
                           file.c_str());
            removeBacklogFile(file);
            return BacklogFile{file, {}};
        }
        mHandedOut.insert(file);
        return BacklogFile{file, std::move(*requests)};
    }
}

void KVQBacklogManager::finishBacklogFile(const fs::path& file)
{
    removeBacklogFile(file);
}

bool KVQBacklogManager::rewriteBacklogFile(const fs::path& file, const std::vector<Parameters>& requests)
{
    if (requests.empty())
    {
        removeBacklogFile(file);
        return true;
    }
    return saveQueue(requests, file);
}

void KVQBacklogManager::removeBacklogFile(const fs::path& file)
{
    std::error_code ec;
    fs::remove(file, ec);
    removeEmptiedFolders(file);
    mHandedOut.erase(file);
}

void KVQBacklogManager::removeEmptiedFolders(const fs::path& file)
{
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder(), ec);
    fs::path current = file.parent_path();
    for (int level = 0; level < 3; ++level)
    {
        if (fs::weakly_canonical(current, ec) == root || !fs::is_directory(current, ec) || !fs::is_empty(current, ec))
            return;
        fs::remove(current, ec);
        current = current.parent_path();
    }
}

void KVQBacklogManager::prune()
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
        entries.push_back({file, ec ? 0 : size});
        total += ec ? 0 : size;
    }
    // Names start with the seconds of their writing: the first are the oldest.
    size_t count = entries.size();
    for (const Entry& entry : entries)
    {
        if (count <= mMaxFiles && total <= mMaxBytes)
            break;
        removeBacklogFile(entry.path);
        Logger::printf(kAnalyticsChannel, Logger::Warn, "backlog full: dropped the oldest file '%s'\n",
                       entry.path.c_str());
        --count;
        total -= entry.size;
    }
}

} // namespace Ondrel::Analytics
