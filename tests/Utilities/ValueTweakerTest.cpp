/*
 * Exercises a static table of named, typed values that is filled from a semicolon-separated file
 * or from code, read back through typed readers and pushed into bound variables. Both ways of
 * filling follow the same rules: a value of another type or one out of range is refused, and an
 * accepted change is written to the variables bound to that name. A name must be in the table
 * before a variable can be bound to it. Load errors are checked on stderr and binding errors on
 * stdout, so the tests capture the two streams separately.
 */
#include "Utilities/ValueTweaker.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace Kestovar;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace
{

// The table is static and outlives a test, so this fixture empties it on both sides of each one.
// Without that, entries from one test would change the sizes and lookups seen by the next.
class ValueTweakerTest : public ::testing::Test
{
protected:
    void SetUp() override { ValueTweaker::mTweakables.clear(); }
    // Bindings are stored in the table entries and point at locals of the test body, which are
    // gone by now. Clearing drops them before anything can write through them.
    void TearDown() override { ValueTweaker::mTweakables.clear(); }

    // Writes a tweakables file and loads it, returning what was printed.
    std::string load(const std::string& text)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded. Binary mode keeps "\r\n" as written on every platform.
        std::ofstream(mPath, std::ios::binary) << text;
        CaptureStdout();
        ValueTweaker::loadFromFile(mPath);
        return GetCapturedStdout();
    }

    // Returns a pointer into the table, or null for an unknown name. It must not be kept across a
    // clear().
    static const ValueTweaker::TweakableValue* find(const std::string& name)
    {
        auto it = ValueTweaker::mTweakables.find(name);
        return it == ValueTweaker::mTweakables.end() ? nullptr : &it->second;
    }

    const Kestovar::Testing::TempFolder mFolder;
    // Members are initialised in the order they are declared, so mFolder has to stay above this
    // line.
    const std::string mPath = mFolder.file("tweakables.csv");
};

TEST_F(ValueTweakerTest, LoadsThreeFieldLinesAfterTheHeader)
{
    ::testing::internal::CaptureStderr();
    // Exactly three fields make an entry, so "FOUR", "TWO" and the blank line add nothing. The
    // type "words" is unknown and falls back to a string.
    load("name;type;value\n"
         "GRAVITY;vector2;0 -10\n"
         "COUNT;INT;7\r\n"
         "FOUR;int;1;2\n"
         "TWO;int\n"
         "\n"
         "TITLE;words;hello world\n"
         "SCALE;Float;1.5\n");
    EXPECT_EQ(find("name"), nullptr) << "header skipped";
    EXPECT_EQ(find("FOUR"), nullptr);
    EXPECT_EQ(find("TWO"), nullptr);
    ASSERT_NE(find("GRAVITY"), nullptr);
    EXPECT_EQ(find("GRAVITY")->mType, ValueTweaker::TYPE_VECTOR2);
    EXPECT_EQ(find("GRAVITY")->asVector2(), Vector2(0.0f, -10.0f));
    ASSERT_NE(find("COUNT"), nullptr);
    // Lines end at "\n" alone, so a file with "\r\n" leaves the carriage return in the last field.
    // The number is still read correctly.
    EXPECT_EQ(find("COUNT")->mValueString, "7\r") << "fields are taken as they stand";
    EXPECT_EQ(find("COUNT")->asInt(), 7);
    ASSERT_NE(find("TITLE"), nullptr);
    EXPECT_EQ(find("TITLE")->mType, ValueTweaker::TYPE_STRING);
    EXPECT_FLOAT_EQ(find("SCALE")->asFloat(), 1.5f);
    EXPECT_EQ(ValueTweaker::mTweakables.size(), 4u);
    // Each line read is echoed in the debug log.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("got elements! name[GRAVITY]  datatype[vector2]  value[0 -10]\n"), std::string::npos)
        << logged;
}

