// Settings and PlayerData rows, and the language cycle.

#include "ProgressFixture.h"

#include "Progress/GameSettings.h"

#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Kestovar;
using namespace Ondrel;
using namespace OndrelTest;

namespace
{

// Adds nothing to ProgressTest; the name only groups these tests into one suite. The mDb and
// mMessages that the tests use come from ProgressFixture.h.
class GameSettingsRows : public ProgressTest
{
};

// Readers: what each answers for the stored values, and without the row.
TEST_F(GameSettingsRows, ReadersAnswerTheStoredValueOrTheirFixedResult)
{
    // Each row changes the seeded database with one statement and then asks one reader. An empty
    // statement leaves the seeded rows as they are, so those cases also pin the starting values: 0
    // for the two cloud flags, -1 for publishing, GUID and age.
    struct Case
    {
        const char* sql;
        // Held as a function so that the read happens in the loop, after the row has been changed,
        // and not while this table is being built.
        std::function<int()> read;
        // One int column serves yes/no readers and number readers alike. A stored CloudSync of 2
        // must read as 1, while a stored GUID text '48213' must read as the number 48213.
        int expected;
    } cases[] = {
        {"", [] { return GameSettings::getCloudSyncSetting(); }, 0},
        {"UPDATE Settings SET Value=1 WHERE Name='CloudSync'", [] { return GameSettings::getCloudSyncSetting(); }, 1},
        {"UPDATE Settings SET Value=2 WHERE Name='CloudSync'", [] { return GameSettings::getCloudSyncSetting(); }, 1},
        {"UPDATE Settings SET Value=NULL WHERE Name='CloudSync'", [] { return GameSettings::getCloudSyncSetting(); },
         0},
        {"DELETE FROM Settings WHERE Name='CloudSync'", [] { return GameSettings::getCloudSyncSetting(); }, 0},
        {"", [] { return GameSettings::getAllowFacebookPublishing(); }, -1},
        {"UPDATE Settings SET Value=0 WHERE Name='AllowFacebookPublishing'",
         [] { return GameSettings::getAllowFacebookPublishing(); }, 0},
        {"UPDATE Settings SET Value=1 WHERE Name='AllowFacebookPublishing'",
         [] { return GameSettings::getAllowFacebookPublishing(); }, 1},
        {"DELETE FROM Settings WHERE Name='AllowFacebookPublishing'",
         [] { return GameSettings::getAllowFacebookPublishing(); }, -1},
        {"", [] { return GameSettings::hasPromptedForCloudSync(); }, 0},
        {"UPDATE PlayerData SET EventValue=1 WHERE EventName='CloudSyncPrompted'",
         [] { return GameSettings::hasPromptedForCloudSync(); }, 1},
        {"DELETE FROM PlayerData WHERE EventName='CloudSyncPrompted'",
         [] { return GameSettings::hasPromptedForCloudSync(); }, 0},
        {"UPDATE PlayerData SET EventValue=1 WHERE EventName='FacebookLoggedIn'",
         [] { return GameSettings::getFacebookLoggedIn(); }, 1},
        {"DELETE FROM PlayerData WHERE EventName='FacebookLoggedIn'",
         [] { return GameSettings::getFacebookLoggedIn(); }, 0},
        {"", [] { return GameSettings::getGUID(); }, -1},
        {"UPDATE PlayerData SET EventValue='48213' WHERE EventName='GUID'", [] { return GameSettings::getGUID(); },
         48213},
        {"DELETE FROM PlayerData WHERE EventName='GUID'", [] { return GameSettings::getGUID(); }, -1},
        // The running count lives in PlayerData, kept by the daily check.
        {"UPDATE PlayerData SET EventValue=6 WHERE EventName='ConsecutiveDaysPlayed'",
         [] { return GameSettings::getConsecutiveDaysPlayed(); }, 6},
        {"DELETE FROM PlayerData WHERE EventName='ConsecutiveDaysPlayed'",
         [] { return GameSettings::getConsecutiveDaysPlayed(); }, 0},
        {"", [] { return GameSettings::getUserAge(); }, -1},
        {"DELETE FROM PlayerData WHERE EventName='PlayerAge'", [] { return GameSettings::getUserAge(); }, -1},
        {"UPDATE PlayerData SET EventValue=13 WHERE EventName='PlayerAge'",
         [] { return GameSettings::isUserAtLeast13(); }, 1},
        {"UPDATE PlayerData SET EventValue=12 WHERE EventName='PlayerAge'",
         [] { return GameSettings::isUserAtLeast13(); }, 0},
        {"UPDATE PlayerData SET EventValue=-1 WHERE EventName='PlayerAge'",
         [] { return GameSettings::isUserAtLeast13(); }, 0},
        {"DELETE FROM PlayerData WHERE EventName='PlayerAge'", [] { return GameSettings::isUserAtLeast13(); }, 0},
    };
    for (const Case& c : cases)
    {
        // A new database for each case keeps one case's UPDATE or DELETE from reaching the next.
        // The readers take no database argument, so the case relies on this object being the one
        // they reach while it lives.
        FixtureDatabase fresh;
        // The added semicolon turns the empty text into a harmless empty statement. A failed setup
        // stops the test here, since the value read afterwards would prove nothing.
        ASSERT_TRUE(fresh.exec(std::string(c.sql) + ";")) << c.sql;
        EXPECT_EQ(c.read(), c.expected) << c.sql;
    }
}

TEST_F(GameSettingsRows, WritersUpdateTheirRowAndNothingElse)
{
    // These four values all differ from the seeded ones (0, 0, -1 and -1), so a setter that wrote
    // nothing would be noticed below.
    GameSettings::setCloudSyncSetting(true);
    GameSettings::setPromptedForCloudSync(true);
    GameSettings::setAllowFacebookPublishing(0);
    GameSettings::setUserAge(15);
    // The rows are read with plain SQL, not through the getters, so a setter and getter that
    // shared the same wrong row or column could not agree with each other and pass.
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='CloudSync'"), "1");
    EXPECT_EQ(mDb->scalar("SELECT EventValue FROM PlayerData WHERE EventName='CloudSyncPrompted'"), "1");
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='AllowFacebookPublishing'"), "0");
    EXPECT_EQ(GameSettings::getUserAge(), 15);
    EXPECT_TRUE(GameSettings::isUserAtLeast13());

    // Writing false over true shows that the setters store both answers. The count below then
    // shows that the second write reused the row instead of adding another.
    GameSettings::setCloudSyncSetting(false);
    GameSettings::setPromptedForCloudSync(false);
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync());
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM Settings WHERE Name='CloudSync'"), "1");

