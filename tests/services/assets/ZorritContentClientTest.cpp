// The sibling program's content client and the main game's demo manager,
// against an asset service on 127.0.0.1 serving a list and zips made here.

#include "AssetTestHelpers.h"

#include "assets/ContentInstall.h"
#include "assets/KVQAssetDownloader.h"
#include "assets/ZorritContentClient.h"

#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace Ondrel::Assets
{
namespace
{

using Kestovar::Testing::LocalHttpsServer;
using Kestovar::Testing::TempFolder;
using Kestovar::Testing::writeZipFile;
using Kestovar::Testing::ZipMember;
using Testing::hasPartialFile;
using Testing::Listed;
using Testing::listing;
using Testing::pumpFramesOfBoundedWork;
using Testing::pumpUntil;
using Testing::readFile;
using Testing::zipBytes;

constexpr int64_t kNow = 5000000000; // past 2038: dates are 64-bit
constexpr const char* kDate = ZorritContentClient::kDateRow;
constexpr const char* kInterrupted = ZorritContentClient::kInterruptedRow;

class ZorritContentClientTest : public Testing::ServiceFixture
{
protected:
    ZorritContentClientTest()
    {
        rows[kDate] = 0;
        rows[kInterrupted] = 0;
        makeClient();
    }

    ~ZorritContentClientTest() override
    {
        client.reset();
        copier.reset();
    }

    void makeClient()
    {
        client.reset();
        environment.notifications = std::make_shared<DownloadNotificationCenter>();
        ZorritClientHooks hooks;
        hooks.broadcast = [this](int id, const Kestovar::PropertyList& p) { sent.emplace_back(id, p); };
        hooks.playerData = [this](const std::string& row) -> std::optional<int64_t> {
            const auto found = rows.find(row);
            return found == rows.end() ? std::nullopt : std::optional<int64_t>(found->second);
        };
        hooks.setPlayerData = [this](const std::string& row, int64_t value) {
            rows[row] = value;
            writes.emplace_back(row, value);
        };
        hooks.setBusy = [this](bool on) { busy.push_back(on); };
        hooks.loadArchiveDescription = [this](const std::string& path, const std::string& base) {
            descriptions.emplace_back(path, base);
        };
        hooks.voiceOverStarted = [this] { voiceOver.push_back("started"); };
        hooks.voiceOverFinished = [this](bool ok) { voiceOver.push_back(ok ? "succeeded" : "failed"); };
        hooks.now = [] { return kNow; };
        client = std::make_unique<ZorritContentClient>(folder.path(), "iphone", "0640x0960", environment, hooks);
        client->restoreSavedCatalog();
    }

    // The local catalog a earlier run left, restored by a fresh client.
    void seedCatalog(const std::vector<KVQAsset>& entries)
    {
        std::map<std::string, KVQAsset> local;
        for (const KVQAsset& entry : entries)
            local[entry.assetName] = entry;
        client->assetManager().setCurrentLocalAssetCatalog(local);
        ASSERT_TRUE(client->assetManager().saveLocalAssetCatalogStateToFileAtPath(
            folder.path() / fs::path(ZorritContentClient::kCatalogFile), nullptr));
        makeClient();
        ASSERT_FALSE(client->buildAssetCatalog());
    }

    void serveList(const std::string& app, const std::vector<Listed>& entries)
    {
        server.serve("/orvex/api//listassets/" + app, listing(entries), "application/json");
    }
    // Serves an asset's body and counts the requests for it.
    void serveAsset(const std::string& app, const std::string& name, const std::string& body, int status = 200)
    {
        server.handle("/orvex/api//downloadasset/" + app + "/" + name,
                      [this, name, body, status](const httplib::Request&, httplib::Response& response) {
                          {
                              std::lock_guard lock(requestsMutex);
                              ++requests[name];
                          }
                          response.status = status;
                          response.set_content(body, "application/octet-stream");
                      });
    }
    int requested(const std::string& name)
    {
        std::lock_guard lock(requestsMutex);
        return requests[name];
    }

    // The first network answer on Wi-Fi, then the daily check; waits until
    // the list has arrived and no service download runs.
    bool dailyCheck()
    {
        client->reachabilityChanged(NetworkReachableViaWiFi);
        client->checkForCatalog();
        // Every report of a finished download is posted before its
        // operation ends, so an empty queue after that has delivered them.
        return pumpUntil(queue, [&] {
            return !client->catalogRequestActive() && client->assetManager().pendingDownloads() == 0 && queue.empty() &&
                   client->currentDownloadCount() == 0;
        });
    }

    int count(int id) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }

    static KVQAsset entry(const std::string& name, const std::string& version, bool installed)
    {
        KVQAsset asset;
        asset.assetName = name;
        asset.assetFileName = name + ".zip";
        asset.assetVersion = version;
        asset.isArchive = true;
        asset.isInstalled = installed;
        return asset;
    }

    std::unique_ptr<ZorritContentClient> client;
    std::vector<std::pair<int, Kestovar::PropertyList>> sent;
    std::map<std::string, int64_t> rows;
    std::vector<std::pair<std::string, int64_t>> writes;
    std::vector<bool> busy;
    std::vector<std::pair<std::string, std::string>> descriptions;
    std::vector<std::string> voiceOver;
    std::mutex requestsMutex;
    std::map<std::string, int> requests;
};

// When the check is due: by the date or the interrupted flag, once a run;
// it waits for the first network answer, which releases it on Wi-Fi only.
TEST_F(ZorritContentClientTest, TheCheckIsDueByDateOrInterruptionAndWaitsForWifi)
{
    struct Case
    {
        const char* what;
        std::optional<int64_t> date, interrupted;
        int firstAnswer;
        bool asks;
    };
    const Case cases[] = {
        {"date passed", kNow - 1, 0, NetworkReachableViaWiFi, true},
        {"date ahead, interrupted", kNow + 100, 1, NetworkReachableViaWiFi, true},
        {"date ahead", kNow + 100, 0, NetworkReachableViaWiFi, false},
        {"date now", kNow, 0, NetworkReachableViaWiFi, false},
        {"no date row", std::nullopt, 1, NetworkReachableViaWiFi, false},
        {"no flag row", kNow - 1, std::nullopt, NetworkReachableViaWiFi, false},
        {"first answer on carrier data", kNow - 1, 0, NetworkReachableViaCarrier, false},
        {"first answer offline", kNow - 1, 0, NetworkNotReachable, false},
    };
    serveList(ZorritContentClient::kAppName, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rows.clear();
        writes.clear();
        if (c.date)
            rows[kDate] = *c.date;
        if (c.interrupted)
            rows[kInterrupted] = *c.interrupted;
        makeClient();
        // Before any network answer the request waits.
        client->checkForCatalog();
        EXPECT_FALSE(client->catalogRequestActive());
        client->reachabilityChanged(c.firstAnswer);
        EXPECT_EQ(client->catalogRequestActive(), c.asks);
        ASSERT_TRUE(pumpUntil(queue, [&] { return !client->catalogRequestActive(); }));
        EXPECT_EQ(client->successfullyQueriedOrvex(), c.asks);
        if (!c.asks)
        {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        // Nothing listed: the next check still moves a day ahead, and a
        // second check in the same run asks nothing.
        EXPECT_EQ(rows[kDate], kNow + 86400);
        rows[kDate] = kNow - 1;
        client->checkForCatalog();
        EXPECT_FALSE(client->catalogRequestActive());
    }
}

// Every network answer reaches the demo manager, but only the first decides
// a check that waited for it: Wi-Fi asks, carrier data or no network only
// mark the check done, and a later Wi-Fi answer asks nothing. The check
// left waiting asks at the next 539 when the network is then Wi-Fi.
TEST_F(ZorritContentClientTest, OnlyTheFirstAnswerReleasesAWaitingCheckWhileTheDemoHearsEveryAnswer)
{
    struct Case
    {
        const char* what;
        std::vector<int> answers;
        bool firstAsks;
        bool nextCheckAsks;
    };
    const Case cases[] = {
        {"wifi", {NetworkReachableViaWiFi}, true, false},
        {"carrier, then wifi", {NetworkReachableViaCarrier, NetworkReachableViaWiFi}, false, true},
        {"offline, then wifi", {NetworkNotReachable, NetworkReachableViaWiFi}, false, true},
        {"wifi, then offline", {NetworkReachableViaWiFi, NetworkNotReachable}, true, false},
        {"carrier, then offline", {NetworkReachableViaCarrier, NetworkNotReachable}, false, false},
    };
    serveList(ZorritContentClient::kAppName, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rows[kDate] = kNow - 1;
        rows[kInterrupted] = 0;
        makeClient();
        EXPECT_EQ(client->demoAssetManager().reachabilityStatus(), NetworkNotReachable);
        client->checkForCatalog();
        ASSERT_TRUE(client->shouldRequestOrvexCatalog());
        for (size_t i = 0; i < c.answers.size(); ++i)
        {
            client->reachabilityChanged(c.answers[i]);
            EXPECT_TRUE(client->initialReachabilityChecked());
            EXPECT_EQ(client->reachabilityStatus(), c.answers[i]) << i;
            EXPECT_EQ(client->demoAssetManager().reachabilityStatus(), c.answers[i]) << i;
            EXPECT_EQ(client->catalogRequestActive(), c.firstAsks) << i;
        }
        ASSERT_TRUE(pumpUntil(queue, [&] { return !client->catalogRequestActive(); }));
        EXPECT_EQ(client->successfullyQueriedOrvex(), c.firstAsks);

        // The next 539 asks at once, on Wi-Fi only, unless a list came.
        client->checkForCatalog();
        EXPECT_EQ(client->catalogRequestActive(), c.nextCheckAsks);
        ASSERT_TRUE(pumpUntil(queue, [&] { return !client->catalogRequestActive(); }));
        EXPECT_EQ(client->successfullyQueriedOrvex(), c.firstAsks || c.nextCheckAsks);
    }
}

// The list in order: what is new, newer or known but not installed is
// fetched; what is installed and current is not, and the check moves a day
// ahead either way.
TEST_F(ZorritContentClientTest, TheListFetchesWhatIsMissingNewerOrNotInstalled)
{
    const std::string archive = zipBytes({{"Content/", ""}, {"Content/a.txt", "a"}});
    seedCatalog({entry("Current", "1.0", true), entry("Broken", "1.0", false), entry("Older", "1.0", true)});
    serveList(ZorritContentClient::kAppName, {{"Current", "1.0", "Current.zip", archive.size()},
                                              {"Broken", "1.0", "Broken.zip", archive.size()},
                                              {"Older", "2.0", "Older.zip", archive.size()},
                                              {"New", "1.0", "New.zip", archive.size()}});
    for (const char* name : {"Current", "Broken", "Older", "New"})
        serveAsset(ZorritContentClient::kAppName, name, archive);
    ASSERT_TRUE(dailyCheck());
    EXPECT_EQ(requested("Current"), 0);
    for (const char* name : {"Broken", "Older", "New"})
    {
        EXPECT_EQ(requested(name), 1) << name;
        const KVQAsset* installed = client->assetManager().assetNamed(name);
        ASSERT_NE(installed, nullptr);
        EXPECT_TRUE(installed->isInstalled) << name;
    }
    EXPECT_EQ(client->assetManager().assetNamed("Older")->assetVersion, "2.0");
    EXPECT_EQ(rows[kDate], kNow + 86400);
    EXPECT_EQ(rows[kInterrupted], 0);
    EXPECT_EQ(client->numDownloads(), 0);
    EXPECT_EQ(busy.front(), true);
    EXPECT_EQ(busy.back(), false);
    EXPECT_TRUE(fs::is_regular_file(folder.path() / fs::path("Content/a.txt")));
    // The installed state is kept for the next run.
    makeClient();
    EXPECT_TRUE(client->assetManager().assetNamed("New")->isInstalled);
}

// A full page of a thousand archives, half of them installed already, is
// looked through a slice of entries a frame: no frame takes more than a slice
// of the answer into the catalogs or queues more than eight downloads, and
// nothing is lost: every listed name is in the local catalog and each one not
// installed is queued once.
TEST_F(ZorritContentClientTest, AFullCatalogPageIsSpreadOverFramesAndNothingIsLost)
{
    constexpr size_t kEntries = 1000;
    std::vector<Listed> listed;
    std::vector<KVQAsset> installed;
    for (size_t i = 0; i < kEntries; ++i)
    {
        const std::string name = "pack" + std::to_string(i);
        listed.push_back({name, "1.0", name + ".zip", 1000});
        if (i % 2 == 0)
            installed.push_back(entry(name, "1.0", true));
    }
    seedCatalog(installed);
    serveList(ZorritContentClient::kAppName, listed);
    KVQAssetManager& manager = client->assetManager();
    manager.suspendDownloadQueue();
    client->reachabilityChanged(NetworkReachableViaWiFi);
    client->checkForCatalog();
    ASSERT_TRUE(pumpUntil(queue, [&] { return !manager.serverAssetCatalog().empty(); }));
    EXPECT_LE(manager.serverAssetCatalog().size(), SlicedPass::kEntriesPerFrame) << "the answer's first frame";
    const int wanted = static_cast<int>(kEntries / 2);
    pumpFramesOfBoundedWork(queue, manager, ContentClientBase::kDownloadsPerFrame,
                            [&] { return client->catalogRequestActive() || manager.pendingDownloads() < wanted; });
    EXPECT_FALSE(client->catalogRequestActive());
    EXPECT_EQ(manager.pendingDownloads(), wanted);
    EXPECT_EQ(rows[kDate], kNow + 86400);
    ASSERT_EQ(manager.currentLocalAssetCatalog().size(), kEntries);
    for (size_t i = 0; i < kEntries; i += 2)
        EXPECT_TRUE(manager.assetNamed("pack" + std::to_string(i))->isInstalled) << i;
    client->applicationWillTerminate();
    EXPECT_EQ(rows[kInterrupted], 1) << "what was queued is finished by the next start";
}

// A failure then a success: the running count returns to 0 and the busy
// indicator goes off, but the failed asset keeps the interruption recorded
// and the check due. The next run fetches it again, and its success ends
// the interruption.
TEST_F(ZorritContentClientTest, AFailureThenASuccessKeepsTheInterruptionUntilARetryInstalls)
{
    const std::string archive = zipBytes({{"Content/b.txt", "b"}});
    serveList(ZorritContentClient::kAppName,
              {{"A", "1.0", "A.zip", archive.size()}, {"B", "1.0", "B.zip", archive.size()}});
    serveAsset(ZorritContentClient::kAppName, "A", "not found", 404);
    serveAsset(ZorritContentClient::kAppName, "B", archive);
    ASSERT_TRUE(dailyCheck());
    EXPECT_EQ(client->currentDownloadCount(), 0);
    EXPECT_EQ(client->numDownloads(), 1);
    EXPECT_EQ(busy.back(), false);
    EXPECT_EQ(rows[kInterrupted], 1);
    EXPECT_EQ(rows[kDate], 0);
    EXPECT_FALSE(client->assetManager().assetNamed("A")->isInstalled);
    EXPECT_TRUE(client->assetManager().assetNamed("B")->isInstalled);
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("A.zip")));

    // The next start: the service answers now.
    LocalHttpsServer fixed;
    fixed.serve("/orvex/api//listassets/dabbleton-free",
                listing({{"A", "1.0", "A.zip", archive.size()}, {"B", "1.0", "B.zip", archive.size()}}),
                "application/json");
    fixed.serve("/orvex/api//downloadasset/dabbleton-free/A", archive, "application/octet-stream");
    client.reset();
    environment.productionBase = fixed.url("/orvex/api/");
    transfer.caFile = fixed.caFile();
    environment.transfer = transfer;
    copier = std::make_unique<EasyURLCopy>(transfer);
    environment.copier = copier.get();
    makeClient();
    ASSERT_TRUE(dailyCheck());
    EXPECT_TRUE(client->assetManager().assetNamed("A")->isInstalled);
    EXPECT_EQ(rows[kInterrupted], 0);
    EXPECT_EQ(rows[kDate], kNow + 86400);
}

