/*
 * Runs an SQL query on one of the database manager's connections and hands out the result row by
 * row. Each constructor prepares the statement and binds its parameters; next must then be called
 * before the first row can be read, and the getters read columns of the row it reached. A query
 * that could not be prepared leaves a null statement, which acts like an empty result. The
 * iterator owns the statement and finalizes it when destroyed.
 */
#include "Database/DatabaseIterator.h"

#include <sqlite3.h>

#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

DatabaseIterator::DatabaseIterator(int key, const std::string& sql)
    : mStatement(queryDatabase(key, sql)), mHasRow(false), mFinished(false)
{
}

DatabaseIterator::DatabaseIterator(int key, const std::string& sql, const SQLParams& params)
    : mStatement(queryDatabase(key, sql, params)), mHasRow(false), mFinished(false)
{
}

DatabaseIterator::DatabaseIterator(int key, const std::string& columns, const std::string& table)
    : mStatement(queryDatabase(key, DatabaseManager::constructQuery(columns, table, "", ""))), mHasRow(false),
      mFinished(false)
{
}

DatabaseIterator::DatabaseIterator(int key, const std::string& columns, const std::string& table,
                                   const std::string& where, const SQLParams& whereParams)
    : mStatement(queryDatabase(key, DatabaseManager::constructQuery(columns, table, where, ""), whereParams)),
      mHasRow(false), mFinished(false)
{
}

DatabaseIterator::DatabaseIterator(int key, const std::string& columns, const std::string& table,
                                   const std::string& where, const std::string& orderBy, const SQLParams& whereParams)
    : mStatement(queryDatabase(key, DatabaseManager::constructQuery(columns, table, where, orderBy), whereParams)),
      mHasRow(false), mFinished(false)
{
}

DatabaseIterator::~DatabaseIterator()
{
    if (mStatement)
    {
        sqlite3_finalize(mStatement);
    }
}

// Returns a statement ready for stepping, which the caller must finalize, or null after an unknown
// connection, an SQL error or a failed bind. On the failing paths a statement that was already
// prepared is finalized here, as nobody else would hold it.
sqlite3_stmt* DatabaseIterator::queryDatabase(int key, const std::string& sql, const SQLParams& params)
{
    sqlite3* db = DatabaseManager::getConnection(key);
    if (!db)
    {
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    // The length includes the terminating zero of c_str(), hence the + 1.
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement, nullptr);
    if (rc != SQLITE_OK || !statement)
    {
        // A text with no statement in it (blank or only a comment) prepares to
        // null without an error; it is reported the same way.
        Logger::printf("Kestovar", Logger::Error, "Database error in %s: %s\n", DatabaseManager::fileOf(db).c_str(),
                       rc != SQLITE_OK ? sqlite3_errmsg(db) : "no statement in the SQL text");
        if (statement)
        {
            sqlite3_finalize(statement);
        }
        return nullptr;
    }
    if (!bindSQLParams(statement, params))
    {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// Moves to the next row and tells whether there is one. For a two-row result the calls give true,
// true, false, and then false for good.
bool DatabaseIterator::next()
{
    if (!mStatement || mFinished)
    {
        return false;
    }
    // Stepping a finished statement would start it over: the end is final.
    const int rc = sqlite3_step(mStatement);
    mHasRow = (rc == SQLITE_ROW);
    // An error ends the iteration just as the last row does, so a caller sees the same false for
    // both and only the log tells them apart.
    mFinished = !mHasRow;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    {
        sqlite3* db = sqlite3_db_handle(mStatement);
        Logger::printf("Kestovar", Logger::Error, "Database error in %s: %s\n", DatabaseManager::fileOf(db).c_str(),
                       sqlite3_errmsg(db));
    }
    return mHasRow;
}

// Guards the getters: SQLite leaves reading a column undefined when no row is current or the index
// is out of range, so those cases are caught here and answered with a default.
bool DatabaseIterator::_readable(int column) const
{
    return mStatement && mHasRow && column >= 0 && column < sqlite3_column_count(mStatement);
}

int DatabaseIterator::getIntAtIndex(int column) const
{
    // The -1 stands for an unreadable column and may equally be a stored value. An SQL NULL in a
    // readable column comes back from SQLite as 0, not as -1.
    return _readable(column) ? sqlite3_column_int(mStatement, column) : -1;
}

long DatabaseIterator::getLongAtIndex(int column) const
{
    return _readable(column) ? static_cast<long>(sqlite3_column_int64(mStatement, column)) : -1;
}

float DatabaseIterator::getFloatAtIndex(int column) const
{
    return _readable(column) ? static_cast<float>(sqlite3_column_double(mStatement, column)) : -1.0f;
}

bool DatabaseIterator::getBoolAtIndex(int column) const
{
    return _readable(column) ? sqlite3_column_int(mStatement, column) != 0 : false;
}

std::string DatabaseIterator::getStringAtIndex(int column) const
{
    if (!_readable(column))
    {
        return std::string();
    }
    const unsigned char* text = sqlite3_column_text(mStatement, column);
    if (!text)
    {
        return std::string();
    }
    // The byte count is asked for after the text, so it matches the UTF-8 form just produced.
    // Passing it explicitly keeps any zero bytes inside the value.
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(mStatement, column));
}

Color DatabaseIterator::getColorAtIndex(int column) const
{
    // The type is tested before the text is fetched, because SQLite no longer defines it after a
    // conversion. NULL and unreadable columns give white; other values are parsed from their text
    // form.
    if (!_readable(column) || sqlite3_column_type(mStatement, column) == SQLITE_NULL)
    {
        return Color::White;
    }
    return Color::parseColorFromString(getStringAtIndex(column));
}

} // namespace Kestovar
