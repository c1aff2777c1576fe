#pragma once

#include "GameKit/ScreenKit.h"

#include <cstddef>

namespace Zorrit
{

// The sibling game's screen loader: builds the screen of an id from 500 to
// 533 (ScreenIds.h). The shell that starts the sibling game registers
// screenFromName with the screen manager (order key 50) and removes it when
// the game stops; ids without a row are left to other loaders.
class ScreenLoader
{
public:
    static constexpr unsigned int ORDER_KEY = 50;

    using Entry = GameKit::ScreenTableEntry;

    // `data` is the screen manager's Kestovar::ScreenLoadRequest.
    void screenFromName(void* data);

    // The whole table, in id order.
    static const Entry* entries(std::size_t& count);
    // The row of an id, or null.
    static const Entry* find(unsigned int id);
};

} // namespace Zorrit
