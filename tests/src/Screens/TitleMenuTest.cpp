// The title menu: the hidden tunes on the completion badges and the secret
// level they lead to, answers that belong to other askers, the rate prompt,
// the characters' taps, the play-time report, the slide, the shell's
// replies, the show link, the back key, a layout short of widgets, texts
// shown as they stand, the completion badges and their pops, and the logo in
// the player's language.

#include "TitleTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/HiddenSequence.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Text/TextManager.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// ------------------------------------------------------------------ the tunes

TEST(HiddenSequenceTest, TapsMatchTheTunesAsTheyAreWritten)
{
    using S = HiddenSequence;
    struct Case
    {
        const char* what;
        std::vector<int> taps;
        int completed; // after the last tap
        int mode;      // after the last tap
        int matched;   // after the last tap
        int lastNote;  // group of the last tap's note, -1 none
        bool lastIsError;
    } cases[] = {
        {"the melody", {3, 1, 4, 0, 2, 1}, S::MELODY_MODE, S::NONE, 0, 191, false},
        {"later notes match modulo 5", {3, 6, 9, 5, 7, 11}, S::MELODY_MODE, S::NONE, 0, 191, false},
        {"the melody starts only on its own badge", {8}, S::NONE, S::NONE, 0, 193, false},
        {"the cheat", {2, 0, 3, 1, 5, 2, 4, 3, 0, 5}, S::CHEAT_MODE, S::NONE, 0, 190, false},
        {"the cheat is matched exactly", {2, 0, 8}, S::NONE, S::NONE, 0, -1, true},
        {"two matched, then wrong: error, nothing starts", {3, 1, 2}, S::NONE, S::NONE, 0, -1, true},
        {"one matched, then wrong: its note, and a cheat starts", {3, 2}, S::NONE, S::CHEAT_MODE, 1, 192, false},
        {"one matched, then wrong: a melody starts", {2, 3}, S::NONE, S::MELODY_MODE, 1, 193, false},
        {"no badge: silent, and the tune is forgotten", {3, -950}, S::NONE, S::NONE, 0, -1, false},
        {"no badge after two: the error", {3, 1, -948}, S::NONE, S::NONE, 0, -1, true},
    };
    for (const Case& c : cases)
    {
        HiddenSequence sequence;
        HiddenSequence::Outcome outcome;
        for (size_t i = 0; i < c.taps.size(); ++i)
        {
            outcome = sequence.tap(c.taps[i]);
            if (i + 1 < c.taps.size())
            {
                EXPECT_EQ(outcome.completed, S::NONE) << c.what << ", tap " << i;
            }
        }
        EXPECT_EQ(outcome.completed, c.completed) << c.what;
        EXPECT_EQ(sequence.mode(), c.mode) << c.what;
        EXPECT_EQ(sequence.matched(), c.matched) << c.what;
        EXPECT_EQ(outcome.noteGroup, c.lastNote) << c.what;
        EXPECT_EQ(outcome.error, c.lastIsError) << c.what;
    }
}

class TitleMenuTest : public TitleScreenTest
{
protected:
    void SetUp() override
    {
        TitleScreenTest::SetUp();
        sql("UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'");
    }

    // Shows the badges, as for finished packs.
    void showBadges()
    {
        for (int i = 0; i < 6; ++i)
        {
            if (Widget* badge = titleWidget(MenuScreen::W_BADGE_FIRST + i))
            {
                badge->mVisible = true;
            }
        }
    }

    // The queued screen changes in short: "popAll", "pop", "push 1".
    static std::vector<std::string> queued()
    {
        std::vector<std::string> out;
        for (const auto& change : ScreenManager::mPrepList)
        {
            if (change.operation == SO_Push)
            {
                out.push_back("push " + std::to_string(change.name));
            }
            else
            {
                out.push_back(change.count == ScreenManager::ScreenOperationDetails::kAllScreens ? "popAll" : "pop");
            }
        }
        return out;
    }

    static const PropertyList* queuedPush(unsigned int screen)
    {
        for (const auto& change : ScreenManager::mPrepList)
        {
            if (change.operation == SO_Push && change.name == screen)
            {
                return &change.properties;
            }
        }
        return nullptr;
    }

