#pragma once

#include <string>

#include "Database/SQLValue.h"
#include "Utilities/Color.h"

struct sqlite3_stmt;

namespace Kestovar
{

// A cursor over the rows of one prepared statement. Construct it, call next()
// until it returns false and read the columns (0-based, in select-list order)
// of each row. Without a statement (key not open, SQL that does not prepare,
// placeholders and values that do not match) it reads as no rows and every
// getter returns its default.
class DatabaseIterator
{
public:
    DatabaseIterator(int key, const std::string& sql);
    DatabaseIterator(int key, const std::string& sql, const SQLParams& params);
    DatabaseIterator(int key, const std::string& columns, const std::string& table);
    DatabaseIterator(int key, const std::string& columns, const std::string& table, const std::string& where,
                     const SQLParams& whereParams = SQLParams());
    DatabaseIterator(int key, const std::string& columns, const std::string& table, const std::string& where,
                     const std::string& orderBy, const SQLParams& whereParams = SQLParams());
    ~DatabaseIterator();

    DatabaseIterator(const DatabaseIterator&) = delete;
    DatabaseIterator& operator=(const DatabaseIterator&) = delete;

    // Prepares the text and binds the values. Null without a log line when no
    // connection is stored under the key; null with an error logged when the
    // text does not prepare or the values do not fit its placeholders.
    static sqlite3_stmt* queryDatabase(int key, const std::string& sql, const SQLParams& params = SQLParams());

    // Steps to the next row; true when a row is available.
    bool next();
    bool hasStatement() const { return mStatement != nullptr; }

    int getIntAtIndex(int column) const;
    long getLongAtIndex(int column) const;
    float getFloatAtIndex(int column) const;
    bool getBoolAtIndex(int column) const;
    // SQL NULL reads as "".
    std::string getStringAtIndex(int column) const;
    // "%d %d %d" red, green, blue with alpha 255; SQL NULL reads as white.
    Color getColorAtIndex(int column) const;

private:
    // True when a row is current and the column is in the select list.
    bool _readable(int column) const;

    sqlite3_stmt* mStatement;
    bool mHasRow;
    bool mFinished;
};

} // namespace Kestovar
