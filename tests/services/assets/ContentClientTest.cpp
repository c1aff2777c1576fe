// The main game's content client and the sibling game's content manager,
// against an asset service on 127.0.0.1.

#include "AssetTestHelpers.h"

#include "assets/OrvexContentClient.h"

#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include "AtomicFile.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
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
using Testing::zipBytes;

constexpr int64_t kNow = 5000000000; // past 2038: dates are 64-bit

std::string noise(size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

class ContentClientTest : public Testing::ServiceFixture
{
protected:
    ContentClientTest()
    {
        OrvexClientHooks hooks;
        hooks.broadcast = [this](int id, const Kestovar::PropertyList& p) { sent.emplace_back(id, p); };
        hooks.setPlayerData = [this](const std::string& row, int64_t value) { rows.emplace_back(row, value); };
        hooks.setBusy = [this](bool on) { busy.push_back(on); };
        hooks.presentAlert = [this](const std::string& t, const std::string& m, const std::string& c,
                                    const std::string& o) {
            alerts.push_back({t, m, c, o});
        };
        hooks.loadArchiveDescription = [this](const std::string& path, const std::string& base) {
            descriptions.emplace_back(path, base);
        };
        hooks.now = [] { return kNow; };
        hooks.text = [this](const std::string& key) { return texts.count(key) ? texts[key] : key; };
        client = std::make_unique<OrvexContentClient>(folder.path(), "iphone", "0640x0960", environment, hooks);
    }

    ~ContentClientTest() override
    {
        client.reset();
        copier.reset();
    }

    void serveCatalog(const std::string& app, const std::vector<Listed>& entries)
    {
        server.serve("/orvex/api//listassets/" + app, listing(entries), "application/json");
    }
    void serveFile(const std::string& app, const std::string& name, const std::string& body)
    {
        server.serve("/orvex/api//downloadasset/" + app + "/" + name, body, "application/octet-stream");
    }

    int count(int id) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }
    std::vector<float> progress(int id) const
    {
        std::vector<float> values;
        for (const auto& [sentId, properties] : sent)
            if (sentId == id)
                values.push_back(properties["downloadProgress"].asFloat());
        return values;
    }
    std::optional<int64_t> lastRow(const std::string& name) const
    {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (it->first == name)
                return it->second;
        return std::nullopt;
    }
    // Asks for the catalog and waits for the answer.
    bool catalog()
    {
        client->reachabilityChanged(status);
        client->requestOrvexAssetCatalog();
        return pumpUntil(queue, [&] { return !client->orvexQueryActive(); });
    }

    std::unique_ptr<OrvexContentClient> client;
    std::vector<std::pair<int, Kestovar::PropertyList>> sent;
    std::vector<std::pair<std::string, int64_t>> rows;
    std::vector<bool> busy;
    std::vector<std::array<std::string, 4>> alerts;
    std::vector<std::pair<std::string, std::string>> descriptions;
    std::map<std::string, std::string> texts;
};

