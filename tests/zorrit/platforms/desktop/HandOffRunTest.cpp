// Both programs as a player meets them, headless, from a first start: a
// button that hands the screen to a page ("More games" in either game, and
// the main game's in-app link of a shop tile in its pack select) writes the
// page, gets the screen back and the game draws on. A frame saved 60 frames
// after the tap is a drawn frame, and a tap and the back key after it lead
// where they lead without the page. A page that never comes back ends a
// headless run with an exit code of its own.

#include "support/host/GameRun.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/PngReader.h"
#include "support/host/ScriptWriter.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using Kestovar::Testing::ScriptWriter;
using Kestovar::Testing::TempFolder;

// The main game's screens, by the numbers the program prints.
constexpr int kPlay = 1, kLevelSelect = 2, kTitle = 3, kMainMenu = 4, kPackSelect = 5, kPause = 6, kSettings = 7;
// The sibling's.
constexpr int kSiblingPlay = 513, kSiblingLevelSelect = 517, kSiblingMainMenu = 518, kSiblingPause = 520,
              kSiblingSettings = 525;

// A first start of the main game reaches its title; the menu's buttons
// have slid in ten seconds later.
void toTitle(ScriptWriter& script)
{
    script.ageGate();
    script.waitScreen(kTitle);
    script.pause(600);
}

// The pack select through the first level (the lead character's first
// visit plays it), its pause overlay's level list and the list's way back,
// then sideways to the end of the row, where a tile added last stands.
void toShopTile(ScriptWriter& script)
{
    toTitle(script);
    script.tap(0, 70, 330);
    script.waitScreen(kPlay);
    script.line(60, "key back");
    script.waitScreen(kPause);
    script.tap(40, 160, 230);
    script.waitScreen(kLevelSelect);
    script.tap(40, 47, 28);
    script.waitScreen(kPackSelect);
    script.pause(400);
    for (int drag = 0; drag < 4; ++drag)
    {
        script.line(40, "down 1 280 200");
        for (int k = 1; k <= 12; ++k)
            script.line(1, "move 1 " + std::to_string(280 - 20 * k) + " 200");
        script.line(1, "up 1 40 200");
    }
    script.pause(60);
}

// The sibling's first start plays its first level: its pause overlay, the
// level select and back to the main menu, which slides in.
void toSiblingMainMenu(ScriptWriter& script)
{
    script.waitScreen(kSiblingPlay);
    script.line(60, "key back");
    script.waitScreen(kSiblingPause);
    script.tap(30, 160, 173);
    script.waitScreen(kSiblingLevelSelect);
    script.line(60, "key back");
    script.waitScreen(kSiblingMainMenu);
    script.pause(120);
}

// A button, then a tap that leads to another screen and the back key back.
struct HandOff
{
    const char* name;
    const char* program;
    bool shopTile; // the player's database holds a shop tile, as a content update adds one
    std::function<void(ScriptWriter&)> reach;
    int screen; // where the button is
    int x, y;
    int tapX, tapY; // then a button there, to `next`
    int next;
    int backTo; // where the back key leads from `next`
};

const HandOff kHandOffs[] = {
    {"main game's more games", ONDREL_PROGRAM, false, toTitle, kTitle, 140, 428, 32, 428, kSettings, kTitle},
    {"main game's in-app link", ONDREL_PROGRAM, true, toShopTile, kPackSelect, 160, 200, 47, 28, kMainMenu, kTitle},
    {"sibling's more games", ZORRIT_PROGRAM, false, toSiblingMainMenu, kSiblingMainMenu, 96, 192, 32, 445,
     kSiblingSettings, kSiblingMainMenu},
};

