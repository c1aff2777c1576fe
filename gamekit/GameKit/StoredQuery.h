#pragma once

// SQL that content stores in a database row (a hub tile's counters) runs only
// as one read-only statement. Stored SQL is content that a download could
// replace: a text holding a second statement, or asking for anything but
// reading (writing, attaching, changing pragmas or the schema), is refused
// before it runs, with a log line, and counts as a statement without a row.

#include <string>

namespace GameKit::StoredQuery
{

// Column 0 of the first row of the statement on the database of that key;
// false (value untouched) when the text is refused or returns no row.
bool firstInt(int databaseKey, const std::string& sql, int& value);
// The same, column 0 read as text.
bool firstText(int databaseKey, const std::string& sql, std::string& value);

} // namespace GameKit::StoredQuery
