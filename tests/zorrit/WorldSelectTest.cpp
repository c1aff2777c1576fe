// The sibling world select (531) on its shipped layout and the fixture
// database: packs whose stars are reached are written open on entry and
// unlocked by their locksmiths, input waits for the list's move, a locked
// tap names the stars still missing, the rate prompt's thresholds, and the
// main game's content check.

#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_WorldSelect.h"

#include "Animation/Animation.h"
#include "Animation/AnimationTypes.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Messages/BroadcastManager.h"
#include "Sound/SoundManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_WorldSelect;

namespace ZorritWorldSelectTest
{
namespace
{

// Each test starts on storyline 1000 with pack 0 current and two locked packs. With 6 stars in
// hand P_B (5) can open on entry and P_EMPTY (9) cannot, unless the test changes the rows before
// it opens the screen.
class WorldSelect : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        GameSettings::currentStoryline = 1000;
        GameSettings::currentLevelPackIndex = 0;
        // The body holds %s and %n besides %d on purpose: a locked tap has to fill in the number
        // and leave the other two as plain text.
        addTexts("PACK_LOCKED_HEADER\tLocked\nPACK_LOCKED_BODY\tEarn %d more stars %s%n.\n"
                 "RATE_TITLE\tRate?\nRATE_PROMPT\tPlease rate.\n");
        // The fixture's storyline 1000 has 6 stars (A1 3, A2 2, B1 1); P_B
        // needs 5 and P_EMPTY 9, both locked.
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=0, StarsRequired=5 WHERE PackName='P_B'"));
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=0, StarsRequired=9 WHERE PackName='P_EMPTY'"));
    }
    // Database rows and GameSettings values must be set before this call, since the screen acts on
    // them as it opens. The sent messages are cleared after the restart, so later counts and
    // tokens belong to this visit alone.
    Screen_WorldSelect* openWorlds(const PropertyList& properties = PropertyList())
    {
        restart();
        mMessages->sent.clear();
        return open<Screen_WorldSelect>(Zorrit::SID_WorldSelect, properties);
    }
    bool exec(const std::string& sql) const { return mDb.exec(sql); }
    std::string scalar(const std::string& sql) const { return mDb.scalar(sql); }
    static void send(int id, PropertyList properties)
    {
        Message message(16, id);
        message.mProperties = properties;
        BroadcastManager::getInstancePtr()->messageTx(message);
    }
    // Reports a finished animation straight to the screen's callback, so a test need not wait for
    // the real one to play out. The event points at a local animation and is valid only during the
    // call.
    static void locksmithEnds(Screen_WorldSelect* screen, const char* armature)
    {
        Animation animation(armature, nullptr);
        AnimationEventParameters event{&animation, -1, AET_Finished};
        screen->_animationEventCallback(&event);
    }
    // The token of the newest message with this id, or 0 if none was sent. Answers have to carry
    // it back to be matched with their question.
    int lastToken(int id) const
    {
        const auto sent = mMessages->withId(id);
        return sent.empty() ? 0 : sent.back().properties["Token"].asInt();
    }
    // Plays the platform's reply to the connection question. The screen must have sent its 530
    // first, otherwise the token is 0.
    void connected(int value)
    {
        PropertyList answer;
        answer.setValueForKey("IsConnected", Property(value));
        answer.setValueForKey("Token", Property(lastToken(530)));
        send(531, answer);
    }
};

