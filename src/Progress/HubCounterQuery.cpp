/*
 * Runs a tile's stored counter query by handing its text unchanged, with the player database's
 * key, to the StoredQuery functions of GameKit.
 */
#include "Progress/HubCounterQuery.h"

#include "Progress/PlayerDatabase.h"

#include "GameKit/StoredQuery.h"

namespace Ondrel::HubCounterQuery
{

bool firstInt(const std::string& sql, int& value)
{
    return GameKit::StoredQuery::firstInt(PlayerDatabase::KEY, sql, value);
}

bool firstText(const std::string& sql, std::string& value)
{
    return GameKit::StoredQuery::firstText(PlayerDatabase::KEY, sql, value);
}

} // namespace Ondrel::HubCounterQuery
