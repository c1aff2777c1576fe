// The persistent queue, its backlog files and the facade, against a local
// analytics service: success empties the queue and refusals keep it (for a
// while), same-second duplicates, backlog files of 625 requests, a session
// whose service is down leaving backlog files that a later session replays
// file by file, requests on disk from the frame they are made in, a failed
// request going again before any later one, kills and quits while the
// service holds its answers, and the facade's switches.

#include "AnalyticsTestOptions.h"
#include "AnalyticsTestServer.h"
#include "analytics/KVQAnalytics.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQBacklogManager.h"
#include "analytics/KVQJSON.h"
#include "analytics/KVQPersistentAnalyticsConnection.h"
#include "analytics/KVQUserDefaults.h"
#include "assets/PropertyList.h"

#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace
{

using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// 2013-02-14, mid-day in every time zone's date.
constexpr double kStart = 1360843200.0;

// "YYYY/MM/DD" of the local date.
fs::path localDate(double seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AnalyticsQueue : public ::testing::Test
{
protected:
    ~AnalyticsQueue() override { shutdown(); }

    KVQAnalytics& facade(const std::string& url)
    {
        KVQAnalyticsOptions options = testServiceOptions(url, mLibrary.path());
        options.useNotifications = true;
        options.backend.identity.bundleId = "org.example.ondrel";
        options.backend.clock = [this] { return mNow; };
        options.pushRegistrationURL = mPush.url();
        options.languageCode = "de";
        options.quitWaitSeconds = mQuitWait;
        KVQAnalytics& analytics = KVQAnalytics::initWithURL(mTransport, options);
        analytics.connection()->setFlushDelay(0.05);
        mAnalytics = &analytics;
        return analytics;
    }

    // A new process: the facade goes, a new one comes.
    KVQAnalytics& restart(const std::string& url)
    {
        shutdown();
        return facade(url);
    }

    static std::string downUrl() { return "https://127.0.0.1:1/kelvo/bi/v1"; }

    std::vector<fs::path> backlogFiles() const { return KVQBacklogManager(mLibrary.path()).backlogFiles(); }

    // A request as the tests name it: its method, and its "data" when it has one.
    static std::string label(const Fields& fields)
    {
        const auto data = fields.find("data");
        return fields.at("method") + (data == fields.end() ? "" : " " + data->second);
    }

    // Every request the backlog files hold, file after file in the order
    // they are replayed.
    std::vector<std::string> stored() const
    {
        std::vector<std::string> labels;
        for (const fs::path& file : backlogFiles())
        {
            const auto requests = KVQBacklogManager::readBacklog(readFile(file));
            if (!requests)
                return {"unreadable " + file.string()};
            for (const Parameters& parameters : *requests)
            {
                Fields fields;
                for (const auto& [key, value] : parameters.items())
                    fields[key] = KVQBackendConnection::valueText(value);
                labels.push_back(label(fields));
            }
        }
        return labels;
    }

    // The requests of one session the service answered with success, in
    // the order they arrived.
    std::vector<std::string> delivered(const std::string& session) const
    {
        std::vector<std::string> labels;
        for (const ReceivedRequest& request : mService.requests())
            if (request.accepted && request.fields.at("session_hash") == session)
                labels.push_back(label(request.fields));
        return labels;
    }

    // Nothing on its way: no exchange running, and no request of the facade
    // waiting for the disk to go out or being read for a replay.
    bool idle() const
    {
        KVQAnalytics* analytics = mAnalytics;
        return mTransport.fetchesInProgress() == 0 && (!analytics || !analytics->connection()->sending());
    }

    // No backlog left, and no process to write one.
    void clearBacklog()
    {
        shutdown();
        fs::remove_all(fs::path(mLibrary.path()) / "analytics");
    }

    void shutdown()
    {
        mAnalytics = nullptr;
        KVQAnalytics::shutdown();
    }

    // The process ends without quitting (a kill): the facade goes, and the
    // answers it was waiting for fail once it is gone.
    void kill()
    {
        shutdown();
        mService.setHttpStatus(500);
        mService.release();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return mTransport.fetchesInProgress() == 0; }));
        mService.setHttpStatus(200);
    }

    static std::vector<std::string> methods(const std::vector<KVQPersistentAnalyticsConnection::Response>& queue)
    {
        std::vector<std::string> names;
        for (const auto& response : queue)
            names.push_back(response->params().value("method", ""));
        return names;
    }

    Kestovar::Testing::TempFolder mLibrary;
    AnalyticsService mService{"secret"};
    AnalyticsService mPush{"push-secret", true, "/misc/notifications/save_notification"};
    // Both services' certificates in one file.
    Kestovar::Testing::TempFolder mCertificates;
    std::string mCaBundle = mCertificates.write("ca.pem", readFile(mService.caFile()) + readFile(mPush.caFile()));
    Kestovar::Host::MainThreadQueue mQueue;
    KVQConnectionQueueManager mTransport{TransportSettings{&mQueue, mCaBundle, 10, [] { return 2; }}};
    double mNow = kStart;
    double mQuitWait = 5.0;
    KVQAnalytics* mAnalytics = nullptr;
};

TEST_F(AnalyticsQueue, SuccessEmptiesTheQueueRefusalsKeepItUntilTheLimit)
{
    KVQAnalytics& analytics = facade(mService.url());
    auto connection = analytics.connection();
    analytics.logAnalyticsEvent("level_won", {{"level", "1"}});
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 1 && connection->outboundQueue().empty(); }));

    mService.setCode(2);
    analytics.logAnalyticsEvent("level_lost", {{"level", "2"}});
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 2 && idle(); }));
    EXPECT_EQ(methods(connection->outboundQueue()), std::vector<std::string>{"level_lost"});

    // Each flush sends it again; the fifth refusal drops it.
    for (int flush = 1; flush < KVQPersistentAnalyticsConnection::kMaxRefusals; ++flush)
    {
        EXPECT_EQ(connection->outboundQueue().size(), 1u);
        analytics.flushAnalyticsQueue();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == static_cast<size_t>(2 + flush) && idle(); }));
    }
    EXPECT_TRUE(connection->outboundQueue().empty());
    for (const ReceivedRequest& request : mService.requests())
        EXPECT_TRUE(request.signatureOk);
}

