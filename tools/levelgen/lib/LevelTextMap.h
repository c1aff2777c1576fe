#pragma once

#include "TextMapCore.h"

#include <string>

// The main game's levels written as text: tools/levelgen turns them into
// level images, and the tests and benchmarks build their levels from them.
// The format is described in tools/levelgen/README.md.
namespace Ondrel::LevelTextMap
{

using KestovarTools::TextMap::COMMENT;
using KestovarTools::TextMap::Image;

// The character of each palette index of the level image: empty, soil, rock,
// rock highlight, rock shadow, algae, coal, goal room, then the fluid seeds
// contaminated water, water, lava, steam and mud.
inline constexpr char LEGEND[] = {'.', '#', 'R', 'H', 'S', 'A', 'C', 'G', 'p', 'w', 'l', 's', 'm'};
inline constexpr int LEGEND_SIZE = int(sizeof(LEGEND));

// The legend with the main game's palette.
const KestovarTools::TextMap::Legend& legend();

// The palette index of a map character, -1 for none.
int paletteIndexOf(char c);

// Reads a text map (see KestovarTools::TextMap::parse).
bool parse(const std::string& text, Image& out, std::string& error);

} // namespace Ondrel::LevelTextMap
