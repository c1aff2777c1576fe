// The object definition file: what is read, what is refused, and the
// writer's output read back.

#include "Interactive/ObjectDefinition.h"

#include "IO/XML.h"
#include "support/QuietLogs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Kestovar::Vector2;
using Ondrel::ObjectDefinition;

// Feeds XML text to the definition reader and compares the fields that come out, then sends a
// definition built in code through the writer and the reader again. The fixture's helper parses
// the text in memory, fills a definition that starts from the defaults and frees the parsed tree
// before returning. The tests look at the definition only after that, so it has to own its strings
// and cannot point into the tree. A separate test fixes the winding convention for shapes.
class ObjectDefinitionTest : public KestovarTest::QuietLogs
{
protected:
    // Reads the text; `ok` is what read() answered.
    ObjectDefinition read(const std::string& text, bool& ok)
    {
        // Stays null if the parser yields no document, which is what the check before the free
        // relies on.
        xmlDocPtr doc = nullptr;
        xmlNodePtr root = Kestovar::XML::loadDocMemory(text.data(), text.size(), "InteractiveObject", doc, "test.hs");
        ObjectDefinition definition = ObjectDefinition::defaults();
        ok = ObjectDefinition::read("/Objects/test.hs", root, definition);
        if (doc != nullptr)
        {
            xmlFreeDoc(doc);
        }
        return definition;
    }
};

TEST_F(ObjectDefinitionTest, ReadsShapesSpritesAndDefaultsInDocumentOrder)
{
    bool ok = false;
    const ObjectDefinition d = read(R"(<InteractiveObject>
      <Shapes>
        <Shape><Point pos="0 0"/><Point pos="0 1"/><Point pos="1 1"/></Shape>
        <Shape/>
      </Shapes>
      <Sprites>
        <Sprite filename="/Sprites/a.sprite" pos="1 2" angle="90" gridSize="3 4"/>
        <Sprite filename="/Sprites/b.sprite" pos="0 0" angle="0" gridSize="1 1" sizeRefAnim="IDLE"
                isBackground="True" visible="false"/>
      </Sprites>
      <DefaultProperties><Property name="Draggable" value="1"/></DefaultProperties>
      <Shapes><Shape><Point pos="5 5"/></Shape></Shapes>
      <Notes>ignored</Notes>
    </InteractiveObject>)",
                                    ok);
    ASSERT_TRUE(ok);
    // Two shapes come from the first "Shapes" block and one from the second: blocks add up, and a
    // later one does not replace an earlier one.
    ASSERT_EQ(d.mShapes.size(), 3u);
    EXPECT_EQ(d.mShapes[0].size(), 3u);
    EXPECT_TRUE(d.mShapes[1].empty()); // a shape with no points stays, empty
    EXPECT_EQ(d.mShapes[2][0], Vector2(5, 5));
    ASSERT_EQ(d.mSprites.size(), 2u);
    EXPECT_EQ(d.mSprites[0].mFileName, "/Sprites/a.sprite");
    EXPECT_EQ(d.mSprites[0].mPosition, Vector2(1, 2));
    EXPECT_FLOAT_EQ(d.mSprites[0].mAngleDegrees, 90.0f);
    EXPECT_EQ(d.mSprites[0].mGridSize, Vector2(3, 4));
    // This sprite has no sizeRefAnim attribute, so the expected name is the one used in its
    // absence.
    EXPECT_EQ(d.mSprites[0].mSizeRefAnim, "test");
    EXPECT_FALSE(d.mSprites[0].mIsBackground);
    // A missing attribute and visible="false" must stay distinguishable, hence a flag for presence
    // beside the value itself.
    EXPECT_FALSE(d.mSprites[0].mHasVisible);
    EXPECT_EQ(d.mSprites[1].mSizeRefAnim, "IDLE");
    EXPECT_TRUE(d.mSprites[1].mIsBackground);
    EXPECT_TRUE(d.mSprites[1].mHasVisible);
    EXPECT_FALSE(d.mSprites[1].mVisible);
    EXPECT_EQ(d.mDefaultProperties["Draggable"].asString(), "1");
}

