/*
 * Exercises a sorted map from string keys to typed properties: lookup, overwriting, removal,
 * merging and copying. Reading a missing key through a const list yields one shared empty
 * property, while the pointer lookup yields null, so callers choose between a harmless default and
 * a test for presence. Setting a key replaces its type along with its value, and merging follows
 * the same rule.
 */
#include "Utilities/PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// Returns the keys in iteration order, so comparing the result checks both content and sorting.
std::vector<std::string> keysOf(const PropertyList& list)
{
    std::vector<std::string> keys;
    for (const auto& entry : list)
    {
        keys.push_back(entry.first);
    }
    return keys;
}

TEST(PropertyList, MissingKeyReadsAsEmptyWithoutInserting)
{
    PropertyList list;
    list.setValueForKey("Level", 3);
    // The const reference selects the read-only lookup, which cannot insert the key it fails to
    // find.
    const PropertyList& view = list;

    const Property& missing = view["Stars"];
    EXPECT_EQ(missing.getType(), Property::TYPE_STRING);
    EXPECT_EQ(missing.asString(), "");
    EXPECT_EQ(missing.asInt(), 0);
    EXPECT_EQ(missing.asFloat(), 0.0f);
    EXPECT_EQ(missing.asVector2(), Vector2::Zero);
    // The shared empty property is one object, whatever key is missing.
    EXPECT_EQ(&view["Other"], &missing);

    EXPECT_EQ(list.getValueForKey("Stars"), nullptr);
    EXPECT_EQ(view.getValueForKey("Stars"), nullptr);
    EXPECT_FALSE(list.keyExists("Stars"));
    EXPECT_EQ(list.size(), 1u);

    // Present keys come back through both paths.
    EXPECT_EQ(list["Level"].asInt(), 3);
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_NE(list.getValueForKey("Level"), nullptr);
    EXPECT_EQ(list.getValueForKey("Level")->getType(), Property::TYPE_INT);
}

TEST(PropertyList, SetOverwritesAndPointersWriteThrough)
{
    PropertyList list;
    list.setValueForKey("MetaFile", "a.xml");
    // The second set changes the type from string to float and keeps a single entry.
    list.setValueForKey("MetaFile", 2.5f);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list["MetaFile"].getType(), Property::TYPE_FLOAT);
    EXPECT_EQ(list["MetaFile"].asString(), "2.5");

    // The pointer refers to the stored entry itself, not to a copy, so the change shows up in the
    // list.
    list.getValueForKey("MetaFile")->setValue(9);
    EXPECT_EQ(list["MetaFile"].asInt(), 9);

    list.removeValueForKey("MetaFile");
    // Removing a key that is not there does nothing.
    list.removeValueForKey("NeverThere");
    EXPECT_TRUE(list.empty());
}

TEST(PropertyList, KeysAreCaseSensitiveAndByteOrdered)
{
    PropertyList list;
    for (const char* key : {"level", "Level", "AB", "A", "b", "\xC3\xA9t\xC3\xA9", "Zz"})
    {
        list.setValueForKey(key, std::string(key) + "!");
    }
    // Order goes by unsigned byte value: capitals come before small letters, so "Zz" precedes "b",
    // a prefix precedes the longer key, and the UTF-8 lead byte C3 sorts after all ASCII.
    const std::vector<std::string> expected = {"A", "AB", "Level", "Zz", "b", "level", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(keysOf(list), expected);
    EXPECT_EQ(list["Level"].asString(), "Level!");
    EXPECT_EQ(list["level"].asString(), "level!");
    EXPECT_FALSE(list.keyExists("LEVEL"));
}

TEST(PropertyList, AppendOverwritesSharedKeysAndKeepsTheRest)
{
    PropertyList target;
    target.setValueForKey("DatabaseKey", 1);
    target.setValueForKey("Level", 4);

    PropertyList other;
    other.setValueForKey("Level", "12");
    other.setValueForKey("Stars", 3);

    // On a shared key the appended list wins, type included: Level turns from the int 4 into the
    // string "12".
    target.append(other);
    EXPECT_EQ(keysOf(target), (std::vector<std::string>{"DatabaseKey", "Level", "Stars"}));
    EXPECT_EQ(target["DatabaseKey"].asInt(), 1);
    EXPECT_EQ(target["Level"].getType(), Property::TYPE_STRING);
    EXPECT_EQ(target["Level"].asString(), "12");
    EXPECT_EQ(target["Stars"].asInt(), 3);
    // The source is untouched.
    EXPECT_EQ(other.size(), 2u);

    target.append(PropertyList());
    EXPECT_EQ(target.size(), 3u);
    // Appending a list to itself must neither grow nor damage it, although it is then read and
    // written in the same pass.
    target.append(target);
    EXPECT_EQ(target.size(), 3u);
    EXPECT_EQ(target["Level"].asString(), "12");
}

TEST(PropertyList, CopiesAreIndependent)
{
    PropertyList original;
    original.setValueForKey("A", 1);
    PropertyList copy(original);
    copy.setValueForKey("A", 2);
    copy.setValueForKey("B", 3);
    EXPECT_EQ(original["A"].asInt(), 1);
    EXPECT_FALSE(original.keyExists("B"));

    PropertyList assigned;
    assigned.setValueForKey("Old", "x");
    // Assignment replaces the whole content, unlike append, so the key "Old" disappears.
    assigned = original;
    EXPECT_EQ(keysOf(assigned), std::vector<std::string>{"A"});
}

} // namespace