// Every archive's description is moved to a name of its asset before it is
// applied with the downloaded "Content" folder, so a later archive's
// description never overwrites an earlier one.
TEST_F(ZorritContentClientTest, EachArchiveDescriptionIsKeptUnderItsAssetsName)
{
    const std::string first = zipBytes({{"archive_desc.xml", "<ArchiveDescription>first</ArchiveDescription>"}});
    const std::string second = zipBytes({{"archive_desc.xml", "<ArchiveDescription>second</ArchiveDescription>"}});
    serveList(ZorritContentClient::kAppName,
              {{"One", "1.0", "One.zip", first.size()}, {"Two", "1.0", "Two.zip", second.size()}});
    serveAsset(ZorritContentClient::kAppName, "One", first);
    serveAsset(ZorritContentClient::kAppName, "Two", second);
    ASSERT_TRUE(dailyCheck());
    const fs::path base = folder.path();
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0], std::make_pair((base / "archive_desc-One.xml").string(), (base / "Content").string()));
    EXPECT_EQ(descriptions[1], std::make_pair((base / "archive_desc-Two.xml").string(), (base / "Content").string()));
    EXPECT_NE(readFile(base / "archive_desc-One.xml").find("first"), std::string::npos);
    EXPECT_NE(readFile(base / "archive_desc-Two.xml").find("second"), std::string::npos);
    EXPECT_FALSE(fs::exists(base / "archive_desc.xml"));
}

