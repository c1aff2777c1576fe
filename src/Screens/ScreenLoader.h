#pragma once

#include "GameKit/ScreenKit.h"

#include "Screens/GameScreen.h"

#include <cstddef>

namespace Ondrel
{

// The main game's screen loader: builds the screen of a ScreenTypes id. The
// shell registers screenFromName with the screen manager (order key 50) for
// the whole run; ids outside the table are left to other loaders.
class ScreenLoader
{
public:
    // The order key under which the shell registers the loader.
    static constexpr unsigned int ORDER_KEY = 50;

    // Null maker while the screen is not built yet: the id is known, but
    // the loader logs and builds nothing.
    using Entry = GameKit::ScreenTableEntry;

    // `data` is the screen manager's Kestovar::ScreenLoadRequest.
    void screenFromName(void* data);

    // The whole table, in id order.
    static const Entry* entries(std::size_t& count);
    // The entry of an id, or null when the id is not a main-game screen.
    static const Entry* find(unsigned int id);
};

} // namespace Ondrel