TEST_F(WorldSelect, APackWhoseStarsAreMetIsWrittenOpenAtOnceAndUnlocksAfterItsLocksmith)
{
    Screen_WorldSelect* screen = openWorlds();
    ASSERT_NE(screen, nullptr);
    // Written on entry, before any animation.
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelPackInfo WHERE PackName='P_B'"), "1");
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelPackInfo WHERE PackName='P_EMPTY'"), "0");
    // P_B alone qualifies, as 6 stars cover its 5 but not the 9 of P_EMPTY.
    ASSERT_EQ(screen->getUnlockList().size(), 1u);
    // Tiles are keyed by row + 1, whatever the pack's ID.
    const int b = screen->tileKeyOfPack(1);
    const int empty = screen->tileKeyOfPack(3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(screen->getUnlockList()[0], std::make_pair(1, b));
    // The database row is already open, yet the tile stays locked on screen until its fade has
    // ended. The two states differ on purpose for that time.
    EXPECT_FALSE(screen->getButtonInfos().at(b).unlocked);
    ASSERT_NE(screen->getLocksmith(b), nullptr);
    ASSERT_NE(screen->getLocksmith(empty), nullptr);
    // Pack 0 was not locked, so it has no locksmith.
    EXPECT_EQ(screen->getLocksmith(screen->tileKeyOfPack(0)), nullptr);

    // The list moves to P_B over 2 s; input waits 3 s.
    EXPECT_TRUE(screen->isInputBlocked());
    // One step has already been run by the time the screen is returned, so the 3 s wait is short
    // by that step.
    EXPECT_NEAR(screen->getUnlockWait(), 3.0f - ZorritTest::ZorritScreens::STEP, 1e-3f);
    // 2.9 s and then 0.2 s put one check on each side of the 3 s limit: no unlock animation before
    // it, the animation running after it.
    run(2.9f);
    EXPECT_TRUE(screen->isInputBlocked());
    EXPECT_NE(screen->getLocksmith(b)->getCurrentAnimationName(), "PlainUnlock");
    run(0.2f);
    EXPECT_EQ(screen->getLocksmith(b)->getCurrentAnimationName(), "PlainUnlock");
    EXPECT_NE(screen->getLocksmith(empty)->getCurrentAnimationName(), "PlainUnlock");
    // The end of the wait does not free input while a locksmith is playing; its finished event
    // does.
    EXPECT_TRUE(screen->isInputBlocked());
    EXPECT_EQ(screen->getPackList()->getCurrentIndex(), 1);

    // The locksmith's end frees input and starts the 1.5 s fade; a second
    // end does not restart it.
    locksmithEnds(screen, "plainunlock");
    EXPECT_FALSE(screen->isInputBlocked());
    EXPECT_FLOAT_EQ(screen->getUnlockFade(), 1.5f);
    // Half of a second goes by so that the fade is no longer at its full 1.5 s. Reading 1.5 again
    // after the next end then shows a restart and not a leftover value.
    run(0.5f);
    // Another end (the locksmith's own, or a second one) starts it again.
    locksmithEnds(screen, "hologramunlock");
    EXPECT_FLOAT_EQ(screen->getUnlockFade(), 1.5f);
    // 2.6 s covers the 1.5 s fade and leaves 1.1 s for a further end that would start it over.
    run(2.6f);
    EXPECT_TRUE(screen->getButtonInfos().at(b).unlocked);
    EXPECT_FALSE(shown(b + Screen_WorldSelect::G_LOCKED));

    // Leaving at once keeps it open: the next visit shows it open, no unlock.
    screen = openWorlds();
    // The first visit wrote P_B open, so nothing qualifies for an unlock now and input is free
    // from the start.
    EXPECT_TRUE(screen->getUnlockList().empty());
    EXPECT_TRUE(screen->getButtonInfos().at(screen->tileKeyOfPack(1)).unlocked);
    EXPECT_FALSE(screen->isInputBlocked());
}

// With no skeleton to load, no finished event will come. The screen then has to start the fade and
// free input by itself when the 3 s wait is over, or the player would be stuck.
TEST_F(WorldSelect, WithoutALocksmithTheLockStillFadesAndInputIsFree)
{
    const std::string skeleton = Screen_WorldSelect::sLocksmithSkeleton;
    Screen_WorldSelect::sLocksmithSkeleton = "/Zorrit/Skeletons/no_such_locksmith.skeleton";
    Screen_WorldSelect* screen = openWorlds();
    // The path is static and shared by the other tests, so it is put back as soon as the screen is
    // open, and before the assertion, which could leave the test early.
    Screen_WorldSelect::sLocksmithSkeleton = skeleton;
    ASSERT_NE(screen, nullptr);
    run(3.1f);
    EXPECT_FALSE(screen->isInputBlocked());
    // About 0.1 s of the fade has passed at this point; the 1.6 s below carry it past its 1.5 s.
    EXPECT_GT(screen->getUnlockFade(), 0.0f);
    run(1.6f);
    EXPECT_TRUE(screen->getButtonInfos().at(screen->tileKeyOfPack(1)).unlocked);
}

TEST_F(WorldSelect, TwoUnlocksDollyToTheHigherTileAndBothPlay)
{
    // At 4 required stars P_EMPTY qualifies as well, next to P_B with 5.
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET StarsRequired=4 WHERE PackName='P_EMPTY'"));
    Screen_WorldSelect* screen = openWorlds();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getUnlockList().size(), 2u);
    // P_PLAIN (row 2) is not a level pack: P_EMPTY is tile 3.
    const int b = screen->tileKeyOfPack(1);
    const int empty = screen->tileKeyOfPack(3);
    // The higher tile comes last in the list, and it is the one the list moves to.
    EXPECT_EQ(screen->getUnlockList().back(), std::make_pair(3, empty));
    run(3.1f);
    EXPECT_EQ(screen->getPackList()->getCurrentIndex(), 3);
    EXPECT_EQ(screen->getLocksmith(b)->getCurrentAnimationName(), "PlainUnlock");
    EXPECT_EQ(screen->getLocksmith(empty)->getCurrentAnimationName(), "PlainUnlock");
    // One end is reported by hand, yet both tiles must be open after the run that follows.
    locksmithEnds(screen, "plainunlock");
    run(2.6f);
    EXPECT_TRUE(screen->getButtonInfos().at(b).unlocked);
    EXPECT_TRUE(screen->getButtonInfos().at(empty).unlocked);
}

