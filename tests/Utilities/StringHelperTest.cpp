/*
 * Pins down the exact text the string helpers return for numbers, splitting, paths, extensions,
 * case and placeholders. Most tests run a table of inputs through one or more helpers in a loop
 * and print the input on failure. The edge cases matter most here: empty text, doubled or trailing
 * separators and missing dots each have a fixed result that callers may rely on.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Utilities/PropertyList.h"
#include "Utilities/StringHelper.h"
#include "Utilities/Vector2.h"

using Kestovar::StringHelper;

namespace
{

TEST(StringHelperTest, NumbersToText)
{
    EXPECT_EQ("0", StringHelper::intToStr(0));
    EXPECT_EQ("-2147483648", StringHelper::intToStr(INT_MIN));
    EXPECT_EQ("4294967295", StringHelper::uIntToStr(UINT_MAX));
    // The literal needs a 64-bit long. Where long has 32 bits, -LONG_MAX is -2147483647 and this
    // comparison fails.
    EXPECT_EQ("-9223372036854775807", StringHelper::longToStr(-LONG_MAX));
    EXPECT_EQ("1.50000000", StringHelper::floatToStr(1.5f));
    EXPECT_EQ("-0.25000000", StringHelper::floatToStr(-0.25f));
    // The float nearest to 0.1 is about 0.1000000015, and rounding to eight decimals hides the
    // difference.
    EXPECT_EQ("0.10000000", StringHelper::floatToStr(0.1f));
    // Large values are sized from their digits, not cut off.
    EXPECT_EQ("340282346638528859811704183484516925440.00000000", StringHelper::floatToStr(3.4028234663852886e38f));
}

TEST(StringHelperTest, SplitKeepsInnerAndLeadingEmptyPieces)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    };
    // One empty piece at the end is dropped, so "a," gives just "a" while ",a" keeps its empty
    // start. A lone "," therefore gives one empty piece, and empty text gives none.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,", {"a"}},        {",a", {"", "a"}}, {"", {}}, {",", {""}},
        {"abc", {"abc"}},         {"a,b,", {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.pieces, StringHelper::split(c.text, ',')) << "text \"" << c.text << "\"";
    }

    std::vector<std::string> existing{"keep"};
    // This overload appends to the vector it is given and leaves the earlier elements in place.
    StringHelper::split("x;y", ';', existing);
    EXPECT_EQ((std::vector<std::string>{"keep", "x", "y"}), existing);
}

TEST(StringHelperTest, ExtensionsAndLineEndings)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    };
    // The extension starts at the last dot of the whole path, even when that dot is in a folder
    // name: "dir.old/file" splits into "dir" and ".old/file". Without a dot both helpers return
    // the full text.
    const Case cases[] = {
        {"README", "README", "README"},
        {"dir.old/file", ".old/file", "dir"},
        {"archive.tar.gz", ".gz", "archive.tar"},
        {"Textures/Title.png", ".png", "Textures/Title"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.extension, StringHelper::getExtension(c.path)) << c.path;
        EXPECT_EQ(c.withoutExtension, StringHelper::removeExtension(c.path)) << c.path;
    }
    // The new ending is attached as given, with no dot added. "README" has nothing to remove, so
    // "txt" follows it directly.
    EXPECT_EQ("Title.pvr", StringHelper::changeExtension("Title.png", ".pvr"));
    EXPECT_EQ("READMEtxt", StringHelper::changeExtension("README", "txt"));

    EXPECT_EQ("line", StringHelper::cleanLineEnding("line\r"));
    // Just one carriage return at the very end is removed. Here the one inside stays, and so does
    // the last, because the expected text still ends in it.
    EXPECT_EQ("li\rne\r", StringHelper::cleanLineEnding("li\rne\r"));
    EXPECT_EQ("line\n", StringHelper::cleanLineEnding("line\n"));
    EXPECT_EQ("", StringHelper::cleanLineEnding("\r"));

    EXPECT_TRUE(StringHelper::stringContains("Title-HD.png", "-HD"));
    // Empty text counts as contained, and the search is case-sensitive.
    EXPECT_TRUE(StringHelper::stringContains("abc", ""));
    EXPECT_FALSE(StringHelper::stringContains("abc", "C"));
}

TEST(StringHelperTest, PathHandling)
{
    struct Case
    {
        const char* path;
        const char* dir;
        const char* name;
        const char* parent;
    };
    // The folder part keeps its closing slash, so dir followed by name gives the path back. For
    // the parent, a trailing slash goes together with the component before it, as in "a/b/" to
    // "a/". When no folder is left above, the name itself remains: "a/" gives "a" and "file" stays
    // "file".
    const Case cases[] = {
        {"a/b/c", "a/b/", "c", "a/b/"}, {"a/b/", "a/b/", "", "a/"}, {"a/", "a/", "", "a"}, {"/", "/", "", ""},
        {"file", "", "file", "file"},   {"a//", "a//", "", "a"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.dir, StringHelper::getPath(c.path)) << c.path;
        EXPECT_EQ(c.name, StringHelper::removePath(c.path)) << c.path;
        EXPECT_EQ(c.parent, StringHelper::removeLastPathComponent(c.path)) << c.path;
    }

    struct Join
    {
        const char* base;
        const char* part;
        const char* joined;
    };
    // At most one slash is taken from each side of the joint and one is put between. "Data//" and
    // "//Audio" become "Data/" and "/Audio", which join to "Data///Audio". An empty base still
    // gets the slash, which makes the result absolute.
    const Join joins[] = {
        {"/Data/", "/Audio", "/Data/Audio"},   {"/Data", "Audio", "/Data/Audio"},
        {"/Data/", "Audio", "/Data/Audio"},    {"", "Audio", "/Audio"},
        {"Data//", "//Audio", "Data///Audio"},
    };
    for (const Join& j : joins)
    {
        EXPECT_EQ(j.joined, StringHelper::appendPath(j.base, j.part)) << j.base << " + " << j.part;
    }
}

TEST(StringHelperTest, ToLowerStopsAtZeroByte)
{
    EXPECT_EQ("title-hd.png", StringHelper::toLower("Title-HD.PNG"));
    // The explicit length of 5 keeps the zero byte and "CD" in the input; without it the string
    // would already end after "AB".
    EXPECT_EQ("ab", StringHelper::toLower(std::string("AB\0CD", 5)));
    // These two bytes are a capital A with umlaut in UTF-8. Bytes outside ASCII must pass
    // unchanged, or the character would be broken.
    EXPECT_EQ("\xC3\x84", StringHelper::toLower("\xC3\x84"));
}

TEST(StringHelperTest, VectorToText)
{
    EXPECT_EQ("1.50000000 -0.25000000", StringHelper::vector2ToStr(Kestovar::Vector2(1.5f, -0.25f)));
}

TEST(StringHelperTest, FormatStringMatchesKeysByFirstCharacter)
{
    // "s" and "score" share a first character on purpose, to show which of the two a placeholder
    // picks.
    Kestovar::PropertyList values;
    values.setValueForKey("d", Kestovar::Property(300));
    values.setValueForKey("s", Kestovar::Property("Mia"));
    values.setValueForKey("score", Kestovar::Property("unused"));
    values.setValueForKey("f", Kestovar::Property(0.5f));

    struct Case
    {
        const char* format;
        const char* expected;
    };
    // A '%' is always consumed, and the character after it is replaced if a key starts with it. In
    // "%s has %d", 's' becomes "Mia", " has " is copied and 'd' becomes "300". With no match the
    // character stays, as in "%x!" to "x!". A float property prints as "0.5", not with the eight
    // decimals of floatToStr.
    const Case cases[] = {
        {"%d", "300"},
        {"You scored %d points", "You scored 300 points"},
        {"100%", "100"},
        {"no placeholders", "no placeholders"},
        {"%s has %d", "Mia has 300"},
        {"%dd", "300d"},       // the rest of the piece follows the value
        {"100%%", "100"},      // "%%" yields nothing
        {"50% off", "50 off"}, // ' ' matches no key: the '%' disappears
        {"%score", "Miacore"}, // only the first character is compared, "s" < "score"
        {"%f", "0.5"},
        {"%x!", "x!"},
        {"", ""},
        {"%", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, StringHelper::formatString(c.format, values)) << c.format;
    }
    // With an empty list no key can match, so 'd' is kept as ordinary text.
    EXPECT_EQ("d items", StringHelper::formatString("%d items", Kestovar::PropertyList()));
}

} // namespace
