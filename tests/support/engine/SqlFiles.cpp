/*
 * Runs SQL on database files, opening and closing a connection within each call so that nothing
 * stays open between them. Writing reports failure by exception, whereas the query helpers return
 * an empty or default result.
 */
#include "support/engine/SqlFiles.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace Kestovar::Testing
{

void runSql(const std::string& path, const std::string& sql)
{
    // SQLite creates a missing file but not its folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        // A failed open can still hand back a connection that must be closed; closing null does
        // nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the text, and thrown only once the connection is closed.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("SQL failed on " + path + ": " + message);
}

std::vector<std::string> queryRows(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Read-only mode keeps a query from creating a missing file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in the text is prepared and run.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
            {
                const unsigned char* text = sqlite3_column_text(statement, i);
                // The separator goes before each column but the first: 1, NULL and 'a' give
                // "1|NULL|a".
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::string storedVersion(const std::string& path)
{
    const std::vector<std::string> rows = queryRows(path, "SELECT Value FROM Settings WHERE Name='DatabaseVersion'");
    return rows.empty() ? std::string() : rows.front();
}

long long playerDataRow(const std::string& path, const std::string& eventName)
{
    const std::vector<std::string> rows =
        queryRows(path, "SELECT EventValue FROM PlayerData WHERE EventName='" + eventName + "'");
    // A stored NULL counts as no row; text that does not begin with a number makes stoll throw.
    return rows.empty() || rows.front() == "NULL" ? -1 : std::stoll(rows.front());
}

} // namespace Kestovar::Testing