// Downloads that must not be used: a body shorter than the list says, and
// archives whose members would leave the download folder. Each fails as a
// download: nothing lands outside, the partial file goes, the interruption
// is recorded and the next check made due.
TEST_F(ZorritContentClientTest, DownloadsThatCannotBeUsedLeaveTheInterruption)
{
    struct Case
    {
        const char* what;
        std::string body;
        size_t listedSize;
    };
    const std::string good = zipBytes({{"Content/ok.txt", "ok"}});
    const std::vector<Case> cases = {
        {"short download", good.substr(0, good.size() / 2), good.size()},
        {"zip-slip member", zipBytes({{"../escaped.txt", "x"}}), 0},
        {"absolute member", zipBytes({{"/tmp/escaped-zorrit-client.txt", "x"}}), 0},
        {"linked member", zipBytes({{"Content/link", "../../escaped.txt", true}}), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const fs::path orvex = fs::path(root.path()) / "Library" / "Orvex";
        fs::create_directories(orvex);
        LocalHttpsServer service;
        const size_t size = c.listedSize ? c.listedSize : c.body.size();
        service.serve("/orvex/api//listassets/dabbleton-free", listing({{"Bad", "1.0", "Bad.zip", size}}),
                      "application/json");
        service.serve("/orvex/api//downloadasset/dabbleton-free/Bad", c.body, "application/octet-stream");
        client.reset();
        environment.productionBase = service.url("/orvex/api/");
        transfer.caFile = service.caFile();
        environment.transfer = transfer;
        copier = std::make_unique<EasyURLCopy>(transfer);
        environment.copier = copier.get();
        environment.notifications = std::make_shared<DownloadNotificationCenter>();
        rows = {{kDate, 0}, {kInterrupted, 0}};
        busy.clear();
        ZorritClientHooks hooks;
        hooks.playerData = [this](const std::string& row) { return std::optional<int64_t>(rows[row]); };
        hooks.setPlayerData = [this](const std::string& row, int64_t value) { rows[row] = value; };
        hooks.setBusy = [this](bool on) { busy.push_back(on); };
        hooks.now = [] { return kNow; };
        client = std::make_unique<ZorritContentClient>(orvex, "iphone", "0640x0960", environment, hooks);
        ASSERT_TRUE(dailyCheck());
        EXPECT_EQ(rows[kInterrupted], 1);
        EXPECT_EQ(rows[kDate], 0);
        EXPECT_EQ(client->currentDownloadCount(), 0);
        EXPECT_EQ(busy, (std::vector<bool>{true, false}));
        EXPECT_FALSE(client->assetManager().assetNamed("Bad")->isInstalled);
        EXPECT_FALSE(fs::exists(orvex / "Bad.zip"));
        EXPECT_FALSE(fs::exists(orvex.parent_path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists(orvex / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/escaped-zorrit-client.txt"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(orvex / "Content" / "link")));
    }
}

// A server-given file name that would leave the download folder is never
// fetched, and an asset name with a folder in it cannot move a description
// out of it.
TEST_F(ZorritContentClientTest, ServerGivenNamesStayInsideTheFolder)
{
    const std::string archive = zipBytes({{"archive_desc.xml", "<ArchiveDescription/>"}});
    serveList(ZorritContentClient::kAppName,
              {{"Escape", "1.0", "../Escape.zip", archive.size()}, {"../../Desc", "1.0", "Desc.zip", archive.size()}});
    serveAsset(ZorritContentClient::kAppName, "Escape", archive);
    server.handle("/orvex/api//downloadasset/dabbleton-free/.*Desc",
                  [&](const httplib::Request&, httplib::Response& response) {
                      response.set_content(archive, "application/octet-stream");
                  });
    ASSERT_TRUE(dailyCheck());
    EXPECT_EQ(requested("Escape"), 0);
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("../Escape.zip")));
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0].first, (folder.path() / fs::path("archive_desc.xml")).string());
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("../../Desc.xml")));
}

