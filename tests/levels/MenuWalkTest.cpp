// A new player's way through the shipped game, played by the real program
// headless with the fixed step from a fresh user folder: the age gate, the
// title, the seasonal pack the lead character opens, its level list, the
// pack select, and then each of the three storyline packs, entered from its
// tile. The first pack is played level after level through the result
// popup's "next" until its end leads back to its level list; the second
// until its stars open the third, then left through the popup's level list;
// the third for its first two levels. Every level is won by its own recorded
// solution, replayed from the moment the level takes a finger (the script
// waits for it), and the player's database ends with each level finished,
// its stars at least those its solution records, and the packs opened.
//
// The menu taps are positions on the phone's 320 x 480 points, timed from
// the moment their screen is on top (the script waits for it), so the walk
// holds however long a screen takes to load. The walk checks where the
// player gets, not what the screen shows, so the program fills the pixels
// of one frame a second only (--fill-every); every frame still updates and
// makes all its draw calls.

#include "levels/WalkChecks.h"
#include "support/engine/SqlFiles.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Kestovar::Testing::queryRows;

namespace
{

std::string stem(const std::string& file)
{
    return fs::path(file).filename().string();
}

using Kestovar::Testing::Solution;

Solution readSolution(const std::string& level, const std::string& folder = LEVEL_SOLUTIONS_DIR)
{
    return Kestovar::Testing::readSolution(level, folder);
}

// The screens the walk waits for, by the numbers the program prints.
constexpr int kLevelSelect = 2, kTitle = 3, kPackSelect = 5, kPause = 6, kPopup = 8, kAgeGate = 35;
// The sibling game's.
constexpr int kSiblingLevelSelect = 517, kSiblingMenu = 518, kSiblingPopup = 522;

// Writes the walk as an input script; every wait is also kept in order, for
// the check of what the program printed.
class Walk
{
public:
    // `gap` frames after the last line.
    void line(long gap, const std::string& event)
    {
        mFrame += gap;
        mText << mFrame << " " << event << "\n";
    }
    void pause(long frames) { mFrame += frames; }
    void waitScreen(int screen)
    {
        line(1, "wait screen " + std::to_string(screen));
        mWaits.push_back("screen " + std::to_string(screen));
    }
    void waitLevel(const std::string& level)
    {
        line(1, "wait level " + level);
        mWaits.push_back("level " + level);
    }
    void tap(long gap, int x, int y)
    {
        line(gap, "down 1 " + std::to_string(x) + " " + std::to_string(y));
        line(2, "up 1 " + std::to_string(x) + " " + std::to_string(y));
    }
    // A sideways drag across the pack tiles; `rightwards` shows the packs
    // to the left.
    void swipe(bool rightwards)
    {
        const int from = rightwards ? 40 : 280;
        const int to = rightwards ? 280 : 40;
        line(1, "down 1 " + std::to_string(from) + " 200");
        for (int i = 1; i <= 12; ++i)
        {
            line(1, "move 1 " + std::to_string(from + (to - from) * i / 12) + " 200");
        }
        line(1, "up 1 " + std::to_string(to) + " 200");
    }
    // Waits until the level takes a finger, then plays the solution from
    // there, and waits for the result popup.
    void solve(const std::string& level, const Solution& solution, int popup = kPopup)
    {
        waitLevel(level);
        const long start = mFrame;
        for (const auto& [frame, event] : solution.events)
        {
            mFrame = start + frame;
            mText << mFrame << " " << event << "\n";
        }
        waitScreen(popup);
    }
    std::string text() const { return "points 320 480\n" + mText.str(); }
    const std::vector<std::string>& waits() const { return mWaits; }

private:
    long mFrame = 0;
    std::ostringstream mText;
    std::vector<std::string> mWaits;
};

// The result popup's buttons once its results are shown, and how long after
// it comes up they are.
constexpr int kNextX = 240, kNextY = 383, kLevelsX = 160, kLevelsY = 432;
constexpr long kResultsShown = 300;
// The sibling popup's "next".
constexpr int kSiblingNextX = 234, kSiblingNextY = 384;
// The sibling main menu's Play button.
constexpr int kSiblingPlayX = 96, kSiblingPlayY = 144;

// The program's output: the waits that held, in order, and the line of one
// that did not.
std::vector<std::string> waitsHeld(const std::string& output, std::string& stuck)
{
    std::vector<std::string> waited;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        if (const size_t at = line.find(": waited for "); line.rfind("script: ", 0) == 0 && at != std::string::npos)
        {
            waited.push_back(line.substr(at + 13));
        }
        if (line.find("still waiting for") != std::string::npos)
        {
            stuck = line;
        }
    }
    return waited;
}

