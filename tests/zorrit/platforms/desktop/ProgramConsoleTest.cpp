// Both programs as a user starts them, headless: what the console shows (the
// same start-up lines in both, on a machine without a sound device, for a
// folder that cannot be used, with --verbose, for links and --open-links),
// that every thread they started has ended when they exit, and that their
// memory stays flat while a player goes back and forth between the menus and
// changes the language.

#include "support/host/CommandRun.h"
#include "support/host/GameRun.h"
#include "support/host/ScriptWriter.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

using Kestovar::Testing::TempFolder;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Game
{
    const char* name;
    const char* title;
    const char* program;
};
const Game kGames[] = {{"ondrel", "Ondrel", ONDREL_PROGRAM}, {"zorrit", "Zorrit", ZORRIT_PROGRAM}};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A first start, headless, of a few seconds of frames: ALSA is the only
// audio driver SDL may use and its card does not exist, as on a machine
// without sound; or SDL's dummy driver, a device with its own thread.
TEST(ProgramConsoleTest, AFirstStartSaysWhatAUserNeedsAndEndsWithEveryThreadJoined)
{
    struct Audio
    {
        const char* name;
        const char* environment;
        bool device;
    };
    const Audio audios[] = {
        {"no sound card", "SDL_AUDIODRIVER=alsa ALSA_CARD=KestovarNoSuchCard", false},
        {"a device", "SDL_AUDIODRIVER=dummy", true},
    };
    for (const Game& game : kGames)
    {
        for (const Audio& audio : audios)
        {
            SCOPED_TRACE(std::string(game.name) + ", " + audio.name);
            TempFolder data;
            // LP_NUM_THREADS is left out: the graphics driver starts its own
            // threads, which must have ended too.
            const std::string command = std::string("env -u LP_NUM_THREADS -u KESTOVAR_AUDIO_OUTPUT ") +
                                        "KESTOVAR_REPORT_THREADS_AT_EXIT=1 " + audio.environment + " " + game.program +
                                        " --headless --fixed-step --frames 400 --device phone" + " --data-dir '" +
                                        data.path() + "' 2>&1";
            const Kestovar::Testing::CommandRun run = Kestovar::Testing::runCommand(command);
            EXPECT_EQ(run.exitCode, 0) << run.output;

            int noDevice = 0;
            for (const std::string& line : linesOf(run.output))
            {
                if (line.find("no sound device") != std::string::npos)
                    ++noDevice;
                // Nothing of ALSA's own ("ALSA lib ..."), no debug chatter.
                for (const char* chatter : {"ALSA lib", "DEBUG:", "VERBOSE:", "INFO:", "Unloading", "Memory Warning",
                                            "cache count", "Ring buffer", "not found"})
                    EXPECT_EQ(line.find(chatter), std::string::npos) << line << "\nin\n" << run.output;
            }
            EXPECT_EQ(noDevice, audio.device ? 0 : 1) << run.output;
            EXPECT_NE(run.output.find("threads at exit: 1\n"), std::string::npos) << run.output;
        }
    }
}

// A short headless run of a game on the phone, on the data folder `data`,
// after `environment` (words before the program); output and exit code.
Kestovar::Testing::CommandRun startBriefly(const Game& game, const std::string& data, const std::string& arguments,
                                           const std::string& environment = "", int frames = 5)
{
    return Kestovar::Testing::GameRun{.program = game.program,
                                      .device = "phone",
                                      .frames = frames,
                                      .dataDir = data,
                                      .arguments = arguments,
                                      .environment = environment}
        .run();
}

// The start-up lines, by their label ("device:", "frame rate:", ...), in the
// order printed; the label's text after it.
std::vector<std::pair<std::string, std::string>> startUpLines(const std::string& output)
{
    static const char* const labels[] = {"content:", "library:",    "documents:", "graphics:", "device:",
                                         "screen:",  "frame rate:", "platform:",  "file tags:"};
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& line : linesOf(output))
        for (const char* label : labels)
            if (line.rfind(label, 0) == 0)
                lines.emplace_back(label, line.substr(std::string(label).size()));
    return lines;
}

