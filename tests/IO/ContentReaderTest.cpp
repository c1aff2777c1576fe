/*
 * Checks how typed values are read from the attributes of an XML element, and what happens when
 * they are missing or wrong. The fixture parses one small document for each test and hands out
 * readers on its Fan element. A missing optional attribute gives the default in silence, while a
 * bad value gives the default, logs a line and adds to the reader's count of refusals. Log lines
 * are caught from stderr, so each capture has to be ended before the next begins. Readers point
 * into the parsed document and must not be used once it is freed.
 */
#include "IO/ContentReader.h"

#include "IO/XML.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Kestovar;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace
{

// No attribute in kFile says "hull", so a Hull that comes back from a read of that file can only
// be the default.
enum class Shape
{
    Circle,
    Box,
    Hull,
};

// The order counts: a refused choice lists the names in the order of this table.
const ContentChoice<Shape> kShapes[] = {{"circle", Shape::Circle}, {"box", Shape::Box}, {"hull", Shape::Hull}};

const char* const kFile = R"(<Objects>
  <Fan name="fan" speed="2.5" layer="3" solid="yes" offset="1 -2" tint="10 20 30" shape="box"
       bad="nan" word="fast" big="1e40" pair="1" many="1 2 3" badTint="300 0 0" loose="4 " empty="">
    <Blade angle="10"/>
    <Note/>
    <Blade angle="20"/>
  </Fan>
</Objects>
)";

class ContentReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = XML::loadDocMemory(kFile, std::strlen(kFile), "Objects", mDoc);
        // A fatal failure in SetUp keeps the test body from running, so tests may use mFan without
        // checking it.
        ASSERT_NE(mRoot, nullptr);
        mFan = XML::getNode(mRoot, "Fan");
        ASSERT_NE(mFan, nullptr);
    }
    // Frees the whole tree, mRoot and mFan with it. It also runs after a failed SetUp, and
    // xmlFreeDoc accepts a null document.
    void TearDown() override { xmlFreeDoc(mDoc); }

    // Each call makes a new reader, so its count of refusals starts at zero.
    ContentReader fan() const { return ContentReader("/Objects/fan.xml", mFan); }

    xmlDocPtr mDoc = nullptr;
    xmlNodePtr mRoot = nullptr;
    xmlNodePtr mFan = nullptr;
};

TEST_F(ContentReaderTest, GoodValuesAreReadInTheirTypes)
{
    ContentReader in = fan();
    EXPECT_EQ(in.text("name"), "fan");
    EXPECT_EQ(in.number("speed", 0.0f, FloatRange::above(0.0f)), 2.5f);
    EXPECT_EQ(in.integer("layer", 0, IntRange::between(0, 15)), 3);
    EXPECT_TRUE(in.flag("solid", false));
    EXPECT_EQ(in.vector2("offset", Vector2()), Vector2(1.0f, -2.0f));
    // Three numbers are enough for a color; alpha then is 255.
    EXPECT_EQ(in.color("tint", Color::White), Color(10, 20, 30, 255));
    EXPECT_EQ(in.choice("shape", kShapes, Shape::Circle), Shape::Box);
    EXPECT_EQ(in.number("loose", 0.0f), 4.0f) << "blanks around a number are fine";
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.line(), 3); // libxml2 gives the line where the start tag ends
    EXPECT_STREQ(in.elementName(), "Fan");
}

TEST_F(ContentReaderTest, MissingAttributesGiveTheDefaultQuietly)
{
    ContentReader in = fan();
    CaptureStderr();
    EXPECT_EQ(in.text("nothing", "dflt"), "dflt");
    EXPECT_EQ(in.integer("nothing", 7), 7);
    EXPECT_EQ(in.number("nothing", 1.5f), 1.5f);
    EXPECT_TRUE(in.flag("nothing", true));
    EXPECT_EQ(in.vector2("nothing", Vector2(1.0f, 1.0f)), Vector2(1.0f, 1.0f));
    EXPECT_EQ(in.choice("nothing", kShapes, Shape::Hull), Shape::Hull);
    int out = 5;
    // read returns false for a missing attribute and leaves the variable alone, so callers can put
    // their default in it first.
    EXPECT_FALSE(in.read("nothing", out));
    EXPECT_EQ(out, 5);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(in.ok());
}

// Each refused value keeps the default and logs one line naming the file, the
// line, the element and the attribute, with the text that was refused.
TEST_F(ContentReaderTest, RefusedValuesKeepTheDefaultAndAreLoggedWithTheirPlace)
{
    struct Case
    {
        const char* attribute;
        const char* reason;
    };
    const Case cases[] = {
        {"bad", "is not a finite number: \"nan\""},  {"word", "is not a number: \"fast\""},
        {"big", "is not a finite number: \"1e40\""}, {"speed", "must be above 10: \"2.5\""},
        {"empty", "is not a number: \"\""},
    };
    for (const Case& c : cases)
    {
        // A new reader for each case, so that exactly one refusal can be expected.
        ContentReader in = fan();
        CaptureStderr();
        // The lower limit of 10 turns the good speed 2.5 into a refused one. 1e40 is a number but
        // too large for a float, so it is reported as not finite.
        EXPECT_EQ(in.number(c.attribute, 42.0f, FloatRange::above(10.0f)), 42.0f) << c.attribute;
        const std::string log = GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr(std::string("/Objects/fan.xml, line 3: attribute \"") + c.attribute +
                                   "\" of <Fan> " + c.reason))
            << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(in.refusals(), 1);
    }
}

