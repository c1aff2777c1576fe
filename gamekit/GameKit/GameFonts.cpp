// The icon glyphs both games' texts show inline, and the loading of a
// language's font pair.

#include "GameKit/GameFonts.h"

#include "Containers/SharedPtr.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

namespace GameKit
{

using Kestovar::BitmapFont;
using Kestovar::FontManager;
using Kestovar::Rect;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::TextureManager;
using Kestovar::Vector2;

namespace
{

// One picture and its placement. The size is given apart from the source rectangle and may differ
// from it: the large duck is 39 by 34 in its file but has size 39 by 39.
struct GlyphImage
{
    const char* image;
    Rect rect;
    Vector2 size;
    Vector2 offset;
    // Kept separate from the width, so a picture can take more or less room than it covers: the
    // large dollar sign is 18 wide and advances 17.
    float advance;
};

// The values are those callers pass to iconCodes as a plain int, so they must stay 1 and 2.
enum GlyphFont
{
    NORMAL = 1,
    OUTLINED = 2,
};

// One character code in one font, with a picture for each icon set. A code that both fonts show
// needs an entry for each, as 10031 and 10030 have. Both sets may name the same file with a
// different size or offset, as the gear does.
struct IconGlyph
{
    uint32_t code;
    GlyphFont font;
    GlyphImage large;
    GlyphImage small;
};

// The inline icons of the texts: ducks, social buttons, currencies, menu
// symbols, collectibles and food.
const IconGlyph ICON_GLYPHS[] = {
    {9734,
     NORMAL,
     {"/Fonts/duck-34.png", {0, 0, 39, 34}, {39, 39}, {0, 0}, 39},
     {"/Fonts/duck-22.png", {0, 0, 27, 22}, {27, 22}, {0, 0}, 27}},
    {9760,
     NORMAL,
     {"/Fonts/vexley_duck-34.png", {0, 0, 39, 34}, {39, 39}, {0, 0}, 39},
     {"/Fonts/vexley_duck-22.png", {0, 0, 27, 22}, {27, 22}, {0, 0}, 27}},
    {8795,
     NORMAL,
     {"/Fonts/mystery_duck-34.png", {0, 0, 28, 34}, {28, 39}, {0, 0}, 28},
     {"/Fonts/mystery_duck-22.png", {0, 0, 18, 22}, {18, 22}, {0, 0}, 18}},
    {10041,
     NORMAL,
     {"/Fonts/Ducks2_boltwick_34.png", {0, 0, 39, 34}, {39, 39}, {0, 0}, 39},
     {"/Fonts/Ducks2_boltwick_22.png", {0, 0, 27, 22}, {27, 22}, {0, 0}, 27}},
    {10031,
     NORMAL,
     {"/Fonts/twitter_char_white.png", {0, 0, 50, 36}, {50, 36}, {-8, 6}, 50},
     {"/Fonts/twitter_char_white-22.png", {0, 0, 40, 29}, {40, 29}, {0, -4}, 40}},
    {10031,
     OUTLINED,
     {"/Fonts/twitter_char_white_outlined.png", {0, 0, 50, 36}, {50, 36}, {-8, 6}, 50},
     {"/Fonts/twitter_char_white_outlined-22.png", {0, 0, 40, 29}, {40, 29}, {0, -4}, 40}},
    {10030,
     NORMAL,
     {"/Fonts/facebook_char.png", {0, 0, 36, 36}, {36, 36}, {-10, 5}, 36},
     {"/Fonts/facebook_char-22.png", {0, 0, 29, 29}, {29, 29}, {0, -3}, 29}},
    {10030,
     OUTLINED,
     {"/Fonts/facebook_char.png", {0, 0, 36, 36}, {36, 36}, {-10, 5}, 36},
     {"/Fonts/facebook_char-22.png", {0, 0, 29, 29}, {29, 29}, {0, -3}, 29}},
    {36,
     NORMAL,
     {"/Fonts/currency_dollar-34.png", {0, 0, 18, 26}, {18, 26}, {0, 7}, 17},
     {"/Fonts/currency_dollar-22.png", {0, 0, 14, 20}, {14, 20}, {0, 5}, 14}},
    {8364,
     NORMAL,
     {"/Fonts/currency_euro-34.png", {0, 0, 22, 27}, {22, 27}, {-2, 6}, 19},
     {"/Fonts/currency_euro-22.png", {0, 0, 19, 22}, {19, 22}, {-1, 4}, 17}},
    {165,
     NORMAL,
     {"/Fonts/currency_yen-34.png", {0, 0, 22, 27}, {22, 27}, {-2, 6}, 19},
     {"/Fonts/currency_yen-22.png", {0, 0, 16, 20}, {16, 20}, {-1, 4}, 17}},
    {163,
     NORMAL,
     {"/Fonts/currency_pound-34.png", {0, 0, 19, 27}, {19, 27}, {-1, 7}, 17},
     {"/Fonts/currency_pound-22.png", {0, 0, 14, 20}, {14, 20}, {0, 5}, 15}},
    {9881,
     OUTLINED,
     {"/Fonts/gear-34.png", {0, 0, 60, 60}, {42, 42}, {0, 0}, 39},
     {"/Fonts/gear-34.png", {0, 0, 60, 60}, {60, 60}, {-4, -4}, 39}},
    {9401,
     OUTLINED,
     {"/Fonts/more_norvane-34.png", {0, 0, 60, 60}, {42, 42}, {0, 0}, 39},
     {"/Fonts/more_norvane-34.png", {0, 0, 60, 60}, {60, 60}, {-4, -4}, 39}},
    {9992,
     OUTLINED,
     {"/Fonts/globe-34.png", {0, 0, 42, 42}, {42, 42}, {0, 0}, 39},
     {"/Fonts/globe-34.png", {0, 0, 42, 42}, {42, 42}, {0, -2}, 39}},
    {9856,
     NORMAL,
     {"/Fonts/collectible-34.png", {0, 0, 24, 34}, {34, 39}, {0, 0}, 39},
     {"/Fonts/collectible-22.png", {0, 0, 15, 22}, {15, 22}, {0, 0}, 27}},
    {9832,
     NORMAL,
     {"/Fonts/food-34.png", {0, 0, 28, 34}, {28, 39}, {0, 0}, 39},
     {"/Fonts/food-22.png", {0, 0, 18, 22}, {18, 22}, {0, 0}, 27}},
};

// Kept out of the icon table because it is added only on request and has one picture for both icon
// sets. For the same reason iconCodes does not list code 169.
const GlyphImage COPYRIGHT_GLYPH = {"/Fonts/circle-c.png", {0, 0, 29, 28}, {29, 28}, {0, 0}, 30};

// The empty callback and the final false are the same arguments the gallery's texture loader
// passes.
SharedPtr<Texture> texture(const char* file)
{
    return TextureManager::getManager()->getTexture(file, SharedPtr<Kestovar::Callback>(),
                                                    Kestovar::FileManager::PLATFORM_TAGGED, false);
}

// Does nothing for a null font, so callers can pass the result of a font lookup unchecked. The
// offset comes separately from the glyph because loadGameFonts replaces it for some codes; the one
// stored in the glyph is not read here.
void addGlyph(BitmapFont* font, uint32_t code, const GlyphImage& glyph, const Vector2& offset)
{
    if (font)
    {
        font->addGlyphKey(code, glyph.rect, glyph.size, offset, glyph.advance, texture(glyph.image));
    }
}

} // namespace

// Filters the icon table by font and keeps the table's order. Font 2 gives 10031, 10030, 9881,
// 9401 and 9992; a number that matches neither font gives an empty list.
std::vector<uint32_t> iconCodes(int font)
{
    std::vector<uint32_t> codes;
    for (const IconGlyph& icon : ICON_GLYPHS)
    {
        if (icon.font == font)
        {
            codes.push_back(icon.code);
        }
    }
    return codes;
}

// Rebuilds the pair from nothing: the old fonts go first, then both files are registered, and only
// then are the glyphs and modes applied to the new font objects. Since the glyphs are attached to
// those objects, each reload has to add them again.
void loadGameFonts(const FontChoice& choice)
{
    FontManager* fonts = FontManager::getInstancePtr();

    fonts->removeAllFonts();
    fonts->addFont("normal", choice.normal);
    fonts->addFont("outlined", choice.outlined);
    // Looked up after the reload so that the pointers name the new pair. Either may be null, and
    // every use below checks for that.
    BitmapFont* normal = fonts->getFont("normal");
    BitmapFont* outlined = fonts->getFont("outlined");
    if (choice.wrapAtCharacters)
    {
        for (BitmapFont* font : {normal, outlined})
        {
            if (font)
            {
                // Mode 0 is the one that breaks lines at any character. Without wrapAtCharacters
                // the fonts keep the mode they were created with.
                font->setWrapMode(0);
            }
        }
    }
    if (choice.copyright)
    {
        addGlyph(normal, 169, COPYRIGHT_GLYPH, COPYRIGHT_GLYPH.offset);
    }
    for (const IconGlyph& icon : ICON_GLYPHS)
    {
        const GlyphImage& image = choice.smallIcons ? icon.small : icon.large;
        Vector2 offset = image.offset;
        // The replacement goes by code alone, so it reaches the entries of both fonts. For the
        // large set it changes only the height: 10031 goes from (-8, 6) to (-8, -1), and 10030
        // from (-10, 5) to (-10, -2).
        if (choice.socialOffsets && icon.code == 10031)
        {
            offset = Vector2(-8, -1);
        }
        else if (choice.socialOffsets && icon.code == 10030)
        {
            offset = Vector2(-10, -2);
        }
        // Each entry goes to exactly one font, and if that font is missing the entry is skipped
        // while the others are still added.
        addGlyph(icon.font == NORMAL ? normal : outlined, icon.code, image, offset);
    }
    if (outlined)
    {
        outlined->setBlendMode(choice.outlinedBlendMode);
    }
}

} // namespace GameKit
