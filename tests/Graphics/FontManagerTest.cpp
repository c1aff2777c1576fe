/*
 * Loads bitmap fonts through the FontManager and checks that they can be looked up by role name,
 * carry their page textures and behave when loading fails or is still pending. A request travels
 * from the FontManager to the FileManager, which asks the handlers registered with it, and a
 * loaded font then requests its pages from the TextureManager. These managers are shared instances
 * that outlive a test, so the fixture undoes what it registered. Most tests read real files; the
 * last one uses an in-memory handler whose answers can be held back.
 */
#include "FontTestSupport.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// A headless context (page textures are real GL textures), the test fixtures
// and the shipped content readable through the file manager.
class FontManagerTest : public HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before anything relies on the GL context.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        mFiles.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        mFiles.addBasePath(KESTOVAR_CONTENT_DIR, 1);
        FileManager::getInstancePtr()->addFileHandler(40, &mFiles);
        // Put in front of the page names found in a font file, which gives paths such as
        // /Fonts/dejavu-sans-24_0.png.
        FontManager::getInstancePtr()->mTextureFolder = "/Fonts/";
    }

    // Undone in reverse: fonts first, then their page textures while the context still exists,
    // then the file handler, and the context last.
    void TearDown() override
    {
        FontManager::getInstancePtr()->removeAllFonts();
        // Page textures belong to this test's context.
        for (const char* page : {"/Fonts/dejavu-sans-24_0.png", "/Fonts/Bleeker-42_0.png",
                                 "/Fonts/Bleeker-42-outline_0.png", "/Fonts/round_0.png"})
        {
            TextureManager::getManager()->clearTexture(page);
        }
        // The FileManager was given the address of a member of this fixture, so the handler has to
        // be taken out before the fixture is destroyed.
        FileManager::getInstancePtr()->removeFileHandler(&mFiles);
        HeadlessGLTest::TearDown();
    }

    FileManager::FH_StandardFileSystem mFiles;
    MemoryFonts mMemory;
};

TEST_F(FontManagerTest, RegistersFontsWithTheirPageTextures)
{
    FontManager* manager = FontManager::getInstancePtr();
    // A name that was never registered yields null, unlike a font that failed to load.
    EXPECT_EQ(manager->getFont("normal"), nullptr);
    manager->addFont("normal", "/Fonts/dejavu-sans-24.fnt");
    BitmapFont* font = manager->getFont("normal");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isLoaded());
    EXPECT_EQ(font->getFaceName(), "DejaVu Sans");
    ASSERT_EQ(font->getTextures().size(), 1u);
    EXPECT_EQ(font->getTexture(0)->getFileName(), "/Fonts/dejavu-sans-24_0.png");
    EXPECT_TRUE(font->getTexture(0)->hasGLTexture());
    EXPECT_EQ(manager->getFont("outlined"), nullptr);

    // A second font under the same name replaces the first.
    manager->addFont("normal", "/Fonts/Bleeker-42.fnt");
    ASSERT_NE(manager->getFont("normal"), nullptr);
    EXPECT_EQ(manager->getFont("normal")->getFaceName(), "Bleeker");

    manager->removeAllFonts();
    EXPECT_EQ(manager->getFont("normal"), nullptr);
}

TEST_F(FontManagerTest, TheGameFontsLoad)
{
    FontManager* manager = FontManager::getInstancePtr();
    manager->addFont("normal", "/Fonts/Bleeker-42.fnt");
    manager->addFont("outlined", "/Fonts/Bleeker-42-outline.fnt");
    for (const char* role : {"normal", "outlined"})
    {
        SCOPED_TRACE(role);
        BitmapFont* font = manager->getFont(role);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->isLoaded());
        EXPECT_EQ(font->getFaceName(), "Bleeker");
        EXPECT_TRUE(font->hasGlyph('?'));
        // Beyond plain letters this samples é (0xE9), the euro sign (0x20AC) and the inverted
        // question mark (0xBF), which translated texts need.
        for (uint32_t code : {uint32_t('A'), uint32_t('z'), 0xE9u, 0x20ACu, 0xBFu})
        {
            EXPECT_TRUE(font->hasGlyph(code)) << code;
        }
        ASSERT_EQ(font->getTextures().size(), 1u);
        EXPECT_TRUE(font->getTexture(0)->hasGLTexture());
    }
    EXPECT_GT(manager->getFont("outlined")->getLineHeight(), manager->getFont("normal")->getLineHeight());
}

// A label without a font name uses the font registered as "normal". Registering another font under
// that name gives it a different object, so labels have to look it up again through reloadFont.
// The early label was built when there was no font at all and must catch up in the same way.
TEST_F(FontManagerTest, ALabelThatNamesNoFontFollowsTheDefaultFontThroughReloads)
{
    FontManager* manager = FontManager::getInstancePtr();
    // One label built before any font is loaded (as the notification
    // layouts are at boot), one after.
    Widget_Label early(1, {0, 0}, {100, 40});
    manager->addFont("normal", "/Fonts/dejavu-sans-24.fnt");
    Widget_Label late(2, {0, 0}, {100, 40});
    EXPECT_EQ(late.mFont, manager->getFont("normal"));
    // Loading the fonts anew (a language change) reloads every widget's font.
    manager->addFont("normal", "/Fonts/Bleeker-42.fnt");
    for (Widget_Label* label : {&early, &late})
    {
        label->reloadFont();
        EXPECT_EQ(label->mFont, manager->getFont("normal")) << (label == &early ? "early" : "late");
    }
}

// Callers can still use a font whose file is missing: the lookup returns an object, which reports
// the failure, has no pages and measures any text as (0, 0).
TEST_F(FontManagerTest, AFontThatFailsIsEmptyButRegistered)
{
    FontManager* manager = FontManager::getInstancePtr();
    manager->addFont("normal", "/Fonts/missing.fnt");
    BitmapFont* font = manager->getFont("normal");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->hasLoadFailed());
    EXPECT_TRUE(font->getTextures().empty());
    EXPECT_EQ(font->measureString("Hello", 1.0f), Vector2(0, 0));
}

// Deferred mode holds file answers back until answerAll, which opens a gap between registering a
// font and filling it. The font is removed and registered again within that gap, so two requests
// for the same file are pending at once.
TEST_F(FontManagerTest, FontsRemovedWhileLoadingAreForgotten)
{
    FontManager* manager = FontManager::getInstancePtr();
    mMemory.handler().setFile("/Fonts/slow.fnt", roundFontXml());
    mMemory.handler().setDeferred(true);
    manager->addFont("normal", "/Fonts/slow.fnt");
    BitmapFont* font = manager->getFont("normal");
    ASSERT_NE(font, nullptr) << "reachable before it is filled";
    EXPECT_FALSE(font->isLoaded());

    manager->removeAllFonts();
    manager->addFont("normal", "/Fonts/slow.fnt");
    // Answers both requests. The first belongs to the removed font and must have no effect; only
    // the second may fill a font.
    mMemory.answerAll();
    // Looked up again because the earlier pointer refers to the font that removeAllFonts dropped.
    font = manager->getFont("normal");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isLoaded());
    EXPECT_EQ(font->getTextures().size(), 1u) << "only the font still registered asked for its page";
    EXPECT_EQ(font->getTexture(0)->getFileName(), "/Fonts/round_0.png");
}

} // namespace
