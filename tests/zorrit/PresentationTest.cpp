// The sibling game's fonts per language with their icon glyphs, the notice
// overlay following a font change, every offered language's texts in its
// fonts, and the fluids' two pictures. Fonts and textures are real: a
// headless GL context and the shipped content folder.

#include "GameKit/GameFonts.h"
#include "Progress/GameSettings.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"
#include "World/ZC.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Text/TextManager.h"

#include "support/engine/MemoryFileHandler.h"
#include "support/engine/QuietLogs.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace Kestovar;
namespace ZC = Zorrit::ZC;

namespace
{

// A notification template that counts the font reloads the overlay passes on.
class CountingNotification : public Zorrit::Notification
{
public:
    // The counter is held by reference, so a test can read the count from its own local after
    // handing the template to the overlay.
    explicit CountingNotification(int& fontReloads) : mFontReloads(fontReloads) {}
    // Only counts. The base class's reload does not run, so the number shows how often the overlay
    // passed the call on and nothing else.
    void reloadFonts() override { ++mFontReloads; }

private:
    int& mFontReloads;
};

// Reads in binary mode so that PNG bytes arrive unchanged. A file that can't be opened gives an
// empty string, not an error, which is why callers assert that the result isn't empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Code points of a UTF-8 text.
std::vector<uint32_t> codePoints(const std::string& text)
{
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three,
        // 11110 four. Any other byte, such as a stray continuation byte, counts as one and is
        // returned with its own value.
        const int count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        // The mask drops the length bits. For the Cyrillic letter stored as D0 97, count is 2, the
        // mask is 0xFF >> 3 = 0x1F and code starts as 0x10; the loop then makes (0x10 << 6) | 0x17
        // = 0x417.
        uint32_t code = count == 1 ? lead : lead & (0xFFu >> (count + 1));
        // The size check ends a sequence cut off at the end of the text, so no byte past it is
        // read.
        for (int k = 1; k < count && i + k < text.size(); ++k)
        {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        codes.push_back(code);
        i += static_cast<size_t>(count);
    }
    return codes;
}

// Each test starts without fonts, in English, with an overlay that has no templates. The state
// touched here lives in statics and singletons, so whatever SetUp changes has to be put back in
// TearDown or it would reach the next test.
class Presentation : public Testing::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the steps that need the GL context.
        if (HasFatalFailure())
        {
            return;
        }
        // Kept for TearDown, because the log level is static and shared with other tests.
        mSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal;
        GraphicsGL::resetState();
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        // The file manager gets the address of a fixture member, so TearDown has to unregister it
        // before the fixture is destroyed.
        FileManager::getInstancePtr()->addFileHandler(40, &mContent);
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        // With no fonts loaded, the first reloadGameFonts() of a test has to build the pair
        // instead of finding a matching one.
        FontManager::getInstancePtr()->removeAllFonts();
        overlay()->clearNotifications();
        // The voice-over line takes this test's fonts.
        overlay()->rebuildVODownloadUI();
    }

    void TearDown() override
    {
        // The counting templates refer to a local of the test body, which is gone by now, so they
        // leave the overlay before the later steps use it.
        overlay()->clearNotifications();
        FontManager::getInstancePtr()->removeAllFonts();
        overlay()->rebuildVODownloadUI();
        // The fluid table is global. Its shared pointers would keep the textures alive beyond this
        // test, so they are dropped before the texture manager is told to clean up and before the
        // base class tears down.
        for (ZC::FluidDescription& fluid : ZC::FluidDescriptions)
        {
            fluid.texture = SharedPtr<Texture>();
            fluid.texture2 = SharedPtr<Texture>();
            fluid.texture3 = SharedPtr<Texture>();
        }
        TextureManager::getManager()->memoryWarning(true);
        FileManager::getInstancePtr()->removeFileHandler(&mContent);
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        TextManager::mDictionary.clear();
        Logger::mMinimalSeverityToLog = mSeverity;
        HeadlessGLTest::TearDown();
    }

    static Zorrit::NotificationSingleton* overlay() { return Zorrit::NotificationSingleton::getInstancePtr(); }
    static BitmapFont* font(const char* name) { return FontManager::getInstancePtr()->getFont(name); }
    // The file of the picture (or page) a glyph is drawn from; empty without
    // the glyph.
    static std::string pictureOf(const BitmapFont* f, uint32_t code)
    {
        const auto glyph = f->getGlyphs().find(code);
        if (glyph == f->getGlyphs().end())
        {
            return "";
        }
        // A glyph's page is an index into the font's texture list. Icon pictures stand in that
        // list beside the face's own pages, so the file name tells an icon from a letter of the
        // face.
        return f->getTextures()[static_cast<size_t>(glyph->second.page)]->getFileName();
    }

    FileManager::FH_StandardFileSystem mContent;
    int mSeverity = 0;
};

