// What the build makes for the sibling's own program from the content in the
// repository: its texture archive, its texture settings and its database's
// version steps, checked against their sources.

#include "PlayerDatabases.h"

#include "Database/DatabaseManager.h"
#include "IO/FileManager.h"
#include "IO/ZipArchiveReader.h"
#include "Utilities/Logger.h"

#include "support/host/CommandRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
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

void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("SQL failed on " + path + ": " + message);
}

std::vector<std::string> queryColumn(const std::string& path, const std::string& sql)
{
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        {
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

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

// A player file of version 1 (before the achievements table had the columns
// the achievement list reads) is brought to the shipped version 2 by the
// shipped step, under both programs' rules, whether or not it already has
// the columns, and keeps the player's progress.
TEST(ZorritShippedContentTest, VersionOneFilesReachTheShippedSchemaAndKeepTheirProgress)
{
    const std::string shipped = kBuiltContent + "/Zorrit/Data/zorrit-Lite.db";
    ASSERT_EQ(PlayerDatabases::readVersion(shipped, PlayerDatabases::kSiblingKey), 2);
    const std::vector<std::string> shippedColumns =
        queryColumn(shipped, "SELECT name FROM pragma_table_info('Achievements')");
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
                            "UPDATE Achievements SET PercentComplete = 50 WHERE ID = 'ACH_FIRST_LEVEL';";
        if (!c.hasTheColumns)
            for (const std::string& column : added)
                older += "ALTER TABLE Achievements DROP COLUMN " + column + ";";
        runSql(user, older);

        PlayerDatabases databases(kSourceContent, library.path(), kBuiltContent);
        if (c.siblingRules)
            databases.useSiblingRules();
        databases.updateDatabaseAt(user, shipped, PlayerDatabases::kSiblingKey);

        EXPECT_EQ(queryColumn(user, "SELECT Value FROM Settings WHERE Name = 'DatabaseVersion'"),
                  std::vector<std::string>{"2"});
        EXPECT_EQ(queryColumn(user, "SELECT name FROM pragma_table_info('Achievements')"), shippedColumns);
        EXPECT_EQ(queryColumn(user, "SELECT PercentComplete FROM Achievements WHERE ID = 'ACH_FIRST_LEVEL'"),
                  std::vector<std::string>{"50.0"});
        EXPECT_TRUE(databases.takeFilesSetAside().empty());
    }
    DatabaseManager::closeDatabase(PlayerDatabases::kSiblingKey);
    Logger::mMinimalSeverityToLog = savedSeverity;
}

} // namespace
} // namespace Kestovar::Desktop::Testing