TEST_F(ValueTweakerTest, UnreadableOrEmptyFilesAreLoggedAndChangeNothing)
{
    // One entry is put in first, so that a failed load which clears or alters the table is
    // noticed.
    ValueTweaker::setTweakableValue("KEEP", "3", ValueTweaker::TYPE_INT);
    load("x"); // creates mPath
    const std::string folder = mFolder.path();
    struct Case
    {
        const char* name;
        std::string path;
        const char* content; // written to the path when not null
        bool loaded;
        const char* logged;
    };
    // The first line is skipped as the header whatever it says. The GRAVITY line is therefore not
    // loaded, yet the call succeeds because the file was readable. A file without any content
    // fails, and a folder is reported in the same way as a missing file.
    const Case cases[] = {
        {"header line only", mPath, "GRAVITY;vector2;0 -10\n", true, ""},
        {"header without a line end", mPath, "name;type;value", true, ""},
        {"empty file", mPath, "", false, "tweakables file is empty or unreadable: "},
        {"missing file", "/nonexistent/dir/tweakables.csv", nullptr, false, "tweakables file not found: "},
        {"a folder", folder, nullptr, false, "tweakables file not found: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.content)
        {
            std::ofstream(c.path, std::ios::binary | std::ios::trunc) << c.content;
        }
        ::testing::internal::CaptureStderr();
        CaptureStdout();
        const bool loaded = ValueTweaker::loadFromFile(c.path);
        // The text is not needed, but the capture has to be ended: GoogleTest allows one stdout
        // capture at a time, and the next case starts another.
        GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loaded);
        ASSERT_EQ(ValueTweaker::mTweakables.size(), 1u);
        EXPECT_EQ(find("KEEP")->asInt(), 3);
        // An empty expected text means that no line with "ERROR" may appear at all.
        if (*c.logged)
        {
            EXPECT_NE(err.find(std::string(c.logged) + c.path), std::string::npos) << err;
        }
        else
        {
            EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
        }
    }
}

// Values no variable of their type can hold, and empty names, are refused
// with a line naming the file and line; a bound variable keeps its value.
TEST_F(ValueTweakerTest, RefusesEmptyNamesAndNumbersNoVariableCanHold)
{
    ValueTweaker::setTweakableValue("H", "2.5", ValueTweaker::TYPE_FLOAT);
    int owner = 0;
    float h = 0.0f;
    // Binding writes the current value at once, so h is 2.5 before the file is loaded.
    ValueTweaker::mapTweakableValue("H", &h, &owner);
    ::testing::internal::CaptureStderr();
    load("name;type;value\n"
         ";float;1\n"                 // line 2
         "BIG;int;99999999999\n"      // 3
         "NEG;int;-99999999999\n"     // 4
         "NAN;float;nan\n"            // 5
         "INF;float;-inf\n"           // 6
         "HUGE;float;1e40\n"          // 7
         "V;vector2;1 nan\n"          // 8
         "R;rect;0 0 inf 1\n"         // 9
         "C;color;1 2 3 4294967296\n" // 10
         "H;float;NaN\r\n"            // 11
         "OK;float;2.5\n"             // 12
         "EDGE;int;-2147483648\n");   // 13
    const std::string err = ::testing::internal::GetCapturedStderr();
    // "H" is missing from this list because it existed before the load; its refused line must
    // leave the old entry as it was.
    for (const char* name : {"", "BIG", "NEG", "NAN", "INF", "HUGE", "V", "R", "C"})
    {
        EXPECT_EQ(find(name), nullptr) << name;
    }
    EXPECT_FLOAT_EQ(h, 2.5f) << "the bound variable never saw the NaN";
    EXPECT_EQ(find("H")->mValueString, "2.5");
    ASSERT_NE(find("OK"), nullptr);
    ASSERT_NE(find("EDGE"), nullptr);
    // Written as a subtraction because 2147483648 does not fit in an int, so the plain literal
    // would have a wider type.
    EXPECT_EQ(find("EDGE")->asInt(), -2147483647 - 1);
    for (int line = 2; line <= 11; ++line)
    {
        EXPECT_NE(err.find(mPath + ":" + std::to_string(line) + ": tweakable"), std::string::npos) << line << err;
    }
    EXPECT_NE(err.find("tweakable \"BIG\" = \"99999999999\" refused: a number is beyond the range of whole numbers"),
              std::string::npos)
        << err;

    // Set from code, the same values are refused as well.
    ValueTweaker::setTweakableValue("H", "inf", ValueTweaker::TYPE_FLOAT);
    ValueTweaker::setTweakableValue("", "1", ValueTweaker::TYPE_INT);
    EXPECT_FLOAT_EQ(h, 2.5f);
    EXPECT_EQ(find(""), nullptr);
}

