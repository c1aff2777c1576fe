// Play entry, progress writes, scores and the language cycle of the sibling
// progress store, with the screen moves and messages they queue.

#include "ZorritFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"

#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::GameSettings;

namespace ZorritTest
{
namespace
{

using ProgressPlay = ZorritProgressTest;

TEST_F(ProgressPlay, ScoresOfAFinishedLevel)
{
    const struct
    {
        // Times are compared with par: each unit under it earns 20 points, and being at or over it
        // earns nothing, never a negative score. Each star is worth 500 and each overflow 20.
        int time, par, stars, overflow;
        // Time, star and overflow points, then their sum. For time 30, par 90 and two stars: 60 *
        // 20 = 1200, 2 * 500 = 1000, 0, total 2200.
        std::vector<int> expected;
    } cases[] = {
        {100, 90, 3, 5, {0, 1500, 100, 1600}},
        {30, 90, 2, 0, {1200, 1000, 0, 2200}},
        {90, 90, 0, 0, {0, 0, 0, 0}},
        {0, 10, 1, 1, {200, 500, 20, 720}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameSettings::calculateScores(c.time, c.par, c.stars, c.overflow), c.expected) << c.time;
    }
}

TEST_F(ProgressPlay, APackNeverPlayedStartsItsFirstLevel)
{
    // Starts as the opposite of the expected value, so the check fails if goPlayPack leaves the
    // flag untouched. False means a level was started, true that the level select was opened.
    bool went = true;
    GameSettings::goPlayPack("P_A", 0, went);
    EXPECT_FALSE(went);
    EXPECT_EQ(GameSettings::currentLevelPackName, "P_A");
    EXPECT_EQ(GameSettings::currentLevelName, "A1");
    ASSERT_EQ(mMessages->withId(513).size(), 1u);
    const PropertyList* play = pushedProperties(Zorrit::SID_Game);
    ASSERT_NE(play, nullptr);
    // The level's path is handed to the play screen with .png added.
    EXPECT_EQ((*play)["Level"].asString(), "/L/a1.png");
}

TEST_F(ProgressPlay, APlayedPackOrPackMinusOneOpensTheLevelSelect)
{
    // Three ways to reach the level select: a pack already played, the index -1 for a pack that
    // would otherwise start its first level, and P_EMPTY.
    const struct
    {
        const char* pack;
        int index;
    } cases[] = {{
                     "P_B",
                     1,
                 },
                 {"P_A", -1},
                 {"P_EMPTY", 3}};
    for (const auto& c : cases)
    {
        // The queue keeps its entries between calls, so the previous case's pushes have to go
        // before the summary is compared.
        clearQueue();
        bool went = false;
        GameSettings::goPlayPack(c.pack, c.index, went);
        EXPECT_TRUE(went) << c.pack;
        EXPECT_EQ(GameSettings::currentLevelPackName, c.pack);
        // The index is stored just as it was passed, -1 included.
        EXPECT_EQ(GameSettings::currentLevelPackIndex, c.index);
        EXPECT_TRUE(mMessages->withId(513).empty()) << c.pack;
        // Two screens are queued in this order, so 517 ends up on top of 519.
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"push 519", "push 517"})) << c.pack;
    }
}