    Screen_Dialogue* dialogue() const { return topAs<Screen_Dialogue>(); }
    // Answers the dialogue on top with its first or second button; returns
    // once the answer has been broadcast (the frame it came in has ended).
    void answerDialogue(int button)
    {
        Screen_Dialogue* shown = dialogue();
        ASSERT_NE(shown, nullptr);
        run(Screen_Dialogue::ANIMATION_LENGTH + 0.05f);
        const size_t before = mLog.entries.size();
        tap(shown->getWidgetManager()->getWidget(button));
        auto answered = [&] {
            for (size_t i = before; i < mLog.entries.size(); ++i)
            {
                const int id = mLog.entries[i].id;
                if (id == MID_DialogueButtonA || id == MID_DialogueButtonB || id == MID_DialogueButtonC)
                {
                    return true;
                }
            }
            return false;
        };
        for (int i = 0; i < 60 && !answered(); ++i)
        {
            frame();
        }
        ASSERT_TRUE(answered());
    }
};

// The done-when case: the tune on the badges puts up the question, and a yes
// starts the secret level on the third update.
TEST_F(TitleMenuTest, AHiddenTuneAsksAndAYesStartsItsSecretLevel)
{
    struct Case
    {
        std::vector<int> badges;
        const char* level;
    } cases[] = {{{3, 1, 4, 0, 2, 1}, "/Levels/fist_full_of_nothing.png"},
                 {{2, 0, 3, 1, 5, 2, 4, 3, 0, 5}, "/Levels/super_c.png"}};
    for (const Case& c : cases)
    {
        clearScreens();
        Screen_TitleMenu* screen = bootToMenu();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->getPackCount(), 6);
        showBadges();
        for (int badge : c.badges)
        {
            ASSERT_EQ(top(), screen) << c.level;
            tap(titleWidget(MenuScreen::W_BADGE_FIRST + badge));
        }
        frame();
        ASSERT_NE(dialogue(), nullptr) << c.level;
        mLog.clear();
        answerDialogue(10);
        ASSERT_EQ(mLog.count(MID_DialogueButtonA), 1);
        EXPECT_EQ(mLog.last(MID_DialogueButtonA)->properties["ID"].asInt(), DialogueIds::SECRET_LEVEL);
        // The answer came in the dialogue's last update; the level starts on
        // the title's third update after it (the first pops the dialogue).
        EXPECT_EQ(screen->getSecretLevelCountdown(), 3);
        for (int i = 1; i <= 3; ++i)
        {
            EXPECT_EQ(queuedPush(ST_WaterTest), nullptr) << "update " << i;
            frame();
        }
        const PropertyList* play = queuedPush(ST_WaterTest);
        ASSERT_NE(play, nullptr) << c.level;
        EXPECT_EQ(queued(), (std::vector<std::string>{"popAll", "push 1"}));
        EXPECT_EQ((*play)["Level"].asString(), c.level);
        EXPECT_EQ((*play)["CameraSize"].asVector2(), Vector2(64.0f, 96.0f));
        EXPECT_EQ(GameSettings::currentLevelPackName, "LP_SECRET");
        clearScreens();
    }
}

TEST_F(TitleMenuTest, NoToTheSecretLevelStaysOnTheMenu)
{
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    showBadges();
    for (int badge : {3, 1, 4, 0, 2, 1})
    {
        tap(titleWidget(MenuScreen::W_BADGE_FIRST + badge));
    }
    frame();
    answerDialogue(11);
    run(0.2f);
    EXPECT_EQ(screen->getSecretLevelKind(), 0);
    EXPECT_EQ(screen->getSecretLevelCountdown(), 0);
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(top(), screen);
}

// Only an answer to the title's own question is acted on: one without the
// title's token goes on to the next receiver.
TEST_F(TitleMenuTest, AnswersToOtherAskersPassBy)
{
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    MessageLog after; // registered after the title
    RequestTokens other;
    PropertyList foreign;
    foreign.setValueForKey("ID", Property(DialogueIds::SECRET_LEVEL));
    broadcast(MID_DialogueButtonA, foreign);
    other.stamp(foreign);
    broadcast(MID_DialogueButtonA, foreign);
    EXPECT_EQ(after.count(MID_DialogueButtonA), 2) << "not taken by the title";
    EXPECT_EQ(screen->getSecretLevelCountdown(), 0);
    run(0.2f);
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
}

