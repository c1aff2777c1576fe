/*
 * Keeps open SQLite connections in one shared map under integer keys and runs single statements
 * against them. openDatabase fills a slot, getConnection looks it up, and closeDatabase empties
 * it, so a key has to be open before queryDatabase can succeed under it. Writes go from the update
 * and delete helpers through a construct function, which assembles the SQL text, into
 * queryDatabase, while reads go through DatabaseIterator. The helpers that derive a new column
 * value from the stored one read it first and then issue an update.
 */
#include "Database/DatabaseManager.h"

#include <sqlite3.h>

#include "Database/DatabaseIterator.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

// The map owns the handles. What getConnection hands out is borrowed and goes stale once its key
// is closed or reopened.
std::map<int, sqlite3*> DatabaseManager::databaseMap;

namespace
{

// A file that is not an SQLite database still opens; the first read of the
// schema tells.
bool looksLikeDatabase(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    // count(*) yields one row even for an empty schema, so SQLITE_ROW means the file could be
    // read; a foreign file gives an error from prepare or step instead.
    return rc == SQLITE_ROW;
}

} // namespace

// Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. The map is
// touched only after both checks have passed, so a failed open leaves the connection already
// stored under the key in place.
bool DatabaseManager::openDatabase(const std::string& path, int key)
{
    Logger::printf("Kestovar", Logger::Debug, "opening database: %s\n", path.c_str());
    sqlite3* db = nullptr;
    // Changes are written into the file in place: a link in its place is
    // refused rather than followed to a file elsewhere.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK || !looksLikeDatabase(db))
    {
        // The message text belongs to the connection, so it is logged before the close. SQLite can
        // hand back a handle even when opening fails, which is why this path closes it too; on
        // null the close does nothing.
        Logger::printf("ZQJ", Logger::Fatal, "Can't open database: %s %s\n",
                       db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), path.c_str());
        sqlite3_close_v2(db);
        return false;
    }

    // Reopening a key replaces its connection; the old one is closed (once
    // its last open statement is finalized, when an iterator still holds one).
    std::map<int, sqlite3*>::iterator it = databaseMap.find(key);
    if (it != databaseMap.end())
    {
        sqlite3_close_v2(it->second);
        it->second = db;
    }
    else
    {
        databaseMap[key] = db;
    }
    Logger::printf("Kestovar", Logger::Debug, "SQLite Library version: %s  libversion no: %d\n", sqlite3_libversion(),
                   sqlite3_libversion_number());
    return true;
}

void DatabaseManager::closeDatabase(int key)
{
    std::map<int, sqlite3*>::iterator it = databaseMap.find(key);
    if (it == databaseMap.end())
    {
        return;
    }
    sqlite3_close_v2(it->second);
    databaseMap.erase(it);
}

std::string DatabaseManager::fileOf(sqlite3* db)
{
    if (!db)
    {
        return "(no database)";
    }
    const char* file = sqlite3_db_filename(db, "main");
    return file && *file ? file : "(memory)";
}

sqlite3* DatabaseManager::getConnection(int key)
{
    std::map<int, sqlite3*>::const_iterator it = databaseMap.find(key);
    return it == databaseMap.end() ? nullptr : it->second;
}

// Meant for statements that return no rows: the single step must end in SQLITE_DONE. A SELECT that
// finds a row stops at SQLITE_ROW and is reported as a failure. An UPDATE or DELETE that matches
// nothing still returns true.
bool DatabaseManager::queryDatabase(int key, const std::string& sql, const SQLParams& params)
{
    sqlite3* db = getConnection(key);
    if (!db)
    {
        return false;
    }
    sqlite3_stmt* statement = DatabaseIterator::queryDatabase(key, sql, params);
    if (!statement)
    {
        return false;
    }
    const int rc = sqlite3_step(statement);
    Logger::printf("Kestovar", Logger::Debug, "result [%d]\n", rc);
    if (rc == SQLITE_DONE)
    {
        Logger::printf("Kestovar", Logger::Debug, "SUCCESS!\n");
        sqlite3_finalize(statement);
        return true;
    }
    sqlite3_finalize(statement);
    Logger::printf("Kestovar", Logger::Error, "Database error in %s: %s\n", fileOf(db).c_str(),
                   rc == SQLITE_ROW ? "statement returned rows" : sqlite3_errmsg(db));
    return false;
}

