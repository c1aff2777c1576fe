// A sibling win is stored the moment the rules report it, in one
// transaction, before the hero celebrates and the popup comes: the program,
// killed at any database write from then on, or at any moment in the second
// after it, keeps the whole win (stars, finish, best score, the next level's
// unlock); killed in the middle of that transaction it keeps none of it.
//
// The real program plays the first level of its first pack, where its boot
// leads, by the level's recorded solution, headless with the fixed step;
// KillAtWrite.cpp (loaded with LD_PRELOAD) counts its writes to the player
// database and kills it with SIGKILL at the one asked for.

#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The first pack's first level, its stars and the level after it.
constexpr const char* kLevel = "zq_first_dig";
constexpr const char* kNextLevel = "zq_held_pool";
constexpr int kStars = 3;
// Frames of a run to be killed a while after a write: nearly an hour of
// play, about a minute at headless speed.
constexpr int kKillRunFrames = 200000;

// The level's row as the player's database holds it.
struct Row
{
    int stars = -1;
    int finished = -1;
    int bestScore = -1;
    int nextUnlocked = -1;
    std::string integrity;
};

std::optional<Row> readRow(const fs::path& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return std::nullopt;
    }
    Row row;
    const auto first = [db](const std::string& sql, auto read) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
        {
            read(statement);
        }
        sqlite3_finalize(statement);
    };
    first("PRAGMA integrity_check",
          [&](sqlite3_stmt* s) { row.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
    first(std::string("SELECT Stars, TimesFinished, BestScore FROM LevelInfo WHERE Filename='/Zorrit/Levels/") +
              kLevel + "'",
          [&](sqlite3_stmt* s) {
              row.stars = sqlite3_column_int(s, 0);
              row.finished = sqlite3_column_int(s, 1);
              row.bestScore = sqlite3_column_int(s, 2);
          });
    first(std::string("SELECT Unlocked FROM LevelInfo WHERE Filename='/Zorrit/Levels/") + kNextLevel + "'",
          [&](sqlite3_stmt* s) { row.nextUnlocked = sqlite3_column_int(s, 0); });
    sqlite3_close(db);
    return row;
}

// The script: the boot's own way into the level, its solution from the
// moment it takes a finger, and a while after the popup.
std::string script()
{
    std::ifstream in(fs::path(ZORRIT_SOLUTIONS_DIR) / (std::string(kLevel) + ".txt"));
    std::ostringstream out;
    out << "points 320 480\n0 wait screen 518\n";
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#' || line.rfind("points", 0) == 0 || line.find(" quit") != std::string::npos)
        {
            continue;
        }
        out << line << "\n";
    }
    out << "1000000 quit\n";
    return out.str();
}

class ZorritWinKillTest : public ::testing::Test
{
protected:
    void SetUp() override { std::ofstream(mFolder.path() + "/script.txt") << script(); }

    // A run from a fresh user folder; `environment` goes before the command.
    // The whole run plays 4,000 frames; a run to be killed a while after a
    // write plays on far longer, so that the kill, up to a second after its
    // write, comes before the end however fast the frames go (headless frames
    // take well under a millisecond, so the frames after the win can take
    // less than that second).
    Kestovar::Testing::CommandRun run(const std::string& name, const std::string& environment, int frames = 4000)
    {
        const fs::path data = fs::path(mFolder.path()) / name;
        Kestovar::Testing::GameRun game{
            .program = ZORRIT_PROGRAM, .device = "phone", .fillEvery = 60, .frames = frames};
        game.dataDir = data.string();
        game.script = mFolder.path() + "/script.txt";
        game.environment = "env LD_PRELOAD=" + Kestovar::Testing::shellQuoted(KILL_AT_WRITE_LIBRARY) +
                           " KILL_AT_WRITE_FILE=zorrit-Lite.db KILL_AT_WRITE_LOG=1 " + environment;
        mLastDatabase = data / "Library" / "zorrit-Lite.db";
        return game.run();
    }

    Kestovar::Testing::TempFolder mFolder;
    fs::path mLastDatabase;
};

