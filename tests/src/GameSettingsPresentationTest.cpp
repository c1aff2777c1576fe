// The game fonts of a language with their icon glyphs, the fluids' textures
// by device memory, and themed names. Fonts and textures are real: a
// headless GL context and the shipped content folder.

#include "Progress/GameSettings.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"

#include "Graphics/GUI/Widget_Label.h"

#include "Graphics/FontManager.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"

#include "support/engine/QuietLogs.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

// A notification that counts what the font reload asks of it; rebuilt, its
// layout is one label with id 1.
class CountingNotification : public Notification
{
public:
    // The counters are references to variables of the test, which can then read them without going
    // through the overlay. They have to outlive the notification, so the test clears the overlay
    // before it ends.
    explicit CountingNotification(int& fontReloads, int& rebuilds) : mFontReloads(fontReloads), mRebuilds(rebuilds) {}
    void reloadFonts() override { ++mFontReloads; }
    void reloadWidgets() override
    {
        ++mRebuilds;
        // The old label has to go first; a second rebuild would otherwise add another widget with
        // id 1, and the lookup by id would be ambiguous.
        mWidgetManager.clearAndDestroyAllWidgets();
        // The label is created without text. The text that the test reads is filled in by
        // reloadGameFonts() after the rebuild.
        mWidgetManager.addWidget(new Widget_Label(1, Vector2(0, 0), Vector2(100, 20)), 0);
    }

private:
    int& mFontReloads;
    int& mRebuilds;
};

// Fonts, textures, language, suffixes and the notification overlay are all process-wide, so
// SetUp() puts them into a known state and TearDown() undoes whatever a test left there.
class Presentation : public Testing::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function. Without this
        // check the code below would go on without a usable GL context.
        if (HasFatalFailure())
        {
            return;
        }
        // Remembered before it is overwritten, so that TearDown() can restore the level for the
        // tests that follow.
        mSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal;
        GraphicsGL::resetState();
        mFiles.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mFiles);
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
    }

    void TearDown() override
    {
        NotificationSingleton::getInstancePtr()->clearNotifications();
        FontManager::getInstancePtr()->removeAllFonts();
        // The descriptions are global and hold shared references. While these last, the textures
        // stay in use, so they are dropped before the texture manager is asked to free memory.
        for (OndrelConstants::FluidDescription& fluid : OndrelConstants::FluidDescriptions)
        {
            fluid.mColorTexture = SharedPtr<Texture>();
            fluid.mMurkTexture = SharedPtr<Texture>();
            fluid.mAlphaTexture = SharedPtr<Texture>();
        }
        TextureManager::getManager()->memoryWarning(true);
        // The file manager was given the address of a fixture member, which is destroyed with the
        // fixture, so the handler has to be unregistered first.
        FileManager::getInstancePtr()->removeFileHandler(&mFiles);
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        GameSettings::themeSuffix.clear();
        GameSettings::duckSuffix.clear();
        Logger::mMinimalSeverityToLog = mSeverity;
        // The base comes last, undoing the setup in reverse: textures are released while its GL
        // context is still there.
        HeadlessGLTest::TearDown();
    }

    // Looks the font up anew each time, since a change of language replaces the font and a stored
    // pointer could be stale.
    static BitmapFont* font(const char* name) { return FontManager::getInstancePtr()->getFont(name); }

    FileManager::FH_StandardFileSystem mFiles;
    int mSeverity = 0;
};

TEST_F(Presentation, FontsOfTheLanguageAreLoadedOnceWithTheirIcons)
{
    GameSettings::reloadGameFonts();
    BitmapFont* normal = font("normal");
    BitmapFont* outlined = font("outlined");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(normal->getFaceName(), "Bleeker");
    EXPECT_EQ(FontManager::getInstancePtr()->mTextureFolder, "/Fonts/");
    EXPECT_EQ(normal->getWrapMode(), 1);

    // Icons live in the font the texts use them with; the social icons in both.
    for (uint32_t code : {9734u, 9760u, 8795u, 10041u, 10031u, 10030u, 36u, 8364u, 165u, 163u, 9856u, 9832u})
    {
        EXPECT_TRUE(normal->hasGlyph(code)) << code;
    }
    for (uint32_t code : {10031u, 10030u, 9881u, 9401u, 9992u})
    {
        EXPECT_TRUE(outlined->hasGlyph(code)) << code;
    }
    // Icon 9881 is in the outlined list only, which shows that icons are not simply added to both
    // fonts.
    EXPECT_FALSE(normal->hasGlyph(9881));

    // The same face again: nothing is reloaded.
    GameSettings::reloadGameFonts();
    EXPECT_EQ(font("normal"), normal);
    EXPECT_EQ(font("outlined"), outlined);
}

