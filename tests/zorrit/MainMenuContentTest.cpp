// The sibling main menu over the shipped content: its boot chain finds every
// atlas, curve collection and sound it asks for, the promotion suffix picks
// the treasures' atlas, and the language picks the logo.

#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_MainMenu.h"

#include "Containers/Callback.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/CurveManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_MainMenu;

namespace ZorritMainMenuContentTest
{
namespace
{

// Calls a function with the callback's parameter record.
class Call : public Callback
{
public:
    explicit Call(std::function<void(void*)> function) : mCall(std::move(function)) {}
    void invoke(void* data) override { mCall(data); }

private:
    std::function<void(void*)> mCall;
};

SharedPtr<Callback> call(std::function<void(void*)> function)
{
    return SharedPtr<Callback>(new Call(std::move(function)));
}

const char* const kTreasures = "/Zorrit/Textures/collectibles.imagelist";
const char* const kPromoTreasures = "/Zorrit/Textures/collectibles_promo.imagelist";

class MainMenuContent : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        // Every test starts with the boot list's atlases unloaded, so a test
        // sees what its own boot loaded.
        forgetAtlases();
    }
    void TearDown() override
    {
        GameSettings::promotionSuffix.clear();
        forgetAtlases();
        ZorritMenus::TearDown();
    }
    static void forgetAtlases()
    {
        TextureManager* textures = TextureManager::getManager();
        for (int i = 0; i < Screen_MainMenu::mAtlasesToLoadCount; ++i)
        {
            textures->unloadTextureAtlas(Screen_MainMenu::mAtlasesToLoad[i].path);
        }
        textures->unloadTextureAtlas(kTreasures);
        textures->unloadTextureAtlas(kPromoTreasures);
    }
    Screen_MainMenu* bootMenu()
    {
        PropertyList properties;
        properties.setValueForKey("FirstLoad", Property(1));
        return open<Screen_MainMenu>(Zorrit::SID_MainMenu, properties);
    }
    // Frames until the boot chain has handed over; false when it never did.
    bool runBoot(Screen_MainMenu* menu)
    {
        for (int frames = 1; frames < 60; ++frames)
        {
            if (menu->isLoaded())
            {
                return true;
            }
            frame();
        }
        return false;
    }
    // The atlas's page read now (null when the list or the page failed). An
    // atlas that is loaded already answers at once.
    static SharedPtr<Texture> atlasPage(const std::string& list)
    {
        SharedPtr<Texture> page;
        TextureManager::getManager()->loadTextureAtlas(
            list, call([&page](void* data) { page = static_cast<TextureAtlasLoadedParameters*>(data)->texture; }));
        if (page.isNull())
        {
            return page;
        }
        return TextureManager::getManager()->getTexture(page->getFileName(), SharedPtr<Callback>(),
                                                        FileManager::PLATFORM_TAGGED, false);
    }
    static bool fileExists(const std::string& path)
    {
        bool exists = false;
        FileManager::getInstancePtr()->fileExists(
            path, call([&exists](void* data) {
                exists = static_cast<FileManager::FileExistsCallbackParameters*>(data)->exists;
            }),
            PropertyList());
        return exists;
    }
};

// The engine's loaders report each file they cannot find or read as an
// error on their channel.
std::vector<std::string> loaderErrors(const std::string& log)
{
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("[Kestovar] ERROR", 0) == 0)
        {
            errors.push_back(line);
        }
    }
    return errors;
}

