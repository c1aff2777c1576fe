// The level editor (screen 9) on small levels made from text maps: the
// world it builds, the records of the loaded objects, the canvas gestures,
// selection with groups, new objects and their names, deletion, the toggle
// buttons, links, Y-switch routes and ports, groups, tracks and paste.

#include "GameKit/LevelObjectsWriter.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/MysteryCave.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"
#include "Screens/RequestTokens.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Editor.h"
#include "Screens/Screen_EditorObjectEditor.h"
#include "Screens/Screen_EditorObjectSelect.h"
#include "World/World.h"
#include "support/engine/LeftGLState.h"
#include "support/engine/ShippedObjects.h"
#include "support/game/GameScreenFixtures.h"
#include "support/game/LevelFolder.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "support/host/TempFolder.h"

#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Sprite.h"
#include "IO/XML.h"
#include "Screens/ScreenManager.h"
#include "Utilities/StringHelper.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

constexpr float DEG = 0.017453292f;

// 40 x 60 cells of air: the level spans (-16, -24) to (16, 24), cell corners
// at multiples of 0.8.
std::string airMap()
{
    std::string map;
    for (int y = 0; y < 60; ++y)
    {
        map += std::string(40, '.') + "\n";
    }
    return map;
}

// An object definition: a w x h box drawn with the shipped platform sprite,
// with these default properties.
std::string definition(float w, float h, const std::vector<std::pair<std::string, std::string>>& defaults)
{
    const std::string hw = std::to_string(w / 2), hh = std::to_string(h / 2);
    std::string text = "<?xml version=\"1.0\"?>\n<InteractiveObject><Shapes><Shape>"
                       "<Point pos=\"-" +
                       hw + " -" + hh + "\"/><Point pos=\"-" + hw + " " + hh + "\"/><Point pos=\"" + hw + " " + hh +
                       "\"/><Point pos=\"" + hw + " -" + hh +
                       "\"/></Shape></Shapes><Sprites><Sprite filename=\"/Sprites/platform.sprite\" pos=\"0 0\" "
                       "angle=\"0\" gridSize=\"" +
                       std::to_string(w) + " " + std::to_string(h) +
                       "\" sizeRefAnim=\"test\" isBackground=\"false\"/></Sprites><DefaultProperties>";
    for (const auto& [key, value] : defaults)
    {
        text += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return text + "</DefaultProperties></InteractiveObject>\n";
}

// One object of a level objects file, at a world point.
struct Placed
{
    std::string name;
    std::string type;
    std::string file;
    Vector2 at;
    std::vector<std::pair<std::string, std::string>> properties;
};

std::string objectsFile(const std::vector<Placed>& objects, Vector2 room = Vector2(10.0f, 10.0f))
{
    std::string text = "<?xml version=\"1.0\"?>\n<Objects>\n";
    for (const Placed& o : objects)
    {
        text += "<Object name=\"" + o.name + "\"><AbsoluteLocation value=\"" + std::to_string(o.at.x) + " " +
                std::to_string(o.at.y) + "\"/><Properties><Property name=\"Type\" value=\"" + o.type +
                "\"/><Property name=\"Filename\" value=\"" + o.file + "\"/>";
        for (const auto& [key, value] : o.properties)
        {
            text += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
        }
        text += "</Properties></Object>\n";
    }
    text +=
        "<Room><AbsoluteLocation value=\"" + std::to_string(room.x) + " " + std::to_string(room.y) + "\"/></Room>\n";
    return text + "</Objects>\n";
}

Placed box(const std::string& name, Vector2 at, std::vector<std::pair<std::string, std::string>> properties = {})
{
    return {name, "plain", "/Objects/e_box.hs", at, std::move(properties)};
}
Placed spout(const std::string& name, Vector2 at, std::vector<std::pair<std::string, std::string>> properties = {})
{
    return {name, "spout", "/Objects/e_spout.hs", at, std::move(properties)};
}
Placed drain(const std::string& name, Vector2 at, std::vector<std::pair<std::string, std::string>> properties = {})
{
    return {name, "spout", "/Objects/e_drain.hs", at, std::move(properties)};
}
Placed ySwitch(const std::string& name, Vector2 at)
{
    return {name, "yswitch", "/Objects/e_yswitch.hs", at, {}};
}

} // namespace

namespace EditorTesting
{

class EditorTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mLevels.addFile("/Objects/e_box.hs", definition(2, 2, {}));
        mLevels.addFile("/Objects/e_spout.hs",
                        definition(2, 2, {{"Type", "spout"}, {"SpoutType", "openspout"}, {"ParticlesPerSecond", "5"}}));
        mLevels.addFile("/Objects/e_drain.hs", definition(2, 2, {{"Type", "spout"}, {"SpoutType", "drain"}}));
        mLevels.addFile("/Objects/e_yswitch.hs", definition(2, 2, {{"Type", "yswitch"}}));
        mLevels.addFile("/Objects/e_converter.hs", definition(2, 2, {{"Type", "fluidconverter"}}));
        mLevels.addFile("/Objects/e_switch.hs", definition(2, 2, {{"Type", "switch"}}));
        // A track piece whose sprite is 3.1 units long (3.875 cells of 0.8).
        mLevels.addFile("/Objects/path_locking_mid.hs", definition(3.875f, 0.5f, {}));
    }

    void TearDown() override
    {
        clearScreens();
        GameScreenTest::TearDown();
    }

    Screen_Editor* open(const std::vector<Placed>& objects, Vector2 room = Vector2(10.0f, 10.0f),
                        PropertyList extra = PropertyList())
    {
        const std::string path =
            mLevels.addLevel("edit" + std::to_string(mCount++), airMap(), objectsFile(objects, room));
        extra.setValueForKey("Level", Property(path));
        push(ST_Editor, extra);
        frame();
        auto* editor = topAs<Screen_Editor>();
        if (editor != nullptr)
        {
            EXPECT_TRUE(editor->mLevelLoaded);
            // The world adds the character's own objects (its shower head).
            mExtra = editor->mObjectData.size() - objects.size();
        }
        return editor;
    }

    static InteractiveObject* named(Screen_Editor* editor, const std::string& name)
    {
        Screen_Editor::ObjectData* record = editor->_getObject(name);
        return record != nullptr ? record->mObject : nullptr;
    }

    static std::string label(Screen_Editor* editor)
    {
        auto* text = dynamic_cast<Widget_Label*>(editor->getWidgetManager()->getWidget(Screen_Editor::W_LABEL));
        return text != nullptr ? text->getText() : std::string("(no label)");
    }

    static bool shown(Screen_Editor* editor, int id)
    {
        const Widget* w = editor->getWidgetManager()->getWidget(id);
        return w != nullptr && w->mVisible;
    }

    static void selectOnly(Screen_Editor* editor, const std::vector<InteractiveObject*>& objects)
    {
        editor->selectObject(nullptr, true);
        for (InteractiveObject* object : objects)
        {
            editor->selectObject(object, false);
        }
    }

    // A gesture of the first finger (and, for kind 5, the second).
    static Screen_Editor::CanvasGesture gesture(int kind, Vector2 current, Vector2 previous = Vector2(),
                                                Vector2 second = Vector2(), Vector2 secondPrevious = Vector2())
    {
        Screen_Editor::CanvasGesture g;
        g.mKind = kind;
        g.mHeld = true;
        g.mCurrent = current;
        g.mPrevious = previous;
        g.mSecondCurrent = second;
        g.mSecondPrevious = secondPrevious;
        return g;
    }

    static std::string noSelection(std::size_t records) { return "No Selection [" + std::to_string(records) + "]"; }

    LevelFolder mLevels;
    int mCount = 0;
    std::size_t mExtra = 0;
};

} // namespace EditorTesting

using EditorTesting::EditorTest;

namespace
{

void expectNear(Vector2 actual, Vector2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

} // namespace

TEST(EditorSetUp, TheGridTakes120ColumnsPerScreenHeightRoundedAndAtLeast90)
{
    const struct
    {
        Vector2 screen;
        int columns;
    } cases[] = {
        {{320, 480}, 90},                                                             // 80 computed
        {{768, 1024}, 90}, {{480, 320}, 180}, {{1024, 768}, 160}, {{1136, 640}, 213}, // 213.0 rounded
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Screen_Editor::columnsForScreen(c.screen), c.columns) << c.screen.x << " x " << c.screen.y;
    }
}

// The world is built in editor mode; every loaded object gets a record whose
// properties lose the link keys, which become the record's connections.
TEST_F(EditorTest, LoadingBuildsOneRecordPerObjectWithItsLinksTakenOutOfItsProperties)
{
    Screen_Editor* editor = open({drain("D", {0, 0},
                                        {{"ConnectedSpout0", "P"},
                                         {"ConnectedSpoutProbability0", "0.25"},
                                         {"ConnectedYSwitchPort0", "LEFT"},
                                         {"ConnectedSpout1", "Q"},
                                         {"ConnectedConverter", "K"}}),
                                  spout("P", {4, 0}),
                                  spout("Q", {8, 0}),
                                  {"S", "switch", "/Objects/e_switch.hs", {-6, 0}, {{"ConnectedObject0", "P"}}}});
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->mWorld);
    EXPECT_TRUE(editor->mWorld->mEditorMode);
    EXPECT_EQ(editor->mWorld->mMaxWidthCells, 90);
    ASSERT_EQ(editor->mObjectData.size(), 4u + mExtra);
    EXPECT_EQ(editor->mNameCounter, int(5 + mExtra));
    EXPECT_EQ(label(editor), noSelection(4 + mExtra));

    const Screen_Editor::ObjectData* d = editor->_getObject("D");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->mSpoutConnections.size(), 2u);
    EXPECT_EQ(d->mSpoutConnections[0].mConnectedName, "P");
    EXPECT_FLOAT_EQ(d->mSpoutConnections[0].mProbability, 0.25f);
    EXPECT_EQ(d->mSpoutConnections[0].mPort, YSWITCH_LEFT);
    EXPECT_EQ(d->mSpoutConnections[1].mConnectedName, "Q");
    EXPECT_FLOAT_EQ(d->mSpoutConnections[1].mProbability, 1.0f);
    EXPECT_EQ(d->mSpoutConnections[1].mPort, YSWITCH_TOP);
    for (const char* key : {"ConnectedSpout0", "ConnectedSpoutProbability0", "ConnectedYSwitchPort0", "ConnectedSpout1",
                            "ConnectedConverter"})
    {
        EXPECT_FALSE(d->mProperties.keyExists(key)) << key;
    }
    EXPECT_TRUE(d->mProperties.keyExists("Type"));
    EXPECT_EQ(d->mDefaultProperties["SpoutType"].asString(), "drain");

    const Screen_Editor::ObjectData* s = editor->_getObject("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mConnectedObjects, std::set<std::string>{"P"});
    EXPECT_FALSE(s->mProperties.keyExists("ConnectedObject0"));
}

