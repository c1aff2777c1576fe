#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Levels written as text: one character per cell, one line per row, the top
// row first. tools/levelgen turns them into level images, and the tests and
// benchmarks build their levels from them. The format is described in
// tools/levelgen/README.md.
namespace Ondrel::LevelTextMap
{

// The character of each palette index of the level image: empty, soil, rock,
// rock highlight, rock shadow, algae, coal, goal room, then the fluid seeds
// contaminated water, water, lava, steam and mud.
inline constexpr char LEGEND[] = {'.', '#', 'R', 'H', 'S', 'A', 'C', 'G', 'p', 'w', 'l', 's', 'm'};
inline constexpr int LEGEND_SIZE = int(sizeof(LEGEND));

// Lines starting with this character are comments.
inline constexpr char COMMENT = ';';

// The palette index of a map character, -1 for none.
int paletteIndexOf(char c);

// A level image: 8-bit RGBA, rows from the top.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a text map. Returns false, with the reason (line and column
// included) in `error`, for an empty map, rows of different widths or a
// character outside the legend.
bool parse(const std::string& text, Image& out, std::string& error);

} // namespace Ondrel::LevelTextMap