// The shipped database with a tile that opens the shop's page in the store.
void seedShopTile(const fs::path& library)
{
    fs::create_directories(library);
    const fs::path database = library / "ondrel-Lite.db";
    fs::copy_file(ONDREL_PLAYER_DATABASE, database);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(
        db,
        "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TileTexture, LightingColor, "
        "CurtainTexture, LockColor, PackType, Hidden, PackIcon, StartDate, Storyline, FB_AlbumName, "
        "DisplayPackName) VALUES (30, 'MERCH_CALLOUT', 1, 0, 'pack_tile_one', '255 240 220', 'curtain_red', "
        "'200 60 60', 1, 0, 'pack_icon_one', NULL, 0, '', 'MORE_GAMES')",
        nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The frame and the top screen of each "screens" line a run's script
// printed ("script: frame F: screens: 3 4 5").
struct ScreensLine
{
    long frame;
    int top;
};

std::vector<ScreensLine> screensLines(const std::string& output)
{
    std::vector<ScreensLine> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(": screens: ");
        if (line.rfind("script: frame ", 0) != 0 || at == std::string::npos)
            continue;
        found.push_back({std::stol(line.substr(14, at - 14)), std::stoi(line.substr(line.rfind(' ') + 1))});
    }
    return found;
}

TEST(HandOffRunTest, ThePageGivesTheScreenBackAndTheGameDrawsOn)
{
    for (const HandOff& c : kHandOffs)
    {
        SCOPED_TRACE(c.name);
        TempFolder data;
        const fs::path user = data.file("user");
        if (c.shopTile)
            seedShopTile(user / "Library");

        ScriptWriter script;
        c.reach(script);
        script.waitScreen(c.screen);
        script.line(0, "screens");
        script.tap(0, c.x, c.y);
        script.line(60, "screenshot handed-back.png");
        script.line(0, "screens");
        script.tap(30, c.tapX, c.tapY);
        script.waitScreen(c.next);
        script.line(60, "key back");
        script.waitScreen(c.backTo);
        script.line(1, "screens");
        const Kestovar::Testing::CommandRun run =
            Kestovar::Testing::GameRun{
                .program = c.program,
                .device = "phone",
                .fillEvery = 30,
                .frames = 6000,
                .dataDir = user.string(),
                .script = Kestovar::Testing::writeScript(data.file("handoff.txt"), script.textEndingAfter(10))}
                .run();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("still waiting"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("no frame drawn"), std::string::npos) << run.output;

        // The store showed its page (offline, with no store service set).
        EXPECT_NE(fileText(user / "Library" / "webview.html").find("More games cannot be shown now."),
                  std::string::npos);
        // The game drew on from where it was.
        Kestovar::Testing::RgbaImage frame;
        ASSERT_TRUE(Kestovar::Testing::readPng(data.file("handed-back.png"), frame)) << run.output;
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 480);
        EXPECT_GE(frame.colours(64), 64u) << "a blank frame";
        // The screens on top at the tap, 60 frames after it, and at the end
        // (the stack a "screens" line prints ends with the top).
        const std::vector<ScreensLine> stacks = screensLines(run.output);
        ASSERT_EQ(stacks.size(), 3u) << run.output;
        EXPECT_EQ(stacks[0].top, c.screen);
        EXPECT_GE(stacks[1].frame, stacks[0].frame + 60) << "the script ran on while no frame was drawn";
        EXPECT_EQ(stacks[1].top, c.screen);
        EXPECT_EQ(stacks[2].top, c.backTo);
    }
}

// A store service that answers "More games" a byte at a time and never
// ends (a connection that stalls without dropping): the screen never comes
// back, and a headless run, which nothing can bring it back to, ends after
// saying so, with the exit code that tells such a run from one that went
// as asked. Both programs at once: the wait is the same seconds in each.
TEST(HandOffRunTest, APageThatNeverComesBackEndsAHeadlessRunWithItsOwnExitCode)
{
    Kestovar::Testing::LocalHttpsServer server(4);
    ASSERT_TRUE(server.running());
    auto release = std::make_shared<std::atomic<bool>>(false);
    struct ReleaseAtEnd
    {
        std::shared_ptr<std::atomic<bool>> flag;
        ~ReleaseAtEnd() { *flag = true; }
    } releaseAtEnd{release};
    server.handle("/config", [release](const httplib::Request&, httplib::Response& response) {
        // A type the server does not compress: each byte leaves at once.
        response.set_chunked_content_provider("application/octet-stream", [release](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return !*release && sink.write(" ", 1);
        });
    });

    struct Run
    {
        const char* name;
        const char* program;
        std::function<void(ScriptWriter&)> reach;
        int screen;
        int x, y; // its "More games"
        Kestovar::Testing::CommandRun result{};
    };
    Run runs[] = {{"main game", ONDREL_PROGRAM, toTitle, kTitle, 140, 428},
                  {"sibling", ZORRIT_PROGRAM, toSiblingMainMenu, kSiblingMainMenu, 96, 192}};
    TempFolder data;
    std::vector<std::thread> threads;
    for (Run& run : runs)
    {
        const fs::path user = data.file(run.name);
        fs::create_directories(user / "Library");
        std::ofstream(user / "Library" / "services.json")
            << nlohmann::json{{"referral_gcs_url", server.url("/config")}, {"ca_file", server.caFile()}}.dump();
        ScriptWriter script;
        run.reach(script);
        script.waitScreen(run.screen);
        script.tap(0, run.x, run.y);
        script.line(60, "screens");
        const Kestovar::Testing::GameRun game{
            .program = run.program,
            .device = "phone",
            .fillEvery = 30,
            .frames = 6000,
            .dataDir = user.string(),
            .script = Kestovar::Testing::writeScript(user.string() + ".txt", script.textEndingAfter(60))};
        threads.emplace_back([game, &run] { run.result = game.run(); });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(run.result.exitCode, 3) << run.result.output;
        EXPECT_NE(run.result.output.find(": no frame drawn for 10 seconds with the game in the foreground\n"),
                  std::string::npos)
            << run.result.output;
        EXPECT_EQ(run.result.output.find(": screens: "), std::string::npos) << "the script ran on without frames";
    }
}

} // namespace
