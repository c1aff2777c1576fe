// Both programs started on the files a player, another program or a kill
// left where a start reads and writes, headless: a player database that is
// a link or anything the start cannot open stops it with one line and keeps
// the player's file; named pipes at the files a start reads hold nothing up;
// --record goes where it is told or stops the start; and what killed writes
// left behind is gone from the program's own folders, not from the folders
// other programs write. Every run has a deadline: a start that hangs is
// killed and fails its test.

#include "support/engine/SqlFiles.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using Kestovar::Testing::CommandRun;
using Kestovar::Testing::shellQuoted;
using Kestovar::Testing::TempFolder;

struct Game
{
    const char* name;
    const char* program;
    const char* database; // its own player database
};
const Game kGames[] = {{"ondrel", ONDREL_PROGRAM, "ondrel-Lite.db"}, {"zorrit", ZORRIT_PROGRAM, "zorrit-Lite.db"}};

// Far beyond a start's few seconds, even in the sanitizer build on a busy
// machine; a run still going then is killed (exit code 137).
constexpr const char* kDeadline = "timeout -s KILL 120";

CommandRun start(const Game& game, const fs::path& data, const std::string& arguments, int frames = 5)
{
    return Kestovar::Testing::GameRun{.program = game.program,
                                      .device = "phone",
                                      .frames = frames,
                                      .dataDir = data.string(),
                                      .arguments = arguments,
                                      .environment = kDeadline}
        .run();
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of the output that name `path`.
std::vector<std::string> linesNaming(const std::string& output, const fs::path& path)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find("'" + path.string() + "'") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Names below `folder` that the atomic writer gives its temporary files.
std::set<std::string> temporariesBelow(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// A first start of each game, made once and copied for each case.
class StartFilesRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sSeeds = new TempFolder;
        for (const Game& game : kGames)
        {
            const CommandRun first = start(game, seed(game), "");
            ASSERT_EQ(first.exitCode, 0) << first.output;
        }
    }
    static void TearDownTestSuite()
    {
        delete sSeeds;
        sSeeds = nullptr;
    }
    static fs::path seed(const Game& game) { return fs::path(sSeeds->path()) / game.name; }

    // A data folder after the game's first start.
    fs::path startedData(const Game& game, const std::string& name)
    {
        const fs::path data = fs::path(mFolder.path()) / game.name / name;
        fs::create_directories(data);
        fs::copy(seed(game), data, fs::copy_options::recursive);
        return data;
    }

    TempFolder mFolder;
    static TempFolder* sSeeds;
};

TempFolder* StartFilesRunTest::sSeeds = nullptr;

// A player database the start cannot open is not a damaged one: the start
// stops with one line naming it and exit code 2, the file a link leads to
// keeps its bytes, nothing is set aside or made in its place, and once the
// file itself is back the next start plays on with the player's progress.
// The same for a named pipe at the journal's name beside the player's
// database, which SQLite would open and wait on for good.
TEST_F(StartFilesRunTest, APlayerDatabaseTheStartCannotOpenStopsItAndIsKept)
{
    struct Case
    {
        const char* what;
        void (*make)(const fs::path& database, const fs::path& kept);
        const char* says;
        const char* named = ""; // the line names the database with this after it
        bool ownOnly = false;   // only for the game's own database
    };
    const Case cases[] = {
        {"a link to the player's own file",
         [](const fs::path& db, const fs::path& kept) { fs::create_symlink(kept, db); }, "is a symbolic link"},
        {"a named pipe", [](const fs::path& db, const fs::path&) { ASSERT_EQ(::mkfifo(db.c_str(), 0644), 0); },
         "is a named pipe"},
        {"a folder", [](const fs::path& db, const fs::path&) { fs::create_directories(db / "inner"); }, "is a folder"},
        {"a named pipe at its journal beside it",
         [](const fs::path& db, const fs::path& kept) {
             fs::copy_file(kept, db);
             ASSERT_EQ(::mkfifo((db.string() + "-journal").c_str(), 0644), 0);
         },
         "is a named pipe", "-journal", true},
    };
    for (const Game& game : kGames)
    {
        // Both of a game's databases: its own and the other game's it opens.
        for (const char* name : {"ondrel-Lite.db", "zorrit-Lite.db"})
        {
            for (const Case& c : cases)
            {
                if (c.ownOnly && std::string(name) != game.database)
                    continue;
                SCOPED_TRACE(std::string(game.name) + ", " + name + ", " + c.what);
                const fs::path data = startedData(game, std::string(name) + "-" + c.what);
                const fs::path database = data / "Library" / name;
                const fs::path kept = data / "Elsewhere" / name;
                fs::create_directories(kept.parent_path());
                fs::rename(database, kept);
                // The player's progress: a row the shipped database has not.
                Kestovar::Testing::runSql(kept.string(),
                                          "INSERT OR REPLACE INTO Settings (Name, Value) VALUES ('Marker', 'mine');");
                const std::string progress = bytesOf(kept);
                c.make(database, kept);
                const std::set<std::string> before = [&] {
                    std::set<std::string> names;
                    for (const auto& entry : fs::directory_iterator(data / "Library"))
                        names.insert(entry.path().filename().string());
                    return names;
                }();

                const CommandRun stopped = start(game, data, "");
                EXPECT_EQ(stopped.exitCode, 2) << stopped.output;
                const std::vector<std::string> lines = linesNaming(stopped.output, database.string() + c.named);
                ASSERT_EQ(lines.size(), 1u) << stopped.output;
                EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
                std::set<std::string> after;
                for (const auto& entry : fs::directory_iterator(data / "Library"))
                    after.insert(entry.path().filename().string());
                EXPECT_EQ(after, before) << "nothing set aside, nothing made";
                EXPECT_EQ(bytesOf(kept), progress);
                if (*c.named != '\0')
                {
                    EXPECT_EQ(bytesOf(database), progress) << "the database beside it keeps its bytes";
                }

                if (std::string(c.what) != "a link to the player's own file" || std::string(name) != game.database)
                    continue;
                // The player puts the file itself back: the progress plays on.
                fs::remove(database);
                fs::rename(kept, database);
                const CommandRun again = start(game, data, "", 30);
                EXPECT_EQ(again.exitCode, 0) << again.output;
                EXPECT_EQ(
                    Kestovar::Testing::queryRows(database.string(), "SELECT Value FROM Settings WHERE Name = 'Marker'"),
                    std::vector<std::string>{"mine"});
            }
        }
    }
}

