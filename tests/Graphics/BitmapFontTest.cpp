/*
 * Loads font descriptions from in-memory XML and checks what BitmapFont makes of them: metrics,
 * glyph lookup in UTF-8 text, measuring, wrapping, fitting into a box and glyphs taken from
 * pictures. Many tests share the fixture's round font, read on the first call of round(). Its
 * letters used here advance by 10 and its lines are 20 high, so expected sizes can be worked out
 * by hand: "ab" at scale 2 is 40 by 40. Tests of loading itself build their own fonts, and those
 * about late answers make the file handler defer.
 */
#include "FontTestSupport.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/Textures/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// Line height of the round font at scale 1; expected heights are multiples of it.
const float kLine = 20.0f;

class BitmapFontTest : public ::testing::Test
{
protected:
    // A loaded round font (see roundFontXml).
    BitmapFont& round()
    {
        // Loads once per test, since the test framework builds a new fixture for each. A change
        // such as setWrapMode therefore lasts until the end of the test that made it.
        if (!mRoundLoaded)
        {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns a reference.
            EXPECT_EQ(mFiles.load(mRound, roundFontXml()), 1);
            EXPECT_FALSE(mRound.hasLoadFailed());
            mRoundLoaded = true;
        }
        return mRound;
    }

    // Declared before mRound, so it is built first and destroyed after the font that was read
    // through it.
    MemoryFonts mFiles;
    BitmapFont mRound;
    bool mRoundLoaded = false;
};

TEST_F(BitmapFontTest, ReadsMetricsTimesTheDrawScale)
{
    struct Case
    {
        // Text, because it is put into the XML; the empty string goes with a factor of 1.
        std::string drawScale;
        float factor;
    };
    for (const Case& c : {Case{"", 1.0f}, Case{"0.5", 0.5f}, Case{"2", 2.0f}})
    {
        SCOPED_TRACE(c.drawScale);
        BitmapFont font;
        ASSERT_EQ(mFiles.load(font, roundFontXml(c.drawScale)), 1);
        EXPECT_TRUE(font.isLoaded());
        EXPECT_EQ(font.getFaceName(), "Round");
        EXPECT_FLOAT_EQ(font.getDrawScale(), c.factor);
        EXPECT_FLOAT_EQ(font.getLineHeight(), 20.0f * c.factor);
        EXPECT_FLOAT_EQ(font.getBase(), 16.0f * c.factor);
        EXPECT_EQ(font.getPageFiles(), std::vector<std::string>{"round_0.png"});

        size_t index = 0;
        // getGlyph takes the index by reference and may move it, so it is set to 0 within the
        // call.
        const BitmapFont::GlyphInfo& v = font.getGlyph(index = 0, "V");
        EXPECT_EQ(v.id, uint32_t('V'));
        // Lengths follow the factor: at 0.5 the 8 by 10 glyph becomes 4 by 5 and its advance of 10
        // becomes 5.
        EXPECT_EQ(v.size, Vector2(8.0f, 10.0f) * c.factor);
        EXPECT_EQ(v.offset, Vector2(1.0f, 2.0f) * c.factor);
        EXPECT_FLOAT_EQ(v.xAdvance, 10.0f * c.factor);
        // Texture coordinates are not scaled: x 9 of 128, width 8 of 128, height 10 of 64.
        EXPECT_EQ(v.texCoords, Rect(9.0f / 128.0f, 0.0f, 8.0f / 128.0f, 10.0f / 64.0f));
        // Kerning belongs to an ordered pair: A before V is drawn closer, V before A is not. At
        // factor 2 the -2 becomes -4.
        EXPECT_FLOAT_EQ(font.getKerning('A', 'V'), -2.0f * c.factor);
        EXPECT_FLOAT_EQ(font.getKerning('V', 'A'), 0.0f);
    }
}