// The rate prompt after a connected reply: eligible, offered, and at least
// "RateMePromptNumToPrompt" levels finished over both games' databases.
TEST_F(TitleMenuTest, TheRatePromptComesAfterEnoughFinishedLevels)
{
    struct Case
    {
        int eligible;
        int offered;
        int threshold; // -1: no row
        int finishedHere;
        int finishedInSibling;
        bool connected;
        bool prompt;
        const char* storedThreshold;
    } cases[] = {
        {1, 1, 10, 6, 4, true, true, "16"},    {1, 1, 10, 5, 4, true, false, "10"},
        {1, 1, 10, 10, 0, true, true, "16"},   {0, 1, 10, 10, 0, true, false, "10"},
        {1, 0, 10, 10, 0, true, false, "10"},  {1, 1, -1, 10, 0, true, false, ""},
        {1, 1, 10, 10, 0, false, false, "10"},
    };
    Kestovar::Testing::TempDatabase sibling("CREATE TABLE LevelInfo (Name TEXT, TimesFinished INTEGER);");
    ASSERT_TRUE(DatabaseManager::openDatabase(sibling.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
    for (const Case& c : cases)
    {
        clearScreens();
        sql("UPDATE LevelInfo SET TimesFinished=0");
        sql("UPDATE LevelInfo SET TimesFinished=" + std::to_string(c.finishedHere) + " WHERE ID=100");
        sibling.exec("DELETE FROM LevelInfo");
        sibling.exec("INSERT INTO LevelInfo VALUES ('LN_A', " + std::to_string(c.finishedInSibling) + ")");
        sql("UPDATE PlayerData SET EventValue=" + std::to_string(c.eligible) +
            " WHERE EventName='RateMePromptEligible'");
        sql("UPDATE Settings SET Value=" + std::to_string(c.offered) + " WHERE Name='RateAppAvailable'");
        sql("DELETE FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'");
        if (c.threshold >= 0)
        {
            sql("INSERT INTO PlayerData (EventName, EventValue) VALUES ('RateMePromptNumToPrompt', " +
                std::to_string(c.threshold) + ")");
        }
        mShell.connected = c.connected;
        ASSERT_NE(pushTitle(false), nullptr);
        run(0.1f);
        EXPECT_EQ(mLog.count(MID_ConnectionQuery) >= 1, true);
        EXPECT_EQ(dialogue() != nullptr, c.prompt)
            << c.finishedHere << "+" << c.finishedInSibling << " of " << c.threshold;
        EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"),
                  c.storedThreshold);
    }
}

TEST_F(TitleMenuTest, EitherAnswerToTheRatePromptEndsIt)
{
    sql("UPDATE PlayerData SET EventValue=1 WHERE EventName='RateMePromptEligible'");
    sql("UPDATE PlayerData SET EventValue=0 WHERE EventName='RateMePromptNumToPrompt'");
    for (int button : {10, 11})
    {
        clearScreens();
        sql("UPDATE PlayerData SET EventValue=1 WHERE EventName='RateMePromptEligible'");
        sql("UPDATE PlayerData SET EventValue=0 WHERE EventName='RateMePromptNumToPrompt'");
        ASSERT_NE(pushTitle(false), nullptr);
        frame();
        ASSERT_NE(dialogue(), nullptr);
        mLog.clear();
        answerDialogue(button);
        EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "0");
        ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
        EXPECT_EQ(mLog.last(MID_AnalyticsEvent)->properties["button_pressed"].asString(),
                  button == 10 ? "rate_prompt_yes" : "rate_prompt_no");
        EXPECT_EQ(mLog.count(MID_OpenLink), button == 10 ? 1 : 0);
        if (button == 10)
        {
            EXPECT_EQ(mLog.last(MID_OpenLink)->properties["URLName"].asInt(), 4);
        }
    }
}

