// The sibling progress store's reads on the fixture database.

#include "ZorritFixture.h"

#include "Progress/GameSettings.h"

#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::GameSettings;

namespace ZorritTest
{
namespace
{

using ProgressReads = ZorritProgressTest;

// Pack and level count from 0 and are shown plus one, so pack 1, level 6 reads "2-7". For a bonus
// level the abbreviation takes the pack number's place, and a negative pack or level yields an
// empty text even when the word is asked for.
TEST_F(ProgressReads, LevelShorthandJoinsPackAndLevelWithTheDash)
{
    // The blanks after B are deliberate: "B-5" comes out only if the abbreviation is trimmed
    // before it is joined.
    loadTexts("DASH\t-\nBONUS_LEVEL_ABR\tB   \nLEVEL\tLevel\n");
    const struct
    {
        int pack, level;
        bool bonus, word;
        const char* expected;
    } cases[] = {
        {0, 4, false, false, "1-5"},     {1, 6, false, true, "Level 2-7"}, {0, 4, true, false, "B-5"},
        {2, 0, true, true, "Level B-1"}, {-1, 4, false, false, ""},        {0, -1, true, true, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameSettings::levelShorthand(c.pack, c.level, 0, c.bonus, c.word), c.expected)
            << c.pack << " " << c.level << " " << c.bonus << c.word;
    }
}

TEST_F(ProgressReads, ABonusAbbreviationOfBlanksOnlyBecomesEmpty)
{
    loadTexts("DASH\t-\nBONUS_LEVEL_ABR\t   \n");
    // Trimming leaves nothing before the dash, and pack 3 is not used as a substitute; level 1
    // still becomes 2.
    EXPECT_EQ(GameSettings::levelShorthand(3, 1, 0, true, false), "-2");
}

TEST_F(ProgressReads, PackAndLevelOfALevelFile)
{
    // levelIndex counts from 0 within the pack, so A3 has 2. packIndex starts again in each
    // storyline: P_A in 1000 and P_OTHER in 7 both have 0. It is therefore not the index
    // getChapterTitle takes, which runs over the packs of both storylines.
    const struct
    {
        const char* file;
        const char* pack;
        int packIndex;
        const char* social;
        const char* name;
        int levelIndex;
        int storyline;
        bool bonus, secret, unlocked;
    } cases[] = {
        {"/L/a1", "P_A", 0, "Album A", "A1", 0, 1000, false, false, true},
        {"/L/a3", "P_A", 0, "Album A", "A3", 2, 1000, false, false, false},
        {"/L/b2", "P_B", 1, "Album B", "B2", 1, 1000, true, false, true},
        // A pack that holds no playable levels has no index.
        {"/L/n1", "P_PLAIN", -1, "", "N1", 0, 1000, false, false, true},
        {"/L/o1", "P_OTHER", 0, "", "O1", 0, 7, false, false, true},
        {"/L/s1", "LP_SECRET", -1, "", "S1", 0, 1000, false, true, false},
    };
    for (const auto& c : cases)
    {
        // Each output starts with a value no case expects, the flags as the opposite of the
        // expected ones, so an output the call fails to write shows up as a mismatch.
        std::string pack = "x", social = "x", name = "x";
        int packIndex = 99, levelIndex = 99, storyline = 99;
        bool bonus = !c.bonus, secret = !c.secret, unlocked = !c.unlocked;
        GameSettings::packAndLevelInfoFromLevelFilename(c.file, pack, packIndex, social, name, levelIndex, storyline,
                                                        bonus, secret, unlocked);
        SCOPED_TRACE(c.file);
        EXPECT_EQ(pack, c.pack);
        EXPECT_EQ(packIndex, c.packIndex);
        EXPECT_EQ(social, c.social);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(levelIndex, c.levelIndex);
        EXPECT_EQ(storyline, c.storyline);
        EXPECT_EQ(bonus, c.bonus);
        EXPECT_EQ(secret, c.secret);
        EXPECT_EQ(unlocked, c.unlocked);
    }
}

TEST_F(ProgressReads, AFileWithoutARowLeavesEveryOutputUntouched)
{
    std::string pack = "keep", social = "keep", name = "keep";
    int packIndex = 42, levelIndex = 43, storyline = 44;
    bool bonus = true, secret = true, unlocked = false;
    // An unknown name, an empty one, and one whose quote would turn the condition true for every
    // row if it were pasted into the SQL text. All three must count as "no row".
    for (const char* file : {"/L/none", "", "/L/a1' OR '1'='1"})
    {
        GameSettings::packAndLevelInfoFromLevelFilename(file, pack, packIndex, social, name, levelIndex, storyline,
                                                        bonus, secret, unlocked);
        EXPECT_EQ(pack + social + name, "keepkeepkeep") << file;
        EXPECT_EQ(packIndex + levelIndex + storyline, 42 + 43 + 44) << file;
        EXPECT_TRUE(bonus && secret && !unlocked) << file;
    }
}

TEST_F(ProgressReads, ChapterTitlesByIndexAndName)
{
    // T_ texts are the titles and S_ texts the subtitles; the chapter title joins the two with a
    // colon.
    loadTexts("T_A\tWaterworks\nS_A\tThe first pipes\nT_B\tSteam\nS_B\tHot air\n");
    // The packs with ID >= 0 in stored order: P_A, P_B, P_PLAIN, P_EMPTY, P_OTHER.
    const struct
    {
        int index;
        const char* expected;
    } byIndex[] = {{0, "Waterworks: The first pipes"}, {1, "Steam: Hot air"}, {5, "BAD INDEX!"}, {-1, "BAD INDEX!"}};
    // The two overloads answer a miss differently: an index out of range gives the literal "BAD
    // INDEX!", an unknown pack name gives an empty text.
    for (const auto& c : byIndex)
    {
        EXPECT_EQ(GameSettings::getChapterTitle(c.index), c.expected) << c.index;
    }
    EXPECT_EQ(GameSettings::getChapterTitle(std::string("P_NONE")), "");
    // The texts for P_A stay the same and only the current language changes, so the extra space
    // before the colon comes from the language, not from the loaded strings.
    TextManager::mCurrentLanguage = FRENCH_PAL;
    loadTexts("T_A\tWaterworks\nS_A\tThe first pipes\n");
    TextManager::mFallbackLanguage = ENGLISH_NTSC;
    EXPECT_EQ(GameSettings::getChapterTitle(std::string("P_A")), "Waterworks : The first pipes");
}

TEST_F(ProgressReads, CollectiblePictureIndexIsTypeTimesThreePlusPositionModThree)
{
    // The position counts from 0, so C2_4 is 2 × 3 + 3 mod 3 = 6, the same picture as C2_1, and
    // C2_5 is 7. The last two names have no picture and give -1.
    const struct
    {
        const char* baseName;
        int expected;
    } cases[] = {
        {"C2_1", 6}, {"C2_3", 8}, {"C2_4", 6}, {"C2_5", 7}, {"C0_1", 0}, {"C_NONE", -1}, {"C_MISSING", -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameSettings::getCollectibleTextureIndex(c.baseName), c.expected) << c.baseName;
    }
}

TEST_F(ProgressReads, TheNextLevelOfThePack)
{
    const struct
    {
        const char* pack;
        int index;
        bool bonus;
        // Opens A3, the dated level that follows index 1 in P_A, before the calls. It changes only
        // the unlockable answer; the path stays "keep" either way.
        bool unlockNextFirst;
        const char* path; // after starting from "keep"
        bool unlockable;
    } cases[] = {
        {"P_A", 0, false, false, "/L/a2", true},
        // A dated level is never the next one, unless it is already open.
        {"P_A", 1, false, false, "keep", false},
        {"P_A", 1, false, true, "keep", true},
        {"P_A", 2, false, false, "/L/a4", true},
        // After the last level there is nothing to play.
        {"P_A", 3, false, false, "", true},
        // Nothing after a bonus level.
        {"P_B", 0, true, false, "keep", false},
        // An index past the pack answers nothing.
        {"P_B", 5, false, false, "keep", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.index));
        // Written for every case, with 0 as well as 1, so that an A3 opened by one case is closed
        // again for the next.
        exec(std::string("UPDATE LevelInfo SET Unlocked=") + (c.unlockNextFirst ? "1" : "0") + " WHERE Name='A3'");
        // Both calls read their position from these static fields; the path argument is output
        // only, and "keep" tells an untouched path from one cleared to empty.
        GameSettings::currentLevelPackName = c.pack;
        GameSettings::currentLevelIndex = c.index;
        GameSettings::currentLevelIsBonus = c.bonus;
        std::string path = "keep";
        GameSettings::getNextLevelPath(path);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(GameSettings::nextLevelUnlockable(), c.unlockable);
    }
}

TEST_F(ProgressReads, LastLevelOfThePack)
{
    // B2 at index 1 ends P_B although the star counts ignore it, so ignored levels still take a
    // place here. An empty pack's last index is -1, which is why P_EMPTY answers true, while an
    // empty pack name answers false with the same index.
    const struct
    {
        const char* pack;
        int index;
        bool last;
    } cases[] = {{"P_A", 3, true}, {"P_A", 2, false}, {"P_B", 1, true}, {"", -1, false}, {"P_EMPTY", -1, true}};
    for (const auto& c : cases)
    {
        GameSettings::currentLevelPackName = c.pack;
        GameSettings::currentLevelIndex = c.index;
        EXPECT_EQ(GameSettings::onLastLevelInPack(), c.last) << c.pack << " " << c.index;
    }
}

TEST_F(ProgressReads, StarAndLevelCountsLeaveOutIgnoredLevels)
{
    // Storyline 1000's level packs P_A, P_B and P_EMPTY: A1 3 + A2 2 + B1 1
    // stars over five counted levels; B2 (3 stars) is ignored, and so are the
    // plain pack's and the secret pack's levels.
    EXPECT_EQ(GameSettings::getStarCount(Zorrit::ZC::STORYLINE_ZORRIT), 6);
    EXPECT_EQ(GameSettings::getTotalLevelCount(Zorrit::ZC::STORYLINE_ZORRIT, true), 5);
    // Three stars for each of the five counted levels.
    EXPECT_EQ(GameSettings::getTotalStarCount(Zorrit::ZC::STORYLINE_ZORRIT), 15);
    // A storyline without level packs counts every counted level.
    const auto none = static_cast<Zorrit::ZC::StorylineType>(99);
    EXPECT_EQ(GameSettings::getStarCount(none), 11);
    EXPECT_EQ(GameSettings::getTotalLevelCount(none, false), 7);
    EXPECT_EQ(GameSettings::getTotalStarCount(none) % 3, 0);

    // The chapters add up to the storyline's figures above: 5 + 1 stars and 4 + 1 levels. The last
    // name must match no pack, although its quote would select every row if it became part of the
    // SQL.
    const struct
    {
        const char* pack;
        int stars, levels;
    } chapters[] = {{"P_A", 5, 4}, {"P_B", 1, 1}, {"P_EMPTY", 0, 0}, {"P_B' OR '1'='1", 0, 0}};
    for (const auto& c : chapters)
    {
        EXPECT_EQ(GameSettings::getStarCountForChapter(c.pack), c.stars) << c.pack;
        EXPECT_EQ(GameSettings::getLevelCountForChapter(c.pack), c.levels) << c.pack;
        EXPECT_EQ(GameSettings::getTotalStarCountForChapter(c.pack), 3 * c.levels) << c.pack;
    }
}

TEST_F(ProgressReads, SettingsAndFlagsWithAndWithoutTheirRows)
{
    // -1 means the setting was never stored, which callers can tell from a stored 0; the two cloud
    // questions have no such third answer and fall back to false.
    EXPECT_EQ(GameSettings::getAllowFacebookPublishing(), -1);
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync());
    sharedExec("INSERT INTO Settings VALUES ('AllowFacebookPublishing', 0), ('CloudSync', 1)");
    // An UPDATE, not an INSERT: the fixture has to hold a CloudSyncPrompted row already, or
    // nothing changes and the last check fails.
    exec("UPDATE PlayerData SET EventValue=1 WHERE EventName='CloudSyncPrompted'");
    EXPECT_EQ(GameSettings::getAllowFacebookPublishing(), 0);
    EXPECT_TRUE(GameSettings::getCloudSyncSetting());
    EXPECT_TRUE(GameSettings::hasPromptedForCloudSync());
}

TEST_F(ProgressReads, OfferedLanguagesAndPromotionNames)
{
    EXPECT_TRUE(GameSettings::languageIsSupported(PORTUGUESE_BRAZILIAN));
    EXPECT_TRUE(GameSettings::languageIsSupported(DUTCH));
    EXPECT_FALSE(GameSettings::languageIsSupported(JAPANESE));
    // French is not offered here, although the title test can still make it the current language.
    EXPECT_FALSE(GameSettings::languageIsSupported(FRENCH_PAL));
    EXPECT_EQ(GameSettings::appendPromotion("door"), "door");
    // The suffix is static, so the unchanged "door" has to be checked before it is set; afterwards
    // an underscore joins the two.
    GameSettings::promotionSuffix = "xmas";
    EXPECT_EQ(GameSettings::appendPromotion("door"), "door_xmas");
}

} // namespace
} // namespace ZorritTest
