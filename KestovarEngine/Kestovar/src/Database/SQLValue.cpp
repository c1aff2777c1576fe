/*
 * Hands C++ values to the placeholders of a prepared SQLite statement. bindSQLParams first checks
 * that the number of values fits the statement, then lets each SQLValue bind itself according to
 * the type it holds. On failure it logs and returns false without finalizing, so the statement
 * stays with the caller.
 */
#include "Database/SQLValue.h"

#include <sqlite3.h>

#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

int SQLValue::bind(sqlite3_stmt* statement, int index) const
{
    if (const int64_t* i = std::get_if<int64_t>(&mValue))
    {
        return sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(*i));
    }
    if (const double* d = std::get_if<double>(&mValue))
    {
        return sqlite3_bind_double(statement, index, *d);
    }
    if (const std::string* s = std::get_if<std::string>(&mValue))
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the SQLValue may be gone by the time
        // the statement is stepped.
        return sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    }
    return sqlite3_bind_null(statement, index);
}

bool bindSQLParams(sqlite3_stmt* statement, const SQLParams& params)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    // SQLite would treat an unbound placeholder as NULL without complaint, so a count mismatch is
    // refused here.
    if (expected != static_cast<int>(params.size()))
    {
        Logger::printf(
            "Kestovar", Logger::Error, "Database error in %s: statement has %d placeholders, %d values given\n",
            DatabaseManager::fileOf(sqlite3_db_handle(statement)).c_str(), expected, static_cast<int>(params.size()));
        return false;
    }
    for (int i = 0; i < expected; ++i)
    {
        // SQLite numbers placeholders from 1, so params[0] goes to placeholder 1.
        const int rc = params[i].bind(statement, i + 1);
        if (rc != SQLITE_OK)
        {
            Logger::printf("Kestovar", Logger::Error, "Database error in %s: binding value %d failed: %s\n",
                           DatabaseManager::fileOf(sqlite3_db_handle(statement)).c_str(), i + 1, sqlite3_errstr(rc));
            return false;
        }
    }
    return true;
}

} // namespace Kestovar
