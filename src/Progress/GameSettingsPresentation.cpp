// Shared presentation resources: the two game fonts of the current language
// with their icon glyphs, the fluids' textures, and themed names.

#include "Progress/GameSettings.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"

#include <cstdint>

namespace Ondrel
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

struct FontChoice
{
    const char* face;
    const char* normal;
    const char* outlined;
    bool wrapAtCharacters;
    bool smallIcons;
    bool copyright;
    // The large icon set with the social icons moved for this face.
    bool secondOffsets;
};

FontChoice fontsFor(Kestovar::Language language)
{
    switch (language)
    {
        case Kestovar::JAPANESE:
            return {"DFHSGothic Std W7",
                    "/Fonts/DFHS-GothicW7-21.fnt",
                    "/Fonts/DFHS-GothicW7-26-outline.fnt",
                    true,
                    true,
                    false,
                    false};
        case Kestovar::KOREAN:
            return {"FBGreen", "/Fonts/FBGreen-34.fnt", "/Fonts/FBGreen-34-outline.fnt", true, false, true, true};
        case Kestovar::CHINESE_SIMPLIFIED:
            return {"DFPShaoNvW5-GB",
                    "/Fonts/DFPShaoNv-26.fnt",
                    "/Fonts/DFPShaoNv-26-outline.fnt",
                    true,
                    true,
                    true,
                    false};
        case Kestovar::CHINESE_TRADITIONAL:
            return {"DFPGirlW7-B5", "/Fonts/DFPGirl-26.fnt", "/Fonts/DFPGirl-26-outline.fnt", true, true, true, false};
        case Kestovar::RUSSIAN:
            return {"Dom Casual BT",
                    "/Fonts/DomCasual-42.fnt",
                    "/Fonts/DomCasual-42-outline.fnt",
                    false,
                    false,
                    false,
                    false};
        default:
            return {"Bleeker", "/Fonts/Bleeker-42.fnt", "/Fonts/Bleeker-42-outline.fnt", false, false, false, false};
    }
}

struct GlyphImage
{
    const char* image;
    Rect rect;
    Vector2 size;
    Vector2 offset;
    float advance;
};

enum GlyphFont
{
    NORMAL = 1,
    OUTLINED = 2,
};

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

const GlyphImage COPYRIGHT_GLYPH = {"/Fonts/circle-c.png", {0, 0, 29, 28}, {29, 28}, {0, 0}, 30};

SharedPtr<Texture> texture(const char* file)
{
    return TextureManager::getManager()->getTexture(file, SharedPtr<Kestovar::Callback>(),
                                                    Kestovar::FileManager::PLATFORM_TAGGED, false);
}

void addGlyph(BitmapFont* font, uint32_t code, const GlyphImage& glyph, const Vector2& offset)
{
    if (font)
    {
        font->addGlyphKey(code, glyph.rect, glyph.size, offset, glyph.advance, texture(glyph.image));
    }
}

// Registers the two fonts of the choice, with their icon glyphs.
void loadFonts(const FontChoice& choice)
{
    FontManager* fonts = FontManager::getInstancePtr();

    fonts->removeAllFonts();
    fonts->addFont("normal", choice.normal);
    fonts->addFont("outlined", choice.outlined);
    BitmapFont* normal = fonts->getFont("normal");
    BitmapFont* outlined = fonts->getFont("outlined");
    if (choice.wrapAtCharacters)
    {
        for (BitmapFont* font : {normal, outlined})
        {
            if (font)
            {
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
        if (choice.secondOffsets && icon.code == 10031)
        {
            offset = Vector2(-8, -1);
        }
        else if (choice.secondOffsets && icon.code == 10030)
        {
            offset = Vector2(-10, -2);
        }
        addGlyph(icon.font == NORMAL ? normal : outlined, icon.code, image, offset);
    }
}

} // namespace

void GameSettings::reloadGameFonts()
{
    FontManager* fonts = FontManager::getInstancePtr();
    fonts->mTextureFolder = "/Fonts/";
    const FontChoice choice = fontsFor(Kestovar::TextManager::mCurrentLanguage);

    BitmapFont* current = fonts->getFont("normal");
    if (!current || current->getFaceName() != choice.face)
    {
        loadFonts(choice);
        NotificationSingleton::getInstancePtr()->reloadFont();
    }

    // The download offer's layout is built again in the new fonts, with its
    // text in the current language.
    if (Notification* offer = NotificationSingleton::getInstancePtr()->getNotification("hd_assets"))
    {
        offer->reloadWidgets();
        if (auto* label = dynamic_cast<Kestovar::Widget_Label*>(offer->mWidgetManager.getWidget(1)))
        {
            label->setText(Kestovar::TextManager::getString("HD_ASSETS"));
        }
    }
}

void GameSettings::loadFluidTextures()
{
    const bool largeMemory = Kestovar::PlatformManager::getInstancePtr()->getMemoryTier() > 128;
    SharedPtr<Texture> shared = texture(largeMemory ? "/Textures/water_color.png" : "/Textures/water_color_gpu1.png");
    SharedPtr<Texture> waterAlpha = texture("/Textures/water_alpha.png");
    SharedPtr<Texture> ooze = texture("/Textures/water_color_ooze.png");

    OndrelConstants::FluidDescription* fluids = OndrelConstants::FluidDescriptions;
    fluids[OndrelConstants::FT_STEAM].mColorTexture = texture("/Textures/steam_color.png");
    fluids[OndrelConstants::FT_STEAM].mMurkTexture = texture("/Textures/steam_murk.png");
    fluids[OndrelConstants::FT_STEAM].mAlphaTexture = texture("/Textures/steam_alpha.png");

    fluids[OndrelConstants::FT_WATER].mColorTexture = shared;
    fluids[OndrelConstants::FT_WATER].mMurkTexture = shared;
    fluids[OndrelConstants::FT_WATER].mAlphaTexture = waterAlpha;

    fluids[OndrelConstants::FT_MUD].mColorTexture = shared;
    fluids[OndrelConstants::FT_MUD].mMurkTexture = ooze;
    fluids[OndrelConstants::FT_MUD].mAlphaTexture = waterAlpha;

    fluids[OndrelConstants::FT_CONTAMINATED].mColorTexture = shared;
    fluids[OndrelConstants::FT_CONTAMINATED].mMurkTexture = texture("/Textures/water_color.png");
    fluids[OndrelConstants::FT_CONTAMINATED].mAlphaTexture = waterAlpha;

    fluids[OndrelConstants::FT_LAVA].mColorTexture = shared;
    fluids[OndrelConstants::FT_LAVA].mMurkTexture = ooze;
    fluids[OndrelConstants::FT_LAVA].mAlphaTexture = waterAlpha;
}

std::string GameSettings::appendTheme(const std::string& name)
{
    return themeSuffix.empty() ? name : name + "_" + themeSuffix;
}

std::string GameSettings::appendDuckSuffix(const std::string& name)
{
    return duckSuffix.empty() ? name : name + "_" + duckSuffix;
}

} // namespace Ondrel
