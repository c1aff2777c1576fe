/*
 * Runs a stored SQL text as a single reading statement and hands back column 0 of its first row.
 * firstInt and firstText pass a column reader to firstRow, which gets the connection, has prepare
 * check the text, steps once and finalizes. The authorizer is on the connection only while the
 * text is compiled.
 */
#include "GameKit/StoredQuery.h"

#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"

#include <sqlite3.h>

namespace GameKit::StoredQuery
{

using Kestovar::Logger;

namespace
{

// Reading only: selecting, reading columns and calling functions.
int readOnly(void*, int action, const char*, const char*, const char*, const char*)
{
    // SQLite asks this for each action while compiling; one denial makes the whole prepare fail.
    // SQLITE_RECURSIVE covers recursive common table expressions.
    switch (action)
    {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE: return SQLITE_OK;
        default: return SQLITE_DENY;
    }
}

// Whether only blanks and comments follow the first statement.
bool nothingFollows(sqlite3* db, const char* tail)
{
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    // Blank or comment text compiles to SQLITE_OK with a null statement. A second statement gives
    // a non-null one or an error, and both count as something following.
    const bool empty = rc == SQLITE_OK && next == nullptr;
    sqlite3_finalize(next);
    return empty;
}

// Prepares the statement under the read-only authorizer; null when refused.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_set_authorizer(db, readOnly, nullptr);
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement, &tail);
    const bool single = rc == SQLITE_OK && statement && nothingFollows(db, tail);
    // Removed on success and failure alike, or later statements on this shared connection would be
    // denied their writes.
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (!single || !sqlite3_stmt_readonly(statement))
    {
        Logger::printf("GameKit", Logger::Error, "Stored statement refused in %s: %s\n",
                       Kestovar::DatabaseManager::fileOf(db).c_str(),
                       rc != SQLITE_OK ? sqlite3_errmsg(db) : "not a single read-only statement");
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

} // namespace

namespace
{

// Runs the statement and hands its first row to `read`; false when refused
// or without a row (logged once, here).
template <class Read>
bool firstRow(int databaseKey, const std::string& sql, Read read)
{
    sqlite3* db = Kestovar::DatabaseManager::getConnection(databaseKey);
    if (!db)
    {
        return false;
    }
    sqlite3_stmt* statement = prepare(db, sql);
    if (!statement)
    {
        return false;
    }
    // An error while stepping counts as no row too.
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    if (found)
    {
        // Must run before sqlite3_finalize, which ends the life of the column data.
        read(statement);
    }
    else
    {
        Logger::printf("GameKit", Logger::Warn, "Stored statement gave no row: %s\n", sql.c_str());
    }
    sqlite3_finalize(statement);
    return found;
}

} // namespace

// A NULL column gives 0 and still returns true.
bool firstInt(int databaseKey, const std::string& sql, int& value)
{
    return firstRow(databaseKey, sql, [&value](sqlite3_stmt* statement) { value = sqlite3_column_int(statement, 0); });
}

// A NULL column gives an empty string and still returns true. The text is copied into value while
// the statement is alive.
bool firstText(int databaseKey, const std::string& sql, std::string& value)
{
    return firstRow(databaseKey, sql, [&value](sqlite3_stmt* statement) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    });
}

} // namespace GameKit::StoredQuery
