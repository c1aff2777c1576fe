// The main program run as a player would, headless, from its main menu, with
// its services pointing at local ones on 127.0.0.1: an asset service that
// fails every download is asked once a start, a download unanswered at the
// end is recorded as interrupted, a failed download keeps the installed file
// of its name, a complete one that cannot be installed changes nothing
// installed, an install killed at any of its moves is undone or finished by
// the next start, and an analytics service that
// fails through one start receives every event of both starts once, none of
// them carrying the per-install identifier while the player's age is unknown.

#include "ProgramRun.h"

#include "services/analytics/AnalyticsTestServer.h"
#include "support/engine/SqlFiles.h"
#include "support/engine/ZipWriter.h"
#include "support/host/KilledInstalls.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing;

constexpr const char* kRun = "--headless --fixed-step --fill-every 60 --data-dir data --screen 4 --frames ";

void writeSettings(const TempFolder& folder, const nlohmann::json& settings)
{
    fs::create_directories(folder.file("data/Library"));
    std::ofstream(folder.file("data/Library/services.json")) << settings.dump();
}

// An asset service listing one small archive, whose download the test
// answers, and a player who has told the age gate an age (so the main menu's
// check runs).
class AssetServiceRun : public ::testing::Test
{
protected:
    AssetServiceRun()
    {
        server.handle("/orvex/api//listassets/zqj-lite-v2", [this](const httplib::Request&, httplib::Response& r) {
            ++lists;
            nlohmann::json data = nlohmann::json::array();
            if (offered.empty())
                data.push_back({{"asset", "HD"},
                                {"assetVersion", "1.0"},
                                {"fileName", fileName},
                                {"fileSize", listedSize},
                                {"fileSizeUncompressed", 4000}});
            for (const UninstallableDownload& o : offered)
                data.push_back({{"asset", o.asset},
                                {"assetVersion", "1.0"},
                                {"fileName", o.fileName},
                                {"fileSize", o.body.size()},
                                {"fileSizeUncompressed", 4000}});
            r.set_content(nlohmann::json{{"result", {{"data", data}}}}.dump(), "application/json");
        });
        server.handle("/orvex/api//downloadasset/zqj-lite-v2/([^/?]+)",
                      [this](const httplib::Request& request, httplib::Response& r) {
                          ++downloads;
                          for (const UninstallableDownload& o : offered)
                              if (request.matches[1] == o.asset)
                                  r.set_content(o.body, "application/octet-stream");
                          if (offered.empty() && request.matches[1] == "HD" && answerDownload)
                              answerDownload(r);
                      });
        writeSettings(
            folder,
            {{"network_reachable", "1"}, {"orvex_url", server.url("/orvex/api/")}, {"ca_file", server.caFile()}});
        runProgramIn(folder.path(), std::string(kRun) + "30");
        runSql(database, "UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'");
        lists = 0;
        downloads = 0;
    }

    ~AssetServiceRun() override { *release = true; }

    TempFolder folder;
    const std::string database = folder.file("data/Library/ondrel-Lite.db");
    std::atomic<int> lists{0}, downloads{0};
    std::string fileName = "HD.zip"; // the listed file's name (set before a run)
    size_t listedSize = 1000;        // and its size
    std::function<void(httplib::Response&)> answerDownload;
    // When set (before a run), the service lists these instead, each
    // answered with its whole body.
    std::vector<UninstallableDownload> offered;
    // Lets a held answer go before the server stops.
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    // Last: it stops (and its handlers end) before what they use goes.
    LocalHttpsServer server;
};