TEST_F(Presentation, EachLanguageGetsItsFontPairOnceWithItsIcons)
{
    // One row per language with what its font pair must look like. Languages may share a pair:
    // Russian, Czech and Polish expect the same files.
    struct Case
    {
        Language language;
        const char* face;
        const char* normalPage; // the "normal" file's first page
        const char* outlinedPage;
        int wrap; // 0 at characters, 1 at words
        // True where code 169 must be drawn from the separate circle-c picture. False only says
        // that it isn't drawn from there.
        bool copyright;
        const char* duckPicture;  // the small or the large set
        // The order has to match the social array in the loop below. For English, 10031 sits at
        // (-8, 6) and 10030 at (-10, 5).
        Vector2 socialOffsets[2]; // 10031 and 10030 in both fonts
    } cases[] = {
        {ENGLISH_NTSC,
         "Las Vegas OT",
         "/Zorrit/Fonts/LasVegas-42_0.png",
         "/Zorrit/Fonts/LasVegas-42-outline_0.png",
         1,
         false,
         "/Fonts/duck-34.png",
         {{-8, 6}, {-10, 5}}},
        {JAPANESE,
         "DFHSGothic-W7",
         "/Zorrit/Fonts/HeiSeiGothic-26_0.png",
         "/Zorrit/Fonts/HeiSeiGothic-26-outline_0.png",
         0,
         true,
         "/Fonts/duck-22.png",
         {{0, -4}, {0, -3}}},
        {KOREAN,
         "KoreanFont",
         "/Zorrit/Fonts/KoreanFont_0.png",
         "/Zorrit/Fonts/KoreanFont-outline_0.png",
         0,
         true,
         "/Fonts/duck-34.png",
         {{-8, -1}, {-10, -2}}},
        {CHINESE_SIMPLIFIED,
         "DFPYuanW9-GB",
         "/Zorrit/Fonts/DFPYuanW9-26_0.png",
         "/Zorrit/Fonts/DFPYuanW9-26-outline_0.png",
         0,
         true,
         "/Fonts/duck-22.png",
         {{0, -4}, {0, -3}}},
        {CHINESE_TRADITIONAL,
         "DFPNYuanXBold-B5",
         "/Zorrit/Fonts/DFNYuanXBold-26_0.png",
         "/Zorrit/Fonts/DFNYuanXBold-26-outline_0.png",
         0,
         true,
         "/Fonts/duck-22.png",
         {{0, -4}, {0, -3}}},
        {RUSSIAN,
         "BlocTT",
         "/Zorrit/Fonts/Bloc-42_0.png",
         "/Zorrit/Fonts/Bloc-42-outline_0.png",
         1,
         false,
         "/Fonts/duck-34.png",
         {{-8, 6}, {-10, 5}}},
        {CZECH,
         "BlocTT",
         "/Zorrit/Fonts/Bloc-42_0.png",
         "/Zorrit/Fonts/Bloc-42-outline_0.png",
         1,
         false,
         "/Fonts/duck-34.png",
         {{-8, 6}, {-10, 5}}},
        {POLISH,
         "BlocTT",
         "/Zorrit/Fonts/Bloc-42_0.png",
         "/Zorrit/Fonts/Bloc-42-outline_0.png",
         1,
         false,
         "/Fonts/duck-34.png",
         {{-8, 6}, {-10, 5}}},
        {GERMAN,
         "Las Vegas OT",
         "/Zorrit/Fonts/LasVegas-42_0.png",
         "/Zorrit/Fonts/LasVegas-42-outline_0.png",
         1,
         false,
         "/Fonts/duck-34.png",
         {{-8, 6}, {-10, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(TextManager::languageToString(c.language));
        // Start from another face, so that each case builds its pair.
        FontManager::getInstancePtr()->removeAllFonts();
        // A fresh counter for each case, so the expected count is exactly one whatever the earlier
        // cases did.
        int fontReloads = 0;
        overlay()->clearNotifications();
        ASSERT_TRUE(overlay()->addNotification("standard", new CountingNotification(fontReloads)));
        TextManager::mCurrentLanguage = c.language;

        Zorrit::GameSettings::reloadGameFonts();
        // The flag must be down again once the call returns, both after building a pair and,
        // further down, after a call that builds nothing.
        EXPECT_FALSE(Zorrit::GameSettings::isReloadingFonts);
        EXPECT_EQ(FontManager::getInstancePtr()->mTextureFolder, "/Zorrit/Fonts/");
        BitmapFont* normal = font("normal");
        BitmapFont* outlined = font("outlined");
        ASSERT_NE(normal, nullptr);
        ASSERT_NE(outlined, nullptr);
        // Our font files carry the table's faces: otherwise every call would
        // build the pair again.
        EXPECT_EQ(normal->getFaceName(), c.face);
        ASSERT_FALSE(normal->getTextures().empty());
        ASSERT_FALSE(outlined->getTextures().empty());
        EXPECT_EQ(normal->getTextures()[0]->getFileName(), c.normalPage);
        EXPECT_EQ(outlined->getTextures()[0]->getFileName(), c.outlinedPage);
        // The file name alone doesn't prove that the picture was loaded; a width above zero does.
        EXPECT_GT(normal->getTextures()[0]->width_, 0u) << "the page was not read";
        EXPECT_EQ(normal->getWrapMode(), c.wrap);
        EXPECT_EQ(outlined->getWrapMode(), c.wrap);
        EXPECT_EQ(normal->getBlendMode(), VertexColorBlendMultiply);
        EXPECT_EQ(outlined->getBlendMode(), VertexColorBlendAdd);
        // Compares two booleans, so it tests both directions: a true row demands the separate
        // picture and a false row forbids it.
        EXPECT_EQ(pictureOf(normal, 169) == "/Fonts/circle-c.png", c.copyright);
        EXPECT_EQ(pictureOf(normal, 9734), c.duckPicture);
        const uint32_t social[2] = {10031, 10030};
        for (int i = 0; i < 2; ++i)
        {
            for (const BitmapFont* f : {normal, outlined})
            {
                // Asserted before at() is called, which would throw for a missing code.
                ASSERT_TRUE(f->hasGlyph(social[i])) << social[i];
                EXPECT_EQ(f->getGlyphs().at(social[i]).offset, c.socialOffsets[i]) << social[i];
            }
        }
        // Each icon lives in the font the table gives it.
        for (uint32_t code : GameKit::iconCodes(1))
        {
            // The argument of iconCodes selects the font: 1 lists the icons of "normal", 2 those
            // of "outlined".
            EXPECT_TRUE(normal->hasGlyph(code)) << code;
        }
        for (uint32_t code : GameKit::iconCodes(2))
        {
            EXPECT_TRUE(outlined->hasGlyph(code)) << code;
        }
        // Code 9881 is a sample of an icon that only the outlined font has, so the two fonts can't
        // simply be given the same set.
        EXPECT_NE(pictureOf(outlined, 9881), "");
        EXPECT_EQ(pictureOf(normal, 9881), "");
        // Building both fonts of the pair counts as one change: the overlay passes on a single
        // reload, not one per font.
        EXPECT_EQ(fontReloads, 1);

        // The same language again builds nothing and leaves the overlay alone.
        Widget_Label* voLabel = overlay()->getVOLabel();
        // Language and face are unchanged here. The checks compare pointers, not contents, so a
        // pair or label that was rebuilt with equal data would still be noticed.
        Zorrit::GameSettings::reloadGameFonts();
        EXPECT_FALSE(Zorrit::GameSettings::isReloadingFonts);
        EXPECT_EQ(font("normal"), normal);
        EXPECT_EQ(font("outlined"), outlined);
        EXPECT_EQ(fontReloads, 1);
        EXPECT_EQ(overlay()->getVOLabel(), voLabel);
    }
}

// A language switch builds the new pair; the overlay's templates reload their
// fonts and the voice-over line is built again in the new fonts, still saying
// that it downloads, in the new language.
TEST_F(Presentation, ALanguageSwitchReloadsAndTheOverlayFollows)
{
    // Columns are separated by tabs and the header row names the languages. The %s in
    // DOWNLOADING_VO is filled with that language's LANGUAGE_NAME, which gives "Downloading
    // English".
    const std::string table = "TEXT_ID\tENGLISH\tRUSSIAN\n"
                              "DOWNLOADING_VO\tDownloading %s\tЗагрузка %s\n"
                              "LANGUAGE_NAME\tEnglish\tРусский\n";
    // The list is static, so whatever it held before is dropped; both columns of the table are
    // needed below.
    TextManager::mLanguagesToLoad.clear();
    TextManager::parseScriptTable(table.data(), table.size());
    int fontReloads = 0;
    ASSERT_TRUE(overlay()->addNotification("standard", new CountingNotification(fontReloads)));
    // SetUp removed the fonts, so this call builds the English pair and brings the count to one.
    // The switch below must add exactly one more.
    Zorrit::GameSettings::reloadGameFonts();
    ASSERT_EQ(fontReloads, 1);
    // The line has to be showing a download before the switch; otherwise its text and visibility
    // afterwards would prove nothing.
    overlay()->rebuildVODownloadUI();
    overlay()->showVODownloadProgress();
    ASSERT_EQ(overlay()->getVOLabel()->getText(), "Downloading English");
    // Taken as a copy, because the font it comes from is replaced by the switch.
    const std::string before = font("normal")->getFaceName();

    // Only the language and the fonts are touched from here. The test makes no call to the overlay
    // before looking at it, so the changes it finds there come from the font reload.
    TextManager::mCurrentLanguage = RUSSIAN;
    Zorrit::GameSettings::reloadGameFonts();
    ASSERT_NE(font("normal"), nullptr);
    EXPECT_NE(font("normal")->getFaceName(), before);
    EXPECT_EQ(fontReloads, 2);
    // Fetched again because the line is rebuilt during the switch; a label pointer taken earlier
    // must not be used after it.
    Widget_Label* label = overlay()->getVOLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Загрузка Русский");
    EXPECT_TRUE(label->mVisible);
    EXPECT_EQ(label->mFont, font("normal")) << "the line draws with the new font";
    EXPECT_TRUE(overlay()->isVODownloading());
    // The overlay outlives the test, so the download started above is not left running on it.
    overlay()->notifyVODownloadFailed();
}

// Every text the game may show, in every language it offers or has fonts
// for, has a glyph in both fonts (an icon in the font the table puts it in).
// A language without its own column shows the English text.
TEST_F(Presentation, EveryLanguagesTextsHaveTheirGlyphs)
{
    TextManager::mLanguagesToLoad.clear();
    const std::string script = readFile(std::string(KESTOVAR_CONTENT_DIR) + "/Script/Ondrel.txt");
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(TextManager::parseScriptTable(script.data(), script.size()));
    const auto& english = TextManager::mDictionary[ENGLISH_NTSC];
    ASSERT_FALSE(english.empty());

    // A set, so a language that is both in the offered list and among the three added below is
    // checked once.
    std::set<Language> languages(std::begin(Zorrit::GameSettings::mLanguageList),
                                 std::end(Zorrit::GameSettings::mLanguageList));
    languages.insert({JAPANESE, CZECH, POLISH});
    const std::vector<uint32_t> normalIcons = GameKit::iconCodes(1);
    const std::vector<uint32_t> outlinedIcons = GameKit::iconCodes(2);
    const auto isIn = [](const std::vector<uint32_t>& codes, uint32_t code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    for (Language language : languages)
    {
        SCOPED_TRACE(TextManager::languageToString(language));
        TextManager::mCurrentLanguage = language;
        Zorrit::GameSettings::reloadGameFonts();
        const BitmapFont* normal = font("normal");
        const BitmapFont* outlined = font("outlined");
        ASSERT_NE(normal, nullptr);
        ASSERT_NE(outlined, nullptr);
        // For a language without a column this makes an empty entry, so each key below falls back
        // to the English text.
        const auto& own = TextManager::mDictionary[language];
        int missing = 0;
        for (const auto& [key, englishText] : english)
        {
            const auto translated = own.find(key);
            // An empty translation is treated like a missing one. Both branches are existing
            // strings, so the reference binds without a copy.
            const std::string& text =
                translated != own.end() && !translated->second.empty() ? translated->second : englishText;
            for (uint32_t code : codePoints(text))
            {
                // Control characters such as tabs and line breaks are not drawn and need no glyph.
                if (code < 32)
                {
                    continue;
                }
                // An icon is excused from the font it doesn't belong to. A code that only the
                // outlined font has, such as 9881, passes this check only because it is in
                // outlinedIcons.
                const bool inNormal = normal->hasGlyph(code) || isIn(outlinedIcons, code);
                const bool inOutlined = outlined->hasGlyph(code) || isIn(normalIcons, code);
                // The count goes up only for a code that lacks a glyph, and only the first five
                // per language are printed. With eight missing, five are named here and the check
                // after the loop reports the total of 8.
                if ((!inNormal || !inOutlined) && ++missing <= 5)
                {
                    ADD_FAILURE() << key << ": no glyph for U+" << std::hex << code;
                }
            }
        }
        EXPECT_EQ(missing, 0);
    }
}

// All three fluids share the two pictures; a reload reads their pixels again
// into the same texture objects.
TEST_F(Presentation, TheFluidsShareTwoPicturesThatReloadInPlace)
{
    // Serves files from memory, so one path can change its contents between the load and the
    // reload.
    Testing::MemoryFileHandler files(10);
    const std::string small = readFile(std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Textures/water_alpha.png");
    const std::string large = readFile(std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Textures/water_color.png");
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    // The colour picture's path first gets the bytes of the small alpha picture. A width of 32
    // below therefore shows that this copy was read, since the shipped colour picture is 64 wide.
    files.setFile("/Zorrit/Textures/water_color.png", small);

    Zorrit::GameSettings::loadFluidTextures();
    // Holding these references keeps both textures alive through the reload, so an equal address
    // later really means the same object.
    const SharedPtr<Texture> color = ZC::FluidDescriptions[0].texture;
    const SharedPtr<Texture> alpha = ZC::FluidDescriptions[0].texture3;
    ASSERT_TRUE(color);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(color->getFileName(), "/Zorrit/Textures/water_color.png");
    EXPECT_EQ(alpha->getFileName(), "/Zorrit/Textures/water_alpha.png");
    EXPECT_EQ(alpha->width_, 32u) << "the shipped alpha blob";
    EXPECT_EQ(color->width_, 32u);
    for (const ZC::FluidDescription& fluid : ZC::FluidDescriptions)
    {
        SCOPED_TRACE(fluid.type);
        // The colour picture fills the first two slots and the alpha picture the third, for each
        // fluid in the table.
        EXPECT_EQ(fluid.texture.get(), color.get());
        EXPECT_EQ(fluid.texture2.get(), color.get());
        EXPECT_EQ(fluid.texture3.get(), alpha.get());
    }

    // Same path, new bytes: a reload that reused the pixels already read would leave the width at
    // 32.
    files.setFile("/Zorrit/Textures/water_color.png", large);
    Zorrit::GameSettings::reloadFluidTextures();
    // Read through the pointer taken before the reload, so the change from 32 to 64 shows that the
    // existing object was refilled and not replaced.
    EXPECT_EQ(color->width_, 64u) << "the new pixels were read";
    EXPECT_TRUE(color->hasGLTexture());
    EXPECT_TRUE(alpha->hasGLTexture());
    // The table must still point at the same two objects, so anything else holding them sees the
    // new pixels too.
    for (const ZC::FluidDescription& fluid : ZC::FluidDescriptions)
    {
        EXPECT_EQ(fluid.texture.get(), color.get());
        EXPECT_EQ(fluid.texture3.get(), alpha.get());
    }
}

// The pictures the notice overlay names ship with the game: a missing one
// would leave the busy indicator and the download bar blank.
TEST_F(Presentation, TheOverlaysPicturesShip)
{
    const struct
    {
        const char* file;
        uint32_t width;
        uint32_t height;
    } pictures[] = {{"/Zorrit/Textures/BUSY_INDICATOR.png", 64, 64},
                    {"/Zorrit/Textures/vo_download_bar.png", 128, 16},
                    {"/Zorrit/Textures/vo_download_bar_full.png", 128, 16}};
    for (const auto& p : pictures)
    {
        const SharedPtr<Texture> picture = TextureManager::getManager()->getTexture(
            p.file, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
        // A picture that can't be loaded ends the test here, while a wrong size is only noted and
        // the remaining pictures are still checked.
        ASSERT_TRUE(picture) << p.file;
        EXPECT_EQ(picture->width_, p.width) << p.file;
        EXPECT_EQ(picture->height_, p.height) << p.file;
    }
}

} // namespace
