#pragma once

// Rows of a player database under its key, read and written with bound
// values only: the helpers both games' progress stores are built on. SQL is
// written in code from table and column constants; every value from outside
// (content, the cloud, the player) travels as a parameter.

#include "Database/DatabaseIterator.h"
#include "Database/SQLValue.h"

#include <string>

namespace GameKit::PlayerRows
{

// The number of rows the last finished INSERT, UPDATE or DELETE on the
// database changed; 0 when the database is not open.
int changedRows(int key);

// The rows of one query.
inline Kestovar::DatabaseIterator rows(int key, const std::string& sql, const Kestovar::SQLParams& params)
{
    return Kestovar::DatabaseIterator(key, sql, params);
}

// Column 0 of the first row of a query; false (value untouched) without a
// row.
bool firstInt(int key, const std::string& sql, const Kestovar::SQLParams& params, int& value);
bool firstText(int key, const std::string& sql, const Kestovar::SQLParams& params, std::string& value);
// Whether the query returns a row.
bool hasRow(int key, const std::string& sql, const Kestovar::SQLParams& params);
// Runs one statement that returns no rows; true when it ran.
bool execute(int key, const std::string& sql, const Kestovar::SQLParams& params = Kestovar::SQLParams());

// Sets the Value of the Settings row `name`, making the row when the
// database lacks it, so that a choice is never lost to a missing row.
bool writeSetting(int key, const std::string& name, int value);
// EventValue of the PlayerData row `name`; false (value untouched) without
// the row.
bool readEvent(int key, const std::string& name, int& value);
// Sets EventValue (and, with a text, EventStringValue) of the PlayerData row
// `name`, making the row when the database lacks it.
bool writeEvent(int key, const std::string& name, int value);
bool writeEvent(int key, const std::string& name, int value, const std::string& text);

// Groups the writes of one progress change so that they reach the file
// together or not at all: a process killed in the middle leaves the database
// as it was before the change. Transactions nest (as savepoints); the
// outermost one commits when it goes out of scope.
class Transaction
{
public:
    explicit Transaction(int key);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Undoes every write made since construction; nothing is committed.
    void rollback();
    // False when the database was not open or the transaction could not start.
    bool isOpen() const { return mOpen; }

private:
    int mKey;
    bool mOpen;
};

} // namespace GameKit::PlayerRows
