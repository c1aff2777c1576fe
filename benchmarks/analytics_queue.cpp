// The analytics queue while offline: queueing 5,000 events (each built and
// signed, the same-second duplicate check included), then writing them to
// backlog files. Counters: `add_us`, microseconds per queued event (goal at
// most 10), and `save_ms`, milliseconds to write the 5,000 to the backlog
// (goal at most 250).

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
    explicit OfflineQueue(const std::string& library) : defaults(library), backlog(library, [] { return 1360843200.0; })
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
        options.clock = [] { return 1360843200.0; }; // one second: the duplicate check has work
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
        OfflineQueue offline(library.path());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kEvents; ++n)
            offline.connection->analyticsEvent("level_end", context(n));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (offline.connection->outboundQueue().size() != kEvents)
            state.SkipWithError("events were lost");
    }
    state.counters["add_us"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * kEvents);
}
BENCHMARK(BM_QueueAdd)->Unit(benchmark::kMillisecond);

void BM_BacklogSave(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    Kestovar::Testing::TempFolder library;
    OfflineQueue offline(library.path());
    for (int n = 0; n < kEvents; ++n)
        offline.connection->analyticsEvent("level_end", context(n));
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        offline.connection->saveQueue();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        std::filesystem::remove_all(offline.backlog.folder());
        state.ResumeTiming();
    }
    state.counters["save_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BacklogSave)->Unit(benchmark::kMillisecond);

} // namespace