// Named pipes that no program writes, at every file a start reads (and at
// the log it appends to): the start ends on its own, as without them, and
// says in a line for each which file it did not read.
TEST_F(StartFilesRunTest, NamedPipesAtTheFilesAStartReadsHoldNothingUp)
{
    struct File
    {
        const char* path; // below the data folder; "cloud/" is the cloud folder
        bool ondrel;      // read by the main game's start
        bool zorrit;      // read by the sibling's start
    };
    const File files[] = {
        {"Library/services.json", true, true},
        {"cloud/cloud-store.json", true, true},
        {"Library/social.json", true, true},
        {"Library/facebook_access.bin", true, true},
        {"Library/analytics_defaults.json", true, false},
        {"Library/analytics.jsonl", true, true},
        {"Library/Orvex/localOrvexCatalog.plist", true, true},
        {"Library/Orvex/zorritLocalOrvexCatalog.plist", true, false},
    };
    for (const Game& game : kGames)
    {
        SCOPED_TRACE(game.name);
        const fs::path data = startedData(game, "pipes");
        fs::create_directories(data / "cloud");
        std::vector<fs::path> read;
        for (const File& file : files)
        {
            const fs::path path = data / file.path;
            fs::remove(path);
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
            if (std::string(game.name) == "ondrel" ? file.ondrel : file.zorrit)
                read.push_back(path);
        }

        const CommandRun run = start(game, data, "--cloud-dir " + shellQuoted((data / "cloud").string()), 30);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const fs::path& path : read)
            EXPECT_EQ(linesNaming(run.output, path).size(), 1u) << path << "\n" << run.output;
    }
}

// --record writes where its user names it: through a link to the file the
// link names, to /dev/stdout as the run's own output. Where nothing can be
// written, the start stops with one line and exit code 2.
TEST_F(StartFilesRunTest, RecordGoesWhereItsUserNamesItOrStopsTheStart)
{
    const fs::path folder = mFolder.path();
    const std::string script =
        Kestovar::Testing::writeScript(folder / "script.txt", "points 320 480\n2 down 1 100 100\n4 up 1 100 100\n");
    const std::string recorded = "points 320 480\n2 down 1 100 100\n4 up 1 100 100\n";
    fs::create_directories(folder / "Recordings");
    std::ofstream(folder / "Recordings/run.txt") << "an older recording";
    fs::create_symlink(folder / "Recordings/run.txt", folder / "latest.txt");

    // Through a link (the main game), to its standard output (the sibling).
    const CommandRun linked =
        start(kGames[0], folder / "data-0",
              "--script " + shellQuoted(script) + " --record " + shellQuoted((folder / "latest.txt").string()), 8);
    EXPECT_EQ(linked.exitCode, 0) << linked.output;
    EXPECT_TRUE(fs::is_symlink(folder / "latest.txt"));
    const std::string file = bytesOf(folder / "Recordings/run.txt");
    EXPECT_EQ(file.substr(file.find("points")), recorded) << file;

    const CommandRun out =
        start(kGames[1], folder / "data-1", "--script " + shellQuoted(script) + " --record /dev/stdout", 8);
    EXPECT_EQ(out.exitCode, 0) << out.output;
    for (const char* line : {"\npoints 320 480\n", "\n2 down 1 100 100\n", "\n4 up 1 100 100\n"})
        EXPECT_NE(out.output.find(line), std::string::npos) << line << "\nin\n" << out.output;

    // Nowhere to write: a folder, a pipe that no one reads, a missing folder.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    struct Case
    {
        fs::path path;
        const char* says;
    };
    const Case cases[] = {
        {folder / "Recordings", "Is a directory"},
        {folder / "pipe", "a pipe that no one reads"},
        {folder / "missing/run.txt", "No such file or directory"},
    };
    for (const Game& game : kGames)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(game.name) + ", " + c.path.string());
            const CommandRun stopped = start(game, folder / "data-stopped", "--record " + shellQuoted(c.path.string()));
            EXPECT_EQ(stopped.exitCode, 2) << stopped.output;
            const std::vector<std::string> lines = linesNaming(stopped.output, c.path);
            ASSERT_EQ(lines.size(), 1u) << stopped.output;
            EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
            EXPECT_EQ(stopped.output.find("graphics:"), std::string::npos) << "the start stops before anything starts";
        }
    }
}