TEST_F(AnalyticsQueue, TransportFailuresNeverDropARequest)
{
    KVQAnalytics& analytics = facade(downUrl());
    analytics.logAnalyticsEvent("level_won", {{"level", "1"}});
    for (int flush = 0; flush < KVQPersistentAnalyticsConnection::kMaxRefusals + 1; ++flush)
    {
        analytics.flushAnalyticsQueue();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
    }
    EXPECT_EQ(analytics.connection()->outboundQueue().size(), 1u);
}

TEST_F(AnalyticsQueue, SameSecondDuplicatesAreNotQueued)
{
    KVQAnalytics& analytics = facade(downUrl());
    analytics.setCanUseNetwork(false);
    struct Step
    {
        double advance;
        const char* event;
        nlohmann::json context;
        size_t queued;
    };
    const Step steps[] = {
        {0.0, "tap", {{"x", "1"}}, 1},  {0.4, "tap", {{"x", "1"}}, 1}, // same second, same data
        {0.0, "tap", {{"x", "2"}}, 2},                                 // other data
        {0.0, "drag", {{"x", "1"}}, 3},                                // other method
        {0.7, "tap", {{"x", "1"}}, 4},                                 // the next second
    };
    for (const Step& step : steps)
    {
        mNow += step.advance;
        analytics.logAnalyticsEvent(step.event, step.context);
        EXPECT_EQ(analytics.connection()->outboundQueue().size(), step.queued) << step.event << step.context;
    }
    // Without "data", any queued one of that method and second is the same.
    analytics.connection()->analyticsEvent("tap");
    EXPECT_EQ(analytics.connection()->outboundQueue().size(), 4u);
    EXPECT_EQ(mService.count(), 0u);
}

TEST_F(AnalyticsQueue, BacklogFilesHoldAtMost625Requests)
{
    struct Case
    {
        size_t requests;
        std::vector<std::pair<std::string, size_t>> files;
    };
    const Case cases[] = {
        {625, {{"1360843200.backlog", 625}}},
        {626, {{"1360843200_1.backlog", 625}, {"1360843200_2.backlog", 1}}},
        {1251, {{"1360843200_1.backlog", 625}, {"1360843200_2.backlog", 625}, {"1360843200_3.backlog", 1}}},
    };
    for (const Case& c : cases)
    {
        Kestovar::Testing::TempFolder library;
        KVQBacklogManager backlog(library.path(), [] { return kStart; });
        std::vector<Parameters> requests;
        for (size_t i = 0; i < c.requests; ++i)
            requests.push_back({{"method", "e"}, {"n", std::to_string(i)}, {"is_new_user", 0}});
        ASSERT_TRUE(backlog.saveQueueToBacklog(requests));
        const std::vector<fs::path> files = backlog.backlogFiles();
        ASSERT_EQ(files.size(), c.files.size()) << c.requests;
        std::vector<Parameters> all;
        for (size_t f = 0; f < files.size(); ++f)
        {
            EXPECT_EQ(files[f].filename(), c.files[f].first);
            EXPECT_EQ(files[f].parent_path(), fs::path(library.path()) / "analytics" / localDate(kStart));
            std::ifstream in(files[f], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.substr(0, 8), "bplist00");
            const auto read = KVQBacklogManager::readBacklog(bytes);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->size(), c.files[f].second);
            all.insert(all.end(), read->begin(), read->end());
        }
        EXPECT_EQ(all, requests); // in queue order, texts and numbers kept
    }
}

