// What the build makes for the sibling's own program from the content in the
// repository: its texture archive, its texture settings and its database's
// version steps, checked against their sources.

#include "PlayerDatabases.h"

#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "IO/ZipArchiveReader.h"
#include "Utilities/Logger.h"

#include "support/engine/SqlFiles.h"
#include "support/host/CommandRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace Kestovar::Desktop::Testing
{
namespace
{

namespace fs = std::filesystem;

const std::string kSourceContent = KESTOVAR_SOURCE_CONTENT;
const std::string kBuiltContent = KESTOVAR_BUILT_CONTENT;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Kestovar::Testing::queryRows;
using Kestovar::Testing::runSql;

std::vector<std::string> texturesInTheRepository()
{
    std::vector<std::string> names;
    const fs::path folder = fs::path(kSourceContent) / "Zorrit/Textures";
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZorritShippedContentTest, ArchiveHoldsEveryTextureOfTheRepositoryUnderItsContentPathAndIsRemadeAlike)
{
    const std::string archive = kBuiltContent + "/Zorrit/kestex.bin";
    ZipArchiveReader reader(archive);
    ASSERT_TRUE(reader.isOpen()) << archive;

    const std::vector<std::string> textures = texturesInTheRepository();
    ASSERT_FALSE(textures.empty());
    std::vector<std::string> members = reader.getFilenames();
    std::sort(members.begin(), members.end());
    std::vector<std::string> expected;
    for (const std::string& name : textures)
        expected.push_back("Zorrit/Textures/" + name);
    EXPECT_EQ(members, expected);

    for (const std::string& name : textures)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(reader.openFile("Zorrit/Textures/" + name));
        std::string bytes(reader.getCurrentFileSize(), '\0');
        EXPECT_EQ(reader.readCurrentFile(bytes.data()), static_cast<int>(bytes.size()));
        EXPECT_EQ(bytes, readAll(fs::path(kSourceContent) / "Zorrit/Textures" / name));
    }

    // The same files make the same archive, whenever and wherever it is made.
    Kestovar::Testing::TempFolder folder;
    const std::string again = folder.file("kestex.bin");
    const auto made =
        Kestovar::Testing::runCommand(std::string(TEXARCHIVE_PROGRAM) + " archive --out " + again +
                                      " --prefix Zorrit/Textures/ " + kSourceContent + "/Zorrit/Textures 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_TRUE(readAll(again) == readAll(archive));
}

// The sibling loads its textures alike in both programs: its settings are the
// main game's entries for them, and only those.
TEST(ZorritShippedContentTest, TextureSettingsAreTheMainGamesEntriesForTheSiblingsTextures)
{
    const std::regex entry(R"re(<Texture name="[^"]*"[^>]*/>)re");
    auto entries = [&](const std::string& text) {
        std::vector<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
            found.push_back(it->str());
        return found;
    };
    std::vector<std::string> expected;
    for (const std::string& line : entries(readAll(kSourceContent + "/Data/textureSettings.xml")))
        if (line.find("name=\"/Zorrit/") != std::string::npos)
            expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(entries(readAll(kBuiltContent + "/Zorrit/Data/textureSettings.xml")), expected);
}

// The collectibles gallery shows each tab in rows of three and opens a row's
// bonus level once the whole row is found: so every tab holds whole rows,
// every collectible lies in exactly one shipped level (by its BaseName) and
// every one a level holds has its row, each has its pictures and the texts
// its dialogue shows, and a row's bonus level is a shipped bonus level.
TEST(ZorritShippedContentTest, EveryRowOfTheCollectiblesGalleryCanBeCompleted)
{
    const std::string shipped = kBuiltContent + "/Zorrit/Data/zorrit-Lite.db";
    std::map<std::string, int> placed;
    const std::regex collectibleId(R"re(<Property name="CollectibleID" value="([^"]*)"/>)re");
    const std::vector<std::string> levels = queryRows(shipped, "SELECT DISTINCT Filename FROM LevelInfo");
    ASSERT_FALSE(levels.empty());
    for (const std::string& level : levels)
    {
        const std::string objects = readAll(kSourceContent + level + ".xml");
        for (std::sregex_iterator it(objects.begin(), objects.end(), collectibleId), end; it != end; ++it)
            ++placed[(*it)[1].str()];
    }
    const std::string texts = readAll(kSourceContent + "/Script/Ondrel.txt");
    auto hasText = [&](const std::string& key) {
        return texts.rfind(key + "\t", 0) == 0 || texts.find("\n" + key + "\t") != std::string::npos;
    };

    // Table order, as the gallery reads it.
    const std::vector<std::string> rows =
        queryRows(shipped, "SELECT Type, BaseName, IconTexture, FullTexture, LevelFile FROM CollectibleInfo");
    ASSERT_FALSE(rows.empty());
    std::map<int, int> perTab;
    std::map<std::pair<int, int>, std::vector<std::string>> bonusLevels; // (tab, row) -> its level files
    for (const std::string& row : rows)
    {
        SCOPED_TRACE(row);
        std::vector<std::string> cells;
        std::stringstream split(row);
        for (std::string cell; std::getline(split, cell, '|');)
            cells.push_back(cell);
        cells.resize(5);
        const int tab = std::stoi(cells[0]);
        const std::string& baseName = cells[1];
        ASSERT_TRUE(tab == 0 || tab == 1);
        EXPECT_EQ(placed[baseName], 1) << "levels that hold " << baseName;
        for (const std::string& picture : {cells[2], cells[3]})
            EXPECT_TRUE(fs::is_regular_file(kSourceContent + "/Zorrit/Textures/" + picture)) << picture;
        EXPECT_TRUE(hasText("NAME_" + baseName));
        EXPECT_TRUE(hasText((tab == 0 ? "PERSONALITY_" : "PURPOSE_") + baseName));
        std::vector<std::string>& files = bonusLevels[{tab, perTab[tab]++ / 3}];
        if (!cells[4].empty())
            files.push_back(cells[4]);
    }
    for (const auto& entry : placed)
    {
        const std::string field = "|" + entry.first + "|";
        const bool listed = std::any_of(rows.begin(), rows.end(),
                                        [&](const std::string& row) { return row.find(field) != std::string::npos; });
        EXPECT_TRUE(listed) << entry.first << " lies in a level but has no row";
    }
    for (const auto& [tab, count] : perTab)
        EXPECT_EQ(count % 3, 0) << "tab " << tab << " holds " << count << " collectibles";
    const std::vector<std::string> bonus = queryRows(shipped, "SELECT Filename FROM LevelInfo WHERE IsBonus = 1");
    for (const auto& [row, files] : bonusLevels)
    {
        SCOPED_TRACE("tab " + std::to_string(row.first) + ", row " + std::to_string(row.second));
        EXPECT_LE(files.size(), 1u);
        for (const std::string& file : files)
            EXPECT_NE(std::find(bonus.begin(), bonus.end(), file), bonus.end()) << file;
    }
}

// A player file of version 1 (before the achievements table had the columns
// the achievement list reads, and before the downloads' two rows) is brought
// to the shipped version 3 by the shipped steps, under both programs' rules,
// whether or not it already has the columns, and keeps the player's progress.
TEST(ZorritShippedContentTest, OlderFilesReachTheShippedSchemaAndRowsAndKeepTheirProgress)
{
    const std::string shipped = kBuiltContent + "/Zorrit/Data/zorrit-Lite.db";
    ASSERT_EQ(PlayerDatabases::readVersion(shipped, PlayerDatabases::kSiblingKey), 4);
    const std::vector<std::string> shippedColumns =
        queryRows(shipped, "SELECT name FROM pragma_table_info('Achievements')");
    const std::vector<std::string> added = {
        "Hidden", "PreEarnedDescription", "EarnedDescription", "FacebookDescription", "GameCenterID", "Image",
        "Points", "SortingGroup"};

    const int savedSeverity = Logger::mMinimalSeverityToLog;
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(kSourceContent, 1);
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(kBuiltContent, 2);
    struct Case
    {
        bool siblingRules;
        bool hasTheColumns;
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}})
    {
        SCOPED_TRACE(std::string(c.siblingRules ? "sibling program" : "main game") +
                     (c.hasTheColumns ? ", columns there" : ", columns missing"));
        Kestovar::Testing::TempFolder library;
        const std::string user = library.file("zorrit-Lite.db");
        fs::copy_file(shipped, user);
        std::string older = "UPDATE Settings SET Value = 1 WHERE Name = 'DatabaseVersion';"
                            "UPDATE Achievements SET PercentComplete = 50 WHERE ID = 'ACH_FIRST_LEVEL';"
                            "DELETE FROM PlayerData WHERE EventName IN ('DateOfNextOrvexCheck', "
                            "'OrvexDownloadWasInterrupted');"
                            // What version 3 shipped: pictures without their
                            // extension, achievements without descriptions.
                            "UPDATE LevelPackInfo SET MainTexture = 'pack_intro' WHERE PackName = 'LP_QJX_AMORINE';"
                            "UPDATE Achievements SET PreEarnedDescription = '' WHERE ID = 'ACH_ONE_BONUS';";
        if (!c.hasTheColumns)
            for (const std::string& column : added)
                older += "ALTER TABLE Achievements DROP COLUMN " + column + ";";
        runSql(user, older);

        PlayerDatabases databases(kSourceContent, library.path(), kBuiltContent);
        if (c.siblingRules)
            databases.useSiblingRules();
        databases.updateDatabaseAt(user, shipped, PlayerDatabases::kSiblingKey);
        // The main game's shell takes one step a start.
        if (!c.siblingRules)
            for (int start = 0; start < 2; ++start)
                databases.updateDatabaseAt(user, shipped, PlayerDatabases::kSiblingKey);

        EXPECT_EQ(queryRows(user, "SELECT Value FROM Settings WHERE Name = 'DatabaseVersion'"),
                  std::vector<std::string>{"4"});
        EXPECT_EQ(queryRows(user, "SELECT MainTexture FROM LevelPackInfo WHERE PackName = 'LP_QJX_AMORINE'"),
                  std::vector<std::string>{"pack_intro.png"});
        EXPECT_EQ(queryRows(user, "SELECT PreEarnedDescription FROM Achievements WHERE ID = 'ACH_ONE_BONUS'"),
                  std::vector<std::string>{"ACH_ONE_BONUS_PRE"});
        EXPECT_EQ(queryRows(user, "SELECT EventName || '=' || EventValue FROM PlayerData WHERE EventName IN "
                                  "('DateOfNextOrvexCheck', 'OrvexDownloadWasInterrupted') ORDER BY EventName"),
                  (std::vector<std::string>{"DateOfNextOrvexCheck=0", "OrvexDownloadWasInterrupted=0"}));
        EXPECT_EQ(queryRows(user, "SELECT name FROM pragma_table_info('Achievements')"), shippedColumns);
        EXPECT_EQ(queryRows(user, "SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_FIRST_LEVEL'"),
                  std::vector<std::string>{"50.0"});
        EXPECT_TRUE(databases.takeFilesSetAside().empty());
    }
    DatabaseManager::closeDatabase(PlayerDatabases::kSiblingKey);
    Logger::mMinimalSeverityToLog = savedSeverity;
}

} // namespace
} // namespace Kestovar::Desktop::Testing
