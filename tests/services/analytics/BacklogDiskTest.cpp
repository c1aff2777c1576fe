// The analytics backlog's disk work as the C library sees it: this program
// puts its own fsync, folder making, folder listing, renames and removals in
// front of the C library's (they count each call by the thread that makes it,
// then pass it on), so a test sees every disk wait of the main thread,
// whatever code makes it, can hold the writing thread at its flush, and can
// look at the backlog just before each change to it, as a kill at that moment
// would leave it.

#include "AnalyticsTestOptions.h"
#include "AnalyticsTestServer.h"
#include "analytics/KVQAnalytics.h"
#include "analytics/KVQBacklogManager.h"
#include "analytics/KVQJSON.h"
#include "analytics/KVQPersistentAnalyticsConnection.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace DiskTrace
{

enum Kind
{
    Flush,
    Folder,
    Listing,
    Change,
    kKinds
};

// Calls made by this thread, and by every thread.
thread_local int tCalls[kKinds] = {};
std::atomic<int> gCalls[kKinds] = {};
// Set while the test itself looks at the disk, and inside the hook.
thread_local bool tQuiet = false;

std::mutex gMutex;
std::condition_variable gOpened;
// While set, a flush by a thread other than the holding one waits.
bool gHoldFlushes = false;
std::thread::id gHolder;
// Runs before each change (a rename or a removal), except the test's own.
std::function<void()> gBeforeChange;

void note(Kind kind)
{
    if (tQuiet)
        return;
    ++tCalls[kind];
    ++gCalls[kind];
    if (kind == Change)
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(gMutex);
            hook = gBeforeChange;
        }
        if (hook)
        {
            tQuiet = true;
            hook();
            tQuiet = false;
        }
    }
}

void flush()
{
    note(Flush);
    if (tQuiet)
        return;
    std::unique_lock lock(gMutex);
    gOpened.wait(lock, [] { return !gHoldFlushes || std::this_thread::get_id() == gHolder; });
}

// The test's own look at the disk: not counted.
struct Quiet
{
    Quiet() { tQuiet = true; }
    ~Quiet() { tQuiet = false; }
};

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace DiskTrace

extern "C"
{

    int fsync(int fd)
    {
        static const auto next = DiskTrace::real<int (*)(int)>("fsync");
        DiskTrace::flush();
        return next(fd);
    }

    int fdatasync(int fd)
    {
        static const auto next = DiskTrace::real<int (*)(int)>("fdatasync");
        DiskTrace::flush();
        return next(fd);
    }

    int mkdir(const char* path, mode_t mode) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(const char*, mode_t)>("mkdir");
        DiskTrace::note(DiskTrace::Folder);
        return next(path, mode);
    }

    int mkdirat(int folder, const char* path, mode_t mode) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(int, const char*, mode_t)>("mkdirat");
        DiskTrace::note(DiskTrace::Folder);
        return next(folder, path, mode);
    }

    DIR* opendir(const char* path)
    {
        static const auto next = DiskTrace::real<DIR* (*)(const char*)>("opendir");
        DiskTrace::note(DiskTrace::Listing);
        return next(path);
    }

    DIR* fdopendir(int fd)
    {
        static const auto next = DiskTrace::real<DIR* (*)(int)>("fdopendir");
        DiskTrace::note(DiskTrace::Listing);
        return next(fd);
    }

    int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(int, const char*, int, const char*)>("renameat");
        DiskTrace::note(DiskTrace::Change);
        return next(fromFolder, from, toFolder, to);
    }

    int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
        DiskTrace::note(DiskTrace::Change);
        return next(fromFolder, from, toFolder, to, flags);
    }

    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(int, const char*, int, const char*, int)>("linkat");
        DiskTrace::note(DiskTrace::Change);
        return next(fromFolder, from, toFolder, to, flags);
    }

    int unlinkat(int folder, const char* path, int flags) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(int, const char*, int)>("unlinkat");
        DiskTrace::note(DiskTrace::Change);
        return next(folder, path, flags);
    }

    int rename(const char* from, const char* to) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(const char*, const char*)>("rename");
        DiskTrace::note(DiskTrace::Change);
        return next(from, to);
    }

    int unlink(const char* path) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(const char*)>("unlink");
        DiskTrace::note(DiskTrace::Change);
        return next(path);
    }

    int rmdir(const char* path) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(const char*)>("rmdir");
        DiskTrace::note(DiskTrace::Change);
        return next(path);
    }

    int remove(const char* path) noexcept
    {
        static const auto next = DiskTrace::real<int (*)(const char*)>("remove");
        DiskTrace::note(DiskTrace::Change);
        return next(path);
    }

} // extern "C"

