// The challenge of a level and its texts.

#include "ProgressFixture.h"

#include "Progress/GameSettings.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// Adds nothing to the fixture; it gives these tests their own suite name and access to helpers
// such as loadTexts.
class Challenges : public ProgressTest
{
};

TEST_F(Challenges, ChallengeOfALevel)
{
    // The field flags is the expected value of both available and presented, and myst is what
    // currentLevelIsMyst should hold after the call.
    struct Case
    {
        int storyline;
        const char* file;
        int id;
        bool flags;
        bool myst;
    } cases[] = {
        {0, "/Levels/vexley_01", 1, true, false},
        // Listed in both tables: the second character's challenge.
        {0, "/Levels/one_02", 2, true, false},
        {0, "/Levels/two_01", 3, true, true},
        {0, "/Levels/one_03", -1, false, true},
        {0, "/Levels/one_02' OR '1'='1", -1, false, true},
    };
    // A file name with quotes in it is matched as plain text, so it finds no level and gives -1
    // like a level without a challenge.
    for (const Case& c : cases)
    {
        GameSettings::currentStoryline = static_cast<OndrelConstants::StorylineType>(c.storyline);
        // Starting from true, an ordinary challenge such as ID 1 has to clear the flag, while a
        // result of -1 must leave it true.
        GameSettings::currentLevelIsMyst = true;
        // Both flags start as the opposite of the expected value, so the call has to write them.
        // For "/Levels/one_03" they go in as true and must come back false.
        bool available = !c.flags;
        bool presented = !c.flags;
        EXPECT_EQ(GameSettings::getChallengeForLevel(c.file, available, presented), c.id) << c.file;
        EXPECT_EQ(available, c.flags) << c.file;
        EXPECT_EQ(presented, c.flags) << c.file;
        // Unchanged when no challenge was found.
        EXPECT_EQ(GameSettings::currentLevelIsMyst, c.myst) << c.file;
    }

    // In the mystery storyline no level has a challenge, and the flags keep
    // what the caller set.
    GameSettings::currentStoryline = OndrelConstants::ST_MYSTERY;
    GameSettings::currentLevelIsMyst = false;
    bool available = true;
    bool presented = true;
    // This file gave ID 1 in storyline 0. Here the flags stay true, whereas a search without a
    // result in the loop above cleared them.
    EXPECT_EQ(GameSettings::getChallengeForLevel("/Levels/vexley_01", available, presented), -1);
    EXPECT_TRUE(available);
    EXPECT_TRUE(presented);
    EXPECT_FALSE(GameSettings::currentLevelIsMyst);
}

TEST_F(Challenges, DescriptionsComeFromTheTableOfTheLevelInPlay)
{
    loadTexts("CHALLENGE_ONE_DESC\tNo mud allowed\nMYSTERY_ONE_DESC\tFind the duck\n"
              "MYSTERY_PREVIEW_LEVEL_RESULTS\t%a of %b ducks in %c seconds\n");
    struct Case
    {
        bool myst;
        int id;
        const char* text;
    } cases[] = {
        {false, 1, "No mud allowed"},
        {true, 1, "Find the duck"},
        // An id of the other table, or of none, has no description.
        {true, 5, "ERR"},
        {false, 99, "ERR"},
    };
    // The flag picks the table, so ID 1 has two texts. The available flag becomes true even when
    // the text is "ERR".
    for (const Case& c : cases)
    {
        GameSettings::currentLevelIsMyst = c.myst;
        bool available = false;
        EXPECT_EQ(GameSettings::getChallengeDescription(c.id, available), c.text) << c.id;
        EXPECT_TRUE(available);
    }

    PropertyList values;
    // The keys are the letters after the percent signs: a=2, b=3 and c=41 turn "%a of %b ducks in
    // %c seconds" into "2 of 3 ducks in 41 seconds". The ordinary challenge ignores them and
    // returns its description.
    values.setValueForKey("a", Property(2));
    values.setValueForKey("b", Property(3));
    values.setValueForKey("c", Property(41));
    bool available = false;
    GameSettings::currentLevelIsMyst = false;
    EXPECT_EQ(GameSettings::getChallengeResultsDescription(1, available, values), "No mud allowed");
    GameSettings::currentLevelIsMyst = true;
    // Reset so that the check below proves the second call set it.
    available = false;
    EXPECT_EQ(GameSettings::getChallengeResultsDescription(1, available, values), "2 of 3 ducks in 41 seconds");
    EXPECT_TRUE(available);
}

} // namespace
