// Downloading and unpacking a 20 MB asset archive from a local https server,
// through the asset manager's whole path: the queued download, the copy into
// the package file, the size check, the unpacking into the temporary folder
// and the move into place. Reports megabytes of archive per second
// (`mb_per_s`); the goal is at least 40.

#include <benchmark/benchmark.h>

#include "assets/KVQAssetManager.h"
#include "services/assets/AssetTestHelpers.h"
#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"
#include "MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using namespace Ondrel::Assets;

namespace
{

constexpr size_t kArchiveBytes = 20u << 20;

// Twenty 1 MB members of random bytes, stored: an archive of about 20 MB.
std::string makeArchive()
{
    Kestovar::Testing::TempFolder scratch;
    std::mt19937 random(7);
    std::vector<Kestovar::Testing::ZipMember> members;
    for (int i = 0; i < 20; ++i)
    {
        std::string bytes(kArchiveBytes / 20, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        members.push_back({"levels/part" + std::to_string(i) + ".bin", std::move(bytes)});
    }
    Kestovar::Testing::writeZipFile(scratch.file("pack.zip"), members, 0);
    std::string archive;
    Kestovar::Host::readWholeFile(scratch.file("pack.zip"), archive);
    return archive;
}

void BM_DownloadAndUnpack(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    const std::string archive = makeArchive();
    Testing::LocalAssetService service;
    service.server.serve("/orvex/api//downloadasset/bench/pack", archive, "application/zip");
    Kestovar::Host::MainThreadQueue& queue = service.queue;
    AssetManagerEnvironment& environment = service.environment;
    int ended = 0;
    bool succeeded = true;
    environment.notifications->addObserver([&](const DownloadNotification& n) {
        if (n.name == DownloadSucceededNotification || n.name == DownloadFailedNotification ||
            n.name == DownloadCancelledNotification)
        {
            ++ended;
            succeeded = succeeded && n.name == DownloadSucceededNotification;
        }
    });
    Kestovar::Testing::TempFolder folder;
    KVQAssetManager manager(folder.path(), "bench", "en", "HQ", "1.0", "iphone", "0640x0960", environment);
    manager.parseServerData(R"({"result": {"data": [{"asset": "pack", "assetVersion": "1.0", "fileName": "pack.zip",
        "fileSize": )" + std::to_string(archive.size()) +
                            R"(, "fileSizeUncompressed": )" + std::to_string(archive.size()) + "}]}}");

    for (auto _ : state)
    {
        const int before = ended;
        manager.downloadAssetNamed("pack", "1.0", true, true, {});
        // The game loop drains the queue once a frame; here as soon as possible.
        while (ended == before)
        {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        std::filesystem::remove_all(folder.file("pack"));
        state.ResumeTiming();
    }
    if (!succeeded)
        state.SkipWithError("a download failed");
    state.counters["mb_per_s"] = benchmark::Counter(static_cast<double>(archive.size()) / (1024.0 * 1024.0),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_DownloadAndUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