namespace
{

using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;
namespace fs = std::filesystem;

std::string diskFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A request as the tests name it: "method" and "data".
std::string diskLabel(const Fields& fields)
{
    const auto data = fields.find("data");
    return fields.at("method") + (data == fields.end() ? "" : " " + data->second);
}

std::string tap(int n)
{
    return "tap " + KVQJSON::JSONStringFromDictionary({{"n", std::to_string(n)}});
}

class AnalyticsDisk : public ::testing::Test
{
protected:
    ~AnalyticsDisk() override
    {
        {
            std::lock_guard lock(DiskTrace::gMutex);
            DiskTrace::gHoldFlushes = false;
            DiskTrace::gBeforeChange = nullptr;
        }
        DiskTrace::gOpened.notify_all();
        KVQAnalytics::shutdown();
    }

    KVQAnalytics& facade()
    {
        KVQAnalyticsOptions options = testServiceOptions(mService.url(), mLibrary.path());
        options.backend.clock = [this] { return mNow; };
        mAnalytics = &KVQAnalytics::initWithURL(mTransport, options);
        return *mAnalytics;
    }

    bool idle() const { return mTransport.fetchesInProgress() == 0 && !mAnalytics->connection()->sending(); }

    // The requests the backlog files hold, file after file; a file that
    // cannot be read shows as such.
    std::vector<std::string> stored() const
    {
        DiskTrace::Quiet quiet;
        std::vector<std::string> labels;
        for (const fs::path& file : KVQBacklogManager(mLibrary.path()).backlogFiles())
        {
            const auto requests = KVQBacklogManager::readBacklog(diskFile(file));
            if (!requests)
                labels.push_back("unreadable " + file.filename().string());
            for (const Parameters& parameters : requests ? *requests : std::vector<Parameters>())
            {
                Fields fields;
                for (const auto& [key, value] : parameters.items())
                    fields[key] = KVQBackendConnection::valueText(value);
                labels.push_back(diskLabel(fields));
            }
        }
        return labels;
    }

    // The requests of this session the service received, and those it took.
    std::vector<std::string> received(bool accepted) const
    {
        std::vector<std::string> labels;
        for (const ReceivedRequest& request : mService.requests())
            if ((request.accepted || !accepted) && request.fields.at("session_hash") == mSession)
                labels.push_back(diskLabel(request.fields));
        return labels;
    }

    // Started, with the start delivered and nothing left on disk.
    KVQAnalytics& started()
    {
        KVQAnalytics& analytics = facade();
        mSession = analytics.connection()->sessionID();
        analytics.logAppStart();
        EXPECT_TRUE(pumpUntil(mQueue, [&] {
            DiskTrace::Quiet quiet;
            return received(true).size() == 1 && idle() && stored().empty();
        }));
        return analytics;
    }

    Kestovar::Testing::TempFolder mLibrary;
    AnalyticsService mService{"secret"};
    Kestovar::Host::MainThreadQueue mQueue;
    KVQConnectionQueueManager mTransport{TransportSettings{&mQueue, mService.caFile(), 10, [] { return 2; }}};
    double mNow = 1360843200.0;
    KVQAnalytics* mAnalytics = nullptr;
    std::string mSession;
};

// The frames of play that make requests (and take their answers in) flush,
// make and list no folder on the main thread: the backlog's thread does.
TEST_F(AnalyticsDisk, AFrameThatMakesARequestWaitsForNoDiskOnTheMainThread)
{
    KVQAnalytics& analytics = started();
    const int mainBefore[] = {DiskTrace::tCalls[DiskTrace::Flush], DiskTrace::tCalls[DiskTrace::Folder],
                              DiskTrace::tCalls[DiskTrace::Listing], DiskTrace::tCalls[DiskTrace::Change]};
    const int flushesBefore = DiskTrace::gCalls[DiskTrace::Flush];
    std::vector<std::string> made = {"app_start"};
    for (int n = 1; n <= 5; ++n)
    {
        // A frame: the request is made during its update, and the frame ends.
        mNow += 1;
        analytics.logAnalyticsEvent("tap", {{"n", std::to_string(n)}});
        analytics.frameEnded();
        made.push_back(tap(n));
        // The frames that follow take its answer in.
        ASSERT_TRUE(pumpUntil(mQueue, [&] {
            DiskTrace::Quiet quiet;
            return received(true).size() == made.size() && idle() && stored().empty();
        }));
    }
    EXPECT_EQ(received(true), made);
    const char* kinds[] = {"flushes", "folders made", "folder listings", "renames and removals"};
    for (int kind = 0; kind < DiskTrace::kKinds; ++kind)
        EXPECT_EQ(DiskTrace::tCalls[kind] - mainBefore[kind], 0) << kinds[kind] << " on the main thread";
    // Written (and flushed) all the same, elsewhere.
    EXPECT_GE(DiskTrace::gCalls[DiskTrace::Flush] - flushesBefore, 5);
}

// A request goes out only once its write is done: while the backlog's thread
// is held at its flush, the frames go on and nothing reaches the service.
TEST_F(AnalyticsDisk, ARequestGoesOutOnceItsWriteIsDone)
{
    KVQAnalytics& analytics = started();
    {
        std::lock_guard lock(DiskTrace::gMutex);
        DiskTrace::gHoldFlushes = true;
        DiskTrace::gHolder = std::this_thread::get_id();
    }
    mNow += 1;
    analytics.logAnalyticsEvent("tap", {{"n", "1"}});
    analytics.frameEnded();
    pumpFor(mQueue, std::chrono::milliseconds(300));
    EXPECT_EQ(received(false), std::vector<std::string>{"app_start"});
    EXPECT_TRUE(stored().empty());
    {
        std::lock_guard lock(DiskTrace::gMutex);
        DiskTrace::gHoldFlushes = false;
    }
    DiskTrace::gOpened.notify_all();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return received(true).size() == 2 && idle(); }));
    EXPECT_EQ(received(true), (std::vector<std::string>{"app_start", tap(1)}));
}

