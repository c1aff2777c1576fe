// A small program that the analytics process tests run as a child: one
// session of the game's analytics on a Library folder that another session
// may be using at the same time.
//
//   analytics_session LIBRARY URL CA_FILE SECONDS TAG EVENTS
//     Starts the analytics against the service at URL (its certificate in
//     CA_FILE), with a clock that reads SECONDS since 1970 at the start and
//     goes on from there, and plays frames of a few milliseconds: the start
//     (which replays what it may of the backlog), EVENTS events "e" with the
//     context {"n": "TAG-i"}, one every other frame, and every tenth frame a
//     restore (which replays the backlog again when it can). Once every event
//     is made and nothing is on its way, or after 2,000 frames, it quits as
//     the game does (the end sent, the queue saved, the answers on their way
//     waited for). Prints its session identifier on the first line. Exit
//     status 0, or 2 for wrong arguments.

#include "AnalyticsTestOptions.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"
#include "analytics/KVQAnalytics.h"
#include "analytics/KVQConnectionQueueManager.h"
#include "analytics/KVQPersistentAnalyticsConnection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Ondrel::Analytics;

int main(int argc, char** argv)
{
    if (argc != 7)
    {
        std::fprintf(stderr, "usage: analytics_session LIBRARY URL CA_FILE SECONDS TAG EVENTS\n");
        return 2;
    }
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    const double seconds = std::atof(argv[4]);
    const std::string tag = argv[5];
    const int events = std::atoi(argv[6]);
    const auto started = std::chrono::steady_clock::now();

    Kestovar::Host::MainThreadQueue queue;
    {
        KVQConnectionQueueManager transport(TransportSettings{&queue, argv[3], 10, [] { return 2; }});
        KVQAnalyticsOptions options = Testing::testServiceOptions(argv[2], argv[1]);
        options.backend.identity.bundleId = "org.example.ondrel";
        options.backend.clock = [seconds, started] {
            return seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        };
        // Only what is on its way is waited for, however long it takes.
        options.quitWaitSeconds = 60;
        KVQAnalytics& analytics = KVQAnalytics::initWithURL(transport, options);
        std::printf("%s\n", analytics.connection()->sessionID().c_str());
        std::fflush(stdout);

        analytics.logAppStart();
        int made = 0;
        for (int frame = 0; frame < 2000; ++frame)
        {
            queue.drain();
            if (frame % 2 == 0 && made < events)
            {
                analytics.logAnalyticsEvent("e", {{"n", tag + "-" + std::to_string(made)}});
                ++made;
            }
            if (frame % 10 == 5)
                analytics.connection()->restoreBacklogQueue();
            analytics.frameEnded();
            if (made == events && !analytics.connection()->sending() && transport.fetchesInProgress() == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        analytics.logAnalyticsEventAppQuit();
        KVQAnalytics::shutdown();
    }
    return 0;
}
