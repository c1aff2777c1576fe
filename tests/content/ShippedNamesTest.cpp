// One name for each pack, level and storyline of both games, in every
// language the text table carries. A pack is named by the text table's row
// for its identifier (the collectibles gallery's heading) and by the row its
// display key names (the pack select's tile): the two read the same. A level
// file is named by one levels-table row, whose name key has a text. A level's
// card label (its pack and level numbers, the storyline's letter in front) is
// its own: two storylines never share one, so a level of the mystery
// storyline does not read as First Drops' "Level 1-1".

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"

#include "Database/DatabaseManager.h"
#include "Text/TextManager.h"

#include "support/engine/QuietLogs.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Kestovar::Language;
using Kestovar::TextManager;

const Language kNameLanguages[] = {Kestovar::ENGLISH_NTSC, Kestovar::FRENCH_NTSC, Kestovar::ITALIAN, Kestovar::GERMAN,
                                   Kestovar::SPANISH_NTSC};

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every row of a query on a database file, each column as text ("" for
// NULL).
std::vector<std::vector<std::string>> queryRows(const std::string& file, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        {
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                {
                    const unsigned char* text = sqlite3_column_text(statement, i);
                    row.push_back(text ? reinterpret_cast<const char*>(text) : "");
                }
                rows.push_back(row);
            }
        }
        else
        {
            ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// The text of a key in a language; "" when the table has none (no row, or
// an empty cell).
std::string textOf(const std::string& key, Language language)
{
    const auto table = TextManager::mDictionary.find(language);
    if (table == TextManager::mDictionary.end())
        return "";
    const auto entry = table->second.find(key);
    return entry == table->second.end() ? "" : entry->second;
}

// A name as a table gives it: the texts of its keys, shown one after the
// other (a sibling pack's title, then its subtitle); "" when one has none.
struct Name
{
    std::vector<std::string> keys;
    std::string where;

    std::string text(Language language) const
    {
        std::string shown;
        for (const std::string& key : keys)
        {
            const std::string part = textOf(key, language);
            if (part.empty())
                return "";
            shown += (shown.empty() ? "" : ": ") + part;
        }
        return shown;
    }
};

// A thing shown to the player (a pack, a level) and the names the tables
// give it.
struct Named
{
    std::string what;
    std::vector<Name> names;
};

// What is wrong with the names: a thing no table names with a text, names of
// one thing that read differently in a language, and, when `unique`, two
// things sharing a name.
std::vector<std::string> nameProblems(const std::vector<Named>& things, bool unique)
{
    std::vector<std::string> problems;
    for (Language language : kNameLanguages)
    {
        const std::string in = " in " + TextManager::languageToString(language);
        std::map<std::string, std::string> shownBy;
        for (const Named& thing : things)
        {
            std::string shown;
            for (const Name& name : thing.names)
            {
                const std::string text = name.text(language);
                if (text.empty())
                    continue;
                if (!shown.empty() && text != shown)
                    problems.push_back(thing.what + " is \"" + shown + "\" and \"" + text + "\" (" + name.where + ")" +
                                       in);
                if (shown.empty())
                    shown = text;
            }
            if (shown.empty())
            {
                problems.push_back(thing.what + " has no name" + in);
                continue;
            }
            const auto [other, fresh] = shownBy.emplace(shown, thing.what);
            if (unique && !fresh)
                problems.push_back(thing.what + " and " + other->second + " are both \"" + shown + "\"" + in);
        }
    }
    return problems;
}

// The main game's packs: the identifier's row (when the table has one) and
// the display key's.
std::vector<Named> ondrelPacks(const std::string& database)
{
    std::vector<Named> packs;
    for (const auto& row : queryRows(database, "SELECT PackName, IFNULL(DisplayPackName, '') FROM LevelPackInfo"))
    {
        Named pack{"pack " + row[0], {}};
        if (!textOf(row[0], Kestovar::ENGLISH_NTSC).empty())
            pack.names.push_back({{row[0]}, "the text of its identifier"});
        if (!row[1].empty())
            pack.names.push_back({{row[1]}, "its DisplayPackName"});
        packs.push_back(pack);
    }
    return packs;
}

// The sibling's packs: the title and subtitle keys, shown together.
std::vector<Named> zorritPacks(const std::string& database)
{
    std::vector<Named> packs;
    for (const auto& row : queryRows(database, "SELECT PackName, TitleText, SubtitleText FROM LevelPackInfo"))
        packs.push_back({"sibling pack " + row[0], {{{row[1], row[2]}, "its TitleText and SubtitleText"}}});
    return packs;
}

// The level files of a levels table, each with the name keys of its rows.
std::vector<Named> levels(const std::string& database, const std::string& game)
{
    std::map<std::string, std::set<std::string>> names;
    for (const auto& row : queryRows(database, "SELECT Filename, Name FROM LevelInfo"))
        names[row[0]].insert(row[1]);
    std::vector<Named> files;
    for (const auto& [file, keys] : names)
    {
        Named level{game + " level " + file, {}};
        for (const std::string& key : keys)
            level.names.push_back({{key}, "a LevelInfo row's Name"});
        files.push_back(level);
    }
    return files;
}

class ShippedNamesTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        loadTable(fileText(fs::path(ONDREL_SOURCE_DIR) / "content" / "Script" / "Ondrel.txt"));
    }
    void TearDown() override
    {
        TextManager::mDictionary.clear();
        TextManager::mTableLanguages.clear();
        TextManager::mCurrentLanguage = Kestovar::ENGLISH_NTSC;
        QuietLogs::TearDown();
    }
    static void loadTable(const std::string& table)
    {
        TextManager::mDictionary.clear();
        TextManager::mTableLanguages.clear();
        ASSERT_TRUE(TextManager::parseScriptTable(table.data(), table.size()));
    }
};

