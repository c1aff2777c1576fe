// Scores, star and level counts, unlocking levels and packs, and how far the
// player got.

#include "ProgressFixture.h"

#include "Progress/GameSettings.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

using OndrelConstants::StorylineType;

// These tests check the progress rules of GameSettings against the fixture's level and pack
// tables. Some functions take a pack or storyline as an argument, others read it from static play
// state, which at() or a direct assignment sets first. Functions that unlock something write to
// the database, so their effect is read back with SQL besides checking the return value. Tables
// whose rows change the data open a fresh database for each row.
class Progression : public ProgressTest
{
protected:
    // Places the play state on a level of a pack.
    static void at(const char* pack, int levelIndex, bool bonus = false)
    {
        // Only these three fields are set. The current storyline stays as it was, so tests that
        // depend on it assign it themselves.
        GameSettings::currentLevelPackName = pack;
        GameSettings::currentLevelIndex = levelIndex;
        GameSettings::currentLevelIsBonus = bonus;
    }
};

// The result holds the time, star and overflow parts and then their sum. For time 10 and par 30
// that is (30 - 10) * 10 = 200, 3 * 100 = 300 and 7 * 10 = 70, together 570. Above par, as with 45
// against 30, the time part is 0 rather than negative.
TEST(Scores, TimeStarAndOverflowParts)
{
    struct Case
    {
        int time, par, stars, overflow;
        std::vector<int> scores;
    } cases[] = {
        {10, 30, 3, 7, {200, 300, 70, 570}},
        {30, 30, 1, 1, {0, 100, 10, 110}},
        {45, 30, 2, 0, {0, 200, 0, 200}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameSettings::calculateScores(c.time, c.par, c.stars, c.overflow), c.scores) << c.time;
    }
}