    // The age is kept even in a database without its row (else the age gate
    // would ask on every start); the row is made once.
    ASSERT_TRUE(mDb->exec("DELETE FROM PlayerData WHERE EventName='PlayerAge'"));
    // Confirms that the row is really gone, so that the 30 read next can only come from a row made
    // by the setter.
    EXPECT_EQ(GameSettings::getUserAge(), -1);
    GameSettings::setUserAge(30);
    EXPECT_EQ(GameSettings::getUserAge(), 30);
    // The second write must find the row that the first one made: an insert on each call would
    // leave two rows, and the count would read 2.
    GameSettings::setUserAge(31);
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM PlayerData WHERE EventName='PlayerAge'"), "1");
    EXPECT_EQ(GameSettings::getUserAge(), 31);
}

// The player's answer to the cloud question is kept even in a database that
// was made without the row.
TEST_F(GameSettingsRows, CloudSyncSettingCreatesAMissingRow)
{
    // With the row gone, the first setter call has to insert and the second has to update what was
    // inserted. The single row counted at the end proves both halves.
    ASSERT_TRUE(mDb->exec("DELETE FROM Settings WHERE Name='CloudSync'"));
    GameSettings::setCloudSyncSetting(true);
    EXPECT_TRUE(GameSettings::getCloudSyncSetting());
    GameSettings::setCloudSyncSetting(false);
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(mDb->scalar("SELECT COUNT(*) FROM Settings WHERE Name='CloudSync'"), "1");
}

TEST_F(GameSettingsRows, NextLanguageCyclesTwelveLanguagesBroadcastingAndStoringEach)
{
    // Entry i is the language after press i + 1, counted from English. Press 1 gives FRENCH_NTSC,
    // and press 12 wraps from PORTUGUESE_BRAZILIAN to ENGLISH_NTSC, which is why English stands
    // last.
    const char* expected[] = {"FRENCH_NTSC",
                              "ITALIAN",
                              "GERMAN",
                              "DUTCH",
                              "SPANISH_NTSC",
                              "CASTILIANSPANISH",
                              "KOREAN",
                              "CHINESE - SIMPLIFIED",
                              "CHINESE - TRADITIONAL",
                              "RUSSIAN",
                              "PORTUGUESE_BRAZILIAN",
                              "ENGLISH_NTSC"};
    // The current language is static and outlives a single test, so the start of the cycle is set
    // here and not assumed.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    for (int i = 0; i < 12; ++i)
    {
        GameSettings::nextLanguage();
        EXPECT_EQ(TextManager::languageToString(TextManager::mCurrentLanguage), expected[i]) << i;
        // Read back through a connection of its own, as another program would.
        const auto row = mDb->rows("SELECT EventValue, EventStringValue FROM PlayerData"
                                   " WHERE EventName='PreferredLanguage'");
        // Stops the test before row[0] is touched if the row is missing or doubled.
        ASSERT_EQ(row.size(), 1u);
        // The choice is stored as text in EventStringValue; the numeric column must stay 0
        // throughout.
        EXPECT_EQ(row[0][0], "0");
        EXPECT_EQ(row[0][1], expected[i]) << i;
    }
    EXPECT_EQ(TextManager::mCurrentLanguage, ENGLISH_NTSC);
    // The first count takes only the reload messages and the second takes everything sent. Both
    // being twelve means one reload for each press and no other message.
    EXPECT_EQ(mMessages->withId(GameSettings::MESSAGE_RELOAD_LOCALISATION).size(), 12u);
    EXPECT_EQ(mMessages->sent.size(), 12u);
}

