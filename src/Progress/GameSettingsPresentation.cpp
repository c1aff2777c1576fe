// Shared presentation resources: the two game fonts of the current language
// with their icon glyphs, the fluids' textures, and themed names.

#include "Drawing/Textures.h"
#include "GameKit/GameFonts.h"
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
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::TextureManager;

namespace
{

GameKit::FontChoice fontsFor(Kestovar::Language language)
{
    // A language without its own case takes the default face, so switching between two such
    // languages keeps the same face and reloadGameFonts loads nothing. The values are matched by
    // position, so an entry must keep their order. The face name must equal what the loaded font
    // reports through getFaceName; otherwise reloadGameFonts would load the fonts again on each
    // call.
    switch (language)
    {
        case Kestovar::JAPANESE:
            return {"DFHSGothic Std W7",
                    "/Fonts/DFHS-GothicW7-21.fnt",
                    "/Fonts/DFHS-GothicW7-26-outline.fnt",
                    true,
                    true,
                    false,
                    false,
                    Kestovar::VertexColorBlendMultiply};
        case Kestovar::KOREAN:
            return {"FBGreen", "/Fonts/FBGreen-34.fnt",           "/Fonts/FBGreen-34-outline.fnt", true, false, true,
                    true,      Kestovar::VertexColorBlendMultiply};
        case Kestovar::CHINESE_SIMPLIFIED:
            return {"DFPShaoNvW5-GB",
                    "/Fonts/DFPShaoNv-26.fnt",
                    "/Fonts/DFPShaoNv-26-outline.fnt",
                    true,
                    true,
                    true,
                    false,
                    Kestovar::VertexColorBlendMultiply};
        case Kestovar::CHINESE_TRADITIONAL:
            return {
                "DFPGirlW7-B5", "/Fonts/DFPGirl-26.fnt",           "/Fonts/DFPGirl-26-outline.fnt", true, true, true,
                false,          Kestovar::VertexColorBlendMultiply};
        case Kestovar::RUSSIAN:
            return {"Dom Casual BT",
                    "/Fonts/DomCasual-42.fnt",
                    "/Fonts/DomCasual-42-outline.fnt",
                    false,
                    false,
                    false,
                    false,
                    Kestovar::VertexColorBlendMultiply};
        default:
            return {"Bleeker", "/Fonts/Bleeker-42.fnt",           "/Fonts/Bleeker-42-outline.fnt", false, false, false,
                    false,     Kestovar::VertexColorBlendMultiply};
    }
}

} // namespace

void GameSettings::reloadGameFonts()
{
    // The texture folder is set on each call, ahead of any loading below, even when the fonts turn
    // out to be the right ones already.
    FontManager* fonts = FontManager::getInstancePtr();
    fonts->mTextureFolder = "/Fonts/";
    const GameKit::FontChoice choice = fontsFor(Kestovar::TextManager::mCurrentLanguage);

    // Only "normal" is checked, and its face name stands for both fonts. No font yet, as on a
    // first call, counts as a mismatch and leads to loading.
    BitmapFont* current = fonts->getFont("normal");
    if (!current || current->getFaceName() != choice.face)
    {
        GameKit::loadGameFonts(choice);
        // Follows the load, so that the notifications pick up the new fonts rather than the ones
        // just replaced.
        NotificationSingleton::getInstancePtr()->reloadFont();
    }

    // The download offer's layout is built again in the new fonts, with its
    // text in the current language.
    if (Notification* offer = NotificationSingleton::getInstancePtr()->getNotification("hd_assets"))
    {
        // Runs even when the face did not change, since two languages can share a font but not a
        // text. The label is looked up only after the rebuild, so the text goes to the new
        // layout's widget.
        offer->reloadWidgets();
        // The cast gives null when widget 1 is missing or is not a label, and the text is then
        // left alone.
        if (auto* label = dynamic_cast<Kestovar::Widget_Label*>(offer->mWidgetManager.getWidget(1)))
        {
            label->setText(Kestovar::TextManager::getString("HD_ASSETS"));
        }
    }
}

void GameSettings::loadFluidTextures()
{
    // The limit is strict: a tier of exactly 128 still takes the gpu1 texture.
    const bool largeMemory = Kestovar::PlatformManager::getInstancePtr()->getMemoryTier() > 128;
    // Loaded once and handed to water, mud, contaminated water and lava alike, as is the alpha
    // texture below.
    SharedPtr<Texture> shared = texture(largeMemory ? "/Textures/water_color.png" : "/Textures/water_color_gpu1.png");
    SharedPtr<Texture> waterAlpha = texture("/Textures/water_alpha.png");
    SharedPtr<Texture> ooze = texture("/Textures/water_color_ooze.png");

    // The descriptions are a table outside this class, so the textures stay referenced there after
    // the local pointers are gone.
    OndrelConstants::FluidDescription* fluids = OndrelConstants::FluidDescriptions;
    fluids[OndrelConstants::FT_STEAM].mColorTexture = texture("/Textures/steam_color.png");
    fluids[OndrelConstants::FT_STEAM].mMurkTexture = texture("/Textures/steam_murk.png");
    fluids[OndrelConstants::FT_STEAM].mAlphaTexture = texture("/Textures/steam_alpha.png");

    fluids[OndrelConstants::FT_WATER].mColorTexture = shared;
    fluids[OndrelConstants::FT_WATER].mMurkTexture = shared;
    fluids[OndrelConstants::FT_WATER].mAlphaTexture = waterAlpha;

    // Mud and lava get the same three textures; they differ from water only in taking the ooze
    // texture as murk.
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

// With the suffix "snow", "menu" becomes "menu_snow". An empty suffix returns the name as it is,
// without a trailing underscore.
std::string GameSettings::appendTheme(const std::string& name)
{
    return themeSuffix.empty() ? name : name + "_" + themeSuffix;
}

// Works like appendTheme but on its own suffix, so the two can be chained; the order of the calls
// decides the order of the suffixes.
std::string GameSettings::appendDuckSuffix(const std::string& name)
{
    return duckSuffix.empty() ? name : name + "_" + duckSuffix;
}

} // namespace Ondrel
