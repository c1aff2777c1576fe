// The sibling game's content downloaded by the real program, headless, from
// a content service on 127.0.0.1: the hub's sibling tile finds the content
// missing and opens the download screen, whose button downloads it and hands
// over once the archive is in place under its fixed name; a second run's tile
// hands over at once.

#include "ProgramRun.h"

#include "support/engine/ZipWriter.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing;

// The generator has a fixed seed, so each run packs the same 300,000 bytes. The archive is written
// to disk and read back, because the test needs its bytes in memory both to serve them and to
// compare sizes. A failed write is only recorded by EXPECT_TRUE and does not stop the function.
std::string archiveBytes(const TempFolder& folder)
{
    std::mt19937 random(3);
    std::string noise(300000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string path = folder.file("demo.zip");
    EXPECT_TRUE(writeZipFile(path, {{"demo.bin", noise}}, 0));
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator reads raw characters, whereas istream_iterator would skip whitespace
    // bytes. The empty braces make the end iterator.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ZorritDemoRun, TheSiblingTileDownloadsTheContentThenHandsOverAtOnce)
{
    TempFolder folder;
    LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    const std::string archive = archiveBytes(folder);
    // Both sizes come from the very bytes served below, so the listing always agrees with the
    // download.
    const nlohmann::json entry = {{"asset", "Zorrit-Demo-Content"},
                                  {"assetVersion", "1.0"},
                                  {"fileName", "ZorritDemoContent-Final.zip"},
                                  {"fileSize", archive.size()},
                                  {"fileSizeUncompressed", archive.size()}};
    // The double slash is needed: orvex_url below already ends in a slash, and the served path has
    // to match the request exactly. json::array keeps the single entry wrapped in an array instead
    // of leaving the braces to be interpreted.
    server.serve("/orvex/api//listassets/zqj-zorrit-demo-V2",
                 nlohmann::json{{"result", {{"data", nlohmann::json::array({entry})}}}}.dump(), "application/json");
    server.serve("/orvex/api//listassets/zqj-lite-v2",
                 nlohmann::json{{"result", {{"data", nlohmann::json::array()}}}}.dump(), "application/json");
    server.serve("/orvex/api//downloadasset/zqj-zorrit-demo-V2/Zorrit-Demo-Content", archive,
                 "application/octet-stream");
    // An ofstream does not create missing folders, so Library has to exist before the settings are
    // written. The temporary stream closes at the end of its statement, which puts the whole file
    // on disk before the program starts.
    fs::create_directories(folder.file("data/Library"));
    std::ofstream(folder.file("data/Library/services.json")) << nlohmann::json{
        {"network_reachable", "1"},
        {"orvex_url", server.url("/orvex/api/")},
        {"ca_file", server.caFile()}}.dump();

    const std::string output = runProgramIn(
        folder.path(), "--headless --fixed-step --fill-every 60 --frames 3000 --data-dir data --screen 29 --script " +
                           copyScript("zorrit_demo_download.txt", folder.path()));
    // Screen 31 is the download and 32 the hand-over. The second run below has to reach 32 without
    // 31.
    EXPECT_NE(output.find("waited for screen 31"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 32"), std::string::npos) << output;
    const fs::path complete = folder.file("data/Library/Orvex/ZorritDemoContent-AppVersion-v181.zip");
    // An ASSERT, because file_size throws when the file is missing.
    ASSERT_TRUE(fs::exists(complete)) << output;
    EXPECT_EQ(fs::file_size(complete), archive.size());
    // The name given in the listing must not remain beside the fixed one.
    EXPECT_FALSE(fs::exists(folder.file("data/Library/Orvex/ZorritDemoContent-Final.zip")));

    // Same data folder as the first run, so the archive downloaded there is what lets the tile
    // skip the download.
    const std::string again = runProgramIn(
        folder.path(), "--headless --fixed-step --fill-every 60 --frames 2000 --data-dir data --screen 29 --script " +
                           copyScript("zorrit_demo_present.txt", folder.path()));
    EXPECT_NE(again.find("waited for screen 32"), std::string::npos) << again;
    EXPECT_EQ(again.find("waited for screen 31"), std::string::npos) << again;
    EXPECT_TRUE(fs::exists(complete));
}

} // namespace
