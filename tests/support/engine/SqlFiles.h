#pragma once

// SQLite files read and written straight through SQLite, beside the engine's
// database layer: for building player and shipped databases in tests and
// checking what a program left in them.

#include <string>
#include <vector>

namespace Kestovar::Testing
{

// Runs SQL on a database file of its own (made, with its folder, when
// missing); throws on failure.
void runSql(const std::string& path, const std::string& sql);
// Every row of a query, columns joined by '|' ("NULL" for SQL NULL); empty
// for a file that does not open.
std::vector<std::string> queryRows(const std::string& path, const std::string& sql);
// The 'DatabaseVersion' row of the Settings table as text, or "" without one.
std::string storedVersion(const std::string& path);
// The EventValue of a PlayerData row as a number, or -1 without the row.
long long playerDataRow(const std::string& path, const std::string& eventName);

} // namespace Kestovar::Testing
