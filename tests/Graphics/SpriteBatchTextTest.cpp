/*
 * Draws strings through a sprite batch and checks where the glyph quads land. One fixture wraps a
 * string in a draw recorder and a batch and turns the recorded vertices into boxes, so its tests
 * compare hand-worked numbers for a small made-up font. The other loads DejaVu Sans and its page
 * from disk and compares drawing with measuring, down to the lit pixels read back from the
 * surface. Both need their GL context before they make a texture, and both append the page to the
 * font before they draw.
 */
#include "BatchTestSupport.h"
#include "FontTestSupport.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture2D.h"
#include "IO/FileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

constexpr float kHalfPi = 1.5707963267948966f;

// Round font glyphs are 8 x 10 at offset (1, 2) with advance 10; line height
// 20, base 16 (see roundFontXml).
class StringDrawTest : public BatchGLTest
{
protected:
    StringDrawTest() : BatchGLTest(128, 64) {}

    void SetUp() override
    {
        // The base goes first because the page texture below needs the GL context. A failed ASSERT
        // here makes gtest skip the test body, so no test draws with a half-built font.
        BatchGLTest::SetUp();
        ASSERT_EQ(mFiles.load(mFont, roundFontXml()), 1);
        mPage = solidTexture(255, 255, 255, 255);
        mFont.appendTexture(mPage);
    }

    // The quads one string leaves, in drawing order.
    std::vector<QuadBox> draw(const std::string& text, const Vector2& position, float angle, float scale,
                              SpriteBatch::Justification justification)
    {
        // The recorder has to run before flush, which is where the batch's quads reach GL, and it
        // keeps its vertices after stop. Each start drops what an earlier call recorded, or the
        // quad counts would grow from case to case.
        GLDrawRecorder::start();
        mBatch.start();
        mBatch.drawString(&mFont, text, position, angle, scale, Color::White, justification);
        mBatch.flush();
        GLDrawRecorder::stop();
        return quadBoxes(GLDrawRecorder::allVertices());
    }

    std::vector<QuadBox> drawClipped(const std::string& text, const Vector2& position, const Rect& clip,
                                     SpriteBatch::Justification justification)
    {
        GLDrawRecorder::start();
        mBatch.start();
        mBatch.drawStringClipped(0, &mFont, text, position, clip, 0.0f, 1.0f, Color::White, justification);
        mBatch.flush();
        GLDrawRecorder::stop();
        return quadBoxes(GLDrawRecorder::allVertices());
    }

    MemoryFonts mFiles;
    BitmapFont mFont;
    SharedPtr<Texture> mPage;
    SpriteBatch mBatch;
};