// A recording into a pipe whose reader leaves after 300 bytes: the
// recording stops with one line naming it, and the run plays to its end.
// The pipe holds one page and the recording is longer than that and the
// 300 bytes together, so a write meets the reader's leaving whatever the
// timing.
TEST_F(StartFilesRunTest, ARecordingWhoseReaderLeavesStopsAndTheRunGoesOn)
{
    const fs::path folder = mFolder.path();
    std::string text = "points 320 480\n";
    for (int frame = 1; frame <= 75; ++frame)
        for (int i = 0; i < 8; ++i)
            text += std::to_string(frame) + " tilt 0 -1 0\n";
    text += "78 texts\n";
    const std::string script = Kestovar::Testing::writeScript(folder / "tilts.txt", text);
    const fs::path pipe = folder / "recording";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // The reader is there before the program opens the pipe.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    size_t taken = 0;
    std::thread leaving([&] {
        char bytes[300];
        pollfd wait{reader, POLLIN, 0};
        // Generous: the sanitizer build on a busy machine starts slowly.
        while (taken<sizeof bytes&& ::poll(&wait, 1, 120000)> 0)
        {
            const ssize_t got = ::read(reader, bytes, sizeof bytes - taken);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                break;
            if (got > 0)
                taken += static_cast<size_t>(got);
        }
        ::close(reader);
    });
    const CommandRun run = start(kGames[0], folder / "data",
                                 "--script " + shellQuoted(script) + " --record " + shellQuoted(pipe.string()), 80);
    leaving.join();
    EXPECT_EQ(taken, 300u);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = linesNaming(run.output, pipe);
    ASSERT_EQ(lines.size(), 1u) << run.output;
    EXPECT_NE(lines[0].find("input recording to '" + pipe.string() + "' stopped"), std::string::npos) << lines[0];
    EXPECT_NE(run.output.find("script: frame 78: texts:"), std::string::npos) << "the run went on\n" << run.output;
}

// What killed writes left (the atomic writer's ".NAME.tmp-…" files) is gone
// after the next start from everywhere in the Library, however deep; the
// cloud folder and the development folder, which other programs write, keep
// theirs (another program's write may be running there), though both lie in
// the Library; a link named like a leftover stays.
TEST_F(StartFilesRunTest, AStartClearsWhatKilledWritesLeftInTheProgramsOwnFoldersOnly)
{
    const std::string letters = "k1LLedWr1teX";
    for (const Game& game : kGames)
    {
        SCOPED_TRACE(game.name);
        const fs::path data = startedData(game, "leftovers");
        const fs::path library = data / "Library";
        const fs::path cloud = library / "cloud";
        const fs::path development = library / "Development";
        for (const fs::path& left :
             {library / (".social.json.tmp-" + letters), library / (".analytics_defaults.json.tmp-" + letters),
              library / ("Orvex/.localOrvexCatalog.plist.tmp-" + letters),
              library / ("analytics/2024/01/02/.1704153600.plist.tmp-" + letters),
              library / ("Levels/.mine.xml.tmp-" + letters), cloud / (".cloud-store.json.tmp-" + letters),
              development / ("Content/Levels/.shared.xml.tmp-" + letters)})
        {
            fs::create_directories(left.parent_path());
            std::ofstream(left) << "half a write";
        }
        std::ofstream(data / "outside.txt") << "outside";
        fs::create_symlink(data / "outside.txt", library / (".link.json.tmp-" + letters));

        const CommandRun run =
            start(game, data,
                  "--cloud-dir " + shellQuoted(cloud.string()) + " --dev-content " + shellQuoted(development.string()));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(temporariesBelow(library),
                  (std::set<std::string>{"cloud/.cloud-store.json.tmp-" + letters,
                                         "Development/Content/Levels/.shared.xml.tmp-" + letters,
                                         ".link.json.tmp-" + letters}));
        EXPECT_EQ(bytesOf(data / "outside.txt"), "outside");
    }
}

} // namespace