// The prompt threshold: exactly 1 MiB is fetched at once, a byte more is
// offered first; either way nothing already installed is counted, and a
// catalog with nothing to fetch still moves the next check a day ahead.
TEST_F(ContentClientTest, CatalogAnswerOffersOnlyAboveOneMebibyte)
{
    struct Case
    {
        size_t size;
        bool offered;
        bool fetched;
    };
    for (const Case c : {Case{1048576, false, true}, Case{1048577, true, false}})
    {
        SCOPED_TRACE(c.size);
        sent.clear();
        rows.clear();
        client.reset();
        std::atomic<int> asked{0};
        LocalHttpsServer service;
        environment.productionBase = service.url("/orvex/api/");
        transfer.caFile = service.caFile();
        environment.transfer = transfer;
        copier = std::make_unique<EasyURLCopy>(transfer);
        environment.copier = copier.get();
        OrvexClientHooks hooks;
        hooks.broadcast = [this](int id, const Kestovar::PropertyList& p) { sent.emplace_back(id, p); };
        hooks.setPlayerData = [this](const std::string& row, int64_t value) { rows.emplace_back(row, value); };
        hooks.now = [] { return kNow; };
        client = std::make_unique<OrvexContentClient>(folder.path(), "iphone", "0640x0960", environment, hooks);
        service.serve("/orvex/api//listassets/zqj-lite-v2", listing({{"HD", "1.0", "HD.zip", c.size}}),
                      "application/json");
        service.handle("/orvex/api//downloadasset/zqj-lite-v2/HD", [&](const httplib::Request&, httplib::Response& r) {
            ++asked;
            r.status = 404;
        });
        ASSERT_TRUE(catalog());
        EXPECT_EQ(count(OrvexContentClient::DownloadAvailable), c.offered ? 1 : 0);
        EXPECT_EQ(client->hasAssetsToDownload(), c.offered);
        if (c.fetched)
        {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front(), std::make_pair(std::string("DateOfNextOrvexCheck"), kNow + 86400));
            ASSERT_TRUE(pumpUntil(queue, [&] { return count(OrvexContentClient::DownloadsFinished) > 0; }));
            EXPECT_EQ(asked.load(), 1);
            // The failed download makes the next check due and records it.
            EXPECT_EQ(lastRow("DateOfNextOrvexCheck"), 0);
            EXPECT_EQ(lastRow("OrvexDownloadWasInterrupted"), 1);
        }
        else
        {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(client->numBytesForDownload(), static_cast<int32_t>(c.size));
            queue.drain();
            EXPECT_EQ(asked.load(), 0);
        }
        client.reset();
    }
}

TEST_F(ContentClientTest, NothingToFetchStillMovesTheCheckAndNobodyIsAsked)
{
    serveCatalog("zqj-lite-v2", {});
    ASSERT_TRUE(catalog());
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("DateOfNextOrvexCheck"), kNow + 86400));
    // Offline, nothing is asked at all.
    status = 0;
    client->reachabilityChanged(0);
    client->requestOrvexAssetCatalog();
    EXPECT_FALSE(client->orvexQueryActive());
}

// The daily check made before the network is known waits for the first
// report: a first report with a connection makes the request, once; a first
// report without one drops it, and no later report makes it.
TEST_F(ContentClientTest, APostponedCatalogRequestRunsOnTheFirstReportOnly)
{
    struct Case
    {
        std::vector<int> reports;
        int requests;
    };
    for (const Case& c : {Case{{NetworkReachableViaWiFi, 0, NetworkReachableViaCarrier, NetworkReachableViaWiFi}, 1},
                          Case{{0, NetworkReachableViaWiFi, NetworkReachableViaCarrier}, 0}})
    {
        SCOPED_TRACE(c.reports.front());
        client.reset();
        OrvexClientHooks hooks;
        hooks.now = [] { return kNow; };
        client = std::make_unique<OrvexContentClient>(folder.path(), "iphone", "0640x0960", environment, hooks);
        std::atomic<int> asked{0};
        server.handle("/orvex/api//listassets/zqj-lite-v2", [&](const httplib::Request&, httplib::Response& r) {
            ++asked;
            r.set_content(listing({}), "application/json");
        });
        client->requestWhenReachable();
        EXPECT_FALSE(client->orvexQueryActive()) << "nothing is asked before the network is known";
        for (const int report : c.reports)
        {
            status = report;
            client->reachabilityChanged(report);
            ASSERT_TRUE(pumpUntil(queue, [&] { return !client->orvexQueryActive(); }));
        }
        EXPECT_EQ(asked.load(), c.requests);
        client.reset();
    }
}