TEST_F(ContentReaderTest, EachTypeRefusesWhatItCannotHold)
{
    ContentReader in = fan();
    CaptureStderr();
    EXPECT_EQ(in.integer("speed", -1), -1) << "2.5 is not a whole number";
    // The layer is 3, one below the limit of 4, and the default -1 is returned although it is
    // outside the range: defaults are not checked.
    EXPECT_EQ(in.integer("layer", -1, IntRange::atLeast(4)), -1);
    EXPECT_FALSE(in.flag("word", false));
    EXPECT_EQ(in.vector2("pair", Vector2(5.0f, 6.0f)), Vector2(5.0f, 6.0f)) << "a vector needs two numbers";
    EXPECT_EQ(in.vector2("many", Vector2(5.0f, 6.0f)), Vector2(5.0f, 6.0f));
    EXPECT_EQ(in.color("badTint", Color::White), Color::White);
    EXPECT_EQ(in.choice("word", kShapes, Shape::Hull), Shape::Hull);
    const std::string log = GetCapturedStderr();
    // One refusal for each of the seven reads above; the count goes on over all types.
    EXPECT_EQ(in.refusals(), 7);
    EXPECT_THAT(log, HasSubstr("attribute \"word\" of <Fan> is not one of \"circle\", \"box\", \"hull\": \"fast\""));
}

TEST_F(ContentReaderTest, ChoicesMayIgnoreLetterCase)
{
    xmlDocPtr doc = nullptr;
    const char xml[] = R"(<R shape="BOX"/>)";
    // sizeof counts the closing zero of the array, which is not part of the XML.
    xmlNodePtr root = XML::loadDocMemory(xml, sizeof xml - 1, "R", doc);
    ASSERT_NE(root, nullptr);
    ContentReader in("r.xml", root);
    CaptureStderr();
    // Letter case counts unless Case::Any is passed, so "BOX" is refused here and read as Box
    // below.
    EXPECT_EQ(in.choice("shape", kShapes, Shape::Circle), Shape::Circle);
    GetCapturedStderr();
    EXPECT_EQ(in.choice("shape", kShapes, Shape::Circle, ContentReader::Case::Any), Shape::Box);
    // This document is not the fixture's, so the test frees it, after the last use of the reader.
    xmlFreeDoc(doc);
}

TEST_F(ContentReaderTest, RequireLogsAMissingAttribute)
{
    ContentReader in = fan();
    std::string name;
    float speed = 0.0f;
    CaptureStderr();
    EXPECT_TRUE(in.require("name", name));
    EXPECT_TRUE(in.require("speed", speed, FloatRange::above(0.0f)));
    EXPECT_TRUE(in.ok());
    float mass = 3.0f;
    EXPECT_FALSE(in.require("mass", mass));
    // A failed require leaves the variable as it was, but unlike read it logs the missing
    // attribute and counts it as a refusal.
    EXPECT_EQ(mass, 3.0f);
    Shape shape = Shape::Circle;
    EXPECT_FALSE(in.require("form", shape, kShapes));
    const std::string log = GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("/Objects/fan.xml, line 3: attribute \"mass\" of <Fan> is missing\n"));
    EXPECT_THAT(log, HasSubstr("attribute \"form\" of <Fan> is missing\n"));
    EXPECT_EQ(in.refusals(), 2);
}

TEST_F(ContentReaderTest, ReadFloatsTakesACountBetweenLimits)
{
    ContentReader in = fan();
    float v[4] = {0.0f, 0.0f, 7.0f, 7.0f};
    // Takes two to four numbers and returns how many were given.
    EXPECT_EQ(in.readFloats("offset", v, 2, 4), 2);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], -2.0f);
    EXPECT_EQ(v[2], 7.0f) << "numbers not given keep their values";
    EXPECT_EQ(in.readFloats("absent", v, 2, 4), 0);
    CaptureStderr();
    // A single number is below the minimum of two, so nothing is taken. The result is 0 as for an
    // absent attribute, but only this case counts as a refusal, so ok() tells the two apart.
    EXPECT_EQ(in.readFloats("pair", v, 2, 4), 0);
    GetCapturedStderr();
    EXPECT_EQ(in.refusals(), 1);
}

TEST_F(ContentReaderTest, ChildReadersVisitElementsInOrderAndNameTheirOwnLines)
{
    ContentReader in = fan();
    std::vector<float> angles;
    std::vector<long> lines;
    in.forEachChild("Blade", [&](ContentReader& blade) {
        angles.push_back(blade.number("angle", -1.0f));
        lines.push_back(blade.line());
        EXPECT_EQ(blade.file(), "/Objects/fan.xml");
    });
    EXPECT_EQ(angles, (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(lines, (std::vector<long>{4, 6}));
    int every = 0;
    // A null name matches every child element: Blade, Note and Blade.
    in.forEachChild(nullptr, [&](ContentReader&) { ++every; });
    EXPECT_EQ(every, 3) << "text between elements is not visited";
}

TEST_F(ContentReaderTest, CallersRefuseValuesInTheSameForm)
{
    ContentReader in = fan();
    CaptureStderr();
    // The layer attribute exists, so its text "3" is added to the message. There is no weight, so
    // the second message ends without a value, yet both count as refusals.
    in.refuse("layer", "is above the number of layers");
    in.refuse("weight", "is needed with a speed");
    const std::string log = GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("line 3: attribute \"layer\" of <Fan> is above the number of layers: \"3\"\n"));
    EXPECT_THAT(log, HasSubstr("attribute \"weight\" of <Fan> is needed with a speed\n"));
    EXPECT_EQ(in.refusals(), 2);
}

} // namespace
