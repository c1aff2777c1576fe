// The sibling game's two fonts per language with their icon glyphs, and the
// pictures its fluids are drawn with.

#include "Drawing/PlatformTexture.h"
#include "GameKit/GameFonts.h"
#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Text/TextManager.h"

namespace Zorrit
{

using Kestovar::BitmapFont;
using Kestovar::FileManager;
using Kestovar::FontManager;
using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::TextureManager;

namespace
{

const char* const FONT_FOLDER = "/Zorrit/Fonts/";
const char* const WATER_COLOR = "/Zorrit/Textures/water_color.png";
const char* const WATER_ALPHA = "/Zorrit/Textures/water_alpha.png";

// The four Asian languages break lines at characters, add the copyright
// picture and (but Korean) take the small icons; the others take the large
// icons and break at words.
GameKit::FontChoice fontsFor(Kestovar::Language language)
{
    // The choices below are filled by position: face, normal file, outlined file, four flags,
    // blend. Two swapped flags would still compile, so check their order against
    // GameKit::FontChoice.
    constexpr auto OUTLINED_BLEND = Kestovar::VertexColorBlendAdd;
    switch (language)
    {
        case Kestovar::JAPANESE:
            // The face has to equal what the loaded \"normal\" font reports as its face name,
            // because reloadGameFonts compares the two; with a different spelling each call would
            // load the fonts again.
            return {"DFHSGothic-W7",
                    "/Zorrit/Fonts/HeiSeiGothic-26.fnt",
                    "/Zorrit/Fonts/HeiSeiGothic-26-outline.fnt",
                    true,
                    true,
                    true,
                    false,
                    OUTLINED_BLEND};
        case Kestovar::KOREAN:
            return {"KoreanFont",
                    "/Zorrit/Fonts/KoreanFont.fnt",
                    "/Zorrit/Fonts/KoreanFont-outline.fnt",
                    true,
                    false,
                    true,
                    true,
                    OUTLINED_BLEND};
        case Kestovar::CHINESE_SIMPLIFIED:
            return {"DFPYuanW9-GB",
                    "/Zorrit/Fonts/DFPYuanW9-26.fnt",
                    "/Zorrit/Fonts/DFPYuanW9-26-outline.fnt",
                    true,
                    true,
                    true,
                    false,
                    OUTLINED_BLEND};
        case Kestovar::CHINESE_TRADITIONAL:
            return {"DFPNYuanXBold-B5",
                    "/Zorrit/Fonts/DFNYuanXBold-26.fnt",
                    "/Zorrit/Fonts/DFNYuanXBold-26-outline.fnt",
                    true,
                    true,
                    true,
                    false,
                    OUTLINED_BLEND};
        // These three share one face, so a switch from Russian to Polish leaves reloadGameFonts
        // with nothing to load.
        case Kestovar::RUSSIAN:
        case Kestovar::CZECH:
        case Kestovar::POLISH:
            return {"BlocTT",
                    "/Zorrit/Fonts/Bloc-42.fnt",
                    "/Zorrit/Fonts/Bloc-42-outline.fnt",
                    false,
                    false,
                    false,
                    false,
                    OUTLINED_BLEND};
        default:
            return {"Las Vegas OT",
                    "/Zorrit/Fonts/LasVegas-42.fnt",
                    "/Zorrit/Fonts/LasVegas-42-outline.fnt",
                    false,
                    false,
                    false,
                    false,
                    OUTLINED_BLEND};
    }
}

} // namespace

void GameSettings::reloadGameFonts()
{
    FontManager* fonts = FontManager::getInstancePtr();
    // Set ahead of the early return, so the folder points to this game's fonts even when the right
    // face is already loaded.
    fonts->mTextureFolder = FONT_FOLDER;
    // Raised for the whole reload; both ways out of the method have to lower it again.
    isReloadingFonts = true;

    const GameKit::FontChoice choice = fontsFor(Kestovar::TextManager::mCurrentLanguage);
    const BitmapFont* current = fonts->getFont("normal");
    // Without a \"normal\" font, as before a first load, the test fails and the fonts are loaded.
    if (current != nullptr && current->getFaceName() == choice.face)
    {
        isReloadingFonts = false;
        return;
    }

    GameKit::loadGameFonts(choice);
    // The overlay comes after the load, since its text has to be rebuilt with the new fonts rather
    // than the old ones.
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->reloadFont();
    overlay->rebuildVODownloadUI();
    isReloadingFonts = false;
}

void GameSettings::loadFluidTextures()
{
    const SharedPtr<Texture> color = platformTexture(WATER_COLOR);
    const SharedPtr<Texture> alpha = platformTexture(WATER_ALPHA);
    // Taken by reference, so the assignments reach the table itself. Every fluid shares the same
    // two pictures: the colour one fills two slots, the alpha one the third.
    for (ZC::FluidDescription& fluid : ZC::FluidDescriptions)
    {
        fluid.texture = color;
        fluid.texture2 = color;
        fluid.texture3 = alpha;
    }
}

void GameSettings::reloadFluidTextures()
{
    for (const char* file : {WATER_COLOR, WATER_ALPHA})
    {
        const SharedPtr<Texture> picture = platformTexture(file);
        // A picture that could not be had is skipped, and the other one is still reloaded.
        if (picture)
        {
            // The pixels are replaced inside the existing texture object, so the fluids' pointers
            // need no update. The empty pointer means that no callback is passed.
            picture->reload(SharedPtr<Kestovar::Callback>(), FileManager::PLATFORM_TAGGED);
        }
    }
}

} // namespace Zorrit