TEST_F(WorldSelect, WithoutUnlocksTheCurrentOrLastPlayedPackShowsAtOnce)
{
    // With each pack already open there is no unlock to show, so the list's position depends only
    // on the current pack or the last one played.
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=1, StarsRequired=0"));
    const struct
    {
        const char* name;
        int current;
        int shown;
    } cases[] = {
        {"the current pack", 3, 3},
        // P_B's B1 has been played.
        {"none current: the last played", -1, 1},
    };
    for (const auto& c : cases)
    {
        GameSettings::currentLevelPackIndex = c.current;
        Screen_WorldSelect* screen = openWorlds();
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->isInputBlocked()) << c.name;
        // The index is read without running any time, which shows that the list jumps there and
        // does not travel.
        EXPECT_EQ(screen->getPackList()->getCurrentIndex(), c.shown) << c.name;
    }

    // A dolly target elsewhere: the list moves over 2 s and input waits 3 s.
    GameSettings::currentLevelPackIndex = 0;
    // Pack 0 is current and the target is 3, so a real move is needed. No locksmith plays here, so
    // input is free as soon as the 3 s are over, unlike after an unlock.
    PropertyList dolly;
    dolly.setValueForKey("DollyToPackIndex", Property(3));
    Screen_WorldSelect* screen = openWorlds(dolly);
    EXPECT_TRUE(screen->isInputBlocked());
    run(2.9f);
    EXPECT_TRUE(screen->isInputBlocked());
    run(0.2f);
    EXPECT_FALSE(screen->isInputBlocked());
    EXPECT_EQ(screen->getPackList()->getCurrentIndex(), 3);
}

