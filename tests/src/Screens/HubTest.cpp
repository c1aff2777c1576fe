// The storyline hub on a small HubInfo of its own: tiles and their counters,
// the locks of a new player, taps on tiles, the what's-new alert, the way to
// the sibling game and the answers the hub must not act on.

#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Hub.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Screens/RequestTokens.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Four tiles: the first storyline with counters from its own SQL, the second
// with the built-in star counts, an item count of 0 and a what's-new alert,
// the mystery storyline whose collected-ducks statement would write (and is
// refused), and the sibling game's tile.
const char* kHubRows =
    "DELETE FROM HubInfo;"
    "INSERT INTO HubInfo (ID, Storyline, TitleTexture, MainTexture, FrameTexture, TextColor, TextLine1, TextLine2, "
    "DuckCharacter, ItemCharacter, DuckSQL1, DuckSQL2, ItemSQL1, ItemSQL2, TextButton, AlertText) VALUES"
    " (1, 0, 'hub_title_tobbel.png', 'hub_main_tobbel.png', 'hub_frame.png', '10 20 30', 'T_LEVELS', 'T_TWO',"
    "  'D', 'I', 'SELECT 7', 'SELECT 30', 'SELECT 2', 'SELECT 9', 'T_PLAY', ''),"
    " (2, 1, '', 'hub_main_vexley.png', 'hub_frame.png', '255 255 255', 'T_ONE', 'T_TWO',"
    "  'D', 'I', '', '', 'SELECT 0', 'SELECT 9', 'T_PLAY', 'T_ALERT'),"
    " (3, 3, 'hub_title_mystery.png', 'hub_main_mystery.png', 'hub_frame.png', '255 255 255', 'T_ONE', 'T_TWO',"
    "  'D', '', 'DELETE FROM HubInfo', 'SELECT 12', '', '', 'T_PLAY', ''),"
    " (85, -1, 'hub_title_zorrit.png', 'hub_main_zorrit.png', 'hub_frame.png', '255 255 255', 'T_ONE', '',"
    "  '', '', '', '', '', '', 'T_PLAY', '');";

// Two packs of the first storyline (3 levels) and one of the second.
std::string packRows(int firstStars)
{
    // firstStars goes into level 100 alone, and levels 101 and 200 have none, so it is the whole
    // star count of storyline 0: with 0 the player counts as new. Level 300 keeps its 2 stars in
    // every case, which shows that stars of another storyline do not lift the locks.
    return "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, PackType, PackIcon, Storyline) VALUES"
           " (1, 'LP_ONE', 1, 0, 'pack_icon_one', 0), (2, 'LP_TWO', 1, 0, 'pack_icon_two', 0),"
           " (101, 'LP_VEXLEY_ONE', 1, 0, 'pack_icon_vexley', 1);"
           "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES"
           " (100, 'A1', '/Levels/a_01', 'LP_ONE', " +
           std::to_string(firstStars) +
           ", 1), (101, 'A2', '/Levels/a_02', 'LP_ONE', 0, 1), (200, 'B1', '/Levels/b_01', 'LP_TWO', 0, 1),"
           " (300, 'V1', '/Levels/v_01', 'LP_VEXLEY_ONE', 2, 1);";
}

class HubTest : public SelectTest
{
protected:
    void SetUp() override
    {
        SelectTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before mDb is used.
        if (HasFatalFailure())
        {
            return;
        }
        mDb->exec(kHubRows);
        loadTexts("T_LEVELS\t%d levels\nT_ONE\tOne\nT_TWO\tTwo\nT_PLAY\tPlay\nT_ALERT\tNew things\n"
                  "WHATS_NEW\tWhat's new\n");
        // The storyline is a static setting that taps change, so each test starts again from the
        // first one.
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    }

    // The rows must be in place before the screen opens, because counters and locks are worked out
    // from them. The result is null if the hub is not the top screen, so callers check it first.
    Screen_Hub* openHub(int firstStars = 1)
    {
        useRows(packRows(firstStars));
        open(ST_Hub);
        return topAs<Screen_Hub>();
    }

    // "(none)" tells a label that does not exist, or a widget of another type, from a label whose
    // text is empty.
    std::string text(int id) const
    {
        const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(id));
        return label != nullptr ? label->getText() : "(none)";
    }

    // The message 53 the hub sent last, with its token.
    int siblingQuestion() const
    {
        // 0 means that no question was sent; tests therefore expect a token other than 0 after a
        // tap.
        const MessageLog::Entry* query = mLog.last(MID_ZorritContentQuery);
        return query != nullptr ? RequestTokens::tokenOf(query->properties) : 0;
    }

    static PropertyList answer(const char* key, int value, int token)
    {
        PropertyList p;
        p.setValueForKey(key, Property(value));
        // Token 0 leaves the key out altogether, which makes an answer that names no question.
        if (token != 0)
        {
            p.setValueForKey(RequestTokens::KEY, Property(token));
        }
        return p;
    }
};

