#include "Database/DatabaseManager.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

std::multimap<std::string, SharedPtr<Callback>> DatabaseManager::mSqlScriptCallbacks;
std::multimap<std::string, SharedPtr<Callback>> DatabaseManager::mSqlScriptErrorCallbacks;

namespace
{

const char* const kPropDatabaseKey = "DatabaseKey";
// The path as given to runSQL: the file manager may report a redirected or
// device-tagged name, and the registrations are kept under the requested one.
const char* const kPropScriptPath = "ScriptPath";

// Scripts come from content and downloads: whoever runs one, it may neither
// reach other database files nor end, nest or open transactions (a caller may
// run it inside one of its own and must be able to roll it back).
int scriptAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action)
    {
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_ATTACH:
        case SQLITE_DETACH: return SQLITE_DENY;
        default: return SQLITE_OK;
    }
}

std::vector<SharedPtr<Callback>> takeCallbacks(std::multimap<std::string, SharedPtr<Callback>>& registry,
                                               const std::string& path)
{
    std::vector<SharedPtr<Callback>> taken;
    auto range = registry.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
    {
        taken.push_back(it->second);
    }
    registry.erase(range.first, range.second);
    return taken;
}

} // namespace

bool DatabaseManager::isScriptPending(const std::string& path)
{
    return mSqlScriptCallbacks.count(path) != 0;
}

void DatabaseManager::runSQL(int key, const std::string& path, SharedPtr<Callback> done, SharedPtr<Callback> error)
{
    auto range = mSqlScriptCallbacks.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == done)
        {
            return;
        }
    }
    const bool pending = range.first != range.second;
    mSqlScriptCallbacks.insert(std::make_pair(path, done));
    mSqlScriptErrorCallbacks.insert(std::make_pair(path, error));
    if (pending)
    {
        return;
    }

    PropertyList userData;
    userData.setValueForKey(kPropDatabaseKey, Property(key));
    userData.setValueForKey(kPropScriptPath, Property(path));
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&DatabaseManager::_readSQL)),
                                            userData, FileManager::PLATFORM_TAGGED);
}

void DatabaseManager::_readSQL(void* parameters)
{
    FileManager::ReadFileCallbackParameters* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    // The receiver owns the buffer: copy the text out and release it at once.
    std::string text;
    const bool found = read->buffer != nullptr && read->handlerName != "NOT_FOUND";
    if (read->buffer)
    {
        text.assign(read->buffer, read->length);
        delete[] read->buffer;
        read->buffer = nullptr;
    }

    const PropertyList& userData = read->userData;
    const int key = userData.keyExists(kPropDatabaseKey) ? userData[kPropDatabaseKey].asInt() : -1;
    const std::string path = userData.keyExists(kPropScriptPath) ? userData[kPropScriptPath].asString() : read->path;

    SQLScriptCompletedParameters record;
    record.path = path;
    record.actualPath = read->actualPath;
    record.errorCount = 0;

    if (!found)
    {
        Logger::printf("Kestovar", Logger::Error, "SQL script not found: %s\n", path.c_str());
        record.errorCount = 1;
    }
    else if (!getConnection(key))
    {
        Logger::printf("Kestovar", Logger::Error, "SQL script %s not run: no database open under key %d\n",
                       path.c_str(), key);
        record.errorCount = 1;
    }
    else
    {
        record.errorCount = _runScriptText(key, text, path);
    }
    _completeScript(path, record);
}

int DatabaseManager::_runScriptText(int key, const std::string& text, const std::string& path)
{
    std::vector<SharedPtr<Callback>> errorCallbacks;
    auto range = mSqlScriptErrorCallbacks.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
    {
        errorCallbacks.push_back(it->second);
    }

    int errorCount = 0;
    const std::vector<std::string> statements = StringHelper::split(text, ';');
    for (const std::string& statementText : statements)
    {
        Logger::printf("Kestovar", Logger::Debug, "got query: %s\n", statementText.c_str());
        if (statementText.size() > 5)
        {
            // An error callback may close the database; never use a stale handle.
            sqlite3* db = getConnection(key);
            if (!db)
            {
                Logger::printf("Kestovar", Logger::Error, "database %d closed while running %s\n", key, path.c_str());
                ++errorCount;
                break;
            }
            Logger::printf("Kestovar", Logger::Debug, "...executing...\n");
            sqlite3_stmt* statement = nullptr;
            // Checked while the statement is prepared (and re-prepared by a step).
            sqlite3_set_authorizer(db, &scriptAuthorizer, nullptr);
            int rc = sqlite3_prepare_v2(db, statementText.c_str(), static_cast<int>(statementText.size()) + 1,
                                        &statement, nullptr);
            if (rc == SQLITE_OK && statement)
            {
                rc = sqlite3_step(statement);
                while (rc == SQLITE_ROW)
                {
                    Logger::printf("Kestovar", Logger::Debug, "ret[%d]\n", rc);
                    rc = sqlite3_step(statement);
                }
            }
            // A piece holding only a comment prepares to no statement: nothing to run.
            const bool failed = rc != SQLITE_OK && rc != SQLITE_DONE;
            const std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(statement);
            // The error callbacks and everybody else use the connection freely.
            sqlite3_set_authorizer(db, nullptr, nullptr);

            if (failed)
            {
                SQLScriptErrorParameters error;
                error.errorCode = rc;
                error.statement = statementText;
                error.message = message;
                error.continueScript = false;
                error.expected = false;
                Logger::printf("Kestovar", Logger::Debug, "ERROR! [%s]\n", message.c_str());
                for (SharedPtr<Callback>& callback : errorCallbacks)
                {
                    if (callback)
                    {
                        callback->invoke(&error);
                    }
                }
                if (!error.expected)
                {
                    Logger::printf("Kestovar", Logger::Debug, "\n ignoring error\n");
                    ++errorCount;
                }
                if (!error.continueScript)
                {
                    Logger::printf("Kestovar", Logger::Debug, "\n not continuing after error, aborting!\n");
                    break;
                }
            }
        }
        Logger::printf("Kestovar", Logger::Debug, "\n");
    }
    return errorCount;
}

void DatabaseManager::_completeScript(const std::string& path, const SQLScriptCompletedParameters& record)
{
    // Take the registrations out first: a completion callback may start the
    // same script again, and that run must get a read of its own.
    std::vector<SharedPtr<Callback>> done = takeCallbacks(mSqlScriptCallbacks, path);
    takeCallbacks(mSqlScriptErrorCallbacks, path);
    for (SharedPtr<Callback>& callback : done)
    {
        if (callback)
        {
            SQLScriptCompletedParameters copy = record;
            callback->invoke(&copy);
        }
    }
}

} // namespace Kestovar