// Every icon shows its own whole picture: a missing file would leave the
// glyph without a size, or with the placeholder's smaller one, so that its
// rectangle would reach past the picture.
TEST_F(Presentation, EveryIconGlyphShowsItsWholePicture)
{
    GameSettings::reloadGameFonts();
    int icons = 0;
    for (const char* name : {"normal", "outlined"})
    {
        const BitmapFont* f = font(name);
        ASSERT_NE(f, nullptr);
        for (const auto& [code, glyph] : f->getGlyphs())
        {
            // The font's own pages come first and each icon picture is added as a further page.
            // With one page file, glyphs on page 0 belong to the face and are skipped, while page
            // 1 and above are icons.
            if (glyph.page < static_cast<int32_t>(f->getPageFiles().size()))
            {
                continue;
            }
            ++icons;
            const SharedPtr<Texture>& picture = f->getTextures()[static_cast<size_t>(glyph.page)];
            SCOPED_TRACE(picture->getFileName());
            EXPECT_GT(picture->width_, 0u);
            EXPECT_GT(glyph.texCoords.size.x, 0.0f);
            EXPECT_GT(glyph.texCoords.size.y, 0.0f);
            // Texture coordinates are fractions of the picture: a glyph 32 wide on a picture 16
            // wide would reach 2.0. The small tolerance allows for float rounding when the
            // rectangle ends exactly at the edge.
            EXPECT_LE(glyph.texCoords.position.x + glyph.texCoords.size.x, 1.0f + 1e-5f);
            EXPECT_LE(glyph.texCoords.position.y + glyph.texCoords.size.y, 1.0f + 1e-5f);
        }
    }
    // The test above lists 12 icons for normal and 5 for outlined, 17 together. The lower bound
    // also keeps the loop from passing by skipping every glyph.
    EXPECT_GE(icons, 17);
}