TEST_F(WorldSelect, ALockedTapNamesTheMissingStarsAndJiggles)
{
    const struct
    {
        const char* name;
        int pack;
        const char* body;
    } cases[] = {
        // 6 stars of 9: the template's %s and %n stay text, only the
        // number is filled.
        {"three missing", 3, "Earn 3 more stars %s%n."},
        // During its fade P_B is still locked: 0 missing.
        {"during the fade", 1, "Earn 0 more stars %s%n."},
    };
    for (const auto& c : cases)
    {
        // The previous visit wrote P_B open. Locking it again gives each case an unlock, and with
        // it the fade that the second case taps into.
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=0 WHERE PackName='P_B'"));
        Screen_WorldSelect* screen = openWorlds();
        ASSERT_NE(screen, nullptr);
        run(3.1f);
        // Frees input, which a tap needs, and starts the fade during which P_B still counts as
        // locked.
        locksmithEnds(screen, "plainunlock");
        ASSERT_FALSE(screen->isInputBlocked());
        Widget::WidgetActionRet result;
        const int key = screen->tileKeyOfPack(c.pack);
        screen->handleEvent(key + Screen_WorldSelect::T_LOCKED_BUTTON, result, nullptr);
        // A tap on a locked tile makes its pack the current one even though the pack does not
        // open.
        EXPECT_EQ(GameSettings::currentLevelPackIndex, screen->getButtonInfos().at(key).index) << c.name;
        EXPECT_FLOAT_EQ(screen->getJiggle(key), 0.5f) << c.name;
        // The dialogue is on top only after a frame, whereas the jiggle above is read before one,
        // while it still has its full 0.5.
        frame();
        auto* dialogue = dynamic_cast<Zorrit::Screen_Dialogue*>(top());
        ASSERT_NE(dialogue, nullptr) << c.name;
        ASSERT_GE(dialogue->getTexts().size(), 2u);
        // The number is the required stars less those owned, never below zero: 9 - 6 gives 3, and
        // 5 - 6 gives 0 instead of -1.
        EXPECT_EQ(dialogue->getTexts()[1], c.body) << c.name;
    }
}

// The prompt needs a connection, the eligible flag and a stored threshold below the number of
// finished levels. With 4 stored and 5 finished it asks and stores 5 + 10 = 15; when it stays
// silent the threshold is left as it was.
TEST_F(WorldSelect, RatePromptThresholds)
{
    const struct
    {
        const char* name;
        int connected;
        int eligible;
        int stored;
        int finished;
        bool asks;
        const char* storedAfter;
    } cases[] = {
        {"below: asks, F + 10", 1, 1, 4, 5, true, "15"},
        {"equal: silent", 1, 1, 5, 5, false, "5"},
        {"offline", 0, 1, 4, 5, false, "4"},
        {"not eligible", 1, 0, 4, 5, false, "4"},
    };
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=1, StarsRequired=0"));
    for (const auto& c : cases)
    {
        ASSERT_TRUE(exec("UPDATE PlayerData SET EventValue=" + std::to_string(c.eligible) +
                         " WHERE EventName='RateMePromptEligible'"));
        ASSERT_TRUE(exec("UPDATE PlayerData SET EventValue=" + std::to_string(c.stored) +
                         " WHERE EventName='RateMePromptNumToPrompt'"));
        // The counts are cleared first so that A1 alone makes up the total of finished levels.
        ASSERT_TRUE(exec("UPDATE LevelInfo SET TimesFinished=0"));
        ASSERT_TRUE(exec("UPDATE LevelInfo SET TimesFinished=" + std::to_string(c.finished) + " WHERE Name='A1'"));
        Screen_WorldSelect* screen = openWorlds();
        ASSERT_NE(screen, nullptr);
        // The connection is asked for once on entry. Nothing can be shown before the answer below
        // arrives.
        ASSERT_EQ(mMessages->withId(530).size(), 1u) << c.name;
        connected(c.connected);
        frame();
        EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"), c.storedAfter)
            << c.name;
        auto* dialogue = dynamic_cast<Zorrit::Screen_Dialogue*>(top());
        EXPECT_EQ(dialogue != nullptr, c.asks) << c.name;
    }
}