TEST_F(AssetServiceRun, AServiceFailingEveryDownloadIsAskedOnceAStart)
{
    answerDownload = [](httplib::Response& r) { r.status = 500; };
    ASSERT_EQ(playerDataRow(database, "PlayerAge"), 20);
    const std::string first = runProgramIn(folder.path(), std::string(kRun) + "1500");
    EXPECT_EQ(lists.load(), 1) << first;
    EXPECT_EQ(downloads.load(), 1) << first;
    EXPECT_EQ(playerDataRow(database, "OrvexDownloadWasInterrupted"), 1);
    EXPECT_EQ(playerDataRow(database, "DateOfNextOrvexCheck"), 0);

    // The interruption brings one more try at the next start, and only one.
    const std::string second = runProgramIn(folder.path(), std::string(kRun) + "1500");
    EXPECT_EQ(lists.load(), 2) << second;
    EXPECT_EQ(downloads.load(), 2) << second;
}

// A download still arriving when the program ends is recorded as interrupted
// (the next start tries it), and the slow service holds the end up no more
// than it held the frames. The body trickles in (a byte every 200 ms of the
// listed 1,000) rather than not at all: a download that receives nothing
// for ten seconds fails on its own, and a loaded machine can take that long
// for the frames.
TEST_F(AssetServiceRun, AQuitWithADownloadUnansweredRecordsTheInterruption)
{
    answerDownload = [release = release](httplib::Response& r) {
        r.set_content_provider(1000, "application/zip", [release](size_t, size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 10 && !*release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return !*release && sink.write("x", 1);
        });
    };
    const std::string output = runProgramIn(folder.path(), std::string(kRun) + "600");
    EXPECT_EQ(lists.load(), 1) << output;
    EXPECT_EQ(downloads.load(), 1) << output;
    EXPECT_EQ(playerDataRow(database, "OrvexDownloadWasInterrupted"), 1);
    EXPECT_GT(playerDataRow(database, "DateOfNextOrvexCheck"), 0) << "the catalog's answer set the next check";
}