TEST_F(Progression, StarAndLevelCountsOfAStoryline)
{
    // The maximum is three stars per counted level: 10 levels give 30 and 2 give 6. In storyline 3
    // it is one star each, so 2 levels give 2.
    struct Case
    {
        int storyline;
        int stars;
        int levels;
        int levelsWithoutBonusPacks;
        int maximum;
    } cases[] = {
        // Counted: every pack but type 1, the bonus pack only with negative IDs.
        {0, 6, 10, 9, 30},
        {1, 2, 2, 2, 6},
        // Mystery levels are worth one star each.
        {3, 1, 2, 2, 2},
        // No counted pack (only a type 1 pack, or none): nothing counts.
        {2, 0, 0, 0, 0},
        {7, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const StorylineType storyline = static_cast<StorylineType>(c.storyline);
        EXPECT_EQ(GameSettings::getStarCount(storyline), c.stars) << c.storyline;
        EXPECT_EQ(GameSettings::getTotalLevelCount(storyline, true), c.levels) << c.storyline;
        EXPECT_EQ(GameSettings::getTotalLevelCount(storyline, false), c.levelsWithoutBonusPacks) << c.storyline;
        EXPECT_EQ(GameSettings::getTotalStarCount(storyline), c.maximum) << c.storyline;
    }

    GameSettings::currentStoryline = OndrelConstants::ST_VEXLEY;
    // Without an argument the current storyline is used, giving the same 2 stars as row 1 of the
    // table.
    EXPECT_EQ(GameSettings::getStarCount(), 2);

    // Ignored levels count neither stars nor levels.
    ASSERT_TRUE(mDb->exec("UPDATE LevelInfo SET IgnoreInStarCount=1 WHERE Name='LN_FIRST_DIG' AND PackName='LP_ONE'"));
    // The ignored level held three of the six stars, so 3 remain, and the level count drops from
    // 10 to 9.
    EXPECT_EQ(GameSettings::getStarCount(OndrelConstants::ST_TOBBEL), 3);
    EXPECT_EQ(GameSettings::getTotalLevelCount(OndrelConstants::ST_TOBBEL, true), 9);
}

TEST_F(Progression, PackContentsAndTheLastLevel)
{
    EXPECT_TRUE(GameSettings::packContainsLevels("LP_ONE"));
    EXPECT_FALSE(GameSettings::packContainsLevels("LP_EMPTY"));
    // The quotes are part of the name, so the whole string is one pack name, and no pack is called
    // that.
    EXPECT_FALSE(GameSettings::packContainsLevels("LP_ONE' OR '1'='1"));

    // LP_ONE has three levels that are not bonus levels.
    struct Case
    {
        // The index counts from zero, so with three levels the last is 2. Index 3 is past the end
        // and must give false, as must an empty pack name.
        const char* pack;
        int index;
        bool last;
    } cases[] = {{"LP_ONE", 1, false}, {"LP_ONE", 2, true}, {"LP_ONE", 3, false}, {"LP_TWO", 2, true}, {"", 0, false}};
    for (const Case& c : cases)
    {
        at(c.pack, c.index);
        EXPECT_EQ(GameSettings::onLastLevelInPack(), c.last) << c.pack << " " << c.index;
    }
}

TEST_F(Progression, NextLevelUnlockRules)
{
    // The two results differ on purpose: unlockable says whether the next level may be or already
    // is open, unlocks whether this call opened one. With LN_STEAM_UP already open the first is
    // true and the second false.
    struct Case
    {
        const char* setup;
        const char* pack;
        int index;
        bool bonus;
        bool unlockable;
        bool unlocks;
        const char* opened;
    } cases[] = {
        {"", "LP_ONE", 0, false, true, true, "LN_TWO_WAYS"},
        // A following bonus level is never opened by finishing.
        {"", "LP_ONE", 1, false, false, false, nullptr},
        {"", "LP_ONE", 2, false, true, true, "LN_VOLCANO"},
        // The last level: nothing to open.
        {"", "LP_ONE", 3, false, true, false, nullptr},
        {"", "LP_ONE", 4, false, false, false, nullptr},
        {"", "LP_ONE", 0, true, false, false, nullptr},
        // Type 2 stays closed; once open it counts as unlockable.
        {"", "LP_TWO", 0, false, false, false, nullptr},
        {"UPDATE LevelInfo SET Unlocked=1 WHERE Name='LN_STEAM_UP'", "LP_TWO", 0, false, true, false, nullptr},
        // Type 1 opens only while available.
        {"", "LP_TWO", 1, false, false, false, nullptr},
        {"UPDATE LevelInfo SET Available=1 WHERE Name='LN_LAVA_LAKE'", "LP_TWO", 1, false, true, true, "LN_LAVA_LAKE"},
        {"", "LP_NONE", 0, false, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        FixtureDatabase fresh;
        ASSERT_TRUE(fresh.exec(std::string(c.setup) + ";"));
        at(c.pack, c.index, c.bonus);
        // All Unlocked flags joined into one string, so a change to any level shows. It is read
        // after the setup, whose own update would otherwise look like an effect of the calls.
        const std::string before = fresh.scalar("SELECT group_concat(Unlocked, '') FROM LevelInfo");
        // Asked before unlocking, because an opened level counts as unlockable and would hide a
        // wrong answer.
        EXPECT_EQ(GameSettings::nextLevelUnlockable(), c.unlockable) << c.pack << " " << c.index << " " << c.setup;
        EXPECT_EQ(GameSettings::unlockNextLevel(), c.unlocks) << c.pack << " " << c.index << " " << c.setup;
        if (c.opened)
        {
            EXPECT_EQ(fresh.scalar(std::string("SELECT Unlocked FROM LevelInfo WHERE PackName='") + c.pack +
                                   "' AND Name='" + c.opened + "'"),
                      "1");
        }
        else
        {
            EXPECT_EQ(fresh.scalar("SELECT group_concat(Unlocked, '') FROM LevelInfo"), before) << c.pack;
        }
    }
}

TEST_F(Progression, CanUnlockNextLevelPackLooksAtOrdinaryPacksWithinReach)
{
    // The player has 6 stars. LP_TWO, ID 2, needs 6 and is found first; once it is open, LP_THREE
    // with 8 is passed over and ID 4 is the answer. Two bonus stars make 6 + 2 = 8, which brings
    // LP_THREE, ID 3, within reach.
    struct Case
    {
        const char* setup;
        int bonusStars;
        bool can;
        int packId;
    } cases[] = {
        {"", 0, true, 2},
        {"UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName='LP_TWO'", 0, true, 4},
        // Type 3 packs are not considered; the answer is an ID.
        {"UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName IN ('LP_TWO', 'LP_EMPTY')", 0, false, -5},
        {"UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName IN ('LP_TWO', 'LP_EMPTY')", 2, true, 3},
    };
    for (const Case& c : cases)
    {
        FixtureDatabase fresh;
        ASSERT_TRUE(fresh.exec(std::string(c.setup) + ";"));
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
        // A value that no expected pack has, so the third row shows that the parameter is left
        // alone when nothing can be unlocked.
        int packId = -5;
        EXPECT_EQ(GameSettings::canUnlockNextLevelPack(packId, c.bonusStars), c.can) << c.setup;
        EXPECT_EQ(packId, c.packId) << c.setup;
    }
}

TEST_F(Progression, UnlockNextLevelPackOpensEveryPackWithinReach)
{
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    int position = -5;
    // Six stars: LP_TWO (6) and LP_SPECIAL (type 3, 5) open, LP_THREE (8)
    // does not; the pack without levels is not counted in the positions.
    ASSERT_TRUE(GameSettings::unlockNextLevelPack(position));
    // The position is that of the last pack opened, counted from zero: LP_ONE 0, LP_TWO 1,
    // LP_THREE 2, and with LP_EMPTY left out LP_SPECIAL is 3.
    EXPECT_EQ(position, 3);
    // The inner query sorts the rows first, so that the joined string comes out in ID order; packs
    // with negative IDs are left out.
    EXPECT_EQ(mDb->scalar("SELECT group_concat(PackName || '=' || Unlocked, ' ') FROM"
                          " (SELECT * FROM LevelPackInfo WHERE Storyline=0 AND ID>=0 ORDER BY ID)"),
              "LP_ONE=1 LP_TWO=1 LP_THREE=0 LP_EMPTY=0 LP_SPECIAL=1 LP_UNCOUNTED=0");

    position = -5;
    // Everything within reach is open by now, so the call returns false and does not write the
    // position.
    EXPECT_FALSE(GameSettings::unlockNextLevelPack(position));
    EXPECT_EQ(position, -5);

    // Only the current storyline's packs.
    GameSettings::currentStoryline = OndrelConstants::ST_VEXLEY;
    // The pack is closed first so that there is something to open. Its position 0 is counted
    // within its own storyline, not over all packs.
    ASSERT_TRUE(mDb->exec("UPDATE LevelPackInfo SET Unlocked=0 WHERE PackName='LP_VEXLEY_ONE'"));
    ASSERT_TRUE(GameSettings::unlockNextLevelPack(position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(mDb->scalar("SELECT Unlocked FROM LevelPackInfo WHERE PackName='LP_THREE'"), "0");
}

TEST_F(Progression, FurthestLevels)
{
    // The result is the number of the furthest finished level counted from one, and 0 where none
    // is finished, as in LP_TWO.
    EXPECT_EQ(GameSettings::getFurthestLevelIndexInPack("LP_ONE"), 2);
    EXPECT_EQ(GameSettings::getFurthestLevelIndexInPack("LP_TWO"), 0);
    // Pack and level number joined by an underscore, both counted from one: the second level of
    // the first pack.
    EXPECT_EQ(GameSettings::getFurthestLevelInStoryline(OndrelConstants::ST_TOBBEL), "1_2");

    // A played pack without a finished level is passed over.
    ASSERT_TRUE(mDb->exec("UPDATE LevelPackInfo SET HasPlayed=1 WHERE PackName='LP_THREE'"));
    EXPECT_EQ(GameSettings::getFurthestLevelInStoryline(OndrelConstants::ST_TOBBEL), "1_2");

    // Both updates are needed: the pack has to be played and one of its levels finished before it
    // counts. LN_STEAM_UP is the second level of the second pack, hence "2_2".
    ASSERT_TRUE(mDb->exec("UPDATE LevelPackInfo SET HasPlayed=1 WHERE PackName='LP_TWO';"
                          "UPDATE LevelInfo SET TimesFinished=1 WHERE Name='LN_STEAM_UP'"));
    EXPECT_EQ(GameSettings::getFurthestLevelIndexInPack("LP_TWO"), 2);
    EXPECT_EQ(GameSettings::getFurthestLevelInStoryline(OndrelConstants::ST_TOBBEL), "2_2");
    // A storyline without any progress gives "0_0" rather than an empty string.
    EXPECT_EQ(GameSettings::getFurthestLevelInStoryline(OndrelConstants::ST_LOSTLEVELS), "0_0");
}

} // namespace