// Two processes on one Library (two managers here: a file's lock belongs to
// the open file, so they exclude each other as processes do), their files
// made in the same second: a name is claimed only where nothing is, and a
// file one of them holds is neither replayed, pruned nor written over by the
// other, until its holder lets it go (the process ends).
TEST_F(AnalyticsQueue, ABacklogFileIsItsHoldersAlone)
{
    KVQBacklogManager first(mLibrary.path(), [] { return kStart; });
    KVQBacklogManager second(mLibrary.path(), [] { return kStart; });
    const auto requests = [](const char* method) {
        return nlohmann::json::array({Parameters{{"method", method}, {"timestamp", "1"}}});
    };
    const auto names = [&] {
        std::vector<std::string> found;
        for (const fs::path& file : backlogFiles())
            found.push_back(file.filename().string());
        return found;
    };
    const auto nobodysHeld = [](const std::string&) { return false; };
    std::string folder, base;
    std::optional<KVQBacklogManager::HeldFile> a = first.claimFile(requests("a"), folder, base);
    std::optional<KVQBacklogManager::HeldFile> b = second.claimFile(requests("b"), folder, base);
    ASSERT_TRUE(a && b);
    // A save of a whole queue at once takes the next free second too.
    ASSERT_TRUE(KVQBacklogManager(mLibrary.path(), [] {
                    return kStart;
                }).saveQueueToBacklog({Parameters{{"method", "saved"}, {"timestamp", "1"}}}));
    EXPECT_EQ(names(), (std::vector<std::string>{"1360843200.backlog", "1360843201.backlog", "1360843202.backlog"}));
    EXPECT_EQ(stored(), (std::vector<std::string>{"a", "b", "saved"}));

    // Each holder rewrites its own file; neither replays the other's, and
    // a third process replays only the file nobody holds.
    EXPECT_TRUE(first.rewriteFile(*a, requests("a2")));
    EXPECT_FALSE(second.restoreQueueFromBacklog([&](const std::string& relative) {
        return relative == b->relative || relative.find("1360843202") != std::string::npos;
    }));
    KVQBacklogManager third(mLibrary.path(), [] { return kStart; });
    std::optional<KVQBacklogManager::BacklogFile> replayed = third.restoreQueueFromBacklog(nobodysHeld);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->requests, (std::vector<Parameters>{Parameters{{"method", "saved"}, {"timestamp", "1"}}}));
    EXPECT_FALSE(third.restoreQueueFromBacklog(nobodysHeld));

    // A cap of one file removes none that another holds.
    third.setLimits(1, 1u << 20);
    third.prune();
    EXPECT_EQ(stored(), (std::vector<std::string>{"a2", "b", "saved"}));

    // Something put at a held file's name by anyone but its holder is not
    // written over: the holder no longer has a file there.
    std::string error;
    ASSERT_TRUE(Kestovar::Host::writeFileAtomically(fs::path(mLibrary.path()) / "analytics" / b->relative,
                                                    Ondrel::Assets::writeBinaryPropertyList(requests("stranger")),
                                                    error));
    EXPECT_FALSE(second.rewriteFile(*b, requests("b2")));
    EXPECT_EQ(stored(), (std::vector<std::string>{"a2", "stranger", "saved"}));

    // The first process ends: a later one replays its file.
    a.reset();
    third.removeFile(replayed->file);
    KVQBacklogManager later(mLibrary.path(), [] { return kStart; });
    replayed = later.restoreQueueFromBacklog(nobodysHeld);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->requests, (std::vector<Parameters>{Parameters{{"method", "a2"}, {"timestamp", "1"}}}));
}

TEST(AnalyticsBacklogReader, KeepsTextsAndNumbersAndRefusesWhatIsNoBacklog)
{
    // [{"method": "e", "n": 3, "photo": <00 01>}] as a binary property list.
    const std::string withData(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\xd3\x02\x03\x04\x05\x06\x07\x56\x6d\x65\x74\x68\x6f"
        "\x64\x51\x6e\x55\x70\x68\x6f\x74\x6f\x51\x65\x10\x03\x42\x00\x01\x08\x0a\x11\x18\x1a\x20\x22"
        "\x24\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x27",
        79);
    const auto read = KVQBacklogManager::readBacklog(withData);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0], (Parameters{{"method", "e"}, {"n", 3}})); // the data value left out

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case refused[] = {
        {"empty", ""},
        {"not a property list", "garbage"},
        {"a dictionary", "<plist version=\"1.0\"><dict/></plist>"},
        {"an array of texts", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(KVQBacklogManager::readBacklog(c.bytes)) << c.name;
}

TEST_F(AnalyticsQueue, SavingWhereNoFileCanBeWrittenFails)
{
    KVQBacklogManager backlog(mLibrary.path(), [] { return kStart; });
    // The day folder is a file: neither folders nor files can be made.
    std::ofstream(mLibrary.path() + "/analytics") << "in the way";
    EXPECT_FALSE(backlog.saveQueueToBacklog({Parameters{{"method", "e"}}}));
    EXPECT_TRUE(backlog.saveQueueToBacklog({}));
    // The folders can be made, but a folder stands where the file goes.
    fs::remove(mLibrary.path() + "/analytics");
    fs::create_directories(fs::path(mLibrary.path()) / "analytics" / localDate(kStart) / "1360843200.backlog");
    EXPECT_FALSE(backlog.saveQueueToBacklog({Parameters{{"method", "e"}}}));
}

TEST_F(AnalyticsQueue, OfflineSessionsLeaveBacklogsThatALaterOneReplaysFileByFile)
{
    // First process: the service is down; start, two events, quit.
    {
        KVQAnalytics& analytics = facade(downUrl());
        analytics.setCanUseNetwork(false);
        analytics.logAppStart();
        analytics.logAnalyticsEvent("level_won", {{"level", "1"}});
        analytics.logAnalyticsEvent("level_won", {{"level", "2"}});
        analytics.logAnalyticsEventAppQuit();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
    }
    // Second process, a second later: one more event.
    mNow += 1;
    {
        KVQAnalytics& analytics = restart(downUrl());
        analytics.setCanUseNetwork(false);
        analytics.logAnalyticsEvent("level_lost", {{"level", "3"}});
        analytics.logAnalyticsEventAppQuit();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
    }
    const std::vector<fs::path> files = backlogFiles();
    ASSERT_EQ(files.size(), 2u);
    std::vector<Parameters> stored;
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const auto read = KVQBacklogManager::readBacklog(
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        ASSERT_TRUE(read);
        stored.insert(stored.end(), read->begin(), read->end());
    }
    ASSERT_EQ(stored.size(), 6u); // app_start, two events, app_end; one event, app_end

    // Third process, the service up: the start request, then the backlog.
    mNow += 60;
    KVQAnalytics& analytics = restart(mService.url());
    analytics.logAppStart();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 7u && idle(); }));
    pumpFor(mQueue, 100ms);
    const std::vector<ReceivedRequest> received = mService.requests();
    ASSERT_EQ(received.size(), 7u);
    for (const ReceivedRequest& request : received)
        EXPECT_TRUE(request.signatureOk);
    // The new start: no longer a new user.
    const auto start = std::find_if(received.begin(), received.end(), [](const ReceivedRequest& r) {
        return r.fields.at("method") == "app_start" && r.fields.at("is_new_user") == "0";
    });
    ASSERT_NE(start, received.end());
    // Replayed exactly as stored, the first file wholly before the second.
    std::vector<Fields> replayed;
    for (const ReceivedRequest& request : received)
        if (&request != &*start)
            replayed.push_back(request.fields);
    auto fieldsOf = [](const Parameters& parameters) {
        Fields fields;
        for (const auto& [key, value] : parameters.items())
            fields[key] = KVQBackendConnection::valueText(value);
        return fields;
    };
    std::multiset<Fields> firstFile, secondFile;
    for (size_t i = 0; i < 4; ++i)
        firstFile.insert(fieldsOf(stored[i]));
    for (size_t i = 4; i < 6; ++i)
        secondFile.insert(fieldsOf(stored[i]));
    EXPECT_EQ(std::multiset<Fields>(replayed.begin(), replayed.begin() + 4), firstFile);
    EXPECT_EQ(std::multiset<Fields>(replayed.begin() + 4, replayed.end()), secondFile);
    EXPECT_EQ(fieldsOf(stored[0]).at("is_new_user"), "1");
    // Every file read, the emptied date folders gone, "analytics" kept.
    EXPECT_TRUE(backlogFiles().empty());
    EXPECT_TRUE(fs::is_directory(fs::path(mLibrary.path()) / "analytics"));
    EXPECT_TRUE(fs::is_empty(fs::path(mLibrary.path()) / "analytics"));
    EXPECT_TRUE(analytics.connection()->backlogQueue().empty());
}

