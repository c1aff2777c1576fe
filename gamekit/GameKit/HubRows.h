#pragma once

// The storyline hub's tiles as both games store them: one row of a player
// database's HubInfo table per tile, in the table's order. The tables differ
// only in the names of the three columns of the tile's main counter (the main
// game counts ducks, the sibling game stars); each game names them.

#include "Utilities/Color.h"

#include <string>
#include <vector>

namespace GameKit
{

struct HubRow
{
    int id = 0;
    int storyline = -1;
    std::string titleTexture, mainTexture, frameTexture;
    Kestovar::Color textColor = Kestovar::Color::White;
    std::string line1, line2;
    // The main counter's glyph and its two stored queries (earned, of all),
    // then the item counter's.
    std::string counterCharacter, itemCharacter;
    std::string counterSQL1, counterSQL2, itemSQL1, itemSQL2;
    std::string textButton, alertText;
};

// The names of a game's main-counter columns.
struct HubCounterColumns
{
    const char* character;
    const char* sql1;
    const char* sql2;
};

// Every row of the HubInfo table of the database under `key`; none when the
// database is not open or has no such table.
std::vector<HubRow> readHubRows(int key, const HubCounterColumns& columns);

} // namespace GameKit
