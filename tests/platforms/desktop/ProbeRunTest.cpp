// The frame-rate probe run by the real program headless from a first start:
// a level pushed through the development entry with "PerformanceTest" = 1
// gets the probe over it, which stores the graphics level and the frame-rate
// flag and leaves for the pack selection
// (tests/fixtures/Scripts/performance_probe.txt). The fixed step gives 60
// frames a second, so both rows come out at their highest.

#include "ProgramRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing;

std::string setting(const fs::path& database, const char* name)
{
    sqlite3* db = nullptr;
    std::string value = "(none)";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Value FROM Settings WHERE Name = ?", -1, &statement, nullptr) == SQLITE_OK)
        {
            sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST(ProbeRun, ALevelOpenedForTheProbeEndsOnThePackSelectionWithBothRowsWritten)
{
    TempFolder folder;
    const std::string output = runProgramIn(
        folder.path(), "--headless --fixed-step --fill-every 30 --frames 1500 --data-dir data --screen 1 "
                       "--screen-prop Level=/Levels/first_pour.png --screen-prop PerformanceTest=1 --script " +
                           copyScript("performance_probe.txt", folder.path()));
    EXPECT_NE(output.find("waited for screen 22"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 5"), std::string::npos) << output;
    const fs::path database = fs::path(folder.path()) / "data" / "Library" / "ondrel-Lite.db";
    EXPECT_EQ(setting(database, "Graphics"), "4");
    EXPECT_EQ(setting(database, "TargetFramerate"), "1");
}

} // namespace
