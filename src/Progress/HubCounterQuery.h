#pragma once

// The counters of a storyline hub tile come from SQL stored in its HubInfo
// row (DuckSQL1, DuckSQL2, ItemSQL1, ItemSQL2). Stored SQL is content that a
// download could replace, so it runs only as one read-only statement: a text
// holding a second statement, or asking for anything but reading (writing,
// attaching, changing pragmas or the schema), is refused before it runs.

#include <string>

namespace Ondrel::HubCounterQuery
{

// Column 0 of the first row of the statement on the player database; false
// (value untouched) when the text is refused or returns no row.
bool firstInt(const std::string& sql, int& value);
// The same, column 0 read as text.
bool firstText(const std::string& sql, std::string& value);

} // namespace Ondrel::HubCounterQuery
