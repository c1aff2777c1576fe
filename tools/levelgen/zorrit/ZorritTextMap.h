#pragma once

#include "TextMapCore.h"

#include <string>

// The sibling game's levels written as text, with their own legend of the 12
// palette colours (tools/levelgen/README.md).
namespace Zorrit::LevelTextMap
{

using KestovarTools::TextMap::Image;

// The character of each palette index: empty, dirt, rock, ice, algae, coal,
// plain solid, then the seeds water, steam and black ooze (neutral, hot,
// cold).
inline constexpr char LEGEND[] = {'.', '#', 'R', 'I', 'A', 'C', 'X', 'w', 's', 'o', 'h', 'c'};
inline constexpr int LEGEND_SIZE = int(sizeof(LEGEND));

// The legend with the sibling game's palette.
const KestovarTools::TextMap::Legend& legend();

// Reads a sibling text map (see KestovarTools::TextMap::parse).
bool parse(const std::string& text, Image& out, std::string& error);

} // namespace Zorrit::LevelTextMap
