/*
 * Holds the shared column names and joins a game's own names to them at compile time.
 * levelInfoColumnsWith takes its array size from both lists, so adding a shared column resizes
 * each game's result without further edits.
 */
#pragma once

// The LevelInfo columns both games' player databases share, in the table's
// column order. A game whose table has more columns appends them after
// these.

#include <array>
#include <cstddef>
#include <iterator>

namespace GameKit
{

// Order matters: a name's place here is its index in every joined array, so inserting one in the
// middle shifts all that follow.
inline constexpr const char* LEVEL_INFO_COLUMNS[] = {"ID",
                                                     "Name",
                                                     "Filename",
                                                     "PackName",
                                                     "Stars",
                                                     "Unlocked",
                                                     "TimesPlayed",
                                                     "TimesFinished",
                                                     "ParTime",
                                                     "BestScore",
                                                     "CollectibleFound",
                                                     "PlayTime",
                                                     "TimesRetried",
                                                     "IgnoreInStarCount",
                                                     "Type",
                                                     "StartDate",
                                                     "EndDate",
                                                     "Available",
                                                     "IsBonus"};

// The shared columns followed by a game's own.
template <std::size_t N>
constexpr std::array<const char*, std::size(LEVEL_INFO_COLUMNS) + N> levelInfoColumnsWith(const char* const (&more)[N])
{
    // The empty braces initialise the array, which constant evaluation requires before C++20. Just
    // the pointers are copied, so a game's names must outlive the result; string literals do.
    std::array<const char*, std::size(LEVEL_INFO_COLUMNS) + N> columns{};
    std::size_t i = 0;
    for (const char* column : LEVEL_INFO_COLUMNS)
    {
        columns[i++] = column;
    }
    // Continues at the index the first loop reached: with 19 shared names, two extra ones land at
    // 19 and 20 and fill the array exactly.
    for (const char* column : more)
    {
        columns[i++] = column;
    }
    return columns;
}

} // namespace GameKit