// A list that names the download folder itself, or its "Content" folder,
// as an asset's file downloads nothing and leaves every installed file.
TEST_F(ZorritContentClientTest, AListNamingTheFolderOrItsContentKeepsEveryInstalledFile)
{
    folder.write("Content/Zorrit/Data/installed.xml", "<installed/>");
    folder.write("archive_desc-Pack.xml", "<ArchiveDescription/>");
    seedCatalog({entry("Pack", "1.0", true)});
    const std::string archive = zipBytes({{"Content/new.txt", "new"}});
    serveList(ZorritContentClient::kAppName, {{"Pack", "1.0", "Pack.zip", archive.size()},
                                              {"Whole", "1.0", "Content/", archive.size()},
                                              {"Dot", "1.0", ".", archive.size()},
                                              {"Plain", "1.0", "Content", archive.size()}});
    for (const char* name : {"Whole", "Dot", "Plain"})
        serveAsset(ZorritContentClient::kAppName, name, archive);
    ASSERT_TRUE(dailyCheck());
    for (const char* name : {"Whole", "Dot", "Plain"})
        EXPECT_EQ(requested(name), 0) << name;
    EXPECT_EQ(readFile(folder.path() / fs::path("Content/Zorrit/Data/installed.xml")), "<installed/>");
    EXPECT_TRUE(fs::is_regular_file(folder.path() / fs::path("archive_desc-Pack.xml")));
    EXPECT_TRUE(fs::is_regular_file(folder.path() / fs::path(ZorritContentClient::kCatalogFile)));
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("Content/new.txt")));
}