TEST_F(AnalyticsQueue, BackgroundWithoutPermissionSavesAtOnce)
{
    KVQAnalytics& analytics = facade(downUrl());
    analytics.setCanUseNetwork(false);
    analytics.logAnalyticsEventAppBackground();
    EXPECT_EQ(analytics.backgroundTasksBegun(), 1);
    EXPECT_EQ(analytics.backgroundTasksEnded(), 1);
    ASSERT_EQ(backlogFiles().size(), 1u);
    KVQUserDefaults defaults(mLibrary.path());
    EXPECT_EQ(defaults.text(kSessionIdentifierKey), analytics.connection()->sessionID());
}

TEST_F(AnalyticsQueue, RestoreRulesBySessionAndPermission)
{
    // A backlog left by an earlier process.
    KVQBacklogManager(mLibrary.path(), [] {
        return kStart - 86400;
    }).saveQueueToBacklog({Parameters{{"method", "old"}, {"timestamp", "1"}}});

    // Sending not allowed: no file is read.
    KVQAnalytics& analytics = facade(mService.url());
    analytics.setCanUseNetwork(false);
    analytics.connection()->restoreBacklogQueue();
    EXPECT_EQ(backlogFiles().size(), 1u);

    // Saved by this very process: only a flush, a moment later. The
    // foreground sends the request waiting first, which is refused once;
    // a restore's flush sends it again, and the foreground's follows.
    const fs::path old = backlogFiles().front();
    analytics.logAnalyticsEvent("kept", {{"a", "b"}});
    analytics.connection()->saveQueue();
    analytics.setCanUseNetwork(true);
    mService.answerNextWith({403});
    analytics.logAnalyticsEventAppForeground();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() >= 1 && !analytics.connection()->sending(); }));
    analytics.connection()->restoreBacklogQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] {
        return mService.count() == 3 && analytics.connection()->outboundQueue().empty() && backlogFiles().size() == 1;
    }));
    EXPECT_EQ(backlogFiles(), std::vector<fs::path>{old}) << "the old file is not read";
    std::vector<std::string> sent;
    for (const ReceivedRequest& request : mService.requests())
        sent.push_back(request.fields.at("method"));
    EXPECT_EQ(sent, (std::vector<std::string>{"kept", "kept", "app_foreground"}));
}

TEST_F(AnalyticsQueue, UnansweredBacklogRequestsAreSentAgainAndBadFilesSkipped)
{
    fs::create_directories(fs::path(mLibrary.path()) / "analytics" / "2013" / "01" / "01");
    std::ofstream(fs::path(mLibrary.path()) / "analytics" / "2013" / "01" / "01" / "1.backlog") << "damaged";
    KVQBacklogManager(mLibrary.path(), [] {
        return kStart;
    }).saveQueueToBacklog({Parameters{{"method", "a"}, {"timestamp", "5"}}});
    KVQBacklogManager(mLibrary.path(), [] {
        return kStart + 1;
    }).saveQueueToBacklog({Parameters{{"method", "b"}, {"timestamp", "6"}}});

    mService.setCode(2);
    KVQAnalytics& analytics = facade(mService.url());
    auto connection = analytics.connection();
    connection->restoreBacklogQueue(); // the damaged file is skipped, "a" read
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 1 && idle(); }));
    EXPECT_EQ(methods(connection->backlogQueue()), std::vector<std::string>{"a"});
    connection->restoreBacklogQueue(); // "a" again; "b" read, waiting for "a"
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 2 && idle(); }));
    EXPECT_EQ(methods(connection->backlogQueue()), (std::vector<std::string>{"a", "b"}));
    // Unanswered, both files stay (the damaged one is gone); once answered,
    // each goes with its last request.
    EXPECT_EQ(backlogFiles().size(), 2u);
    mService.setCode(1);
    connection->restoreBacklogQueue();
    ASSERT_TRUE(
        pumpUntil(mQueue, [&] { return connection->backlogQueue().empty() && idle() && backlogFiles().empty(); }));
    EXPECT_EQ(mService.count(), 4u);
}