// A tap on a character plays its jump; when the jump ends the lead starts
// the seasonal pack (its first level, on the first visit) and the other hands
// over to the sibling game.
TEST_F(TitleMenuTest, ACharacterTapStartsItsPack)
{
    struct Case
    {
        int widget;
        int interstitial;
        int moment;
        unsigned int screen;
        const char* property;
        const char* value;
    } cases[] = {
        {Screen_TitleMenu::W_TOBBEL, MID_ShowInterstitial2, 8, ST_WaterTest, "Level", "/Levels/amorine_01.png"},
        {Screen_TitleMenu::W_TOBBEL, MID_ShowInterstitial2, 8, ST_LevelSelect, "", ""},
        {Screen_TitleMenu::W_ZORRIT, MID_ShowInterstitial3, 522, ST_GameTransition, "UnloadCharacters", "1"},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        Screen_TitleMenu* screen = bootToMenu();
        ASSERT_NE(screen, nullptr);
        SkeletonActor* actor =
            c.widget == Screen_TitleMenu::W_TOBBEL ? screen->getTobbelActor() : screen->getZorritActor();
        ASSERT_NE(actor, nullptr);
        mLog.clear();
        tap(titleWidget(c.widget));
        EXPECT_EQ(actor->getCurrentAnimationName(),
                  c.widget == Screen_TitleMenu::W_TOBBEL ? "Tobbel_Selected" : "Zorrit_Selected");
        EXPECT_TRUE(ScreenManager::mPrepList.empty()) << "the pack waits for the jump";
        for (int i = 0; i < 120 && mLog.count(c.interstitial) == 0; ++i)
        {
            frame();
        }
        ASSERT_EQ(mLog.count(c.interstitial), 1);
        ASSERT_EQ(mLog.count(MID_InterstitialMoment), 1);
        EXPECT_EQ(mLog.last(MID_InterstitialMoment)->properties["ScreenName"].asInt(), c.moment);
        const PropertyList* pushed = queuedPush(c.screen);
        ASSERT_NE(pushed, nullptr) << c.screen;
        EXPECT_EQ(queued().front(), "popAll");
        if (*c.property != '\0')
        {
            EXPECT_EQ((*pushed)[c.property].asString(), c.value);
        }
        if (c.widget == Screen_TitleMenu::W_TOBBEL)
        {
            EXPECT_EQ(GameSettings::currentLevelPackName, "LP_ZQJ_AMORINE");
            EXPECT_EQ(scalar("SELECT HasPlayed FROM LevelPackInfo WHERE PackName='LP_ZQJ_AMORINE'"), "1");
        }
        clearScreens();
    }
}

// Without the seasonal pack's levels the lead character leads to the pack
// select, so the player still reaches every pack.
TEST_F(TitleMenuTest, WithoutTheSeasonalPacksLevelsTheLeadOpensThePackSelect)
{
    sql("DELETE FROM LevelInfo WHERE PackName='LP_ZQJ_AMORINE'");
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    mLog.clear();
    tap(titleWidget(Screen_TitleMenu::W_TOBBEL));
    for (int i = 0; i < 120 && mLog.count(MID_ShowInterstitial2) == 0; ++i)
    {
        frame();
    }
    ASSERT_EQ(mLog.count(MID_ShowInterstitial2), 1);
    EXPECT_NE(queuedPush(ST_WorldSelect), nullptr);
    EXPECT_EQ(queuedPush(ST_LevelSelect), nullptr);
    EXPECT_EQ(queuedPush(ST_WaterTest), nullptr);
    EXPECT_EQ(queued().front(), "popAll");
}

