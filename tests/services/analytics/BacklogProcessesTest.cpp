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

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A child running one session; its first line of output is the session's
// identifier.
class SessionProcess
{
public:
    explicit SessionProcess(const std::vector<std::string>& arguments)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<char*> argv = {const_cast<char*>(ANALYTICS_SESSION)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        mPid = ::fork();
        if (mPid == 0)
        {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execv(ANALYTICS_SESSION, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        mOut = fds[0];
    }

    ~SessionProcess()
    {
        if (mPid > 0 && !mReaped)
        {
            ::kill(mPid, SIGKILL);
            wait();
        }
        if (mOut >= 0)
            ::close(mOut);
    }

    // The session's identifier (read on the first call).
    const std::string& session()
    {
        char c;
        while (mSession.empty() && mOut >= 0 && ::read(mOut, &c, 1) == 1 && c != '\n')
            mLine += c;
        if (mSession.empty())
            mSession = mLine;
        return mSession;
    }

    // The exit status, or -signal when killed.
    int wait()
    {
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mReaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t mPid = -1;
    int mOut = -1;
    bool mReaped = false;
    std::string mLine;
    std::string mSession;
};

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
        std::vector<std::unique_ptr<SessionProcess>> sessions;
        std::vector<std::string> names;
        for (int pair = first; pair < first + kPairsAtOnce && pair < kPairs; ++pair)
        {
            // Both clocks of a pair start at the same whole second.
            const std::string second = std::to_string(1360843200 + 1000 * pair);
            for (const char* which : {"a", "b"})
            {
                names.push_back(std::to_string(pair) + which);
                sessions.push_back(std::make_unique<SessionProcess>(std::vector<std::string>{
                    library.path(), service.url(), service.caFile(), second, names.back(), std::to_string(kEvents)}));
            }
        }
        for (size_t i = 0; i < sessions.size(); ++i)
        {
            const std::string session = sessions[i]->session();
            ASSERT_FALSE(session.empty()) << names[i];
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