// Quitting while a service download waits (queued, or sent without an answer
// yet) records the interruption, so the next start finishes it.
TEST_F(ZorritContentClientTest, AQuitWithADownloadWaitingRecordsTheInterruption)
{
    const std::string archive = zipBytes({{"Content/a.txt", "a"}});
    serveList(ZorritContentClient::kAppName, {{"Pack", "1.0", "Pack.zip", archive.size()}});
    serveAsset(ZorritContentClient::kAppName, "Pack", archive);
    client->assetManager().suspendDownloadQueue();
    client->reachabilityChanged(NetworkReachableViaWiFi);
    client->checkForCatalog();
    ASSERT_TRUE(pumpUntil(queue, [&] { return client->successfullyQueriedOrvex(); }));
    EXPECT_EQ(client->assetManager().pendingDownloads(), 1);
    EXPECT_EQ(rows[kInterrupted], 1) << "recorded once queued";
    rows[kInterrupted] = 0;
    client->applicationWillTerminate();
    EXPECT_EQ(rows[kInterrupted], 1);
    EXPECT_EQ(requested("Pack"), 0);
}

// The main game's demo: nothing complete before; the download reports its
// share of the bytes (549) and ends under the final name. A newer one
// replaces it, and a name other than the usual one is handled alike.
TEST_F(ZorritContentClientTest, TheDemoDownloadReportsProgressAndReplacesTheFinalFile)
{
    OndrelDemoAssetManager& demo = client->demoAssetManager();
    const std::string first(300000, 'a'), second(200000, 'b'), other(1000, 'c');
    server.serve("/orvex/api//listassets/qjx-ondrel-demo",
                 listing({{"Ondrel-Demo-Content", "1.0", "Demo-1.zip", first.size()},
                          {"Ondrel-Demo-Content-HD", "1.0", "DemoHD.zip", other.size()}}),
                 "application/json");
    serveAsset(OndrelDemoAssetManager::kAppName, "Ondrel-Demo-Content", first);
    serveAsset(OndrelDemoAssetManager::kAppName, "Ondrel-Demo-Content-HD", other);
    const fs::path final = folder.path() / fs::path(OndrelDemoAssetManager::kFinalArchive);

    EXPECT_FALSE(demo.checkIfDownloadedFileIsComplete());
    // Any network will do for the demo, but none will not.
    client->reachabilityChanged(NetworkNotReachable);
    demo.downloadAsset("Ondrel-Demo-Content");
    queue.drain();
    EXPECT_EQ(requested("Ondrel-Demo-Content"), 0);
    client->reachabilityChanged(NetworkReachableViaCarrier);
    demo.downloadAsset("Ondrel-Demo-Content");
    ASSERT_TRUE(
        pumpUntil(queue, [&] { return demo.checkIfDownloadedFileIsComplete() && demo.numBytesForDownload() == 0; }));
    EXPECT_EQ(readFile(final), first);
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("Demo-1.zip")));
    ASSERT_GT(count(ZorritContentClient::DemoDownloadProgress), 0);
    for (const auto& [id, properties] : sent)
    {
        ASSERT_EQ(id, ZorritContentClient::DemoDownloadProgress);
        EXPECT_GE(properties["downloadProgress"].asFloat(), 0.0f);
        EXPECT_LE(properties["downloadProgress"].asFloat(), 1.0f);
    }
    // The demo leaves the service content's counters alone.
    EXPECT_EQ(client->numDownloads(), 0);
    EXPECT_TRUE(busy.empty());

    struct Case
    {
        const char* what;
        std::string name, fileName, bytes;
    };
    const Case cases[] = {
        {"a newer version", "Ondrel-Demo-Content", "Demo-2.zip", second},
        {"another name", "Ondrel-Demo-Content-HD", "DemoHD.zip", other},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalHttpsServer newer;
        newer.serve("/orvex/api//listassets/qjx-ondrel-demo", listing({{c.name, "2.0", c.fileName, c.bytes.size()}}),
                    "application/json");
        newer.serve("/orvex/api//downloadasset/qjx-ondrel-demo/" + c.name, c.bytes, "application/octet-stream");
        client.reset();
        environment.productionBase = newer.url("/orvex/api/");
        transfer.caFile = newer.caFile();
        environment.transfer = transfer;
        copier = std::make_unique<EasyURLCopy>(transfer);
        environment.copier = copier.get();
        makeClient();
        client->reachabilityChanged(NetworkReachableViaWiFi);
        client->demoAssetManager().downloadAsset(c.name);
        ASSERT_TRUE(pumpUntil(queue, [&] { return readFile(final) == c.bytes; }));
        EXPECT_FALSE(fs::exists(folder.path() / fs::path(c.fileName)));
    }
}