// A "MetaFile" of fewer than two characters lets the world find the objects
// file beside the image; a longer one is read instead.
TEST_F(EditorTest, AShortMetaFileLetsTheWorldFindTheObjectsFile)
{
    mLevels.addFile("/Levels/other.xml", objectsFile({box("X", {0, 0}), box("Y", {3, 0}), box("Z", {6, 0})}));
    const struct
    {
        const char* metaFile;
        std::size_t records;
    } cases[] = {{"", 1}, {"x", 1}, {"/Levels/other.xml", 3}};
    for (const auto& c : cases)
    {
        PropertyList push;
        push.setValueForKey("MetaFile", Property(c.metaFile));
        Screen_Editor* editor = open({box("A", {0, 0})}, Vector2(10, 10), push);
        ASSERT_NE(editor, nullptr);
        std::size_t own = 0;
        for (const auto& record : editor->mObjectData)
        {
            own += record.mFilename.find("shower_head") == std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(own, c.records) << "\"" << c.metaFile << "\"";
        clearScreens();
    }
}

// One finger drags the selection (snapped to half cells, a mystery cave to
// cell corners); two fingers turn it (5 degree steps with snap, at most 90
// degrees an event) or, with nothing selected, zoom and pan the view.
TEST_F(EditorTest, GesturesMoveTurnAndZoomAsTheTableSays)
{
    Screen_Editor* editor = open(
        {box("A", {1, 1}), box("B", {-1, -1}), {"C", "mysterycave", "/Objects/mystery_cave_square.hs", {4, 4}, {}}});
    ASSERT_NE(editor, nullptr);
    // The view: 64 x 96 units over 320 x 480 points, centred on (0, 0): one
    // point is 0.2 units.
    expectNear(editor->mCameraSize, Vector2(64, 96), "view");
    const Vector2 f0(160, 240);
    const auto corner = [](Vector2 p) { return Vector2(0.8f * std::round(p.x / 0.8f), 0.8f * std::round(p.y / 0.8f)); };

    struct Drag
    {
        const char* name;
        const char* object;
        Vector2 from;
        bool snap;
        Vector2 move; // points
        bool toCorner;
        Vector2 expected; // ignored for corners
    };
    const Drag drags[] = {
        {"free drag", "A", {1, 1}, false, {3, 0}, false, {1.6f, 1.0f}},
        {"half cells", "A", {1, 1}, true, {3, 0}, false, {1.6f, 1.2f}},              // 1.0 / 0.4 = 2.5 rounds up
        {"half away from zero", "B", {-1, -1}, true, {0, 0}, false, {-1.2f, -1.2f}}, // -2.5 rounds down
        {"cave to a corner", "C", {4.1f, 3.7f}, true, {3, -2}, true, {}},
    };
    for (const Drag& d : drags)
    {
        SCOPED_TRACE(d.name);
        InteractiveObject* object = named(editor, d.object);
        ASSERT_NE(object, nullptr);
        object->setLocalPosition(d.from);
        const Vector2 start = d.from;
        editor->mSnap = d.snap;
        selectOnly(editor, {object});
        editor->_handleCanvasEvent(gesture(1, f0));
        editor->_handleCanvasEvent(gesture(2, f0 + d.move, f0));
        const Vector2 expected = d.toCorner ? corner(start + Vector2(0.2f * d.move.x, -0.2f * d.move.y)) : d.expected;
        expectNear(object->getWorldPosition(), expected, d.name);
    }

    struct Turn
    {
        const char* name;
        bool snap;
        float screenDegrees; // the second finger's turn on screen (y down)
        float expected;      // the object's angle, degrees
    };
    const Turn turns[] = {
        {"free", false, 7, -7},      {"7 snaps to 5", true, 7, -5},      {"8 snaps to 10", true, 8, -10},
        {"other way", true, -8, 10}, {"over 90 is 90", false, 120, -90}, {"exactly opposite", false, 180, -90},
    };
    InteractiveObject* a = named(editor, "A");
    for (const Turn& t : turns)
    {
        SCOPED_TRACE(t.name);
        editor->mSnap = t.snap;
        a->setLocalAngle(0.0f);
        selectOnly(editor, {a});
        const Vector2 second(f0.x + 50.0f, f0.y);
        const float r = t.screenDegrees * DEG;
        const Vector2 turned(f0.x + 50.0f * std::cos(r), f0.y + 50.0f * std::sin(r));
        editor->_handleCanvasEvent(gesture(1, f0));
        editor->_handleCanvasEvent(gesture(5, f0, f0, turned, second));
        EXPECT_NEAR(a->getWorldAngle(), t.expected * DEG, 1e-4f);
        editor->mRotating = false;
    }

    // Several objects turn about the mean of their start positions.
    editor->mSnap = false;
    InteractiveObject* b = named(editor, "B");
    a->setLocalPosition(Vector2(-2, 0));
    b->setLocalPosition(Vector2(2, 0));
    a->setLocalAngle(0.0f);
    b->setLocalAngle(0.0f);
    selectOnly(editor, {a, b});
    editor->_handleCanvasEvent(gesture(1, f0));
    editor->_handleCanvasEvent(gesture(5, f0, f0, Vector2(f0.x, f0.y - 50), Vector2(f0.x + 50, f0.y)));
    expectNear(a->getWorldPosition(), Vector2(0, -2), "A about the centre");
    expectNear(b->getWorldPosition(), Vector2(0, 2), "B about the centre");
    EXPECT_NEAR(b->getWorldAngle(), 90 * DEG, 1e-4f);
    // A drag after the turn starts from where the turn left the objects.
    editor->_handleCanvasEvent(gesture(2, f0, f0));
    expectNear(a->getWorldPosition(), Vector2(0, -2), "the drag takes hold where the turn ended");
    editor->_handleCanvasEvent(gesture(2, f0 + Vector2(5, 0), f0));
    expectNear(a->getWorldPosition(), Vector2(1, -2), "dragged after the turn");
    editor->mRotating = false;

    // Nothing selected: two fingers zoom and pan, one finger pans.
    editor->selectObject(nullptr, true);
    editor->_handleCanvasEvent(gesture(5, Vector2(60, 250), Vector2(100, 240), Vector2(260, 250), Vector2(200, 240)));
    expectNear(editor->mCameraSize, Vector2(44, 66), "zoomed in");
    expectNear(editor->mCameraPos, Vector2(-2, 2), "panned with the fingers' midpoint");
    editor->mCameraSize = Vector2(64, 96);
    editor->mCameraPos = Vector2(0, 0);
    editor->_handleCanvasEvent(gesture(2, Vector2(110, 250), Vector2(100, 240)));
    expectNear(editor->mCameraPos, Vector2(-2, 2), "one finger pans");

    // While objects are being placed the canvas does nothing.
    editor->mPlacementMode = Screen_Editor::PM_PASTE;
    editor->_handleCanvasEvent(gesture(2, Vector2(100, 240), Vector2(110, 250)));
    expectNear(editor->mCameraPos, Vector2(-2, 2), "placing");
    editor->mPlacementMode = Screen_Editor::PM_IDLE;
}

// The room is picked by a tap near it and then follows one finger.
TEST_F(EditorTest, ATapNearTheRoomPicksItAndADragMovesIt)
{
    Screen_Editor* editor = open({box("A", {-10, -10})}, Vector2(10, 10));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->selectObject(Vector2(13, 13.5f), nullptr)) << "4.6 units away";
    EXPECT_TRUE(editor->mRoomSelected);
    editor->_handleCanvasEvent(gesture(2, Vector2(110, 250), Vector2(100, 240)));
    expectNear(editor->mWorld->mRoomPosition, Vector2(12, 8), "room moved");
    EXPECT_FALSE(editor->selectObject(Vector2(15, 15), nullptr)) << "7.1 units away";
    EXPECT_FALSE(editor->mRoomSelected);
}

// A tap walks the records backwards from before the current one, once round;
// hidden records and those the variant filter leaves out are passed over.
TEST_F(EditorTest, TapsWalkTheRecordsBackwardsAndSelectGroupsTogether)
{
    Screen_Editor* editor = open({box("A", {0, 0}), box("B", {0, 0}, {{"PlatinumType", "platinum"}}), box("C", {0, 0}),
                                  box("D", {0, 0}), box("G", {-8, -8}), box("H", {8, -8})},
                                 Vector2(10, 10));
    ASSERT_NE(editor, nullptr);
    InteractiveObject* a = named(editor, "A");
    InteractiveObject* b = named(editor, "B");
    InteractiveObject* c = named(editor, "C");
    InteractiveObject* d = named(editor, "D");
    editor->_getObjectData(d)->mVisible = false;
    const struct
    {
        InteractiveObject* current;
        int filter;
        InteractiveObject* expected;
    } walk[] = {
        {nullptr, 0, c},                       // D is hidden
        {c, 0, b},       {b, 0, a}, {a, 0, c}, // round again from the last record
        {c, 1, a},                             // B is platinum only
    };
    for (const auto& step : walk)
    {
        editor->mPlatinumFilter = step.filter;
        editor->selectObject(nullptr, true);
        EXPECT_TRUE(editor->selectObject(Vector2(0.2f, 0.2f), step.current));
        ASSERT_EQ(editor->mSelection.size(), 1u);
        EXPECT_EQ(editor->mSelection.begin()->first, step.expected) << step.expected->getName();
    }
    editor->mPlatinumFilter = 0;

    // Groups: a tap adds the whole group; a tap on a selected member drops
    // its mates; empty ground clears.
    InteractiveObject* g = named(editor, "G");
    InteractiveObject* h = named(editor, "H");
    editor->mGroups = {{g, h}};
    const Vector2 onG(-8, -8);
    editor->selectObject(nullptr, true);
    editor->selectObject(onG, nullptr);
    EXPECT_EQ(editor->mSelection.size(), 2u);
    EXPECT_EQ(label(editor).substr(label(editor).size() - 3), "[2]");
    editor->selectObject(onG, nullptr);
    ASSERT_EQ(editor->mSelection.size(), 1u);
    EXPECT_EQ(editor->mSelection.count(g), 1u);
    editor->selectObject(onG, nullptr);
    EXPECT_EQ(editor->mSelection.size(), 1u) << "a second tap changes nothing";
    EXPECT_FALSE(editor->selectObject(Vector2(-14, 20), nullptr));
    EXPECT_TRUE(editor->mSelection.empty());
    EXPECT_EQ(label(editor), noSelection(6 + mExtra));
    editor->selectObject(onG, nullptr);
    EXPECT_EQ(editor->mSelection.size(), 2u);
    EXPECT_TRUE(shown(editor, Screen_Editor::W_GROUP));
    EXPECT_TRUE(shown(editor, Screen_Editor::W_TRACK));
    EXPECT_FALSE(shown(editor, Screen_Editor::W_OBJECT_EDITOR));
}

// A real tap on the canvas reaches the selection through the widget.
TEST_F(EditorTest, ATapOnTheCanvasSelectsTheObjectUnderIt)
{
    Screen_Editor* editor = open({box("A", {4, 4})});
    ASSERT_NE(editor, nullptr);
    // (4, 4) is 20 points right of and 20 above the centre.
    touchDown(Vector2(180, 220));
    frame();
    touchUp(Vector2(180, 220));
    frame();
    ASSERT_EQ(editor->mSelection.size(), 1u);
    EXPECT_EQ(std::string(editor->mSelection.begin()->first->getName()), "A");
    EXPECT_EQ(label(editor), "A [1]");
}