TEST_F(AnalyticsQueue, ARequestAnsweredAfterTheSaveLeavesTheSavedFile)
{
    KVQAnalytics& analytics = facade(mService.url());
    auto connection = analytics.connection();
    mService.setCode(2);
    analytics.logAnalyticsEvent("late", {{"level", "1"}});
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 1 && idle(); }));
    connection->saveQueue();
    ASSERT_EQ(backlogFiles().size(), 1u);
    // Answered later in the session: the saved file no longer holds it.
    mService.setCode(1);
    analytics.flushAnalyticsQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return connection->outboundQueue().empty() && backlogFiles().empty(); }));
    // The next session delivers it no second time.
    mNow += 60;
    restart(mService.url()).logAppStart();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.count() == 3 && idle(); }));
    pumpFor(mQueue, 100ms);
    size_t accepted = 0;
    for (const ReceivedRequest& request : mService.requests())
        accepted += request.accepted && request.fields.at("method") == "late";
    EXPECT_EQ(accepted, 1u);
    EXPECT_EQ(mService.count(), 3u);
}

TEST_F(AnalyticsQueue, AFailedReplayKeepsItsRequestsForALaterSession)
{
    KVQBacklogManager(mLibrary.path(), [] { return kStart - 86400; })
        .saveQueueToBacklog(
            {Parameters{{"method", "a"}, {"timestamp", "5"}}, Parameters{{"method", "b"}, {"timestamp", "6"}}});
    // The service is down during the replay, and the process quits.
    {
        KVQAnalytics& analytics = facade(downUrl());
        analytics.logAppStart();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
        EXPECT_EQ(methods(analytics.connection()->backlogQueue()), (std::vector<std::string>{"a", "b"}));
        analytics.logAnalyticsEventAppQuit();
    }
    // A later session delivers both, once.
    mNow += 60;
    KVQAnalytics& analytics = restart(mService.url());
    analytics.logAppStart();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return backlogFiles().empty() && idle(); }));
    pumpFor(mQueue, 100ms);
    std::multiset<std::string> delivered;
    for (const ReceivedRequest& request : mService.requests())
        if (request.accepted)
            delivered.insert(request.fields.at("method"));
    EXPECT_EQ(delivered, (std::multiset<std::string>{"a", "b", "app_start", "app_start", "app_end"}));
}

// The start-up sends with the network off, as the shell's does; the backlog
// is replayed once sending is allowed, file after file in the order they
// were written ("_2" before "_10").
TEST_F(AnalyticsQueue, TheStartUpReplaysOnceSendingIsAllowedInTheOrderWritten)
{
    KVQBacklogManager writer(mLibrary.path(), [] { return kStart - 86400; });
    const fs::path day = fs::path(mLibrary.path()) / "analytics" / localDate(kStart - 86400);
    fs::create_directories(day);
    for (const char* name : {"1360756800_10", "1360756800_2", "1360756799", "1360756800_1"})
        ASSERT_TRUE(writer.saveQueue({Parameters{{"method", name}, {"timestamp", "1"}}},
                                     day / (std::string(name) + ".backlog")));
    std::vector<std::string> order;
    for (const fs::path& file : backlogFiles())
        order.push_back(file.stem().string());
    EXPECT_EQ(order, (std::vector<std::string>{"1360756799", "1360756800_1", "1360756800_2", "1360756800_10"}));

    KVQAnalytics& analytics = facade(mService.url());
    analytics.setCanUseNetwork(false);
    analytics.logAppStart();
    EXPECT_TRUE(analytics.connection()->backlogQueue().empty());
    analytics.frameEnded();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return backlogFiles().size() == 5u && idle(); })) << "the start is on disk";
    const std::vector<fs::path> own = backlogFiles();
    analytics.setCanUseNetwork(true);
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return backlogFiles() == std::vector<fs::path>{own.back()} && idle(); }));
    std::vector<std::string> replayed;
    for (const ReceivedRequest& request : mService.requests())
        replayed.push_back(request.fields.at("method"));
    EXPECT_EQ(replayed, order) << "the start itself waits for the next flush";
}

TEST_F(AnalyticsQueue, AServiceFailingInItselfRefusesNothing)
{
    mService.setHttpStatus(500);
    KVQAnalytics& analytics = facade(mService.url());
    analytics.logAnalyticsEvent("level_won", {{"level", "1"}});
    for (int flush = 0; flush < KVQPersistentAnalyticsConnection::kMaxRefusals + 1; ++flush)
    {
        analytics.flushAnalyticsQueue();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
    }
    EXPECT_EQ(methods(analytics.connection()->outboundQueue()), std::vector<std::string>{"level_won"});
    mService.setHttpStatus(200);
    analytics.flushAnalyticsQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return analytics.connection()->outboundQueue().empty(); }));
}

// Two sessions, the service failing through the first: every event of both
// is delivered, and none twice.
TEST_F(AnalyticsQueue, TwoSessionsWithTheServiceFailingInTheFirstDeliverEveryEventOnce)
{
    mService.setHttpStatus(503);
    std::set<std::string> sessions;
    const auto session = [&](bool last) {
        // As the shell starts: the network off until the log level answers.
        KVQAnalytics& analytics = restart(mService.url());
        sessions.insert(analytics.connection()->sessionID());
        analytics.setCanUseNetwork(false);
        analytics.logAppStart();
        analytics.setCanUseNetwork(true);
        analytics.flushAnalyticsQueue();
        analytics.logAnalyticsEvent("level_won", {{"level", "1"}});
        mNow += 1;
        analytics.logAnalyticsEventAppBackground();
        analytics.logAnalyticsEventAppForeground();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
        pumpFor(mQueue, 100ms);
        if (last)
        {
            ASSERT_TRUE(pumpUntil(mQueue, [&] {
                return analytics.connection()->outboundQueue().empty() &&
                       analytics.connection()->backlogQueue().empty();
            }));
        }
        analytics.logAnalyticsEventAppQuit();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return idle(); }));
        mNow += 60;
    };
    session(false);
    mService.setHttpStatus(200);
    session(true);
    std::map<std::pair<std::string, std::string>, int> delivered;
    for (const ReceivedRequest& request : mService.requests())
        if (request.accepted)
            ++delivered[{request.fields.at("session_hash"), request.fields.at("method")}];
    std::map<std::pair<std::string, std::string>, int> expected;
    for (const std::string& id : sessions)
        for (const char* method : {"app_start", "level_won", "app_background", "app_foreground", "app_end"})
            expected[{id, method}] = 1;
    EXPECT_EQ(delivered, expected);
    // Nothing delivered is left for a later session.
    pumpFor(mQueue, 100ms);
    EXPECT_TRUE(backlogFiles().empty());
}

