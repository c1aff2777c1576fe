// Starting levels and packs, the next level, the menus, the age gate and the
// standard loading fade: what is queued on the screen stack, what is
// broadcast and what the play state becomes.

#include "ProgressFixture.h"

#include "Progress/GameSettings.h"

#include "Screens/ScreenManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// These tests call the navigation functions of GameSettings on the fixture's database and then
// read back what the calls left behind. Screen operations show up in queued() and queueSummary(),
// fades in mTransitions, broadcasts in mMessages, and the play state in static GameSettings
// fields. Because those fields and the queue outlast a call, a test that navigates several times
// clears the queue between calls and resets the play state where an earlier level could show
// through. pushed() and expectStandardFade() pick the pushed properties and the fade out of that
// record.
class Navigation : public ProgressTest
{
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        // Key and text are separated by a tab. The fade checks compare the caption with exactly
        // this text, so the two have to change together.
        loadTexts("LOADING\tLoading...\n");
    }

    // The properties of the only push in the queue.
    const PropertyList& pushed() const
    {
        // The search stops at the first push, so a second one would go unnoticed here; comparing
        // queueSummary() is what pins the number of operations.
        for (const auto& op : queued())
        {
            if (op.operation == SO_Push)
            {
                return op.properties;
            }
        }
        // The function returns a reference, so the fallback has to outlive the call, hence the
        // static. ADD_FAILURE records the failure without returning, which lets a function with a
        // return value use it; the caller then goes on with an empty list.
        static PropertyList none;
        ADD_FAILURE() << "nothing was pushed";
        return none;
    }

    // One fade of the standard length with the standard caption.
    void expectStandardFade() const
    {
        // Guards the index 0 below. A failed ASSERT leaves only this helper, so the calling test
        // still runs its remaining checks.
        ASSERT_EQ(mTransitions.size(), 1u);
        EXPECT_EQ(mTransitions[0].name, GameSettings::TRANSITION_FADE);
        EXPECT_FLOAT_EQ(mTransitions[0].duration, 0.5f);
        EXPECT_EQ(mTransitions[0].properties["fontText"].asString(), "Loading...");
        EXPECT_FLOAT_EQ(mTransitions[0].properties["pauseLength"].asFloat(), 0.1f);
    }
};

TEST_F(Navigation, GoPlayLevelQueuesThePlayScreenBehindTheFadeAndReportsTheStart)
{
    // The level is named without its extension, -1 means that no challenge is being played, and
    // the list holds the storylines to search.
    ASSERT_TRUE(GameSettings::goPlayLevel("/Levels/one_02", -1, {0}));

    // The order matters: the old screens are popped before the play screen is pushed, so it ends
    // up alone on the stack.
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 1"}));
    const PropertyList& play = pushed();
    // Level, CameraSize, CameraPos and the offered challenge. Checking the count as well catches
    // an extra property that the lookups by key would miss.
    EXPECT_EQ(play.size(), 4u);
    EXPECT_EQ(play["Level"].asString(), "/Levels/one_02.png");
    EXPECT_EQ(play["CameraSize"].asVector2(), Vector2(64.0f, 96.0f));
    EXPECT_EQ(play["CameraPos"].asVector2(), Vector2(0.0f, 0.0f));
    // The level's challenge of the second character is offered.
    EXPECT_EQ(play["ChallengeAvailable"].getType(), Property::TYPE_INT);
    EXPECT_EQ(play["ChallengeAvailable"].asInt(), 2);
    expectStandardFade();

    // Filtering by id keeps other broadcasts out of the count, and the size check guards
    // started[0].
    const auto started = mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT);
    ASSERT_EQ(started.size(), 1u);
    const PropertyList& event = started[0].properties;
    EXPECT_EQ(event.size(), 5u);
    EXPECT_EQ(event["Event"].asString(), "game_action");
    EXPECT_EQ(event["context"].asString(), "zqjfestivane");
    EXPECT_EQ(event["action"].asString(), "game_start");
    EXPECT_EQ(event["type"].asString(), "LP_ONE");
    // The event counts levels from one while currentLevelIndex counts from zero: index 1 is
    // reported as level 2.
    EXPECT_EQ(event["level"].asInt(), 2);

    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_TOBBEL);
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_ONE");
    EXPECT_EQ(GameSettings::currentLevelPackIndex, 0);
    EXPECT_EQ(GameSettings::currentLevelPackFacebookName, "Album One");
    EXPECT_EQ(GameSettings::currentLevelName, "LN_TWO_WAYS");
    EXPECT_EQ(GameSettings::currentLevelIndex, 1);
    EXPECT_FALSE(GameSettings::currentLevelIsBonus);
    EXPECT_FALSE(GameSettings::currentLevelIsSecret);
    EXPECT_FALSE(GameSettings::currentLevelIsMyst);
    EXPECT_EQ(GameSettings::currentLevelChallengeID, -1);
}