// A small set: fetched at once behind the busy indicator, unpacked into the
// download folder, its description renamed for the asset and applied with
// the downloaded "Content" folder as base; the set's completion clears a
// recorded interruption.
TEST_F(ContentClientTest, SmallSetInstallsAndClearsTheInterruption)
{
    const std::string archive = zipBytes({{"archive_desc.xml", "<Archive/>"},
                                          {"Content/", ""},
                                          {"Content/Textures/", ""},
                                          {"Content/Textures/hd.png", "png"}});
    serveCatalog("zqj-lite-v2", {{"HD", "1.0", "HD.zip", archive.size()}});
    serveFile("zqj-lite-v2", "HD", archive);
    ASSERT_TRUE(catalog());
    // Recorded as interrupted when queued (a kill would bring it again), and
    // cleared once it is installed.
    ASSERT_TRUE(pumpUntil(queue, [&] { return lastRow("OrvexDownloadWasInterrupted") == 0; }));
    const auto queued =
        std::find(rows.begin(), rows.end(), std::make_pair(std::string("OrvexDownloadWasInterrupted"), int64_t(1)));
    EXPECT_NE(queued, rows.end());
    EXPECT_EQ(lastRow("DateOfNextOrvexCheck"), kNow + 86400);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(count(OrvexContentClient::DownloadProgress), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder.path()) / "Content/Textures/hd.png"));
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0].first, (fs::path(folder.path()) / "archive_desc-HD.xml").string());
    EXPECT_EQ(descriptions[0].second, (fs::path(folder.path()) / "Content").string());
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "archive_desc.xml"));
    const KVQAsset* entry = client->assetManager().assetNamed("HD");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isInstalled);
    EXPECT_FALSE(client->hasAssetsToDownload());
    // Its size check passes against the catalog; another size, or a path out
    // of the folder, fails.
    std::ofstream(fs::path(folder.path()) / "HD.zip") << archive;
    EXPECT_TRUE(client->checkFileSizeWithOrvex((fs::path(folder.path()) / "HD.zip").string()));
    // Through a link, even one that stays in the folder, it is not looked at.
    fs::create_directory_symlink(".", fs::path(folder.path()) / "in");
    EXPECT_FALSE(client->checkFileSizeWithOrvex((fs::path(folder.path()) / "in/HD.zip").string()));
    std::ofstream(fs::path(folder.path()) / "HD.zip") << "short";
    EXPECT_FALSE(client->checkFileSizeWithOrvex("HD.zip"));
    EXPECT_FALSE(client->checkFileSizeWithOrvex("../HD.zip"));
}

// A large set waits for the player: the question names the size (the text
// table's placeholder filled by our code), adds the WiFi advice on a carrier
// network, and a yes fetches with progress to 1 and the end message.
TEST_F(ContentClientTest, LargeSetAsksThenDownloadsWithProgress)
{
    const std::string archive = zipBytes({{"Content/Textures/big.bin", noise(1200000)}});
    serveCatalog("zqj-lite-v2", {{"HD", "1.0", "HD.zip", archive.size()}});
    serveFile("zqj-lite-v2", "HD", archive);
    texts["DOWNLOAD_DISCLAIMER_MB"] = "About %.1f MB %n%s.";
    texts["DOWNLOAD_DISCLAIMER_WIFI"] = "Use WiFi.";
    status = NetworkReachableViaCarrier;
    ASSERT_TRUE(catalog());
    ASSERT_EQ(count(OrvexContentClient::DownloadAvailable), 1);
    client->presentDownloadAlert();
    ASSERT_EQ(alerts.size(), 1u);
    const std::array<std::string, 4> expected = {"DOWNLOAD_HD_ASSETS", "About 1.1 MB %n%s. Use WiFi.", "RATE_LATER",
                                                 "DOWNLOAD"};
    EXPECT_EQ(alerts[0], expected);
    client->alertAnswered(false);
    EXPECT_TRUE(sent.size() == 1u);
    client->alertAnswered(true);
    EXPECT_EQ(count(OrvexContentClient::DownloadPromptAnswer), 1);
    ASSERT_TRUE(pumpUntil(queue, [&] { return count(OrvexContentClient::DownloadsFinished) > 0; }));
    const std::vector<float> values = progress(OrvexContentClient::DownloadProgress);
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
    EXPECT_TRUE(busy.empty());
    EXPECT_EQ(lastRow("OrvexDownloadWasInterrupted"), 0);
    EXPECT_FALSE(client->hasAssetsToDownload());
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder.path()) / "Content/Textures/big.bin"));
}