// Killed in the background while the service holds an answer, after it
// failed the first three sends of the start with 500, 408 and 429 (each
// event made sends the start again, ahead of itself): every request still
// waiting was on disk before it could go out, and the next process delivers
// each of them once, in the order they were made.
TEST_F(AnalyticsQueue, KilledInTheBackgroundWhileAnswersAreHeldTheNextProcessDeliversEachOnceInOrder)
{
    std::vector<std::string> made = {"app_start"};
    for (int n = 1; n <= 6; ++n)
        made.push_back("e " + KVQJSON::JSONStringFromDictionary({{"n", std::to_string(n)}}));
    made.push_back("app_background");
    KVQAnalytics& analytics = facade(mService.url());
    const std::string session = analytics.connection()->sessionID();
    mService.answerNextWith({500, 408, 429});
    analytics.logAppStart();
    for (int n = 1; n <= 3; ++n)
    {
        ASSERT_TRUE(
            pumpUntil(mQueue, [&] { return mService.count() == size_t(n) && !analytics.connection()->sending(); }));
        if (n < 3)
            analytics.logAnalyticsEvent("e", {{"n", std::to_string(n)}});
    }
    EXPECT_EQ(methods(analytics.connection()->outboundQueue()), (std::vector<std::string>{"app_start", "e", "e"}));
    mService.hold();
    for (int n = 3; n <= 6; ++n)
        analytics.logAnalyticsEvent("e", {{"n", std::to_string(n)}});
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.held() == 1; }));
    mNow += 1;
    analytics.logAnalyticsEventAppBackground();
    EXPECT_EQ(stored(), made) << "saved before the background's request could go out";
    pumpFor(mQueue, 100ms);
    EXPECT_EQ(mService.held(), 1u) << "one request of the session on its way at a time";
    kill();
    EXPECT_EQ(stored(), made);

    mNow += 60;
    restart(mService.url()).logAppStart();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return backlogFiles().empty() && idle(); }));
    EXPECT_EQ(delivered(session), made);
}

// Every request is on disk from the end of the frame it is made in (or the
// next turn of the main thread), before it can go out, whatever becomes of
// it (not sent, failed, or on its way), so that a kill at any moment, in the
// foreground too, loses none: the next process delivers each once, in order.
TEST_F(AnalyticsQueue, ARequestIsOnDiskFromTheFrameItIsMadeInSoAKillInTheForegroundLosesNone)
{
    struct Case
    {
        const char* name;
        bool network;
        int status;
        bool held;
    };
    const Case cases[] = {
        {"sending not allowed", false, 200, false},
        {"the service failing", true, 503, false},
        {"its answer held", true, 200, true},
    };
    const std::string event = "e " + KVQJSON::JSONStringFromDictionary({{"n", "1"}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearBacklog();
        mService.setHttpStatus(c.status);
        if (c.held)
            mService.hold();
        KVQAnalytics& analytics = restart(mService.url());
        const std::string session = analytics.connection()->sessionID();
        analytics.setCanUseNetwork(c.network);
        // Made in a frame: written at its end (or at the next turn of the
        // main thread), and sent only then.
        analytics.logAppStart();
        EXPECT_EQ(mTransport.fetchesInProgress(), 0) << "sent before it was written";
        analytics.frameEnded();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return stored() == std::vector<std::string>{"app_start"}; }))
            << ::testing::PrintToString(stored());
        mNow += 1;
        analytics.logAnalyticsEvent("e", {{"n", "1"}});
        ASSERT_TRUE(pumpUntil(mQueue, [&] {
            return stored() == std::vector<std::string>{"app_start", event};
        })) << ::testing::PrintToString(stored());
        ASSERT_TRUE(
            pumpUntil(mQueue, [&] { return c.held ? mService.held() == 1 : !analytics.connection()->sending(); }));
        pumpFor(mQueue, 50ms);
        EXPECT_EQ(stored(), (std::vector<std::string>{"app_start", event}));
        kill();

        mNow += 60;
        restart(mService.url()).logAppStart();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return delivered(session).size() == 2 && idle(); }));
        pumpFor(mQueue, 100ms);
        EXPECT_EQ(delivered(session), (std::vector<std::string>{"app_start", event}));
        mNow += 60;
    }
}

// A request answered leaves the session's file before the next one goes
// out, so that a kill can bring back only the one on its way: killed with
// the second of three held, the next process delivers the second and the
// third, and the first no second time.
TEST_F(AnalyticsQueue, AnAnsweredRequestLeavesTheFileBeforeTheNextGoesOut)
{
    std::vector<std::string> made;
    for (int n = 1; n <= 3; ++n)
        made.push_back("e " + KVQJSON::JSONStringFromDictionary({{"n", std::to_string(n)}}));
    KVQAnalytics& analytics = facade(mService.url());
    const std::string session = analytics.connection()->sessionID();
    mService.hold([&](const Fields& fields) { return label(fields) == made[1]; });
    for (int n = 1; n <= 3; ++n)
        analytics.logAnalyticsEvent("e", {{"n", std::to_string(n)}});
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mService.held() == 1; }));
    EXPECT_EQ(stored(), (std::vector<std::string>{made[1], made[2]}));
    kill();

    mNow += 60;
    restart(mService.url()).logAppStart();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return delivered(session).size() == 3 && idle(); }));
    pumpFor(mQueue, 100ms);
    EXPECT_EQ(delivered(session), made);
}