// A file of the listed name already in the download folder (an earlier,
// complete download) stays byte for byte through every download of it that
// fails: an error page, a body longer than listed, one far beyond the
// listed size, a short one. Only the download's own hidden file goes.
TEST_F(AssetServiceRun, AFailedDownloadKeepsTheInstalledFile)
{
    fileName = "keep.bin";
    const fs::path orvex = folder.file("data/Library/Orvex");
    const std::string installed = "the installed version, kept";
    for (const FailingDownload& c : failingDownloads(1000))
    {
        SCOPED_TRACE(c.what);
        fs::create_directories(orvex);
        std::ofstream(orvex / "keep.bin", std::ios::binary) << installed;
        answerDownload = [c](httplib::Response& r) {
            r.status = c.status;
            r.set_content(std::string(c.bodySize, 'n'), "application/octet-stream");
        };
        const int before = downloads.load();
        const std::string output = runProgramIn(folder.path(), std::string(kRun) + "600");
        EXPECT_EQ(downloads.load(), before + 1) << output;
        std::ifstream in(orvex / "keep.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), installed) << output;
        for (const auto& entry : fs::directory_iterator(orvex))
            EXPECT_EQ(entry.path().filename().string().find(".keep.bin"), std::string::npos)
                << entry.path() << " is left";
    }
}

// Complete downloads that cannot be installed whole (a body that is no zip
// over a file without an extension, over A.zip and under Content/Levels; a
// good archive under a name that is not a zip's; an archive with a file
// named like an installed folder), all listed at once and
// each asked once in one start: every installed file keeps its bytes and
// nothing is left beside them.
TEST_F(AssetServiceRun, ACompleteDownloadThatCannotBeInstalledChangesNothingInstalled)
{
    offered = uninstallableDownloads(zipOfFiles(uninstallableArchiveMembers()), zipOfFiles(fileOverAFolderMembers()));
    const fs::path orvex = folder.file("data/Library/Orvex");
    const std::map<std::string, std::string> installed = installedBeforeUninstallableDownloads();
    for (const auto& [name, bytes] : installed)
        if (bytes == "<folder>")
            fs::create_directories(orvex / name);
        else
            std::ofstream(orvex / name, std::ios::binary) << bytes;

    const std::string output = runProgramIn(folder.path(), std::string(kRun) + "900");
    EXPECT_EQ(downloads.load(), static_cast<int>(offered.size())) << output;
    std::map<std::string, std::string> after = folderTree(orvex);
    after.erase("localOrvexCatalog.plist");
    EXPECT_EQ(after, installed) << output;
}

// The service's archive, its install killed at each of its renames and links,
// and after each kill a start whose download fails (and after the last one
// whose download succeeds), as the sibling's runs walk it.
TEST_F(AssetServiceRun, AnInstallKilledAtEachMoveIsUndoneOrFinishedByTheNextStarts)
{
    const std::string archive = zipOfFiles(theArchivesMembers());
    fileName = "Kill.zip";
    listedSize = archive.size();
    auto fail = std::make_shared<std::atomic<bool>>(false);
    answerDownload = [fail, archive](httplib::Response& r) {
        if (*fail)
            r.status = 500;
        else
            r.set_content(archive, "application/octet-stream");
    };
    const fs::path orvex = folder.file("data/Library/Orvex");
    for (const auto& [name, bytes] : installedBeforeTheArchive())
        if (bytes == "<folder>")
            fs::create_directories(orvex / name);
        else
            std::ofstream(orvex / name, std::ios::binary) << bytes;

    killAnInstallAtEachCall({.game = GameRun{.program = ONDREL_PROGRAM,
                                             .fillEvery = 60,
                                             .frames = 600,
                                             .arguments = "--screen 4",
                                             .folder = folder.path()},
                             .prepared = folder.file("data"),
                             .killAtCall = KILL_AT_CALL_LIBRARY,
                             .failDownloads = [fail](bool failing) { *fail = failing; },
                             .downloadsAsked = [this] { return downloads.load(); }});
}

TEST(OndrelServicesRun, TwoStartsWithTheServiceFailingInTheFirstDeliverEveryEventOnce)
{
    TempFolder folder;
    Ondrel::Analytics::Testing::AnalyticsService service("secret");
    ASSERT_TRUE(service.running());
    writeSettings(folder, {{"network_reachable", "1"},
                           {"analytics_url", service.url()},
                           {"analytics_key", "key"},
                           {"analytics_secret", "secret"},
                           {"analytics_id_key", "000102030405060708090a0b0c0d0e0f"},
                           {"ca_file", service.caFile()}});

    service.setHttpStatus(503);
    const std::string first = runProgramIn(folder.path(), std::string(kRun) + "300");
    ASSERT_GT(service.count(), 0u) << first;
    service.setHttpStatus(200);
    const std::string second = runProgramIn(folder.path(), std::string(kRun) + "600");

    std::map<std::string, std::map<std::string, int>> delivered; // session, method: times
    std::vector<std::string> sessions;
    for (const Ondrel::Analytics::Testing::ReceivedRequest& request : service.requests())
    {
        EXPECT_TRUE(request.signatureOk);
        // The player's age is unknown: no request identifies the installation.
        EXPECT_EQ(request.fields.count("m_token"), 0u) << request.fields.at("method");
        EXPECT_EQ(request.fields.count("ios_vendor_id"), 0u) << request.fields.at("method");
        const std::string session = request.fields.at("session_hash");
        if (std::find(sessions.begin(), sessions.end(), session) == sessions.end())
            sessions.push_back(session);
        if (request.accepted)
            ++delivered[session][request.fields.at("method")];
    }
    ASSERT_EQ(sessions.size(), 2u) << first << second;
    // The first start's events, sent and failed then, arrive once in the second.
    EXPECT_EQ(delivered[sessions[0]], (std::map<std::string, int>{{"app_end", 1}, {"app_start", 1}})) << second;
    EXPECT_EQ(delivered[sessions[1]]["app_start"], 1) << second;
    // The second start's end may be answered before the program is gone, or
    // be sent by the next start: never twice.
    for (const auto& [method, times] : delivered[sessions[1]])
        EXPECT_EQ(times, 1) << method;
}

} // namespace
