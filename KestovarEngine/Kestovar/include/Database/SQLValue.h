#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace Kestovar
{

// One value bound to a '?' placeholder of a prepared statement. Values that
// come from content, messages, the network or the player always travel this
// way and never as part of the SQL text; the text only holds table and column
// names written in code.
class SQLValue
{
public:
    SQLValue() : mValue(std::monostate()) {}
    SQLValue(int value) : mValue(static_cast<int64_t>(value)) {}
    SQLValue(long value) : mValue(static_cast<int64_t>(value)) {}
    SQLValue(long long value) : mValue(static_cast<int64_t>(value)) {}
    SQLValue(unsigned int value) : mValue(static_cast<int64_t>(value)) {}
    SQLValue(bool value) : mValue(static_cast<int64_t>(value ? 1 : 0)) {}
    SQLValue(float value) : mValue(static_cast<double>(value)) {}
    SQLValue(double value) : mValue(value) {}
    SQLValue(const char* value) : mValue(std::string(value ? value : "")) {}
    SQLValue(const std::string& value) : mValue(value) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(mValue); }

    // Binds the value to the 1-based parameter index; returns the SQLite code.
    int bind(sqlite3_stmt* statement, int index) const;

private:
    std::variant<std::monostate, int64_t, double, std::string> mValue;
};

// The values for a statement's placeholders, in the order the '?' appear.
typedef std::vector<SQLValue> SQLParams;

// Binds every value; false (with a log line) when the number of values does
// not match the statement's placeholders or a bind fails.
bool bindSQLParams(sqlite3_stmt* statement, const SQLParams& params);

} // namespace Kestovar
