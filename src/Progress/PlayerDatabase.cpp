#include "Progress/PlayerDatabase.h"

#include "GameKit/PlayerRows.h"

#include "Database/DatabaseIterator.h"

#include <sqlite3.h>

namespace Ondrel::PlayerDatabase
{

using Kestovar::DatabaseIterator;
using Kestovar::DatabaseManager;
using Kestovar::SQLParams;

int changedRows()
{
    return GameKit::PlayerRows::changedRows(KEY);
}

bool firstInt(const std::string& sql, const SQLParams& params, int& value)
{
    return GameKit::PlayerRows::firstInt(KEY, sql, params, value);
}

bool firstText(const std::string& sql, const SQLParams& params, std::string& value)
{
    return GameKit::PlayerRows::firstText(KEY, sql, params, value);
}

bool hasRow(const std::string& sql, const SQLParams& params)
{
    return GameKit::PlayerRows::hasRow(KEY, sql, params);
}

bool execute(const std::string& sql, const SQLParams& params)
{
    return GameKit::PlayerRows::execute(KEY, sql, params);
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