TEST_F(WorldSelect, RateYesSendsTheStorePageAndOnlyTheScreensOwnAnswerCounts)
{
    ASSERT_TRUE(exec("UPDATE PlayerData SET EventValue=1 WHERE EventName='RateMePromptEligible'"));
    // A threshold of 0 is below the single finished level, so the prompt is certain to appear once
    // the connection is confirmed.
    ASSERT_TRUE(exec("UPDATE PlayerData SET EventValue=0 WHERE EventName='RateMePromptNumToPrompt'"));
    ASSERT_TRUE(exec("UPDATE LevelInfo SET TimesFinished=1 WHERE Name='A1'"));
    Screen_WorldSelect* screen = openWorlds();
    ASSERT_NE(screen, nullptr);
    connected(1);
    frame();
    auto* dialogue = dynamic_cast<Zorrit::Screen_Dialogue*>(top());
    ASSERT_NE(dialogue, nullptr);

    // The same kind of answer, sent without going through this screen's dialogue. It must neither
    // open the store page nor use up the eligible flag.
    PropertyList yes;
    yes.setValueForKey("ID", Property(4));
    // Not this screen's question: nothing.
    send(514, yes);
    EXPECT_EQ(mMessages->withId(529).size(), 0u);
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "1");

    // The player's own yes, through the dialogue.
    Widget::WidgetActionRet result;
    dialogue->handleEvent(300, result, nullptr);
    run(1.5f);
    const auto urls = mMessages->withId(529);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].properties["URLName"].asInt(), 3);
    // A yes clears the flag, and without it the prompt stays silent on later visits whatever the
    // threshold says.
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "0");
    bool analytics = false;
    // Other analytics events may have been sent too, so the list is searched for the one that
    // records the yes.
    for (const auto& m : mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT))
    {
        analytics = analytics || (m.properties["button_pressed"].asString() == "rate_prompt" &&
                                  m.properties["message"].asString() == "yes");
    }
    EXPECT_TRUE(analytics);
    (void)screen;
}

// The two buttons are disabled while the list stands at index 1 and enabled at 0 and 3. The pack
// index is set before opening because the list then starts on that pack.
TEST_F(WorldSelect, CollectiblesAndAchievementsWaitAtListIndexOne)
{
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=1, StarsRequired=0"));
    const struct
    {
        int index;
        bool enabled;
    } cases[] = {{0, true}, {1, false}, {3, true}};
    for (const auto& c : cases)
    {
        GameSettings::currentLevelPackIndex = c.index;
        openWorlds();
        frame();
        EXPECT_EQ(widgetOf(Screen_WorldSelect::W_COLLECTIBLES)->mEnabled, c.enabled) << c.index;
        EXPECT_EQ(widgetOf(Screen_WorldSelect::W_ACHIEVEMENTS)->mEnabled, c.enabled) << c.index;
    }
}

TEST_F(WorldSelect, WithoutTheMainGamesContentTheScreenStays)
{
    // All packs are opened first so that no unlock blocks input or moves the list during the tap.
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=1, StarsRequired=0"));
    ASSERT_TRUE(exec("INSERT INTO LevelPackInfo (ID, Storyline, PackName, IsLevelPack, Unlocked) "
                     "VALUES (7, 1000, 'TOBBEL_DEMO', 0, 1)"));
    Screen_WorldSelect* screen = openWorlds();
    ASSERT_NE(screen, nullptr);
    Widget::WidgetActionRet result;
    const int demo = screen->tileKeyOfPack(7);
    screen->handleEvent(demo + Screen_WorldSelect::T_BUTTON, result, nullptr);
    // The tap does not leave the screen by itself. It sends one question about the content and
    // jiggles the tile, and the answer decides what follows.
    ASSERT_EQ(mMessages->withId(546).size(), 1u);
    EXPECT_FLOAT_EQ(screen->getJiggle(demo), 0.5f);
    PropertyList answer;
    // 0 says that the content is absent. The token must be that of the question just sent, so that
    // the screen takes the answer as its own.
    answer.setValueForKey("exists", Property(0));
    answer.setValueForKey("Token", Property(lastToken(546)));
    send(547, answer);
    frame();
    EXPECT_EQ(top(), screen);
}

