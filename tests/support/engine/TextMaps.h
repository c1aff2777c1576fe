#pragma once

// Small text maps of level cells that tests and benchmarks of both games
// build levels from.

#include <cstddef>
#include <string>

namespace Kestovar::Testing
{

// A level `width` cells wide and 120 high: rock walls two cells wide and a
// rock floor from row 112, soil from row 96, and a pool of water in rows
// 90-95 from column `poolLeft` up to (not taking in) `poolRight`; air above.
inline std::string poolOnSoilMap(int width, int poolLeft, int poolRight)
{
    std::string map;
    for (int y = 0; y < 120; ++y)
    {
        std::string row(std::size_t(width), '.');
        for (int x = 0; x < width; ++x)
        {
            if (x < 2 || x >= width - 2 || y >= 112)
            {
                row[std::size_t(x)] = 'R';
            }
            else if (y >= 96)
            {
                row[std::size_t(x)] = '#';
            }
            else if (y >= 90 && x >= poolLeft && x < poolRight)
            {
                row[std::size_t(x)] = 'w';
            }
        }
        map += row + "\n";
    }
    return map;
}

} // namespace Kestovar::Testing