// The sibling pack's levels, in the order "next" plays them.
std::vector<std::string> siblingPack(const std::string& name)
{
    std::vector<std::string> levels;
    for (const std::string& file :
         queryRows(ZORRIT_PLAYER_DATABASE, "SELECT Filename FROM LevelInfo WHERE PackName='" + name + "' ORDER BY ID"))
    {
        levels.push_back(stem(file));
    }
    return levels;
}

// Each level finished in the player's sibling database with at least the
// stars its solution records.
void expectSiblingLevelsWon(const std::string& db, const std::map<std::string, int>& played)
{
    for (const auto& [level, recorded] : played)
    {
        SCOPED_TRACE(level);
        const auto row = queryRows(
            db, "SELECT Stars, TimesFinished > 0 FROM LevelInfo WHERE Filename='/Zorrit/Levels/" + level + "'");
        ASSERT_EQ(row.size(), 1u);
        EXPECT_GE(std::stoi(row[0]), recorded) << row[0];
        EXPECT_EQ(row[0].substr(row[0].find('|')), "|1") << "finished";
    }
}

class MenuWalkTest : public testing::Test
{
protected:
    // The first pack's name, its ordinary levels in the order "next" plays
    // them, and the stars that open it.
    struct Pack
    {
        std::string name;
        int starsRequired = 0;
        std::vector<std::string> levels;
    };

    static Pack pack(const std::string& name)
    {
        Pack p;
        p.name = name;
        const auto required =
            queryRows(ONDREL_PLAYER_DATABASE, "SELECT StarsRequired FROM LevelPackInfo WHERE PackName='" + name + "'");
        p.starsRequired = required.empty() ? -1 : std::stoi(required[0]);
        for (const std::string& file :
             queryRows(ONDREL_PLAYER_DATABASE,
                       "SELECT Filename FROM LevelInfo WHERE PackName='" + name + "' AND IsBonus=0 ORDER BY ID"))
        {
            p.levels.push_back(stem(file));
        }
        return p;
    }

    // From the pack select: all the way left to the first pack, `index`
    // tiles to the right, and a tap on the tile in the middle.
    static void enterPack(Walk& walk, int index)
    {
        walk.waitScreen(kPackSelect);
        walk.pause(240); // the arrival and any unlock play first
        for (int i = 0; i < 8; ++i)
        {
            walk.swipe(true);
        }
        for (int i = 0; i < index; ++i)
        {
            walk.swipe(false);
        }
        walk.tap(40, 160, 200);
    }

    // From a pack's level list: back to the title, the lead character, the
    // seasonal pack's list, and back on to the pack select.
    static void levelListToPackSelect(Walk& walk)
    {
        walk.waitScreen(kLevelSelect);
        walk.line(60, "key back");
        walk.waitScreen(kTitle);
        walk.tap(60, 70, 330);
        walk.waitScreen(kLevelSelect);
        walk.line(60, "key back");
    }

    // Plays `count` levels of the pack in a row through the popup's "next";
    // returns the stars their solutions record.
    static int playInARow(Walk& walk, const Pack& p, size_t count, std::map<std::string, int>& played)
    {
        int stars = 0;
        for (size_t i = 0; i < count && i < p.levels.size(); ++i)
        {
            const Solution solution = readSolution(p.levels[i]);
            EXPECT_TRUE(solution.error.empty()) << solution.error;
            walk.solve(p.levels[i], solution);
            played[p.levels[i]] = solution.stars;
            stars += solution.stars;
            if (i + 1 < count)
            {
                walk.tap(kResultsShown, kNextX, kNextY);
            }
        }
        return stars;
    }

