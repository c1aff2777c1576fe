// playerdb: builds an SQLite player database from SQL text files.
//
//   playerdb --out FILE.db SCRIPT.sql [SCRIPT.sql ...]
//
// The scripts run in the order given, all inside one transaction, into a new
// database written next to FILE.db and renamed over it once complete, so an
// interrupted or failing build never leaves a half-made database behind. Any
// failing statement stops the build with the script's name, the line the
// statement starts on and SQLite's message.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

void usage(std::ostream& out)
{
    out << "usage: playerdb --out FILE.db SCRIPT.sql [SCRIPT.sql ...]\n"
           "Builds an SQLite database from SQL scripts, run in the order given in one transaction.\n";
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

int lineOf(const std::string& text, const char* position)
{
    int line = 1;
    for (const char* p = text.c_str(); p < position; ++p)
    {
        if (*p == '\n')
        {
            ++line;
        }
    }
    return line;
}

// Runs every statement of the script; false with a message on the first
// failure.
bool runScript(sqlite3* db, const std::string& path, std::string& error)
{
    std::string text;
    if (!readFile(path, text))
    {
        error = path + ": cannot read the file";
        return false;
    }
    const char* next = text.c_str();
    while (*next)
    {
        // Skip the blanks before a statement so its line number is its own.
        while (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r')
        {
            ++next;
        }
        const char* start = next;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, start, -1, &statement, &next);
        if (rc == SQLITE_OK && statement)
        {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            {
            }
            sqlite3_finalize(statement);
            if (rc == SQLITE_DONE)
            {
                continue;
            }
        }
        if (rc == SQLITE_OK)
        {
            // Only a comment or blanks were left.
            continue;
        }
        error = path + ":" + std::to_string(lineOf(text, start)) + ": " + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool exec(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
    {
        error = std::string(sql) + ": " + (message ? message : "failed");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool integrityOk(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
    {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
    }
    sqlite3_finalize(statement);
    return ok;
}

bool build(const std::string& out, const std::vector<std::string>& scripts, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path target(out);
    if (target.has_parent_path())
    {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
    }
    const std::string temporary = out + ".tmp";
    std::remove(temporary.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        error = temporary + ": " + (db ? sqlite3_errmsg(db) : "cannot create");
        sqlite3_close(db);
        return false;
    }
    bool ok = exec(db, "PRAGMA foreign_keys = ON", error) && exec(db, "BEGIN", error);
    for (size_t i = 0; ok && i < scripts.size(); ++i)
    {
        ok = runScript(db, scripts[i], error);
    }
    ok = ok && exec(db, "COMMIT", error);
    if (ok && !integrityOk(db))
    {
        error = temporary + ": integrity check failed";
        ok = false;
    }
    sqlite3_close(db);
    if (!ok)
    {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec)
    {
        error = out + ": " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            usage(std::cout);
            return 0;
        }
        if (arg == "--out")
        {
            if (i + 1 >= argc)
            {
                std::cerr << "playerdb: --out needs a file name\n";
                return 2;
            }
            out = argv[++i];
        }
        else if (arg.rfind("--", 0) == 0)
        {
            std::cerr << "playerdb: unknown option " << arg << " (try --help)\n";
            return 2;
        }
        else
        {
            scripts.push_back(arg);
        }
    }
    if (out.empty() || scripts.empty())
    {
        usage(std::cerr);
        return 2;
    }
    std::string error;
    if (!build(out, scripts, error))
    {
        std::cerr << "playerdb: " << error << "\n";
        return 1;
    }
    return 0;
}