// New objects: the kind and name by the file's "Type", names numbered from
// the record count + 1 past taken names, the defaults given to every record
// of the file.
TEST_F(EditorTest, NewObjectsAreNamedAfterTheRecordCountAndTakeTheirFilesDefaults)
{
    Screen_Editor* editor =
        open({spout("P", {0, 0}, {{"ParticlesPerSecond", "9"}}), box("X", {3, 0}), box("Spout5", {6, 0})});
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(mExtra, 1u) << "the shower head";
    EXPECT_EQ(editor->mNameCounter, 5);
    mLevels.addFile("/Objects/e_spout.hs",
                    definition(2, 2, {{"Type", "spout"}, {"SpoutType", "openspout"}, {"ParticlesPerSecond", "5"}}));
    editor->addObject("/Objects/e_spout.hs");
    frame();
    InteractiveObject* made = named(editor, "Spout6");
    ASSERT_NE(made, nullptr) << "Spout5 is taken";
    EXPECT_NE(dynamic_cast<Spout*>(made), nullptr);
    EXPECT_EQ(editor->mWorld->mObjects.back(), made);
    ASSERT_EQ(editor->mSelection.size(), 1u);
    EXPECT_EQ(editor->mSelection.begin()->first, made);
    expectNear(made->getWorldPosition(), editor->mCameraPos, "made at the view's centre");
    const Screen_Editor::ObjectData* record = editor->_getObjectData(made);
    EXPECT_EQ(record->mProperties["Filename"].asString(), "/Objects/e_spout.hs");
    EXPECT_EQ(record->mProperties["SpoutType"].asString(), "openspout");
    // The older record of the same file keeps its own value and gains the
    // keys it lacked.
    const Screen_Editor::ObjectData* older = editor->_getObject("P");
    EXPECT_EQ(older->mProperties["ParticlesPerSecond"].asString(), "9");
    EXPECT_EQ(older->mDefaultProperties["ParticlesPerSecond"].asString(), "5");

    const struct
    {
        const char* file;
        const char* name;
        int type;
    } kinds[] = {
        {"/Objects/e_yswitch.hs", "YSwitch7", IOT_Y_SWITCH},
        {"/Objects/e_converter.hs", "FluidConverter8", IOT_FLUID_CONVERTER},
        {"/Objects/e_box.hs", "Object9", IOT_PLAIN},
    };
    for (const auto& k : kinds)
    {
        editor->addObject(k.file);
        frame();
        InteractiveObject* object = named(editor, k.name);
        ASSERT_NE(object, nullptr) << k.name;
        EXPECT_EQ(object->mType, k.type) << k.name;
    }
    // A file that cannot be read adds nothing.
    const std::size_t before = editor->mObjectData.size();
    {
        ScopedQuietLogs quiet;
        editor->addObject("/Objects/missing.hs");
        frame();
    }
    EXPECT_EQ(editor->mObjectData.size(), before);
}

// Deleting an object drops the first connection named after it from every
// record and shares the rest equally, drops it as a switch target and as a
// converter, and removes a group it leaves empty.
TEST_F(EditorTest, DeletingAnObjectRenormalisesTheConnectionsThatNamedIt)
{
    Screen_Editor* editor = open({drain("D", {0, 0},
                                        {{"ConnectedSpout0", "a"},
                                         {"ConnectedSpoutProbability0", "0.2"},
                                         {"ConnectedSpout1", "b"},
                                         {"ConnectedSpoutProbability1", "0.5"},
                                         {"ConnectedSpout2", "c"},
                                         {"ConnectedSpoutProbability2", "0.3"}}),
                                  drain("E", {0, 6}, {{"ConnectedSpout0", "c"}, {"ConnectedSpoutProbability0", "0.7"}}),
                                  spout("a", {4, 0}),
                                  spout("b", {8, 0}),
                                  spout("c", {12, 0}),
                                  {"S", "switch", "/Objects/e_switch.hs", {-6, 0}, {{"ConnectedObject0", "b"}}},
                                  {"K", "fluidconverter", "/Objects/e_converter.hs", {-10, 0}, {}}});
    ASSERT_NE(editor, nullptr);
    InteractiveObject* b = named(editor, "b");
    auto* a = dynamic_cast<Spout*>(named(editor, "a"));
    InteractiveObject* k = named(editor, "K");
    ASSERT_NE(a, nullptr);
    a->mConverter = k;
    editor->mGroups = {{b}, {a, b}};
    selectOnly(editor, {b});
    editor->handleEvent(Screen_Editor::W_DELETE, Widget::WidgetActionRet(), nullptr);

    EXPECT_EQ(editor->_getObject("b"), nullptr);
    EXPECT_EQ(std::count(editor->mWorld->mObjects.begin(), editor->mWorld->mObjects.end(), b), 0);
    const auto& connections = editor->_getObject("D")->mSpoutConnections;
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].mConnectedName, "a");
    EXPECT_EQ(connections[1].mConnectedName, "c");
    EXPECT_FLOAT_EQ(connections[0].mProbability, 0.5f);
    EXPECT_FLOAT_EQ(connections[1].mProbability, 0.5f);
    EXPECT_FLOAT_EQ(editor->_getObject("E")->mSpoutConnections[0].mProbability, 0.7f) << "E did not name b";
    EXPECT_TRUE(editor->_getObject("S")->mConnectedObjects.empty());
    ASSERT_EQ(editor->mGroups.size(), 1u) << "the group {b} is gone";
    EXPECT_EQ(editor->mGroups[0].members(), std::set<InteractiveObject*>{a});
    EXPECT_TRUE(editor->mSelection.empty());
    EXPECT_EQ(label(editor), noSelection(6 + mExtra));

    editor->removeObject(k);
    EXPECT_EQ(a->mConverter, nullptr);
    editor->removeObject(nullptr);
    EXPECT_EQ(editor->mObjectData.size(), 5u + mExtra);
}

// Ghost hides the selection (still saved) and, with nothing selected, shows
// everything again; the variant filter cycles normal, platinum, all; the
// variant type goes 1 -> 2, 3 -> 1, else 3.
TEST_F(EditorTest, GhostVariantFilterAndVariantTypeButtons)
{
    Screen_Editor* editor = open({box("N", {0, 0}, {{"PlatinumType", "normal"}}),
                                  box("P", {3, 0}, {{"PlatinumType", "platinum"}}), box("B", {6, 0})});
    ASSERT_NE(editor, nullptr);
    InteractiveObject* n = named(editor, "N");
    InteractiveObject* p = named(editor, "P");
    InteractiveObject* both = named(editor, "B");

    // The shower head the world adds is of both variants.
    const struct
    {
        int filter;
        std::size_t selected;
    } filters[] = {{1, 2}, {2, 2}, {0, 3}};
    for (const auto& f : filters)
    {
        editor->handleEvent(Screen_Editor::W_VARIANT_FILTER, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(editor->mPlatinumFilter, f.filter);
        editor->handleEvent(Screen_Editor::W_SELECT_ALL, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(editor->mSelection.size(), f.selected + mExtra) << "filter " << f.filter;
    }

    selectOnly(editor, {p});
    editor->handleEvent(Screen_Editor::W_GHOST, Widget::WidgetActionRet(), nullptr);
    EXPECT_FALSE(editor->_getObjectData(p)->mVisible);
    EXPECT_TRUE(editor->mSelection.empty());
    editor->selectAll();
    EXPECT_EQ(editor->mSelection.count(p), 0u) << "a hidden object is not selected";
    editor->selectObject(nullptr, true);
    editor->handleEvent(Screen_Editor::W_GHOST, Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(editor->_getObjectData(p)->mVisible);

    const struct
    {
        InteractiveObject* object;
        int shownType;
        int pressed;
        const char* saved;
    } types[] = {
        {n, 1, 2, "platinum"},
        {p, 2, 3, "both"},
        {both, 3, 1, "normal"},
    };
    for (const auto& t : types)
    {
        selectOnly(editor, {t.object});
        EXPECT_TRUE(shown(editor, Screen_Editor::W_VARIANT_TYPE));
        EXPECT_EQ(editor->mPlatinumType, t.shownType) << t.object->getName();
        editor->handleEvent(Screen_Editor::W_VARIANT_TYPE, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(t.object->mPlatinumType, t.pressed);
        EXPECT_EQ(editor->_getObjectData(t.object)->mProperties["PlatinumType"].asString(), t.saved);
    }
    editor->selectObject(nullptr, true);
    EXPECT_FALSE(shown(editor, Screen_Editor::W_VARIANT_TYPE));
}

// Links toggle: a drain and a spout twice, a drain and a converter twice; the
// link button shows only for the pairs that link.
TEST_F(EditorTest, EveryLinkTogglesAndTheButtonShowsOnlyForLinkablePairs)
{
    Screen_Editor* editor = open({drain("D", {0, 0}, {{"ConnectedSpout0", "Q"}}),
                                  spout("P", {4, 0}),
                                  spout("Q", {8, 0}),
                                  box("X", {-4, 0}),
                                  {"K", "fluidconverter", "/Objects/e_converter.hs", {-8, 0}, {}},
                                  {"S", "switch", "/Objects/e_switch.hs", {-12, 0}, {}}});
    ASSERT_NE(editor, nullptr);
    InteractiveObject* d = named(editor, "D");
    InteractiveObject* p = named(editor, "P");
    InteractiveObject* x = named(editor, "X");
    InteractiveObject* k = named(editor, "K");
    InteractiveObject* s = named(editor, "S");

    const struct
    {
        InteractiveObject* a;
        InteractiveObject* b;
        bool link;
    } pairs[] = {{d, p, true}, {d, x, false}, {s, x, true}, {k, p, true}, {k, x, false}, {p, x, false}};
    for (const auto& pair : pairs)
    {
        selectOnly(editor, {pair.a, pair.b});
        EXPECT_EQ(shown(editor, Screen_Editor::W_LINK), pair.link) << pair.a->getName() << " + " << pair.b->getName();
        EXPECT_FALSE(shown(editor, Screen_Editor::W_PORT));
    }

    auto& connections = editor->_getObject("D")->mSpoutConnections;
    selectOnly(editor, {d, p});
    editor->handleEvent(Screen_Editor::W_LINK, Widget::WidgetActionRet(), nullptr);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[1].mConnectedName, "P");
    EXPECT_FLOAT_EQ(connections[0].mProbability, 0.5f);
    EXPECT_FLOAT_EQ(connections[1].mProbability, 0.5f);
    editor->handleEvent(Screen_Editor::W_LINK, Widget::WidgetActionRet(), nullptr);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].mConnectedName, "Q");
    EXPECT_FLOAT_EQ(connections[0].mProbability, 1.0f);

    selectOnly(editor, {d, k});
    editor->_toggleLink();
    EXPECT_EQ(static_cast<Spout*>(d)->mConverter, k);
    editor->_toggleLink();
    EXPECT_EQ(static_cast<Spout*>(d)->mConverter, nullptr);

    selectOnly(editor, {s, x});
    editor->_toggleLink();
    EXPECT_EQ(editor->_getObject("S")->mConnectedObjects, std::set<std::string>{"X"});
    editor->_toggleLink();
    EXPECT_TRUE(editor->_getObject("S")->mConnectedObjects.empty());
}

// Four presses move an open spout through a Y-switch's first, middle and
// last range and unlink it; the port of a drain's link to a Y-switch and of
// one Y-switch's link to another cycles top, left, right, top.
TEST_F(EditorTest, YSwitchRoutesCycleThroughTheRangesAndPortsCycle)
{
    Screen_Editor* editor = open({ySwitch("Y", {0, 0}), spout("P", {4, 0}), drain("D", {8, 0}), ySwitch("Z", {-4, 0})});
    ASSERT_NE(editor, nullptr);
    auto* y = dynamic_cast<YSwitch*>(named(editor, "Y"));
    auto* z = dynamic_cast<YSwitch*>(named(editor, "Z"));
    InteractiveObject* p = named(editor, "P");
    InteractiveObject* d = named(editor, "D");
    ASSERT_NE(y, nullptr);
    ASSERT_NE(z, nullptr);
    auto& routes = editor->_getObject("Y")->mSpoutConnections;

    editor->selectObject(nullptr, true);
    editor->selectObject(y, true); // the Y-switch selected first
    editor->selectObject(p, true);
    EXPECT_EQ(editor->mCurrentYSwitch, y);
    EXPECT_TRUE(shown(editor, Screen_Editor::W_LINK));
    EXPECT_TRUE(shown(editor, Screen_Editor::W_PORT));
    const struct
    {
        const char* range;
        std::size_t count;
        int left;
        int right;
    } presses[] = {
        {"first", 1, 1, 1},
        {"middle", 1, 0, 1},
        {"last", 1, 0, 0},
        {"unlinked", 0, 0, 0},
    };
    for (const auto& press : presses)
    {
        editor->_toggleLink();
        EXPECT_EQ(routes.size(), press.count) << press.range;
        EXPECT_EQ(y->mFirstLeftSpout, press.left) << press.range;
        EXPECT_EQ(y->mFirstRightSpout, press.right) << press.range;
    }

    // Two links: a new one goes to the front and shifts both ranges.
    editor->_shiftYSwitchConnection(y, p);
    editor->_shiftYSwitchConnection(y, p); // P: middle
    editor->_shiftYSwitchConnection(y, d); // D: first, in front
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].mConnectedName, "D");
    EXPECT_EQ(routes[1].mConnectedName, "P");
    EXPECT_EQ(y->mFirstLeftSpout, 1);
    EXPECT_EQ(y->mFirstRightSpout, 2);
    EXPECT_FLOAT_EQ(routes[1].mProbability, 0.5f);
    editor->_shiftYSwitchConnection(y, d); // D: into the middle, at its start
    EXPECT_EQ(routes[0].mConnectedName, "D");
    EXPECT_EQ(y->mFirstLeftSpout, 0);

    // A drain linked to the Y-switch: its port cycles.
    selectOnly(editor, {d, y});
    editor->_toggleLink();
    auto& drainLinks = editor->_getObject("D")->mSpoutConnections;
    ASSERT_EQ(drainLinks.size(), 1u);
    EXPECT_EQ(drainLinks[0].mConnectedName, "Y");
    for (int expected : {YSWITCH_LEFT, YSWITCH_RIGHT, YSWITCH_TOP, YSWITCH_LEFT})
    {
        editor->handleEvent(Screen_Editor::W_PORT, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(drainLinks[0].mPort, expected);
    }

    // Two Y-switches: the one selected first is the main one.
    editor->selectObject(nullptr, true);
    editor->selectObject(z, true);
    editor->selectObject(y, true);
    EXPECT_TRUE(shown(editor, Screen_Editor::W_LINK));
    editor->_toggleLink();
    auto& zRoutes = editor->_getObject("Z")->mSpoutConnections;
    ASSERT_EQ(zRoutes.size(), 1u);
    EXPECT_EQ(zRoutes[0].mConnectedName, "Y");
    editor->_togglePort();
    EXPECT_EQ(zRoutes[0].mPort, YSWITCH_LEFT);
}

