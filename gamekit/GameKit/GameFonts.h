#pragma once

// The two bitmap fonts both games draw their texts with, "normal" and
// "outlined", with the small pictures the texts place inline by character
// code (ducks, social marks, currencies, menu symbols, collectibles, food).
// The glyph pictures are the main game's ("/Fonts/"); each game says per
// language which font files it loads and how (FontChoice).

#include "Graphics/GraphicsGL.h"

#include <cstdint>
#include <vector>

namespace GameKit
{

struct FontChoice
{
    // The face the "normal" font file names; a loaded "normal" font of this
    // face means the pair need not be built again.
    const char* face;
    const char* normal;
    const char* outlined;
    // Both fonts break lines at any character instead of at words.
    bool wrapAtCharacters;
    // The 22-pixel icon set instead of the 34-pixel one.
    bool smallIcons;
    // The picture of a copyright sign (code 169) in "normal".
    bool copyright;
    // The large set's social marks moved for this face.
    bool socialOffsets;
    // How "outlined" mixes its vertex colour with its glyphs; "normal" keeps
    // multiplying.
    Kestovar::VertexColorBlendMode outlinedBlendMode;
};

// Character codes of the inline pictures a font of the pair receives
// (1 "normal", 2 "outlined").
std::vector<uint32_t> iconCodes(int font);

// Replaces every registered font with the choice's pair and adds the icon
// glyphs. Each picture comes from the texture manager, so one already
// loaded is shared.
void loadGameFonts(const FontChoice& choice);

} // namespace GameKit
