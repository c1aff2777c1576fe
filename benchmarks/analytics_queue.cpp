// The analytics queue while offline. Counters:
// - `add_us`: microseconds per queued event (each built and signed, the
//   same-second duplicate check included), 5,000 events in a row; goal at
//   most 10.
// - `save_ms`: milliseconds for the save of the background or the quit to
//   have 5,000 waiting events on disk; goal at most 250.
// - `frame_us`: the main thread's time for one frame of play, with one
//   event made in it (`BM_FrameMakingARequest`) and with none
//   (`BM_FrameWithoutRequest`): the event queued, the frame's end handing it
//   to the backlog's writer, and the next frame's turn of the main-thread
//   queue taking in what the writer reports. The writing itself runs on the
//   writer's thread meanwhile, so the frame with an event costs its event's
//   building and signing more than the other, and neither waits for the
//   disk: both far below a frame (16.7 ms).

#include <benchmark/benchmark.h>

#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQBacklogManager.h"
#include "analytics/KVQPersistentAnalyticsConnection.h"
#include "analytics/KVQUserDefaults.h"
#include "support/host/TempFolder.h"

#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <chrono>
#include <filesystem>
#include <memory>

using namespace Ondrel::Analytics;

namespace
{

constexpr int kEvents = 5000;

struct OfflineQueue
{
    explicit OfflineQueue(const std::string& library, std::function<double()> clock)
        : defaults(library), backlog(library, clock)
    {
        BackendConnectionOptions options;
        options.url = "https://127.0.0.1:1/kelvo/bi/v1";
        options.appKey = "key";
        options.appSecret = "secret";
        options.analyticsUser = "user";
        options.analyticsPassword = "pass";
        options.identity.macInfo = std::string(96, 'a');
        options.identity.vendorID = options.identity.macInfo;
        options.identity.bundleId = "com.kestovar.ondrel";
        options.clock = std::move(clock);
        backend = KVQBackendConnection::create(transport, options);
        connection = KVQPersistentAnalyticsConnection::create(backend, defaults, backlog);
        connection->setCanPost(false);
    }

    Kestovar::Host::MainThreadQueue queue;
    KVQConnectionQueueManager transport{TransportSettings{&queue, "", 10, [] { return 0; }}};
    KVQUserDefaults defaults;
    KVQBacklogManager backlog;
    std::shared_ptr<KVQBackendConnection> backend;
    std::shared_ptr<KVQPersistentAnalyticsConnection> connection;
};

// One second for every event: the duplicate check has work.
double oneSecond()
{
    return 1360843200.0;
}

nlohmann::json context(int n)
{
    return {{"level", std::to_string(n % 60)}, {"try", std::to_string(n)}, {"result", "won"}};
}

void BM_QueueAdd(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Kestovar::Testing::TempFolder library;
        auto offline = std::make_unique<OfflineQueue>(library.path(), oneSecond);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kEvents; ++n)
            offline->connection->analyticsEvent("level_end", context(n));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (offline->connection->outboundQueue().size() != kEvents)
            state.SkipWithError("events were lost");
        offline.reset();
        state.ResumeTiming();
    }
    state.counters["add_us"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * kEvents);
}
BENCHMARK(BM_QueueAdd)->Unit(benchmark::kMillisecond);

void BM_BacklogSave(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Kestovar::Testing::TempFolder library;
        auto offline = std::make_unique<OfflineQueue>(library.path(), oneSecond);
        for (int n = 0; n < kEvents; ++n)
            offline->connection->analyticsEvent("level_end", context(n));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        offline->connection->saveQueue();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (offline->backlog.backlogFiles().size() != (kEvents + 624) / 625)
            state.SkipWithError("the backlog was not written");
        offline.reset();
        state.ResumeTiming();
    }
    state.counters["save_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BacklogSave)->Unit(benchmark::kMillisecond);

// Frames of play, one a turn: with `request`, one event is made in each.
void frames(benchmark::State& state, bool request)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    Kestovar::Testing::TempFolder library;
    // A second for every frame: no event is a duplicate.
    double clock = 1360843200.0;
    OfflineQueue offline(library.path(), [&clock] { return clock; });
    double seconds = 0;
    int n = 0;
    for (auto _ : state)
    {
        clock += 1;
        const auto start = std::chrono::steady_clock::now();
        offline.queue.drain();
        if (request)
            offline.connection->analyticsEvent("level_end", context(n++));
        offline.connection->saveQueuedRequests();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frame_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}

void BM_FrameMakingARequest(benchmark::State& state)
{
    frames(state, true);
}
BENCHMARK(BM_FrameMakingARequest)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_FrameWithoutRequest(benchmark::State& state)
{
    frames(state, false);
}
BENCHMARK(BM_FrameWithoutRequest)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