// The report of play time goes out once for each new whole hour of play, with
// the time played in seconds.
TEST_F(TitleMenuTest, PlayTimeIsReportedOncePerNewHour)
{
    struct Case
    {
        int seconds;
        int reported; // LastHourCount before
        int elapsed;  // -1: no report
        const char* stored;
    } cases[] = {
        {3599, 0, -1, "0"}, {3600, 0, 3600, "1"}, {7300, 1, 7300, "2"}, {7300, 2, -1, "2"}, {36000, 2, 36000, "10"},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        sql("UPDATE LevelInfo SET PlayTime=0");
        sql("UPDATE LevelInfo SET PlayTime=" + std::to_string(c.seconds) + " WHERE ID=100");
        sql("UPDATE PlayerData SET EventValue=" + std::to_string(c.reported) + " WHERE EventName='LastHourCount'");
        mLog.clear();
        ASSERT_NE(pushTitle(false), nullptr);
        int timings = 0;
        int elapsed = -1;
        for (const MessageLog::Entry& entry : mLog.entries)
        {
            if (entry.id == MID_AnalyticsEvent && entry.properties["Event"].asString() == "timing")
            {
                ++timings;
                elapsed = entry.properties["elapsed_time"].asInt();
            }
        }
        EXPECT_EQ(timings, c.elapsed < 0 ? 0 : 1) << c.seconds;
        EXPECT_EQ(elapsed, c.elapsed) << c.seconds;
        EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='LastHourCount'"), c.stored);
    }
}

// After the boot the layout slides from the loading place to the menu place,
// ending exactly there.
TEST_F(TitleMenuTest, TheLayoutSlidesIntoTheMenu)
{
    Screen_TitleMenu* screen = pushTitle(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runBoot());
    Widget* settings = titleWidget(Screen_TitleMenu::W_SETTINGS);
    const Vector2 base = screen->getWidgetBasePosition(Screen_TitleMenu::W_SETTINGS);
    const Vector2 loading = base + Vector2(0.0f, screen->getLoadingOffsetY());
    const Vector2 menu = base + Vector2(0.0f, screen->getMenuOffsetY());
    EXPECT_GT(screen->getLoadingOffsetY(), screen->getMenuOffsetY()) << "the menu waits below";
    run(3.0f);
    EXPECT_EQ(settings->getLocalPosition(), loading) << "still at 3 s";
    run(0.3f);
    EXPECT_GT(screen->getSlideDuration(), 0.0f);
    const float y = settings->getLocalPosition().y;
    EXPECT_LT(y, loading.y);
    EXPECT_GT(y, menu.y);
    run(3.0f);
    EXPECT_EQ(screen->getSlideDuration(), 0.0f);
    EXPECT_EQ(settings->getLocalPosition(), menu);
    EXPECT_GE(settings->getWorldPosition().y, 0.0f);
    EXPECT_LE(settings->getWorldPosition().y, screenSize().y);
}