TEST_F(HubTest, TilesShowTheirCountersFromTheStoredStatementsOrTheStarsAndDropWhatIsMissing)
{
    auto* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getButtonInfo().size(), 4u);
    // Row 1: every counter from its own statements; the level count in line 1.
    EXPECT_EQ(text(2401), "7/30");
    EXPECT_EQ(text(2601), "2/9");
    // T_LEVELS holds "%d levels", and the two packs of storyline 0 have 2 + 1 = 3 levels.
    EXPECT_EQ(text(2201), "3 levels");
    const auto* count = dynamic_cast<const Widget_Label*>(widgetOf(2401));
    ASSERT_NE(count, nullptr);
    // The row stores only '10 20 30'; the alpha of 255 is filled in when the text is read.
    EXPECT_EQ(count->mTextColor, Color(10, 20, 30, 255));
    // Row 2: the stars of its storyline; no item counter, as none is collected.
    EXPECT_EQ(text(2402), std::to_string(GameSettings::getStarCount(OndrelConstants::ST_VEXLEY)) + "/" +
                              std::to_string(GameSettings::getTotalStarCount(OndrelConstants::ST_VEXLEY)));
    // 'SELECT 0' as the collected count removes the whole counter, although its total of 9 is
    // there. A duck counter, by contrast, stays even when its collected part is empty, as row 3
    // shows.
    EXPECT_EQ(widgetOf(2602), nullptr);
    EXPECT_EQ(widgetOf(2702), nullptr);
    EXPECT_EQ(widgetOf(2902), nullptr) << "no title picture, no title";
    EXPECT_NE(widgetOf(2002), nullptr) << "the tile button is there all the same";
    // Row 3: the statement that would write is refused and leaves its part
    // empty; nothing was deleted.
    EXPECT_EQ(text(2403), "/12");
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM HubInfo"), "4");
    // The sibling tile has neither counter; the prototypes are hidden.
    EXPECT_EQ(widgetOf(2485), nullptr);
    EXPECT_EQ(widgetOf(2685), nullptr);
    for (int prototype : {2000, 2200, 2400, 3000})
    {
        EXPECT_FALSE(shown(prototype)) << prototype;
    }
    // Tiles follow each other down the list by one pitch.
    const float pitch = widgetOf(2002)->getWorldPosition().y - widgetOf(2001)->getWorldPosition().y;
    // A positive pitch means y grows down the screen, so row 2 lies below row 1.
    EXPECT_GT(pitch, 0.0f);
    EXPECT_NEAR(widgetOf(2003)->getWorldPosition().y - widgetOf(2002)->getWorldPosition().y, pitch, 0.01f);
    EXPECT_NE(hub->getScroller(), nullptr);
}

TEST_F(HubTest, WithoutAStarInTheFirstStorylineTheOtherStorylinesAreLocked)
{
    struct Case
    {
        int firstStars;
        bool locked;
    } cases[] = {{0, true}, {2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstStars);
        clearScreens();
        auto* hub = openHub(c.firstStars);
        ASSERT_NE(hub, nullptr);
        // The two locked tiles are rows 2 and 3. Row 1 and the sibling tile in row 85 never count,
        // whatever the stars.
        EXPECT_EQ(hub->getLockedButtons().size(), c.locked ? 2u : 0u);
        EXPECT_EQ(widgetOf(3402) != nullptr, c.locked);
        EXPECT_EQ(widgetOf(3403) != nullptr, c.locked);
        EXPECT_EQ(widgetOf(3401), nullptr) << "the first storyline is never locked";
        EXPECT_EQ(widgetOf(3485), nullptr) << "nor is a special tile";
        const auto* play = dynamic_cast<const Widget_PushButton*>(widgetOf(3002));
        ASSERT_NE(play, nullptr);
        // A lock also shows on the play button itself: grey instead of white, with its caption in
        // half-transparent black.
        EXPECT_EQ(play->mNormalColor, c.locked ? Color(128, 128, 128, 255) : Color::White);
        if (c.locked)
        {
            EXPECT_EQ(play->mTextColor, Color(0, 0, 0, 128));
        }
    }

    // A locked play button glides the list back to its start and does
    // nothing else; the same tile's picture still opens its packs.
    clearScreens();
    auto* hub = openHub(0);
    ASSERT_NE(hub, nullptr);
    // Nothing may be queued and the storyline must stay as it was; the 0.25 s glide of the
    // scroller is the only effect of the tap.
    tapWidget(3002);
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_TOBBEL);
    EXPECT_FLOAT_EQ(hub->getScroller()->mDollyDuration, 0.25f);
    // The lock holds for the play button only. The picture of the same tile replaces the screens
    // and changes the storyline as if it were unlocked.
    tapWidget(2002);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 5"}));
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_VEXLEY);
}