TEST_F(ProgressPlay, StartingALevelSendsTheEventAndPushesThePlayScreen)
{
    // Only the file is named. The pack, its index and the storyline checked below are looked up
    // from the level's row.
    GameSettings::goPlayLevel("/L/b1", false, -1);
    const auto events = mMessages->withId(513);
    ASSERT_EQ(events.size(), 1u);
    PropertyList sent = events[0].properties;
    EXPECT_EQ(sent["Event"].asString(), "game_action");
    EXPECT_EQ(sent["context"].asString(), "zorrit");
    EXPECT_EQ(sent["action"].asString(), "game_start");
    EXPECT_EQ(sent["type"].asString(), "P_B");
    EXPECT_EQ(sent["level"].asInt(), 1);
    EXPECT_EQ(GameSettings::currentStoryline, 1000);
    EXPECT_EQ(GameSettings::currentLevelPackIndex, 1);

    // The number 513 is used twice in these tests: as the id of the message that carries the start
    // event, and as the id of the play screen in the queue.
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"push 513"}));
    const PropertyList* play = pushedProperties(Zorrit::SID_Game);
    ASSERT_NE(play, nullptr);
    PropertyList properties = *play;
    EXPECT_EQ(properties["Level"].asString(), "/L/b1.png");
    EXPECT_EQ(properties["CameraSize"].asVector2(), Vector2(64.0f, 96.0f));
    EXPECT_EQ(properties["CameraPos"].asVector2(), Vector2(0.0f, 0.0f));
    // From an empty stack the play screen fades in under the caption.
    EXPECT_EQ(transitionNames(), (std::vector<unsigned int>{1}));
}

TEST_F(ProgressPlay, ALockedLevelWithoutForceGoesToTheWorldSelect)
{
    // Listed from the bottom up, the same order in which opening a pack pushes them.
    buildStack({519, 517});
    GameSettings::goPlayLevel("/L/a2", false, -1);
    EXPECT_TRUE(mMessages->withId(513).empty());
    // Only the level select, 517, is popped; 519 stays beneath the newly pushed 531.
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"pop", "push 531"}));

    clearQueue();
    // The second argument forces the start, so the same locked level now plays and sends its
    // event.
    GameSettings::goPlayLevel("/L/a2", true, -1);
    EXPECT_EQ(mMessages->withId(513).size(), 1u);
}

TEST_F(ProgressPlay, ASecretLevelHasNoPackOrLevelIndex)
{
    GameSettings::goPlayLevel("/L/s1", true, -1);
    EXPECT_TRUE(GameSettings::currentLevelIsSecret);
    EXPECT_EQ(GameSettings::currentLevelPackIndex, -1);
    EXPECT_EQ(GameSettings::currentLevelIndex, -1);
    const auto events = mMessages->withId(513);
    ASSERT_EQ(events.size(), 1u);
    PropertyList sent = events[0].properties;
    // The index is -1 here and the level sent is 0, one more than the index.
    EXPECT_EQ(sent["level"].asInt(), 0);
}

// A file without a row still plays, with storyline 0; it does not keep the
// level played before as its own (its result was stored on that level's
// row, under its name): it has no pack or place, and its name is its file's.
TEST_F(ProgressPlay, AFileWithoutARowPlaysAsItselfWithStorylineZero)
{
    // Played first so that the static level fields hold B1's values; the second call then has to
    // replace each of them.
    GameSettings::goPlayLevel("/L/b1", false, -1);
    ASSERT_EQ(GameSettings::currentLevelName, "B1");
    GameSettings::goPlayLevel("/L/none", false, -1);
    EXPECT_EQ(GameSettings::currentStoryline, 0);
    EXPECT_EQ(GameSettings::currentLevelPackName, "");
    EXPECT_EQ(GameSettings::currentLevelPackIndex, -1);
    EXPECT_EQ(GameSettings::currentLevelIndex, -1);
    // The last part of the path in capitals, as no row supplies a name.
    EXPECT_EQ(GameSettings::currentLevelName, "NONE");
    EXPECT_EQ(mMessages->withId(513).size(), 2u);
}

TEST_F(ProgressPlay, AReplayReplacesTheRunningPlayScreen)
{
    // A running play screen with a popup above it, so both have to be popped before the new play
    // screen is pushed.
    buildStack({513, 522});
    GameSettings::goPlayLevel("/L/a1", false, -1);
    // The popup goes, the iris closes, and a fresh play screen takes the
    // running one's place.
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"pop", "pop", "push 513"}));
    // The transition differs from the start on an empty stack, which queues 1.
    EXPECT_EQ(transitionNames(), (std::vector<unsigned int>{4}));
    const PropertyList* play = pushedProperties(Zorrit::SID_Game);
    ASSERT_NE(play, nullptr);
    PropertyList properties = *play;
    EXPECT_EQ(properties["Level"].asString(), "/L/a1.png");
}