// The writes a run made, in order ("write N: SQL" lines).
std::vector<std::string> writesOf(const std::string& output)
{
    std::vector<std::string> writes;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("write ", 0) == 0)
        {
            writes.push_back(line.substr(line.find(": ") + 2));
        }
    }
    return writes;
}

TEST_F(ZorritWinKillTest, AKillFromTheWinOnKeepsItWholeAndOneWithinItKeepsNoneOfIt)
{
    // A whole run: where the win's transaction starts and ends.
    const Kestovar::Testing::CommandRun wholeRun = run("whole", "");
    ASSERT_EQ(wholeRun.exitCode, 0) << wholeRun.output;
    const std::string& whole = wholeRun.output;
    const std::vector<std::string> writes = writesOf(whole);
    size_t stars = 0;
    while (stars < writes.size() &&
           !(writes[stars].find("LevelInfo") != std::string::npos && writes[stars].find("Stars") != std::string::npos))
    {
        ++stars;
    }
    ASSERT_LT(stars, writes.size()) << "the win wrote no stars:\n" << whole;
    size_t begin = stars;
    while (begin > 0 && writes[begin].rfind("SAVEPOINT", 0) != 0)
    {
        --begin;
    }
    size_t end = stars;
    while (end < writes.size() && writes[end].rfind("RELEASE", 0) != 0)
    {
        ++end;
    }
    ASSERT_EQ(writes[begin].rfind("SAVEPOINT", 0), 0u) << "the win is not one transaction:\n" << whole;
    ASSERT_LT(end, writes.size()) << "the win's transaction never ends:\n" << whole;
    const std::optional<Row> won = readRow(mLastDatabase);
    ASSERT_TRUE(won.has_value());
    EXPECT_EQ(won->stars, kStars);
    EXPECT_EQ(won->finished, 1);
    EXPECT_GT(won->bestScore, 0);
    EXPECT_EQ(won->nextUnlocked, 1);

    // Writes are numbered from 1, so the transaction runs from write
    // begin + 1 to write end + 1. Killed before it, within it and just
    // before its end: nothing of the win. Killed at the first write after
    // it, a later one, and at moments up to a second after its end: all of
    // it.
    struct Kill
    {
        size_t write;
        int delayMs;
        bool kept;
    };
    std::vector<Kill> kills = {
        {begin + 1, -1, false}, {begin + 2, -1, false}, {end + 1, -1, false},  {end + 2, -1, true},
        {end + 1, 0, true},     {end + 1, 300, true},   {end + 1, 1000, true},
    };
    if (writes.size() >= end + 6)
    {
        kills.push_back({end + 6, -1, true});
    }
    for (const Kill& kill : kills)
    {
        const std::string what = "killed at write " + std::to_string(kill.write) +
                                 (kill.delayMs >= 0 ? " + " + std::to_string(kill.delayMs) + " ms" : std::string());
        SCOPED_TRACE(what);
        std::string environment = "KILL_AT_WRITE=" + std::to_string(kill.write);
        if (kill.delayMs >= 0)
        {
            environment += " KILL_DELAY_MS=" + std::to_string(kill.delayMs);
        }
        const Kestovar::Testing::CommandRun killed =
            run("kill" + std::to_string(kill.write) + "_" + std::to_string(kill.delayMs), environment,
                kill.delayMs >= 0 ? kKillRunFrames : 4000);
        ASSERT_NE(killed.output.find("killing at write " + std::to_string(kill.write)), std::string::npos)
            << killed.output;
        EXPECT_NE(killed.exitCode, 0) << "it ran to its end";
        const std::optional<Row> row = readRow(mLastDatabase);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->integrity, "ok");
        if (kill.kept)
        {
            EXPECT_EQ(row->stars, kStars);
            EXPECT_EQ(row->finished, 1);
            EXPECT_GT(row->bestScore, 0);
            EXPECT_EQ(row->nextUnlocked, 1);
        }
        else
        {
            EXPECT_EQ(row->stars, 0);
            EXPECT_EQ(row->finished, 0);
            EXPECT_EQ(row->bestScore, 0);
            EXPECT_EQ(row->nextUnlocked, 0);
        }
    }
}

} // namespace
