// Loaded into a program (LD_PRELOAD) by the tests that kill it in the middle
// of its progress writes: it stands between the program and SQLite's
// sqlite3_step, counts the statements that write to the database file named
// by KILL_AT_WRITE_FILE (a part of its path), and kills the program with
// SIGKILL just before it runs the one numbered KILL_AT_WRITE (from 1), as a
// power cut or the system would; with KILL_DELAY_MS the write runs and the
// kill comes that many milliseconds later, whatever the program does then.
// Writes are the statements that change the file and those that open, end
// or undo a transaction. With KILL_AT_WRITE_LOG set it prints each counted
// write as "write N: SQL" on standard error, and "killing at write N" first.

#include <sqlite3.h>

#include <dlfcn.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace
{

using StepFunction = int (*)(sqlite3_stmt*);

struct Settings
{
    long target = -1;
    long delayMs = -1;
    const char* file = nullptr;
    bool log = false;
    StepFunction step = nullptr;
};

const Settings& settings()
{
    static const Settings loaded = [] {
        Settings s;
        if (const char* target = std::getenv("KILL_AT_WRITE"))
        {
            s.target = std::strtol(target, nullptr, 10);
        }
        if (const char* delay = std::getenv("KILL_DELAY_MS"))
        {
            s.delayMs = std::strtol(delay, nullptr, 10);
        }
        s.file = std::getenv("KILL_AT_WRITE_FILE");
        s.log = std::getenv("KILL_AT_WRITE_LOG") != nullptr;
        s.step = reinterpret_cast<StepFunction>(dlsym(RTLD_NEXT, "sqlite3_step"));
        return s;
    }();
    return loaded;
}

bool startsWith(const char* sql, const char* word)
{
    while (*sql == ' ' || *sql == '\t' || *sql == '\n')
    {
        ++sql;
    }
    return strncasecmp(sql, word, std::strlen(word)) == 0;
}

bool writes(sqlite3_stmt* statement)
{
    if (!sqlite3_stmt_readonly(statement))
    {
        return true;
    }
    const char* sql = sqlite3_sql(statement);
    return sql != nullptr && (startsWith(sql, "SAVEPOINT") || startsWith(sql, "RELEASE") || startsWith(sql, "BEGIN") ||
                              startsWith(sql, "COMMIT") || startsWith(sql, "END") || startsWith(sql, "ROLLBACK"));
}

long sWrites = 0;

} // namespace

extern "C" int sqlite3_step(sqlite3_stmt* statement)
{
    const Settings& s = settings();
    if (s.step == nullptr)
    {
        std::abort();
    }
    const char* file = sqlite3_db_filename(sqlite3_db_handle(statement), "main");
    if (s.file != nullptr && file != nullptr && std::strstr(file, s.file) != nullptr && writes(statement))
    {
        ++sWrites;
        if (s.log)
        {
            const char* sql = sqlite3_sql(statement);
            std::fprintf(stderr, "write %ld: %s\n", sWrites, sql != nullptr ? sql : "");
            std::fflush(stderr);
        }
        if (sWrites == s.target)
        {
            if (s.log)
            {
                std::fprintf(stderr, "killing at write %ld\n", sWrites);
                std::fflush(stderr);
            }
            if (s.delayMs < 0)
            {
                ::kill(::getpid(), SIGKILL);
            }
            const int result = s.step(statement);
            const long delay = s.delayMs;
            std::thread([delay] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                ::kill(::getpid(), SIGKILL);
            }).detach();
            return result;
        }
    }
    return s.step(statement);
}