    // Plays the walk in `program` on the user folder "data"; its output.
    // Every frame updates and makes its draw calls; only one a second fills
    // its pixels, which would be most of the walk's time.
    std::string play(const char* program, int frames, const Walk& walk)
    {
        Kestovar::Testing::GameRun game{.program = program, .device = "phone", .fillEvery = 60, .frames = frames};
        game.dataDir = mData.path() + "/data";
        game.script = Kestovar::Testing::writeScript(fs::path(mData.path()) / "walk.txt", walk.text());
        const auto [exitCode, output] = game.run();
        EXPECT_EQ(exitCode, 0);
        return output;
    }

    Kestovar::Testing::TempFolder mData;
};

TEST_F(MenuWalkTest, ANewPlayerReachesEveryPackFromTheTitleAndWinsItsLevelsOneAfterAnother)
{
    const Pack one = pack("LP_ONE");
    const Pack two = pack("LP_TWO");
    const Pack three = pack("LP_THREE");
    const auto seasonal = queryRows(
        ONDREL_PLAYER_DATABASE, "SELECT Filename FROM LevelInfo WHERE PackName='LP_ZQJ_AMORINE' ORDER BY ID LIMIT 1");
    ASSERT_EQ(seasonal.size(), 1u);
    ASSERT_GE(one.levels.size(), 2u);
    ASSERT_GE(two.levels.size(), 2u);
    ASSERT_GE(three.levels.size(), 2u);

    Walk walk;
    std::map<std::string, int> played;
    // The age gate: the wheel turned to 5, continue, and continue again on
    // the notice.
    walk.waitScreen(kAgeGate);
    walk.line(30, "down 1 122 290");
    for (int y = 270; y >= 190; y -= 20)
    {
        walk.line(2, "move 1 122 " + std::to_string(y));
    }
    walk.line(2, "up 1 122 190");
    walk.tap(68, 160, 378);
    walk.tap(78, 160, 378);
    // The title: the lead character opens the seasonal pack at its first
    // level; the pause overlay's level list, and back from there.
    walk.waitScreen(kTitle);
    walk.tap(60, 70, 440);
    walk.waitLevel(stem(seasonal[0]));
    walk.line(60, "key back");
    walk.waitScreen(kPause);
    walk.tap(40, 160, 230);
    walk.waitScreen(kLevelSelect);
    walk.line(60, "key back");

    // The first pack: its first visit starts its first level; every level in
    // a row, and "next" after the last leads to the pack's level list.
    enterPack(walk, 0);
    int stars = playInARow(walk, one, one.levels.size(), played);
    ASSERT_GE(stars, two.starsRequired) << "the first pack's solutions do not open the second pack";
    walk.tap(kResultsShown, kNextX, kNextY);
    levelListToPackSelect(walk);

    // The second pack, until its stars open the third; then the popup's
    // level list.
    enterPack(walk, 1);
    size_t count = 0;
    for (int needed = stars; count < two.levels.size() && (count < 2 || needed < three.starsRequired); ++count)
    {
        needed += std::max(readSolution(two.levels[count]).stars, 0);
    }
    stars += playInARow(walk, two, count, played);
    ASSERT_GE(stars, three.starsRequired) << "the first two packs' solutions do not open the third pack";
    walk.tap(kResultsShown, kLevelsX, kLevelsY);
    levelListToPackSelect(walk);

    // The third pack: its first two levels.
    enterPack(walk, 2);
    playInARow(walk, three, 2, played);
    walk.line(60, "quit");

    const std::string output = play(ONDREL_PROGRAM, 90000, walk);

    // Every wait held, in order.
    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), walk.waits()) << stuck;

    // The player's database: each level won with at least its solution's
    // stars, the next level of a pack open, the three packs opened.
    const std::string db = mData.path() + "/data/Library/ondrel-Lite.db";
    for (const auto& [level, recorded] : played)
    {
        SCOPED_TRACE(level);
        const auto row =
            queryRows(db, "SELECT Stars, TimesFinished > 0 FROM LevelInfo WHERE Filename='/Levels/" + level + "'");
        ASSERT_EQ(row.size(), 1u);
        EXPECT_GE(std::stoi(row[0]), recorded) << row[0];
        EXPECT_EQ(row[0].substr(row[0].find('|')), "|1") << "finished";
    }
    EXPECT_EQ(queryRows(db, "SELECT PackName FROM LevelPackInfo WHERE PackName IN ('LP_ONE','LP_TWO','LP_THREE')"
                            " AND Unlocked=1 AND HasPlayed=1 ORDER BY ID"),
              (std::vector<std::string>{"LP_ONE", "LP_TWO", "LP_THREE"}));
    EXPECT_EQ(queryRows(db, "SELECT Unlocked FROM LevelInfo WHERE Filename='/Levels/" + three.levels[1] + "'"),
              std::vector<std::string>{"1"});
}