// Picture and play button must act alike, so both widgets of row 1 are tried with 0 stars and with
// 1. A new player skips the choice of pack, and LP_ONE is set as the current pack instead.
TEST_F(HubTest, TheFirstStorylinesTileStartsTheFirstPackForANewPlayerAndOpensThePacksOtherwise)
{
    struct Case
    {
        int firstStars;
        int tile;
        std::vector<std::string> queue;
    } cases[] = {
        {0, 2001, {"popAll", "push 1"}},
        {0, 3001, {"popAll", "push 1"}},
        {1, 2001, {"popAll", "push 5"}},
        {1, 3001, {"popAll", "push 5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.firstStars << " stars, widget " << c.tile);
        clearScreens();
        ASSERT_NE(openHub(c.firstStars), nullptr);
        // The pack name is static, so it is emptied first; otherwise an LP_ONE left by an earlier
        // case could satisfy the check below.
        GameSettings::currentLevelPackName.clear();
        tapWidget(c.tile);
        EXPECT_EQ(queueSummary(), c.queue);
        EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_TOBBEL);
        if (c.firstStars == 0)
        {
            EXPECT_EQ(GameSettings::currentLevelPackName, "LP_ONE");
        }
    }
}

TEST_F(HubTest, ATileTapClearsItsAlertButTheAlertButtonOnlyShowsWhatIsNew)
{
    auto* hub = openHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(widgetOf(3302), nullptr);
    EXPECT_EQ(widgetOf(3301), nullptr) << "no alert text, no alert button";

    tapWidget(3302);
    // Reading the news must not use it up: the stored text stays until the tile itself is tapped.
    EXPECT_EQ(mDb->scalar("SELECT AlertText FROM HubInfo WHERE ID=2"), "T_ALERT");
    const MessageLog::Entry* event = mLog.last(MID_AnalyticsEvent);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->properties["Event"].asString(), "MiscEvent");
    EXPECT_EQ(event->properties["WhatsNewAlertID"].asInt(), 2);
    EXPECT_EQ(event->properties["ScreenName"].asString(), "Screen_Hub");
    const PropertyList* dialogue = queuedPush(ST_Dialogue);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ((*dialogue)["ID"].asInt(), 18);
    EXPECT_EQ((*dialogue)["Header"].asString(), "What's new");
    EXPECT_EQ((*dialogue)["Body"].asString(), "New things");
    // The frame puts the queued dialogue on top. It is then popped and the change committed, so
    // that the next tap reaches the same hub again.
    frame();
    ASSERT_NE(top(), nullptr);
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
    frame();
    ASSERT_EQ(topAs<Screen_Hub>(), hub);

    // queuedPush and the tap below work on the same list, so leftovers of the dialogue step are
    // removed first.
    ScreenManager::mPrepList.clear();
    tapWidget(2002);
    EXPECT_EQ(mDb->scalar("SELECT AlertText FROM HubInfo WHERE ID=2"), "");
    // Three rows had an empty alert from the start, and row 2 makes the fourth. The check on row 2
    // above shows that the tap caused it.
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM HubInfo WHERE AlertText=''"), "4") << "only that row changed";
}