// A failed demo download tells the game (551) and leaves no partial file; a
// name the service does not list downloads nothing and tells nothing.
TEST_F(ZorritContentClientTest, AFailedOrUnlistedDemoDownload)
{
    OndrelDemoAssetManager& demo = client->demoAssetManager();
    server.serve("/orvex/api//listassets/qjx-ondrel-demo", listing({{"Ondrel-Demo-Content", "1.0", "Demo.zip", 5000}}),
                 "application/json");
    serveAsset(OndrelDemoAssetManager::kAppName, "Ondrel-Demo-Content", std::string(5000, 'x'), 500);
    client->reachabilityChanged(NetworkReachableViaWiFi);
    demo.downloadAsset("Unknown");
    ASSERT_TRUE(pumpUntil(queue, [&] { return demo.assetManager().assetCatalogDownloaded(); }));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(demo.numBytesForDownload(), 0);
    EXPECT_TRUE(demo.currentAssetName().empty());

    demo.downloadAsset("Ondrel-Demo-Content");
    ASSERT_TRUE(pumpUntil(queue, [&] { return count(ZorritContentClient::DemoDownloadFailed) == 1; }));
    EXPECT_EQ(demo.numBytesForDownload(), 0);
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("Demo.zip")));
    EXPECT_FALSE(demo.checkIfDownloadedFileIsComplete());
}

