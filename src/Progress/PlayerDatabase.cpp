/*
 * Forwards the progress store's small queries and statements to the shared row helpers in
 * GameKit::PlayerRows, always with the main game's database key. Callers therefore pass only SQL
 * and bound values, and no state is kept here between calls.
 */
#include "Progress/PlayerDatabase.h"

#include "GameKit/PlayerRows.h"

#include "Database/DatabaseIterator.h"

namespace Ondrel::PlayerDatabase
{

using Kestovar::DatabaseIterator;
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

} // namespace Ondrel::PlayerDatabase
