// The main program's analytics across kills and quits, run as a player would
// (headless, paced in real time), against a local analytics service and a
// backend answering the log level "FULL" (https on 127.0.0.1, port 0), for a
// player of 20: a first start taps six links of the title (the service
// failing the first three sends with 500, 408 and 429), leaves for the
// background while the service holds its answer, and is killed; or its start
// is answered 500 and it is killed in the foreground. More starts with the
// service answering (two, or more until nothing is left to deliver: the runs
// end on what the service has taken, not on a count of frames) deliver each
// request of every start exactly once, in the order it was made.

#include "ProgramRun.h"

#include "services/analytics/AnalyticsTestServer.h"
#include "support/engine/SqlFiles.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing;
using namespace Ondrel::Analytics::Testing;
using namespace std::chrono_literals;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Six taps on the title's two link buttons (its page to the social network,
// its micro-blog), more than a second apart, once the title takes input.
std::string sixLinks()
{
    std::string script = "points 320 480\n0 wait screen 3\n";
    for (int tap = 0; tap < 6; ++tap)
    {
        const int frame = 500 + 80 * tap;
        const char* x = tap % 2 == 0 ? "234" : "288";
        script += std::to_string(frame) + " down 1 " + x + " 430\n";
        script += std::to_string(frame + 2) + " up 1 " + x + " 430\n";
    }
    return script;
}

