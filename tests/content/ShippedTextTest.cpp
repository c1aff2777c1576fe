// The English text table against everything that asks it for a text: the
// layouts' "text" attributes, the keys the game's code hands to
// TextManager::getString (found in the sources, plus the ones it passes on
// through helpers), and the text-key columns of the shipped player database.
// A key without a row shows on screen as the key itself with "*S*" after it.

#include "Drawing/LikeLabel.h"
#include "Screens/SelectText.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Kestovar::TextManager;

namespace
{

const fs::path kSource = ONDREL_SOURCE_DIR;
const fs::path kTable = kSource / "content" / "Script" / "Ondrel.txt";
const std::string kHeader = "TEXT_ID\tENGLISH\tFRENCH\tITALIAN\tGERMAN\tSPANISH";
const Kestovar::Language kLanguages[] = {Kestovar::ENGLISH_NTSC, Kestovar::FRENCH_NTSC, Kestovar::ITALIAN,
                                         Kestovar::GERMAN, Kestovar::SPANISH_NTSC};

std::vector<std::string> splitCells(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start))
    {
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.push_back(line.substr(start));
    return cells;
}

// The code points of UTF-8 text; -1 for a byte that starts no sequence.
std::vector<long> codePoints(const std::string& text)
{
    std::vector<long> codes;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size())
        {
            codes.push_back(-1);
            ++i;
            continue;
        }
        long code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
        {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        codes.push_back(code);
        i += length;
    }
    return codes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedTextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string table = readFile(kTable);
        TextManager::mDictionary.clear();
        ASSERT_TRUE(TextManager::parseScriptTable(table.data(), table.size()));
    }
    static void TearDownTestSuite() { TextManager::mDictionary.clear(); }

    static bool hasRow(const std::string& key)
    {
        const auto& english = TextManager::mDictionary[Kestovar::ENGLISH_NTSC];
        const auto entry = english.find(key);
        return entry != english.end() && !entry->second.empty();
    }

    static std::string english(const std::string& key) { return TextManager::getString(key, Kestovar::ENGLISH_NTSC); }

    // Every key of `keys` without an English row, with where it was named.
    static void expectRows(const std::map<std::string, std::string>& keys)
    {
        for (const auto& [key, where] : keys)
        {
            EXPECT_TRUE(hasRow(key)) << "no English text for \"" << key << "\" (named in " << where << ")";
        }
    }
};

// The table's own form: one row per line (key, then a cell for each of the
// header's languages), a key at most once (a later row silently replaces an
// earlier one, which a merge of two branches' rows can bring), no blank key
// and no blank English text. A row with a cell too few would shift every row
// after it; an empty translation shows the English text.
TEST_F(ShippedTextTest, EveryRowHasOneKeyAndACellForEveryLanguage)
{
    std::istringstream lines(readFile(kTable));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(kHeader, line);
    const size_t columns = splitCells(kHeader).size();
    std::set<std::string> seen;
    int number = 1;
    while (std::getline(lines, line))
    {
        ++number;
        const std::vector<std::string> cells = splitCells(line);
        ASSERT_EQ(columns, cells.size()) << "line " << number << " needs a key and " << columns - 1
                                         << " cells (English, French, Italian, German, Spanish): " << line;
        const std::string& key = cells[0];
        EXPECT_FALSE(key.empty()) << "line " << number;
        EXPECT_FALSE(cells[1].empty()) << "line " << number << " (" << key << ") has no English text";
        EXPECT_TRUE(seen.insert(key).second) << "key " << key << " appears twice (again on line " << number << ")";
    }
    EXPECT_GT(seen.size(), 100u);
}