// Both programs say the same about the machine they run on: the same lines
// in the same order, the same words for the same device.
TEST(ProgramConsoleTest, BothProgramsPrintTheSameStartUpLines)
{
    std::vector<std::pair<std::string, std::string>> lines[2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(kGames[i].name);
        TempFolder data;
        const Kestovar::Testing::CommandRun run = startBriefly(kGames[i], data.path(), "");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.rfind(std::string(kGames[i].name) + " " + KESTOVAR_VERSION + "\n", 0), 0u) << run.output;
        lines[i] = startUpLines(run.output);
        ASSERT_EQ(lines[i].size(), 9u) << run.output;
    }
    for (size_t line = 0; line < lines[0].size(); ++line)
    {
        const std::string& label = lines[0][line].first;
        EXPECT_EQ(lines[1][line].first, label);
        // The folders are each game's own; the rest describes the machine.
        if (label != "library:" && label != "documents:")
        {
            EXPECT_EQ(lines[1][line].second, lines[0][line].second) << label;
        }
    }
    EXPECT_NE(lines[0][4].second.find("phone (model "), std::string::npos) << lines[0][4].second;
    EXPECT_EQ(lines[0][6].second, " 60 fps (frame interval 1)");
}

// A content or data folder that cannot be used stops the run at once, with
// one line that names it and the exit code of a mistake in the options;
// nothing is made on the way. A folder that exists but holds none of the
// game's content (an empty one; one with only the text table the two games
// share) cannot be used either: the line names the first file the game's
// start lacks.
TEST(ProgramConsoleTest, AFolderThatCannotBeUsedStopsTheRunWithOneLine)
{
    TempFolder root;
    const std::string file = root.write("file", "not a folder");
    const std::string missing = root.file("nonexistent");
    const std::string empty = root.file("empty");
    std::filesystem::create_directories(empty);
    const std::string tableOnly = std::filesystem::path(root.write("table/Script/Ondrel.txt", "TEXT_ID\tENGLISH\n"))
                                      .parent_path()
                                      .parent_path()
                                      .string();
    struct Case
    {
        const char* name;
        std::string arguments;
        std::string environment;
        std::string line; // after "<game>: "; for content of no game, up to the file named
    };
    const std::string noContent = "' holds no {game} content: '";
    const Case cases[] = {
        {"missing content", "--content " + missing, "", "content folder (--content) '" + missing + "' does not exist"},
        {"content a file", "--content " + file, "", "content folder (--content) '" + file + "' is not a folder"},
        {"missing content from the environment", "", "KESTOVAR_CONTENT_DIR=" + missing,
         "content folder (KESTOVAR_CONTENT_DIR) '" + missing + "' does not exist"},
        {"empty content", "--content " + empty, "", "content folder (--content) '" + empty + noContent},
        {"content with only the text table", "--content " + tableOnly, "",
         "content folder (--content) '" + tableOnly + noContent},
        {"empty content from the environment", "", "KESTOVAR_CONTENT_DIR=" + empty,
         "content folder (KESTOVAR_CONTENT_DIR) '" + empty + noContent},
        {"data folder a file", "--data-dir " + file, "",
         "data folder (--data-dir) '" + file + "' exists and is not a folder"},
        {"data folder from the environment a file", "", "KESTOVAR_DATA_DIR=" + file,
         "data folder (KESTOVAR_DATA_DIR) '" + file + "' exists and is not a folder"},
    };
    for (const Game& game : kGames)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(game.name) + ", " + c.name);
            const std::string data = root.file(std::string(game.name) + "-data");
            const Kestovar::Testing::CommandRun run =
                Kestovar::Testing::GameRun{.program = game.program,
                                           .frames = 5,
                                           .dataDir = c.line.rfind("data folder", 0) == 0 ? "" : data,
                                           .arguments = c.arguments,
                                           .environment = c.environment}
                    .run();
            EXPECT_EQ(run.exitCode, 2) << run.output;
            std::string line = c.line;
            if (const size_t at = line.find("{game}"); at != std::string::npos)
            {
                // The game's own name, then the file it lacks, on the one line.
                line.replace(at, 6, game.title);
                EXPECT_EQ(run.output.rfind(std::string(game.name) + ": " + line, 0), 0u) << run.output;
                EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
                EXPECT_NE(run.output.find("' is missing\n"), std::string::npos) << run.output;
                if (c.arguments.find(tableOnly) != std::string::npos)
                {
                    EXPECT_EQ(run.output.find("Script/Ondrel.txt"), std::string::npos) << "the table is there";
                }
            }
            else
            {
                EXPECT_EQ(run.output, std::string(game.name) + ": " + line + "\n");
            }
            EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is made for a run that cannot start";
        }
    }
}