// Pressing group with {A} and A, B selected dissolves {A} and makes no new
// group; pressing again groups A and B.
TEST_F(EditorTest, GroupTogglesDissolveWholeGroupsOrGroupTheSelection)
{
    Screen_Editor* editor = open({box("A", {0, 0}), box("B", {4, 0}), box("C", {8, 0})});
    ASSERT_NE(editor, nullptr);
    InteractiveObject* a = named(editor, "A");
    InteractiveObject* b = named(editor, "B");
    InteractiveObject* c = named(editor, "C");
    editor->mGroups = {{a}};
    selectOnly(editor, {a, b});
    editor->handleEvent(Screen_Editor::W_GROUP, Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(editor->mGroups.empty());
    editor->_toggleGroup();
    ASSERT_EQ(editor->mGroups.size(), 1u);
    EXPECT_EQ(editor->mGroups[0].members(), (std::set<InteractiveObject*>{a, b}));
    // Grouping B and C takes B out of {A, B}.
    selectOnly(editor, {b, c});
    editor->_toggleGroup();
    ASSERT_EQ(editor->mGroups.size(), 2u);
    EXPECT_EQ(editor->mGroups[0].members(), std::set<InteractiveObject*>{a});
    EXPECT_EQ(editor->mGroups[1].members(), (std::set<InteractiveObject*>{b, c}));
    EXPECT_EQ(editor->_getObjectHilightColor(c), editor->mHilightColors[1]);
}

// Ends 10 units apart and a piece 3.1 long (L = 3): n = 4, r = 1 < 1.5, so
// three positions 3, 6 and 9 units from the start: two pieces, and the end
// moved from 10 to 9.
TEST_F(EditorTest, ATrackLaysPiecesBetweenTheEndsAndMovesTheFarEnd)
{
    const struct
    {
        const char* name;
        Vector2 first;
        Vector2 second;
        Vector2 start;
        Vector2 step;
        float angle;
    } cases[] = {
        {"across", {0, 0}, {10, 0}, {0, 0}, {3, 0}, 0.0f},
        {"upwards", {0, -5}, {0, 5}, {0, -5}, {0, 3}, 90 * DEG},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen_Editor* editor = open({box("E1", c.first), box("E2", c.second)});
        ASSERT_NE(editor, nullptr);
        InteractiveObject* e1 = named(editor, "E1");
        InteractiveObject* e2 = named(editor, "E2");
        selectOnly(editor, {e1, e2});
        EXPECT_TRUE(shown(editor, Screen_Editor::W_TRACK));
        editor->handleEvent(Screen_Editor::W_TRACK, Widget::WidgetActionRet(), nullptr);
        frame();
        frame();
        EXPECT_EQ(editor->mPlacementMode, Screen_Editor::PM_IDLE);
        std::vector<InteractiveObject*> pieces;
        for (const auto& record : editor->mObjectData)
        {
            if (record.mFilename == "/Objects/path_locking_mid.hs")
            {
                pieces.push_back(record.mObject);
            }
        }
        ASSERT_EQ(pieces.size(), 2u);
        for (std::size_t j = 0; j < pieces.size(); ++j)
        {
            expectNear(pieces[j]->getWorldPosition(), c.start + c.step * float(j + 1), "piece");
            EXPECT_NEAR(pieces[j]->getWorldAngle(), c.angle, 1e-4f);
            EXPECT_EQ(editor->mSelection.count(pieces[j]), 1u);
        }
        InteractiveObject* far = (c.start - e1->getWorldPosition()).length() < 1e-3f ? e2 : e1;
        expectNear(far->getWorldPosition(), c.start + c.step * 3.0f, "the far end");
        EXPECT_NEAR(e1->getWorldAngle(), c.angle, 1e-4f);
        clearScreens();
    }
}

// Paste makes copies 4 right of and 4 below the originals with their
// properties and angles, not their links or groups; the copies end up
// selected and placement ends in update.
TEST_F(EditorTest, PasteCopiesTheSelectionWithPropertiesAndAnglesButNoLinks)
{
    Screen_Editor* editor = open(
        {drain("A", {0, 0}, {{"ConnectedSpout0", "B"}, {"Colour", "red"}}), spout("B", {2, 2}, {{"Angle", "30"}})});
    ASSERT_NE(editor, nullptr);
    InteractiveObject* a = named(editor, "A");
    InteractiveObject* b = named(editor, "B");
    editor->mGroups = {{a, b}};
    selectOnly(editor, {a, b});
    editor->handleEvent(Screen_Editor::W_PASTE, Widget::WidgetActionRet(), nullptr);
    frame();
    EXPECT_EQ(editor->mPlacementMode, Screen_Editor::PM_IDLE);
    ASSERT_EQ(editor->mObjectData.size(), 4u + mExtra);
    ASSERT_EQ(editor->mSelection.size(), 2u);
    for (InteractiveObject* original : {a, b})
    {
        const Screen_Editor::ObjectData* source = editor->_getObjectData(original);
        const Screen_Editor::ObjectData* copy = nullptr;
        for (const auto& record : editor->mObjectData)
        {
            if (record.mObject != a && record.mObject != b && record.mFilename == source->mFilename)
            {
                copy = &record;
            }
        }
        ASSERT_NE(copy, nullptr) << original->getName();
        expectNear(copy->mObject->getWorldPosition(), original->getWorldPosition() + Vector2(4, -4), "copy");
        EXPECT_NEAR(copy->mObject->getWorldAngle(), original->getWorldAngle(), 1e-5f);
        EXPECT_EQ(copy->mProperties.size(), source->mProperties.size());
        for (const auto& [key, value] : source->mProperties)
        {
            EXPECT_EQ(copy->mProperties[key].asString(), value.asString()) << key;
        }
        EXPECT_TRUE(copy->mSpoutConnections.empty());
        EXPECT_EQ(editor->mSelection.count(copy->mObject), 1u);
        EXPECT_EQ(editor->mGroups[0].count(copy->mObject), 0u);
    }
    EXPECT_NEAR(b->getWorldAngle(), 30 * DEG, 1e-4f);

    // With nothing selected paste does nothing.
    editor->selectObject(nullptr, true);
    editor->_startPaste();
    EXPECT_EQ(editor->mPlacementMode, Screen_Editor::PM_IDLE);
    EXPECT_EQ(editor->mObjectData.size(), 4u + mExtra);
}

// The back key opens the level select in edit mode with the folder path;
// reload builds a new editor on the same level with the view kept.
TEST_F(EditorTest, BackOpensTheBrowserAndReloadKeepsTheView)
{
    PropertyList push;
    push.setValueForKey("FolderSize", Property(2));
    push.setValueForKey("Folder0", Property("pack"));
    push.setValueForKey("Folder1", Property("drafts"));
    push.setValueForKey("CameraSize", Property(Vector2(32, 48)));
    Screen_Editor* editor = open({box("A", {0, 0})}, Vector2(10, 10), push);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mFolders, (std::vector<std::string>{"pack", "drafts"}));
    editor->mCameraPos = Vector2(3, 4);
    editor->handleEvent(Screen_Editor::W_RELOAD, Widget::WidgetActionRet(), nullptr);
    frame();
    auto* reloaded = topAs<Screen_Editor>();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->mLevelLoaded);
    EXPECT_EQ(reloaded->mFolders, (std::vector<std::string>{"pack", "drafts"}));
    EXPECT_FLOAT_EQ(reloaded->mCameraSize.y, 48.0f);
    expectNear(reloaded->mCameraPos, Vector2(0, 0), "enter resets the centre");

    reloaded->backKeyPressed();
    reloaded->backKeyPressed();
    frame();
    EXPECT_EQ(stackSize(), 1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, static_cast<unsigned int>(ST_LevelSelect));
}

// A frame with a selection draws the highlight and the links without fault.
TEST_F(EditorTest, DrawsTheLevelTheObjectsAndTheSelection)
{
    Screen_Editor* editor = open({drain("D", {0, 0}, {{"ConnectedSpout0", "P"}}), spout("P", {6, 6})});
    ASSERT_NE(editor, nullptr);
    drawFrame();
    const PixelImage before = readSurface();
    editor->selectAll();
    drawFrame();
    const PixelImage selected = readSurface();
    EXPECT_GT(before.countDiffering(selected, 40), 50) << "the highlight and the link line show";
}

// ---------------------------------------------------------------- files

namespace
{

// One saved "Object" of a level objects file.
struct SavedObject
{
    std::string name;
    std::string location;
    PropertyList properties;
};

// A saved level objects file, read back with libxml2.
struct SavedLevel
{
    std::vector<SavedObject> objects;
    std::string room;
    bool hasLevelProperties = false;
    PropertyList levelProperties;
    std::vector<std::string> regions; // "tl|br|key=value,..."
    std::vector<std::string> order;   // element names under the root
};

std::string attribute(xmlNodePtr node, const char* name)
{
    std::string out;
    XML::getAttributeText(node, name, out);
    return out;
}

SavedLevel readSaved(const std::string& bytes)
{
    SavedLevel level;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "saved.xml", nullptr, 0);
    EXPECT_NE(doc, nullptr) << bytes;
    if (doc == nullptr)
    {
        return level;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "Objects");
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        const std::string element = reinterpret_cast<const char*>(child->name);
        level.order.push_back(element);
        if (element == "Object")
        {
            SavedObject object;
            object.name = attribute(child, "name");
            object.location = attribute(XML::getNode(child, "AbsoluteLocation"), "value");
            XML::parsePropertyList(XML::getNode(child, "Properties"), object.properties);
            level.objects.push_back(object);
        }
        else if (element == "Room")
        {
            level.room = attribute(XML::getNode(child, "AbsoluteLocation"), "value");
        }
        else if (element == "Properties")
        {
            level.hasLevelProperties = true;
            XML::parsePropertyList(child, level.levelProperties);
        }
        else if (element == "Region")
        {
            PropertyList properties;
            XML::parsePropertyList(XML::getNode(child, "Properties"), properties);
            std::string text = attribute(child, "tlCell") + "|" + attribute(child, "brCell") + "|";
            for (const auto& [key, value] : properties)
            {
                text += key + "=" + value.asString() + ",";
            }
            level.regions.push_back(text);
        }
    }
    xmlFreeDoc(doc);
    return level;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const SavedObject* savedNamed(const SavedLevel& level, const std::string& name)
{
    for (const SavedObject& object : level.objects)
    {
        if (object.name == name)
        {
            return &object;
        }
    }
    return nullptr;
}

} // namespace

