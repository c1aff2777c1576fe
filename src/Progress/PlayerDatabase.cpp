#include "Progress/PlayerDatabase.h"

#include "Database/DatabaseIterator.h"

#include <sqlite3.h>

namespace Ondrel::PlayerDatabase
{

using Kestovar::DatabaseIterator;
using Kestovar::DatabaseManager;
using Kestovar::SQLParams;

int changedRows()
{
    sqlite3* db = DatabaseManager::getConnection(KEY);
    return db ? sqlite3_changes(db) : 0;
}

bool firstInt(const std::string& sql, const SQLParams& params, int& value)
{
    DatabaseIterator it(KEY, sql, params);
    if (!it.next())
    {
        return false;
    }
    value = it.getIntAtIndex(0);
    return true;
}

bool firstText(const std::string& sql, const SQLParams& params, std::string& value)
{
    DatabaseIterator it(KEY, sql, params);
    if (!it.next())
    {
        return false;
    }
    value = it.getStringAtIndex(0);
    return true;
}

bool hasRow(const std::string& sql, const SQLParams& params)
{
    DatabaseIterator it(KEY, sql, params);
    return it.next();
}

bool execute(const std::string& sql, const SQLParams& params)
{
    return DatabaseManager::queryDatabase(KEY, sql, params);
}

Transaction::Transaction() : mOpen(DatabaseManager::queryDatabase(KEY, "SAVEPOINT progress")) {}

Transaction::~Transaction()
{
    if (mOpen)
    {
        DatabaseManager::queryDatabase(KEY, "RELEASE progress");
    }
}

void Transaction::rollback()
{
    if (mOpen)
    {
        DatabaseManager::queryDatabase(KEY, "ROLLBACK TO progress");
        DatabaseManager::queryDatabase(KEY, "RELEASE progress");
        mOpen = false;
    }
}

} // namespace Ondrel::PlayerDatabase
