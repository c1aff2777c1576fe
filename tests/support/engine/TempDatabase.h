#pragma once

#include <string>
#include <vector>

namespace Kestovar::Testing
{

// An SQLite database file in a fresh temporary folder, created with a schema
// and removed with the folder on destruction. Rows are read back through a
// connection of its own, independent of the engine's database layer.
class TempDatabase
{
public:
    explicit TempDatabase(const std::string& schemaSql = "");
    ~TempDatabase();

    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    const std::string& path() const { return mPath; }
    const std::string& folder() const { return mFolder; }

    // Runs SQL on the file directly; false when it fails, with SQLite's
    // reason in `error` when given.
    bool exec(const std::string& sql, std::string* error = nullptr) const;
    // Every row of a query, each column as text ("NULL" for SQL NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) const;
    // The first column of the first row as text; "" without rows.
    std::string scalar(const std::string& sql) const;

    // Writes a file into the temporary folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& contents) const;

private:
    std::string mFolder;
    std::string mPath;
};

} // namespace Kestovar::Testing