TEST_F(WorldSelect, ADoorOpenedOnAnOpenPackLeadsToItsLevelSelect)
{
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=1, StarsRequired=0"));
    Screen_WorldSelect* screen = openWorlds();
    ASSERT_NE(screen, nullptr);

    // Read back: the current pack's open tile (blue) fills the middle.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clearing to black makes the check meaningful: if no tile were drawn, blue and red would both
    // be 0 and the comparison would fail.
    glClear(GL_COLOR_BUFFER_BIT);
    screen->draw(1);
    const Testing::Rgba tile = readSurface().atFromTop(100, 150);
    EXPECT_GT(tile.b, tile.r) << "the open tile is blue";
    // Every pack row that is not hidden has a tile (in table order).
    EXPECT_EQ(screen->getTileCount(), 5);

    Widget::WidgetActionRet result;
    screen->handleEvent(screen->tileKeyOfPack(1) + Screen_WorldSelect::T_BUTTON, result, nullptr);
    // The tap sets the pack's name and index at once, while the change of screen waits for the
    // door.
    EXPECT_TRUE(screen->isDoorOpening());
    EXPECT_EQ(GameSettings::currentLevelPackName, "P_B");
    EXPECT_EQ(GameSettings::currentLevelPackIndex, 1);
    // One second lets the door open, and the frame after it brings the new screen to the top.
    run(1.0f);
    frame();
    EXPECT_NE(dynamic_cast<Zorrit::Screen_TubeScreen*>(top()), nullptr);
    // The type alone does not tell which screen was opened, so its id is compared as well.
    EXPECT_EQ(top()->mName, static_cast<unsigned int>(Zorrit::SID_LevelSelect));
}

// A tile's widgets take the ids of templates plus the tile's key, never
// plus its pack's ID: a pack ID of 0 gave its tile button the template's id
// (whose hidden button lies across the screen), and IDs near a template's
// id gave tiles each other's ids. Whatever IDs the rows carry, each tile
// button chooses its own pack.
TEST_F(WorldSelect, EachTileChoosesItsOwnPackWhateverThePackIds)
{
    ASSERT_TRUE(exec("UPDATE LevelPackInfo SET Unlocked=1, StarsRequired=0"));
    // The IDs are chosen to collide if they were added to template ids: two of the sets are spaced
    // in thousands. With keys taken from the row, the tiles must behave the same in each case.
    const struct
    {
        const char* name;
        int a, b, empty;
    } cases[] = {
        {"as shipped", 0, 1, 3},
        {"template ids apart", 1000, 5000, 12000},
        {"one template apart", 999, 1999, 2999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rows are found by name because their IDs change from case to case.
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET ID=" + std::to_string(c.a) + " WHERE PackName='P_A'"));
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET ID=" + std::to_string(c.b) + " WHERE PackName='P_B'"));
        ASSERT_TRUE(exec("UPDATE LevelPackInfo SET ID=" + std::to_string(c.empty) + " WHERE PackName='P_EMPTY'"));
        for (const auto& [pack, name] : {std::pair<int, const char*>{c.a, "P_A"}, {c.b, "P_B"}, {c.empty, "P_EMPTY"}})
        {
            // The screen is opened anew for each pack, since the tap starts the door and changes
            // the current pack.
            Screen_WorldSelect* screen = openWorlds();
            ASSERT_NE(screen, nullptr);
            const int key = screen->tileKeyOfPack(pack);
            // Keys begin at 1. A key of 0 would give the tile's button the very id of its
            // template.
            ASSERT_GT(key, 0) << name;
            // The templates stay hidden; the tile's own button is shown.
            EXPECT_FALSE(shown(Screen_WorldSelect::T_BUTTON)) << name;
            EXPECT_TRUE(shown(key + Screen_WorldSelect::T_BUTTON)) << name;
            Widget::WidgetActionRet result;
            screen->handleEvent(key + Screen_WorldSelect::T_BUTTON, result, nullptr);
            EXPECT_TRUE(screen->isDoorOpening()) << name;
            // The name shows which pack was really chosen; the door alone would open for a wrong
            // tile too.
            EXPECT_EQ(GameSettings::currentLevelPackName, name);
        }
    }
}

} // namespace
} // namespace ZorritWorldSelectTest
