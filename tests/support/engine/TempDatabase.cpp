/*
 * Keeps a database file in a temporary folder of its own for as long as the object lives. The
 * constructor makes the folder, then the file, then runs the schema through exec(). Each later
 * call opens its own connection, so settings or open transactions of one call do not carry over to
 * the next.
 */
#include "support/engine/TempDatabase.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Kestovar::Testing
{

TempDatabase::TempDatabase(const std::string& schemaSql)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "kestovar-db-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards the pattern holds the real folder
    // name.
    if (!mkdtemp(pattern.data()))
    {
        throw std::runtime_error("cannot create a temporary folder under " + base.string() + ": " +
                                 std::strerror(errno));
    }
    mFolder = pattern;
    mPath = mFolder + "/test.db";
    // A full disk under the temporary folder shows in these reasons.
    std::string failure;
    sqlite3* db = nullptr;
    // The file has to be created here, because exec() opens it without SQLITE_OPEN_CREATE.
    if (sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        // The message belongs to the connection, so it is read before the close.
        failure = "cannot create " + mPath + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close(db);
    std::string reason;
    if (failure.empty() && !schemaSql.empty() && !exec(schemaSql, &reason))
    {
        failure = "schema failed (" + reason + "): " + schemaSql;
    }
    if (!failure.empty())
    {
        // A constructor that throws never gets its destructor run, so the folder is removed here.
        // The error code keeps a failed removal from hiding the real reason.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
        throw std::runtime_error(failure);
    }
}

TempDatabase::~TempDatabase()
{
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

bool TempDatabase::exec(const std::string& sql, std::string* error) const
{
    sqlite3* db = nullptr;
    // The SQL runs only if the open succeeded; a transaction left open is rolled back at the
    // close.
    bool ok = sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && error)
    {
        *error = db ? sqlite3_errmsg(db) : "out of memory";
    }
    sqlite3_close(db);
    return ok;
}

std::vector<std::vector<std::string>> TempDatabase::rows(const std::string& sql) const
{
    std::vector<std::vector<std::string>> result;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    // A failed open or a bad query gives the same empty result as a query without rows.
    if (sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
            {
                const unsigned char* text = sqlite3_column_text(statement, i);
                // The byte count keeps text with embedded zero bytes whole. The copy is needed
                // because the next step invalidates the pointer.
                row.push_back(text
                                  ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, i))
                                  : std::string("NULL"));
            }
            result.push_back(row);
        }
    }
    // Finalized first, since sqlite3_close refuses while a statement is alive; a null statement is
    // ignored.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

std::string TempDatabase::scalar(const std::string& sql) const
{
    std::vector<std::vector<std::string>> all = rows(sql);
    // An SQL NULL comes back as "NULL", not as the empty string.
    return all.empty() || all[0].empty() ? std::string() : all[0][0];
}

std::string TempDatabase::writeFile(const std::string& name, const std::string& contents) const
{
    const std::string filePath = mFolder + "/" + name;
    // An existing file of that name is replaced; the stream is flushed and closed on return,
    // before the caller uses the path.
    std::ofstream out(filePath, std::ios::binary);
    out << contents;
    return filePath;
}

} // namespace Kestovar::Testing
