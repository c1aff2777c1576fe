#pragma once

// The rock both games' thin-wall tests throw fluid at: text maps of open
// cells and rock, and three walls two or three cells thick (upright, flat and
// sloping), each with the direction to throw at it, the cell the n-th
// particle starts from and the test for a cell past it; and particles flung
// out of play, which both games remove.

#include "Utilities/Vector2.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

// A map of open cells with rock where `rock(x, y)`.
inline std::string rockMap(int width, int height, const std::function<bool(int, int)>& rock)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            map += rock(x, y) ? 'R' : '.';
        }
        map += '\n';
    }
    return map;
}

struct ThinWall
{
    const char* what;
    std::string map;
    Kestovar::Vector2 direction;                 // of the throw
    std::function<Kestovar::Vector2(int)> start; // cell of the n-th particle
    std::function<bool(int x, int y)> past;      // a cell beyond the wall
};

// Starts far enough apart that the particles do not touch each other.
inline std::vector<ThinWall> thinWalls()
{
    using Kestovar::Vector2;
    return {
        {"a wall in columns 20-21", rockMap(40, 80, [](int x, int) { return x == 20 || x == 21; }), Vector2(1.0f, 0.0f),
         [](int n) { return Vector2(17.0f, float(2 + 4 * n)); }, [](int x, int) { return x > 21; }},
        {"a floor in rows 50-51", rockMap(80, 60, [](int, int y) { return y == 50 || y == 51; }), Vector2(0.0f, -1.0f),
         [](int n) { return Vector2(float(2 + 4 * n), 47.0f); }, [](int, int y) { return y > 51; }},
        {"a slope three cells wide", rockMap(80, 80, [](int x, int y) { return x - y >= 10 && x - y <= 12; }),
         Vector2(1.0f, 1.0f) * (1.0f / std::sqrt(2.0f)),
         [](int n) { return Vector2(float(4 + 3 * n), float(12 + 3 * n)); }, [](int x, int y) { return x - y > 12; }},
    };
}

// A particle set in a level whose box is `min`-`max`: at a place and with a
// last move (position - previous), and whether the next step keeps it.
struct FlungParticle
{
    const char* what;
    Kestovar::Vector2 position;
    Kestovar::Vector2 move;
    bool kept;
};

// For a closed level: far outside it, too fast for any level and not a
// number are out of play; just below the floor (where steam stays) and
// just over the top (where water falls back) are not.
inline std::vector<FlungParticle> flungParticles(const Kestovar::Vector2& min, const Kestovar::Vector2& max)
{
    using Kestovar::Vector2;
    const float side = std::max(max.x - min.x, max.y - min.y);
    const Vector2 middle = (min + max) * 0.5f;
    const float nan = std::nanf("");
    return {
        {"steam just below the floor", Vector2(middle.x, min.y - 2.0f), Vector2(0.0f, 0.01f), true},
        {"far below the floor", Vector2(middle.x, min.y - 1.5f * side), Vector2(0.0f, 0.0f), false},
        {"far over the top", Vector2(middle.x, max.y + 1.5f * side), Vector2(0.0f, 0.0f), false},
        {"a level's length in one step", middle, Vector2(0.0f, 1.2f * side), false},
        {"2^31 units in one step", middle, Vector2(0.0f, -2147483648.0f), false},
        {"not a number", Vector2(nan, middle.y), Vector2(0.0f, 0.0f), false},
    };
}

} // namespace Kestovar::Testing