TEST_F(MainMenuContent, TheBootChainFindsEverythingItLoads)
{
    testing::internal::CaptureStderr();
    Screen_MainMenu* menu = bootMenu();
    const bool handedOver = menu != nullptr && runBoot(menu);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(loaderErrors(log), std::vector<std::string>{});

    // Every atlas of the boot list and the treasures' atlas: its list and
    // its page (one of them a JPEG) load.
    std::vector<std::string> lists;
    for (int i = 0; i < Screen_MainMenu::mAtlasesToLoadCount; ++i)
    {
        lists.push_back(Screen_MainMenu::mAtlasesToLoad[i].path);
    }
    lists.push_back(kTreasures);
    for (const std::string& list : lists)
    {
        SCOPED_TRACE(list);
        const SharedPtr<Texture> page = atlasPage(list);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(page->hasGLTexture());
        EXPECT_GT(page->width_, 0u);
    }
    // The particles' page was asked for as soon as its list loaded.
    const SharedPtr<Texture> particles =
        TextureManager::getManager()->getCachedTexture("/Zorrit/Textures/particles.png");
    ASSERT_FALSE(particles.isNull());
    EXPECT_TRUE(particles->hasGLTexture());

    // Both curve collections: the shared curves under the names the screens
    // ask for, and the rig's.
    CurveManager* curves = CurveManager::getManager();
    for (const char* name : {"/Zorrit/Curves/one_to_one_bounce_fade.xml", "/Zorrit/Curves/zero_to_one_with_bounce.xml",
                             "/Zorrit/Curves/ease_in_out.xml", "Plunkrig_wheel_spin"})
    {
        EXPECT_TRUE(curves->hasCurve(name)) << name;
    }

    // The sounds the menu plays: Play's, the scene's, the buttons', each
    // group with its files all there; the faucet's file; the menu music.
    SoundManager* sound = SoundManager::getInstancePtr();
    for (int group : {132, 140, 141, 370, 371, 372, 373, 374, 375})
    {
        SCOPED_TRACE(group);
        const SoundManager::SoundGroup* found = sound->getSoundGroup(group);
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(found->mSounds.empty());
        EXPECT_TRUE(found->mMissingSounds.empty());
    }
    EXPECT_TRUE(fileExists("/Zorrit/Audio/Liquids/JAWWDP01.wav"));
}

TEST_F(MainMenuContent, APromotionSuffixPicksThePromotionsTreasures)
{
    const struct
    {
        const char* suffix;
        const char* loaded;
        const char* notLoaded;
    } cases[] = {
        {"", "zorrit_collectibles/shell.png", "zorrit_collectibles_promo/shell.png"},
        {"_summer", "zorrit_collectibles_promo/shell.png", "zorrit_collectibles/shell.png"},
    };
    TextureManager* textures = TextureManager::getManager();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("suffix '") + c.suffix + "'");
        restart();
        forgetAtlases();
        GameSettings::promotionSuffix = c.suffix;
        Screen_MainMenu* menu = bootMenu();
        ASSERT_NE(menu, nullptr);
        // The last entry's frame loads the treasures as well: the 13th.
        for (int frames = 1; frames < Screen_MainMenu::mAtlasesToLoadCount; ++frames)
        {
            EXPECT_TRUE(textures->getCachedTexture(c.loaded).isNull()) << "frame " << frames;
            frame();
        }
        EXPECT_FALSE(textures->getCachedTexture(c.loaded).isNull());
        EXPECT_TRUE(textures->getCachedTexture(c.notLoaded).isNull());
    }
}

TEST_F(MainMenuContent, TheLogoFollowsTheLanguage)
{
    const std::string fallback = "(the layout's own)";
    const struct
    {
        Language language;
        std::string logo;
    } cases[] = {
        {ENGLISH_NTSC, fallback},
        {FRENCH_NTSC, "/Zorrit/Textures/ui_logo_free_fr.png"},
        {FRENCH_PAL, "/Zorrit/Textures/ui_logo_free_fr.png"},
        {ITALIAN, "/Zorrit/Textures/ui_logo_free_it.png"},
        {GERMAN, "/Zorrit/Textures/ui_logo_free_de.png"},
        {SPANISH_NTSC, "/Zorrit/Textures/ui_logo_free_es.png"},
        {CASTILIANSPANISH, "/Zorrit/Textures/ui_logo_free_es.png"},
        // No logo of its own: the layout's stays.
        {JAPANESE, fallback},
        {DUTCH, fallback},
    };
    std::string layoutLogo;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(TextManager::languageToString(c.language));
        restart();
        TextManager::mCurrentLanguage = c.language;
        ASSERT_NE(open<Screen_MainMenu>(Zorrit::SID_MainMenu), nullptr);
        const Widget_Label* logo = labelOf(Screen_MainMenu::W_LOGO);
        ASSERT_NE(logo, nullptr);
        ASSERT_FALSE(logo->mBGTexture.isNull());
        const std::string shown = logo->mBGTexture->getFileName();
        if (c.language == ENGLISH_NTSC)
        {
            layoutLogo = shown;
        }
        EXPECT_EQ(shown == layoutLogo ? fallback : shown, c.logo);
        if (shown != layoutLogo)
        {
            // The picture itself loads.
            EXPECT_TRUE(logo->mBGTexture->hasGLTexture());
        }
    }
}

} // namespace
} // namespace ZorritMainMenuContentTest