TEST_F(ValueTweakerTest, TypeNamesAnyCase)
{
    struct Case
    {
        const char* name;
        ValueTweaker::ValueDataType type;
    };
    // The whole word must match apart from case. A leading space, another spelling or an empty
    // name gives a string type, not an error.
    const Case cases[] = {
        {"int", ValueTweaker::TYPE_INT},   {"FLOAT", ValueTweaker::TYPE_FLOAT}, {"Vector2", ValueTweaker::TYPE_VECTOR2},
        {"rEcT", ValueTweaker::TYPE_RECT}, {"color", ValueTweaker::TYPE_COLOR}, {"colour", ValueTweaker::TYPE_STRING},
        {"", ValueTweaker::TYPE_STRING},   {" int", ValueTweaker::TYPE_STRING},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ValueTweaker::_StringToValueType(c.name), c.type) << c.name;
    }
}

TEST_F(ValueTweakerTest, ReadersFillMissingFieldsWithDefaults)
{
    // Missing trailing fields are filled in: "2.5" gets a y of 0, and "3 4" sets the position of a
    // rect whose size stays 1 by 1. Colour parts are clamped to 0 to 255, so 300 becomes 255 and
    // -4 becomes 0. Text that is not a number reads as 0.
    ValueTweaker::setTweakableValue("v1", "2.5", ValueTweaker::TYPE_VECTOR2);
    ValueTweaker::setTweakableValue("r2", "3 4", ValueTweaker::TYPE_RECT);
    ValueTweaker::setTweakableValue("r4", "1 2 3 4", ValueTweaker::TYPE_RECT);
    ValueTweaker::setTweakableValue("c", "10 20 300 -4", ValueTweaker::TYPE_COLOR);
    ValueTweaker::setTweakableValue("i", "abc", ValueTweaker::TYPE_INT);
    ValueTweaker::setTweakableValue("f", "0.25", ValueTweaker::TYPE_FLOAT);

    EXPECT_EQ(find("v1")->asVector2(), Vector2(2.5f, 0.0f));
    EXPECT_EQ(find("r2")->asRect(), Rect(3.0f, 4.0f, 1.0f, 1.0f));
    EXPECT_EQ(find("r4")->asRect(), Rect(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(find("c")->asColor(), Color(10, 20, 255, 0));
    EXPECT_EQ(find("i")->asInt(), 0);
    // Another type's reader gives that reader's default.
    EXPECT_EQ(find("f")->asInt(), 0);
    EXPECT_EQ(find("f")->asVector2(), Vector2::Zero);
    EXPECT_EQ(find("f")->asRect(), Rect::UnitRect);
    EXPECT_EQ(find("f")->asColor(), Color::White);
    EXPECT_FLOAT_EQ(find("i")->asFloat(), 0.0f);
}

TEST_F(ValueTweakerTest, BindingsFollowEveryChange)
{
    ValueTweaker::setTweakableValue("H", "2.5", ValueTweaker::TYPE_FLOAT);
    int ownerA = 0;
    int ownerB = 0;
    float a = 0.0f;
    float b = 0.0f;
    float a2 = 0.0f;
    // Two owners bind the same name, and both variables follow it. The owner's address serves as
    // its identity; the int behind it is not used.
    ValueTweaker::mapTweakableValue("H", &a, &ownerA);
    ValueTweaker::mapTweakableValue("H", &b, &ownerB);
    EXPECT_FLOAT_EQ(a, 2.5f) << "written at once";

    ValueTweaker::setTweakableValue("H", "3", ValueTweaker::TYPE_FLOAT);
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(b, 3.0f);

    // A second variable of the same owner replaces the first binding.
    ValueTweaker::mapTweakableValue("H", &a2, &ownerA);
    ValueTweaker::setTweakableValue("H", "4", ValueTweaker::TYPE_FLOAT);
    // The old variable keeps the last value written to it, since the binding now points to a2.
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(a2, 4.0f);

    // A set of another type is ignored.
    ValueTweaker::setTweakableValue("H", "9", ValueTweaker::TYPE_INT);
    EXPECT_FLOAT_EQ(b, 4.0f);
    // The first set fixes the type of an entry, so a float variable can't be handed a value parsed
    // as another type.
    EXPECT_EQ(find("H")->mType, ValueTweaker::TYPE_FLOAT);

    // Drops the bindings of this owner and leaves those of ownerB. Bindings write through plain
    // pointers, so this has to happen before the owner's variables go away.
    ValueTweaker::removeMappingsForOwner(&ownerA);
    ValueTweaker::setTweakableValue("H", "5", ValueTweaker::TYPE_FLOAT);
    EXPECT_FLOAT_EQ(a2, 4.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);

    // Reloading the file rewrites bound variables.
    load("header\nH;float;6\nG;vector2;1 2\n");
    // A load updates existing entries in place, so a binding made before it still works
    // afterwards.
    EXPECT_FLOAT_EQ(b, 6.0f);
    Vector2 g;
    ValueTweaker::mapTweakableValue("G", &g, &ownerB);
    EXPECT_EQ(g, Vector2(1.0f, 2.0f));
    // The type rule holds for file lines too: G changes and reaches g, while H as an int is
    // ignored and b stays at 6.
    load("header\nG;vector2;3 4\nH;int;1\n");
    EXPECT_EQ(g, Vector2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(b, 6.0f);
}

TEST_F(ValueTweakerTest, MismatchedOrUnknownBindingsBindNothing)
{
    ValueTweaker::setTweakableValue("F", "1.5", ValueTweaker::TYPE_FLOAT);
    ValueTweaker::setTweakableValue("I", "3", ValueTweaker::TYPE_INT);
    int owner = 0;
    int i = 42;
    float f = 42.0f;
    Vector2 v{42.0f, 42.0f};

    CaptureStdout();
    ValueTweaker::mapTweakableValue("F", &i, &owner);
    ValueTweaker::mapTweakableValue("I", &f, &owner);
    ValueTweaker::mapTweakableValue("I", &v, &owner);
    const std::string out = GetCapturedStdout();
    // The number at the end is the type the entry has, not the one asked for: 2 for the float F
    // and 1 for the int I.
    EXPECT_EQ(out, "Error!  trying to map a int to a tweakable (F) with mismatched type: 2\n"
                   "Error!  trying to map a float to a tweakable (I) with mismatched type: 1\n"
                   "Error!  trying to map a Vector2 to a tweakable (I) with mismatched type: 1\n");
    EXPECT_EQ(i, 42);
    EXPECT_FLOAT_EQ(f, 42.0f);
    // A mapping left behind here would let a later change of F write a float into an int.
    EXPECT_TRUE(find("F")->mMappings.empty());

    // A name that does not exist yet is dropped silently and stays unbound.
    CaptureStdout();
    ValueTweaker::mapTweakableValue("LATER", &i, &owner);
    EXPECT_EQ(GetCapturedStdout(), "");
    // Creating the entry afterwards does not revive the earlier request, so i keeps 42. Code has
    // to load or set a value first and bind second.
    ValueTweaker::setTweakableValue("LATER", "8", ValueTweaker::TYPE_INT);
    EXPECT_EQ(i, 42);

    // The failed attempts leave no trace that blocks the same owner and variable from binding
    // properly.
    ValueTweaker::mapTweakableValue("I", &i, &owner);
    EXPECT_EQ(i, 3);
}

} // namespace