TEST_F(HubTest, TheWhatsNewDialogueCountsTwentyLevelsForEachMysteryPackWithLevels)
{
    ASSERT_NE(openHub(), nullptr);
    // Two mystery packs that count (types 0 and 3, with levels), one without
    // levels, one of another type and one of another storyline.
    mDb->exec("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, PackType, PackIcon, Storyline) VALUES"
              " (301, 'LP_M1', 1, 0, 'pack_icon_mystery', 3), (302, 'LP_M2', 1, 3, 'pack_icon_mystery', 3),"
              " (303, 'LP_M3', 1, 0, 'pack_icon_mystery', 3), (304, 'LP_M4', 1, 1, 'pack_icon_mystery', 3),"
              " (305, 'LP_M5', 1, 0, 'pack_icon_mystery', 1);"
              "INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES"
              " (3000, 'M1', '/Levels/m1', 'LP_M1'), (3001, 'M2', '/Levels/m2', 'LP_M2'),"
              " (3002, 'M4', '/Levels/m4', 'LP_M4'), (3003, 'M5', '/Levels/m5', 'LP_M5');");
    // LP_M1 and LP_M2 count, and 2 x 20 = 40, although each has just one level in the table. The
    // rows were added after the hub opened, so the count is read from the database when it is
    // asked for.
    EXPECT_EQ(Screen_Hub::mysteryLevelCount(), 40);
    // The alert tapped belongs to storyline 1, yet its dialogue still carries the number of
    // mystery levels.
    tapWidget(3302);
    const PropertyList* dialogue = queuedPush(ST_Dialogue);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ((*dialogue)["NumberOfLevels"].asInt(), 40);
}

// Two different messages can answer the question, each with a key of its own. In both, 1 leads to
// the hand-over screen and 0 to ST_ZorritDemo. The picture (2085) and the play button (3085) ask
// the same question.
TEST_F(HubTest, TheSiblingTileAsksAndOnlyItsOwnAnswerLeadsOn)
{
    struct Case
    {
        int tile;
        int message;
        const char* key;
        int value;
        unsigned int opens;
    } cases[] = {
        {2085, MID_ZorritContentStatus, "exists", 1, ST_GameTransition},
        {3085, MID_ZorritContentStatus, "exists", 0, ST_ZorritDemo},
        {2085, MID_DownloadSizeResult, "sizeCheckPassed", 1, ST_GameTransition},
        {3085, MID_DownloadSizeResult, "sizeCheckPassed", 0, ST_ZorritDemo},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tile << " " << c.message << " " << c.value);
        clearScreens();
        // An emptied log keeps siblingQuestion from finding the query of the previous case if this
        // tap sends none.
        mLog.clear();
        auto* hub = openHub();
        ASSERT_NE(hub, nullptr);

        // An answer nobody asked for moves nobody.
        broadcast(c.message, answer(c.key, 1, 0));
        EXPECT_TRUE(ScreenManager::mPrepList.empty());

        tapWidget(c.tile);
        const int token = siblingQuestion();
        EXPECT_NE(token, 0);
        EXPECT_TRUE(ScreenManager::mPrepList.empty()) << "the question alone moves nobody";
        // An answer to another asker's question is not the hub's.
        broadcast(c.message, answer(c.key, 1, token + 1000));
        // The foreign answer says yes under a token 1000 too high. It must neither move the hub
        // nor close the question, since the right answer below still has to work.
        EXPECT_TRUE(ScreenManager::mPrepList.empty());

        broadcast(c.message, answer(c.key, c.value, token));
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push " + std::to_string(c.opens)}));
        if (c.opens == ST_GameTransition)
        {
            const PropertyList* handOver = queuedPush(ST_GameTransition);
            ASSERT_NE(handOver, nullptr);
            // Only the way to the sibling game asks for the characters to be unloaded.
            EXPECT_EQ((*handOver)["UnloadCharacters"].asInt(), 1);
        }
        // The same answer again finds nothing to answer.
        ScreenManager::mPrepList.clear();
        // The first answer used up the question, so the same token no longer matches an open one.
        broadcast(c.message, answer(c.key, c.value, token));
        EXPECT_TRUE(ScreenManager::mPrepList.empty());
    }
}

TEST_F(HubTest, TheShellsStandInAnswerOpensTheDownloadScreen)
{
    ASSERT_NE(openHub(), nullptr);
    // The stand-in answers the question at once, without a token, as the
    // shell does until the sibling game's content can be downloaded.
    mLog.respond = [](const Message& message) {
        // This reply has no token, like the unasked answers in the test above that are ignored. It
        // counts here because it arrives while the hub's question is open.
        if (message.getId() != MID_ZorritContentQuery)
        {
            return false;
        }
        PropertyList reply;
        reply.setValueForKey("exists", Property(0));
        broadcast(MID_ZorritContentStatus, reply);
        return true;
    };
    tapWidget(2085);
    // The responder is taken out as soon as the tap is over, so it answers nothing further.
    mLog.respond = nullptr;
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 31"}));
}

