#pragma once

#include "Utilities/Color.h"

#include <cstdint>
#include <string>
#include <vector>

// The text-map reader both games' level maps share: one character per cell,
// one line per row, the top row first; each character stands for one entry
// of the game's level palette. tools/levelgen/README.md has the format.
namespace KestovarTools::TextMap
{

// Lines starting with this character are comments.
inline constexpr char COMMENT = ';';

// A game's map characters: chars[i] stands for palette[i].
struct Legend
{
    const char* chars = nullptr;
    const Kestovar::Color* palette = nullptr;
    int size = 0;
};

// A level image: 8-bit RGBA, rows from the top.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The palette index of a map character, -1 for none.
int paletteIndexOf(const Legend& legend, char c);

// Reads a text map. Returns false, with the reason (line and column
// included) in `error`, for an empty map, rows of different widths or a
// character outside the legend.
bool parse(const Legend& legend, const std::string& text, Image& out, std::string& error);

} // namespace KestovarTools::TextMap