// The caller's storylines decide where a level file is looked up; a mystery
// copy of a level is found in storyline 3 only.
TEST_F(Navigation, GoPlayLevelSearchesTheCallersStorylines)
{
    // An empty list and a list holding -1 both search without a limit to one storyline, so they
    // find the mystery copy just as {3} does. With {1, 0} the level turns up in storyline 0, so
    // one match in the list is enough. In the last row the quotes belong to the file name, which
    // matches no level.
    struct Case
    {
        const char* file;
        std::vector<int> storylines;
        bool found;
        const char* pack;
        int storyline;
    } cases[] = {
        {"/Levels/mystery_02", {0}, false, "", 0},
        {"/Levels/mystery_02", {3}, true, "LP_MYSTERY", 3},
        {"/Levels/mystery_02", {0, 3}, true, "LP_MYSTERY", 3},
        {"/Levels/mystery_02", {}, true, "LP_MYSTERY", 3},
        {"/Levels/mystery_02", {-1}, true, "LP_MYSTERY", 3},
        {"/Levels/vexley_02", {1}, true, "LP_VEXLEY_ONE", 1},
        {"/Levels/vexley_02", {0}, false, "", 0},
        {"/Levels/one_03", {1, 0}, true, "LP_ONE", 0},
        {"/Levels/nowhere", {}, false, "", 0},
        {"/Levels/one_01' OR '1'='1", {}, false, "", 0},
    };
    for (const Case& c : cases)
    {
        // Each row starts from an empty queue, no messages and a reset play state; otherwise the
        // start recorded by a found row would break the emptiness checks of a row that finds
        // nothing.
        clearScreenQueue();
        mMessages->sent.clear();
        resetProgressState();
        // Set after the reset and before the call, so that the check below shows goPlayLevel()
        // clearing a stale flag, even when it finds no level and returns false.
        GameSettings::currentLevelIsMyst = true;
        EXPECT_EQ(GameSettings::goPlayLevel(c.file, -1, c.storylines), c.found) << c.file;
        EXPECT_FALSE(GameSettings::currentLevelIsMyst) << c.file;
        // A failed lookup must leave no trace: no screen operation, no fade and no start event.
        if (!c.found)
        {
            EXPECT_TRUE(queued().empty()) << c.file;
            EXPECT_TRUE(mTransitions.empty()) << c.file;
            EXPECT_TRUE(mMessages->sent.empty()) << c.file;
            continue;
        }
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 1"})) << c.file;
        EXPECT_EQ(GameSettings::currentLevelPackName, c.pack) << c.file;
        EXPECT_EQ(GameSettings::currentStoryline, c.storyline) << c.file;
    }
}

TEST_F(Navigation, GoPlayLevelOfASecretLevelHasNoPositions)
{
    ASSERT_TRUE(GameSettings::goPlayLevel("/Levels/secret_01", -1, {0}));
    EXPECT_TRUE(GameSettings::currentLevelIsSecret);
    EXPECT_EQ(GameSettings::currentLevelPackIndex, -1);
    EXPECT_EQ(GameSettings::currentLevelIndex, -1);
    // The reported number is the index plus one, so the missing position -1 becomes level 0.
    EXPECT_EQ(mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT)[0].properties["level"].asInt(), 0);
}

TEST_F(Navigation, GoPlayLevelChallengeProperties)
{
    // A null key means that no challenge is offered, and null requirements mean that the play
    // screen gets none. The myst column is the expected currentLevelIsMyst, which is already true
    // for two_01 when its mystery challenge is merely offered.
    struct Case
    {
        const char* file;
        int storyline;
        int challenge;
        const char* key;
        int value;
        const char* requirements;
        bool myst;
    } cases[] = {
        // Offered challenges: the second character's, or a mystery one.
        {"/Levels/vexley_01", 1, -1, "ChallengeAvailable", 1, nullptr, false},
        {"/Levels/two_01", 0, -1, "ChallengeMsytAvailable", 3, nullptr, true},
        // A level in the mystery storyline offers none.
        {"/Levels/mystery_02", 3, -1, nullptr, 0, nullptr, false},
        {"/Levels/one_03", 0, -1, nullptr, 0, nullptr, false},
        // Playing a challenge: its requirements, or the mystery flag.
        {"/Levels/vexley_01", 1, 1, nullptr, 0, "NoMud", false},
        {"/Levels/two_01", 0, 3, nullptr, 0, nullptr, true},
        {"/Levels/one_03", 0, 42, nullptr, 0, nullptr, false},
    };
    for (const Case& c : cases)
    {
        clearScreenQueue();
        resetProgressState();
        ASSERT_TRUE(GameSettings::goPlayLevel(c.file, c.challenge, {c.storyline})) << c.file;
        const PropertyList& play = pushed();
        // Three properties are common to all rows, and an offered challenge or requirements add
        // one each: vexley_01 without a challenge gives 3 + 1 = 4, one_03 with challenge 42 gives
        // 3. The parentheses are needed because the conditional operator binds more loosely than
        // the plus.
        EXPECT_EQ(play.size(), 3u + (c.key ? 1 : 0) + (c.requirements ? 1 : 0)) << c.file << " " << c.challenge;
        if (c.key)
        {
            EXPECT_EQ(play[c.key].asInt(), c.value) << c.file;
        }
        if (c.requirements)
        {
            EXPECT_EQ(play["LevelRequirements"].asString(), c.requirements) << c.file;
        }
        EXPECT_EQ(GameSettings::currentLevelIsMyst, c.myst) << c.file << " " << c.challenge;
        // The caller's ID is kept as given, even 42, which adds neither requirements nor the
        // mystery flag.
        EXPECT_EQ(GameSettings::currentLevelChallengeID, c.challenge);
    }
    // Playing a mystery challenge opens its level.
    EXPECT_EQ(mDb->scalar("SELECT Unlocked FROM LevelInfo WHERE Name='LN_MUD_RUN'"), "1");
}

