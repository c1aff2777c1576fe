// What a hostile asset service costs the frame loop: each game's content
// client asks a local https service for its list and downloads what it
// offers, while the loop drains the main-thread queue once a frame (60 a
// second). Scenarios (the first argument):
//   0  a list of 100,000 entries (far beyond the bounded listing)
//   1  a full page of 1,000 entries, each a small archive to fetch
//   2  a 300 MiB download against a listing of 1,000 bytes
// The second argument picks the client: 0 the sibling program's, 1 the main
// game's. Counters: `max_frame_ms`, the longest main-thread work of one frame
// (goal under 50), `max_frame_cpu_ms`, the most processor time the main
// thread spent in one frame (the same, without the waits a busy machine
// adds), and `rss_growth_mb`, the most the resident memory grew over its size
// before the check (goal under 100).

#include <benchmark/benchmark.h>

#include "assets/OrvexContentClient.h"
#include "assets/ZorritContentClient.h"
#include "services/assets/AssetTestHelpers.h"
#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>

using namespace Ondrel::Assets;

namespace
{

enum Scenario
{
    HugeList = 0,
    FullPage = 1,
    OversizedDownload = 2,
};

double threadCpuMilliseconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string smallArchive()
{
    Kestovar::Testing::TempFolder scratch;
    Kestovar::Testing::writeZipFile(scratch.file("a.zip"), {{"Content/", ""}, {"Content/a.txt", "a"}}, 0);
    std::string bytes;
    Kestovar::Host::readWholeFile(scratch.file("a.zip"), bytes);
    return bytes;
}

// The service's list: `count` archives of `size` bytes each.
std::string listing(size_t count, size_t size)
{
    std::string data;
    data.reserve(count * 160);
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = "pack" + std::to_string(i);
        data += (i ? "," : "") + nlohmann::json{{"asset", name},
                                                {"assetVersion", "1.0"},
                                                {"fileName", name + ".zip"},
                                                {"fileSize", size},
                                                {"fileSizeUncompressed", size * 4}}
                                     .dump();
    }
    return R"({"result": {"data": [)" + data + "]}}";
}

void BM_ContentClientFrames(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    const auto scenario = static_cast<Scenario>(state.range(0));
    const bool mainGame = state.range(1) == 1;
    const std::string app = mainGame ? OrvexContentClient::kAppName : ZorritContentClient::kAppName;
    const std::string archive = smallArchive();
    const std::string list = scenario == HugeList   ? listing(100000, archive.size())
                             : scenario == FullPage ? listing(1000, archive.size())
                                                    : listing(1, 1000);
    Testing::LocalAssetService service;
    Kestovar::Testing::LocalHttpsServer& server = service.server;
    Kestovar::Host::MainThreadQueue& queue = service.queue;
    server.serve("/orvex/api//listassets/" + app, list, "application/json");
    // Everything else asked for: the small archive, or 300 MiB for the
    // oversized download.
    const std::string chunk(64 * 1024, 'z');
    server.handle("/orvex/api//downloadasset/" + app + "/.*", [&](const httplib::Request&, httplib::Response& r) {
        if (scenario != OversizedDownload)
        {
            r.set_content(archive, "application/zip");
            return;
        }
        r.set_chunked_content_provider("application/zip", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= (size_t(300) << 20))
            {
                sink.done();
                return true;
            }
            return sink.write(chunk.data(), chunk.size());
        });
    });

    double maxFrameMs = 0, maxFrameCpuMs = 0, growth = 0;
    for (auto _ : state)
    {
        Kestovar::Testing::TempFolder folder;
        const AssetManagerEnvironment& environment = service.environment;
        std::unique_ptr<ContentClientBase> client;
        std::function<bool()> done;
        if (mainGame)
        {
            OrvexClientHooks hooks;
            auto orvex = std::make_unique<OrvexContentClient>(folder.path(), "iphone", "0640x0960", environment, hooks);
            OrvexContentClient* raw = orvex.get();
            raw->reachabilityChanged(NetworkReachableViaWiFi);
            raw->requestOrvexAssetCatalog();
            done = [raw] { return !raw->orvexQueryActive() && !raw->hasDownloadsWaiting(); };
            client = std::move(orvex);
        }
        else
        {
            ZorritClientHooks hooks;
            hooks.playerData = [](const std::string&) { return std::optional<int64_t>(0); };
            auto zorrit =
                std::make_unique<ZorritContentClient>(folder.path(), "iphone", "0640x0960", environment, hooks);
            ZorritContentClient* raw = zorrit.get();
            raw->reachabilityChanged(NetworkReachableViaWiFi);
            raw->checkForCatalog();
            done = [raw] { return !raw->catalogRequestActive() && !raw->hasDownloadsWaiting(); };
            client = std::move(zorrit);
        }
        const double before = residentMegabytes();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool finished = false;
        while (std::chrono::steady_clock::now() < limit)
        {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = threadCpuMilliseconds();
            queue.drain();
            maxFrameCpuMs = std::max(maxFrameCpuMs, threadCpuMilliseconds() - cpu);
            const auto end = std::chrono::steady_clock::now();
            maxFrameMs = std::max(maxFrameMs, std::chrono::duration<double, std::milli>(end - start).count());
            growth = std::max(growth, residentMegabytes() - before);
            if (done() && queue.empty())
            {
                finished = true;
                break;
            }
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
        if (!finished)
            state.SkipWithError("the client did not finish within 120 s");
        client.reset();
    }
    state.counters["max_frame_ms"] = maxFrameMs;
    state.counters["max_frame_cpu_ms"] = maxFrameCpuMs;
    state.counters["rss_growth_mb"] = growth;
}

} // namespace

BENCHMARK(BM_ContentClientFrames)
    ->ArgsProduct({{HugeList, FullPage, OversizedDownload}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