TEST_F(BitmapFontTest, FollowsTheFileLayoutRules)
{
    // Texture coordinates of a glyph at (32, 64), 16 by 16, on a 256 by 128 page.
    const std::string xml = "<font>\n"
                            "<info face=\"First\"/><info face=\"Second\"/>\n"
                            "<common lineHeight=\"30\" base=\"24\" scaleW=\"256\" scaleH=\"128\"/>\n"
                            "<info face=\"AfterCommon\"/>\n"
                            "<pages><page id=\"0\" file=\"p0.png\"/></pages>\n"
                            "<pages><page id=\"1\" file=\"p1.png\"/><page id=\"2\" file=\"p2.png\"/></pages>\n"
                            "<chars>" +
                            charXml('Q', 32, 64, 16, 16, 0, 0, 5, 2) + charXml('Q', 32, 64, 16, 16, 0, 0, 17, 1) +
                            charXml(10, 0, 0, 9, 9, 3, 3, 9) + charXml(8232, 0, 0, 9, 9, 3, 3, 9) +
                            "</chars>\n"
                            "<chars>" +
                            charXml('Z', 0, 0, 4, 4, 0, 0, 4) +
                            "</chars>\n"
                            "<kernings><kerning first=\"81\" second=\"81\" amount=\"-1\"/></kernings>\n"
                            "<kernings><kerning first=\"81\" second=\"81\" amount=\"-3\"/></kernings>\n"
                            "</font>\n";
    BitmapFont font;
    ASSERT_EQ(mFiles.load(font, xml), 1);
    EXPECT_FALSE(font.hasLoadFailed());
    EXPECT_EQ(font.getFaceName(), "Second") << "the last info before the first common wins";
    // Pages of both pages elements are gathered in file order, unlike chars, where the second
    // element is ignored.
    EXPECT_EQ(font.getPageFiles(), (std::vector<std::string>{"p0.png", "p1.png", "p2.png"}));

    ASSERT_TRUE(font.hasGlyph('Q'));
    const BitmapFont::GlyphInfo& q = font.getGlyphs().at('Q');
    // Position and size are divided by the page size: 32/256 = 0.125, 64/128 = 0.5, 16/256 =
    // 0.0625 and 16/128 = 0.125.
    EXPECT_EQ(q.texCoords, Rect(0.125f, 0.5f, 0.0625f, 0.125f));
    EXPECT_FLOAT_EQ(q.xAdvance, 17.0f) << "a later char replaces an earlier one";
    // The page comes from the later char as well; the earlier one named page 2.
    EXPECT_EQ(q.page, 1);
    EXPECT_FALSE(font.hasGlyph('Z')) << "only the first chars element is read";
    // Both kernings elements are read, and for the pair 81, 81 (Q, Q) the later -3 replaces -1.
    EXPECT_FLOAT_EQ(font.getKerning('Q', 'Q'), -3.0f);

    // Line breaks and the end of text are always blank, whatever the file says.
    for (uint32_t code : {0u, 10u, 13u, 8232u})
    {
        // 10 and 8232 are in the file with a size and advance of 9, while 0 and 13 are not in it
        // at all; the result must be the same. ASSERT, because at() below throws for a missing
        // key.
        ASSERT_TRUE(font.hasGlyph(code));
        const BitmapFont::GlyphInfo& blank = font.getGlyphs().at(code);
        EXPECT_EQ(blank.id, code);
        EXPECT_EQ(blank.size, Vector2(0.0f, 0.0f));
        EXPECT_EQ(blank.offset, Vector2(0.0f, 0.0f));
        EXPECT_EQ(blank.xAdvance, 0.0f);
        EXPECT_EQ(blank.texCoords, Rect());
    }
}