TEST_F(ProgressPlay, UnlockingTheNextLevel)
{
    const struct
    {
        // The pack and index name the level just finished; the one that may open is the next index
        // in the same pack.
        const char* pack;
        int index;
        bool bonus;
        bool result;
        const char* opened; // the level now unlocked, "" for none
    } cases[] = {
        {"P_A", 0, false, true, "A2"},
        // A dated level opens by its date, not by the previous level.
        {"P_A", 1, false, false, ""},
        {"P_A", 2, false, true, "A4"},
        // The last level of a pack opens nothing and says so.
        {"P_A", 3, false, false, ""},
        {"P_B", 0, true, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.index));
        // Locks the levels again before each case, so the query below shows only what this case
        // opened. A1 keeps its state and is left out of that query.
        exec("UPDATE LevelInfo SET Unlocked=0 WHERE PackName='P_A' AND Name<>'A1'");
        exec("UPDATE LevelInfo SET Unlocked=0 WHERE Name='B2'");
        GameSettings::currentLevelPackName = c.pack;
        GameSettings::currentLevelIndex = c.index;
        GameSettings::currentLevelIsBonus = c.bonus;
        EXPECT_EQ(GameSettings::unlockNextLevel(), c.result);
        // With no matching row group_concat gives NULL; COALESCE turns it into the empty string
        // that the table uses for "none".
        EXPECT_EQ(scalar("SELECT COALESCE(group_concat(Name), '') FROM LevelInfo WHERE Unlocked=1 AND Name IN "
                         "('A2','A3','A4','B2')"),
                  c.opened);
    }
}

TEST_F(ProgressPlay, AHostileNameChangesNoOtherRow)
{
    // Name and lock state of all rows in one string, so a change to any of them shows up in the
    // comparison.
    const std::string before = scalar("SELECT group_concat(Name || Unlocked) FROM LevelInfo");
    // A pack name that would widen a pasted WHERE clause.
    GameSettings::currentLevelPackName = "P_A' OR '1'='1";
    GameSettings::currentLevelIndex = 0;
    GameSettings::currentLevelIsBonus = false;
    // Taken as a plain value, the text matches no pack, so there is no next level and the call
    // reports false.
    EXPECT_FALSE(GameSettings::unlockNextLevel());
    EXPECT_EQ(scalar("SELECT group_concat(Name || Unlocked) FROM LevelInfo"), before);

    // A level name from a row (or the cloud) that would do the same.
    exec("UPDATE LevelInfo SET Name='A2'' OR ''1''=''1' WHERE Name='A2'");
    // The index is still 0, so the next level is the renamed one. In SQL a doubled quote stands
    // for a single one, so the stored name is A2' OR '1'='1.
    GameSettings::currentLevelPackName = "P_A";
    EXPECT_TRUE(GameSettings::unlockNextLevel());
    // Only the renamed level joins the unlocked ones; A3 and A4 are not in the list and so stayed
    // locked.
    EXPECT_EQ(scalar("SELECT group_concat(Name) FROM LevelInfo WHERE Unlocked=1"), "A1,A2' OR '1'='1,B1,B2,N1,O1");
}

