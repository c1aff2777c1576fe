// The reset page: the four-tap order and its sounds, the question, and the
// reset itself on a player's copy of the database, which afterwards equals
// the shipped database but for the age that was kept.

#include "MenuTestSupport.h"

#include "PlayerDatabases.h"
#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_SettingsProfile.h"
#include "Screens/Screen_SettingsReset.h"

#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Drives the reset page through its widgets and checks what comes out: sounds, the count of
// correct taps, the dialogue, the messages sent and the rows of the player's database. openReset()
// brings up a fresh page at rest, tapOrder() enters taps, and answer() replies first to the
// question and then to the report that follows a reset. The tests that reset install a responder
// on mLog which does the database work when MID_ResetDatabases arrives. They then compare the
// result with the shipped file or read the age back.
constexpr int TAP = 4;     // sound group 10
constexpr int FAILURE = 1; // sound 1 of group 11

class ResetPageTest : public MenuTest
{
protected:
    Screen_SettingsReset* openReset()
    {
        clearScreens();
        PropertyList handed;
        handed.setValueForKey("TileOffset", Property(Vector2(0.1f, 0.2f)));
        open(ST_SettingsReset, handed);
        // Outlasts the slide-in by two steps, so that taps meet widgets at rest.
        run(OndrelConstants::SETTINGS_INTRO_DURATION + 2 * STEP);
        return topAs<Screen_SettingsReset>();
    }

    // Taps the order's buttons: 0, 1 and 2 stand for widgets 30, 31 and 32.
    void tapOrder(std::initializer_list<int> buttons)
    {
        for (int b : buttons)
        {
            tapWidget(30 + b);
        }
    }

    // Answers the dialogue on top with one of its buttons and lets it close.
    void answer(int button)
    {
        // The dialogue is only queued by the tap or answer before it; this frame puts it on the
        // stack, where topAs can find it.
        frame();
        auto* dialogue = topAs<Screen_Dialogue>();
        ASSERT_NE(dialogue, nullptr);
        // The button's id goes straight to the dialogue's handler, with no tap on the screen. The
        // question takes 10 for yes and 11 for no, the report 12.
        dialogue->handleEvent(button, Widget::WidgetActionRet(), nullptr);
        run(0.6f);
    }