// Every text of the languages drawn with the default fonts has a glyph for
// each of its characters in both of them (a missing one draws as nothing).
TEST_F(ShippedTextTest, TheDefaultFontsHoldEveryCharacterOfTheTexts)
{
    for (const char* font : {"Bleeker-42.fnt", "Bleeker-42-outline.fnt"})
    {
        SCOPED_TRACE(font);
        const std::string description = readFile(kSource / "content" / "Fonts" / font);
        std::set<long> glyphs;
        const std::regex charLine("<char id=\"([0-9]+)\"");
        for (auto it = std::sregex_iterator(description.begin(), description.end(), charLine);
             it != std::sregex_iterator(); ++it)
        {
            glyphs.insert(std::stol((*it)[1]));
        }
        ASSERT_GT(glyphs.size(), 95u);
        for (Kestovar::Language language : kLanguages)
        {
            for (const auto& [key, text] : TextManager::mDictionary[language])
            {
                for (long code : codePoints(text))
                {
                    EXPECT_TRUE(code == '\n' || glyphs.count(code) != 0)
                        << "U+" << std::hex << code << std::dec << " of " << key << " in "
                        << TextManager::languageToString(language);
                }
            }
        }
    }
}

// Every "text" attribute of every layout under content/Data is a key.
// ("textNT" holds a literal text and is not looked up.)
TEST_F(ShippedTextTest, EveryLayoutTextKeyHasARow)
{
    std::map<std::string, std::string> keys;
    int layouts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "content" / "Data"))
    {
        if (entry.path().extension() != ".xml")
            continue;
        xmlDocPtr doc = xmlReadFile(entry.path().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
        ASSERT_NE(nullptr, doc) << entry.path() << " is not XML";
        ++layouts;
        std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
        while (!stack.empty())
        {
            xmlNodePtr node = stack.back();
            stack.pop_back();
            for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
            {
                if (child->type == XML_ELEMENT_NODE)
                    stack.push_back(child);
            }
            if (xmlChar* text = xmlGetProp(node, BAD_CAST "text"))
            {
                const std::string key = reinterpret_cast<const char*>(text);
                xmlFree(text);
                if (!key.empty())
                    keys.emplace(key, fs::relative(entry.path(), kSource).string());
            }
        }
        xmlFreeDoc(doc);
    }
    EXPECT_GT(layouts, 20);
    EXPECT_GT(keys.size(), 30u);
    expectRows(keys);
}

// Every literal key the game's code and shell hand to getString, found in
// their sources, and the keys they hand on through their own helpers (dialogue
// builders, button captions, the star titles), listed here by hand.
TEST_F(ShippedTextTest, EveryKeyTheCodeUsesHasARow)
{
    std::map<std::string, std::string> keys;
    const std::regex call(R"(getString\(\s*"([A-Za-z0-9_]+)\")");
    for (const char* folder : {"src", "platforms/desktop"})
    {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder))
        {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h")
                continue;
            const std::string code = readFile(path);
            for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it)
                keys.emplace((*it)[1].str(), fs::relative(path, kSource).string());
        }
    }
    EXPECT_GT(keys.size(), 40u);

    const struct
    {
        const char* where;
        std::vector<const char*> keys;
    } passedOn[] = {
        {"dialogue buttons", {"YES", "NO", "RATE_LATER", "OK", "SETTINGS"}},
        {"menu dialogues",
         {"ONE_STAR_WIN", "WANNA_PLAY", "RATE_TITLE", "RATE_PROMPT", "VIDEO_POPUP", "WHOOPS", "ERROR_NETWORK",
          "ARE_YOU_SURE_BASIC", "QUIT_APP"}},
        {"reset page dialogues", {"RESET", "GAME_IS_RESET", "ARE_YOU_SURE", "CANNOT_BE_UNDONE"}},
        {"result popup notices", {"ERROR_OCCURED"}},
        {"result popup titles", {"ZERO_STAR_WIN", "ONE_STAR_WIN", "TWO_STAR_WIN", "THREE_STAR_WIN", "TRY_AGAIN"}},
        {"result popup and pause buttons", {"CHALLENGES", "COLLECTION", "LEVELS", "CREDITS", "MAIN_MENU"}},
        {"settings page", {"GFX_1", "GFX_2", "GFX_3", "GFX_4", "GFX_5"}},
        {"level labels", {"BONUS_LEVEL_ABR", "VEXLEY_LEVEL_ABR", "MYSTERY_LEVEL_ABR"}},
        {"the shop's view's pages", {"URL_MERCH", "URL_CALENDAR_GIFT_IOS"}},
    };
    for (const auto& group : passedOn)
    {
        for (const char* key : group.keys)
            keys.emplace(key, group.where);
    }
    expectRows(keys);
}

