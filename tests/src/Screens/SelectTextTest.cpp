// The texts the selection screens build from localised templates: dates and
// numbers go in by our own substitution, so a template is never a format
// string that could read memory it was not given.

#include "Screens/SelectText.h"

#include <gtest/gtest.h>

using namespace Ondrel;

namespace
{

// 2026-12-24 18:05:09 UTC, a Thursday.
constexpr long long kChristmasEve = 1798135509;

TEST(SelectTextTest, DateFieldsAreFilledInUtc)
{
    struct Case
    {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2026-12-24 18:05:09"},
        {"%B %e, %y", "December 24, 26"},
        {"%a %b %d", "Thu Dec 24"},
        {"%A", "Thursday"},
        {"100%% on %d", "100% on 24"},
        // Conversions we do not fill are kept as written, never read.
        {"%s %n %x %p %", "%s %n %x %p %"},
        {"no fields", "no fields"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SelectText::formatUtcDate(c.pattern, kChristmasEve), c.text) << c.pattern;
    }
    EXPECT_EQ(SelectText::formatUtcDate("%e %B", 0), " 1 January");
}

TEST(SelectTextTest, TheResultIsCutOnACharacterBoundary)
{
    std::string accents;
    for (int i = 0; i < 10; ++i)
    {
        accents += "\xC3\xA9";
    }
    EXPECT_EQ(SelectText::formatUtcDate(accents, 0, 5), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(SelectText::fillValue("%d" + accents, 7, 4), "7\xC3\xA9");
}

TEST(SelectTextTest, OneValueGoesInThePlaceOfTheFirstConversion)
{
    struct Case
    {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"Earn %d more stars", "Earn 12 more stars"},
        {"%i!", "12!"},
        {"%s and %d", "12 and %d"},
        {"50%% of %d", "50% of 12"},
        {"%n %x", "%n %x"},
        {"nothing", "nothing"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SelectText::fillValue(c.pattern, 12), c.text) << c.pattern;
    }
    EXPECT_EQ(SelectText::fillValue("Stars in %s", "%n%n"), "Stars in %n%n");
}

} // namespace