    // Every row of every table of a database file, table by table, in a
    // fixed order.
    static std::vector<std::string> contents(const std::string& file)
    {
        // Each row becomes "table: row" and rows are sorted within their table, so two files with
        // the same data give equal vectors even when their rows were stored in a different order.
        std::vector<std::string> out;
        for (const std::string& table :
             ShippedDatabaseCopy::rows(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
        {
            // The quotes let a table name that is also an SQL keyword pass.
            std::vector<std::string> rows = ShippedDatabaseCopy::rows(file, "SELECT * FROM \"" + table + "\"");
            std::sort(rows.begin(), rows.end());
            for (const std::string& row : rows)
            {
                out.push_back(table + ": " + row);
            }
        }
        return out;
    }
};

TEST_F(ResetPageTest, TheFourTapOrderOpensTheQuestion)
{
    // A wrong tap sounds FAILURE only when it breaks an order already begun. With 0 first, the
    // count stays 0 and the plain tap is heard; with 1, 0, 0 the count falls from 2 to 0 and
    // FAILURE is heard. The full order also ends on 0, since the fourth correct tap clears the
    // count as it asks.
    struct Case
    {
        const char* name;
        std::vector<int> taps;
        std::vector<int> sounds; // heard after each tap
        std::vector<int> counts; // correct taps after each tap
        bool asks;
    } cases[] = {
        {"the order", {1, 0, 1, 2}, {TAP, TAP, TAP, TAP}, {1, 2, 3, 0}, true},
        {"wrong first tap", {0, 1}, {TAP, TAP}, {0, 1}, false},
        {"wrong third tap, then again",
         {1, 0, 0, 1, 0, 1, 2},
         {TAP, TAP, FAILURE, TAP, TAP, TAP, TAP},
         {1, 2, 0, 1, 2, 3, 0},
         true},
        {"a wrong tap is not a first tap", {1, 2, 1}, {TAP, FAILURE, TAP}, {1, 0, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen_SettingsReset* page = openReset();
        ASSERT_NE(page, nullptr);
        // Read and dropped, so that a sound from opening the page is not taken for the first
        // tap's.
        mSounds->heard();
        for (std::size_t i = 0; i < c.taps.size(); ++i)
        {
            SCOPED_TRACE(i);
            tapOrder({c.taps[i]});
            EXPECT_EQ(mSounds->heard(), c.sounds[i]);
            EXPECT_EQ(page->getCorrectTaps(), c.counts[i]);
        }
        // A question asked by the last tap needs a frame to reach the top of the stack.
        frame();
        EXPECT_EQ(topAs<Screen_Dialogue>() != nullptr, c.asks);
    }
}

TEST_F(ResetPageTest, ATappedButtonBouncesBackToItsSize)
{
    Screen_SettingsReset* page = openReset();
    ASSERT_NE(page, nullptr);
    tapOrder({1});
    run(0.2f);
    // Caught in mid-bounce, 0.2 s after the tap; by 0.5 s the scale must be back at one.
    EXPECT_NE(widgetOf(31)->getLocalScale(), Vector2::One);
    run(0.3f);
    EXPECT_NEAR(widgetOf(31)->getLocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(widgetOf(31)->getLocalScale().y, 1.0f, 1e-4f);
    // The button's time stops at BOUNCE_LENGTH and does not run on past it.
    EXPECT_FLOAT_EQ(page->getButtonBounce().at(31), Screen_SettingsReset::BOUNCE_LENGTH);
}

TEST_F(ResetPageTest, NoToTheQuestionResetsNothing)
{
    // Three stars serve as a mark that a reset would wipe out.
    mDb->exec("UPDATE LevelInfo SET Stars=3 WHERE Name='LN_FIRST_DIG'");
    int resets = 0;
    mLog.respond = [&](const Message& message) {
        resets += message.getId() == MID_ResetDatabases ? 1 : 0;
        return false;
    };
    openReset();
    tapOrder({1, 0, 1, 2});
    answer(11);
    EXPECT_EQ(resets, 0);
    EXPECT_NE(topAs<Screen_SettingsReset>(), nullptr);
    // The fourth tap had already cleared the count, so after a no the whole order has to be tapped
    // again.
    EXPECT_EQ(topAs<Screen_SettingsReset>()->getCorrectTaps(), 0);
    EXPECT_EQ(mDb->scalar("SELECT Stars FROM LevelInfo WHERE Name='LN_FIRST_DIG' AND PackName='LP_ONE'"), "3");
}

TEST_F(ResetPageTest, YesResetsTheDatabaseToTheShippedCopyAndKeepsTheAge)
{
    // The player's progress, switches and age.
    mDb->exec("UPDATE LevelInfo SET Stars=3, Unlocked=1, TimesFinished=4 WHERE PackName='LP_ONE';"
              "UPDATE LevelPackInfo SET Unlocked=1 WHERE PackName='LP_TWO';"
              "UPDATE Settings SET Value=0 WHERE Name='MusicOn';"
              "UPDATE PlayerData SET EventValue=25 WHERE EventName='PlayerAge';"
              "UPDATE PlayerData SET EventValue=2 WHERE EventName='PreferredLanguage';");
    // If the two files were equal before the reset, the comparison at the end would prove nothing.
    ASSERT_NE(contents(mDb->path()), contents(ShippedDatabaseCopy::shippedPath()));
    // The shell's answer to message 30, with the shell's own database code.
    PlayerDatabases databases(KESTOVAR_CONTENT_DIR, "");
    mLog.respond = [&](const Message& message) {
        if (message.getId() == MID_ResetDatabases)
        {
            databases.resetDatabaseAt(mDb->path(), ShippedDatabaseCopy::shippedPath(), 0);
        }
        return false;
    };
    // The device's language and the current one are set apart, so that the switch back to English
    // can be seen.
    GameSettings::systemLanguage = ENGLISH_NTSC;
    TextManager::mCurrentLanguage = FRENCH_NTSC;

    Screen_SettingsReset* page = openReset();
    ASSERT_NE(page, nullptr);
    // The page holds the age from before the reset, as the database no longer has it afterwards.
    EXPECT_EQ(page->getSavedAge(), 25);
    tapOrder({1, 0, 1, 2});
    // From here the log holds only what the answers cause, not the messages of opening and
    // tapping.
    mLog.clear();
    answer(10);
    // The whole list is compared, so an added, missing or reordered message fails.
    // MID_ReloadLocalisation is not in it; it comes only after the report is answered.
    EXPECT_EQ(mLog.ids(),
              (std::vector<int>{MID_DialogueButtonA, MID_ResetDatabases, MID_SocialLogout, 67, MID_ShowAd}));
    ASSERT_NE(topAs<Screen_Dialogue>(), nullptr) << "the reset is reported";
    EXPECT_EQ(topAs<Screen_Dialogue>()->getDialogueType(), 0);

    answer(12);
    EXPECT_EQ(TextManager::mCurrentLanguage, ENGLISH_NTSC) << "back to the device's language";
    EXPECT_EQ(mLog.count(MID_ReloadLocalisation), 1);
    EXPECT_EQ(GameSettings::getUserAge(), 25);

    // The file is the shipped one but for the kept age.
    std::vector<std::string> expected = contents(ShippedDatabaseCopy::shippedPath());
    // Taken from the player's file after the reset, whatever the variable's name says: the
    // PlayerAge row with the kept 25, given the same table prefix as contents() so that it can be
    // found there.
    const std::string shippedAge =
        "PlayerData: " + mDb->rows("SELECT * FROM PlayerData WHERE EventName='PlayerAge'").front();
    std::vector<std::string> actual = contents(mDb->path());
    const auto kept = std::find(actual.begin(), actual.end(), shippedAge);
    ASSERT_NE(kept, actual.end());
    EXPECT_NE(shippedAge.find("|25|"), std::string::npos) << shippedAge;
    actual.erase(kept);
    // The age row is taken out of both lists, as its value differs on purpose. Both removals keep
    // the order of the other rows, so the vectors can be compared item by item.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& row) {
                                      return row.rfind("PlayerData: ", 0) == 0 &&
                                             row.find("|PlayerAge|") != std::string::npos;
                                  }),
                   expected.end());
    EXPECT_EQ(actual, expected);

    // The page slides back to the profile page, which reloads its fonts.
    for (int i = 0; i < 30 && topAs<Screen_SettingsProfile>() == nullptr; ++i)
    {
        // The queue has to be read before frame() carries it out. The loop ends after 30 frames,
        // so a page that never leaves fails the last check and does not hang the test.
        if (!ScreenManager::mPrepList.empty())
        {
            const PropertyList& handed = ScreenManager::mPrepList.back().properties;
            EXPECT_EQ(handed["ReloadFonts"].asInt(), 1);
            EXPECT_EQ(handed["ReverseIntro"].asInt(), 1);
        }
        frame();
    }
    EXPECT_NE(topAs<Screen_SettingsProfile>(), nullptr);
}

TEST_F(ResetPageTest, WithoutAStoredAgeNoneIsWrittenBack)
{
    PlayerDatabases databases(KESTOVAR_CONTENT_DIR, "");
    mLog.respond = [&](const Message& message) {
        if (message.getId() == MID_ResetDatabases)
        {
            databases.resetDatabaseAt(mDb->path(), ShippedDatabaseCopy::shippedPath(), 0);
        }
        return false;
    };
    // Here -1 stands for no stored age. It must still be -1 after the reset, so the page may not
    // write an age of its own.
    ASSERT_EQ(GameSettings::getUserAge(), -1);
    openReset();
    tapOrder({1, 0, 1, 2});
    answer(10);
    answer(12);
    EXPECT_EQ(GameSettings::getUserAge(), -1);
}

} // namespace