// The file a "lacks 'FILE', which the build makes" line names; empty for
// any other output.
std::string builtFileNamed(const std::string& output)
{
    const std::string before = "' lacks '";
    const size_t at = output.find(before);
    const size_t end = at == std::string::npos ? at : output.find("', which the build makes (", at + before.size());
    return end == std::string::npos ? std::string() : output.substr(at + before.size(), end - at - before.size());
}

// A content folder without what the build makes (the player databases, the
// sibling's texture archive) stops the run at once with one line that names
// the missing file and how to make it, exit code 2, nothing made: the
// repository's own content/ named with --content; a whole content folder
// (the repository's with the built files added one by one as the runs name
// them, until the game starts) with each of those files taken away again;
// and the repository's folder a copied program, with no content beside it,
// falls back to.
TEST(ProgramConsoleTest, AContentFolderWithoutWhatTheBuildMakesStopsTheRunWithOneLine)
{
    namespace fs = std::filesystem;
    for (const Game& game : kGames)
    {
        SCOPED_TRACE(game.name);
        TempFolder root;
        const std::string data = root.file("data");
        const auto start = [&](const std::string& arguments, const std::string& program) {
            return Kestovar::Testing::GameRun{
                .program = program, .device = "phone", .frames = 5, .dataDir = data, .arguments = arguments}
                .run();
        };
        // One line naming `folder` and a built file, with how to make it;
        // that file.
        const auto refused = [&](const Kestovar::Testing::CommandRun& run, const std::string& folder) {
            EXPECT_EQ(run.exitCode, 2) << run.output;
            EXPECT_EQ(run.output.rfind(std::string(game.name) + ": content folder" + folder + " lacks '", 0), 0u)
                << run.output;
            EXPECT_NE(run.output.find("(./run.sh builds it"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
            EXPECT_FALSE(fs::exists(data)) << "nothing is made for a run that cannot start";
            return builtFileNamed(run.output);
        };

        const std::string repository = refused(start("--content " + std::string(SOURCE_CONTENT_DIR), game.program),
                                               std::string(" (--content) '") + SOURCE_CONTENT_DIR + "'");
        EXPECT_EQ(repository, "Data/ondrel-Lite.db") << "both programs open the main game's player database";

        // The whole folder, found file by file.
        const fs::path whole = root.file("content");
        fs::copy(SOURCE_CONTENT_DIR, whole, fs::copy_options::recursive);
        std::vector<std::string> named;
        for (;;)
        {
            const Kestovar::Testing::CommandRun run = start("--content " + whole.string(), game.program);
            if (run.exitCode == 0)
                break;
            const std::string file = refused(run, " (--content) '" + whole.string() + "'");
            ASSERT_TRUE(fs::is_regular_file(fs::path(BUILT_CONTENT_DIR) / file)) << file << " is no built file";
            ASSERT_EQ(std::find(named.begin(), named.end(), file), named.end()) << file << " named twice";
            named.push_back(file);
            fs::create_directories((whole / file).parent_path());
            fs::copy_file(fs::path(BUILT_CONTENT_DIR) / file, whole / file);
        }
        for (const char* needed : {"Data/ondrel-Lite.db", "Zorrit/Data/zorrit-Lite.db", "Zorrit/kestex.bin"})
            EXPECT_NE(std::find(named.begin(), named.end(), needed), named.end()) << needed;
        fs::remove_all(data);

        // Each taken away from it again.
        for (const std::string& file : named)
        {
            SCOPED_TRACE(file);
            const fs::path aside = root.file("aside");
            fs::rename(whole / file, aside);
            EXPECT_EQ(
                refused(start("--content " + whole.string(), game.program), " (--content) '" + whole.string() + "'"),
                file);
            fs::rename(aside, whole / file);
        }

        // A copy of the program beside no content of its own.
        const fs::path copy = root.file("bin") + "/" + game.name;
        fs::create_directories(copy.parent_path());
        std::error_code linked;
        fs::create_hard_link(game.program, copy, linked);
        if (linked)
            fs::copy_file(game.program, copy);
        EXPECT_EQ(
            refused(start("", copy.string()), " '" + fs::path(SOURCE_CONTENT_DIR).lexically_normal().string() + "'"),
            repository);
    }
}

// A file the game reads that is no XML document (a level's objects file):
// its error lines are whole lines, and nothing printed after them, the
// debug lines included, runs into them.
TEST(ProgramConsoleTest, NoConsoleLineRunsIntoAnotherAfterAnXmlReadError)
{
    struct Level
    {
        const Game& game;
        const char* shipped; // a level image of the game's content
    };
    const Level levels[] = {{kGames[0], "Levels/first_pour.png"}, {kGames[1], "Zorrit/Levels/zq_two_doors.png"}};
    // A log line's start ("[Channel] SEVERITY:") or the XML reader's own.
    const std::regex lineStart(R"(\[[A-Za-z]+\] (VERBOSE|DEBUG|INFO|WARN|ERROR|FATAL):|ERROR! )");
    for (const Level& level : levels)
    {
        SCOPED_TRACE(level.game.name);
        TempFolder data;
        const std::filesystem::path image = data.file("Levels/broken.png");
        std::filesystem::create_directories(image.parent_path());
        std::filesystem::copy_file(std::filesystem::path(SOURCE_CONTENT_DIR) / level.shipped, image);
        data.write("Levels/broken.xml", "no markup at all");
        // The sibling reads the level's files a second into its start.
        const Kestovar::Testing::CommandRun run =
            startBriefly(level.game, data.file("user"), "--verbose --level " + image.string(), "", 90);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        int xmlErrors = 0, parseErrors = 0;
        for (const std::string& line : linesOf(run.output))
        {
            xmlErrors += line == "ERROR! no root element in XML";
            parseErrors += line.rfind("[Kestovar] ERROR:XML parse error at line 1: ", 0) == 0;
            for (std::sregex_iterator it(line.begin(), line.end(), lineStart), end; it != end; ++it)
                EXPECT_EQ(it->position(), 0) << "two lines in one: " << line;
        }
        EXPECT_GE(xmlErrors, 1) << run.output;
        EXPECT_EQ(parseErrors, xmlErrors) << run.output;
    }
}

// --verbose adds the debug log lines on standard error, and nothing of the
// drawing's counts of every frame; the start-up lines stay as they are.
TEST(ProgramConsoleTest, VerbosePrintsTheDebugLinesButNoCountsOfEveryFrame)
{
    for (const Game& game : kGames)
    {
        SCOPED_TRACE(game.name);
        TempFolder plainData, verboseData;
        const Kestovar::Testing::CommandRun plain = startBriefly(game, plainData.path(), "", "", 60);
        const Kestovar::Testing::CommandRun verbose = startBriefly(game, verboseData.path(), "--verbose", "", 60);
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
        int debug = 0;
        for (const std::string& line : linesOf(verbose.output))
        {
            debug += line.find(" DEBUG:") != std::string::npos;
            EXPECT_EQ(line.find("VERBOSE:"), std::string::npos) << line;
            EXPECT_EQ(line.find("numVerts"), std::string::npos) << line;
        }
        EXPECT_GT(debug, 0) << verbose.output;
        EXPECT_EQ(plain.output.find("DEBUG:"), std::string::npos) << plain.output;
        const auto plainLines = startUpLines(plain.output);
        const auto verboseLines = startUpLines(verbose.output);
        ASSERT_EQ(verboseLines.size(), plainLines.size()) << verbose.output;
        for (size_t i = 0; i < plainLines.size(); ++i)
        {
            if (plainLines[i].first != "library:" && plainLines[i].first != "documents:")
            {
                EXPECT_EQ(verboseLines[i], plainLines[i]);
            }
        }
    }
}

// --open-links on a machine where no browser can be opened says so once, at
// start; without the option nothing is said.
TEST(ProgramConsoleTest, OpenLinksSaysOnceWhenNoBrowserCanBeOpened)
{
    TempFolder noPrograms;
    struct Case
    {
        const char* name;
        const char* option;
        std::string environment;
        const char* why; // "" for nothing said
    };
    const Case cases[] = {
        {"no desktop session", "--open-links", "env -u DISPLAY -u WAYLAND_DISPLAY", "no desktop session"},
        {"no xdg-open", "--open-links", "env -u WAYLAND_DISPLAY DISPLAY=:99 PATH=" + noPrograms.path(),
         "no xdg-open on the PATH"},
        {"not asked", "", "env -u DISPLAY -u WAYLAND_DISPLAY", ""},
    };
    for (const Game& game : kGames)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(game.name) + ", " + c.name);
            TempFolder data;
            const Kestovar::Testing::CommandRun run = startBriefly(game, data.path(), c.option, c.environment);
            ASSERT_EQ(run.exitCode, 0) << run.output;
            int said = 0;
            for (const std::string& line : linesOf(run.output))
            {
                if (line.find("no browser can be opened") == std::string::npos)
                    continue;
                ++said;
                EXPECT_NE(line.find(c.why), std::string::npos) << line;
            }
            EXPECT_EQ(said, *c.why ? 1 : 0) << run.output;
        }
    }
}

