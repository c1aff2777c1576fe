// Level lookup by file, level labels and the editor's level list.

#include "ProgressFixture.h"

#include "Progress/GameSettings.h"

#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// Adds nothing to the fixture; the tests use its database handle mDb and its loadTexts helper.
class LevelLookup : public ProgressTest
{
};

TEST_F(LevelLookup, FindsPackPositionsAndFlagsOfALevelFile)
{
    // The field storylines lists the storylines to search, and an empty list sets no limit, as
    // "/Levels/two_02" shows. The field storyline is the one the level was found in: searching {2,
    // 3} for "/Levels/mystery_01" reports 3.
    struct Case
    {
        const char* file;
        std::vector<int> storylines;
        const char* pack;
        int packIndex;
        const char* album;
        const char* name;
        int levelIndex;
        int storyline;
        bool bonus;
        bool secret;
    } cases[] = {
        {"/Levels/one_01", {0}, "LP_ONE", 0, "Album One", "LN_FIRST_DIG", 0, 0, false, false},
        // Levels count in ID order, bonus levels included.
        {"/Levels/one_bonus", {0}, "LP_ONE", 0, "Album One", "LN_ONE_BONUS", 2, 0, true, false},
        {"/Levels/one_03", {0}, "LP_ONE", 0, "Album One", "LN_VOLCANO", 3, 0, false, false},
        {"/Levels/two_02", {}, "LP_TWO", 1, "Album Two", "LN_STEAM_UP", 1, 0, false, false},
        // A pack of type 3 has a number; type 1 and bonus packs have none.
        {"/Levels/special_01", {0}, "LP_SPECIAL", 4, "Album Special", "LN_SPECIAL", 0, 0, false, false},
        {"/Levels/uncounted_01", {0}, "LP_UNCOUNTED", -1, "Album Uncounted", "LN_UNCOUNTED", 0, 0, false, false},
        {"/Levels/bonus_01", {0}, "LP_BONUS", -1, "Album Bonus", "LN_BONUS_ONE", 0, 0, false, false},
        {"/Levels/secret_01", {0}, "LP_SECRET", -1, "Album Secret", "LN_SECRET_ONE", 1, 0, false, true},
        {"/Levels/vexley_02", {1}, "LP_VEXLEY_ONE", 0, "Album Vexley", "LN_VEX_FEAST", 1, 1, false, false},
        {"/Levels/mystery_01", {2, 3}, "LP_MYSTERY", 0, "Album Mystery", "LN_FIRST_DIG", 0, 3, false, false},
    };
    for (const Case& c : cases)
    {
        std::string pack, album, name;
        // No case expects 99, so a number the call fails to write is noticed. The two flags start
        // as true, so each case that expects false needs them cleared.
        int packIndex = 99, levelIndex = 99, storyline = 99;
        bool bonus = true, secret = true;
        // Stops the test at once, because the outputs compared below mean nothing when the level
        // was not found.
        ASSERT_TRUE(GameSettings::packAndLevelInfoFromLevelFilename(c.file, pack, packIndex, album, name, levelIndex,
                                                                    storyline, bonus, secret, c.storylines))
            << c.file;
        EXPECT_EQ(pack, c.pack) << c.file;
        EXPECT_EQ(packIndex, c.packIndex) << c.file;
        EXPECT_EQ(album, c.album) << c.file;
        EXPECT_EQ(name, c.name) << c.file;
        EXPECT_EQ(levelIndex, c.levelIndex) << c.file;
        EXPECT_EQ(storyline, c.storyline) << c.file;
        EXPECT_EQ(bonus, c.bonus) << c.file;
        EXPECT_EQ(secret, c.secret) << c.file;
    }
}

TEST_F(LevelLookup, AFileOutsideTheSearchedPacksIsNotFound)
{
    // Adds a level whose PackName belongs to no pack, so the level itself can be found but its
    // pack cannot.
    ASSERT_TRUE(mDb->exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES"
                          " (7000, 'LN_ORPHAN', '/Levels/orphan', 'LP_SECRET_GONE')"));
    std::string pack = "unset", album, name;
    int packIndex = 0, levelIndex = 0, storyline = 0;
    bool bonus = false, secret = false;
    // Three ways to miss: a file no level has, a name with quotes that is matched as plain text,
    // and a level of storyline 1 while only 0 and 3 are searched.
    for (const char* file : {"/Levels/nowhere", "/Levels/one_01' OR '1'='1", "/Levels/vexley_01"})
    {
        EXPECT_FALSE(GameSettings::packAndLevelInfoFromLevelFilename(file, pack, packIndex, album, name, levelIndex,
                                                                     storyline, bonus, secret, {0, 3}))
            << file;
    }
    EXPECT_EQ(pack, "unset");
    // A level whose pack is missing: the pack name is written all the same.
    EXPECT_FALSE(GameSettings::packAndLevelInfoFromLevelFilename("/Levels/orphan", pack, packIndex, album, name,
                                                                 levelIndex, storyline, bonus, secret, {}));
    // The pack name is written before the search for the pack fails, so callers must go by the
    // return value and not by a filled pack name.
    EXPECT_EQ(pack, "LP_SECRET_GONE");
    EXPECT_FALSE(secret);
}