TEST_F(ObjectDefinitionTest, RefusedPointsAndSpritesAreLeftOut)
{
    bool ok = false;
    const ObjectDefinition d = read(R"(<InteractiveObject>
      <Shapes><Shape><Point pos="0 0"/><Point pos="nan 1"/><Point/><Point pos="1 0"/></Shape></Shapes>
      <Sprites>
        <Sprite filename="/Sprites/ok.sprite" pos="0 0" angle="0" gridSize="1 1" isBackground="1"/>
        <Sprite filename="/Sprites/no_size.sprite" pos="0 0" angle="0"/>
        <Sprite filename="/Sprites/bad_angle.sprite" pos="0 0" angle="inf" gridSize="1 1"/>
        <Sprite filename="/Textures/elsewhere.sprite" pos="0 0" angle="0" gridSize="1 1"/>
        <Sprite filename="/Sprites/../Data/up.sprite" pos="0 0" angle="0" gridSize="1 1"/>
        <Sprite filename="sprites/relative.sprite" pos="0 0" angle="0" gridSize="1 1"/>
        <Sprite filename="" pos="0 0" angle="0" gridSize="1 1"/>
      </Sprites>
    </InteractiveObject>)",
                                    ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(d.mShapes.size(), 1u);
    // Of four points the one with "nan" and the one without a position are dropped singly; the
    // shape survives with the other two in their order.
    EXPECT_EQ(d.mShapes[0], (std::vector<Vector2>{Vector2(0, 0), Vector2(1, 0)}));
    // Six of the seven sprites fall out: no grid size, an infinite angle, a folder other than
    // /Sprites/, a path climbing out with "..", a relative path and an empty name.
    ASSERT_EQ(d.mSprites.size(), 1u);
    EXPECT_EQ(d.mSprites[0].mFileName, "/Sprites/ok.sprite");
    // "1" is not a flag word: the sprite stays a main sprite.
    EXPECT_FALSE(d.mSprites[0].mIsBackground);
}

TEST_F(ObjectDefinitionTest, AFileWithoutSpritesOrOfAnotherRootIsRefused)
{
    // Starts as true so that the false below can only come from read().
    bool ok = true;
    read("<InteractiveObject><Shapes><Shape><Point pos=\"0 0\"/></Shape></Shapes></InteractiveObject>", ok);
    EXPECT_FALSE(ok);
    ObjectDefinition d = ObjectDefinition::defaults();
    // Calls the reader directly, since a null root has to be answered with false and not followed.
    EXPECT_FALSE(ObjectDefinition::read("/Objects/x.hs", nullptr, d));
    // An empty "Sprites" element is enough.
    read("<InteractiveObject><Sprites/></InteractiveObject>", ok);
    EXPECT_TRUE(ok);
}

TEST_F(ObjectDefinitionTest, WrittenFilesReadBackTheSame)
{
    ObjectDefinition d = ObjectDefinition::defaults();
    // Values such as 0.3333333 and 1e-7 come back unchanged only if the writer spends enough
    // digits; nine significant ones are enough for a float. The second shape is empty and must
    // survive as well.
    d.mShapes = {{Vector2(-1.5f, 0.1f), Vector2(0.3333333f, 2.0f), Vector2(1e-7f, -3.0f)}, {}};
    Ondrel::ObjectSpriteDefinition sprite = Ondrel::ObjectSpriteDefinition::defaults();
    sprite.mFileName = "/Sprites/a.sprite";
    sprite.mPosition = Vector2(0.1f, -0.2f);
    sprite.mAngleDegrees = 12.5f;
    sprite.mGridSize = Vector2(3, 4);
    sprite.mSizeRefAnim = "IDLE";
    sprite.mIsBackground = true;
    sprite.mHasVisible = true;
    sprite.mVisible = false;
    // The second sprite keeps its defaults apart from the file name, which shows that an unset
    // visibility is not written as a set one.
    d.mSprites = {sprite, Ondrel::ObjectSpriteDefinition::defaults()};
    d.mSprites[1].mFileName = "/Sprites/b.sprite";
    d.mDefaultProperties.setValueForKey("Timer0", std::string("1 2"));
    d.mHasSprites = true;

    bool ok = false;
    const ObjectDefinition back = read(d.write(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.mShapes, d.mShapes);
    ASSERT_EQ(back.mSprites.size(), 2u);
    EXPECT_EQ(back.mSprites[0].mFileName, sprite.mFileName);
    EXPECT_EQ(back.mSprites[0].mPosition, sprite.mPosition);
    EXPECT_EQ(back.mSprites[0].mAngleDegrees, sprite.mAngleDegrees);
    EXPECT_EQ(back.mSprites[0].mGridSize, sprite.mGridSize);
    EXPECT_EQ(back.mSprites[0].mSizeRefAnim, "IDLE");
    EXPECT_TRUE(back.mSprites[0].mIsBackground);
    EXPECT_TRUE(back.mSprites[0].mHasVisible);
    EXPECT_FALSE(back.mSprites[0].mVisible);
    EXPECT_FALSE(back.mSprites[1].mHasVisible);
    EXPECT_EQ(back.mDefaultProperties["Timer0"].asString(), "1 2");
}

TEST(ObjectDefinitionWinding, ClockwiseMeansNegativeAreaWithYUp)
{
    // The shoelace sum x1*y2 - x2*y1 over the edges is 0 - 1 - 1 + 0 = -2, an area of -1. The same
    // square walked the other way gives +1.
    EXPECT_TRUE(Ondrel::isClockwise({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
    EXPECT_FALSE(Ondrel::isClockwise({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}));
}

} // namespace