// A download that fails is tried once a run: the menus' later checks and a
// yes to the question ask the service for nothing more, and the
// interruption it recorded waits for the next start.
TEST_F(ContentClientTest, AFailedDownloadIsTriedOnceARun)
{
    std::atomic<int> lists{0}, downloads{0};
    server.handle("/orvex/api//listassets/zqj-lite-v2", [&](const httplib::Request&, httplib::Response& r) {
        ++lists;
        r.set_content(listing({{"HD", "1.0", "HD.zip", 1000}}), "application/json");
    });
    server.handle("/orvex/api//downloadasset/zqj-lite-v2/HD", [&](const httplib::Request&, httplib::Response& r) {
        ++downloads;
        r.status = 500;
    });
    ASSERT_TRUE(catalog());
    ASSERT_TRUE(pumpUntil(queue, [&] { return count(OrvexContentClient::DownloadsFinished) > 0; }));
    EXPECT_EQ(lastRow("OrvexDownloadWasInterrupted"), 1);
    EXPECT_EQ(lastRow("DateOfNextOrvexCheck"), 0);
    for (int check = 0; check < 3; ++check)
    {
        client->requestWhenReachable();
        client->requestOrvexAssetCatalog();
        client->downloadOrvexAssets();
        queue.drain();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    queue.drain();
    EXPECT_EQ(lists.load(), 1);
    EXPECT_EQ(downloads.load(), 1);
    EXPECT_FALSE(client->orvexQueryActive());
    EXPECT_EQ(lastRow("OrvexDownloadWasInterrupted"), 1);
}

// Twenty downloads wanted at once are queued eight a frame; quitting while
// any waits (queued, or sent without an answer yet) records the interruption
// for the next start.
TEST_F(ContentClientTest, DownloadsAreQueuedAFewAFrameAndAQuitWithOneWaitingRecordsIt)
{
    std::vector<Listed> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back({"pack" + std::to_string(i), "1.0", "pack" + std::to_string(i) + ".zip", 1000});
    serveCatalog("zqj-lite-v2", entries);
    client->assetManager().suspendDownloadQueue();
    ASSERT_TRUE(catalog());
    EXPECT_EQ(client->assetManager().pendingDownloads(), 8);
    queue.drain();
    EXPECT_EQ(client->assetManager().pendingDownloads(), 16);
    queue.drain();
    EXPECT_EQ(client->assetManager().pendingDownloads(), 20);
    EXPECT_EQ(client->numDownloads(), 0) << "none has started";
    rows.clear();
    client->applicationWillTerminate();
    EXPECT_EQ(lastRow("OrvexDownloadWasInterrupted"), 1);
}

// A full page of a thousand small archives is looked through a slice of
// entries a frame, so that no frame waits on all of it: no frame takes more
// than a slice of the answer into the catalogs or queues more than eight
// downloads. Nothing is lost on the way: every entry is counted with its
// listed size and queued, and the next check moves a day ahead.
TEST_F(ContentClientTest, AFullCatalogPageIsSpreadOverFramesAndNothingIsLost)
{
    constexpr size_t kEntries = 1000;
    std::vector<Listed> entries;
    for (size_t i = 0; i < kEntries; ++i)
        entries.push_back({"pack" + std::to_string(i), "1.0", "pack" + std::to_string(i) + ".zip", 1000});
    serveCatalog("zqj-lite-v2", entries);
    KVQAssetManager& manager = client->assetManager();
    manager.suspendDownloadQueue();
    client->reachabilityChanged(status);
    client->requestOrvexAssetCatalog();
    ASSERT_TRUE(pumpUntil(queue, [&] { return !manager.serverAssetCatalog().empty(); }));
    EXPECT_LE(manager.serverAssetCatalog().size(), SlicedPass::kEntriesPerFrame) << "the answer's first frame";
    pumpFramesOfBoundedWork(queue, manager, ContentClientBase::kDownloadsPerFrame,
                            [&] { return manager.pendingDownloads() < static_cast<int>(kEntries); });
    EXPECT_EQ(manager.pendingDownloads(), static_cast<int>(kEntries));
    EXPECT_FALSE(client->orvexQueryActive());
    EXPECT_EQ(client->totalNumDownloads(), static_cast<int32_t>(kEntries));
    EXPECT_EQ(client->numBytesForDownload(), static_cast<int32_t>(kEntries * 1000));
    ASSERT_EQ(manager.currentLocalAssetCatalog().size(), kEntries);
    for (const auto& [name, entry] : manager.currentLocalAssetCatalog())
        EXPECT_EQ(entry.fileSizeCompressed, 1000u) << name;
    EXPECT_EQ(count(OrvexContentClient::DownloadAvailable), 0) << "a small set is not offered";
    EXPECT_EQ(lastRow("DateOfNextOrvexCheck"), kNow + 86400);
}

TEST(PutNumberIntoText, FillsTheFirstPlaceholderOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"%.1f MB", "2.5 MB"},          {"%@ MB", "2.50 MB"},     {"%d MB", "2 MB"},
        {"100%% of %.0f", "100% of 2"}, {"%s %n %x", "%s %n %x"}, {"%f", "2.500000"},
        {"%.1f %.1f", "2.5 "},          {"none", "none"},         {"trailing %", "trailing %"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(putNumberIntoText(text, 2.5), expected) << text;
}

// The sibling's content: offline the version check answers "latest" at once;
// online a plain catalog request never starts a download, the download
// ends with the archive under its fixed name and one last progress of 1,
// and the check then compares versions.
TEST_F(ContentClientTest, SiblingContentChain)
{
    ZorritAssetManager& zorrit = client->zorritAssetManager();
    const std::string archive = zipBytes({{"zorrit.txt", noise(40000)}});
    serveCatalog("zqj-zorrit-demo-V2", {{"Zorrit-Demo-Content", "1.0", "ZorritDemoContent-Final.zip", archive.size()}});
    serveFile("zqj-zorrit-demo-V2", "Zorrit-Demo-Content", archive);

    client->reachabilityChanged(0);
    EXPECT_FALSE(zorrit.checkIfDownloadedFileIsComplete());
    zorrit.doVersionCheck();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, OrvexContentClient::ZorritVersionResult);
    EXPECT_EQ(sent[0].second["isLatestVersion"].asInt(), 1);
    sent.clear();
    zorrit.requestOrvexCatalog();
    EXPECT_FALSE(zorrit.buildingLocalAssetCatalog());

    client->reachabilityChanged(NetworkReachableViaWiFi);
    std::ofstream(fs::path(folder.path()) / "ZorritDemoContent-Final.zip") << "broken";
    zorrit.deleteCorruptFile();
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "ZorritDemoContent-Final.zip"));
    zorrit.requestOrvexCatalog();
    ASSERT_TRUE(pumpUntil(queue, [&] { return zorrit.assetManager().assetCatalogDownloaded(); }));
    queue.drain();
    EXPECT_NE(zorrit.assetManager().assetNamed("Zorrit-Demo-Content"), nullptr);
    EXPECT_EQ(zorrit.assetManager().pendingDownloads(), 0);
    EXPECT_TRUE(sent.empty());

    zorrit.downloadAsset();
    EXPECT_EQ(zorrit.numBytesForDownload(), static_cast<int32_t>(archive.size()));
    ASSERT_TRUE(pumpUntil(queue, [&] {
        const std::vector<float> v = progress(OrvexContentClient::ZorritDownloadProgress);
        return !v.empty() && v.back() == 1.0f;
    }));
    const std::vector<float> values = progress(OrvexContentClient::ZorritDownloadProgress);
    for (size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_LT(values[i], 1.0f);
    EXPECT_TRUE(zorrit.checkIfDownloadedFileIsComplete());
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "ZorritDemoContent-Final.zip"));
    EXPECT_EQ(zorrit.numBytesForDownload(), 0);
    EXPECT_TRUE(zorrit.assetManager().assetNamed("Zorrit-Demo-Content")->isInstalled);
    EXPECT_TRUE(fs::exists(fs::path(folder.path()) / ZorritAssetManager::kCatalogFile));
    // The main set's counters are not the sibling's.
    EXPECT_EQ(client->numDownloads(), 0);
    EXPECT_TRUE(busy.empty());

    sent.clear();
    zorrit.doVersionCheck();
    ASSERT_TRUE(pumpUntil(queue, [&] { return !sent.empty(); }));
    EXPECT_EQ(sent[0].second["isLatestVersion"].asInt(), 1);
}