// The overlay reloads its fonts when they changed; the download offer is
// rebuilt with its text in the current language on every call.
TEST_F(Presentation, TheNotificationOverlayFollowsTheFonts)
{
    // A header row names the columns, then each row holds an ID and its text, separated by tabs.
    const std::string table = "TEXT_ID\tENGLISH\nHD_ASSETS\tSharper pictures are waiting\n";
    TextManager::mLanguagesToLoad.clear();
    TextManager::parseScriptTable(table.data(), table.size());
    int fontReloads = 0;
    int rebuilds = 0;
    int offerFontReloads = 0;
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->clearNotifications();
    // The pointer is kept to reach the label later and must not be used once the overlay has been
    // cleared. Both notifications share the rebuilds counter, so a count of 1 also shows that the
    // standard one was not rebuilt.
    auto* offer = new CountingNotification(offerFontReloads, rebuilds);
    ASSERT_TRUE(overlay->addNotification("standard", new CountingNotification(fontReloads, rebuilds)));
    ASSERT_TRUE(overlay->addNotification("hd_assets", offer));

    GameSettings::reloadGameFonts();
    // No fonts were loaded before this call, so loading them counts as a change.
    EXPECT_EQ(fontReloads, 1);
    EXPECT_EQ(rebuilds, 1);
    // getWidget() returns the base type. The cast gives null for a missing widget as well as for
    // one of another type, and the check below catches both.
    auto* label = dynamic_cast<Widget_Label*>(offer->mWidgetManager.getWidget(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Sharper pictures are waiting");

    GameSettings::reloadGameFonts();
    // The language is the same, so the fonts are kept and this count stands still, while the offer
    // is rebuilt a second time.
    EXPECT_EQ(fontReloads, 1);
    EXPECT_EQ(rebuilds, 2);

    // Without a download offer the rest still happens.
    overlay->clearNotifications();
    // Another language forces a real font load, so the call has work to do with the overlay empty.
    TextManager::mCurrentLanguage = RUSSIAN;
    GameSettings::reloadGameFonts();
    EXPECT_NE(font("normal"), nullptr);
    // The dictionary is global and TearDown() does not touch it, so the test removes its own text.
    TextManager::mDictionary.clear();
}

TEST_F(Presentation, AnotherLanguageReplacesTheFonts)
{
    struct Case
    {
        Language language;
        int wrap;
        bool copyright;
    } cases[] = {{JAPANESE, 0, false}, {KOREAN, 0, true}, {CHINESE_TRADITIONAL, 0, true}, {RUSSIAN, 1, false}};
    for (const Case& c : cases)
    {
        // Each round starts from the English fonts, because the language is set back at the end of
        // the loop. The face compared below is therefore the English one in every row.
        GameSettings::reloadGameFonts();
        ASSERT_NE(font("normal"), nullptr);
        // The face, not the address: the new font may be allocated where the
        // old one was.
        const std::string before = font("normal")->getFaceName();
        TextManager::mCurrentLanguage = c.language;
        GameSettings::reloadGameFonts();
        ASSERT_NE(font("normal"), nullptr);
        ASSERT_NE(font("outlined"), nullptr);
        EXPECT_NE(font("normal")->getFaceName(), before) << c.language;
        EXPECT_EQ(font("normal")->getWrapMode(), c.wrap) << c.language;
        EXPECT_EQ(font("outlined")->getWrapMode(), c.wrap) << c.language;
        // The faces without a copyright sign of their own get the picture
        // of one (29 x 28, advancing 30); the others keep their own.
        const auto& glyphs = font("normal")->getGlyphs();
        const auto sign = glyphs.find(169);
        // The end check has to come first, since the iterator may only be followed when the glyph
        // exists. A sign that belongs to the face itself has other measurements and gives false,
        // as expected for Japanese and Russian.
        const bool picture = sign != glyphs.end() && sign->second.size.x == 29.0f && sign->second.size.y == 28.0f &&
                             sign->second.xAdvance == 30.0f;
        EXPECT_EQ(picture, c.copyright) << c.language;
        EXPECT_TRUE(font("normal")->hasGlyph(9734)) << c.language;
        EXPECT_TRUE(font("outlined")->hasGlyph(9881)) << c.language;
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
    }
}

TEST_F(Presentation, FluidTexturesFollowTheDeviceMemory)
{
    PlatformManager* platform = PlatformManager::getInstancePtr();
    // The platform manager is shared and TearDown() does not reset its tier, so the value is saved
    // here and put back at the end. The checks in between are all EXPECTs, which do not leave the
    // test early.
    const int tier = platform->getMemoryTier();
    struct Case
    {
        int memory;
        const char* shared;
    } cases[] = {{256, "/Textures/water_color.png"},
                 {128, "/Textures/water_color_gpu1.png"},
                 {64, "/Textures/water_color_gpu1.png"}};
    for (const Case& c : cases)
    {
        // The tier has to be set before loading, which picks the file names from it: 256 takes the
        // full picture, 128 and 64 the gpu1 one.
        platform->setMemoryTier(c.memory);
        GameSettings::loadFluidTextures();
        const OndrelConstants::FluidDescription* fluids = OndrelConstants::FluidDescriptions;
        EXPECT_EQ(fluids[OndrelConstants::FT_STEAM].mColorTexture->getFileName(), "/Textures/steam_color.png");
        EXPECT_EQ(fluids[OndrelConstants::FT_STEAM].mMurkTexture->getFileName(), "/Textures/steam_murk.png");
        EXPECT_EQ(fluids[OndrelConstants::FT_STEAM].mAlphaTexture->getFileName(), "/Textures/steam_alpha.png");
        // The range relies on the numeric order of the enum; moving a type in or out of it changes
        // what is checked here.
        for (int type = OndrelConstants::FT_WATER; type <= OndrelConstants::FT_LAVA; ++type)
        {
            EXPECT_EQ(fluids[type].mColorTexture->getFileName(), c.shared) << type;
            EXPECT_EQ(fluids[type].mAlphaTexture->getFileName(), "/Textures/water_alpha.png") << type;
        }
        // This compares the handles, not the names: water uses one texture for both roles, so its
        // murk follows the memory tier too.
        EXPECT_EQ(fluids[OndrelConstants::FT_WATER].mMurkTexture, fluids[OndrelConstants::FT_WATER].mColorTexture);
        EXPECT_EQ(fluids[OndrelConstants::FT_MUD].mMurkTexture->getFileName(), "/Textures/water_color_ooze.png");
        // This murk keeps the full picture in every tier, so with 128 it differs from the fluid's
        // own colour texture.
        EXPECT_EQ(fluids[OndrelConstants::FT_CONTAMINATED].mMurkTexture->getFileName(), "/Textures/water_color.png");
        EXPECT_EQ(fluids[OndrelConstants::FT_LAVA].mMurkTexture->getFileName(), "/Textures/water_color_ooze.png");
    }
    platform->setMemoryTier(tier);
}

TEST(ThemedNames, SuffixesAreAppendedWhenSet)
{
    // With an empty suffix the name comes back unchanged, without a trailing underscore.
    EXPECT_EQ(GameSettings::appendTheme("pack_tile"), "pack_tile");
    EXPECT_EQ(GameSettings::appendDuckSuffix("duck"), "duck");
    GameSettings::themeSuffix = "winter";
    GameSettings::duckSuffix = "gold";
    EXPECT_EQ(GameSettings::appendTheme("pack_tile"), "pack_tile_winter");
    EXPECT_EQ(GameSettings::appendDuckSuffix("duck"), "duck_gold");
    // This test has no fixture to clean up after it, and a suffix left behind would change the
    // names in later tests.
    GameSettings::themeSuffix.clear();
    GameSettings::duckSuffix.clear();
}

} // namespace