TEST_F(StringDrawTest, GlyphsFollowThePenAndLineBreaks)
{
    struct Case
    {
        const char* what;
        // A hex escape runs on as long as hex digits follow, so a text with the letter b after one
        // is split into two literals.
        std::string text;
        float scale;
        SpriteBatch::Justification justification;
        std::vector<Vector2> corners; // upper-left corner of each glyph quad
        Vector2 size;
    };
    const SpriteBatch::Justification L = SpriteBatch::JUSTIFY_LEFT;
    const SpriteBatch::Justification C = SpriteBatch::JUSTIFY_CENTER;
    const SpriteBatch::Justification R = SpriteBatch::JUSTIFY_RIGHT;
    // The pen starts at (100, 50) and a glyph sits at pen plus offset, so a lands at (101, 52) and
    // b one advance later at 111; scale 2 doubles offset and advance, giving 102 and 122. Centred,
    // abc is 30 wide and starts at 100 - 15 + 1 = 86. Right-aligned, both lines start at 100 - 30
    // + 1 = 71. Kerned AV is 18 wide, so A lands at 100 - 18 + 1 = 83, yet V follows a full
    // advance later at 93.
    const Case cases[] = {
        {"left", "ab", 1.0f, L, {{101, 52}, {111, 52}}, {8, 10}},
        {"scaled", "ab", 2.0f, L, {{102, 54}, {122, 54}}, {16, 20}},
        {"line feed", "a\nb", 1.0f, L, {{101, 52}, {101, 72}}, {8, 10}},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         1.0f,
         L,
         {{101, 52}, {101, 72}},
         {8, 10}},
        {"carriage return and line feed are two breaks", "a\r\nb", 1.0f, L, {{101, 52}, {101, 92}}, {8, 10}},
        {"no kerning while drawing", "AV", 1.0f, L, {{101, 52}, {111, 52}}, {8, 10}},
        {"unjustified values are left", "ab", 1.0f, SpriteBatch::Justification(7), {{101, 52}, {111, 52}}, {8, 10}},
        // Centred: each line on the x of the position, one line height apart.
        {"centre", "ab\nabc", 1.0f, C, {{91, 52}, {101, 52}, {86, 72}, {96, 72}, {106, 72}}, {8, 10}},
        {"centre keeps an empty line", "a\n\nb", 1.0f, C, {{96, 52}, {96, 92}}, {8, 10}},
        // Right: the block's widest line ends at the position; lines share a start.
        {"right", "ab\nabc", 1.0f, R, {{71, 52}, {81, 52}, {71, 72}, {81, 72}, {91, 72}}, {8, 10}},
        // Kerning does place centred and right-aligned text: "AV" measures 18.
        {"right by the kerned width", "AV", 1.0f, R, {{83, 52}, {93, 52}}, {8, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<QuadBox> quads = draw(c.text, Vector2(100, 50), 0.0f, c.scale, c.justification);
        ASSERT_EQ(quads.size(), c.corners.size());
        for (size_t i = 0; i < quads.size(); ++i)
        {
            EXPECT_FLOAT_EQ(quads[i].left, c.corners[i].x) << i;
            EXPECT_FLOAT_EQ(quads[i].top, c.corners[i].y) << i;
            EXPECT_FLOAT_EQ(quads[i].right - quads[i].left, c.size.x) << i;
            EXPECT_FLOAT_EQ(quads[i].bottom - quads[i].top, c.size.y) << i;
        }
    }
}

// The font has no Z, so the second quad must show the question mark's part of the page.
TEST_F(StringDrawTest, MissingCodePointsDrawAsTheQuestionMark)
{
    const std::vector<QuadBox> quads = draw("aZ", Vector2(0, 0), 0.0f, 1.0f, SpriteBatch::JUSTIFY_LEFT);
    ASSERT_EQ(quads.size(), 2u);
    const BitmapFont::GlyphInfo& question = mFont.getGlyphs().at('?');
    EXPECT_FLOAT_EQ(quads[1].minU, question.texCoords.position.x);
    EXPECT_FLOAT_EQ(quads[1].maxU, question.texCoords.position.x + question.texCoords.size.x);
    // The advance of a, 10, plus an offset of 1: the replaced glyph still follows the pen.
    EXPECT_FLOAT_EQ(quads[1].left, 11.0f);
}

// The pen moves along the turned text, but the offset (1, 2) is added upright and each glyph then
// turns about its own centre. Centre (55, 27) with the sides swapped gives 50 to 60 across and 23
// to 31 down.
TEST_F(StringDrawTest, RotatedTextTurnsThePenButNotTheOffsets)
{
    const std::vector<QuadBox> quads = draw("a\nb", Vector2(50, 20), kHalfPi, 1.0f, SpriteBatch::JUSTIFY_LEFT);
    ASSERT_EQ(quads.size(), 2u);
    // Glyph a: corner (51, 22), centre (55, 27), 8 x 10 turned a quarter: 10 x 8.
    EXPECT_NEAR(quads[0].left, 50.0f, 1e-4f);
    EXPECT_NEAR(quads[0].right, 60.0f, 1e-4f);
    EXPECT_NEAR(quads[0].top, 23.0f, 1e-4f);
    EXPECT_NEAR(quads[0].bottom, 31.0f, 1e-4f);
    // The line break moves the pen along (-sin, cos) = (-1, 0).
    EXPECT_NEAR(quads[1].left, 30.0f, 1e-4f);
    // One line height of 20 along (-1, 0) takes the pen from x 50 to 30 and leaves y alone, so the
    // top matches that of the first glyph.
    EXPECT_NEAR(quads[1].top, 23.0f, 1e-4f);

    const std::vector<QuadBox> along = draw("ab", Vector2(50, 20), kHalfPi, 1.0f, SpriteBatch::JUSTIFY_LEFT);
    ASSERT_EQ(along.size(), 2u);
    EXPECT_NEAR(along[1].left, 50.0f, 1e-4f);
    EXPECT_NEAR(along[1].top, 33.0f, 1e-4f) << "the pen advances down the turned text";
}

TEST_F(StringDrawTest, ClippedStringsCutGlyphsAtTheEdges)
{
    // Texture coordinates come from the font itself, so the expectations hold wherever its glyphs
    // sit on the page.
    const BitmapFont::GlyphInfo& a = mFont.getGlyphs().at('a');
    const BitmapFont::GlyphInfo& b = mFont.getGlyphs().at('b');
    const float au = a.texCoords.position.x, aw = a.texCoords.size.x;
    const float bu = b.texCoords.position.x, bw = b.texCoords.size.x;
    struct Expected
    {
        // Cutting a quad must cut its texture range by the same share, or the glyph would be
        // squeezed instead of clipped.
        float left, right, minU, maxU;
    };
    struct Case
    {
        const char* what;
        // Position and size, not two corners: Rect(100, 0, 15, 100) ends at 115. Quads stop one
        // unit before that, so b, which starts at 111, keeps 3 of its 8 units and 3/8 of its
        // texture width. With a left edge of 105, a loses 4 of 8 units. A right edge of 110 leaves
        // a whole, as it ends at 109, and drops b.
        Rect clip;
        std::vector<Expected> quads;
    };
    // "ab" at (100, 50): a spans 101-109, b spans 111-119.
    const Case cases[] = {
        {"inside", Rect(0, 0, 200, 100), {{101, 109, au, au + aw}, {111, 119, bu, bu + bw}}},
        {"cut one unit before the right edge",
         Rect(100, 0, 15, 100),
         {{101, 109, au, au + aw}, {111, 114, bu, bu + bw * 3.0f / 8.0f}}},
        {"cut at the left edge",
         Rect(105, 0, 100, 100),
         {{105, 109, au + aw * 0.5f, au + aw}, {111, 119, bu, bu + bw}}},
        {"a glyph past the right edge is dropped", Rect(100, 0, 10, 100), {{101, 109, au, au + aw}}},
        {"a glyph before the left edge is dropped", Rect(110, 0, 100, 100), {{111, 119, bu, bu + bw}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<QuadBox> quads = drawClipped("ab", Vector2(100, 50), c.clip, SpriteBatch::JUSTIFY_LEFT);
        ASSERT_EQ(quads.size(), c.quads.size());
        for (size_t i = 0; i < quads.size(); ++i)
        {
            EXPECT_FLOAT_EQ(quads[i].left, c.quads[i].left) << i;
            EXPECT_FLOAT_EQ(quads[i].right, c.quads[i].right) << i;
            EXPECT_FLOAT_EQ(quads[i].minU, c.quads[i].minU) << i;
            EXPECT_FLOAT_EQ(quads[i].maxU, c.quads[i].maxU) << i;
            EXPECT_FLOAT_EQ(quads[i].top, 52.0f) << "never clipped vertically";
        }
    }

    // A line break goes down by the base, not the line height; centring
    // measures the whole text.
    const std::vector<QuadBox> lines =
        drawClipped("a\nb", Vector2(100, 50), Rect(0, 0, 200, 100), SpriteBatch::JUSTIFY_CENTER);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].left, 96.0f);
    EXPECT_FLOAT_EQ(lines[1].left, 96.0f);
    // With the line height of 20, as in drawString, this would be 72 instead of 68.
    EXPECT_FLOAT_EQ(lines[1].top, 50.0f + 16.0f + 2.0f);
}

TEST_F(StringDrawTest, GlyphsGoToTheirPageOnTheCurrentLayer)
{
    // A second page holds an image glyph; the string alternates pages.
    SharedPtr<Texture> icons = solidTexture(0, 255, 0, 255);
    mFont.addGlyphKey(0x2708, Rect(0, 0, 1, 1), Vector2(8, 10), Vector2(0, 0), 10, icons);
    GLDrawRecorder::start();
    mBatch.start();
    // The glyphs alternate between two textures, but layer 4 gathers them by texture, so four
    // glyphs make two draws of 12 vertices, 6 for each quad.
    mBatch.drawString(4, &mFont,
                      "a\xE2\x9C\x88"
                      "b\xE2\x9C\x88",
                      Vector2(0, 0), 0.0f, 1.0f, Color::White, SpriteBatch::JUSTIFY_LEFT);
    // Without a layer argument the string opens the layer after the last one used. On layer 4 its
    // quad would have joined the first draw and made it 18 vertices.
    mBatch.drawString(&mFont, "c", Vector2(0, 30), 0.0f, 1.0f, Color::White, SpriteBatch::JUSTIFY_LEFT);
    EXPECT_EQ(mBatch.getCurrentLayer(), 5);
    mBatch.flush();
    const std::vector<RecordedDraw>& draws = GLDrawRecorder::draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(GLuint(draws[0].boundTexture), mPage->name_);
    EXPECT_EQ(draws[0].count, 12);
    EXPECT_EQ(GLuint(draws[1].boundTexture), icons->name_);
    EXPECT_EQ(draws[1].count, 12);
    EXPECT_EQ(GLuint(draws[2].boundTexture), mPage->name_) << "the unlayered string opened layer 5";
    EXPECT_EQ(draws[2].count, 6);

    // The font's blend mode is the strings' blend mode.
    mFont.setBlendMode(VertexColorBlendAdd);
    GLDrawRecorder::start();
    mBatch.start();
    mBatch.drawString(&mFont, "a", Vector2(0, 0), 0.0f, 1.0f, Color::White, SpriteBatch::JUSTIFY_LEFT);
    mBatch.flush();
    ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
    EXPECT_EQ(GLDrawRecorder::draws()[0].textureEnvMode, GL_COMBINE);
}

// The DejaVu Sans fixture made by tools/fontgen, with its page texture.
class FixtureFontTest : public BatchGLTest
{
protected:
    FixtureFontTest() : BatchGLTest(200, 100) {}

    void SetUp() override
    {
        BatchGLTest::SetUp();
        // A failed ASSERT in the base leaves just the base's SetUp, so without this check the
        // loading below could run with no GL context.
        if (HasFatalFailure())
        {
            return;
        }
        mFixtures.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        // The manager gets the address of a member, so TearDown has to take it out before the
        // fixture is destroyed.
        FileManager::getInstancePtr()->addFileHandler(40, &mFixtures);
        FontLoadProbe probe;
        mFont.load("/Fonts/dejavu-sans-24.fnt", probe.callback());
        ASSERT_EQ(probe.calls, 1);
        ASSERT_TRUE(mFont.isLoaded());
        ASSERT_EQ(mFont.getPageFiles().size(), 1u);
        auto* page = new Texture2D("/Fonts/" + mFont.getPageFiles()[0], TextureSettings());
        // The shared pointer takes over the new texture before the next check that can leave the
        // function; the raw pointer stays for the Texture2D load call.
        SharedPtr<Texture> texture(page);
        page->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED);
        ASSERT_TRUE(texture->hasGLTexture());
        mFont.appendTexture(texture);
    }

    void TearDown() override
    {
        FileManager::getInstancePtr()->removeFileHandler(&mFixtures);
        BatchGLTest::TearDown();
    }

    FileManager::FH_StandardFileSystem mFixtures;
    BitmapFont mFont;
    SpriteBatch mBatch;
};