// A newer version on the service: the check answers "not latest", and the
// answer adds only names the local catalog lacks (the installed entry keeps
// its version). A check whose catalog request fails answers as offline.
TEST_F(ContentClientTest, SiblingVersionCheckAgainstNewerAndFailedCatalog)
{
    ZorritAssetManager& zorrit = client->zorritAssetManager();
    KVQAsset installed;
    installed.assetName = "Zorrit-Demo-Content";
    installed.assetFileName = "ZorritDemoContent-Final.zip";
    installed.assetVersion = "1.0";
    installed.isInstalled = true;
    zorrit.assetManager().setCurrentLocalAssetCatalog({{installed.assetName, installed}});
    serveCatalog("zqj-zorrit-demo-V2", {{"Zorrit-Demo-Content", "2.0", "ZorritDemoContent-Final.zip", 10},
                                        {"Other", "1.0", "other.zip", 10}});
    client->reachabilityChanged(NetworkReachableViaWiFi);
    zorrit.doVersionCheck();
    ASSERT_TRUE(pumpUntil(queue, [&] { return !sent.empty(); }));
    EXPECT_EQ(sent[0].second["isLatestVersion"].asInt(), 0);
    EXPECT_EQ(zorrit.assetManager().assetNamed("Zorrit-Demo-Content")->assetVersion, "1.0");
    EXPECT_NE(zorrit.assetManager().assetNamed("Other"), nullptr);

    sent.clear();
    // Nothing listens on port 1 of this computer.
    environment.productionBase = "https://127.0.0.1:1/orvex/api/";
    bool answered = false, latest = false;
    ZorritAssetManager failing(folder.path(), "iphone", "0640x0960", environment, [&](bool isLatest) {
        answered = true;
        latest = isLatest;
    });
    failing.setReachabilityStatus(NetworkReachableViaWiFi);
    failing.doVersionCheck();
    ASSERT_TRUE(pumpUntil(queue, [&] { return answered; }));
    EXPECT_TRUE(latest);
}