TEST_F(TitleMenuTest, TheShellsRepliesFillTheVersionAndBuildInformation)
{
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    auto* version = dynamic_cast<Widget_Label*>(titleWidget(MenuScreen::W_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getText(), mShell.version);

    PropertyList info;
    info.setValueForKey("buildInfo", Property("Build 45"));
    info.setValueForKey("version", Property("v1.2.3"));
    broadcast(MID_BuildInfo, info);
    frame();
    Screen_Dialogue* shown = dialogue();
    ASSERT_NE(shown, nullptr);
    ASSERT_GE(shown->getTexts().size(), 2u);
    EXPECT_EQ(shown->getTexts()[0], "Build 45");
    EXPECT_EQ(shown->getTexts()[1], "v1.2.3\n6 Tobbel, 1 Vexley Chapters\nDB Version: 1");
}

TEST_F(TitleMenuTest, TheMoreGamesButtonNeedsAConnection)
{
    for (bool connected : {true, false})
    {
        clearScreens();
        mShell.connected = connected;
        Screen_TitleMenu* screen = bootToMenu();
        ASSERT_NE(screen, nullptr);
        mLog.clear();
        tap(titleWidget(Screen_TitleMenu::W_MORE_GAMES));
        frame();
        EXPECT_EQ(mLog.count(MID_ShowMoreGames), connected ? 1 : 0);
        EXPECT_EQ(dialogue() != nullptr, !connected);
    }
}

// A yes to the show earns its achievement first: the page opens once the
// toast has gone, and the menu ignores taps until then.
TEST_F(TitleMenuTest, TheShowOpensAfterItsAchievementToast)
{
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    tap(titleWidget(Screen_TitleMenu::W_SHOW_TV));
    frame();
    ASSERT_NE(dialogue(), nullptr);
    mLog.clear();
    answerDialogue(10);
    EXPECT_TRUE(screen->isShowLinkPending());
    EXPECT_EQ(mLog.count(MID_OpenLink), 0) << "not while the toast shows";
    EXPECT_EQ(mLog.count(MID_HideAd), 1);
    showBadges();
    tap(titleWidget(MenuScreen::W_BADGE_FIRST + 3));
    EXPECT_EQ(screen->getSequence().matched(), 0) << "taps wait for the page";
    for (int i = 0; i < 1200 && screen->isShowLinkPending(); ++i)
    {
        frame();
    }
    EXPECT_FALSE(screen->isShowLinkPending());
    ASSERT_EQ(mLog.count(MID_OpenLink), 1);
    EXPECT_EQ(mLog.last(MID_OpenLink)->properties["URLName"].asInt(), 2);

    // Earned already: the second time the page opens at once.
    tap(titleWidget(Screen_TitleMenu::W_SHOW));
    frame();
    answerDialogue(10);
    EXPECT_EQ(mLog.count(MID_OpenLink), 2);
    EXPECT_FALSE(screen->isShowLinkPending());
}

TEST_F(TitleMenuTest, TheBackKeyAsksToQuitOnlyOnTheSettledMenu)
{
    ASSERT_NE(pushTitle(true), nullptr);
    ScreenManager::mBackKeyPressed = true;
    frame();
    frame();
    EXPECT_EQ(dialogue(), nullptr) << "not while booting";
    ASSERT_TRUE(runBoot());
    run(1.0f);
    ScreenManager::mBackKeyPressed = true;
    frame();
    frame();
    EXPECT_NE(dialogue(), nullptr);
}

// A layout short of the widgets the menu moves and animates still boots and
// takes taps; the missing ones are left out.
TEST_F(TitleMenuTest, ALayoutShortOfWidgetsStillWorks)
{
    ScopedQuietLogs quiet;
    Kestovar::Testing::MemoryFileHandler files(5);
    files.setFile("/Data/SN_TitleMenu.xml", R"(<Widgets texturePath="/Textures/">
        <Widget type="WT_PUSH_BUTTON" id="0" size="0.3 0.3" pos="0.3 0.5"/>
        <Widget type="WT_PUSH_BUTTON" id="1002" size="0.1 0.1" pos="0.8 0.2"/>
      </Widgets>)");
    Screen_TitleMenu* screen = pushTitle(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runBoot());
    run(6.5f);
    EXPECT_EQ(screen->getLoadingOffsetY(), 0.0f);
    tap(titleWidget(1002));
    EXPECT_EQ(screen->getSequence().matched(), 1) << "badge 2 starts the cheat";
    tap(titleWidget(Screen_TitleMenu::W_TOBBEL));
    run(0.5f);
    drawFrame();
}

// Texts from layouts and text tables are shown as they stand: never read as
// formats.
TEST_F(TitleMenuTest, TextsAreShownAsTheyStand)
{
    std::vector<Language> english{ENGLISH_NTSC};
    Kestovar::Testing::MemoryFileHandler files(5);
    files.setFile("/Script/Test.txt", "TEXT_ID\tENGLISH\nTITLE_TIP\t100%s %n %d%% sure\n");
    TextManager::loadScriptFromTSV("/Script/Test.txt", english);
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    auto* tip = dynamic_cast<Widget_Label*>(titleWidget(Screen_TitleMenu::W_TIP));
    ASSERT_NE(tip, nullptr);
    std::string shown = tip->getText();
    for (char& c : shown)
    {
        c = c == '\n' ? ' ' : c;
    }
    EXPECT_EQ(shown, "100%s %n %d%% sure");
    drawFrame();
}

// Badge i shows when every level of pack i, in the order of the ordinary
// packs' ids, has three stars; a pack without levels counts as finished.
TEST_F(TitleMenuTest, CompletionBadgesShowForFinishedPacks)
{
    // The badges' packs: LP_ONE (four levels), LP_TWO (three), LP_THREE
    // (one), LP_EMPTY (none), the seasonal pack (two), LP_VEXLEY_ONE (two).
    struct Case
    {
        const char* what;
        const char* stars;
        std::vector<bool> shown;
    } cases[] = {
        {"no stars", "", {false, false, false, true, false, false}},
        {"every level of the first pack",
         "UPDATE LevelInfo SET Stars=3 WHERE PackName='LP_ONE'",
         {true, false, false, true, false, false}},
        {"one star short",
         "UPDATE LevelInfo SET Stars=3 WHERE PackName='LP_TWO' AND ID<>202",
         {false, false, false, true, false, false}},
        {"the last pack, by its id",
         "UPDATE LevelInfo SET Stars=3 WHERE PackName='LP_VEXLEY_ONE'",
         {false, false, false, true, false, true}},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        sql("UPDATE LevelInfo SET Stars=0");
        if (*c.stars != '\0')
        {
            ASSERT_TRUE(sql(c.stars));
        }
        ASSERT_NE(pushTitle(false), nullptr);
        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            Widget* badge = titleWidget(MenuScreen::W_BADGE_FIRST + static_cast<int>(i));
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->mVisible, c.shown[i]) << c.what << ", badge " << i;
        }
    }
}