// Stopping (550) during the demo's download cancels it: the partial file
// goes, and the game hears no failure.
TEST_F(ZorritContentClientTest, StoppingTheDemoDownloadLeavesNoPartialFile)
{
    // The server's reply ends with the test, whatever happens in it.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const Testing::ReleaseAtEnd releaseAtEnd{release};
    server.serve("/orvex/api//listassets/qjx-ondrel-demo", listing({{"Ondrel-Demo-Content", "1.0", "Demo.zip", 1000}}),
                 "application/json");
    server.handle("/orvex/api//downloadasset/qjx-ondrel-demo/Ondrel-Demo-Content", Testing::stallingReply(release));
    OndrelDemoAssetManager& demo = client->demoAssetManager();
    client->reachabilityChanged(NetworkReachableViaWiFi);
    demo.downloadAsset("Ondrel-Demo-Content");
    ASSERT_TRUE(pumpUntil(queue, [&] { return count(ZorritContentClient::DemoDownloadProgress) > 0; }));
    // The body arrives beside the file it will replace once complete.
    EXPECT_TRUE(hasPartialFile(folder.path(), "Demo.zip"));
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("Demo.zip")));
    demo.stopAllDownloads();
    ASSERT_TRUE(pumpUntil(queue, [&] { return demo.numBytesForDownload() == 0 && queue.empty(); }));
    ASSERT_TRUE(pumpUntil(queue, [&] { return !hasPartialFile(folder.path(), "Demo.zip"); }));
    EXPECT_FALSE(fs::exists(folder.path() / fs::path("Demo.zip")));
    EXPECT_EQ(count(ZorritContentClient::DemoDownloadFailed), 0);
    EXPECT_FALSE(demo.checkIfDownloadedFileIsComplete());
}