namespace EditorTesting
{

// The editor with a user folder of its own: what it saves lands there.
class EditorFilesTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        mSavedUserStore = GameSettings::UserStoreBasePath;
        GameSettings::UserStoreBasePath = mUser.path();
        mLevels.addFile("/Objects/e_keys.hs", definition(2, 2,
                                                         {{"Type", "plain"},
                                                          {"Colour", "red"},
                                                          {"Speed", "2"},
                                                          {"WaterFluidType", "water"},
                                                          {"StarType", "gold"},
                                                          {"PlatinumType", "normal"}}));
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        GameSettings::UserStoreBasePath = mSavedUserStore;
    }

    // Opens a level whose objects file is this text, with an optional
    // companion file.
    Screen_Editor* openText(const std::string& objects, const std::string& companion = std::string())
    {
        const std::string name = "edit" + std::to_string(mCount++);
        const std::string path = mLevels.addLevel(name, airMap(), objects);
        if (!companion.empty())
        {
            mLevels.addFile("/Levels/" + name + ".editordata", companion);
        }
        PropertyList properties;
        properties.setValueForKey("Level", Property(path));
        push(ST_Editor, properties);
        frame();
        auto* editor = topAs<Screen_Editor>();
        if (editor != nullptr)
        {
            EXPECT_TRUE(editor->mLevelLoaded);
        }
        return editor;
    }

    static void press(Screen_Editor* editor, int id) { editor->handleEvent(id, Widget::WidgetActionRet(), nullptr); }

    // Opens the palette over the editor and answers its listing with these
    // object files; the palette, or null.
    Screen_EditorObjectSelect* openPalette(Screen_Editor* editor, const std::vector<std::string>& entries)
    {
        mLog.clear();
        press(editor, Screen_Editor::W_PALETTE);
        frame();
        auto* palette = topAs<Screen_EditorObjectSelect>();
        const MessageLog::Entry* request = mLog.last(MID_DevListFiles);
        if (palette == nullptr || request == nullptr)
        {
            return nullptr;
        }
        PropertyList listing;
        listing.setValueForKey(RequestTokens::KEY, Property(RequestTokens::tokenOf(request->properties)));
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            listing.setValueForKey(std::to_string(i), Property(entries[i]));
        }
        listing.setValueForKey("count", Property(static_cast<int>(entries.size())));
        broadcast(MID_DevFileList, listing);
        frame();
        return palette;
    }

    // The sprite of an object with this name, or null.
    static const Sprite* spriteNamed(const InteractiveObject* object, const std::string& name)
    {
        for (const InteractiveObject::SpriteInfo& info : object->mSprites)
        {
            if (info.mSprite != nullptr && name == info.mSprite->getName())
            {
                return info.mSprite;
            }
        }
        return nullptr;
    }

    TempFolder mUser;
    std::string mSavedUserStore;
};

} // namespace EditorTesting

using EditorTesting::EditorFilesTest;

// A saved level reads back into the same document: objects in record order
// with their positions and degrees, the room, the level properties and the
// regions; the world's own shower head is left out.
TEST_F(EditorFilesTest, SavingWritesTheLevelAndSavingTheReloadedLevelGivesTheSameBytes)
{
    const std::string objects = "<?xml version=\"1.0\"?>\n<Objects>"
                                "<Object name=\"B\"><AbsoluteLocation value=\"1.5 -2.25\"/><Properties>"
                                "<Property name=\"Type\" value=\"plain\"/>"
                                "<Property name=\"Filename\" value=\"/Objects/e_box.hs\"/></Properties></Object>"
                                "<Object name=\"A\"><AbsoluteLocation value=\"-4 6\"/><Properties>"
                                "<Property name=\"Type\" value=\"plain\"/>"
                                "<Property name=\"Filename\" value=\"/Objects/e_box.hs\"/></Properties></Object>"
                                "<Room><AbsoluteLocation value=\"3 4\"/></Room>"
                                "<Properties><Property name=\"Par\" value=\"7\"/></Properties>"
                                "<Region tlCell=\"2,3\" brCell=\"10,12\"><Properties>"
                                "<Property name=\"Wind\" value=\"1\"/></Properties></Region>"
                                "<Region tlCell=\"0,0\" brCell=\"1,1\"/>"
                                "</Objects>\n";
    Screen_Editor* editor = openText(objects);
    ASSERT_NE(editor, nullptr);
    named(editor, "A")->setLocalAngle(30.0f * DEG);

    const std::string first = mUser.file("first.xml");
    bool companion = true;
    ASSERT_TRUE(editor->saveLevel(first, companion));
    EXPECT_FALSE(companion) << "no groups, no companion";
    const std::string bytes = fileText(first);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\"?>", 0), 0u) << bytes;
    const SavedLevel level = readSaved(bytes);
    EXPECT_EQ(level.order, (std::vector<std::string>{"Object", "Object", "Room", "Properties", "Region", "Region"}));
    ASSERT_EQ(level.objects.size(), 2u);
    EXPECT_EQ(level.objects[0].name, "B");
    EXPECT_EQ(level.objects[0].location, "1.500000 -2.250000");
    EXPECT_EQ(level.objects[1].name, "A");
    EXPECT_EQ(level.objects[1].location, "-4.000000 6.000000");
    EXPECT_NEAR(level.objects[1].properties["Angle"].asFloat(), 30.0f, 1e-3f);
    EXPECT_EQ(level.objects[0].properties["Angle"].asFloat(), 0.0f);
    EXPECT_EQ(level.room, "3.000000 4.000000");
    EXPECT_EQ(level.levelProperties["Par"].asString(), "7");
    EXPECT_EQ(level.regions, (std::vector<std::string>{"2,3|10,12|Wind=1,", "0,0|1,1|"}));

    bool again = false;
    ASSERT_TRUE(editor->saveLevel(mUser.file("again.xml"), again));
    EXPECT_EQ(fileText(mUser.file("again.xml")), bytes) << "saving twice without changes";

    Screen_Editor* reloaded = openText(bytes);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->saveLevel(mUser.file("reloaded.xml"), again));
    EXPECT_EQ(fileText(mUser.file("reloaded.xml")), bytes) << "load, save gives the same bytes";

    // Without objects, level properties or regions only the room is left.
    Screen_Editor* empty = openText("<Objects><Room><AbsoluteLocation value=\"0 0\"/></Room></Objects>");
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->saveLevel(mUser.file("empty.xml"), again));
    EXPECT_EQ(readSaved(fileText(mUser.file("empty.xml"))).order, std::vector<std::string>{"Room"});
}

// Which keys a saved object carries: "Type", the fluid and star types always,
// others only when unlike their default; the links from the live state.
TEST_F(EditorFilesTest, SavedKeysLeaveOutDefaultsAndWriteTheLinksAgain)
{
    const auto keyed = [](const std::string& name, std::vector<std::pair<std::string, std::string>> properties) {
        return Placed{name, "plain", "/Objects/e_keys.hs", {0, 0}, std::move(properties)};
    };
    Screen_Editor* editor = open({keyed("Same", {}),
                                  keyed("Other", {{"Colour", "blue"}, {"Extra", "x"}, {"PlatinumType", "platinum"}}),
                                  box("Both", {4, 4}, {{"PlatinumType", "both"}}),
                                  box("Normal", {4, -4}, {{"PlatinumType", "normal"}}),
                                  drain("D", {-6, 0},
                                        {{"ConnectedSpout0", "Y"},
                                         {"ConnectedYSwitchPort0", "top"},
                                         {"ConnectedSpout1", "Y"},
                                         {"ConnectedYSwitchPort1", "left"},
                                         {"ConnectedSpoutProbability1", "0.5"},
                                         {"ConnectedSpout2", "Gone"},
                                         {"ConnectedYSwitchPort2", "right"}}),
                                  ySwitch("Y", {-6, 8}),
                                  {"S",
                                   "switch",
                                   "/Objects/e_switch.hs",
                                   {6, 0},
                                   {{"ConnectedObject0", "Same"}, {"ConnectedObject1", "Nobody"}}}});
    ASSERT_NE(editor, nullptr);
    run(0.1f); // the defaults arrive
    bool companion = false;
    ASSERT_TRUE(editor->saveLevel(mUser.file("keys.xml"), companion));
    const SavedLevel level = readSaved(fileText(mUser.file("keys.xml")));

    const struct
    {
        const char* object;
        const char* key;
        const char* value; // nullptr: not written
    } cases[] = {
        {"Same", "Type", "plain"},           // always
        {"Same", "WaterFluidType", "water"}, // always, even as the default
        {"Same", "StarType", "gold"},        // always, even as the default
        {"Same", "Colour", nullptr},         // as the default
        {"Same", "Speed", nullptr},
        {"Same", "PlatinumType", nullptr},
        {"Other", "Colour", "blue"},
        {"Other", "Extra", "x"}, // no default
        {"Other", "PlatinumType", "platinum"},
        {"Both", "PlatinumType", nullptr}, // "both" without a default
        {"Normal", "PlatinumType", "normal"},
        {"D", "ConnectedSpout0", "Y"},
        {"D", "ConnectedSpoutProbability0", "1"},
        {"D", "ConnectedYSwitchPort0", nullptr}, // top
        {"D", "ConnectedSpout1", "Y"},
        {"D", "ConnectedSpoutProbability1", "0.5"},
        {"D", "ConnectedYSwitchPort1", "left"},
        {"D", "ConnectedSpout2", "Gone"}, // a stored name, whether or not it exists
        {"D", "ConnectedYSwitchPort2", "right"},
        {"S", "ConnectedObject0", "Nobody"}, // in name order
        {"S", "ConnectedObject1", "Same"},
        {"Y", "FirstLeftSpout", "0"},
        {"Y", "FirstRightSpout", "1"},
        {"Y", "ConnectedConverter", nullptr},
    };
    for (const auto& c : cases)
    {
        const SavedObject* object = savedNamed(level, c.object);
        ASSERT_NE(object, nullptr) << c.object;
        if (c.value == nullptr)
        {
            EXPECT_FALSE(object->properties.keyExists(c.key)) << c.object << " " << c.key;
        }
        else
        {
            ASSERT_TRUE(object->properties.keyExists(c.key)) << c.object << " " << c.key;
            EXPECT_EQ(object->properties[c.key].asString(), c.value) << c.object << " " << c.key;
        }
    }
    // The records keep their keys without the link keys.
    EXPECT_FALSE(editor->_getObject("D")->mProperties.keyExists("ConnectedSpout0"));
}