TEST_F(Navigation, GoPlayPackStartsTheFirstLevelOnTheFirstVisitOnly)
{
    // goPlayPack() takes no storyline; its first level is looked up in the current one, so this
    // has to be set beforehand.
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    bool showsLevelSelect = false;
    GameSettings::goPlayPack("LP_TWO", 1, showsLevelSelect);
    EXPECT_FALSE(showsLevelSelect);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 1"}));
    EXPECT_EQ(pushed()["Level"].asString(), "/Levels/two_01.png");
    // This flag is what separates the two calls: the first visit sets it, and the same call then
    // leads to the level select.
    EXPECT_EQ(mDb->scalar("SELECT HasPlayed FROM LevelPackInfo WHERE PackName='LP_TWO'"), "1");
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_TWO");

    // Without this, pushed() would still return the play screen of the first visit.
    clearScreenQueue();
    GameSettings::goPlayPack("LP_TWO", 1, showsLevelSelect);
    EXPECT_TRUE(showsLevelSelect);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 2"}));
    // The level select gets no properties; the chosen pack is left in the play state checked
    // below.
    EXPECT_TRUE(pushed().empty());
    expectStandardFade();
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_TWO");
    EXPECT_EQ(GameSettings::currentLevelPackIndex, 1);
}

TEST_F(Navigation, GoPlayPackWithoutIndexOrLevelsOpensTheLevelSelect)
{
    GameSettings::currentStoryline = OndrelConstants::ST_VEXLEY;
    bool showsLevelSelect = false;
    // With index -1 the level select opens without counting as a visit, so HasPlayed stays 0 and a
    // later call with a real index can still start the first level.
    GameSettings::goPlayPack("LP_THREE", -1, showsLevelSelect);
    EXPECT_TRUE(showsLevelSelect);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 2"}));
    EXPECT_EQ(mDb->scalar("SELECT HasPlayed FROM LevelPackInfo WHERE PackName='LP_THREE'"), "0");
    EXPECT_EQ(GameSettings::lastStoryline, OndrelConstants::ST_VEXLEY);

    clearScreenQueue();
    // Here the index is valid but there is no level to start. The visit is recorded all the same,
    // unlike with index -1.
    GameSettings::goPlayPack("LP_EMPTY", 3, showsLevelSelect);
    EXPECT_TRUE(showsLevelSelect);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 2"}));
    EXPECT_EQ(mDb->scalar("SELECT HasPlayed FROM LevelPackInfo WHERE PackName='LP_EMPTY'"), "1");
}

// A first level that cannot be started (here: not in the current
// storyline) leaves the player on the level select rather than nowhere.
TEST_F(Navigation, GoPlayPackFallsBackToTheLevelSelect)
{
    // The pack has to look unvisited. Otherwise the level select would open because of the earlier
    // visit, and the failed start would not be tested.
    ASSERT_TRUE(mDb->exec("UPDATE LevelPackInfo SET HasPlayed=0 WHERE PackName='LP_VEXLEY_ONE'"));
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    bool showsLevelSelect = false;
    GameSettings::goPlayPack("LP_VEXLEY_ONE", 0, showsLevelSelect);
    EXPECT_TRUE(showsLevelSelect);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 2"}));
}