// A small table and levels table where one pack has two names, two packs
// share one, a level file has two rows of different names and a level has
// no text: each is found.
TEST_F(ShippedNamesTest, TheChecksFindEveryKindOfSecondName)
{
    loadTable("TEXT_ID\tENGLISH\tFRENCH\tITALIAN\tGERMAN\tSPANISH\n"
              "LP_A\tHills\tCollines\tColline\tHügel\tColinas\n"
              "PACK_A_NAME\tValleys\tCollines\tColline\tHügel\tColinas\n"
              "LP_B\tCaves\tGrottes\tGrotte\tHöhlen\tCuevas\n"
              "PACK_B_NAME\tCaves\tGrottes\tGrotte\tHöhlen\tCuevas\n"
              "PACK_C_NAME\tCaves\tGrottes\tGrotte\tHöhlen\tCuevas\n"
              "LN_ONE\tOne\tUn\tUno\tEins\tUno\n"
              "LN_TWO\tTwo\tDeux\tDue\tZwei\tDos\n");
    Kestovar::Testing::TempDatabase db(
        "CREATE TABLE LevelPackInfo (PackName TEXT, DisplayPackName TEXT);"
        "CREATE TABLE LevelInfo (Filename TEXT, Name TEXT);"
        "INSERT INTO LevelPackInfo VALUES ('LP_A', 'PACK_A_NAME'), ('LP_B', 'PACK_B_NAME'), ('LP_C', 'PACK_C_NAME');"
        "INSERT INTO LevelInfo VALUES ('/Levels/a', 'LN_ONE'), ('/Levels/a', 'LN_TWO'), ('/Levels/b', 'LN_NONE');");

    const std::vector<std::string> packs = nameProblems(ondrelPacks(db.path()), true);
    ASSERT_EQ(packs.size(), 6u) << ::testing::PrintToString(packs);
    EXPECT_EQ(packs[0], "pack LP_A is \"Hills\" and \"Valleys\" (its DisplayPackName) in ENGLISH_NTSC");
    EXPECT_EQ(packs[1], "pack LP_C and pack LP_B are both \"Caves\" in ENGLISH_NTSC");

    const std::vector<std::string> files = nameProblems(levels(db.path(), "the"), false);
    ASSERT_EQ(files.size(), 10u) << ::testing::PrintToString(files);
    EXPECT_EQ(files[0], "the level /Levels/a is \"One\" and \"Two\" (a LevelInfo row's Name) in ENGLISH_NTSC");
    EXPECT_EQ(files[1], "the level /Levels/b has no name in ENGLISH_NTSC");
}

TEST_F(ShippedNamesTest, EveryPackAndLevelOfBothGamesHasOneNameInEveryLanguage)
{
    // Packs are told apart by their names; levels may share one (the mystery
    // storyline replays levels of the first under their names).
    const struct
    {
        std::vector<Named> things;
        bool unique;
    } tables[] = {
        {ondrelPacks(ONDREL_PLAYER_DATABASE), true},
        {levels(ONDREL_PLAYER_DATABASE, "the main game's"), false},
        {zorritPacks(ZORRIT_PLAYER_DATABASE), true},
        {levels(ZORRIT_PLAYER_DATABASE, "the sibling's"), false},
    };
    for (const auto& table : tables)
    {
        EXPECT_FALSE(table.things.empty());
        for (const std::string& problem : nameProblems(table.things, table.unique))
            ADD_FAILURE() << problem;
    }
}

// The card a level of the main game shows under its title, as the play
// screen makes it from the level's file: no two levels share one, in any
// language, so each storyline names its levels by its own numbering.
TEST_F(ShippedNamesTest, EveryLevelCardOfTheMainGameIsItsOwn)
{
    Kestovar::Testing::TempDatabase copy;
    fs::copy_file(ONDREL_PLAYER_DATABASE, copy.path(), fs::copy_options::overwrite_existing);
    ASSERT_TRUE(Kestovar::DatabaseManager::openDatabase(copy.path(), Ondrel::PlayerDatabase::KEY));
    const auto files = queryRows(ONDREL_PLAYER_DATABASE, "SELECT DISTINCT Filename FROM LevelInfo WHERE ID >= 0");
    ASSERT_FALSE(files.empty());
    for (Language language : kNameLanguages)
    {
        SCOPED_TRACE(TextManager::languageToString(language));
        TextManager::mCurrentLanguage = language;
        std::map<std::string, std::string> cards;
        for (const auto& row : files)
        {
            std::string pack, album, name;
            int packIndex = -1, levelIndex = -1, storyline = 0;
            bool bonus = false, secret = false;
            ASSERT_TRUE(Ondrel::GameSettings::packAndLevelInfoFromLevelFilename(
                row[0], pack, packIndex, album, name, levelIndex, storyline, bonus, secret, {}))
                << row[0];
            const std::string card =
                Ondrel::GameSettings::levelShorthand(packIndex, levelIndex, storyline, bonus, true);
            if (card.empty())
                continue; // a level of no numbered pack shows none
            const auto [other, fresh] = cards.emplace(card, row[0]);
            EXPECT_TRUE(fresh) << row[0] << " and " << other->second << " both show \"" << card << "\"";
        }
        EXPECT_GT(cards.size(), 20u);
    }
    Kestovar::DatabaseManager::closeDatabase(Ondrel::PlayerDatabase::KEY);
}

} // namespace