// A download asked for before the catalog lists the content asks for the
// catalog and follows its answer; a catalog without it, or content already
// complete and current, ends the download at once (60, or a last 58 of 1).
TEST_F(ContentClientTest, SiblingDownloadBeforeTheCatalogAndWithNothingToFetch)
{
    ZorritAssetManager& zorrit = client->zorritAssetManager();
    const std::string archive = zipBytes({{"zorrit.txt", noise(3000)}});
    serveFile("zqj-zorrit-demo-V2", "Zorrit-Demo-Content", archive);
    serveCatalog("zqj-zorrit-demo-V2", {{"Zorrit-Demo-Content", "1.0", "ZorritDemoContent-Final.zip", archive.size()}});
    client->reachabilityChanged(NetworkReachableViaWiFi);
    zorrit.downloadAsset();
    ASSERT_TRUE(pumpUntil(queue, [&] {
        const std::vector<float> v = progress(OrvexContentClient::ZorritDownloadProgress);
        return !v.empty() && v.back() == 1.0f;
    }));
    EXPECT_TRUE(zorrit.checkIfDownloadedFileIsComplete());

    // Installed and current: the content in place ends the download.
    sent.clear();
    zorrit.downloadAsset();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, OrvexContentClient::ZorritDownloadProgress);
    EXPECT_FLOAT_EQ(sent[0].second["downloadProgress"].asFloat(), 1.0f);

    // A service that does not list the content: the download fails.
    sent.clear();
    TempFolder other;
    bool ended = false, inPlace = true;
    LocalHttpsServer bare;
    bare.serve("/orvex/api//listassets/zqj-zorrit-demo-V2", listing({}), "application/json");
    environment.productionBase = bare.url("/orvex/api/");
    environment.transfer.caFile = bare.caFile();
    ZorritAssetManager unlisted(other.path(), "iphone", "0640x0960", environment, nullptr, [&](bool done) {
        ended = true;
        inPlace = done;
    });
    unlisted.setReachabilityStatus(NetworkReachableViaWiFi);
    unlisted.downloadAsset();
    ASSERT_TRUE(pumpUntil(queue, [&] { return ended; }));
    EXPECT_FALSE(inPlace);
}

