// Every level a game ships, walked the way a player reaches it: its row in
// the shipped player database (or, for the play screen's own level and a
// level a button plays, the code) names a level image and objects file that exist in the content folders,
// every file those name (object definitions, sprites, atlases, images) exists
// there too and stays inside them, and the level's recorded solution,
// replayed by the program headless with the fixed step, ends with the outcome
// the solution records (verdict, stars and the collectible found, if any).
//
// The program is built twice, once for each game (LEVELS_PROGRAM and the
// other LEVELS_ settings name its program, database, content, solutions and
// the play screen's own level). A solution is an input script for the
// program's `--script` with one extra comment line, the outcome the run must
// print at its end:
//
//   # outcome: won, stars 3 of 3
//   # outcome: won, stars 2 of 3, collectible 4

#include "support/host/CommandRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct ShippedLevel
{
    std::string mFile;     // "/Levels/one_01" or "/Zorrit/Levels/zq_first_dig", as the row holds it
    bool mPlayed = true;   // false for the loading screen's pseudo-level and a sketch of a level: a row
                           // left out of the star count that has no solution
    std::string mPackName; // the first pack that holds the file
};

void PrintTo(const ShippedLevel& level, std::ostream* out)
{
    *out << level.mFile;
}

std::string levelStem(const std::string& file)
{
    return fs::path(file).filename().string();
}

fs::path solutionPath(const std::string& file)
{
    return fs::path(LEVEL_SOLUTIONS_DIR) / (levelStem(file) + ".txt");
}

// The level rows of the shipped database, one entry per file. A level whose
// stars count is played; so is one left out of the star count (the
// galleries' levels) when it has a solution.
std::vector<ShippedLevel> shippedLevels()
{
    std::vector<ShippedLevel> levels;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(LEVELS_PLAYER_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return levels;
    }
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT Filename, MIN(IgnoreInStarCount), MIN(PackName) FROM LevelInfo GROUP BY Filename "
                      "ORDER BY MIN(ID)";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            ShippedLevel level;
            level.mFile = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            level.mPlayed = sqlite3_column_int(statement, 1) == 0 || fs::exists(solutionPath(level.mFile));
            level.mPackName = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            levels.push_back(level);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // The play screen's own level, which it opens when pushed without one,
    // has no row but ships all the same.
    ShippedLevel own;
    own.mFile = LEVELS_OWN_LEVEL;
    own.mPlayed = LEVELS_OWN_LEVEL_PLAYED != 0;
    own.mPackName = "";
    levels.push_back(own);
#ifdef LEVELS_LOOSE_LEVEL
    // A level some screen's button plays by its file (the credits' hidden
    // level): no row either, and played like any other.
    ShippedLevel loose;
    loose.mFile = LEVELS_LOOSE_LEVEL;
    loose.mPackName = "";
    levels.push_back(loose);
#endif
    return levels;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A content path ("/Objects/star.hs") as a file of one of the content
// folders; empty when it leaves them or no folder holds it.
fs::path contentFile(const std::string& contentPath)
{
    if (contentPath.empty() || contentPath.front() != '/' || contentPath.find("..") != std::string::npos ||
        contentPath.find('\\') != std::string::npos)
    {
        return {};
    }
    for (const char* root : {LEVELS_CONTENT_DIR, LEVELS_BUILT_CONTENT_DIR})
    {
        const fs::path candidate = fs::path(root) / contentPath.substr(1);
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
        {
            return candidate;
        }
    }
    return {};
}

// Every file a content file names, followed through the files it reaches:
// quoted values that start with '/' and end in an extension. The paths that
// are missing or leave the content folders come back in `missing`.
void walkNamedFiles(const std::string& contentPath, std::set<std::string>& seen, std::vector<std::string>& missing)
{
    if (!seen.insert(contentPath).second)
    {
        return;
    }
    const fs::path file = contentFile(contentPath);
    if (file.empty())
    {
        missing.push_back(contentPath);
        return;
    }
    const std::string extension = file.extension().string();
    if (extension != ".xml" && extension != ".hs" && extension != ".sprite" && extension != ".imagelist")
    {
        return;
    }
    static const std::regex named("\"(/[^\"<>]*\\.[A-Za-z0-9]+)\"");
    const std::string text = readFile(file);
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it)
    {
        walkNamedFiles((*it)[1].str(), seen, missing);
    }
}