// A request that fails, in transport, in the service itself or refused, is
// sent again before any later request of its session: the later ones wait
// for it, and go once it is through. The same holds for a replayed file.
TEST_F(AnalyticsQueue, AFailedRequestGoesAgainBeforeAnyLaterOne)
{
    struct Case
    {
        const char* name;
        int status;
    };
    const Case cases[] = {{"service unavailable", 503}, {"too many requests", 429}, {"refused", 403}};
    std::vector<std::string> made = {"app_start"};
    for (int n = 1; n <= 4; ++n)
        made.push_back("e " + KVQJSON::JSONStringFromDictionary({{"n", std::to_string(n)}}));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearBacklog();
        KVQAnalytics& analytics = restart(mService.url());
        const std::string session = analytics.connection()->sessionID();
        mService.answerNextWith({c.status});
        analytics.logAppStart();
        for (int n = 1; n <= 3; ++n)
            analytics.logAnalyticsEvent("e", {{"n", std::to_string(n)}});
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return !analytics.connection()->sending(); }));
        pumpFor(mQueue, 50ms);
        EXPECT_TRUE(delivered(session).empty()) << ::testing::PrintToString(delivered(session));
        // The next request made sends the start first.
        analytics.logAnalyticsEvent("e", {{"n", "4"}});
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return analytics.connection()->outboundQueue().empty(); }));
        EXPECT_EQ(delivered(session), made);
        mNow += 60;
    }

    // A replayed file whose first request fails once: the rest wait for it.
    clearBacklog();
    KVQBacklogManager(mLibrary.path(), [] { return kStart - 86400; })
        .saveQueueToBacklog({Parameters{{"method", "a"}, {"timestamp", "5"}, {"session_hash", "old"}},
                             Parameters{{"method", "b"}, {"timestamp", "5"}, {"session_hash", "old"}},
                             Parameters{{"method", "c"}, {"timestamp", "6"}, {"session_hash", "old"}}});
    mService.answerNextWith({503});
    KVQAnalytics& analytics = restart(mService.url());
    analytics.connection()->restoreBacklogQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return !analytics.connection()->sending(); }));
    pumpFor(mQueue, 50ms);
    EXPECT_TRUE(delivered("old").empty());
    analytics.flushAnalyticsQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return analytics.connection()->backlogQueue().empty(); }));
    EXPECT_EQ(delivered("old"), (std::vector<std::string>{"a", "b", "c"}));
}

// A replayed file loses each request as the service accepts it, so that a
// kill before the rest are answered leaves only the rest for the next
// process.
TEST_F(AnalyticsQueue, AReplayedFileLosesEachRequestAsItsAnswerComes)
{
    KVQBacklogManager(mLibrary.path(), [] { return kStart - 86400; })
        .saveQueueToBacklog({Parameters{{"method", "a"}, {"timestamp", "5"}, {"session_hash", "old"}},
                             Parameters{{"method", "b"}, {"timestamp", "5"}, {"session_hash", "old"}},
                             Parameters{{"method", "c"}, {"timestamp", "6"}, {"session_hash", "old"}}});
    mService.hold([](const Fields& fields) { return fields.at("method") != "a"; });
    facade(mService.url()).connection()->restoreBacklogQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] {
        return mService.held() == 1 && stored() == std::vector<std::string>{"b", "c"};
    })) << ::testing::PrintToString(stored());
    kill();
    EXPECT_EQ(stored(), (std::vector<std::string>{"b", "c"}));

    mNow += 60;
    restart(mService.url()).connection()->restoreBacklogQueue();
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return backlogFiles().empty() && idle(); }));
    EXPECT_EQ(delivered("old"), (std::vector<std::string>{"a", "b", "c"}));
}

// The quit waits a moment for the answers on their way: one that comes in
// time takes its request out of the saved file; one that does not leaves it
// there, and the next process delivers it once.
TEST_F(AnalyticsQueue, AnswersComingDuringTheQuitLeaveTheSavedFile)
{
    struct Case
    {
        const char* name;
        double quitWait;
        bool answeredInTime;
    };
    const Case cases[] = {{"answered in time", 5.0, true}, {"answered too late", 0.2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearBacklog();
        mQuitWait = c.quitWait;
        KVQAnalytics& analytics = restart(mService.url());
        const std::string session = analytics.connection()->sessionID();
        analytics.logAppStart();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return analytics.connection()->outboundQueue().empty(); }));
        mService.hold();
        std::thread answer;
        if (c.answeredInTime)
            answer = std::thread([this] {
                while (mService.held() == 0)
                    std::this_thread::sleep_for(1ms);
                std::this_thread::sleep_for(100ms);
                mService.release();
            });
        analytics.logAnalyticsEventAppQuit();
        if (answer.joinable())
            answer.join();
        EXPECT_EQ(stored(), c.answeredInTime ? std::vector<std::string>() : std::vector<std::string>{"app_end"});
        kill();

        mNow += 60;
        restart(mService.url()).logAppStart();
        ASSERT_TRUE(pumpUntil(mQueue, [&] { return backlogFiles().empty() && idle(); }));
        EXPECT_EQ(delivered(session), (std::vector<std::string>{"app_start", "app_end"}));
        mNow += 60;
    }
}