// The pieces are joined as given, and values travel apart from the text as placeholders: columns
// "a", table "t", where "b=?" and an empty orderBy give "SELECT a FROM t WHERE b=?".
std::string DatabaseManager::constructQuery(const std::string& columns, const std::string& table,
                                            const std::string& where, const std::string& orderBy)
{
    std::string sql = "SELECT " + columns + " FROM " + table;
    if (!where.empty())
    {
        sql += " WHERE " + where;
    }
    if (!orderBy.empty())
    {
        sql += " ORDER BY " + orderBy;
    }
    return sql;
}

std::string DatabaseManager::constructUpdateQuery(const std::string& table, const std::string& set,
                                                  const std::string& where)
{
    std::string sql = "UPDATE " + table + " SET " + set;
    if (!where.empty())
    {
        sql += " WHERE " + where;
    }
    return sql;
}

// An empty where leaves the clause out, so the statement then removes all rows of the table.
std::string DatabaseManager::constructDeleteQuery(const std::string& table, const std::string& where)
{
    std::string sql = "DELETE FROM " + table;
    if (!where.empty())
    {
        sql += " WHERE " + where;
    }
    return sql;
}

bool DatabaseManager::updateEntry(int key, const std::string& table, const std::string& set, const std::string& where,
                                  const SQLParams& params)
{
    return queryDatabase(key, constructUpdateQuery(table, set, where), params);
}

bool DatabaseManager::deleteEntry(int key, const std::string& table, const std::string& where, const SQLParams& params)
{
    return queryDatabase(key, constructDeleteQuery(table, where), params);
}

// Leaves value untouched and returns false when no row comes back. If several rows match, the
// callers compute from the first one, and their update writes that result to all the matching
// rows.
bool DatabaseManager::_readFirstInt(int key, const std::string& table, const std::string& column,
                                    const std::string& where, const SQLParams& whereParams, int& value)
{
    DatabaseIterator it(key, column, table, where, whereParams);
    if (!it.next())
    {
        return false;
    }
    value = it.getIntAtIndex(0);
    return true;
}

bool DatabaseManager::_updateColumn(int key, const std::string& table, const std::string& column, long long value,
                                    const std::string& where, const SQLParams& whereParams)
{
    SQLParams params;
    params.reserve(whereParams.size() + 1);
    // Placeholders are filled in the order they stand in the text, and SET comes before WHERE.
    // Value 5 with where "id=?" and {7} becomes "SET c=? WHERE id=?" with {5, 7}.
    params.push_back(SQLValue(value));
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    return updateEntry(key, table, column + "=?", where, params);
}

// A stored -1 is left as it is and gives false, just like a missing row. The sum is formed in 64
// bits, so 2147483647 goes to 2147483648 without overflowing an int.
bool DatabaseManager::incrementValue(int key, const std::string& table, const std::string& column,
                                     const std::string& where, const SQLParams& whereParams)
{
    int value = 0;
    if (!_readFirstInt(key, table, column, where, whereParams, value) || value == -1)
    {
        return false;
    }
    return _updateColumn(key, table, column, static_cast<long long>(value) + 1, where, whereParams);
}

bool DatabaseManager::updateEntryViaAddition(int key, const std::string& table, const std::string& column,
                                             const int& amount, const std::string& where, const SQLParams& whereParams)
{
    int value = 0;
    if (!_readFirstInt(key, table, column, where, whereParams, value))
    {
        return false;
    }
    return _updateColumn(key, table, column, static_cast<long long>(value) + amount, where, whereParams);
}

// False can also mean that nothing had to change: with 8 stored, a value of 5 is not written,
// while with 3 stored it is.
bool DatabaseManager::updateEntryWithLargestValue(int key, const std::string& table, const std::string& column,
                                                  const int& value, const std::string& where,
                                                  const SQLParams& whereParams)
{
    int stored = 0;
    if (!_readFirstInt(key, table, column, where, whereParams, stored) || stored >= value)
    {
        return false;
    }
    return _updateColumn(key, table, column, value, where, whereParams);
}

int DatabaseManager::sumColAsInt(int key, const std::string& columns, const std::string& table,
                                 const std::string& where, const SQLParams& whereParams)
{
    return sumColAsInt(key, constructQuery(columns, table, where, ""), whereParams);
}

int DatabaseManager::sumColAsInt(int key, const std::string& sql, const SQLParams& params)
{
    DatabaseIterator it(key, sql, params);
    long long sum = 0;
    while (it.next())
    {
        sum += it.getIntAtIndex(0);
    }
    return static_cast<int>(sum);
}

int DatabaseManager::numResults(int key, const std::string& columns, const std::string& table, const std::string& where,
                                const SQLParams& whereParams)
{
    DatabaseIterator it(key, columns, table, where, whereParams);
    int count = 0;
    while (it.next())
    {
        ++count;
    }
    return count;
}

} // namespace Kestovar