// Groups go to the companion file and come back from it; a level whose
// groups were dissolved leaves no companion behind.
TEST_F(EditorFilesTest, TheCompanionFileKeepsTheGroupsAndGoesWhenTheyDo)
{
    const std::vector<Placed> placed = {box("A", {0, 0}), box("B", {4, 0}), box("C", {8, 0})};
    Screen_Editor* editor = open(placed);
    ASSERT_NE(editor, nullptr);
    editor->mGroups = {{named(editor, "A"), named(editor, "C")}, {named(editor, "B")}};
    const std::string path = mUser.file("Levels/g.xml");
    bool companion = false;
    ASSERT_TRUE(editor->saveLevel(path, companion));
    EXPECT_TRUE(companion);
    const std::string companionText = fileText(mUser.file("Levels/g.editordata"));

    // Read back beside a copy of the level: groups by name; unknown names and
    // other elements are skipped.
    std::string withStrangers = companionText;
    withStrangers.replace(withStrangers.find("</Groups>"), 9,
                          "<Group><Object name=\"Nobody\"/><Thing name=\"A\"/></Group></Groups>");
    Screen_Editor* reloaded = openText(fileText(path), withStrangers);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_EQ(reloaded->mGroups.size(), 3u) << withStrangers;
    EXPECT_EQ(reloaded->mGroups[0].members(),
              (std::set<InteractiveObject*>{named(reloaded, "A"), named(reloaded, "C")}));
    EXPECT_EQ(reloaded->mGroups[1].members(), std::set<InteractiveObject*>{named(reloaded, "B")});
    EXPECT_TRUE(reloaded->mGroups[2].empty());

    // Members keep the file's order, not the records': the level loaded and
    // saved again writes the companion file it read.
    const std::string against = GameKit::editorGroupsDocument({{"C", "A"}, {"B"}});
    Screen_Editor* ordered = openText(fileText(path), against);
    ASSERT_NE(ordered, nullptr);
    ASSERT_TRUE(ordered->saveLevel(mUser.file("Levels/ordered.xml"), companion));
    EXPECT_EQ(fileText(mUser.file("Levels/ordered.editordata")), against);

    // A companion with another root adds nothing.
    Screen_Editor* foreign =
        openText(fileText(path), "<Other><Groups><Group><Object name=\"A\"/></Group></Groups></Other>");
    ASSERT_NE(foreign, nullptr);
    EXPECT_TRUE(foreign->mGroups.empty());

    editor->mGroups.clear();
    ASSERT_TRUE(editor->saveLevel(path, companion));
    EXPECT_FALSE(companion);
    EXPECT_FALSE(std::filesystem::exists(mUser.file("Levels/g.editordata"))) << "the stale companion is removed";
}

// Save and upload: the file goes to the user folder's "Levels", then to the
// development folder under the level's folders, with its companion.
TEST_F(EditorFilesTest, SaveUploadsTheLevelAndItsCompanionUnderTheFolders)
{
    PropertyList folders;
    folders.setValueForKey("FolderSize", Property(2));
    folders.setValueForKey("Folder0", Property("A"));
    folders.setValueForKey("Folder1", Property("B"));
    Screen_Editor* editor = open({box("A", {0, 0}), box("B", {4, 0})}, Vector2(10, 10), folders);
    ASSERT_NE(editor, nullptr);
    const std::string name = StringHelper::changeExtension(StringHelper::removePath(editor->mLevelFile), "");

    mLog.clear();
    press(editor, Screen_Editor::W_SAVE);
    ASSERT_EQ(mLog.count(MID_DevUploadFile), 1) << "no groups: the level only";
    EXPECT_EQ(mLog.last(MID_DevUploadFile)->properties["src"].asString(), mUser.file("Levels/" + name + ".xml"));
    EXPECT_EQ(mLog.last(MID_DevUploadFile)->properties["dest"].asString(), "Content/Levels/A/B/" + name + ".xml");
    EXPECT_TRUE(std::filesystem::exists(mUser.file("Levels/" + name + ".xml")));

    editor->mGroups = {{named(editor, "A"), named(editor, "B")}};
    mLog.clear();
    press(editor, Screen_Editor::W_SAVE);
    ASSERT_EQ(mLog.count(MID_DevUploadFile), 2);
    EXPECT_EQ(mLog.entries.back().properties["src"].asString(), mUser.file("Levels/" + name + ".editordata"));
    EXPECT_EQ(mLog.entries.back().properties["dest"].asString(), "Content/Levels/A/B/" + name + ".editordata");

    // A write that fails is not uploaded: "Levels" is a file here.
    std::filesystem::remove_all(mUser.file("Levels"));
    mUser.write("Levels", "not a folder");
    mLog.clear();
    {
        ScopedQuietLogs quiet;
        press(editor, Screen_Editor::W_SAVE);
    }
    EXPECT_EQ(mLog.count(MID_DevUploadFile), 0);
}

// The play-test saves "metaTemp.xml" and pushes the play screen over the
// editor with the keys it needs; the selection is cleared.
TEST_F(EditorFilesTest, PlayTestSavesTheTemporaryFileAndPushesThePlayScreen)
{
    for (const int filter : {0, 2})
    {
        Screen_Editor* editor = open({box("A", {0, 0})});
        ASSERT_NE(editor, nullptr);
        editor->mPlatinumFilter = filter;
        editor->selectAll();
        ScreenManager::mPrepList.clear();
        press(editor, Screen_Editor::W_PLAY_TEST);
        EXPECT_TRUE(editor->mSelection.empty());
        EXPECT_TRUE(std::filesystem::exists(mUser.file("metaTemp.xml")));
        ASSERT_EQ(ScreenManager::mPrepList.size(), 1u);
        const ScreenManager::ScreenOperationDetails& push = ScreenManager::mPrepList.back();
        EXPECT_EQ(push.name, static_cast<unsigned int>(ST_WaterTest));
        const PropertyList& p = push.properties;
        EXPECT_EQ(p["Level"].asString(), editor->mLevelFile);
        EXPECT_EQ(p["CameraSize"].asVector2().x, 64.0f);
        EXPECT_EQ(p["CameraSize"].asVector2().y, 96.0f);
        EXPECT_EQ(p["CameraPos"].asVector2().x, 0.0f);
        EXPECT_EQ(p["PackName"].asString(), "");
        EXPECT_EQ(p["Name"].asString(), "WIP");
        EXPECT_EQ(p["CameFromEditor"].asInt(), 1);
        EXPECT_EQ(p["MetaFile"].asString(), mUser.file("metaTemp.xml"));
        EXPECT_EQ(p["PlatinumRun"].asInt(), filter == 2 ? 1 : 0);
        ScreenManager::mPrepList.clear();
        clearScreens();
    }
}

// A level that did not load (its image, or an objects file that is there but
// is not one) opens read only with the reason shown: Save and play-test are
// refused with a message, nothing is written and nothing uploaded, so the
// real file is never replaced by an empty one. A level without an objects
// file yet is a new level, and saves.
TEST_F(EditorFilesTest, ALevelThatDidNotLoadIsReadOnly)
{
    const struct
    {
        const char* what;
        std::optional<std::string> objects;
        bool image;
        bool readOnly;
    } cases[] = {
        {"an objects file that does not parse", std::string("<Objects><Object name=\"A\">"), true, true},
        {"an objects file of another root", std::string("<Other/>"), true, true},
        {"no level image", objectsFile({box("A", {0, 0})}), false, true},
        {"no objects file yet", std::nullopt, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "loaded" + std::to_string(mCount++);
        std::string path = "/Levels/" + name + ".png";
        if (c.image)
        {
            path = mLevels.addLevel(name, airMap(), c.objects);
        }
        else
        {
            mLevels.addFile("/Levels/" + name + ".xml", *c.objects);
        }
        PropertyList properties;
        properties.setValueForKey("Level", Property(path));
        ScopedQuietLogs quiet;
        push(ST_Editor, properties);
        frame();
        auto* editor = topAs<Screen_Editor>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mReadOnly.reason().empty(), !c.readOnly) << editor->mReadOnly.reason();
        EXPECT_EQ(shown(editor, Screen_Editor::W_STATUS), c.readOnly);

        mLog.clear();
        ScreenManager::mPrepList.clear();
        press(editor, Screen_Editor::W_SAVE);
        press(editor, Screen_Editor::W_PLAY_TEST);
        EXPECT_EQ(std::filesystem::exists(mUser.file("Levels/" + name + ".xml")), !c.readOnly);
        EXPECT_EQ(std::filesystem::exists(mUser.file("metaTemp.xml")), !c.readOnly);
        EXPECT_EQ(mLog.count(MID_DevUploadFile), c.readOnly ? 0 : 1);
        EXPECT_EQ(ScreenManager::mPrepList.size(), c.readOnly ? 0u : 1u) << "the play-test";
        if (c.readOnly)
        {
            auto* status = dynamic_cast<Widget_Label*>(editor->getWidgetManager()->getWidget(Screen_Editor::W_STATUS));
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(status->getText().rfind("Play-test refused", 0), 0u) << status->getText();
            EXPECT_NE(status->getText().find(editor->mReadOnly.reason()), std::string::npos) << status->getText();
        }
        ScreenManager::mPrepList.clear();
        clearScreens();
    }
}

// An object whose definition file is missing keeps every key the level gave
// it, and is saved with all of them: nothing of it is lost.
TEST_F(EditorFilesTest, AnObjectWithoutItsDefinitionIsSavedWithEveryKeyItWasReadWith)
{
    Screen_Editor* editor = open(
        {{"Lost", "spout", "/Objects/e_gone.hs", {2, 3}, {{"FluidType", "lava"}, {"Speed", "3"}}}, box("A", {0, 0})});
    ASSERT_NE(editor, nullptr);
    run(0.1f);
    EXPECT_TRUE(editor->mReadOnly.reason().empty()) << "one object's file does not make the level read only";
    bool companion = false;
    ASSERT_TRUE(editor->saveLevel(mUser.file("lost.xml"), companion));
    const SavedLevel level = readSaved(fileText(mUser.file("lost.xml")));
    const SavedObject* lost = savedNamed(level, "Lost");
    ASSERT_NE(lost, nullptr);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Type", "spout"}, {"Filename", "/Objects/e_gone.hs"}, {"FluidType", "lava"}, {"Speed", "3"}})
    {
        ASSERT_TRUE(lost->properties.keyExists(key)) << key;
        EXPECT_EQ(lost->properties[key].asString(), value) << key;
    }
    EXPECT_EQ(lost->location, "2.000000 3.000000");
}

// Every shipped level survives the editor: saved, opened again from what was
// saved and saved once more, it gives the same bytes, so no key, link or
// object changes or goes missing from one save to the next.
TEST_F(EditorFilesTest, EveryShippedLevelSavesTheSameBytesAfterAReload)
{
    std::vector<std::filesystem::path> maps;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KESTOVAR_CONTENT_DIR) + "/Levels"))
    {
        if (entry.path().extension() == ".txt" &&
            std::filesystem::exists(std::filesystem::path(entry.path()).replace_extension(".xml")))
        {
            maps.push_back(entry.path());
        }
    }
    std::sort(maps.begin(), maps.end());
    ASSERT_GT(maps.size(), 20u);
    const auto saveOf = [&](const std::string& name, const std::string& map, const std::string& objects) {
        const std::string level = mLevels.addLevelFromFile(name, map, objects);
        PropertyList properties;
        properties.setValueForKey("Level", Property(level));
        push(ST_Editor, properties);
        frame();
        run(0.1f); // the defaults arrive
        auto* editor = topAs<Screen_Editor>();
        bool companion = false;
        const std::string path = mUser.file("Levels/" + name + ".xml");
        const bool saved =
            editor != nullptr && editor->mReadOnly.reason().empty() && editor->saveLevel(path, companion);
        clearScreens();
        return saved ? fileText(path) : std::string();
    };
    ScopedQuietLogs quiet;
    for (const std::filesystem::path& map : maps)
    {
        SCOPED_TRACE(map.stem().string());
        const std::string first = saveOf("first_" + map.stem().string(), map.string(),
                                         fileText(std::filesystem::path(map).replace_extension(".xml").string()));
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(saveOf("again_" + map.stem().string(), map.string(), first), first);
    }
}