TEST_F(AnalyticsQueue, BacklogIsCappedOldestFirst)
{
    KVQBacklogManager backlog(mLibrary.path(), [this] { return mNow; });
    backlog.setLimits(2, 1u << 20);
    for (int i = 0; i < 3; ++i, mNow += 1)
        ASSERT_TRUE(backlog.saveQueueToBacklog({Parameters{{"method", "e"}, {"n", i}}}));
    const std::vector<fs::path> files = backlog.backlogFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "1360843201.backlog");
    EXPECT_EQ(files[1].filename(), "1360843202.backlog");
}

TEST_F(AnalyticsQueue, RestrictedTrackingStopsLoggedEventsOnly)
{
    KVQAnalytics& analytics = facade(downUrl());
    analytics.setCanUseNetwork(false);
    analytics.setRestrictedTracking(true);
    analytics.logAnalyticsEvent("level_won", {{"level", "1"}});
    analytics.logAnalyticsEvent("level_won");
    analytics.logAnalyticsEvent("level_won", {{"level", "1"}}, Parameters{{"f", "1"}});
    EXPECT_TRUE(analytics.connection()->outboundQueue().empty());
    analytics.logAppStart();
    analytics.logAnalyticsEventAppForeground();
    mNow += 1;
    analytics.logAnalyticsEventAppBackground();
    EXPECT_EQ(methods(analytics.connection()->outboundQueue()),
              (std::vector<std::string>{"app_start", "app_foreground", "app_background"}));

    analytics.setRestrictedTracking(false);
    analytics.logAnalyticsEvent("", {{"a", "1"}});
    EXPECT_EQ(methods(analytics.connection()->outboundQueue()).back(), "nil_scope");
}

TEST_F(AnalyticsQueue, StartOnceAndTheFirstTimeUser)
{
    KVQAnalytics& analytics = facade(downUrl());
    analytics.setCanUseNetwork(false);
    analytics.logAppStart();
    mNow += 5;
    analytics.appStartNotification();
    analytics.logAppStart();
    ASSERT_EQ(analytics.connection()->outboundQueue().size(), 1u);
    const Parameters& start = analytics.connection()->outboundQueue()[0]->params();
    EXPECT_EQ(start["is_new_user"], 1);
    EXPECT_EQ(start["KVQLibVersion"], "3.1.0");
    EXPECT_EQ(start["tag"], "clicked_link");
    EXPECT_EQ(start["session_hash"], analytics.connection()->sessionID());
    EXPECT_TRUE(KVQUserDefaults(mLibrary.path()).contains(kFirstTimeUserKey));
    // One facade per process.
    KVQAnalyticsOptions other;
    EXPECT_EQ(&KVQAnalytics::initWithURL(mTransport, other), &analytics);
    EXPECT_EQ(KVQAnalytics::sharedAnalyticsManager(), &analytics);
}

TEST_F(AnalyticsQueue, NetworkSwitchAppliesTheFirstTimeThenOnlyChanges)
{
    class Delegate : public KVQAnalyticsDelegate
    {
    public:
        std::optional<bool> answer;
        std::optional<bool> analyticsCanUseNetwork() override { return answer; }
    };
    KVQAnalytics& analytics = facade(downUrl());
    auto connection = analytics.connection();
    EXPECT_TRUE(connection->canPost()); // the initialiser's first call

    struct Step
    {
        std::optional<bool> delegate;
        bool value;
        bool canPostBefore;
        bool canPostAfter;
    };
    const Step steps[] = {
        {std::nullopt, true, false, false}, // same as the stored flag: untouched
        {std::nullopt, false, true, false}, {std::nullopt, true, false, true},
        {false, false, true, true}, // the delegate's answer counts as the current value
        {false, true, false, true},
    };
    Delegate delegate;
    analytics.setDelegate(&delegate);
    for (const Step& step : steps)
    {
        delegate.answer = step.delegate;
        connection->setCanPost(step.canPostBefore);
        analytics.setCanUseNetwork(step.value);
        EXPECT_EQ(connection->canPost(), step.canPostAfter);
    }
    analytics.setDelegate(nullptr);
}

TEST_F(AnalyticsQueue, DeviceTokenReport)
{
    KVQAnalytics& analytics = facade(mService.url());
    analytics.sendDeviceToken(std::string("\x0a\xff", 2), "push-key", "push-secret");
    ASSERT_TRUE(pumpUntil(mQueue, [&] { return mPush.count() == 1 && idle(); }));
    const ReceivedRequest request = mPush.requests()[0];
    EXPECT_TRUE(request.signatureOk);
    EXPECT_EQ(request.fields.at("device_token"), "0AFF");
    EXPECT_EQ(request.fields.at("locale"), "de");
    EXPECT_EQ(request.fields.at("locale_language"), "de");
    EXPECT_EQ(request.fields.at("method"), "save_notification");
    EXPECT_EQ(request.fields.at("api_key"), "push-key");
    EXPECT_TRUE(request.authorization.empty());
    EXPECT_TRUE(analytics.tokenConnection());
}

TEST_F(AnalyticsQueue, DebugEchoNamesNoValues)
{
    std::vector<std::string> lines;
    KVQAnalyticsOptions options;
    options.backend.url = downUrl();
    options.backend.appSecret = "secret";
    options.libraryFolder = mLibrary.path();
    options.console = [&](const std::string& line) { lines.push_back(line); };
    KVQAnalytics& analytics = KVQAnalytics::initWithURL(mTransport, options);
    analytics.setCanUseNetwork(false);
    analytics.logAnalyticsEvent("quiet", {{"level", "private-value"}});
    EXPECT_TRUE(lines.empty());
    analytics.setDebugLogging(true);
    analytics.setRestrictedTracking(true);
    analytics.logAnalyticsEvent("loud", {{"level", "private-value"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "KVQAnalytics Event:\nNOTE: \"restrictedTracking\" is set to ON, so this won't actually get "
                        "posted!\nscope: loud\ndetails: {level}");
}

} // namespace