// The sibling game on its own: its boot opens the first pack at its first
// level, and the player wins every level of the pack in a row through the
// result popup's "next"; after the last, "next" leads to the pack's level
// list, whose back key returns to the main menu, and its Play goes on into
// the second pack. Every level is won with at least its solution's stars.
TEST_F(MenuWalkTest, TheSiblingGamesBootLeadsThroughItsFirstPackAndIntoTheSecond)
{
    const std::vector<std::string> first = siblingPack("LP_QJX_AMORINE");
    ASSERT_GE(first.size(), 2u);

    Walk walk;
    std::map<std::string, int> played;
    walk.waitScreen(kSiblingMenu);
    for (const std::string& level : first)
    {
        const Solution solution = readSolution(level, ZORRIT_SOLUTIONS_DIR);
        ASSERT_TRUE(solution.error.empty()) << solution.error;
        walk.solve(level, solution, kSiblingPopup);
        played[level] = solution.stars;
        walk.tap(kResultsShown, kSiblingNextX, kSiblingNextY);
    }
    walk.waitScreen(kSiblingLevelSelect);
    // Back from the level select to the main menu, whose Play goes on with
    // the second pack: its first level starts at once.
    walk.line(60, "key back");
    walk.waitScreen(kSiblingMenu);
    walk.tap(60, kSiblingPlayX, kSiblingPlayY);
    const std::vector<std::string> second = siblingPack("LP_ONE");
    ASSERT_FALSE(second.empty());
    const Solution opening = readSolution(second[0], ZORRIT_SOLUTIONS_DIR);
    ASSERT_TRUE(opening.error.empty()) << opening.error;
    walk.solve(second[0], opening, kSiblingPopup);
    played[second[0]] = opening.stars;
    walk.line(60, "quit");

    const std::string output = play(ZORRIT_PROGRAM, 30000, walk);
    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), walk.waits()) << stuck;
    expectSiblingLevelsWon(mData.path() + "/data/Library/zorrit-Lite.db", played);
}

// From the main game's title: the second character leads into the sibling
// game, whose first level is won by its solution; the popup's back key goes
// to the level list and the list's back key hands back to the title.
TEST_F(MenuWalkTest, TheTitlesSecondCharacterLeadsIntoTheSiblingGameAndBackWithALevelWon)
{
    const std::vector<std::string> first = siblingPack("LP_QJX_AMORINE");
    ASSERT_FALSE(first.empty());
    const Solution solution = readSolution(first[0], ZORRIT_SOLUTIONS_DIR);
    ASSERT_TRUE(solution.error.empty()) << solution.error;

    Walk walk;
    walk.waitScreen(kAgeGate);
    walk.line(30, "down 1 122 290");
    for (int y = 270; y >= 190; y -= 20)
    {
        walk.line(2, "move 1 122 " + std::to_string(y));
    }
    walk.line(2, "up 1 122 190");
    walk.tap(68, 160, 378);
    walk.tap(78, 160, 378);
    walk.waitScreen(kTitle);
    walk.tap(450, 250, 330);
    walk.waitScreen(kSiblingMenu);
    walk.solve(first[0], solution, kSiblingPopup);
    walk.line(kResultsShown, "key back");
    walk.waitScreen(kSiblingLevelSelect);
    walk.line(60, "key back");
    walk.waitScreen(kTitle);
    walk.line(60, "quit");

    const std::string output = play(ONDREL_PROGRAM, 12000, walk);
    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), walk.waits()) << stuck;
    expectSiblingLevelsWon(mData.path() + "/data/Library/zorrit-Lite.db", {{first[0], solution.stars}});
}

} // namespace