// The "# outcome: ..." line of a solution; empty without one.
std::string recordedOutcome(const std::string& solution)
{
    std::istringstream lines(solution);
    std::string line;
    const std::string tag = "# outcome: ";
    while (std::getline(lines, line))
    {
        if (line.rfind(tag, 0) == 0)
        {
            return line.substr(tag.size());
        }
    }
    return {};
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
    {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Replays the solution and returns the outcome the program prints for the
// level (the text after "level NAME: "), or what went wrong.
std::string replay(const std::string& file, const fs::path& solution)
{
    Kestovar::Testing::TempFolder data;
    const std::string image = std::string(LEVELS_CONTENT_DIR) + file + ".png";
    // Only the outcome counts, so the program fills the pixels of one frame
    // a second (--fill-every): filling every frame would be most of the
    // replay's time. Every frame still updates and makes its draw calls. The
    // program reads the content as a player's does: the shipped content and
    // what its build made.
    const std::string command =
        std::string(LEVELS_PROGRAM) + " --device phone --headless --fixed-step --fill-every 60 --data-dir " +
        quoted(data.path()) + " --level " + quoted(image) + " --script " + quoted(solution.string()) + " 2>/dev/null";
    const auto [status, output] = Kestovar::Testing::runCommand(command);
    const std::string tag = "level " + levelStem(file) + ": ";
    std::istringstream lines(output);
    std::string line;
    std::string outcome = "(no outcome printed; exit status " + std::to_string(status) + ")";
    while (std::getline(lines, line))
    {
        if (line.rfind(tag, 0) == 0)
        {
            outcome = line.substr(tag.size());
        }
    }
    return outcome;
}

class ShippedLevelTest : public testing::TestWithParam<ShippedLevel>
{
};

TEST_P(ShippedLevelTest, NamesOnlyFilesInsideTheContentAndItsSolutionWinsIt)
{
    const ShippedLevel& level = GetParam();
    std::set<std::string> seen;
    std::vector<std::string> missing;
    walkNamedFiles(level.mFile + ".png", seen, missing);
    walkNamedFiles(level.mFile + ".xml", seen, missing);
    EXPECT_TRUE(missing.empty()) << level.mFile
                                 << " names files that are not in the content: " << testing::PrintToString(missing);
    if (!level.mPlayed)
    {
        return;
    }

    const fs::path solution = solutionPath(level.mFile);
    const std::string script = readFile(solution);
    ASSERT_FALSE(script.empty()) << "no solution for " << level.mFile << " at " << solution;
    const std::string expected = recordedOutcome(script);
    ASSERT_FALSE(expected.empty()) << solution << " records no \"# outcome: \" line";
    EXPECT_EQ(expected.rfind("won, ", 0), 0u) << solution << " does not win its level";
    EXPECT_EQ(replay(level.mFile, solution), expected) << "replaying " << solution;
}

std::string levelName(const testing::TestParamInfo<ShippedLevel>& info)
{
    std::string name = levelStem(info.param.mFile);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, testing::ValuesIn(shippedLevels()), levelName);

TEST(ShippedLevels, EverySolutionBelongsToAShippedLevelAndEveryPackHasLevels)
{
    const std::vector<ShippedLevel> levels = shippedLevels();
    ASSERT_FALSE(levels.empty()) << "no level rows in " << LEVELS_PLAYER_DATABASE;
    std::set<std::string> stems;
    for (const ShippedLevel& level : levels)
    {
        stems.insert(levelStem(level.mFile));
    }
    for (const auto& entry : fs::directory_iterator(LEVEL_SOLUTIONS_DIR))
    {
        EXPECT_TRUE(stems.count(entry.path().stem().string()))
            << entry.path() << " solves no level of the shipped database";
    }

#if LEVELS_EVERY_PACK_FILLED
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(LEVELS_PLAYER_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Link tiles (the main game's pack type 1) lead elsewhere and hold no
    // levels of their own.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT PackName FROM LevelPackInfo WHERE PackName NOT IN "
                                 "(SELECT PackName FROM LevelInfo WHERE IgnoreInStarCount = 0)" LEVELS_LINK_TILES,
                                 -1, &statement, nullptr),
              SQLITE_OK);
    std::vector<std::string> empty;
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        empty.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_TRUE(empty.empty()) << "packs without a level: " << testing::PrintToString(empty);
#endif
}

} // namespace
