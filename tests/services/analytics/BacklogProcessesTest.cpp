// Two sessions of the analytics on one Library at once (the game started
// twice on one data folder), each a process of its own
// (AnalyticsSession.cpp), started in the same second, so that the first files
// they write would take one name; twenty such pairs, a few at a time, on the
// one Library. The service fails the first sending of some requests, so the
// sessions keep files of waiting requests, rewrite them as answers come and
// leave some at their quit, and each tries to replay the backlog (the files
// of the other sessions among it, running or gone) while it runs. A last
// session replays what is left: every request of every session is delivered
// once.

#include "AnalyticsTestOptions.h"
#include "AnalyticsTestServer.h"
#include "analytics/KVQAnalytics.h"
#include "analytics/KVQBacklogManager.h"
#include "analytics/KVQJSON.h"
#include "analytics/KVQPersistentAnalyticsConnection.h"
#include "support/host/ChildProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;

TEST(AnalyticsProcesses, TwoSessionsStartedInOneSecondOnOneLibraryDeliverEveryRequestOnce)
{
    constexpr int kPairs = 20;
    constexpr int kPairsAtOnce = 5;
    constexpr int kEvents = 2;
    AnalyticsService service{"secret"};
    // When they first come, the second event of the first session of each
    // pair fails (it goes again at the quit), and so does the end of the
    // second session (it stays for the last session).
    std::mutex mutex;
    std::set<std::string> seconds;
    service.failFirstArrivals([&](const Fields& fields) {
        const auto data = fields.find("data");
        std::lock_guard lock(mutex);
        return (data != fields.end() && data->second.find("a-1\"") != std::string::npos) ||
               (fields.at("method") == "app_end" && seconds.count(fields.at("session_hash")));
    });
    Kestovar::Testing::TempFolder library;
    // Each session's tag ("<pair><a or b>"), by its identifier.
    std::map<std::string, std::string> tags;
    for (int first = 0; first < kPairs; first += kPairsAtOnce)
    {
        // Each child's first line of output is its session's identifier.
        std::vector<std::unique_ptr<Kestovar::Testing::ChildProcess>> sessions;
        std::vector<std::string> names;
        for (int pair = first; pair < first + kPairsAtOnce && pair < kPairs; ++pair)
        {
            // Both clocks of a pair start at the same whole second.
            const std::string second = std::to_string(1360843200 + 1000 * pair);
            for (const char* which : {"a", "b"})
            {
                names.push_back(std::to_string(pair) + which);
                sessions.push_back(std::make_unique<Kestovar::Testing::ChildProcess>(
                    ANALYTICS_SESSION, std::vector<std::string>{library.path(), service.url(), service.caFile(), second,
                                                                names.back(), std::to_string(kEvents)}));
            }
        }
        for (size_t i = 0; i < sessions.size(); ++i)
        {
            std::string session;
            ASSERT_TRUE(sessions[i]->readLine(session) && !session.empty()) << names[i];
            tags[session] = names[i];
            std::lock_guard lock(mutex);
            if (names[i].back() == 'b')
                seconds.insert(session);
        }
        for (size_t i = 0; i < sessions.size(); ++i)
            EXPECT_EQ(sessions[i]->wait(), 0) << names[i];
    }
    ASSERT_EQ(tags.size(), size_t(2 * kPairs));

    // A last session replays what is left.
    Kestovar::Host::MainThreadQueue queue;
    KVQConnectionQueueManager transport{TransportSettings{&queue, service.caFile(), 10, [] { return 2; }}};
    {
        KVQAnalytics& last = KVQAnalytics::initWithURL(transport, testServiceOptions(service.url(), library.path()));
        last.logAppStart();
        // A request failing for the first time here goes again at the next
        // flush.
        int turns = 0;
        const bool replayed = pumpUntil(queue, [&] {
            if (++turns % 20 == 0)
                last.flushAnalyticsQueue();
            return KVQBacklogManager(library.path()).backlogFiles().empty() && !last.connection()->sending() &&
                   transport.fetchesInProgress() == 0;
        });
        KVQAnalytics::shutdown();
        ASSERT_TRUE(replayed);
    }

    std::map<std::string, int> delivered;
    for (const ReceivedRequest& request : service.requests())
    {
        const auto tag = tags.find(request.fields.at("session_hash"));
        if (request.accepted && tag != tags.end())
        {
            const auto data = request.fields.find("data");
            ++delivered[tag->second + " " + request.fields.at("method") +
                        (data == request.fields.end() ? "" : " " + data->second)];
        }
    }
    std::map<std::string, int> expected;
    for (const auto& [session, tag] : tags)
    {
        expected[tag + " app_start"] = 1;
        expected[tag + " app_end"] = 1;
        for (int n = 0; n < kEvents; ++n)
            expected[tag + " e " + KVQJSON::JSONStringFromDictionary({{"n", tag + "-" + std::to_string(n)}})] = 1;
    }
    EXPECT_EQ(delivered, expected);
}

} // namespace