// The links a player opens from the credits are printed, each time; with
// --open-links and no desktop session the program says once, at start, that
// no browser opens them, and not again for each link.
TEST(ProgramConsoleTest, LinksOpenedFromTheCreditsArePrinted)
{
    struct Credits
    {
        const Game& game;
        bool ageGate;     // a first start of the main game asks the age first
        int screen;       // the credits, opened by --screen
        int linkX, linkY; // its support button
    };
    const Credits runs[] = {{kGames[0], true, 16, 160, 264}, {kGames[1], false, 504, 160, 259}};
    for (const Credits& credits : runs)
    {
        SCOPED_TRACE(credits.game.name);
        TempFolder data;
        Kestovar::Testing::ScriptWriter script;
        if (credits.ageGate)
            script.ageGate();
        script.waitScreen(credits.screen);
        script.tap(60, credits.linkX, credits.linkY);
        script.tap(60, credits.linkX, credits.linkY);
        const Kestovar::Testing::CommandRun run =
            Kestovar::Testing::GameRun{
                .program = credits.game.program,
                .device = "phone",
                .fillEvery = 30,
                .frames = 3000,
                .dataDir = data.file("user"),
                .script = Kestovar::Testing::writeScript(data.file("credits.txt"), script.textEndingAfter(30)),
                .arguments = "--open-links --screen " + std::to_string(credits.screen),
                .environment = "env -u DISPLAY -u WAYLAND_DISPLAY"}
                .run();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("still waiting"), std::string::npos) << run.output;
        int links = 0, said = 0;
        for (const std::string& line : linesOf(run.output))
        {
            links += line.rfind("link: https://", 0) == 0 && line.find("/support") != std::string::npos;
            said += line.find("no browser can be opened") != std::string::npos;
        }
        EXPECT_EQ(links, 2) << run.output;
        EXPECT_EQ(said, 1) << run.output;
    }
}