// The palette asks for the object files, lays the previews out from the view's
// top left (the first box 4 units in and 8 below the top), leaves out files
// marked for it, and a tap has the editor add the object under it.
TEST_F(EditorFilesTest, ThePaletteLaysOutThePreviewsAndATapAddsAnObject)
{
    mLevels.addFile("/Objects/e_hidden.hs", definition(2, 2, {{"IgnoreInEditorObjectSelect", "1"}}));
    mLevels.addFile("/Objects/e_wide.hs", definition(10, 6, {}));
    Screen_Editor* editor = open({box("A", {0, 0})});
    ASSERT_NE(editor, nullptr);
    const std::size_t records = editor->mObjectData.size();
    mLog.clear();
    press(editor, Screen_Editor::W_PALETTE);
    frame();
    auto* palette = topAs<Screen_EditorObjectSelect>();
    ASSERT_NE(palette, nullptr);
    const MessageLog::Entry* request = mLog.last(MID_DevListFiles);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->properties["extension"].asString(), "hs");
    EXPECT_EQ(request->properties["dir"].asString(), "/Content/Objects");

    PropertyList listing;
    listing.setValueForKey(RequestTokens::KEY, Property(RequestTokens::tokenOf(request->properties)));
    listing.setValueForKey("0", Property("/com.kestovar.ondrel/Content/Objects/e_wide.hs"));
    listing.setValueForKey("1", Property("e_box.hs"));
    listing.setValueForKey("2", Property("e_hidden.hs"));
    listing.setValueForKey("count", Property(3));
    broadcast(MID_DevFileList, listing);
    ASSERT_EQ(palette->mPreviews.size(), 2u) << "the marked file is left out";
    drawFrame(); // the previews in view, their boxes and the widgets
    ASSERT_TRUE(palette->mPreviews.count("/Objects/e_wide.hs"));
    const float left = palette->mCameraPos.x - palette->mCameraSize.x / 2;
    const float top = palette->mCameraPos.y + palette->mCameraSize.y / 2;
    const AABB& first = palette->mPreviews["/Objects/e_wide.hs"]->mBounds;
    EXPECT_NEAR(first.mMin.x, left + 4, 1e-3f);
    EXPECT_NEAR(first.mMax.y, top - 8, 1e-3f);
    const AABB& second = palette->mPreviews["/Objects/e_box.hs"]->mBounds;
    EXPECT_NEAR(second.mMin.x, first.mMax.x + 4, 1e-3f) << "the next box 4 units on";
    EXPECT_NEAR(second.mMin.y, first.mMin.y, 1e-3f) << "on the row's bottom";

    // A tap on the box: the editor adds one, the palette goes.
    const Vector2 centre = (second.mMin + second.mMax) * 0.5f;
    const Vector2 screen = screenSize();
    const Vector2 point((centre.x - left) / palette->mCameraSize.x * screen.x,
                        (top - centre.y) / palette->mCameraSize.y * screen.y);
    palette->_pick(point);
    frame();
    EXPECT_EQ(topAs<Screen_Editor>(), editor);
    ASSERT_EQ(editor->mObjectData.size(), records + 1);
    EXPECT_EQ(editor->mObjectData.back().mFilename, "/Objects/e_box.hs");
}

// The palette's own previews of the shipped balloon and platinum star: each
// loads its object file (a missing one leaves the preview without a shape)
// and the sprite file of its picture; a tap adds the object as its kind,
// the star counting in platinum play only.
TEST_F(EditorFilesTest, ThePalettesOwnPreviewsLoadTheShippedObjectsAndAddThemAsTheirKinds)
{
    struct Case
    {
        const char* entry;
        const char* sprite; // the preview's own picture, if any
        bool (*isKind)(const InteractiveObject*);
    };
    const Case cases[] = {
        {"balloon.hs", "balloon",
         [](const InteractiveObject* o) { return dynamic_cast<const WaterBalloon*>(o) != nullptr; }},
        {"star_platinum.hs", "mask",
         [](const InteractiveObject* o) {
             const auto* seed = dynamic_cast<const StarSeed*>(o);
             return seed != nullptr && seed->mPlatinumType == InteractiveObject::PLATINUM_PLATINUM;
         }},
        {"spout.hs", nullptr, [](const InteractiveObject* o) { return dynamic_cast<const Spout*>(o) != nullptr; }},
        {"mystery_cave_square.hs", "EditorCaveSquare",
         [](const InteractiveObject* o) { return dynamic_cast<const MysteryCave*>(o) != nullptr; }},
        {"fluid_converter.hs", nullptr,
         [](const InteractiveObject* o) { return dynamic_cast<const FluidConverter*>(o) != nullptr; }},
    };
    Screen_Editor* editor = open({box("A", {0, 0})});
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const std::size_t records = editor->mObjectData.size();
        auto* palette = openPalette(editor, {c.entry});
        ASSERT_NE(palette, nullptr);
        const std::string path = std::string("/Objects/") + c.entry;
        ASSERT_EQ(palette->mPreviews.count(path), 1u);
        const InteractiveObject* preview = palette->mPreviews[path];
        ASSERT_FALSE(preview->mLocalShapes.empty()) << "the object file did not load";
        EXPECT_GE(preview->mLocalShapes[0].size(), 3u);
        if (c.sprite != nullptr)
        {
            const Sprite* picture = spriteNamed(preview, c.sprite);
            ASSERT_NE(picture, nullptr);
            EXPECT_FALSE(picture->getAnimations().empty()) << "the picture's sprite file did not load";
        }
        drawFrame();

        const AABB& bounds = preview->mBounds;
        ASSERT_TRUE(bounds.mValid);
        const Vector2 centre = (bounds.mMin + bounds.mMax) * 0.5f;
        const float left = palette->mCameraPos.x - palette->mCameraSize.x / 2;
        const float top = palette->mCameraPos.y + palette->mCameraSize.y / 2;
        const Vector2 screen = screenSize();
        palette->_pick(Vector2((centre.x - left) / palette->mCameraSize.x * screen.x,
                               (top - centre.y) / palette->mCameraSize.y * screen.y));
        frame();
        ASSERT_EQ(topAs<Screen_Editor>(), editor);
        ASSERT_EQ(editor->mObjectData.size(), records + 1);
        EXPECT_EQ(editor->mObjectData.back().mFilename, path);
        const InteractiveObject* added = editor->mObjectData.back().mObject;
        ASSERT_NE(added, nullptr);
        EXPECT_TRUE(c.isKind(added)) << "made as " << added->mType;
        EXPECT_FALSE(added->mLocalShapes.empty());
    }
}

// Every shipped object file the palette lists: the previews with a picture
// of their own span the units their table gives, whatever the picture's
// size, and no preview is hidden under another's picture (the platinum star's
// blue tint shows on its own preview only).
TEST_F(EditorFilesTest, EveryShippedPreviewIsDrawnAtItsSizeAndVisible)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KESTOVAR_CONTENT_DIR) + "/Objects"))
    {
        if (entry.path().extension() == ".hs")
        {
            entries.push_back(entry.path().filename().string());
        }
    }
    std::sort(entries.begin(), entries.end());
    ASSERT_GT(entries.size(), 20u);
    Screen_Editor* editor = open({box("A", {0, 0})});
    ASSERT_NE(editor, nullptr);
    auto* palette = openPalette(editor, entries);
    ASSERT_NE(palette, nullptr);
    ASSERT_GT(palette->mPreviews.size(), 20u);

    // The pictures' sizes, in object units (the balloon's object is scaled
    // to 3 by 3 besides).
    const struct
    {
        const char* file;
        const char* sprite;
        Vector2 span;
    } pictures[] = {
        {"/Objects/balloon.hs", "balloon", {9, 9}},
        {"/Objects/star_platinum.hs", "mask", {6, 6}},
        {"/Objects/mystery_cave_square.hs", "EditorCaveSquare", {4, 4}},
        {"/Objects/mystery_dirt_slant_low.hs", "EditorDirtSlantLow", {4, 4}},
        {"/Objects/mystery_cave_particle_spawner.hs", "EditorCaveParticleSpawner", {4, 4}},
    };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE(p.file);
        ASSERT_EQ(palette->mPreviews.count(p.file), 1u);
        const Sprite* picture = spriteNamed(palette->mPreviews[p.file], p.sprite);
        ASSERT_NE(picture, nullptr);
        const Vector2 world = picture->getCurrentSize() * picture->getWorldScale();
        EXPECT_NEAR(std::fabs(world.x), p.span.x, 1e-3f);
        EXPECT_NEAR(std::fabs(world.y), p.span.y, 1e-3f);
    }

    // Each preview's middle, page by page down the palette.
    const Vector2 screen = screenSize();
    std::set<std::string> seen;
    for (int page = 0; page < 20 && seen.size() < palette->mPreviews.size(); ++page)
    {
        drawFrame();
        const PixelImage image = readSurface();
        const Vector2 low = palette->mCameraPos - palette->mCameraSize * 0.5f;
        for (const auto& [path, preview] : palette->mPreviews)
        {
            const AABB& box = preview->mBounds;
            const Vector2 centre = (box.mMin + box.mMax) * 0.5f;
            if (!box.mValid || seen.count(path) != 0 || centre.y < low.y + 1.0f ||
                centre.y > low.y + palette->mCameraSize.y - 1.0f)
            {
                continue;
            }
            seen.insert(path);
            const int x = int((centre.x - low.x) / palette->mCameraSize.x * screen.x);
            const int y = int((low.y + palette->mCameraSize.y - centre.y) / palette->mCameraSize.y * screen.y);
            const Rgba middle = image.atFromTop(x, y);
            const bool starBlue = middle.b > 200 && middle.r < 40 && middle.g < 40;
            EXPECT_EQ(starBlue, path == "/Objects/star_platinum.hs") << path << " " << middle;
        }
        palette->mCameraPos.y -= palette->mCameraSize.y * 0.5f;
    }
    EXPECT_GT(seen.size(), 20u);
}

// Every object file the shipped levels use names, in its defaults, the kind
// the levels give it: a pick from the palette is placed, saved and played as
// the shipped levels' objects are.
TEST(EditorShippedObjects, EveryObjectFileNamesTheKindTheShippedLevelsGiveIt)
{
    const std::string content = KESTOVAR_CONTENT_DIR;
    const auto levels = levelObjectTypes(content + "/Levels");
    ASSERT_GT(levels.size(), 10u);
    for (const auto& [file, types] : levels)
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(content + file));
        ASSERT_EQ(types.size(), 1u) << "the levels give the file one kind";
        EXPECT_EQ(StringHelper::toLower(objectFileDefault(content + file, "Type")), *types.begin());
    }
}

// ---------------------------------------------------------------- object editor

namespace EditorTesting
{

// The object-file editor on a small object file: a square, a five-point
// outline and a triangle, two sprites.
class ObjectEditorTest : public EditorFilesTest
{
protected:
    void SetUp() override
    {
        EditorFilesTest::SetUp();
        mLevels.addFile(
            "/Objects/e_shapes.hs",
            "<?xml version=\"1.0\"?>\n<InteractiveObject><Shapes>"
            "<Shape><Point pos=\"-1 -1\"/><Point pos=\"-1 1\"/><Point pos=\"1 1\"/><Point pos=\"1 -1\"/></Shape>"
            "<Shape><Point pos=\"0 0\"/><Point pos=\"1 0\"/><Point pos=\"2 0\"/><Point pos=\"3 0\"/>"
            "<Point pos=\"4 0\"/></Shape>"
            "<Shape><Point pos=\"0 2\"/><Point pos=\"2 -2\"/><Point pos=\"-2 -2\"/></Shape></Shapes>"
            "<Sprites><Sprite filename=\"/Sprites/platform.sprite\" pos=\"0 0\" angle=\"0\" gridSize=\"2 2\" "
            "sizeRefAnim=\"test\" isBackground=\"false\"/>"
            "<Sprite isBackground=\"true\" filename=\"/Sprites/platform.sprite\" pos=\"1 0\" angle=\"0.5\" "
            "gridSize=\"1 1\" sizeRefAnim=\"test\"/></Sprites>"
            "<DefaultProperties><Property name=\"Type\" value=\"plain\"/></DefaultProperties>"
            "</InteractiveObject>\n");
    }

    Screen_EditorObjectEditor* openObject(const std::string& file)
    {
        PropertyList properties;
        properties.setValueForKey("Object", Property(file));
        push(ST_EditorObjectEditor, properties);
        frame();
        return topAs<Screen_EditorObjectEditor>();
    }