TEST_F(Navigation, GoNextLevelFollowsTheLevelTypesAndStopsAfterTheLast)
{
    // The setup is SQL run before the row, and next is null where goNextLevel() must return false.
    // The last rows come in pairs: the same level has no successor until the setup unlocks
    // LN_STEAM_UP or makes LN_LAVA_LAKE available.
    struct Case
    {
        const char* setup;
        const char* current;
        bool goes;
        const char* next;
    } cases[] = {
        {"", "/Levels/one_01", true, "/Levels/one_02.png"},
        // The bonus level between is skipped.
        {"", "/Levels/one_02", true, "/Levels/one_03.png"},
        // After the last level there is nothing to start.
        {"", "/Levels/one_03", false, nullptr},
        {"", "/Levels/two_01", false, nullptr},
        {"UPDATE LevelInfo SET Unlocked=1 WHERE Name='LN_STEAM_UP'", "/Levels/two_01", true, "/Levels/two_02.png"},
        {"", "/Levels/two_02", false, nullptr},
        {"UPDATE LevelInfo SET Available=1 WHERE Name='LN_LAVA_LAKE'", "/Levels/two_02", true, "/Levels/two_03.png"},
    };
    for (const Case& c : cases)
    {
        // A new database for each row keeps one setup from reaching the next; LN_STEAM_UP, once
        // unlocked, would otherwise stay open for the rows after it.
        FixtureDatabase fresh;
        ASSERT_TRUE(fresh.exec(std::string(c.setup) + ";"));
        resetProgressState();
        // goNextLevel() takes no arguments and continues from the play state, which this call puts
        // in place.
        ASSERT_TRUE(GameSettings::goPlayLevel(c.current, -1, {0}));
        // The queue and messages of that preparing start are dropped; pushed() would otherwise
        // return the current level instead of the next.
        clearScreenQueue();
        mMessages->sent.clear();
        EXPECT_EQ(GameSettings::goNextLevel(), c.goes) << c.current << " " << c.setup;
        if (c.goes)
        {
            EXPECT_EQ(pushed()["Level"].asString(), c.next) << c.current;
        }
        else
        {
            EXPECT_TRUE(queued().empty()) << c.current;
            EXPECT_TRUE(mMessages->sent.empty()) << c.current;
        }
    }
}

TEST_F(Navigation, MenusAreQueuedForTheCallerToCommit)
{
    PropertyList extra;
    // The value differs from the default 1 on purpose: seeing 5 on the pushed screen shows that
    // the caller's entry wins. The call with a null list further down shows the default.
    extra.setValueForKey("FirstLoad", Property(5));
    extra.setValueForKey("FromZorrit", Property(1));
    GameSettings::goTitleMenu(true, &extra);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 3"}));
    EXPECT_EQ(pushed().size(), 2u);
    EXPECT_EQ(pushed()["FirstLoad"].asInt(), 5);
    EXPECT_EQ(pushed()["FromZorrit"].asInt(), 1);
    // Deferred means that the operations stay queued until the caller commits them, so the caller
    // can still add a transition.
    EXPECT_EQ(ScreenManager::mFlushMethod, SCM_Deferred);
    EXPECT_TRUE(mTransitions.empty());

    clearScreenQueue();
    GameSettings::goTitleMenu(true, nullptr);
    EXPECT_EQ(pushed()["FirstLoad"].getType(), Property::TYPE_INT);
    EXPECT_EQ(pushed()["FirstLoad"].asInt(), 1);

    clearScreenQueue();
    GameSettings::goMainMenu(false);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 4"}));
    EXPECT_TRUE(pushed().empty());
    EXPECT_EQ(ScreenManager::mFlushMethod, SCM_Deferred);

    // The age gate goes over the current screens and is committed at once.
    clearScreenQueue();
    PropertyList gate;
    gate.setValueForKey("Reset", Property(1));
    GameSettings::showAgeGate(&gate);
    // There is no popAll here, so the screens below stay and can be returned to.
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"push 35"}));
    EXPECT_EQ(pushed()["Reset"].asInt(), 1);
    EXPECT_EQ(ScreenManager::mFlushMethod, SCM_Immediate);
    EXPECT_TRUE(mTransitions.empty());
}

TEST_F(Navigation, StandardFadeProperties)
{
    PropertyList fade;
    GameSettings::setStandardFadeProperties(fade);
    // The list starts empty, so all six entries come from the call. The fade's duration is not
    // among them; it belongs to the transition itself and is checked in expectStandardFade().
    EXPECT_EQ(fade.size(), 6u);
    EXPECT_FLOAT_EQ(fade["pauseLength"].asFloat(), 0.1f);
    EXPECT_EQ(fade["fontName"].asString(), "outlined");
    EXPECT_EQ(fade["fontColor"].asColor(), Color(34, 124, 158, 255));
    EXPECT_EQ(fade["fontText"].asString(), "Loading...");
    EXPECT_EQ(fade["fontPosition"].asVector2(), Vector2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(fade["fontScale"].asFloat(), 0.75f);
}

} // namespace