TEST_F(FixtureFontTest, KerningChangesTheMeasureButNotTheDrawing)
{
    EXPECT_EQ(mFont.getFaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(mFont.getLineHeight(), 28.0f);
    const float kern = mFont.getKerning('T', 'o');
    // A pair without kerning would make the drawn and the measured width agree and prove nothing.
    ASSERT_LT(kern, 0.0f);
    const float advanceT = mFont.getGlyphs().at('T').xAdvance;
    const float advanceO = mFont.getGlyphs().at('o').xAdvance;
    EXPECT_FLOAT_EQ(mFont.measureString("To", 1.0f).x, advanceT + advanceO + kern);

    GLDrawRecorder::start();
    mBatch.start();
    mBatch.drawString(&mFont, "To", Vector2(0, 0), 0.0f, 1.0f, Color::White, SpriteBatch::JUSTIFY_LEFT);
    mBatch.flush();
    const std::vector<QuadBox> quads = quadBoxes(GLDrawRecorder::allVertices());
    ASSERT_EQ(quads.size(), 2u);
    // The quad of o starts after the full advance of T: the kerning counted in the measure is
    // absent here.
    EXPECT_FLOAT_EQ(quads[1].left, advanceT + mFont.getGlyphs().at('o').offset.x);
}

TEST_F(FixtureFontTest, ADrawnStringLandsInsideItsMeasuredBox)
{
    struct Case
    {
        std::string text;
        Vector2 position;
        float scale;
        SpriteBatch::Justification justification;
    };
    // Texts without kerning pairs: with kerning the measure is narrower than
    // the drawing, which never kerns.
    const Case cases[] = {
        {"Hello", {10, 10}, 1.0f, SpriteBatch::JUSTIFY_LEFT},
        {"Mile 12\nbig hill", {100, 20}, 1.0f, SpriteBatch::JUSTIFY_CENTER},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC 12", {195, 30}, 1.5f, SpriteBatch::JUSTIFY_RIGHT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Comparing i + 1 with the size avoids the wrap of size() - 1 on an empty text, and the
        // casts keep bytes above 0x7F from turning negative where char is signed.
        for (size_t i = 0; i + 1 < c.text.size(); ++i)
        {
            ASSERT_EQ(mFont.getKerning(uint8_t(c.text[i]), uint8_t(c.text[i + 1])), 0.0f);
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        mBatch.start();
        mBatch.drawString(&mFont, c.text, c.position, 0.0f, c.scale, Color::White, c.justification);
        mBatch.flush();

        const Vector2 size = mFont.measureString(c.text, c.scale);
        float left = c.position.x;
        if (c.justification == SpriteBatch::JUSTIFY_CENTER)
            left -= size.x * 0.5f;
        else if (c.justification == SpriteBatch::JUSTIFY_RIGHT)
            left -= size.x;
        const float top = c.position.y;

        const PixelImage image = readSurface();
        int lit = 0;
        int outside = 0;
        // Starting values outside the picture: if nothing is lit, both side checks at the end
        // fail.
        int minX = image.width();
        int maxX = -1;
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
            {
                const Rgba p = image.atFromTop(x, y);
                if (p.r < 64)
                {
                    continue;
                }
                ++lit;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                // One pixel of slack for filtering at the glyph edges.
                if (x < left - 1 || x > left + size.x + 1 || y < top - 1 || y > top + size.y + 1)
                {
                    ++outside;
                }
            }
        }
        // Without a least number of lit pixels, a blank picture would pass the outside check.
        EXPECT_GT(lit, 40);
        EXPECT_EQ(outside, 0);
        // ... and fills it from side to side (glyphs sit a few pixels inside their advance).
        EXPECT_LE(minX, left + 4.0f);
        EXPECT_GE(maxX, left + size.x - 5.0f);
    }
}

} // namespace
