/*
 * Runs ContentText's conversions over tables of sample texts and checks both the value and the
 * refusal. A conversion answers with a Refusal: empty when the text was accepted, otherwise the
 * reason as words. Refused text must also leave the output as it was, so most tests fill the
 * output beforehand with a value that no accepted row expects. The scans at the end follow other
 * rules: they take as many numbers as they can from the front and return how many they read.
 */
#include "IO/ContentText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace Kestovar;

namespace
{

struct IntCase
{
    const char* text;
    IntRange range;
    bool accepted;
    // Compared only in accepted rows; the 0 in a refused row is a filler.
    int value;
};

TEST(ContentTextTest, WholeNumbersAreTheWholeTextAndWithinRange)
{
    // Blanks and line ends around the number are allowed, blanks within it are not. The rows at
    // the limits come in pairs: 2147483647 fits an int and 2147483648 does not, and between(0,
    // 10000) includes 10000 but not 10001.
    const IntCase cases[] = {
        {"42", IntRange::any(), true, 42},
        {"  -7 \r\n", IntRange::any(), true, -7},
        {"+5", IntRange::any(), true, 5},
        {"010", IntRange::any(), true, 10}, // decimal, not octal
        {"2147483647", IntRange::any(), true, INT_MAX},
        {"-2147483648", IntRange::any(), true, INT_MIN},
        {"2147483648", IntRange::any(), false, 0},
        {"99999999999999999999", IntRange::any(), false, 0},
        {"3.5", IntRange::any(), false, 0},
        {"12abc", IntRange::any(), false, 0},
        {"1 2", IntRange::any(), false, 0},
        {"", IntRange::any(), false, 0},
        {"   ", IntRange::any(), false, 0},
        {"0x10", IntRange::any(), false, 0},
        {"0", IntRange::atLeast(0), true, 0},
        {"-1", IntRange::atLeast(0), false, 0},
        {"10000", IntRange::between(0, 10000), true, 10000},
        {"10001", IntRange::between(0, 10000), false, 0},
    };
    for (const IntCase& c : cases)
    {
        // No row expects 1234, so a refused conversion that still wrote something, even 0, fails
        // the second check.
        int out = 1234;
        const ContentText::Refusal why = ContentText::toInt(c.text, out, c.range);
        EXPECT_EQ(why.empty(), c.accepted) << '"' << c.text << "\": " << why;
        EXPECT_EQ(out, c.accepted ? c.value : 1234) << '"' << c.text << "\": refused text leaves the output";
    }
}

struct FloatCase
{
    const char* text;
    FloatRange range;
    bool accepted;
    float value;
};

TEST(ContentTextTest, NumbersMustBeFiniteWholeTextsWithinRange)
{
    // Words such as "nan" and "inf" are refused even with the range any(), so finiteness is
    // checked apart from the range. The limits differ in kind: above(0) refuses 0 itself while
    // atLeast(0) takes it, and fromUpTo(0, 360) takes 0 up to but not including 360, as 359.9 and
    // 360 show.
    const FloatCase cases[] = {
        {"0.5", FloatRange::any(), true, 0.5f},
        {" -2.25 ", FloatRange::any(), true, -2.25f},
        {"1e-3", FloatRange::any(), true, 0.001f},
        {"7", FloatRange::any(), true, 7.0f},
        {"nan", FloatRange::any(), false, 0.0f},
        {"NAN", FloatRange::any(), false, 0.0f},
        {"inf", FloatRange::any(), false, 0.0f},
        {"-infinity", FloatRange::any(), false, 0.0f},
        {"1e40", FloatRange::any(), false, 0.0f}, // beyond float: infinite
        {"abc", FloatRange::any(), false, 0.0f},
        {"1.5x", FloatRange::any(), false, 0.0f},
        {"1 2", FloatRange::any(), false, 0.0f},
        {"", FloatRange::any(), false, 0.0f},
        {"0", FloatRange::above(0.0f), false, 0.0f},
        {"0.001", FloatRange::above(0.0f), true, 0.001f},
        {"0", FloatRange::atLeast(0.0f), true, 0.0f},
        {"-0.5", FloatRange::atLeast(0.0f), false, 0.0f},
        {"359.9", FloatRange::fromUpTo(0.0f, 360.0f), true, 359.9f},
        {"360", FloatRange::fromUpTo(0.0f, 360.0f), false, 0.0f},
    };
    for (const FloatCase& c : cases)
    {
        float out = 99.0f;
        const ContentText::Refusal why = ContentText::toFloat(c.text, out, c.range);
        EXPECT_EQ(why.empty(), c.accepted) << '"' << c.text << "\": " << why;
        // The comparison is exact, with no tolerance: "359.9" has to give the very float that the
        // literal 359.9f gives.
        EXPECT_EQ(out, c.accepted ? c.value : 99.0f) << '"' << c.text << '"';
    }
}

TEST(ContentTextTest, NumberListsHoldFromLeastToMostNumbers)
{
    struct Case
    {
        const char* text;
        int least, most;
        // The -1 does double duty: it stands for a refusal in the count check, and it makes i <
        // c.count false for every i, so all four outputs must still be 9.
        int count; // -1: refused
    };
    // Accepted rows list 1, 2, 3... in order, so output i must be i + 1. "1 2" with 2 to 4 allowed
    // gives a count of 2 and leaves the last two outputs at 9. "1 nan" is refused as a whole, so
    // even its readable first number must not be written.
    const Case cases[] = {
        {"1 2", 2, 2, 2},     {"1", 2, 2, -1},     {"1 2 3", 2, 2, -1}, {"1 2", 2, 4, 2},
        {"1 2 3 4", 2, 4, 4}, {"1 nan", 2, 2, -1}, {"1,2", 2, 2, -1},   {"\t1\n2 ", 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        float out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        // No row expects -5, so an accepted list whose count was never stored fails.
        int count = -5;
        const ContentText::Refusal why = ContentText::toFloats(c.text, out, c.least, c.most, count);
        EXPECT_EQ(why.empty() ? count : -1, c.count) << '"' << c.text << "\": " << why;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(out[i], i < c.count ? static_cast<float>(i + 1) : 9.0f) << '"' << c.text << "\" number " << i;
        }
    }
}

TEST(ContentTextTest, FlagsAreTheTrueAndFalseWords)
{
    for (const char* word : {"true", "True", "TRUE", "yes", "Yes", "YES"})
    {
        // Starts as the opposite of the expected answer, so a call that accepts the word but
        // writes nothing fails.
        bool out = false;
        EXPECT_TRUE(ContentText::toFlag(word, out).empty()) << word;
        EXPECT_TRUE(out) << word;
    }
    for (const char* word : {"false", "False", "FALSE", "no", "No", "NO"})
    {
        bool out = true;
        EXPECT_TRUE(ContentText::toFlag(word, out).empty()) << word;
        EXPECT_FALSE(out) << word;
    }
    // Case is not simply ignored: "tRue" is refused although "true", "True" and "TRUE" are taken.
    for (const char* word : {"1", "0", "on", "tRue", ""})
    {
        bool out = true;
        EXPECT_FALSE(ContentText::toFlag(word, out).empty()) << word;
        EXPECT_TRUE(out) << word;
    }
}

TEST(ContentTextTest, ColoursAreThreeOrFourChannelsFrom0To255)
{
    struct Case
    {
        const char* text;
        bool accepted;
        Color value;
    };
    // With three channels the fourth becomes 255; with four it is taken as given, 0 included. One
    // channel out of range or with a fraction refuses the whole colour.
    const Case cases[] = {
        {"10 20 30", true, Color(10, 20, 30, 255)},
        {"10 20 30 40", true, Color(10, 20, 30, 40)},
        {"0 0 0 0", true, Color(0, 0, 0, 0)},
        {"256 0 0", false, Color()},
        {"-1 0 0", false, Color()},
        {"1 2", false, Color()},
        {"1 2 3 4 5", false, Color()},
        {"1.5 2 3", false, Color()},
    };
    for (const Case& c : cases)
    {
        Color out(1, 2, 3, 4);
        const ContentText::Refusal why = ContentText::toColor(c.text, out);
        EXPECT_EQ(why.empty(), c.accepted) << '"' << c.text << "\": " << why;
        EXPECT_EQ(out, c.accepted ? c.value : Color(1, 2, 3, 4)) << '"' << c.text << '"';
    }
}

TEST(ContentTextTest, RefusalsSayWhatTheRangeAsks)
{
    int i = 0;
    float f = 0.0f;
    // The wording is compared exactly, limits included: they appear as "0" and "360", without
    // trailing decimals.
    EXPECT_EQ(ContentText::toInt("-1", i, IntRange::atLeast(0)), "must be at least 0");
    EXPECT_EQ(ContentText::toInt("11", i, IntRange::between(0, 10)), "must be from 0 to 10");
    EXPECT_EQ(ContentText::toFloat("0", f, FloatRange::above(0.0f)), "must be above 0");
    EXPECT_EQ(ContentText::toFloat("400", f, FloatRange::fromUpTo(0.0f, 360.0f)), "must be in [0, 360)");
    // No range is passed here, so the refusal comes from the number itself and not from a limit.
    EXPECT_EQ(ContentText::toFloat("nan", f), "is not a finite number");
}

// The scans read as a formatted scan does: a prefix of numbers.
TEST(ContentTextTest, ScansReadTheNumbersAtTheFrontAsAFormattedScanDoes)
{
    int ints[4] = {0, 0, 0, 0};
    EXPECT_EQ(ContentText::scanInts("7.9", ints, 1), 1);
    EXPECT_EQ(ints[0], 7);
    // The scan reads 3 and 4, stops at the x and never reaches the 5, so it returns 2 although
    // there was room for four.
    EXPECT_EQ(ContentText::scanInts(" 3 4x 5", ints, 4), 2);
    EXPECT_EQ(ints[1], 4);
    EXPECT_EQ(ContentText::scanInts("x", ints, 1), 0);

    bool saturated = false;
    // A number too large for an int still counts as read: it is stored as INT_MAX and reported
    // through the flag, where toInt would refuse it.
    EXPECT_EQ(ContentText::scanInts("1 99999999999", ints, 2, &saturated), 2);
    EXPECT_EQ(ints[1], INT_MAX);
    EXPECT_TRUE(saturated);
    // Cleared by hand, so that the next check shows that numbers within range do not set it.
    saturated = false;
    ContentText::scanInts("-5 5", ints, 2, &saturated);
    EXPECT_FALSE(saturated);

    float floats[2] = {0.0f, 0.0f};
    EXPECT_EQ(ContentText::scanFloats("1.5 2.5\r", floats, 2), 2);
    EXPECT_EQ(floats[1], 2.5f);
    EXPECT_EQ(ContentText::scanFloats("3", floats, 2), 1);
    EXPECT_EQ(ContentText::scanFloats("nan", floats, 1), 1); // the scan itself takes what "%f" takes
    // NaN is not equal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(floats[0]));
}

} // namespace