TEST_F(ProgressPlay, TheLanguageCyclesAndIsStored)
{
    // Brazilian Portuguese ends the list and wraps round to English. Japanese isn't in the list at
    // all, and from there the cycle also starts at English.
    const struct
    {
        Language from, to;
        const char* stored;
    } cases[] = {
        {ENGLISH_NTSC, FRENCH_NTSC, "FRENCH_NTSC"},
        {GERMAN, DUTCH, "DUTCH"},
        {RUSSIAN, PORTUGUESE_BRAZILIAN, "PORTUGUESE_BRAZILIAN"},
        {PORTUGUESE_BRAZILIAN, ENGLISH_NTSC, "ENGLISH_NTSC"},
        {JAPANESE, ENGLISH_NTSC, "ENGLISH_NTSC"},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so that exactly one 569 message per change can be expected.
        mMessages->sent.clear();
        TextManager::mCurrentLanguage = c.from;
        GameSettings::nextLanguage();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.to) << c.stored;
        EXPECT_EQ(mMessages->withId(569).size(), 1u) << c.stored;
        // The language is kept by name in the string column, while the number column stays 0.
        EXPECT_EQ(scalar("SELECT EventValue || ':' || EventStringValue FROM PlayerData "
                         "WHERE EventName='PreferredLanguage'"),
                  std::string("0:") + TextManager::languageToString(c.to));
    }
    EXPECT_EQ(TextManager::languageToString(GERMAN), "GERMAN");

    // With the shipped table's five languages read, the cycle passes over
    // every other one (their labels would all read as keys).
    TextManager::mTableLanguages = {ENGLISH_NTSC, FRENCH_NTSC, ITALIAN, GERMAN, SPANISH_NTSC};
    // German now leads to Spanish, although Dutch followed it above. Russian finds no carried
    // language after it in the list, so it wraps round to English.
    const struct
    {
        Language from, to;
    } carried[] = {{ENGLISH_NTSC, FRENCH_NTSC},
                   {GERMAN, SPANISH_NTSC},
                   {SPANISH_NTSC, ENGLISH_NTSC},
                   {RUSSIAN, ENGLISH_NTSC},
                   {JAPANESE, ENGLISH_NTSC}};
    for (const auto& c : carried)
    {
        TextManager::mCurrentLanguage = c.from;
        GameSettings::nextLanguage();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.to) << TextManager::languageToString(c.from);
    }
    // A language is offered only if it is in the list and the table carries it: Italian is in
    // both, Dutch only in the list.
    EXPECT_TRUE(GameSettings::languageIsOffered(ITALIAN));
    EXPECT_FALSE(GameSettings::languageIsOffered(DUTCH));
    EXPECT_FALSE(GameSettings::languageIsOffered(JAPANESE)) << "carried by no list entry";
    // The set is static, so it is emptied again to keep these five languages from limiting later
    // tests.
    TextManager::mTableLanguages.clear();
}

TEST_F(ProgressPlay, SettersMakeTheirRowWhenItIsMissing)
{
    // Removes the rows that two of the setters write to, so each has to insert its row instead of
    // updating it.
    exec("DELETE FROM PlayerData WHERE EventName IN ('CloudSyncPrompted', 'PreferredLanguage')");
    GameSettings::setCloudSyncSetting(true);
    GameSettings::setAllowFacebookPublishing(1);
    GameSettings::setPromptedForCloudSync(true);
    // Takes no argument: it stores the current language, which is English here.
    GameSettings::setLanguageInDB();
    // The inner query sorts the rows before they are joined, so the text doesn't depend on the
    // order of insertion: CloudSync was written first but comes second.
    EXPECT_EQ(sharedScalar("SELECT group_concat(Name || '=' || Value) FROM (SELECT * FROM Settings ORDER BY Name)"),
              "AllowFacebookPublishing=1,CloudSync=1");
    EXPECT_TRUE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(GameSettings::getAllowFacebookPublishing(), 1);
    EXPECT_TRUE(GameSettings::hasPromptedForCloudSync());
    EXPECT_EQ(scalar("SELECT EventStringValue FROM PlayerData WHERE EventName='PreferredLanguage'"), "ENGLISH_NTSC");

    // Existing rows are updated in place, not doubled.
    GameSettings::setCloudSyncSetting(false);
    GameSettings::setPromptedForCloudSync(false);
    // Still the two rows from before. A setter that inserted each time would make it three.
    EXPECT_EQ(sharedScalar("SELECT COUNT(*) FROM Settings"), "2");
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PlayerData WHERE EventName='CloudSyncPrompted'"), "1");
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync());
}

} // namespace
} // namespace ZorritTest