// Notifications the library may post late or for other requesters: a
// progress report after the demo download ended has no byte count to divide
// by and sends nothing; voice-over downloads drive their panel and never the
// service counters.
TEST_F(ZorritContentClientTest, LateProgressAndVoiceOverNotifications)
{
    auto item = [](nlohmann::json userInfo) {
        auto made = std::make_shared<KVQAssetDownloadItem>();
        made->userInfo = std::move(userInfo);
        return made;
    };
    const auto demoItem = item({{kDownloadEntryKey, entry("Ondrel-Demo-Content", "1.0", false).toCatalogDict()},
                                {OndrelDemoAssetManager::kDemoKey, "YES"}});
    environment.notifications->post(
        DownloadNotification{DownloadProgressUpdateNotification, demoItem, {{kPercentKey, "0.500000"}}, {}});
    EXPECT_TRUE(sent.empty());

    const auto voiceItem = item({{ZorritContentClient::kVoiceOverKey, "YES"}});
    for (const char* name : {DownloadStartedNotification, DownloadSucceededNotification, DownloadStartedNotification,
                             DownloadFailedNotification, DownloadCancelledNotification})
        environment.notifications->post(DownloadNotification{name, voiceItem, {}, {}});
    EXPECT_EQ(voiceOver, (std::vector<std::string>{"started", "succeeded", "started", "failed", "failed"}));
    EXPECT_EQ(client->numDownloads(), 0);
    EXPECT_EQ(client->currentDownloadCount(), 0);
    EXPECT_TRUE(busy.empty());
    EXPECT_TRUE(writes.empty());
}

} // namespace
} // namespace Ondrel::Assets
