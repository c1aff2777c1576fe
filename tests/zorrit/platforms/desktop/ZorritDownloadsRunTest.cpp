// The sibling program run as a player would, headless, with its services
// pointing at an asset service on 127.0.0.1: the main menu's daily check
// installs the service's content on a first start, and a second start the
// same day asks nothing; a list that names the download folder itself, or
// its "Content" folder, leaves every installed file; a failed download keeps
// the installed file of its name, and a complete one that cannot be installed
// changes nothing installed; an install killed at any of its moves is undone
// or finished by the next start; and the do-not-back-up mark stays inside
// the download folder.

#include "support/engine/SqlFiles.h"
#include "support/engine/ZipWriter.h"
#include "support/host/GameRun.h"
#include "support/host/KilledInstalls.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace
{

namespace fs = std::filesystem;
using Kestovar::Testing::LocalHttpsServer;
using Kestovar::Testing::playerDataRow;
using Kestovar::Testing::TempFolder;

std::string archiveBytes(TempFolder& folder)
{
    const std::string path = folder.file("pack.zip");
    EXPECT_TRUE(Kestovar::Testing::writeZipFile(path,
                                                {{"archive_desc.xml", "<ArchiveDescription/>"},
                                                 {"Content/", ""},
                                                 {"Content/Zorrit/", ""},
                                                 {"Content/Zorrit/Data/", ""},
                                                 {"Content/Zorrit/Data/downloaded.txt", "from the service"}},
                                                0));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's services, online, at the test's own server.
void pointServicesAt(const fs::path& library, const LocalHttpsServer& server)
{
    std::ofstream(library / "services.json") << nlohmann::json{
        {"network_reachable", "1"},
        {"orvex_url", server.url("/orvex/api/")},
        {"ca_file", server.caFile()}}.dump();
}

TEST(ZorritDownloadsRun, TheFirstStartInstallsTheServicesContentAndTheSecondAsksNothing)
{
    TempFolder folder;
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    const std::string archive = archiveBytes(folder);
    const nlohmann::json entry = {{"asset", "Pack"},
                                  {"assetVersion", "1.0"},
                                  {"fileName", "Pack.zip"},
                                  {"fileSize", archive.size()},
                                  {"fileSizeUncompressed", archive.size() * 2}};
    std::atomic<int> lists{0};
    server.handle("/orvex/api//listassets/dabbleton-free", [&](const httplib::Request&, httplib::Response& response) {
        ++lists;
        response.set_content(nlohmann::json{{"result", {{"data", nlohmann::json::array({entry})}}}}.dump(),
                             "application/json");
    });
    server.serve("/orvex/api//downloadasset/dabbleton-free/Pack", archive, "application/octet-stream");
    const fs::path library = folder.file("data/Library");
    fs::create_directories(library);
    pointServicesAt(library, server);

    const Kestovar::Testing::GameRun game{
        .program = ZORRIT_PROGRAM, .fillEvery = 60, .frames = 900, .dataDir = folder.file("data")};
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const auto first = game.run();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(lists.load(), 1) << first.output;
    const fs::path orvex = library / "Orvex";
    EXPECT_TRUE(fs::is_regular_file(orvex / "Content/Zorrit/Data/downloaded.txt")) << first.output;
    EXPECT_TRUE(fs::is_regular_file(orvex / "archive_desc-Pack.xml"));
    EXPECT_TRUE(fs::is_regular_file(orvex / "localOrvexCatalog.plist"));
    const std::string database = (library / "zorrit-Lite.db").string();
    EXPECT_GE(playerDataRow(database, "DateOfNextOrvexCheck"), before + 86400);
    EXPECT_EQ(playerDataRow(database, "OrvexDownloadWasInterrupted"), 0);

    const auto second = game.run();
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(lists.load(), 1) << second.output;
    EXPECT_TRUE(fs::is_regular_file(orvex / "Content/Zorrit/Data/downloaded.txt"));
}

TEST(ZorritDownloadsRun, AListNamingTheFolderOrItsContentKeepsEveryInstalledFile)
{
    TempFolder folder;
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    const std::string archive = archiveBytes(folder);
    nlohmann::json data = nlohmann::json::array();
    for (const char* fileName : {"Content/", ".", "Content"})
        data.push_back({{"asset", std::string("Asset-") + fileName},
                        {"assetVersion", "1.0"},
                        {"fileName", fileName},
                        {"fileSize", archive.size()},
                        {"fileSizeUncompressed", archive.size() * 2}});
    server.serve("/orvex/api//listassets/dabbleton-free", nlohmann::json{{"result", {{"data", data}}}}.dump(),
                 "application/json");
    std::atomic<int> downloads{0};
    server.handle("/orvex/api//downloadasset/dabbleton-free/.*", [&](const httplib::Request&, httplib::Response& r) {
        ++downloads;
        r.set_content(archive, "application/octet-stream");
    });
    const fs::path library = folder.file("data/Library");
    const fs::path orvex = library / "Orvex";
    fs::create_directories(orvex / "Content/Zorrit/Data");
    std::ofstream(orvex / "Content/Zorrit/Data/installed.txt") << "installed earlier";
    std::ofstream(orvex / "archive_desc-Pack.xml") << "<ArchiveDescription/>";
    pointServicesAt(library, server);

    const auto run = Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                                .fillEvery = 60,
                                                .frames = 600,
                                                .dataDir = folder.file("data"),
                                                .arguments = "--verbose"}
                         .run();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(downloads.load(), 0);
    std::ifstream kept(orvex / "Content/Zorrit/Data/installed.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "installed earlier");
    EXPECT_TRUE(fs::is_regular_file(orvex / "archive_desc-Pack.xml"));
    // Each refusal is logged with the name it refused.
    for (const char* fileName : {"\"Content/\"", "\".\"", "\"Content\""})
        EXPECT_NE(run.output.find(std::string("unsafe assetFileName ") + fileName), std::string::npos) << fileName;
}

// A file of the listed name already in the download folder (an earlier,
// complete download) stays byte for byte through every download of it that
// fails: an error page, a body longer than listed, one far beyond the listed
// size, a short one. Only the download's own hidden file goes. A folder
// linked out of the download folder gets no do-not-back-up mark at a start,
// nor does anything in it, while the folder's own files do.
TEST(ZorritDownloadsRun, AFailedDownloadKeepsTheInstalledFileAndLinksOutAreNotMarked)
{
    TempFolder folder;
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    const nlohmann::json entry = {{"asset", "Keep"},
                                  {"assetVersion", "1.0"},
                                  {"fileName", "keep.bin"},
                                  {"fileSize", 1000},
                                  {"fileSizeUncompressed", 4000}};
    server.serve("/orvex/api//listassets/dabbleton-free",
                 nlohmann::json{{"result", {{"data", nlohmann::json::array({entry})}}}}.dump(), "application/json");
    std::atomic<int> status{500};
    std::atomic<size_t> bodySize{1000};
    std::atomic<int> downloads{0};
    server.handle("/orvex/api//downloadasset/dabbleton-free/Keep", [&](const httplib::Request&, httplib::Response& r) {
        ++downloads;
        r.status = status;
        r.set_content(std::string(bodySize, 'n'), "application/octet-stream");
    });
    const fs::path library = folder.file("data/Library");
    const fs::path orvex = library / "Orvex";
    const fs::path outside = folder.file("outside");
    fs::create_directories(orvex);
    fs::create_directories(outside / "inner");
    std::ofstream(outside / "inner" / "file.txt") << "outside";
    fs::create_directory_symlink(outside, orvex / "linked");
    pointServicesAt(library, server);

    const std::string installed = "the installed version, kept";
    const Kestovar::Testing::GameRun game{
        .program = ZORRIT_PROGRAM, .fillEvery = 60, .frames = 600, .dataDir = folder.file("data")};
    for (const Kestovar::Testing::FailingDownload& c : Kestovar::Testing::failingDownloads(1000))
    {
        SCOPED_TRACE(c.what);
        std::ofstream(orvex / "keep.bin", std::ios::binary) << installed;
        status = c.status;
        bodySize = c.bodySize;
        const int before = downloads.load();
        // Each failure leaves the interruption, so every start asks again.
        const auto run = game.run();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(downloads.load(), before + 1) << run.output;
        std::ifstream in(orvex / "keep.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), installed) << run.output;
        for (const auto& left : fs::directory_iterator(orvex))
            EXPECT_EQ(left.path().filename().string().find(".keep.bin"), std::string::npos)
                << left.path() << " is left";
    }

    const char* mark = "user.com.apple.MobileBackup";
    char value = 0;
    ASSERT_EQ(::getxattr((orvex / "keep.bin").c_str(), mark, &value, 1), 1) << "the folder's own files are marked";
    for (const fs::path& path : {outside, outside / "inner", outside / "inner" / "file.txt"})
    {
        errno = 0;
        EXPECT_LT(::getxattr(path.c_str(), mark, &value, 1), 0) << path;
        EXPECT_EQ(errno, ENODATA) << path;
    }
    EXPECT_TRUE(fs::is_symlink(orvex / "linked"));
}

// Complete downloads that cannot be installed whole (a body that is no zip
// over a file without an extension, over A.zip and under Content/Levels; a
// good archive under a name that is not a zip's; an archive with a file
// named like an installed folder), all listed at once and
// each asked once in one start: every installed file keeps its bytes and
// nothing is left beside them.
TEST(ZorritDownloadsRun, ACompleteDownloadThatCannotBeInstalledChangesNothingInstalled)
{
    TempFolder folder;
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    const std::vector<Kestovar::Testing::UninstallableDownload> offered = Kestovar::Testing::uninstallableDownloads(
        Kestovar::Testing::zipOfFiles(Kestovar::Testing::uninstallableArchiveMembers()),
        Kestovar::Testing::zipOfFiles(Kestovar::Testing::fileOverAFolderMembers()));
    nlohmann::json data = nlohmann::json::array();
    for (const Kestovar::Testing::UninstallableDownload& o : offered)
    {
        data.push_back({{"asset", o.asset},
                        {"assetVersion", "1.0"},
                        {"fileName", o.fileName},
                        {"fileSize", o.body.size()},
                        {"fileSizeUncompressed", 4000}});
        server.serve("/orvex/api//downloadasset/dabbleton-free/" + o.asset, o.body, "application/octet-stream");
    }
    server.serve("/orvex/api//listassets/dabbleton-free", nlohmann::json{{"result", {{"data", data}}}}.dump(),
                 "application/json");
    const fs::path library = folder.file("data/Library");
    const fs::path orvex = library / "Orvex";
    const std::map<std::string, std::string> installed = Kestovar::Testing::installedBeforeUninstallableDownloads();
    fs::create_directories(orvex);
    for (const auto& [name, bytes] : installed)
        if (bytes == "<folder>")
            fs::create_directories(orvex / name);
        else
            std::ofstream(orvex / name, std::ios::binary) << bytes;
    pointServicesAt(library, server);

    const auto run = Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                                .fillEvery = 60,
                                                .frames = 900,
                                                .dataDir = folder.file("data"),
                                                .arguments = "--verbose"}
                         .run();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Each download ended as failed, once.
    size_t failures = 0;
    for (size_t at = run.output.find("Error downloading asset catalog"); at != std::string::npos;
         at = run.output.find("Error downloading asset catalog", at + 1))
        ++failures;
    EXPECT_EQ(failures, offered.size()) << run.output;
    std::map<std::string, std::string> after = Kestovar::Testing::folderTree(orvex);
    after.erase("localOrvexCatalog.plist");
    EXPECT_EQ(after, installed) << run.output;
}

// The service's archive, its install killed at each of its renames and links,
// and after each kill a start whose download fails and one whose download
// succeeds (the shared walk of the main game's runs too).
TEST(ZorritDownloadsRun, AnInstallKilledAtEachMoveIsUndoneOrFinishedByTheNextStarts)
{
    TempFolder folder;
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    const std::string archive = Kestovar::Testing::zipOfFiles(Kestovar::Testing::theArchivesMembers());
    const nlohmann::json entry = {{"asset", "Kill"},
                                  {"assetVersion", "1.0"},
                                  {"fileName", "Kill.zip"},
                                  {"fileSize", archive.size()},
                                  {"fileSizeUncompressed", archive.size() * 2}};
    server.serve("/orvex/api//listassets/dabbleton-free",
                 nlohmann::json{{"result", {{"data", nlohmann::json::array({entry})}}}}.dump(), "application/json");
    std::atomic<bool> fail{true};
    std::atomic<int> downloads{0};
    server.handle("/orvex/api//downloadasset/dabbleton-free/Kill", [&](const httplib::Request&, httplib::Response& r) {
        ++downloads;
        if (fail)
            r.status = 500;
        else
            r.set_content(archive, "application/octet-stream");
    });
    // A first start, its download failing, makes the player's files and
    // leaves the check due.
    const fs::path prepared = folder.file("prepared");
    fs::create_directories(prepared / "Library/Orvex");
    pointServicesAt(prepared / "Library", server);
    for (const auto& [name, bytes] : Kestovar::Testing::installedBeforeTheArchive())
        if (bytes == "<folder>")
            fs::create_directories(prepared / "Library/Orvex" / name);
        else
            std::ofstream(prepared / "Library/Orvex" / name, std::ios::binary) << bytes;
    const Kestovar::Testing::GameRun game{.program = ZORRIT_PROGRAM, .fillEvery = 60, .frames = 600};
    Kestovar::Testing::GameRun first = game;
    first.dataDir = prepared.string();
    const auto run = first.run();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(downloads.load(), 1) << run.output;

    Kestovar::Testing::killAnInstallAtEachCall({.game = game,
                                                .prepared = prepared,
                                                .killAtCall = KILL_AT_CALL_LIBRARY,
                                                .failDownloads = [&](bool failing) { fail = failing; },
                                                .downloadsAsked = [&] { return downloads.load(); }});
}

} // namespace