// 626 requests wait on disk (a file of 625, "_1", and one of 1, "_2"), then
// go out one at a time as their answers come. Just before every change to
// the backlog (what a kill at that moment leaves), no request is in two
// files, every request sent and not yet taken is there, and of those the
// service took at most one (the one whose answer is being taken in) is.
TEST_F(AnalyticsDisk, AKillAtAnyChangeToAFullBacklogBringsNoRequestBackTwice)
{
    KVQAnalytics& analytics = started();
    analytics.setCanUseNetwork(false);
    std::vector<std::string> made;
    for (int n = 0; n < 626; ++n)
    {
        analytics.logAnalyticsEvent("tap", {{"n", std::to_string(n)}});
        made.push_back(tap(n));
    }
    int checks = 0;
    std::vector<std::string> problems;
    const auto check = [&] {
        std::vector<std::string> onDisk = stored();
        std::multiset<std::string> disk(onDisk.begin(), onDisk.end());
        std::set<std::string> taken;
        for (const std::string& request : received(true))
            taken.insert(request);
        std::set<std::string> twice;
        for (const std::string& request : disk)
            if (disk.count(request) > 1)
                twice.insert(request);
        size_t takenOnDisk = 0;
        for (const std::string& request : std::set<std::string>(disk.begin(), disk.end()))
            takenOnDisk += taken.count(request);
        size_t lost = 0;
        for (const std::string& request : received(false))
            lost += !taken.count(request) && !disk.count(request);
        ++checks;
        if (!twice.empty() || takenOnDisk > 1 || lost > 0)
            problems.push_back("change " + std::to_string(checks) + ": " + std::to_string(twice.size()) +
                               " in two files, " + std::to_string(takenOnDisk) + " taken and still there, " +
                               std::to_string(lost) + " lost");
    };
    {
        std::lock_guard lock(DiskTrace::gMutex);
        DiskTrace::gBeforeChange = check;
    }
    analytics.frameEnded();
    ASSERT_TRUE(pumpUntil(mQueue, [&] {
        DiskTrace::Quiet quiet;
        return KVQBacklogManager(mLibrary.path()).backlogFiles().size() == 2 && idle();
    }));
    {
        DiskTrace::Quiet quiet;
        std::vector<std::string> names;
        for (const fs::path& file : KVQBacklogManager(mLibrary.path()).backlogFiles())
            names.push_back(file.filename().string());
        EXPECT_EQ(names, (std::vector<std::string>{"1360843200_1.backlog", "1360843200_2.backlog"}));
    }
    EXPECT_EQ(stored(), made);

    // Three go out; the fourth is held, and the process killed.
    mService.hold([&](const Fields& fields) { return diskLabel(fields) == made[3]; });
    analytics.setCanUseNetwork(true);
    analytics.flushAnalyticsQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.held() == 1; }));
    {
        std::lock_guard lock(DiskTrace::gMutex);
        DiskTrace::gBeforeChange = nullptr;
    }
    KVQAnalytics::shutdown();
    mAnalytics = nullptr;
    mService.setHttpStatus(500);
    mService.release();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mTransport.fetchesInProgress() == 0; }));
    EXPECT_EQ(stored(), std::vector<std::string>(made.begin() + 3, made.end()));
    EXPECT_GE(checks, 6);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