// The player database names texts by key too: level and pack names, the
// achievements' names and descriptions, challenge descriptions, the hub
// tiles' lines, and each collectible's name ("ITEM_NAME_<id>", food
// "FOOD_NAME_<id>").
TEST_F(ShippedTextTest, EveryKeyOfTheShippedDatabaseHasARow)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(ONDREL_PLAYER_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr));
    const struct
    {
        const char* sql;
        const char* where;
    } queries[] = {
        {"SELECT Name FROM LevelInfo", "LevelInfo.Name"},
        {"SELECT CASE WHEN IFNULL(DisplayPackName, '') = '' THEN PackName ELSE DisplayPackName END "
         "FROM LevelPackInfo",
         "LevelPackInfo.DisplayPackName"},
        {"SELECT ID FROM Achievements UNION SELECT PreEarnedDescription FROM Achievements UNION "
         "SELECT EarnedDescription FROM Achievements UNION SELECT FacebookDescription FROM Achievements",
         "Achievements"},
        {"SELECT Desc FROM VexleyChallengeInfo UNION SELECT Desc FROM MysteryChallengeInfo", "challenge Desc"},
        {"SELECT TextLine1 FROM HubInfo UNION SELECT TextLine2 FROM HubInfo UNION SELECT TextButton FROM HubInfo "
         "UNION SELECT AlertText FROM HubInfo",
         "HubInfo"},
        {"SELECT 'ITEM_NAME_' || ID FROM CollectibleInfo UNION SELECT 'FOOD_NAME_' || ID FROM FoodInfo",
         "CollectibleInfo/FoodInfo"},
    };
    std::map<std::string, std::string> keys;
    for (const auto& query : queries)
    {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, query.sql, -1, &statement, nullptr)) << query.sql;
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            ++rows;
            const unsigned char* text = sqlite3_column_text(statement, 0);
            if (text != nullptr && *text != '\0')
                keys.emplace(reinterpret_cast<const char*>(text), query.where);
        }
        sqlite3_finalize(statement);
        EXPECT_GT(rows, 0) << query.sql;
    }
    sqlite3_close(db);
    expectRows(keys);
}

// Texts the code fills in: each filler gets the text it expects in every
// language, so the value shows and no bare conversion is left over.
TEST_F(ShippedTextTest, FilledTextsTakeTheirValue)
{
    for (Kestovar::Language language : kLanguages)
    {
        SCOPED_TRACE(TextManager::languageToString(language));
        const auto text = [language](const char* key) { return TextManager::getString(key, language); };
        for (const char* key : {"PACK_LOCKED_BODY", "NICE_RAZARUZ_BODY", "VEXLEY_TOO_SOON_BODY", "TRI_DUCK_PACK_SHARE"})
        {
            const std::string filled = Ondrel::SelectText::fillValue(text(key), "4321");
            EXPECT_NE(std::string::npos, filled.find("4321")) << key << ": " << filled;
            EXPECT_EQ(std::string::npos, filled.find('%')) << key << ": " << filled;
        }
        for (const char* key : {"FACEBOOK_PRE_LIKE", "FACEBOOK_POST_LIKE"})
        {
            const std::string filled = Ondrel::LikeLabel::fill(text(key), "12.3K");
            EXPECT_NE(std::string::npos, filled.find("12.3K")) << key << ": " << filled;
            EXPECT_EQ(std::string::npos, filled.find('%')) << key << ": " << filled;
        }
        // 2026-12-24 00:00 UTC: the gift tiles' date.
        const std::string date = Ondrel::SelectText::formatUtcDate(text("DO_NOT_OPEN"), 1798070400);
        EXPECT_NE(std::string::npos, date.find(language == Kestovar::ENGLISH_NTSC ? "December" : "12")) << date;
        EXPECT_NE(std::string::npos, date.find("24")) << date;
        EXPECT_NE(std::string::npos, date.find("2026")) << date;
        EXPECT_EQ(std::string::npos, date.find('%')) << date;
        // The mystery results are filled from an empty list: a '%' would only
        // vanish from the text.
        EXPECT_EQ(std::string::npos, text("MYSTERY_PREVIEW_LEVEL_RESULTS").find('%'));
    }
}

} // namespace