TEST_F(GameSettingsRows, NextLanguageFromALanguageNotOfferedStartsAtEnglish)
{
    // Three of the starts are not in the cycle and lead to English. PORTUGUESE_BRAZILIAN is in it
    // but is the last entry, so it reaches English by wrapping, and DUTCH is an ordinary step for
    // comparison.
    struct Case
    {
        Language from;
        Language to;
    } cases[] = {{JAPANESE, ENGLISH_NTSC},
                 {PORTUGUESE_BRAZILIAN, ENGLISH_NTSC},
                 {ENGLISH_PAL, ENGLISH_NTSC},
                 {UNKNOWN_LANGUAGE, ENGLISH_NTSC},
                 {DUTCH, SPANISH_NTSC}};
    for (const Case& c : cases)
    {
        TextManager::mCurrentLanguage = c.from;
        GameSettings::nextLanguage();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.to) << c.from;
    }

    // Without the row the language still changes and the shell is told.
    ASSERT_TRUE(mDb->exec("DELETE FROM PlayerData WHERE EventName='PreferredLanguage'"));
    // The five presses above have sent messages of their own; without clearing them the count of
    // one below would fail.
    mMessages->sent.clear();
    GameSettings::nextLanguage();
    // The last case left SPANISH_NTSC current, and the entry after it is CASTILIANSPANISH.
    EXPECT_EQ(TextManager::mCurrentLanguage, CASTILIANSPANISH);
    EXPECT_EQ(mMessages->withId(GameSettings::MESSAGE_RELOAD_LOCALISATION).size(), 1u);
}

// With texts loaded, the button offers only the languages their columns
// carry, in the list's order, whatever order the columns come in.
TEST_F(GameSettingsRows, NextLanguageSkipsLanguagesTheTextsDoNotCarry)
{
    // The header names the six text columns, and the row holds the key PLAY followed by one text
    // for each. Japanese is carried but is not a supported language, so the cycle below must leave
    // it out.
    loadTexts("PLAY\tPlay\tJouer\tSpielen\tAsobu\tJugar\tGiocare\t\n",
              "ENGLISH\tFRENCH\tGERMAN\tJAPANESE\tSPANISH\tITALIAN");
    const char* expected[] = {"FRENCH_NTSC", "ITALIAN", "GERMAN", "SPANISH_NTSC", "ENGLISH_NTSC"};
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    for (const char* name : expected)
    {
        GameSettings::nextLanguage();
        EXPECT_EQ(TextManager::languageToString(TextManager::mCurrentLanguage), name);
        EXPECT_EQ(mDb->scalar("SELECT EventStringValue FROM PlayerData WHERE EventName='PreferredLanguage'"), name);
    }
    EXPECT_EQ(mMessages->withId(GameSettings::MESSAGE_RELOAD_LOCALISATION).size(), 5u);

    // From a language the texts lack: the next carried one after its place,
    // or English from one that is not offered at all.
    struct Case
    {
        // A language the texts lack still has its place in the list. After DUTCH comes
        // SPANISH_NTSC, which is carried; after CASTILIANSPANISH nothing up to the end of the list
        // is, so the search wraps to English.
        Language from;
        Language to;
    } cases[] = {{DUTCH, SPANISH_NTSC},
                 {CASTILIANSPANISH, ENGLISH_NTSC},
                 {KOREAN, ENGLISH_NTSC},
                 {JAPANESE, ENGLISH_NTSC},
                 {SPANISH_NTSC, ENGLISH_NTSC}};
    for (const Case& c : cases)
    {
        TextManager::mCurrentLanguage = c.from;
        GameSettings::nextLanguage();
        EXPECT_EQ(TextManager::mCurrentLanguage, c.to) << c.from;
    }

    // Offered: supported and carried.
    for (int value = 0; value <= UNKNOWN_LANGUAGE; ++value)
    {
        const Language language = static_cast<Language>(value);
        const bool offered = language == ENGLISH_NTSC || language == FRENCH_NTSC || language == ITALIAN ||
                             language == GERMAN || language == SPANISH_NTSC;
        EXPECT_EQ(GameSettings::languageIsOffered(language), offered) << value;
    }
}

TEST_F(GameSettingsRows, LanguageIsSupportedExactlyForTheTwelveOffered)
{
    for (int value = 0; value <= UNKNOWN_LANGUAGE; ++value)
    {
        Language language = static_cast<Language>(value);
        // The excluded values are listed instead of the twelve supported ones. A language added
        // below UNKNOWN_LANGUAGE therefore counts as supported here, and the test fails until one
        // side is changed.
        const bool offered = value != ENGLISH_PAL && value != FRENCH_PAL && value != AMERICAN && value != JAPANESE &&
                             value != CZECH && value != POLISH && value != UNKNOWN_LANGUAGE;
        EXPECT_EQ(GameSettings::languageIsSupported(language), offered) << value;
    }
}

} // namespace
