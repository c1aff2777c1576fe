#pragma once

#include <map>
#include <string>

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Database/SQLValue.h"

struct sqlite3;

namespace Kestovar
{

// Record handed to a script's error callbacks for each failing statement.
// A callback sets `continueScript` to go on with the next statement and
// `expected` to mark the error as anticipated (not counted).
struct SQLScriptErrorParameters
{
    int errorCode;
    std::string statement;
    std::string message;
    bool continueScript;
    bool expected;
};

// Record handed to a script's completion callbacks once the script has run.
// A script that could not be run at all (file not found, database not open)
// completes with an error count of at least 1, so callers never take it for a
// clean run.
struct SQLScriptCompletedParameters
{
    std::string path;
    std::string actualPath;
    int errorCount;
};

// Static access layer over the SQLite player databases. Connections are kept
// under integer keys (0 the main game, 1000 the sibling game). Every call
// prepares, steps and finalizes its own statement.
//
// The where/set/order texts are SQL written in code: table and column names,
// operators and '?' placeholders. Every value that comes from outside (content,
// messages, the network, the player) is passed in `params` and bound, in the
// order the placeholders appear in the statement text.
class DatabaseManager
{
public:
    static const int MAIN_GAME_DATABASE_KEY = 0;
    static const int SIBLING_GAME_DATABASE_KEY = 1000;

    // Opens an existing database file for reading and writing; the file is
    // never created. On success any connection stored under the key before is
    // closed and replaced; on failure it is kept and false is returned.
    static bool openDatabase(const std::string& path, int key);
    static void closeDatabase(int key);
    // The connection stored under the key, or null.
    static sqlite3* getConnection(int key);
    // The file of a connection, for messages that must name it; "(no
    // database)" for null, "(memory)" for one without a file.
    static std::string fileOf(sqlite3* db);

    // Runs one statement that yields no rows; true when it ran to completion.
    static bool queryDatabase(int key, const std::string& sql, const SQLParams& params = SQLParams());

    static std::string constructQuery(const std::string& columns, const std::string& table, const std::string& where,
                                      const std::string& orderBy);
    static std::string constructUpdateQuery(const std::string& table, const std::string& set, const std::string& where);
    static std::string constructDeleteQuery(const std::string& table, const std::string& where);

    // `params` fills the placeholders of `set` first, then those of `where`.
    static bool updateEntry(int key, const std::string& table, const std::string& set, const std::string& where,
                            const SQLParams& params = SQLParams());
    static bool deleteEntry(int key, const std::string& table, const std::string& where,
                            const SQLParams& params = SQLParams());

    // Read-modify-write helpers on the first row matching `where`; `whereParams`
    // fill the placeholders of `where`.
    static bool incrementValue(int key, const std::string& table, const std::string& column, const std::string& where,
                               const SQLParams& whereParams = SQLParams());
    static bool updateEntryViaAddition(int key, const std::string& table, const std::string& column, const int& amount,
                                       const std::string& where, const SQLParams& whereParams = SQLParams());
    static bool updateEntryWithLargestValue(int key, const std::string& table, const std::string& column,
                                            const int& value, const std::string& where,
                                            const SQLParams& whereParams = SQLParams());

    static int sumColAsInt(int key, const std::string& columns, const std::string& table, const std::string& where,
                           const SQLParams& whereParams = SQLParams());
    static int sumColAsInt(int key, const std::string& sql, const SQLParams& params = SQLParams());
    static int numResults(int key, const std::string& columns, const std::string& table, const std::string& where,
                          const SQLParams& whereParams = SQLParams());

    // Runs an SQL script file read through the file manager: split at ';',
    // each piece longer than 5 characters run in order. `error` is called for
    // each failing statement with SQLScriptErrorParameters, `done` once at the
    // end with SQLScriptCompletedParameters.
    static void runSQL(int key, const std::string& path, SharedPtr<Callback> done, SharedPtr<Callback> error);
    // The file-read callback of runSQL.
    static void _readSQL(void* parameters);

    // Script paths whose run has been requested and not yet completed.
    static bool isScriptPending(const std::string& path);

    static std::map<int, sqlite3*> databaseMap;
    static std::multimap<std::string, SharedPtr<Callback>> mSqlScriptCallbacks;
    static std::multimap<std::string, SharedPtr<Callback>> mSqlScriptErrorCallbacks;

private:
    // Reads column 0 of the first row of SELECT column FROM table WHERE where.
    static bool _readFirstInt(int key, const std::string& table, const std::string& column, const std::string& where,
                              const SQLParams& whereParams, int& value);
    static bool _updateColumn(int key, const std::string& table, const std::string& column, long long value,
                              const std::string& where, const SQLParams& whereParams);
    // Runs every statement of the script text; returns the error count.
    static int _runScriptText(int key, const std::string& text, const std::string& path);
    static void _completeScript(const std::string& path, const SQLScriptCompletedParameters& record);
};

} // namespace Kestovar