    static Screen_EditorObjectEditor::CanvasGesture gesture(int kind, Vector2 current, Vector2 previous = Vector2(),
                                                            Vector2 second = Vector2(),
                                                            Vector2 secondPrevious = Vector2())
    {
        Screen_EditorObjectEditor::CanvasGesture g;
        g.mKind = kind;
        g.mCurrent = current;
        g.mPrevious = previous;
        g.mSecondCurrent = second;
        g.mSecondPrevious = secondPrevious;
        return g;
    }

    // A screen point of an object-space point.
    static Vector2 toScreen(const Screen_EditorObjectEditor* e, Vector2 at, Vector2 screen)
    {
        return Vector2((at.x - e->mCameraPos.x) / e->mCameraSize.x * screen.x + screen.x / 2,
                       (e->mCameraPos.y - at.y) / e->mCameraSize.y * screen.y + screen.y / 2);
    }
};

} // namespace EditorTesting

using EditorTesting::ObjectEditorTest;

// Outlines cycle, are added and deleted; points are inserted after the one
// selected and deleted in ascending order.
TEST_F(ObjectEditorTest, OutlinesCycleAndPointsAreInsertedAndDeleted)
{
    Screen_EditorObjectEditor* e = openObject("/Objects/e_shapes.hs");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->mObject, nullptr);
    ASSERT_EQ(e->mObject->mLocalShapes.size(), 3u);
    EXPECT_EQ(e->mSelectedShape, 0);
    std::vector<int> cycle;
    for (int i = 0; i < 5; ++i)
    {
        e->_nextShape();
        cycle.push_back(e->mSelectedShape);
    }
    EXPECT_EQ(cycle, (std::vector<int>{1, 2, -1, 0, 1}));

    const struct
    {
        int shape;
        std::set<int> selected;
        std::vector<Vector2> after;
        std::set<int> selectedAfter;
    } inserts[] = {
        {0, {3}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}}, {4}}, // the last point: appended
        {0, {1}, {{-1, -1}, {-1, 1}, {0, 1}, {1, 1}, {1, -1}}, {2}},
        {0, {1, 2}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, {1, 2}}, // two selected: nothing
    };
    for (const auto& c : inserts)
    {
        Screen_EditorObjectEditor* fresh = openObject("/Objects/e_shapes.hs");
        ASSERT_NE(fresh, nullptr);
        fresh->mSelectedShape = c.shape;
        fresh->mSelectedPoints = c.selected;
        fresh->_insertPoint();
        const std::vector<Vector2>& shape = fresh->mObject->mLocalShapes[0];
        ASSERT_EQ(shape.size(), c.after.size());
        for (std::size_t k = 0; k < shape.size(); ++k)
        {
            expectNear(shape[k], c.after[k], "inserted outline");
        }
        EXPECT_EQ(fresh->mSelectedPoints, c.selectedAfter);
    }

    Screen_EditorObjectEditor* d = openObject("/Objects/e_shapes.hs");
    ASSERT_NE(d, nullptr);
    d->mSelectedShape = 1;
    d->mSelectedPoints = {1, 2, 9}; // 9 lies past the end: dropped
    d->_deletePoints();
    const std::vector<Vector2>& left = d->mObject->mLocalShapes[1];
    ASSERT_EQ(left.size(), 3u);
    expectNear(left[0], {0, 0}, "old point 0");
    expectNear(left[1], {3, 0}, "old point 3");
    expectNear(left[2], {4, 0}, "old point 4");
    EXPECT_TRUE(d->mSelectedPoints.empty());

    d->_deleteShape();
    EXPECT_EQ(d->mSelectedShape, -1);
    EXPECT_EQ(d->mObject->mLocalShapes.size(), 2u);
    d->_addShape();
    EXPECT_EQ(d->mSelectedShape, 2);
    ASSERT_EQ(d->mObject->mLocalShapes[2].size(), 3u);
    expectNear(d->mObject->mLocalShapes[2][0], {0, 2}, "new triangle");
    d->_selectAllOrNone();
    EXPECT_EQ(d->mSelectedPoints, (std::set<int>{0, 1, 2}));
    d->_selectAllOrNone();
    EXPECT_TRUE(d->mSelectedPoints.empty());
}

// Gestures: a tap selects the nearest point within 0.5; the first move only
// captures, then points follow snapped to 0.1; a two-finger turn snaps to 5
// degrees while the sum stays unrounded; under the rotation lock points scale
// about the origin.
TEST_F(ObjectEditorTest, GesturesSelectMoveTurnAndScaleThePoints)
{
    Screen_EditorObjectEditor* e = openObject("/Objects/e_shapes.hs");
    ASSERT_NE(e, nullptr);
    const Vector2 screen = screenSize();
    const float unit = screen.x / e->mCameraSize.x; // screen points per object unit
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_TAP, toScreen(e, {1.6f, 1.0f}, screen)));
    EXPECT_TRUE(e->mSelectedPoints.empty()) << "0.6 away selects nothing";
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_TAP, toScreen(e, {1.3f, 1.0f}, screen)));
    EXPECT_EQ(e->mSelectedPoints, std::set<int>{2});

    e->_toggleSnap();
    const Vector2 start = toScreen(e, {0, 0}, screen);
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_DRAG, start + Vector2(unit * 0.33f, 0), start));
    expectNear(e->mObject->mLocalShapes[0][2], {1, 1}, "the first move only captures");
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_DRAG, start + Vector2(unit * 0.33f, -unit * 0.26f),
                                  start + Vector2(unit * 0.33f, 0)));
    expectNear(e->mObject->mLocalShapes[0][2], {1.0f, 1.3f}, "moved by the second event's 0.26, snapped");
    drawFrame(); // the object, the outlines, the point circles and the guide bars
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_FINGER_UP, start));
    EXPECT_EQ(e->mDragMode, 0);

    // A turn of 7 degrees about the selection's centre applies 5 with snapping.
    e->mSelectedPoints = {0, 1, 2, 3};
    e->mObject->mLocalShapes[0] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const Vector2 a(100, 200), b(200, 200);
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_PINCH, a, a, b, b));
    EXPECT_EQ(e->mDragMode, 2);
    const float t = 7.0f * DEG;
    // Screen y points down: fingers turning clockwise on the screen turn the
    // points counter-clockwise in object space.
    const Vector2 turned(a.x + 100 * std::cos(t), a.y - 100 * std::sin(t));
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_PINCH, a, a, turned, b));
    EXPECT_NEAR(std::fabs(e->mRotation), t, 1e-3f) << "the sum is not rounded";
    const float applied = std::atan2(e->mObject->mLocalShapes[0][3].y, e->mObject->mLocalShapes[0][3].x) + 45 * DEG;
    EXPECT_NEAR(std::fabs(applied), 5 * DEG, 1e-3f);

    // Scaling about the origin, not the selection's centre.
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_TAP, Vector2(0, 0)));
    e->_toggleSnap();
    e->_toggleRotationLock();
    e->mSelectedPoints = {1, 2};
    e->mObject->mLocalShapes[0] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_PINCH, a, a, b, b));
    const float grow = 10.0f / e->mCameraSize.x * screen.x; // + 1.0 to the scale
    e->_handleCanvasEvent(gesture(Widget_Canvas::CE_PINCH, a, a, b + Vector2(grow, 0), b));
    expectNear(e->mObject->mLocalShapes[0][1], {-2, 2}, "scaled about the origin");
    expectNear(e->mObject->mLocalShapes[0][2], {2, 2}, "scaled about the origin");
    expectNear(e->mObject->mLocalShapes[0][0], {-1, -1}, "not selected");
}

// Saving writes the outlines, the sprites as read and the defaults into the
// user folder's "Objects/" and asks for the upload; a file outside "/Objects/"
// is not written.
TEST_F(ObjectEditorTest, SavingKeepsTheSpritesAndUploadsTheFile)
{
    Screen_EditorObjectEditor* e = openObject("/Objects/e_shapes.hs");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->mSpriteAttributes.size(), 2u);
    e->mSelectedPoints = {0};
    e->_insertPoint();
    mLog.clear();
    e->handleEvent(Screen_EditorObjectEditor::W_SAVE, Widget::WidgetActionRet(), nullptr);
    const std::string saved = fileText(mUser.file("Objects/e_shapes.hs"));
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("<Point pos=\"-1.000000 0.000000\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Sprite filename=\"/Sprites/platform.sprite\" pos=\"0 0\" angle=\"0\" gridSize=\"2 2\" "
                         "sizeRefAnim=\"test\" isBackground=\"false\"/>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<Sprite isBackground=\"true\" filename=\"/Sprites/platform.sprite\" pos=\"1 0\" "
                         "angle=\"0.5\" gridSize=\"1 1\" sizeRefAnim=\"test\"/>"),
              std::string::npos)
        << "the attributes in file order: " << saved;
    EXPECT_NE(saved.find("<Property name=\"Type\" value=\"plain\"/>"), std::string::npos) << saved;
    ASSERT_EQ(mLog.count(MID_DevUploadFile), 1);
    EXPECT_EQ(mLog.last(MID_DevUploadFile)->properties["src"].asString(), mUser.file("Objects/e_shapes.hs"));
    EXPECT_EQ(mLog.last(MID_DevUploadFile)->properties["dest"].asString(), "Content/Objects/e_shapes.hs");

    // Without shapes or sprites the two lists are still written, the sprites not.
    e->mObject->mLocalShapes.clear();
    e->mSpriteAttributes.clear();
    const std::string bare = e->_document();
    EXPECT_NE(bare.find("<Shapes/>"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("<Sprites"), std::string::npos) << bare;
    EXPECT_NE(bare.find("<DefaultProperties>"), std::string::npos) << bare;

    Screen_EditorObjectEditor* outside = openObject("/Levels/e_shapes.hs");
    ASSERT_NE(outside, nullptr);
    mLog.clear();
    {
        ScopedQuietLogs quiet;
        outside->handleEvent(Screen_EditorObjectEditor::W_SAVE, Widget::WidgetActionRet(), nullptr);
    }
    EXPECT_EQ(mLog.count(MID_DevUploadFile), 0);
}

// ---------------------------------------------------------------- drawing state

// Each editor screen sets up the GL state it draws with: its first frame
// after a screen that left another blending or texture environment is the
// frame it draws after one of its own. The clear is grey, so that what a
// blending does with what lies below shows.
TEST_F(ObjectEditorTest, EachScreenDrawsAlikeWhateverStateTheLastScreenLeft)
{
    const auto draw = [this] {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ScreenManager::draw(DM_All);
        return readSurface();
    };
    const auto expectAlike = [&](const char* screen) {
        draw();
        const PixelImage own = draw();
        for (const LeftGLState& state : leftGLStates())
        {
            leaveGLState(state);
            EXPECT_EQ(draw().countDiffering(own, 2), 0) << screen << " after " << state.name;
        }
    };

    Screen_Editor* editor = open({drain("D", {0, 0}, {{"ConnectedSpout0", "P"}}), spout("P", {6, 6})});
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    expectAlike("the level editor");

    mLog.clear();
    press(editor, Screen_Editor::W_PALETTE);
    frame();
    ASSERT_NE(topAs<Screen_EditorObjectSelect>(), nullptr);
    const MessageLog::Entry* request = mLog.last(MID_DevListFiles);
    ASSERT_NE(request, nullptr);
    PropertyList listing;
    listing.setValueForKey(RequestTokens::KEY, Property(RequestTokens::tokenOf(request->properties)));
    listing.setValueForKey("0", Property("e_box.hs"));
    listing.setValueForKey("1", Property("e_spout.hs"));
    listing.setValueForKey("count", Property(2));
    broadcast(MID_DevFileList, listing);
    expectAlike("the palette");

    clearScreens();
    ASSERT_NE(openObject("/Objects/e_shapes.hs"), nullptr);
    expectAlike("the object editor");
}