TEST_F(LevelLookup, LabelsFromNumbers)
{
    // The second argument names the text columns, so each key has an English and a Japanese text.
    // The English abbreviations end in blanks, which must not reach the label: "V  " still gives
    // "V2-7".
    loadTexts("VEXLEY_LEVEL_ABR\tV  \tV\nMYSTERY_LEVEL_ABR\tM \tM\nBONUS_LEVEL_ABR\tB\tB\nLEVEL\tLevel\tLevel\n",
              "ENGLISH\tJAPANESE");
    // Pack and level count from 0 but are shown from 1, so pack 1 and level 6 read "2-7". In a
    // bonus pack the abbreviation replaces the pack number and the storyline letter moves in front
    // of the level, as in "B-V3". A negative pack or level gives an empty label, even when the
    // word is asked for. Japanese uses a multi-byte separator instead of the hyphen; its literal
    // is split because the digit 7 would otherwise be read as part of the hex escape.
    struct Case
    {
        Language language;
        int pack;
        int level;
        int storyline;
        bool bonusPack;
        bool word;
        const char* label;
    } cases[] = {
        {ENGLISH_NTSC, 1, 6, 0, false, false, "2-7"},
        {ENGLISH_NTSC, 1, 6, 1, false, false, "V2-7"},
        {ENGLISH_NTSC, 0, 2, 1, true, false, "B-V3"},
        {ENGLISH_NTSC, 0, 2, 0, true, false, "B-3"},
        // The mystery storyline numbers its own packs: its first level is
        // not the first storyline's 1-1.
        {ENGLISH_NTSC, 0, 0, 3, false, true, "Level M1-1"},
        {ENGLISH_NTSC, 0, 0, 0, false, true, "Level 1-1"},
        {ENGLISH_NTSC, 1, 6, 0, false, true, "Level 2-7"},
        {JAPANESE, 1, 6, 0, false, false,
         "2\xEF\xBD\x9E"
         "7"},
        {ENGLISH_NTSC, -1, 6, 0, false, true, ""},
        {ENGLISH_NTSC, 1, -1, 0, false, true, ""},
    };
    for (const Case& c : cases)
    {
        // The language is shared static state, so it has to be set before each call; it decides
        // both the text column and the separator.
        TextManager::mCurrentLanguage = c.language;
        EXPECT_EQ(GameSettings::levelShorthand(c.pack, c.level, c.storyline, c.bonusPack, c.word), c.label)
            << c.pack << " " << c.level << " " << c.storyline;
    }

    // An abbreviation of blanks only is dropped.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    loadTexts("BONUS_LEVEL_ABR\t   \n");
    // Only the abbreviation goes; the hyphen stays, and level 0 is shown as 1.
    EXPECT_EQ(GameSettings::levelShorthand(0, 0, 0, true, false), "-1");
}

TEST_F(LevelLookup, LabelsFromFiles)
{
    loadTexts("VEXLEY_LEVEL_ABR\tV\nMYSTERY_LEVEL_ABR\tM\nBONUS_LEVEL_ABR\tB\nLEVEL\tLevel\n");
    ASSERT_TRUE(mDb->exec("INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES"
                          " (7000, 'LN_ORPHAN', '/Levels/orphan', 'LP_GONE')"));
    // The file is first resolved to its pack and level indices. "/Levels/one_03" has pack 0 and
    // level 3, since the bonus level before it counts too, and so reads "1-4".
    // "/Levels/uncounted_01" has pack index -1 but still gets a number: the special pack at index
    // 4 is shown as 5, so this one becomes 6.
    struct Case
    {
        const char* file;
        const char* label;
    } cases[] = {
        {"/Levels/one_03", "1-4"},
        {"/Levels/two_01", "2-1"},
        {"/Levels/vexley_02", "V1-2"},
        {"/Levels/mystery_01", "M1-1"},
        // Outside the numbered packs: one past the last number, or the bonus
        // abbreviation for a bonus pack.
        {"/Levels/uncounted_01", "6-1"},
        {"/Levels/bonus_01", "B-1"},
        {"/Levels/nowhere", "ERR"},
        {"/Levels/orphan", "ERR"},
        {"/Levels/one_01' OR '1'='1", "ERR"},
    };
    // A file that is not found, or whose pack is missing, gives "ERR" and not the empty label that
    // negative numbers give.
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameSettings::levelShorthand(c.file, false), c.label) << c.file;
    }
    EXPECT_EQ(GameSettings::levelShorthand("/Levels/one_03", true), "Level 1-4");
}

TEST_F(LevelLookup, NextLevelPathWalksTheEditorListAndWraps)
{
    std::string path = "unchanged";
    // -1 stands before the first entry. This test has set no level list yet, and the call then
    // leaves the path alone.
    GameSettings::currentLevelIndex = -1;
    GameSettings::getNextLevelPath(path);
    EXPECT_EQ(path, "unchanged");

    GameSettings::mLevelList = {"/Levels/a", "/Levels/b", "/Levels/c"};
    const char* expected[] = {"/Levels/a", "/Levels/b", "/Levels/c", "/Levels/a"};
    // Four steps over three entries: the last has i = 3 and 3 % 3 = 0, so it is back at
    // "/Levels/a".
    for (int i = 0; i < 4; ++i)
    {
        GameSettings::getNextLevelPath(path);
        EXPECT_EQ(path, expected[i]);
        EXPECT_EQ(GameSettings::currentLevelIndex, i % 3);
    }
    // An index past the end restarts at the first entry. It is not reduced by the list size, which
    // would give 8 % 3 = 2 and "/Levels/c".
    GameSettings::currentLevelIndex = 7;
    GameSettings::getNextLevelPath(path);
    EXPECT_EQ(path, "/Levels/a");
    EXPECT_EQ(GameSettings::currentLevelIndex, 0);
}

} // namespace
