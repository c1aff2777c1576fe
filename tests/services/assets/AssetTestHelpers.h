#pragma once

// What the asset library's tests share: running the main-thread queue until
// something has happened, an asset service on 127.0.0.1 with the transfer
// environment that reaches it, and the service's list and archives made here.

#include "assets/EasyURLCopy.h"
#include "assets/KVQAssetManager.h"
#include "assets/SlicedPass.h"

#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"
#include "MainThreadQueue.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Ondrel::Assets::Testing
{

// Drains the queue (as the game loop does each frame) until `done` holds or
// the time runs out; returns `done()`.
inline bool pumpUntil(Kestovar::Host::MainThreadQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        queue.drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue.drain();
    return done();
}

// Drains one frame at a time while `more` holds (a thousand frames at the
// most), checking that no frame takes more than a slice of entries into the
// manager's catalogs or queues more than `downloadsPerFrame` downloads.
inline void pumpFramesOfBoundedWork(Kestovar::Host::MainThreadQueue& queue, const KVQAssetManager& manager,
                                    size_t downloadsPerFrame, const std::function<bool()>& more)
{
    for (int frame = 0; frame < 1000 && more(); ++frame)
    {
        const size_t listed = manager.serverAssetCatalog().size();
        const size_t local = manager.currentLocalAssetCatalog().size();
        const int queued = manager.pendingDownloads();
        queue.drain();
        EXPECT_LE(manager.serverAssetCatalog().size() - listed, SlicedPass::kEntriesPerFrame) << frame;
        EXPECT_LE(manager.currentLocalAssetCatalog().size() - local, SlicedPass::kEntriesPerFrame) << frame;
        EXPECT_LE(manager.pendingDownloads() - queued, static_cast<int>(downloadsPerFrame)) << frame;
    }
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::string bytes;
    Kestovar::Host::readWholeFile(path, bytes);
    return bytes;
}

// Whether a download's body is arriving in (or was left in) its hidden file
// beside `name` in `folder`.
inline bool hasPartialFile(const std::filesystem::path& folder, const std::string& name)
{
    const std::string prefix = "." + name + ".tmp-";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The archive's bytes, made by minizip at `level` (stored by default, so an
// archive is a little over its members' sizes).
inline std::string zipBytes(const std::vector<Kestovar::Testing::ZipMember>& members, int level = 0)
{
    Kestovar::Testing::TempFolder scratch;
    const std::string path = scratch.file("a.zip");
    EXPECT_TRUE(Kestovar::Testing::writeZipFile(path, members, level));
    return readFile(path);
}

// An entry of the service's list.
struct Listed
{
    std::string name, version, fileName;
    size_t size;
};

// The service's list answer for `entries`.
inline std::string listing(const std::vector<Listed>& entries)
{
    nlohmann::json data = nlohmann::json::array();
    for (const Listed& e : entries)
        data.push_back({{"asset", e.name},
                        {"assetVersion", e.version},
                        {"fileName", e.fileName},
                        {"fileSize", e.size},
                        {"fileSizeUncompressed", e.size * 2 + 1024}});
    return nlohmann::json{{"result", {{"data", data}}}}.dump();
}

// An asset service on 127.0.0.1 and the environment an asset manager needs
// to reach it (the tests' and the benchmarks'). Whatever uses `copier` must
// go before it does.
struct LocalAssetService
{
    LocalAssetService()
    {
        transfer.mainQueue = &queue;
        transfer.caFile = server.caFile();
        copier = std::make_unique<EasyURLCopy>(transfer);
        environment.transfer = transfer;
        environment.copier = copier.get();
        environment.notifications = std::make_shared<DownloadNotificationCenter>();
        environment.productionBase = server.url("/orvex/api/");
    }

    Kestovar::Host::MainThreadQueue queue;
    Kestovar::Testing::LocalHttpsServer server;
    TransferEnvironment transfer;
    std::unique_ptr<EasyURLCopy> copier;
    AssetManagerEnvironment environment;
};

// The service, a download folder, and the network status the transfers see
// (`status`).
class ServiceFixture : public ::testing::Test, protected LocalAssetService
{
protected:
    ServiceFixture()
    {
        transfer.networkStatus = [this] { return status.load(); };
        copier = std::make_unique<EasyURLCopy>(transfer);
        environment.transfer = transfer;
        environment.copier = copier.get();
    }

    Kestovar::Testing::TempFolder folder;
    std::atomic<int> status{NetworkReachableViaWiFi};
};

// A reply that stalls: a handler that sends the first ten bytes of a
// 1,000-byte body, then waits until `release` is set and ends the transfer.
// The flag is shared so that it outlives the test body (a server thread may
// still be reading it when the body ends); `ReleaseAtEnd` sets it however the
// body ends, or stopping the server would wait for ever.
using ReleaseFlag = std::shared_ptr<std::atomic<bool>>;

struct ReleaseAtEnd
{
    ReleaseFlag flag;
    ~ReleaseAtEnd() { *flag = true; }
};

inline httplib::Server::Handler stallingReply(const ReleaseFlag& release)
{
    return [release](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(1000, "application/octet-stream",
                                      [release](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset == 0)
                                              return sink.write(std::string(10, 'a').data(), 10);
                                          while (!*release)
                                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                          return false;
                                      });
    };
}

} // namespace Ondrel::Assets::Testing
