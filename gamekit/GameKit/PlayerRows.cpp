/*
 * Reads and writes single rows of the Settings and PlayerData tables over the database connection
 * chosen by a key. Writes share one routine that updates first and inserts only when the row is
 * absent, inside a savepoint of its own. A Transaction holds an outer savepoint on the same
 * connection, so rolling it back also undoes the writes made since it opened, even though their
 * inner savepoints were already released.
 */
#include "GameKit/PlayerRows.h"

#include "Database/DatabaseManager.h"

#include <sqlite3.h>

namespace GameKit::PlayerRows
{

using Kestovar::DatabaseIterator;
using Kestovar::DatabaseManager;
using Kestovar::SQLParams;

// SQLite keeps this count per connection for the latest completed INSERT, UPDATE or DELETE, so it
// must be read before another write runs.
int changedRows(int key)
{
    sqlite3* db = DatabaseManager::getConnection(key);
    return db ? sqlite3_changes(db) : 0;
}

// Without a row, `value` keeps what the caller put there, so a default can be set beforehand.
bool firstInt(int key, const std::string& sql, const SQLParams& params, int& value)
{
    DatabaseIterator it(key, sql, params);
    if (!it.next())
    {
        return false;
    }
    value = it.getIntAtIndex(0);
    return true;
}

bool firstText(int key, const std::string& sql, const SQLParams& params, std::string& value)
{
    DatabaseIterator it(key, sql, params);
    if (!it.next())
    {
        return false;
    }
    value = it.getStringAtIndex(0);
    return true;
}

bool hasRow(int key, const std::string& sql, const SQLParams& params)
{
    DatabaseIterator it(key, sql, params);
    return it.next();
}

bool execute(int key, const std::string& sql, const SQLParams& params)
{
    return DatabaseManager::queryDatabase(key, sql, params);
}

namespace
{

// Runs the update; when it changed nothing and no row has the name, runs the
// insert. Both inside one savepoint, so the row is made once.
bool updateOrInsert(int key, const std::string& update, const SQLParams& updateParams, const std::string& probe,
                    const std::string& name, const std::string& insert, const SQLParams& insertParams)
{
    if (!execute(key, "SAVEPOINT player_row"))
    {
        return false;
    }
    bool ok = execute(key, update, updateParams);
    // For a new name the update changes 0 rows, the probe finds none and the insert runs. A zero
    // count alone is not enough, so an existing row is not doubled.
    if (ok && changedRows(key) == 0 && !hasRow(key, probe, {name}))
    {
        ok = execute(key, insert, insertParams);
    }
    if (!ok)
    {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the release below is
        // needed on both paths.
        execute(key, "ROLLBACK TO player_row");
    }
    execute(key, "RELEASE player_row");
    return ok;
}

} // namespace

bool writeSetting(int key, const std::string& name, int value)
{
    // Parameters bind by position: the update takes the value first, the insert the name first.
    return updateOrInsert(key, "UPDATE Settings SET Value=? WHERE Name=?", {value, name},
                          "SELECT Name FROM Settings WHERE Name=?", name,
                          "INSERT INTO Settings (Name, Value) VALUES (?, ?)", {name, value});
}

bool readEvent(int key, const std::string& name, int& value)
{
    return firstInt(key, "SELECT EventValue FROM PlayerData WHERE EventName=?", {name}, value);
}

// Updating leaves the row's EventStringValue as it was; only a new row gets the empty text.
bool writeEvent(int key, const std::string& name, int value)
{
    return updateOrInsert(key, "UPDATE PlayerData SET EventValue=? WHERE EventName=?", {value, name},
                          "SELECT EventName FROM PlayerData WHERE EventName=?", name,
                          "INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES (?, ?, '')",
                          {name, value});
}

bool writeEvent(int key, const std::string& name, int value, const std::string& text)
{
    return updateOrInsert(key, "UPDATE PlayerData SET EventValue=?, EventStringValue=? WHERE EventName=?",
                          {value, text, name}, "SELECT EventName FROM PlayerData WHERE EventName=?", name,
                          "INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES (?, ?, ?)",
                          {name, value, text});
}

Transaction::Transaction(int key) : mKey(key), mOpen(DatabaseManager::queryDatabase(key, "SAVEPOINT progress")) {}

// Leaving the scope without a rollback keeps the writes, on an early return as well. If the
// savepoint never opened, there is nothing to release.
Transaction::~Transaction()
{
    if (mOpen)
    {
        DatabaseManager::queryDatabase(mKey, "RELEASE progress");
    }
}

// Clearing mOpen makes a second call do nothing and stops the destructor from releasing again.
// Writes made afterwards are no longer covered by this object.
void Transaction::rollback()
{
    if (mOpen)
    {
        DatabaseManager::queryDatabase(mKey, "ROLLBACK TO progress");
        DatabaseManager::queryDatabase(mKey, "RELEASE progress");
        mOpen = false;
    }
}

} // namespace GameKit::PlayerRows