// Runs `arguments` of a program with standard output and errors in `log`;
// the peak of its resident memory (kB) when the log first holds `marker`,
// and at its end.
struct PeakMemory
{
    long atMarker = -1;
    long atEnd = -1;
    int exitCode = -1;
};

long residentPeakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

PeakMemory runMeasured(const std::vector<std::string>& arguments, const std::string& log, const std::string& marker)
{
    PeakMemory result;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    for (;;)
    {
        int status = 0;
        rusage usage{};
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid)
        {
            result.atEnd = usage.ru_maxrss;
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        if (result.atMarker < 0)
        {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find(marker) != std::string::npos)
                result.atMarker = residentPeakKilobytes(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The walk of the memory check, in the phone's 320 x 480 points: a new
// player reaches the menu (the main game's title past its age gate; the
// sibling's main menu from the level it starts in, through the pause overlay
// and the level select); the first round trip to the settings page and back
// ends in a "texts" line, the marker; then nine more round trips with twenty
// taps on the language button among them.
struct MenuPlaces
{
    enum Start
    {
        AgeGate,
        SiblingLevel,
    };
    Start start;
    int menuScreen, settingsScreen;
    int settingsX, settingsY; // the menu's settings button
    int languageX, languageY; // the settings page's language button
    int slideFrames;          // the menu's first slide into place
};

std::string roundTripScript(const MenuPlaces& places)
{
    std::ostringstream text;
    long frame = 0;
    auto line = [&](long gap, const std::string& event) {
        frame += gap;
        text << frame << " " << event << "\n";
    };
    auto tap = [&](long gap, int x, int y) {
        line(gap, "down 1 " + std::to_string(x) + " " + std::to_string(y));
        line(2, "up 1 " + std::to_string(x) + " " + std::to_string(y));
    };
    text << "points 320 480\n";
    if (places.start == MenuPlaces::AgeGate)
    {
        line(0, "wait screen 35");
        line(30, "down 1 122 290");
        for (int y = 270; y >= 190; y -= 20)
            line(2, "move 1 122 " + std::to_string(y));
        line(2, "up 1 122 190");
        tap(68, 160, 378);
        tap(78, 160, 378);
    }
    else
    {
        line(0, "wait screen 513");
        line(60, "key back");
        line(1, "wait screen 520");
        tap(30, 160, 173);
        line(1, "wait screen 517");
        line(60, "key back");
    }
    line(1, "wait screen " + std::to_string(places.menuScreen));
    const int rounds = 10;
    int languagesLeft = 20;
    for (int round = 0; round < rounds; ++round)
    {
        // The menu slides into place on its first showing.
        tap(round == 0 ? places.slideFrames : 120, places.settingsX, places.settingsY);
        line(1, "wait screen " + std::to_string(places.settingsScreen));
        if (round > 0)
        {
            const int taps = (languagesLeft + rounds - round - 1) / (rounds - round);
            for (int i = 0; i < taps; ++i)
            {
                tap(30, places.languageX, places.languageY);
                line(30, "wait screen " + std::to_string(places.settingsScreen));
            }
            languagesLeft -= taps;
        }
        line(60, "key back");
        line(1, "wait screen " + std::to_string(places.menuScreen));
        if (round == 0)
            line(60, "texts");
    }
    line(60, "quit");
    return text.str();
}

struct MemoryCase
{
    const char* name;
    const char* program;
    const char* device;
    const char* fillEvery;
    MenuPlaces places;
};

// The case's name where a test list shows its parameter.
void PrintTo(const MemoryCase& c, std::ostream* out)
{
    *out << c.name;
}

const MenuPlaces kOndrelMenus{MenuPlaces::AgeGate, 3, 7, 32, 430, 160, 197, 600};
const MenuPlaces kZorritMenus{MenuPlaces::SiblingLevel, 518, 525, 32, 445, 160, 316, 120};

// Every frame is filled on the phone; on the larger tablet one in ten,
// which is enough for memory that grows with the frames drawn to show.
const MemoryCase kMemoryCases[] = {
    {"ondrel_phone", ONDREL_PROGRAM, "phone", "1", kOndrelMenus},
    {"ondrel_tablet_hd", ONDREL_PROGRAM, "tablet-hd", "10", kOndrelMenus},
    {"zorrit_phone", ZORRIT_PROGRAM, "phone", "1", kZorritMenus},
    {"zorrit_tablet_hd", ZORRIT_PROGRAM, "tablet-hd", "10", kZorritMenus},
};

// One program and device per case, so that the runs share the cores.
class ProgramMemoryTest : public testing::TestWithParam<MemoryCase>
{
};

TEST_P(ProgramMemoryTest, MenuRoundTripsAndLanguageChangesKeepAHeadlessRunsMemoryFlat)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer keeps freed memory aside, so a peak says nothing here";
    const MemoryCase& c = GetParam();
    TempFolder data;
    const std::string script = data.write("walk.txt", roundTripScript(c.places));
    const std::string log = data.file("run.log");
    const PeakMemory peak = runMeasured({c.program, "--headless", "--fixed-step", "--fill-every", c.fillEvery,
                                         "--device", c.device, "--data-dir", data.file("user"), "--script", script},
                                        log, ": texts: ");
    const std::string output = fileText(log);
    ASSERT_EQ(peak.exitCode, 0) << output;
    EXPECT_EQ(output.find("still waiting for"), std::string::npos) << output;
    ASSERT_GT(peak.atMarker, 0) << "the first round trip never ended:\n" << output;
    EXPECT_LE(peak.atEnd - peak.atMarker, 40 * 1024) << "peak after the first round trip " << peak.atMarker / 1024
                                                     << " MB, at the end " << peak.atEnd / 1024 << " MB";
}

INSTANTIATE_TEST_SUITE_P(BothGamesBothDevices, ProgramMemoryTest, testing::ValuesIn(kMemoryCases),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

} // namespace