// Stop during a download deletes the partial file (and only it); a failed sibling
// download is reported (60) and leaves the main counters alone.
TEST_F(ContentClientTest, SiblingStopAndFailure)
{
    ZorritAssetManager& zorrit = client->zorritAssetManager();
    std::atomic<bool> release{false};
    std::atomic<bool> reached{false};
    serveCatalog("zqj-zorrit-demo-V2", {{"Zorrit-Demo-Content", "1.0", "ZorritDemoContent-Final.zip", 5000}});
    server.handle("/orvex/api//downloadasset/zqj-zorrit-demo-V2/Zorrit-Demo-Content",
                  [&](const httplib::Request&, httplib::Response& r) {
                      reached = true;
                      while (!release)
                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      r.status = 404;
                  });
    client->reachabilityChanged(NetworkReachableViaWiFi);
    zorrit.requestOrvexCatalog();
    ASSERT_TRUE(pumpUntil(queue, [&] { return zorrit.assetManager().assetCatalogDownloaded(); }));
    zorrit.downloadAsset();
    ASSERT_EQ(zorrit.numBytesForDownload(), 5000);
    // The transfer has made its file once the server sees the request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reached && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(reached);
    EXPECT_TRUE(hasPartialFile(folder.path(), "ZorritDemoContent-Final.zip"));
    // A file of the download's name is an earlier, complete one: the stop
    // removes only the file the body was arriving in.
    const fs::path installed = fs::path(folder.path()) / "ZorritDemoContent-Final.zip";
    std::ofstream(installed) << "earlier";
    zorrit.stopAllDownloads();
    EXPECT_EQ(zorrit.numBytesForDownload(), 5000);
    release = true;
    pumpUntil(queue, [&] { return zorrit.assetManager().pendingDownloads() == 0; });
    queue.drain();
    EXPECT_FALSE(hasPartialFile(folder.path(), "ZorritDemoContent-Final.zip"));
    EXPECT_EQ(Testing::readFile(installed), "earlier");

    sent.clear();
    zorrit.downloadAsset();
    ASSERT_TRUE(pumpUntil(queue, [&] { return count(OrvexContentClient::ZorritDownloadFailed) > 0; }));
    EXPECT_EQ(zorrit.numBytesForDownload(), 0);
    EXPECT_EQ(client->returnedDownloads(), 0);
    EXPECT_EQ(client->currentDownloadCount(), 0);
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace Ondrel::Assets