TEST_F(HubTest, OtherMessagesResetTheStorylineUntilATileHasBeenChosen)
{
    ASSERT_NE(openHub(), nullptr);
    // A storyline other than the first is set by hand, so that the reset is visible.
    // MID_SetIdleTimer stands for a message that has nothing to do with the hub.
    GameSettings::currentStoryline = OndrelConstants::ST_VEXLEY;
    broadcast(MID_SetIdleTimer);
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_TOBBEL);

    // After this tap the hub is on its way out, and a reset would open the packs of the wrong
    // storyline.
    tapWidget(2002);
    ASSERT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_VEXLEY);
    broadcast(MID_SetIdleTimer);
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_VEXLEY) << "the player's pick stays while leaving";
}

TEST_F(HubTest, BackAndTheBackWidgetLeaveForTheMainMenuOnce)
{
    ASSERT_NE(openHub(), nullptr);
    // Widget 0 is the back widget. The back key that follows must not add a second popAll and push
    // while the first pair is still queued.
    tapWidget(0);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 4"}));
    backKey();
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 4"})) << "a second request is ignored";
}

TEST_F(HubTest, ParticlesDriftDownFromTheTopEdgeAndNeverPassFifty)
{
    auto* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // Twenty seconds give the set time to fill up, so the limit of fifty is put to the test.
    run(20.0f);
    const ParticleSet* particles = hub->getParticles();
    ASSERT_NE(particles, nullptr);
    int live = 0;
    for (const auto& p : particles->mParticles)
    {
        // Dead particles keep their place in the list, so its size says nothing about how many are
        // live; their old values are not checked either.
        if (!p.alive)
        {
            continue;
        }
        ++live;
        EXPECT_GE(p.position.y, 0.0f);
        EXPECT_FLOAT_EQ(p.fadeOutTime, 3.0f * p.initialLifetime);
    }
    // Without a live particle the checks in the loop would pass without having tested anything.
    EXPECT_GT(live, 0);
    EXPECT_LE(live, 50);
}

TEST_F(HubTest, TheBobbingSecretButtonOpensTheHiddenLevel)
{
    auto* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // The hub is already open when these rows go in, so the secret button is there without them;
    // they only have to exist before the tap.
    mDb->exec("INSERT INTO LevelPackInfo (ID, PackName, Unlocked, PackType, PackIcon, Storyline) VALUES"
              " (-10, 'LP_SECRET', 0, 1, 'pack_icon_secret', 0);"
              "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Unlocked) VALUES"
              " (1006, 'LN_HUB_SECRET', '/Levels/hub_secret', 'LP_SECRET', 1);");
    Widget* secret = widgetOf(3600);
    ASSERT_NE(secret, nullptr);
    const Vector2 before = secret->getLocalPosition();
    run(0.3f);
    EXPECT_NE(secret->getLocalPosition().x, before.x) << "it bobs about";
    tapWidget(3600);
    const PropertyList* level = queuedPush(ST_WaterTest);
    ASSERT_NE(level, nullptr);
    // The stored Filename has no extension; the play screen receives the path with ".png" added.
    EXPECT_EQ((*level)["Level"].asString(), "/Levels/hub_secret.png");
}

// Line 2 of a tile moves and grows when line 1 or the counters are missing.
TEST(HubLineTwoLayout, FollowsWhatTheTileHas)
{
    const Vector2 p2200(200.0f, 100.0f);
    const Vector2 p2300(200.0f, 120.0f);
    const Vector2 p2400(250.0f, 150.0f);
    struct Case
    {
        bool line1, duck, item;
        Vector2 move, grow;
    } cases[] = {
        {true, true, true, {}, {}},
        {false, false, false, {}, {0.0f, 1.5f}},
        {false, true, false, {0.0f, -10.0f}, {0.0f, 0.675f}},
        {false, true, true, {0.0f, -10.0f}, {0.0f, 0.675f}},
        {true, false, false, {0.0f, 15.0f}, {0.0f, 0.675f}},
        {true, true, false, {}, {}},
        {true, false, true, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.line1 << c.duck << c.item);
        // The layout is a static function of its arguments, so this test needs neither the fixture
        // nor an open hub.
        const Screen_Hub::LineTwoLayout layout =
            Screen_Hub::lineTwoLayout(c.line1, c.duck, c.item, p2200, p2300, p2400);
        EXPECT_FLOAT_EQ(layout.move.x, c.move.x);
        EXPECT_FLOAT_EQ(layout.move.y, c.move.y);
        EXPECT_FLOAT_EQ(layout.grow.x, c.grow.x);
        EXPECT_FLOAT_EQ(layout.grow.y, c.grow.y);
    }
}

} // namespace
