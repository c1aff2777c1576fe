/*
 * Checks a value type that keeps its content as text together with a type tag. Setters write both,
 * and getters parse the text back, but only when the tag is their own or the string tag; otherwise
 * they return a default. There is thus no conversion between numeric types: an int property read
 * as a float gives 0. Because floats pass through six-digit text, only values that fit in six
 * significant digits survive the trip unchanged.
 */
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace Kestovar;

namespace
{

struct FloatTextCase
{
    float value;
    const char* text;
};

TEST(Property, FloatTextIsSixDigitGeneralNotation)
{
    // Six significant digits are kept and trailing zeros dropped, so 1234567 becomes 1.23457e+06.
    // The exponent form starts at a million and below 0.0001, which is why 100000 and 0.0001 stay
    // plain while 1000000 and 0.00001 do not.
    const FloatTextCase cases[] = {
        {0.5f, "0.5"},         {1.0f, "1"},
        {0.1f, "0.1"},         {2.25f, "2.25"},
        {7.0f, "7"},           {-12.5f, "-12.5"},
        {0.0f, "0"},           {1234567.0f, "1.23457e+06"},
        {0.00001f, "1e-05"},   {0.333333f, "0.333333"},
        {1e-7f, "1e-07"},      {100000.0f, "100000"},
        {1000000.0f, "1e+06"}, {0.0001f, "0.0001"},
        {123456.0f, "123456"}, {-0.000123f, "-0.000123"},
    };
    for (const auto& c : cases)
    {
        Property p(c.value);
        EXPECT_EQ(p.asString(), c.text) << "value " << c.value;
        EXPECT_EQ(p.getType(), Property::TYPE_FLOAT);
    }
}

TEST(Property, TypedSettersWriteTheirTextAndTag)
{
    struct Case
    {
        Property property;
        int type;
        const char* text;
    };
    // Text that looks like a number keeps the string tag, as "7.9" does. Compound values are their
    // components joined by single spaces, each float in the six-digit form.
    const Case cases[] = {
        {Property(std::string("some text")), Property::TYPE_STRING, "some text"},
        {Property("7.9"), Property::TYPE_STRING, "7.9"},
        {Property(-12), Property::TYPE_INT, "-12"},
        {Property(42), Property::TYPE_INT, "42"},
        {Property(INT_MIN), Property::TYPE_INT, "-2147483648"},
        {Property(Vector2(160.0f, 240.0f)), Property::TYPE_VECTOR2, "160 240"},
        {Property(Vector2(0.5f, -1e-7f)), Property::TYPE_VECTOR2, "0.5 -1e-07"},
        {Property(Rect(1.5f, 2.0f, 320.0f, 1234567.0f)), Property::TYPE_RECT, "1.5 2 320 1.23457e+06"},
        {Property(Color(1, 2, 3, 255)), Property::TYPE_COLOR, "1 2 3 255"},
        {Property(), Property::TYPE_STRING, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.property.getType(), c.type) << c.text;
        EXPECT_EQ(c.property.asString(), c.text);
    }

    // setValue replaces both tag and text.
    Property p(3.5f);
    p.setValue(Color::Purple);
    EXPECT_EQ(p.getType(), Property::TYPE_COLOR);
    EXPECT_EQ(p.asString(), "155 0 255 255");
    p.setValue("back to text");
    EXPECT_EQ(p.getType(), Property::TYPE_STRING);
    // The earlier 3.5 is gone: the new text holds no number, so the float getter falls back to 0.
    EXPECT_EQ(p.asFloat(), 0.0f);
}

// What each getter gives for each tag: only the getter's own tag and the
// string tag are ever parsed.
TEST(Property, GettersParseOnlyTheirOwnTagAndStrings)
{
    // This is the rectangle a getter starts from; components that cannot be read keep these
    // values, so "3" gives (3, 0, 1, 1).
    const Rect start(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* name;
        Property property;
        int asInt;
        float asFloat;
        Vector2 asVector2;
        Rect asRect;
        Color asColor;
    };
    // Colours start from white in the same way, so "3" gives (3, 255, 255, 255). In "10 -20 300.5
    // 4e1" the float getters read all four numbers, but the colour getter reads integers: 10, then
    // -20 clamped to 0, then 300 clamped to 255, and it stops at ".5", leaving alpha at 255. The
    // huge integer saturates to INT_MAX and then clamps to 255, which looks the same as untouched
    // white.
    const Case cases[] = {
        {"int 7", Property(7), 7, 0.0f, Vector2::Zero, start, Color::White},
        {"float 7", Property(7.0f), 0, 7.0f, Vector2::Zero, start, Color::White},
        {"text 7.9", Property("7.9"), 7, 7.9f, {7.9f, 0.0f}, {7.9f, 0.0f, 1.0f, 1.0f}, {7, 255, 255, 255}},
        {"text 3", Property("3"), 3, 3.0f, {3.0f, 0.0f}, {3.0f, 0.0f, 1.0f, 1.0f}, {3, 255, 255, 255}},
        {"vector", Property(Vector2(1.5f, 2.0f)), 0, 0.0f, {1.5f, 2.0f}, start, Color::White},
        {"rect", Property(Rect(1, 2, 3, 4)), 0, 0.0f, Vector2::Zero, {1, 2, 3, 4}, Color::White},
        {"colour", Property(Color(1, 2, 3, 4)), 0, 0.0f, Vector2::Zero, start, {1, 2, 3, 4}},
        {"empty text", Property(""), 0, 0.0f, Vector2::Zero, start, Color::White},
        {"unreadable", Property("abc 5"), 0, 0.0f, Vector2::Zero, start, Color::White},
        {"blanks and sign", Property("  -42xyz"), -42, -42.0f, {-42.0f, 0.0f}, {-42, 0, 1, 1}, {0, 255, 255, 255}},
        {"four numbers",
         Property("10 -20 300.5 4e1"),
         10,
         10.0f,
         {10.0f, -20.0f},
         {10, -20, 300.5f, 40},
         {10, 0, 255, 255}},
        {"colour text clamps",
         Property("-300 20 999 7"),
         -300,
         -300.0f,
         {-300, 20},
         {-300, 20, 999, 7},
         {0, 20, 255, 7}},
        {"huge integer saturates", Property("99999999999"), INT_MAX, 1e11f, {1e11f, 0}, {1e11f, 0, 1, 1}, Color::White},
        {"huge negative saturates",
         Property("-99999999999"),
         INT_MIN,
         -1e11f,
         {-1e11f, 0},
         {-1e11f, 0, 1, 1},
         {0, 255, 255, 255}},
    };
    for (const auto& c : cases)
    {
        // Adds the row's name to each failure below, since the checks carry no message of their
        // own.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.property.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.property.asFloat(), c.asFloat);
        EXPECT_EQ(c.property.asVector2(), c.asVector2);
        EXPECT_EQ(c.property.asRect(), c.asRect);
        EXPECT_EQ(c.property.asColor(), c.asColor);
    }
}

TEST(Property, TypedValuesReadBackThroughTheirText)
{
    // Both components fit in six digits, so exact equality holds; 1234567 would come back as
    // 1234570.
    const Vector2 v(-3.25f, 1e-5f);
    EXPECT_EQ(Property(v).asVector2(), v);
    const Rect r(10.0f, 20.5f, 320.0f, 480.0f);
    EXPECT_EQ(Property(r).asRect(), r);
    const Color c(9, 128, 255, 0);
    EXPECT_EQ(Property(c).asColor(), c);
    // Text read from a file and code-set values agree.
    EXPECT_EQ(Property("160 240").asVector2(), Property(Vector2(160, 240)).asVector2());

    Property copy(v);
    Property assigned;
    // Assignment carries the tag as well as the text, replacing the string tag of the default
    // property.
    assigned = copy;
    EXPECT_EQ(assigned.getType(), Property::TYPE_VECTOR2);
    EXPECT_EQ(assigned.asString(), "-3.25 1e-05");
}

} // namespace
