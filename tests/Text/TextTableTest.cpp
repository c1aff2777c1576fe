/*
 * Feeds tab-separated text tables to the loader and parser and checks the strings that lookups
 * then return. The first header cell identifies the table, the others name languages, and each row
 * maps a key to one text per language. A load may be limited to some languages, and its answer may
 * come later than the call. Loads add to the same static dictionaries, so the order of loads
 * within a test matters.
 */
#include "TextFixture.h"

#include <map>
#include <set>

using namespace Kestovar;

namespace
{

// The UTF-8 byte order mark. It must be stripped, or the first header cell would not equal
// "TEXT_ID" and the table would be refused.
const std::string kBom = "\xEF\xBB\xBF";

using TextTableTest = TextFixture;

TEST_F(TextTableTest, TwoLanguagesWithFallBackMarkers)
{
    mFiles.setFile("/Script/Text.txt", kBom + "TEXT_ID\tENGLISH\tFRENCH\r\n"
                                              "PLAY\tPlay\tJouer\t\r\n"
                                              "QUIT\tQuit\tQuitter\t\r\n"
                                              "ONLY_EN\tEnglish only\t\t\r\n");
    // Empty, so nothing is filtered out.
    std::vector<Language> all;
    TextManager::loadScriptFromTSV("/Script/Text.txt", all);

    struct Case
    {
        std::string key;
        Language language;
        std::string expected;
    };
    // An empty cell and a missing row differ: ONLY_EN has a French cell without text and gives "",
    // while MISSING has no row and gives its key with "*S*". A language without any table gives
    // "*L*", but an empty key gives "" even then.
    const Case cases[] = {
        {"PLAY", ENGLISH_NTSC, "Play"},
        {"PLAY", FRENCH_NTSC, "Jouer"},
        {"QUIT", FRENCH_NTSC, "Quitter"},
        {"ONLY_EN", ENGLISH_NTSC, "English only"},
        {"ONLY_EN", FRENCH_NTSC, ""},
        {"MISSING", ENGLISH_NTSC, "MISSING*S*"},
        {"PLAY", GERMAN, "PLAY*L*"},
        {"", ENGLISH_NTSC, ""},
        {"", GERMAN, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TextManager::getString(c.key, c.language), c.expected) << c.key << " in " << c.language;
    }
    EXPECT_EQ(TextManager::mCurrentLanguage, ENGLISH_NTSC) << "an unfiltered load keeps the current language";
    EXPECT_TRUE(TextManager::mLanguagesToLoad.empty());
    EXPECT_EQ(TextManager::mDictionary[ENGLISH_NTSC].count(kBom + "PLAY"), 0u);
}

// Loads the same table filtered and then unfiltered, then a second one on top, to show what each
// load stores and when the current language changes.
TEST_F(TextTableTest, AOneLanguageFilterStoresThatColumnAndMakesItCurrent)
{
    mFiles.setFile("/Script/Text.txt", "TEXT_ID\tENGLISH\tFRENCH\tKlingon\n"
                                       "PLAY\tPlay\tJouer\tQapla\t\n");
    std::vector<Language> french{FRENCH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Text.txt", french);
    EXPECT_EQ(TextManager::mCurrentLanguage, FRENCH_NTSC);
    EXPECT_EQ(TextManager::getString("PLAY"), "Jouer");
    // English was filtered out, so the whole language is missing, not just this string.
    EXPECT_EQ(TextManager::getString("PLAY", ENGLISH_NTSC), "PLAY*L*");
    // The Klingon column has no known language and is not in the filter, so it is dropped.
    EXPECT_EQ(TextManager::mDictionary.count(UNKNOWN_LANGUAGE), 0u);

    // Unfiltered, a column with an unknown name lands under UNKNOWN_LANGUAGE.
    std::vector<Language> all;
    TextManager::loadScriptFromTSV("/Script/Text.txt", all);
    EXPECT_EQ(TextManager::getString("PLAY", UNKNOWN_LANGUAGE), "Qapla");
    // Only a load with a single-language filter switched the language; the unfiltered one leaves
    // French in place.
    EXPECT_EQ(TextManager::mCurrentLanguage, FRENCH_NTSC);

    // Loading again overwrites the keys it holds and keeps the others.
    mFiles.setFile("/Script/More.txt", "TEXT_ID\tFRENCH\nPLAY\tJouer !\t\nNEW\tNouveau\t\n");
    TextManager::loadScriptFromTSV("/Script/More.txt", all);
    EXPECT_EQ(TextManager::getString("PLAY", FRENCH_NTSC), "Jouer !");
    EXPECT_EQ(TextManager::getString("NEW", FRENCH_NTSC), "Nouveau");
    // The second file has no English column, so the English text from the first load is untouched.
    EXPECT_EQ(TextManager::getString("PLAY", ENGLISH_NTSC), "Play");
}

// Two loads with different filters are both under way before either is answered. If the filter
// were kept only in the shared static list, the second call would overwrite the first one's and
// Menu.txt would be stored in English.
TEST_F(TextTableTest, ATableAnsweredLaterKeepsItsOwnFilter)
{
    mFiles.setDeferred(true);
    mFiles.setFile("/Script/Menu.txt", "TEXT_ID\tENGLISH\tFRENCH\nPLAY\tPlay\tJouer\t\n");
    mFiles.setFile("/Script/Extra.txt", "TEXT_ID\tENGLISH\tFRENCH\nQUIT\tQuit\tQuitter\t\n");
    std::vector<Language> french{FRENCH_NTSC};
    std::vector<Language> english{ENGLISH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Menu.txt", french);
    TextManager::loadScriptFromTSV("/Script/Extra.txt", english);
    mFiles.answerPending();

    EXPECT_EQ(TextManager::getString("PLAY", FRENCH_NTSC), "Jouer");
    // English has a table by now, from Extra.txt, but no PLAY row in it, hence "*S*" and not
    // "*L*".
    EXPECT_EQ(TextManager::getString("PLAY", ENGLISH_NTSC), "PLAY*S*");
    EXPECT_EQ(TextManager::getString("QUIT", ENGLISH_NTSC), "Quit");
    EXPECT_EQ(TextManager::getString("QUIT", FRENCH_NTSC), "QUIT*S*");
    // Extra.txt is answered last, so its single language is the one left current.
    EXPECT_EQ(TextManager::mCurrentLanguage, ENGLISH_NTSC);
    EXPECT_TRUE(TextManager::mLanguagesToLoad.empty());
}

// Body rows under the header "TEXT_ID\tENGLISH\tFRENCH".
TEST_F(TextTableTest, CellsRowsAndLineBreaks)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::map<std::string, std::pair<std::string, std::string>> expected; // key -> (English, French)
    };
    // With three columns, a row without its final TAB runs into the next key. In
    // "A\ta\tone\ntwo\nB\tb", the piece between two TABs is "one\ntwo\nB"; its last line break
    // separates the cell "one\ntwo" from the key "B". Losing that split would shift every later
    // row by one cell.
    const Case cases[] = {
        {"a line break inside a cell stays; leading ones go",
         "A\tline one\nline two\t\r\n\nsecond\t\nB\tb\tbb\t\n",
         {{"A", {"line one\nline two", "second"}}, {"B", {"b", "bb"}}}},
        {"a row without its final TAB keeps its last cell and later rows stay in place",
         "A\ta\taa\r\nB\tb\tbb\t\r\nC\tc\tcc\t\r\n",
         {{"A", {"a", "aa"}}, {"B", {"b", "bb"}}, {"C", {"c", "cc"}}}},
        {"the last row without its final TAB keeps its last cell",
         "A\ta\taa\t\nB\tb\tbb\r\n",
         {{"A", {"a", "aa"}}, {"B", {"b", "bb"}}}},
        {"a multi-line last cell without its final TAB",
         "A\ta\tone\ntwo\nB\tb\tbb\t\n",
         {{"A", {"a", "one\ntwo"}}, {"B", {"b", "bb"}}}},
        {"an empty cell after a row without its final TAB",
         "A\ta\taa\nB\t\tbb\t\n",
         {{"A", {"a", "aa"}}, {"B", {"", "bb"}}}},
        {"no line end at all after the last TAB", "A\ta\taa\t", {{"A", {"a", "aa"}}}},
        {"UTF-8 text is kept byte for byte",
         "A\t\xE3\x81\x82\t\xC3\xA9t\xC3\xA9\t\n",
         {{"A", {"\xE3\x81\x82", "\xC3\xA9t\xC3\xA9"}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Parsing adds to what is already loaded, so rows from the previous case would show up in
        // this one.
        reset();
        const std::string table = "TEXT_ID\tENGLISH\tFRENCH\r\n" + c.body;
        ASSERT_TRUE(TextManager::parseScriptTable(table.data(), table.size()));
        std::map<std::string, std::pair<std::string, std::string>> got;
        // Joins the two language dictionaries by key, so a key or text that slipped into the wrong
        // row or column shows up as a difference from the expected pairs.
        for (const auto& entry : TextManager::mDictionary[ENGLISH_NTSC])
        {
            got[entry.first].first = entry.second;
        }
        for (const auto& entry : TextManager::mDictionary[FRENCH_NTSC])
        {
            got[entry.first].second = entry.second;
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(TextTableTest, BadOrMissingTablesLoadNothing)
{
    // Wrong first header cell, a blank line before the header, no content at all, and a subtitle
    // table given to the text parser.
    const std::string bad[] = {
        "KEY\tENGLISH\nPLAY\tPlay\t\n",
        "\nTEXT_ID\tENGLISH\nPLAY\tPlay\t\n",
        "",
        "SOUND_FILE_REFERENCE\tcharacter_name\tENGLISH\nvo.wav\tBob\tHi\t\n",
    };
    for (const std::string& table : bad)
    {
        // Set on each round to show that a refused table still uses up the filter, so it cannot
        // affect the next load.
        TextManager::mLanguagesToLoad = {ENGLISH_NTSC};
        EXPECT_FALSE(TextManager::parseScriptTable(table.data(), table.size())) << table;
        EXPECT_TRUE(TextManager::mDictionary.empty()) << table;
        EXPECT_TRUE(TextManager::mLanguagesToLoad.empty());
    }
    EXPECT_EQ(TextManager::mCurrentLanguage, ENGLISH_NTSC);

    std::vector<Language> french{FRENCH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Absent.txt", french);
    EXPECT_TRUE(TextManager::mDictionary.empty());
    // The filter names French alone, but a load that fails must not switch the current language.
    EXPECT_EQ(TextManager::mCurrentLanguage, ENGLISH_NTSC);
    EXPECT_TRUE(TextManager::mLanguagesToLoad.empty());
    EXPECT_EQ(TextManager::getString("PLAY"), "PLAY*L*");
}

// A fallback language fills every gap of the asked language with its own
// text: no table, no row and an empty cell alike. Where the fallback has no
// text either, the asked language's marker shows.
TEST_F(TextTableTest, TheFallbackLanguageStandsInForMissingTexts)
{
    mFiles.setFile("/Script/Text.txt", "TEXT_ID\tENGLISH\tFRENCH\tGERMAN\n"
                                       "PLAY\tPlay\tJouer\t\t\n"
                                       "QUIT\tQuit\t\tBeenden\t\n"
                                       "EMPTY\t\t\t\t\n");
    mFiles.setFile("/Script/French.txt", "TEXT_ID\tFRENCH\nONLY_FR\tSeulement\t\n");
    // German is left out of the filter although the file has the column, which gives a language
    // that is in the table but was not loaded.
    std::vector<Language> wanted{FRENCH_NTSC, ENGLISH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Text.txt", wanted);
    TextManager::loadScriptFromTSV("/Script/French.txt", wanted);

    struct Case
    {
        std::string key;
        Language language;
        Language fallback;
        std::string expected;
    };
    // The asked language's own text comes first, then the fallback's text, and last what the asked
    // language gives without a fallback. So MISSING in Italian ends as "*L*", because Italian has
    // no table, although English would have said "*S*".
    const Case cases[] = {
        {"PLAY", FRENCH_NTSC, ENGLISH_NTSC, "Jouer"},
        {"QUIT", FRENCH_NTSC, ENGLISH_NTSC, "Quit"},         // an empty cell
        {"QUIT", GERMAN, ENGLISH_NTSC, "Quit"},              // a column the filter left out
        {"PLAY", ITALIAN, ENGLISH_NTSC, "Play"},             // a language the table lacks
        {"ONLY_FR", FRENCH_NTSC, ENGLISH_NTSC, "Seulement"}, // a row only the asked language has
        {"ONLY_FR", ENGLISH_NTSC, FRENCH_NTSC, "Seulement"},
        {"EMPTY", FRENCH_NTSC, ENGLISH_NTSC, ""},             // empty in both: the asked cell
        {"MISSING", FRENCH_NTSC, ENGLISH_NTSC, "MISSING*S*"}, // nowhere: the asked language's marker
        {"MISSING", ITALIAN, ENGLISH_NTSC, "MISSING*L*"},
        {"", ITALIAN, ENGLISH_NTSC, ""},
        // Without a fallback the gaps show as before.
        {"QUIT", FRENCH_NTSC, UNKNOWN_LANGUAGE, ""},
        {"PLAY", ITALIAN, UNKNOWN_LANGUAGE, "PLAY*L*"},
        {"ONLY_FR", ENGLISH_NTSC, UNKNOWN_LANGUAGE, "ONLY_FR*S*"},
    };
    for (const Case& c : cases)
    {
        // Changed after loading, which works because the fallback is looked at on each lookup and
        // not when the tables are stored.
        TextManager::mFallbackLanguage = c.fallback;
        EXPECT_EQ(TextManager::getString(c.key, c.language), c.expected)
            << c.key << " in " << c.language << " falling back on " << c.fallback;
    }

    // The current language's lookup falls back alike.
    TextManager::mFallbackLanguage = ENGLISH_NTSC;
    // Makes the one-argument lookup ask for French, where QUIT is an empty cell, so the English
    // text has to come through.
    TextManager::mCurrentLanguage = FRENCH_NTSC;
    EXPECT_EQ(TextManager::getString("QUIT"), "Quit");
}

// The languages the tables carry are their columns, whatever a load kept.
TEST_F(TextTableTest, TheTablesLanguagesAreTheirColumns)
{
    mFiles.setFile("/Script/Text.txt", "TEXT_ID\tENGLISH\tFRENCH\tKlingon\nPLAY\tPlay\tJouer\tQapla\t\n");
    mFiles.setFile("/Script/More.txt", "TEXT_ID\tGerman\nPLAY\tSpielen\t\n");
    std::vector<Language> english{ENGLISH_NTSC};
    TextManager::loadScriptFromTSV("/Script/Text.txt", english);
    // The filter kept only English texts, yet all columns are counted; Klingon is entered as
    // UNKNOWN_LANGUAGE.
    EXPECT_EQ(TextManager::mTableLanguages, (std::set<Language>{ENGLISH_NTSC, FRENCH_NTSC, UNKNOWN_LANGUAGE}));
    TextManager::loadScriptFromTSV("/Script/More.txt", english);
    // Languages add up over loads. More.txt has no English column, so this load stores no wanted
    // text but still adds German.
    EXPECT_EQ(TextManager::mTableLanguages, (std::set<Language>{ENGLISH_NTSC, FRENCH_NTSC, GERMAN, UNKNOWN_LANGUAGE}));

    // A table that is not a text table adds nothing.
    const std::string subtitles = "SOUND_FILE_REFERENCE\tcharacter_name\tITALIAN\n";
    // The first header cell is checked before the columns are recorded, so ITALIAN is not added.
    EXPECT_FALSE(TextManager::parseScriptTable(subtitles.data(), subtitles.size()));
    EXPECT_EQ(TextManager::mTableLanguages.count(ITALIAN), 0u);
}

} // namespace