TEST_F(BitmapFontTest, BadFilesAreLoggedFailuresThatStillCallBack)
{
    struct Case
    {
        const char* what;
        std::string xml; // empty: no such file
        // Whether A, read before the fault, is still there afterwards: a failed load keeps the
        // glyphs it had already taken.
        bool keepsGlyphA;
    };
    // A sound beginning with one good char, A. It stops inside the chars element, so each case
    // adds its faulty part and the closing tags.
    const std::string head = "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"64\" scaleH=\"64\"/>"
                             "<pages><page id=\"0\" file=\"p.png\"/></pages><chars>" +
                             charXml('A', 0, 0, 4, 4, 0, 0, 5);
    const Case cases[] = {
        {"missing file", "", false},
        {"not XML", "this is not a font", false},
        {"another root", "<fnt><common lineHeight=\"20\" base=\"16\" scaleW=\"64\" scaleH=\"64\"/></fnt>", false},
        {"char without xadvance",
         head + "<char id=\"66\" x=\"0\" y=\"0\" width=\"4\" height=\"4\" xoffset=\"0\" yoffset=\"0\" page=\"0\"/>"
                "</chars></font>",
         true},
        {"char on a page that does not exist", head + charXml('B', 0, 0, 4, 4, 0, 0, 5, 3) + "</chars></font>", true},
        {"char with a word for a number",
         head + "<char id=\"66\" x=\"zero\" y=\"0\" width=\"4\" height=\"4\" xoffset=\"0\" yoffset=\"0\" "
                "xadvance=\"5\" page=\"0\"/></chars></font>",
         true},
        {"char with a number followed by a word",
         head + "<char id=\"66\" x=\"1px\" y=\"0\" width=\"4\" height=\"4\" xoffset=\"0\" yoffset=\"0\" "
                "xadvance=\"5\" page=\"0\"/></chars></font>",
         true},
        {"char with a fractional id",
         head + "<char id=\"66.5\" x=\"0\" y=\"0\" width=\"4\" height=\"4\" xoffset=\"0\" yoffset=\"0\" "
                "xadvance=\"5\" page=\"0\"/></chars></font>",
         true},
        {"common with a zero page width",
         "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"0\" scaleH=\"64\"/>"
         "</font>",
         false},
        {"common with a negative draw scale",
         "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"64\" scaleH=\"64\" drawScale=\"-1\"/></font>", false},
        {"kerning without amount", head + "</chars><kernings><kerning first=\"65\" second=\"65\"/></kernings></font>",
         true},
        {"page without file", "<font><pages><page id=\"0\"/></pages></font>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BitmapFont font;
        FontLoadProbe probe;
        if (!c.xml.empty())
        {
            // The cases share one path, so each has to replace or remove what the previous one
            // left there.
            mFiles.handler().setFile("/Fonts/bad.fnt", c.xml);
        }
        else
        {
            mFiles.handler().removeFile("/Fonts/bad.fnt");
        }
        font.load("/Fonts/bad.fnt", probe.callback());
        EXPECT_EQ(probe.calls, 1);
        EXPECT_EQ(probe.font, &font);
        EXPECT_TRUE(font.hasLoadFailed());
        EXPECT_FALSE(font.isLoaded());
        EXPECT_EQ(font.hasGlyph('A'), c.keepsGlyphA);
        // The faulty chars carry id 66, which is B, or name B outright; none may leave a glyph
        // behind.
        EXPECT_FALSE(font.hasGlyph('B'));
        // Whatever was read, strings end and measure without trouble.
        size_t index = 0;
        // Even a font from which nothing was read answers the end of text with glyph 0.
        EXPECT_EQ(font.getGlyph(index, "").id, 0u);
        font.measureString("AB\nC", 1.0f);
    }
}

TEST_F(BitmapFontTest, ARemovedFontIgnoresALateAnswer)
{
    mFiles.handler().setDeferred(true);
    mFiles.handler().setFile("/Fonts/late.fnt", roundFontXml());
    FontLoadProbe probe;
    // Created with new so that it can be destroyed while its read is still waiting.
    auto* font = new BitmapFont();
    font->load("/Fonts/late.fnt", probe.callback());
    EXPECT_EQ(probe.calls, 0);
    delete font;
    mFiles.answerAll();
    EXPECT_EQ(probe.calls, 0) << "nobody is told about a font that is gone";

    // The counterpart: the same file and probe, with a font that lives on. The count was still 0,
    // so the 1 below comes from this font.
    BitmapFont kept;
    kept.load("/Fonts/late.fnt", probe.callback());
    mFiles.answerAll();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(kept.hasGlyph('A'));
}

TEST_F(BitmapFontTest, DecodesUtf8AndFallsBackToTheQuestionMark)
{
    BitmapFont& font = round();
    struct Case
    {
        const char* what;
        std::string text;
        size_t start;
        uint32_t key;
        // Where the index must stand afterwards: on the last byte of the sequence, not past it. In
        // "a\xC3\xA9z" decoding starts at 1 and ends at 2, so a loop over the text still adds one
        // itself. At the end of the text the index does not move.
        size_t endIndex;
        // Can differ from key: the key is the decoded code point, this is the glyph that stands in
        // for it.
        uint32_t glyphId;
    };
    // The three-byte case by hand: E2, 82 and AC carry the bits 0010, 000010 and 101100, which
    // join to 0x20AC, or 8364. A sequence cut short reads as the end of text, with the index on
    // the last byte there is.
    const Case cases[] = {
        {"ASCII", "ab", 1, 'b', 1, 'b'},
        {"two bytes", "a\xC3\xA9z", 1, 233, 2, 233},
        {"three bytes", "\xE2\x82\xAC!", 0, 8364, 2, 8364},
        {"four bytes, no glyph", "\xF0\x9F\x98\x80", 0, 0x1F600, 3, '?'},
        {"end of text", "ab", 2, 0, 2, 0},
        {"sequence cut short by the end", "a\xE2\x82", 1, 0, 2, 0},
        {"a lone continuation byte stands for itself", "\x80", 0, 0x80, 0, '?'},
        {"missing glyph", "Z", 0, 'Z', 0, '?'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        size_t index = c.start;
        EXPECT_EQ(font._getGlyphKey(index, c.text), c.key);
        EXPECT_EQ(index, c.endIndex);
        // The call above moved the index, so it is put back before the second lookup.
        index = c.start;
        EXPECT_EQ(font.getGlyph(index, c.text).id, c.glyphId);
    }

    // Without a question mark the smallest key (the end glyph) stands in, and
    // an empty font answers with a blank glyph.
    BitmapFont noQuestion;
    ASSERT_EQ(mFiles.load(noQuestion, "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"64\" scaleH=\"64\"/>"
                                      "<pages><page id=\"0\" file=\"p.png\"/></pages><chars>" +
                                          charXml('A', 0, 0, 4, 4, 0, 0, 5) + "</chars></font>"),
              1);
    size_t index = 0;
    EXPECT_EQ(noQuestion.getGlyph(index, "Z").id, 0u);
    BitmapFont empty;
    index = 0;
    EXPECT_EQ(empty.getGlyph(index, "Z").id, 0u);
    EXPECT_EQ(empty.measureString("Z", 1.0f), Vector2(0.0f, 0.0f));
}

TEST_F(BitmapFontTest, MeasuresWithKerningAndLineBreaks)
{
    BitmapFont& font = round();
    struct Case
    {
        std::string text;
        float scale;
        Vector2 size;
    };
    // Width is that of the widest line, height the number of lines times the line height. "AV" is
    // 10 + 10 - 2 = 18, and half of that at scale 0.5. In "a\r\nb" carriage return and line feed
    // each break the line, giving three lines. Empty text has no height at all, while a lone line
    // feed makes two lines.
    const Case cases[] = {
        {"", 1.0f, {0.0f, 0.0f}},
        {"a", 1.0f, {10.0f, kLine}},
        {"ab", 2.0f, {40.0f, 2.0f * kLine}},
        {"AV", 1.0f, {18.0f, kLine}}, // kerned 2 units narrower
        {"VA", 1.0f, {20.0f, kLine}}, // the pair has no kerning this way round
        {"AV", 0.5f, {9.0f, 0.5f * kLine}},
        {"A\xE2\x80\xA8V", 1.0f, {10.0f, 2.0f * kLine}}, // no kerning across a line separator
        {"AZV", 1.0f, {20.0f, kLine}},                   // a code point without glyph adds nothing and stops the pair
        {"\n", 1.0f, {0.0f, 2.0f * kLine}},
        {"a\r\nb", 1.0f, {10.0f, 3.0f * kLine}},
        {"abc\nx", 1.0f, {30.0f, 2.0f * kLine}},
        {"x\nabc", 1.0f, {30.0f, 2.0f * kLine}},
        {"\xC3\xA9\xE2\x82\xAC", 1.0f, {20.0f, kLine}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const Vector2 size = font.measureString(c.text, c.scale);
        EXPECT_FLOAT_EQ(size.x, c.size.x);
        EXPECT_FLOAT_EQ(size.y, c.size.y);
    }

    struct CharCase
    {
        uint32_t code;
        Vector2 size;
    };
    // At scale 2 the letter doubles to 20 by 40, but line breaks are expected at the unscaled line
    // height of 20. A code without a glyph measures nothing, with no question mark standing in.
    for (const CharCase& c : {CharCase{'a', {20.0f, 2.0f * kLine}}, CharCase{10, {0.0f, kLine}},
                              CharCase{13, {0.0f, kLine}}, CharCase{8232, {0.0f, kLine}}, CharCase{'Z', {0.0f, 0.0f}}})
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(font.measureCharacter(c.code, 2.0f), c.size);
    }
}

TEST_F(BitmapFontTest, WrapsAtWords)
{
    BitmapFont& font = round();
    struct Case
    {
        std::string text;
        float width;
        std::string wrapped;
        int lines;
    };
    // Worked through: "abc abc abc" is 110 wide, more than 75. Two words measure 70 and stay
    // together, although the blank added after the second would bring the line to 80; the third
    // word starts a new line.
    const Case cases[] = {
        // Fits: unchanged, one more line per line feed.
        {"ab ab", 50.0f, "ab ab", 1},
        {"ab\nab\nc", 50.0f, "ab\nab\nc", 3},
        // Too wide: every word is followed by a blank.
        {"ab ab ab", 60.0f, "ab ab \nab ", 2},
        {"abc abc abc", 75.0f, "abc abc \nabc ", 2},
        // A word wider than the width goes on a line of its own, even first.
        {"aaaaaaaa", 50.0f, "\naaaaaaaa ", 2},
        {"ab aaaaaaaa ab", 50.0f, "ab \naaaaaaaa \nab ", 3},
        // Two blanks in a row keep the empty word between them.
        {"ab  ab ab", 60.0f, "ab  ab \nab ", 2},
        // A word holding line feeds: each piece ends a line.
        {"ab ab\nab ab ab", 60.0f, "ab ab\nab ab \nab ", 3},
        {"abcd ab\ncd", 50.0f, "abcd \nab\ncd ", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int lines = 1;
        EXPECT_EQ(font.wrapString(lines, c.text, 1.0f, c.width), c.wrapped);
        // One more than the line feeds in the result: "ab \naaaaaaaa \nab " has two, so 3.
        EXPECT_EQ(lines, c.lines);
        // The overload without a line count must wrap the same way.
        EXPECT_EQ(font.wrapString(c.text, 1.0f, c.width), c.wrapped);
    }
    // The width is in units of the measured width at the scale.
    int lines = 1;
    // At scale 2 the text is twice as wide, so 120 breaks it where 60 does at scale 1.
    EXPECT_EQ(font.wrapString(lines, "ab ab ab", 2.0f, 120.0f), "ab ab \nab ");
}

TEST_F(BitmapFontTest, WrapsAtCharacters)
{
    BitmapFont& font = round();
    // Mode 0 breaks between any two characters instead of at blanks.
    font.setWrapMode(0);
    struct Case
    {
        std::string text;
        float width;
        std::string wrapped;
        int lines;
    };
    // Worked through: in "abc abc" at width 30 the first three letters fill the line exactly, then
    // the blank with "ab" fills the second, leaving "c" for a third. In "aZZa" at width 10 the
    // first letter fills the line, the two Z add no width and stay, and the last letter has to
    // move down.
    const Case cases[] = {
        {"ab\r\nc", 100.0f, "ab\r\nc", 3}, // fits: line feeds and carriage returns counted
        {"abcab", 30.0f, "abc\nab", 2},
        {"ab ab", 30.0f, "ab \nab", 2}, // a blank is an ordinary character
        {"abc abc", 30.0f, "abc\n ab\nc", 3},
        {"a\xC3\xA9\xE2\x82\xAC"
         "b",
         20.0f,
         "a\xC3\xA9\n\xE2\x82\xAC"
         "b",
         2},                                      // sequences stay whole
        {"ab\r\nabca", 30.0f, "ab\n\nabc\na", 4}, // CR becomes LF
        {"aZZa", 10.0f, "aZZ\na", 2},             // no glyph: zero width
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int lines = 1;
        EXPECT_EQ(font.wrapString(lines, c.text, 1.0f, c.width), c.wrapped);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(BitmapFontTest, FitsTextIntoABox)
{
    BitmapFont& font = round();
    struct Case
    {
        const char* what;
        std::string text;
        Vector2 box;
        std::string wrapped;
        float scale; // < 0: smaller than 1, checked by the drawn size
    };
    // "abc abc" wraps into two lines of 20, exactly the 40 the box allows, so it keeps scale 1.
    // Eight times "ab" in a width of 60 takes four lines, 80 high, and has to shrink. Twelve
    // letters without a blank are 120 wide, so in a box of 40 the scale can be one third at most.
    const Case cases[] = {
        {"fits unchanged", "ab-c \r", {200.0f, 40.0f}, "ab-c \r", 1.0f},
        {"wraps without shrinking", "abc abc", {40.0f, 40.0f}, "abc \nabc ", 1.0f},
        {"breaks after a hyphen and drops the added blank", "abc-abc", {40.0f, 40.0f}, "abc-\nabc ", 1.0f},
        {"keeps a hyphen that ends the text", "ab-ab x-", {50.0f, 100.0f}, "ab-\nab x-", 1.0f},
        {"shrinks when wrapping is not enough", "ab ab ab ab ab ab ab ab", {60.0f, 40.0f}, "", -1.0f},
        {"shrinks into a box the search would overshoot", "ab ab ab ab ab ab ab ab", {60.0f, 43.0f}, "", -1.0f},
        {"shrinks a word wider than the box", "abcabcabcabc", {40.0f, 200.0f}, "", -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts at 0, so a scale of 1 must have been written by the call.
        float scale = 0.0f;
        const std::string result = font.wrapStringInSize(scale, c.text, 1.0f, c.box);
        if (c.scale > 0.0f)
        {
            EXPECT_EQ(result, c.wrapped);
            EXPECT_FLOAT_EQ(scale, c.scale);
            continue;
        }
        EXPECT_LT(scale, 1.0f);
        // Drawn at the scale it comes with, the text never outgrows the box
        // (the blanks that end its lines draw nothing).
        const Vector2 drawn = font.measureVisibleString(result, scale);
        // The small allowance is for float rounding.
        EXPECT_LE(drawn.x, c.box.x + 0.001f);
        EXPECT_LE(drawn.y, c.box.y + 0.001f);
        // An empty result would pass the two checks above; this one rules it out.
        EXPECT_GT(drawn.y, 0.0f);
    }

    // The search stops when its bounds meet even if no scale lands within 5.
    float scale = 0.0f;
    // Both bounds are 1 and "ab" measures 20 by 20, far from the box of 100 by 200, so the search
    // has nothing left to try and must return that scale.
    const std::string result = font._recursiveBinaryMeasure(scale, "ab", 1.0f, 1.0f, {100.0f, 200.0f});
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_EQ(result, "ab");
}

TEST_F(BitmapFontTest, ImageGlyphsFitTheLineAndShareTextures)
{
    BitmapFont font;
    ASSERT_EQ(mFiles.load(font, roundFontXml()), 1); // line height 20
    SharedPtr<Texture> icons(new Texture("/Fonts/icons.png", TextureTypeTexture2D));
    // No picture is read here, so the size is set by hand; texture coordinates are fractions of
    // it.
    icons->width_ = 128;
    icons->height_ = 64;
    // The font's own page takes the first place, which puts the icon texture on page 1.
    font.appendTexture(SharedPtr<Texture>(new Texture("/Fonts/round_0.png", TextureTypeTexture2D)));

    // 40 units tall on a 20-unit line: size and advance halve, the offset stays.
    font.addGlyphKey(0x2708, Rect(32, 16, 64, 32), Vector2(80, 40), Vector2(2, -4), 90, icons);
    font.addGlyphKey(0x2709, Rect(0, 0, 16, 16), Vector2(10, 10), Vector2(1, 1), 12, icons);
    const BitmapFont::GlyphInfo& plane = font.getGlyphs().at(0x2708);
    EXPECT_EQ(plane.size, Vector2(40, 20));
    EXPECT_EQ(plane.offset, Vector2(2, -4));
    EXPECT_FLOAT_EQ(plane.xAdvance, 45.0f);
    // Taken from the rectangle in the picture, not from the drawn size: 32/128, 16/64, 64/128 and
    // 32/64.
    EXPECT_EQ(plane.texCoords, Rect(0.25f, 0.25f, 0.5f, 0.5f));
    const BitmapFont::GlyphInfo& mail = font.getGlyphs().at(0x2709);
    // 10 units fit the line of 20, so this glyph is not scaled.
    EXPECT_EQ(mail.size, Vector2(10, 10));
    EXPECT_EQ(plane.page, 1);
    EXPECT_EQ(mail.page, 1);
    EXPECT_EQ(font.getTextures().size(), 2u) << "the icon texture is added once";
    // The three bytes are 0x2708: 10 for the letter plus the halved advance of 45.
    EXPECT_FLOAT_EQ(font.measureString("a\xE2\x9C\x88", 1.0f).x, 55.0f);
}

// An image glyph whose picture is still being read (a file handler that
// answers on a later frame) gets its texture coordinates once the picture
// has its size, before it is drawn; until then it measures as ever.
TEST_F(BitmapFontTest, ImageGlyphOfAPictureStillLoadingGetsItsCoordinatesOnceSized)
{
    BitmapFont font;
    ASSERT_EQ(mFiles.load(font, roundFontXml()), 1);
    SharedPtr<Texture> icons(new Texture("/Fonts/icons.png", TextureTypeTexture2D));
    font.addGlyphKey(0x2708, Rect(32, 16, 64, 32), Vector2(80, 40), Vector2(2, -4), 90, icons);
    const std::string plane = "\xE2\x9C\x88";
    // Measuring needs only the size and advance passed to addGlyphKey: 40 high on a line of 20
    // halves 90 to 45, with no picture yet.
    EXPECT_FLOAT_EQ(font.measureString(plane, 1.0f).x, 45.0f);
    std::size_t index = 0;
    EXPECT_EQ(font.getGlyph(index, plane).texCoords, Rect()) << "no size yet";

    // Stands for the picture arriving. The font is not told, so the next getGlyph has to notice
    // the size itself.
    icons->width_ = 128;
    icons->height_ = 64;
    // The earlier lookup may have moved the index along the three-byte sequence.
    index = 0;
    const BitmapFont::GlyphInfo& glyph = font.getGlyph(index, plane);
    EXPECT_EQ(glyph.id, 0x2708u);
    EXPECT_EQ(glyph.texCoords, Rect(0.25f, 0.25f, 0.5f, 0.5f));
}

} // namespace