// A tapped badge squashes and stretches for 0.4 s and comes to rest at its
// own size; a tap during the pop starts it again.
TEST_F(TitleMenuTest, ABadgePopsAndSettlesAtItsSize)
{
    Screen_TitleMenu* screen = bootToMenu();
    ASSERT_NE(screen, nullptr);
    showBadges();
    Widget* first = titleWidget(MenuScreen::W_BADGE_FIRST);
    Widget* badge = titleWidget(MenuScreen::W_BADGE_FIRST + 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(badge, nullptr);
    const Vector2 rest = first->mBaseSize * first->getWorldScale();
    auto popping = [&] {
        const Vector2 size = badge->mBaseSize;
        return std::abs(size.x - rest.x) > 1e-3f * rest.x || std::abs(size.y - rest.y) > 1e-3f * rest.y;
    };

    tap(badge);
    run(0.1f);
    ASSERT_TRUE(popping());
    // Wider means flatter: the two sides move against each other.
    EXPECT_LT((badge->mBaseSize.x - rest.x) * (badge->mBaseSize.y - rest.y), 0.0f);
    run(0.2f);
    tap(badge);
    run(0.3f);
    EXPECT_TRUE(popping()) << "the second tap restarted the pop";
    run(0.2f);
    EXPECT_FALSE(popping()) << badge->mBaseSize.x << " x " << badge->mBaseSize.y;
}

// The logo is looked for in the player's language (its file name with "-"
// and the language's code before the extension), except in the languages
// the layout's own logo serves.
TEST_F(TitleMenuTest, TheLogoIsLookedForInThePlayersLanguage)
{
    const std::string original = "/Textures/title_logo.png";
    const std::string french = "/Textures/title_logo-fr.png";
    std::string png;
    {
        std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + original, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(png.empty());
    Kestovar::Testing::MemoryFileHandler files(5);
    for (const std::string& name :
         {french, std::string("/Textures/title_logo-nl.png"), std::string("/Textures/title_logo-es-sp.png")})
    {
        files.setFile(name, png);
    }
    struct Case
    {
        Language language;
        std::string shown;
    } cases[] = {
        {FRENCH_NTSC, french},        {ENGLISH_NTSC, original}, {DUTCH, original},
        {CASTILIANSPANISH, original}, {GERMAN, original}, // no German logo: the layout's stays
    };
    const Language before = TextManager::mCurrentLanguage;
    for (const Case& c : cases)
    {
        clearScreens();
        TextManager::mCurrentLanguage = c.language;
        ASSERT_NE(pushTitle(false), nullptr);
        auto* logo = dynamic_cast<Widget_Label*>(titleWidget(Screen_TitleMenu::W_LOGO));
        ASSERT_NE(logo, nullptr);
        ASSERT_TRUE(logo->mBGTexture);
        EXPECT_EQ(logo->mBGTexture->getFileName(), c.shown) << TextManager::getISOCodeForLanguage(c.language);
    }
    TextManager::mCurrentLanguage = before;
}

} // namespace