// The program started in a folder of its own, killed when it goes, its
// output kept in a file there.
class RunningProgram
{
public:
    RunningProgram(const std::string& folder, const std::vector<std::string>& arguments)
        : mLog(folder + "/killed-run.txt")
    {
        std::vector<std::string> words = {ONDREL_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        mPid = ::fork();
        if (mPid == 0)
        {
            const int log = ::open(mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (::chdir(folder.c_str()) != 0 || log < 0 || ::dup2(log, STDOUT_FILENO) < 0 ||
                ::dup2(log, STDERR_FILENO) < 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }

    ~RunningProgram()
    {
        if (mPid > 0 && !mEnded)
            kill();
    }

    bool started() const { return mPid > 0; }
    bool running()
    {
        if (mPid <= 0 || mEnded)
            return false;
        if (::waitpid(mPid, &mStatus, WNOHANG) == mPid)
            mEnded = true;
        return !mEnded;
    }
    // True when the kill ended it (it had not ended by itself).
    bool kill()
    {
        ::kill(mPid, SIGKILL);
        if (!mEnded)
            ::waitpid(mPid, &mStatus, 0);
        mEnded = true;
        return WIFSIGNALED(mStatus) && WTERMSIG(mStatus) == SIGKILL;
    }
    std::string output() const { return readFile(mLog); }

private:
    std::string mLog;
    pid_t mPid = -1;
    int mStatus = 0;
    bool mEnded = false;
};

// A request as the test names it: method and "data".
std::string label(const Fields& fields)
{
    const auto data = fields.find("data");
    return fields.at("method") + (data == fields.end() ? "" : " " + data->second);
}

// A player's folder with the services' settings, the local analytics
// service and the backend that answers the log level "FULL".
class AnalyticsWorld
{
public:
    AnalyticsWorld()
    {
        logLevel.setBody("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>status</key><dict><key>code</key><integer>1</integer></dict>"
                         "<key>content</key><dict><key>log_level</key><string>FULL</string></dict></dict></plist>");
        // A first start without the services makes the player's database; the
        // player is 20.
        fs::create_directories(folder.file("data/Library"));
        std::ofstream(folder.file("data/Library/services.json")) << nlohmann::json{{"network_reachable", "1"}}.dump();
        runProgramIn(folder.path(), "--headless --fixed-step --data-dir data --frames 30");
        runSql(folder.file("data/Library/ondrel-Lite.db"),
               "UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'");
        const std::string certificates =
            folder.write("certificates.pem", readFile(service.caFile()) + readFile(logLevel.caFile()));
        std::ofstream(folder.file("data/Library/services.json")) << nlohmann::json{
            {"network_reachable", "1"},
            {"analytics_url", service.url()},
            {"analytics_key", "key"},
            {"analytics_secret", "secret"},
            {"analytics_id_key", "000102030405060708090a0b0c0d0e0f"},
            {"backend_host", logLevel.host()},
            {"backend_key", "backend-key"},
            {"backend_secret", "backend-secret"},
            {"ca_file", certificates}}.dump();
    }

    // The requests of one start the service answered with success, in the
    // order they came.
    std::vector<Fields> delivered(const std::string& session) const
    {
        std::vector<Fields> requests;
        for (const ReceivedRequest& request : service.requests())
            if (request.accepted && request.fields.at("session_hash") == session)
                requests.push_back(request.fields);
        return requests;
    }

    // The starts' session identifiers, in the order they first reached the
    // service.
    std::vector<std::string> sessions() const
    {
        std::vector<std::string> found;
        for (const ReceivedRequest& request : service.requests())
            if (std::find(found.begin(), found.end(), request.fields.at("session_hash")) == found.end())
                found.push_back(request.fields.at("session_hash"));
        return found;
    }

    // Nothing is left for a later start: no backlog file, and the end of
    // every start after the first (which was killed) delivered.
    bool settled() const
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder.file("data/Library/analytics"), error), end;
             !error && it != end; it.increment(error))
            if (it->path().extension() == ".backlog")
                return false;
        const std::vector<std::string> found = sessions();
        for (size_t start = 1; start < found.size(); ++start)
        {
            bool ended = false;
            for (const Fields& request : delivered(found[start]))
                ended = ended || request.at("method") == "app_end";
            if (!ended)
                return false;
        }
        return true;
    }

    // Starts after the first, each for 300 frames (five seconds at least),
    // until nothing is left to deliver: two when nothing is slow; on a
    // loaded machine, where frames and exchanges take longer, more (at most
    // eight). Their output.
    std::string laterStarts() const
    {
        std::string runs;
        for (int start = 0; start < 8 && (start < 2 || !settled()); ++start)
            runs += runProgramIn(folder.path(), "--headless --fill-every 60 --data-dir data --frames 300");
        return runs;
    }

    bool arrived(const std::string& method) const
    {
        for (const ReceivedRequest& request : service.requests())
            if (request.fields.at("method") == method)
                return true;
        return false;
    }

    TempFolder folder;
    AnalyticsService service{"secret"};
    AnalyticsService logLevel{"backend-secret", true, "/misc/analytics/get_log_level"};
};

// The first start is killed once its background's request has reached the
// service: during the quit that follows the background (a run without a
// window cannot stay away), or after it came back to the foreground. The
// failed start went again ahead of the taps.
TEST(OndrelAnalyticsRun, KilledInTheBackgroundWhileAnswersAreHeldEachRequestIsDeliveredOnceInOrder)
{
    struct Case
    {
        const char* name;
        const char* afterTheLinks;
        // What the first start may have made after its background.
        const char* mayFollow;
    };
    const Case cases[] = {
        {"killed during the quit", "1000 background\n", "app_end"},
        {"killed back in the foreground", "1000 background\n1001 foreground\n2400 quit\n", "app_foreground"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnalyticsWorld world;
        AnalyticsService& service = world.service;
        // The first three sends fail (500, 408, 429); the background's is held.
        service.answerNextWith({500, 408, 429});
        service.hold([](const Fields& fields) { return fields.at("method") == "app_background"; });
        writeScript(world.folder.file("first.txt"), sixLinks() + c.afterTheLinks);
        {
            RunningProgram first(world.folder.path(),
                                 {"--headless", "--fill-every", "60", "--data-dir", "data", "--script", "first.txt"});
            ASSERT_TRUE(first.started());
            const auto until = std::chrono::steady_clock::now() + 180s;
            while (!world.arrived("app_background") && first.running() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(5ms);
            ASSERT_TRUE(world.arrived("app_background")) << first.output();
            ASSERT_TRUE(first.kill()) << "the program ended before the kill\n" << first.output();
        }
        // The killed program's connections are gone: what was held fails.
        service.setHttpStatus(500);
        service.release();
        while (service.held() > 0)
            std::this_thread::sleep_for(1ms);
        service.setHttpStatus(200);

        const std::string runs = world.laterStarts();
        ASSERT_TRUE(world.settled()) << runs;
        const std::vector<std::string> starts = world.sessions();
        ASSERT_GE(starts.size(), 3u) << runs;
        for (const ReceivedRequest& request : service.requests())
            EXPECT_TRUE(request.signatureOk) << label(request.fields);

        // Every request of the first start that ever reached the service is
        // delivered exactly once.
        std::map<Fields, int> times;
        for (const ReceivedRequest& request : service.requests())
            if (request.fields.at("session_hash") == starts[0])
                times[request.fields] += 0;
        for (const Fields& request : world.delivered(starts[0]))
            ++times[request];
        for (const auto& [request, count] : times)
            EXPECT_EQ(count, 1) << label(request);

        // In the order made: the start, the six taps, the background, and
        // what came after it before the kill.
        const std::string facebook =
            "navigation_action { \"button_pressed\" : \"facebook\", \"device_id\" : \"NULL\", "
            "\"from_location\" : \"screen_title_menu\", \"player_id\" : \"NULL\", \"target_url\" : \"0\"  }";
        const std::string twitter =
            "navigation_action { \"button_pressed\" : \"twitter\", \"device_id\" : \"NULL\", "
            "\"from_location\" : \"title_menu\", \"player_id\" : \"NULL\", \"target_url\" : \"1\"  }";
        std::vector<std::string> made = {"app_start", facebook, twitter, facebook,
                                         twitter,     facebook, twitter, "app_background"};
        std::vector<std::string> order;
        long long lastTimestamp = 0;
        for (const Fields& request : world.delivered(starts[0]))
        {
            const std::string name = request.at("method");
            if (name == "app_start" || name == "navigation_action" || name.rfind("app_", 0) == 0)
                order.push_back(label(request));
            const long long timestamp = std::stoll(request.at("timestamp"));
            EXPECT_GE(timestamp, lastTimestamp) << label(request);
            lastTimestamp = timestamp;
        }
        if (order.size() == made.size() + 1)
            made.push_back(c.mayFollow);
        EXPECT_EQ(order, made) << runs;

        // Each later start's end, sent at its quit, is delivered once, by
        // the start itself or by the next one.
        for (size_t start = 1; start < starts.size(); ++start)
        {
            std::vector<std::string> ends;
            for (const Fields& request : world.delivered(starts[start]))
                if (request.at("method") == "app_start" || request.at("method") == "app_end")
                    ends.push_back(request.at("method"));
            EXPECT_EQ(ends, (std::vector<std::string>{"app_start", "app_end"})) << "start " << start + 1 << "\n"
                                                                                << runs;
        }
    }
}

// The start is answered 500 and the program killed in the foreground some
// seconds later, with nothing made since that would send it again: it was on
// disk from the moment it was made, and the next start delivers it. Every
// request of each start is delivered once, in the order made.
TEST(OndrelAnalyticsRun, AStartFailedBeforeAKillInTheForegroundIsDeliveredOnceInOrder)
{
    AnalyticsWorld world;
    AnalyticsService& service = world.service;
    service.answerNextWith({500});
    {
        RunningProgram first(world.folder.path(), {"--headless", "--fill-every", "60", "--data-dir", "data"});
        ASSERT_TRUE(first.started());
        const auto answered = [&] {
            const std::vector<ReceivedRequest> requests = service.requests();
            return !requests.empty() && requests[0].status == 500;
        };
        const auto until = std::chrono::steady_clock::now() + 180s;
        while (!answered() && first.running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(answered()) << first.output();
        EXPECT_EQ(service.requests()[0].fields.at("method"), "app_start");
        // Frames go on in the foreground for a while, then the kill.
        std::this_thread::sleep_for(2s);
        ASSERT_TRUE(first.kill()) << "the program ended before the kill\n" << first.output();
    }

    const std::string runs = world.laterStarts();
    ASSERT_TRUE(world.settled()) << runs;
    const std::vector<std::string> starts = world.sessions();
    ASSERT_GE(starts.size(), 3u) << runs;
    for (size_t start = 0; start < starts.size(); ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        // Each request that ever reached the service delivered exactly once.
        std::map<Fields, int> times;
        for (const ReceivedRequest& request : service.requests())
        {
            EXPECT_TRUE(request.signatureOk) << label(request.fields);
            if (request.fields.at("session_hash") == starts[start])
                times[request.fields] += request.accepted ? 1 : 0;
        }
        for (const auto& [request, count] : times)
            EXPECT_EQ(count, 1) << label(request) << "\n" << runs;
        // In the order made: the start first, the end of a start that quit
        // last, and no request made before one delivered after it.
        const std::vector<Fields> delivered = world.delivered(starts[start]);
        ASSERT_FALSE(delivered.empty()) << runs;
        EXPECT_EQ(delivered.front().at("method"), "app_start");
        if (start > 0)
        {
            EXPECT_EQ(delivered.back().at("method"), "app_end") << runs;
        }
        long long lastTimestamp = 0;
        for (const Fields& request : delivered)
        {
            const long long timestamp = std::stoll(request.at("timestamp"));
            EXPECT_GE(timestamp, lastTimestamp) << label(request);
            lastTimestamp = timestamp;
        }
    }
}

} // namespace
