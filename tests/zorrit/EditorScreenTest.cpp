// The sibling level editor (508) on a real GL context: a small text-map level
// with its objects file and ".editordata" served from memory, the shipped
// layout and object files, touches through the screen stack.

#include "ZorritScreenFixture.h"
#include "ZorritTextMap.h"

#include "Interactive/Door.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/Switch.h"
#include "Progress/GameSettings.h"
#include "Screens/Screen_Editor.h"
#include "World/World.h"

#include "Graphics/GUI/Widget_PushButton.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/PngWriter.h"

#include <GLES/gl.h>

#include <cmath>
#include <map>
#include <set>

namespace ZorritTest
{
namespace
{

using Zorrit::Screen_Editor;
using Zorrit::World;
using Editor = Screen_Editor;

// Radians in one degree. Multiply by it to hand an angle to the engine and divide by it to read
// one back, as the turning test does.
constexpr float DEG = 0.017453292f;

// 40 x 60 cells of air: the level spans (-16, -24) to (16, 24). The editor's
// view starts at (0, 0) showing 64 x 96 on 320 x 480 points: 5 points a unit.
std::string airMap()
{
    // Builds 60 rows of 40 dots, each closed by a line break, for the text map parser. 40 cells
    // across 32 units make a cell 0.8 units wide, a size the track test counts on.
    std::string map;
    for (int row = 0; row < 60; ++row)
    {
        map += std::string(40, '.') + "\n";
    }
    return map;
}

// World y points up and screen y points down, hence the minus: (10, 10) lands on (210, 190). This
// holds while the camera stands at (0, 0) with its 64 x 96 view. A test that moves or zooms the
// view needs its own mapping or plain screen points.
Vector2 toScreen(const Vector2& world)
{
    return Vector2(160.0f + 5.0f * world.x, 240.0f - 5.0f * world.y);
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// Builds one entry of a level's objects file; the keys follow "Filename" in the order given.
// Nothing is escaped, so names, files and values must be free of quotes, ampersands and angle
// brackets.
std::string object(const std::string& name, const std::string& file, Vector2 at, const Keys& keys)
{
    std::string out = "<Object name=\"" + name + "\"><AbsoluteLocation value=\"" + std::to_string(at.x) + " " +
                      std::to_string(at.y) + "\"/><Properties><Property name=\"Filename\" value=\"" + file + "\"/>";
    for (const auto& [key, value] : keys)
    {
        out += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return out + "</Properties></Object>";
}

// A 2 x 2 box with these defaults and no sprite.
std::string definition(const Keys& defaults)
{
    // The four corners run from -1 to 1 about the object's own origin, so a box placed at (10, 10)
    // covers 9 to 11 both ways. The tap points in the tests are picked from that size.
    std::string text = "<?xml version=\"1.0\"?><InteractiveObject><Shapes><Shape><Point pos=\"-1 -1\"/>"
                       "<Point pos=\"-1 1\"/><Point pos=\"1 1\"/><Point pos=\"1 -1\"/></Shape></Shapes>"
                       "<Sprites/><DefaultProperties>";
    for (const auto& [key, value] : defaults)
    {
        text += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return text + "</DefaultProperties></InteractiveObject>";
}

// Fixture for tests that open the editor on levels kept in memory. They drive it by touches, by
// widget events or by calling its methods straight, then read its members. The editor pointers are
// borrowed from the screen stack and must not be used once the screen has been popped.
class EditorScreen : public ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
        // looked for here. Without this the code below would go on without the context the base
        // was to prepare.
        if (HasFatalFailure())
        {
            return;
        }
        Zorrit::GameSettings::ContentBasePath = "";
        // What the shell sets; render targets put it back after their passes.
        GraphicsGL::setViewport(0, 0, 320, 480);
        // This definition has no "Type", which makes the object a plain one with the name prefix
        // "Object". Its default Weight of 1 is what a level entry can override, as the paste test
        // does with 7.
        mFiles.setFile("/Zorrit/Objects/t_box.hs", definition({{"Colour", "grey"}, {"Weight", "1"}}));
        // The default type is spelt with a capital here while the level entries write "spout".
        // That lets the new-object test tell a record's own value from one filled in from the
        // defaults.
        mFiles.setFile("/Zorrit/Objects/t_spout.hs",
                       definition({{"Type", "Spout"}, {"SpoutType", "openspout"}, {"ParticlesPerSecond", "9"}}));
        mFiles.setFile("/Zorrit/Objects/t_drain.hs", definition({{"Type", "spout"}, {"SpoutType", "drain"}}));
        mFiles.setFile("/Zorrit/Objects/t_star.hs", definition({{"Type", "star"}}));
        mFiles.setFile("/Zorrit/Objects/t_generator.hs", definition({{"Type", "generator"}}));
        mFiles.setFile("/Zorrit/Objects/t_door.hs", definition({{"Type", "door"}}));
        mFiles.setFile("/Zorrit/Objects/t_switch.hs", definition({{"Type", "switch"}}));
        mFiles.setFile("/Zorrit/Objects/t_ray.hs", definition({{"Type", "temperatureray"}}));
        // Recording screens stand in for the two screens the editor can lead to, so leaving the
        // editor can be checked by the properties it hands over without loading the real ones.
        mRecording = SharedPtr<Callback>(new Testing::RecordingScreenLoader(
            mJournal, {Zorrit::SID_EditorLevelSelect, Zorrit::SID_EditorObjectEditor}));
        // An order key one below the game's own loader lets the recording loader take its two ids
        // first. The Back test depends on this when it casts the top screen to a RecordingScreen.
        ScreenManager::addScreenLoader(mRecording, Zorrit::ScreenLoader::ORDER_KEY - 1);
    }
    // Takes down the screens while the loader and the base fixture's set-up are still there, then
    // removes the loader, and leaves the base for last.
    void TearDown() override
    {
        Testing::resetScreenManager();
        ScreenManager::removeScreenLoader(mRecording);
        // The launch test ends on a 480 x 320 screen. The size is shared by the whole program, so
        // it goes back to 320 x 480 for whichever test runs next.
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        ZorritScreens::TearDown();
    }

    // Writes "/Zorrit/Levels/<name>.png", its objects and, when given, its
    // companion file.
    std::string addLevel(const std::string& name, const std::string& objects, const std::string& companion = "")
    {
        // The level is written as text, parsed to pixels and encoded as a PNG, so the editor loads
        // it the way it loads a level image from disk. The returned path is what open() expects.
        Zorrit::LevelTextMap::Image image;
        std::string error;
        // A non-fatal check, because the fatal kind returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(Zorrit::LevelTextMap::parse(airMap(), image, error)) << error;
        const std::string path = "/Zorrit/Levels/" + name + ".png";
        mFiles.setFile(path, Testing::encodePNG(image.rgba, image.width, image.height));
        mFiles.setFile("/Zorrit/Levels/" + name + ".xml", "<Objects>" + objects + "</Objects>");
        if (!companion.empty())
        {
            mFiles.setFile("/Zorrit/Levels/" + name + ".editordata", companion);
        }
        return path;
    }

    // Pushes the editor and runs one frame so that it is on top and loaded before the caller looks
    // at it. With an empty path no "Level" property is set and the editor picks its own level. The
    // result is null when the top screen is not an editor, so tests assert on it before using it.
    Editor* open(const std::string& path, PropertyList list = PropertyList())
    {
        if (!path.empty())
        {
            list.setValueForKey("Level", Property(path));
        }
        push(Zorrit::SID_Editor, list);
        frame();
        auto* editor = dynamic_cast<Editor*>(top());
        EXPECT_NE(editor, nullptr);
        // The expectation above does not stop the function, so the pointer is tested again before
        // it is followed.
        if (editor != nullptr)
        {
            EXPECT_TRUE(editor->mLoaded);
        }
        return editor;
    }

    // An editor over boxes at these points (names A, B, ...).
    Editor* openBoxes(const std::vector<Vector2>& points)
    {
        // Letters follow the order of the points: the third point becomes C. That is also the
        // record order, so where boxes overlap a later letter lies on top. The level name is the
        // same on every call, so a test that reopens the editor gets the points of its latest
        // call.
        std::string objects;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            objects += object(std::string(1, char('A' + i)), "/Zorrit/Objects/t_box.hs", points[i], {});
        }
        return open(addLevel("boxes", objects));
    }

    // Looks an object up through its editor record and gives null when no record has the name. The
    // deletion test uses that null to see that a record is gone.
    static Zorrit::InteractiveObject* find(Editor* editor, const std::string& name)
    {
        Editor::ObjectData* record = editor->_getObject(name);
        return record != nullptr ? record->mObject : nullptr;
    }
    // Collects the names in a sorted set, so that a test can compare selections whatever order the
    // editor keeps them in.
    static std::set<std::string> selectedNames(Editor* editor)
    {
        std::set<std::string> names;
        for (const auto& entry : editor->mSelection)
        {
            names.insert(entry.first->getName());
        }
        return names;
    }
    // A missing or differently typed widget gives a text no test expects, so the comparison fails
    // with a readable message instead of following a null pointer.
    static std::string label(Editor* editor)
    {
        auto* text = dynamic_cast<Widget_Label*>(editor->getWidgetManager()->getWidget(Editor::W_LABEL));
        return text != nullptr ? text->getText() : std::string("(no label)");
    }
    // A widget that is not in the layout counts as disabled.
    static bool enabled(Editor* editor, int id)
    {
        const Widget* w = editor->getWidgetManager()->getWidget(id);
        return w != nullptr && w->mEnabled;
    }

    // Real touches on the canvas (screen points).
    void touchDown(Vector2 at, int finger = 0)
    {
        // The screen manager takes positions as fractions of the screen: (160, 240) on 320 x 480
        // becomes (0.5, 0.5). Each of the three touch helpers runs a frame afterwards, so the
        // checks that follow see the result.
        ScreenManager::touchDown(finger, at / ScreenCoord::sScreenSize);
        frame();
    }
    void touchMove(Vector2 to, Vector2 from, int finger = 0)
    {
        // The new position comes first and the old one second, here as in the call below. Swapping
        // them would turn the drag round.
        ScreenManager::touchMoved(finger, to / ScreenCoord::sScreenSize, from / ScreenCoord::sScreenSize);
        frame();
    }
    void touchUp(Vector2 at, int finger = 0)
    {
        ScreenManager::touchUp(finger, at / ScreenCoord::sScreenSize);
        frame();
    }
    void tapAt(Vector2 world)
    {
        // Finger down and up at the same point, so no movement can make a drag of it. The point
        // goes through toScreen() and so needs the starting view.
        touchDown(toScreen(world));
        touchUp(toScreen(world));
    }
    void closeAll()
    {
        // Commits the pop at once instead of leaving it for later, so a test that loops over cases
        // starts each one from an empty stack. Editor and object pointers from the earlier open()
        // are finished after this.
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        frame();
    }
    void drawFrame()
    {
        // Clears and draws once without stepping the screens, so what readSurface() returns shows
        // the state the test has just set up.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ScreenManager::draw(DM_All);
    }

    Testing::MemoryFileHandler mFiles{5};
    // The recording loader writes here and the Back test counts the lines. It is declared before
    // the loader, so it is destroyed after it.
    Testing::Journal mJournal;
    // Kept from SetUp so that TearDown can remove the very loader that was added.
    SharedPtr<Callback> mRecording;
};

// ---------------------------------------------------------------- loading

TEST_F(EditorScreen, ALaunchWithoutPropertiesOpensTheTestLevelWidenedToTheScreen)
{
    // The view stays 96 units high and takes its width from the screen's shape: 96 x 320 / 480 =
    // 64 and 96 x 480 / 320 = 144. The turned screen needs the wider grid, twice the columns of
    // the upright one.
    const struct
    {
        Vector2 screen;
        int columns;
        Vector2 camera;
    } cases[] = {
        {{320, 480}, 90, {64, 96}},
        {{480, 320}, 180, {144, 96}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + " x " + std::to_string(int(c.screen.y)));
        // The old editor goes before the screen changes size, so the one opened next works out its
        // view and grid from the new size alone.
        closeAll();
        ScreenCoord::setScreen(c.screen, Vector2(0.0f, 0.0f));
        // The empty path leaves out the "Level" property, which is the launch being tested.
        Editor* editor = open("");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mLevelFile, "/Zorrit/Levels/test.png");
        ASSERT_TRUE(editor->mWorld);
        EXPECT_EQ(editor->mWorld->mMaxGridWidth, c.columns);
        EXPECT_TRUE(editor->mWorld->mEditorMode);
        EXPECT_TRUE(editor->mWorld->isLevelLoaded());
        EXPECT_FLOAT_EQ(editor->mCameraSize.x, c.camera.x);
        EXPECT_FLOAT_EQ(editor->mCameraSize.y, c.camera.y);
        EXPECT_EQ(editor->mCameraPos, Vector2(0.0f, 0.0f));
    }
}

TEST_F(EditorScreen, TheWorldNeverStepsUnderTheEditor)
{
    // The spout is set to 60 particles a second, so if the world were stepped, the second run
    // below would give it time for about 60.
    const std::string level = addLevel(
        "pour",
        object("pour", "/Zorrit/Objects/spout.hs", {0, 10},
               {{"Type", "spout"}, {"FluidType", "water"}, {"ParticlesPerSecond", "60"}, {"NumberParticles", "-1"}}));
    Editor* editor = open(level);
    ASSERT_NE(editor, nullptr);
    auto* pour = dynamic_cast<Zorrit::Spout*>(find(editor, "pour"));
    ASSERT_NE(pour, nullptr);
    const Vector2 at = pour->getWorldPosition();
    // Read after the level has opened, so the comparison covers the run below and not whatever
    // loading may have queued.
    const std::size_t queued = pour->mParticleQueue.size();
    run(1.0f);
    EXPECT_EQ(pour->getWorldPosition(), at);
    EXPECT_EQ(pour->mParticleQueue.size(), queued) << "nothing poured";
    // Compared exactly: any step that had added its share of time would leave something other than
    // zero here.
    EXPECT_EQ(pour->mEmitAccumulator, 0.0f);
}

// Each loaded object's record: its spout connections (probability 1 without
// its key; the scan stops at the first gap), switch targets, path points and
// the link keys taken out of its properties.
TEST_F(EditorScreen, RecordsTakeTheLinkAndPathKeysOutOfTheLevelProperties)
{
    // The drain's keys skip ConnectedSpout2 on purpose. The scan ends there, so s3 is not linked
    // and its key stays among the properties. "nobody" names no object in the level, yet its key
    // is still taken out.
    const std::string objects =
        object("pour", "/Zorrit/Objects/spout.hs", {-8, 16}, {{"Type", "spout"}}) +
        object("s2", "/Zorrit/Objects/spout.hs", {-4, 16}, {{"Type", "spout"}}) +
        object("s3", "/Zorrit/Objects/spout.hs", {0, 16}, {{"Type", "spout"}}) +
        object("drain", "/Zorrit/Objects/basic_drain.hs", {0, 0},
               {{"Type", "spout"},
                {"SpoutType", "drain"},
                {"ConnectedSpout0", "pour"},
                {"ConnectedSpout1", "s2"},
                {"ConnectedSpoutProbability1", "0.25"},
                {"ConnectedSpout3", "s3"},
                {"ConnectedGenerator0", "gen"},
                {"ConnectedConverter", "nobody"}}) +
        object("gen", "/Zorrit/Objects/generator.hs", {8, 0}, {{"Type", "generator"}, {"ConnectedDoor0", "door"}}) +
        object("door", "/Zorrit/Objects/door.hs", {8, -10}, {{"Type", "door"}}) +
        object("lever", "/Zorrit/Objects/switch.hs", {-8, -10},
               {{"Type", "switch"}, {"ConnectedObject0", "door"}, {"ConnectedObject1", "gen"}}) +
        object("walker", "/Zorrit/Objects/t_box.hs", {-12, 4},
               {{"PathPoints", "0 0,2 1,bad"}, {"PathPos0", "4 4"}, {"PathEditorDefault", "1"}}) +
        object("listed", "/Zorrit/Objects/t_box.hs", {12, 4}, {{"PathPoints", "1 2"}});
    Editor* editor = open(addLevel("records", objects));
    ASSERT_NE(editor, nullptr);

    using Connections = std::vector<std::pair<std::string, float>>;
    // One row for each record of interest. "gone" lists the keys the record must have lost to its
    // own fields, and "kept" lists those that must still be in its properties.
    const struct
    {
        const char* name;
        Connections connections;
        std::set<std::string> targets;
        std::vector<Vector2> path;
        bool pointList;
        bool editorDefault;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    } cases[] = {
        {"drain",
         {{"pour", 1.0f}, {"s2", 0.25f}},
         {},
         {},
         false,
         false,
         {"ConnectedSpout0", "ConnectedSpout1", "ConnectedSpoutProbability1", "ConnectedGenerator0",
          "ConnectedConverter"},
         {"ConnectedSpout3", "SpoutType"}},
        {"gen", {}, {}, {}, false, false, {"ConnectedDoor0"}, {"Type"}},
        {"lever", {}, {"door", "gen"}, {}, false, false, {"ConnectedObject0", "ConnectedObject1"}, {}},
        // Both point sets, points first; the point-list flag ends false; a
        // piece that does not parse gives zeros.
        {"walker",
         {},
         {},
         {{0, 0}, {2, 1}, {0, 0}, {4, 4}},
         false,
         true,
         {"PathPoints", "PathPos0", "PathEditorDefault"},
         {}},
        {"listed", {}, {}, {{1, 2}}, true, false, {"PathPoints"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Editor::ObjectData* record = editor->_getObject(c.name);
        ASSERT_NE(record, nullptr);
        // Copied into plain pairs so that names, probabilities and order are compared in one go.
        Connections connections;
        for (const auto& connection : record->mSpoutConnections)
        {
            connections.emplace_back(connection.mConnectedName, connection.mProbability);
        }
        EXPECT_EQ(connections, c.connections);
        EXPECT_EQ(record->mConnectedObjects, c.targets);
        EXPECT_EQ(record->mPath, c.path);
        EXPECT_EQ(record->mPathIsPointList, c.pointList);
        EXPECT_EQ(record->mPathEditorDefault, c.editorDefault);
        for (const std::string& key : c.gone)
        {
            EXPECT_FALSE(record->mProperties.keyExists(key)) << key;
        }
        for (const std::string& key : c.kept)
        {
            EXPECT_TRUE(record->mProperties.keyExists(key)) << key;
        }
        EXPECT_EQ(record->mObject->mConstraintMode, Zorrit::InteractiveObject::CONSTRAINT_NONE);
    }
    // One record per object of the world, the track the world lays under the
    // walker's path too.
    EXPECT_EQ(editor->mObjectData.size(), 10u);
    // The nine objects of the level file and this one track piece make the 10 records expected
    // above.
    EXPECT_NE(editor->_getObject("_autotrack0"), nullptr);
    // The counter starts one past the record count, 10 + 1, so the next new object would try
    // number 11 first.
    EXPECT_EQ(editor->mNameCounter, 11);
    EXPECT_EQ(label(editor), "No Selection [10]");
    // The live links the world made stay: the generator feeds its door.
    auto* door = dynamic_cast<Zorrit::Door*>(find(editor, "door"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->getGenerators().size(), 1u);
}

TEST_F(EditorScreen, TheCompanionFileGroupsKnownObjectsInFileOrder)
{
    // The first group mixes two known names with an unknown one, the second holds nothing but an
    // unknown one, and the third is a plain group of one.
    const std::string companion = "<?xml version=\"1.0\"?><LevelData><Groups>"
                                  "<Group><Object name=\"A\"/><Object name=\"nobody\"/><Object name=\"B\"/></Group>"
                                  "<Group><Object name=\"gone\"/></Group>"
                                  "<Group><Object name=\"C\"/></Group></Groups></LevelData>";
    std::string objects;
    for (const char* name : {"A", "B", "C"})
    {
        objects += object(name, "/Zorrit/Objects/t_box.hs", {0, 0}, {});
    }
    Editor* editor = open(addLevel("grouped", objects, companion));
    ASSERT_NE(editor, nullptr);
    // The second group loses its lone member but keeps its place, so C's group stays the third.
    // Dropping empty groups would shift the ones behind them.
    ASSERT_EQ(editor->mGroups.size(), 3u);
    EXPECT_EQ(editor->mGroups[0].members(),
              (std::set<Zorrit::InteractiveObject*>{find(editor, "A"), find(editor, "B")}));
    EXPECT_TRUE(editor->mGroups[1].empty());
    EXPECT_EQ(editor->mGroups[2].members(), (std::set<Zorrit::InteractiveObject*>{find(editor, "C")}));
    // The group's colour marks its members; others are green.
    EXPECT_EQ(editor->_getObjectHilightColor(find(editor, "A")), Color::Cyan);
    EXPECT_EQ(editor->_getObjectHilightColor(find(editor, "C")), Color(188, 69, 238, 255));
}

// New objects: kind and prefix by the file's "Type", numbered from the record
// count + 1 past taken names (the counter never goes back), defaults given to
// every record of the file.
TEST_F(EditorScreen, NewObjectsTakeTheirTypesPrefixTheNextFreeNumberAndTheDefaults)
{
    // Eleven boxes and one spout give 12 records, so numbering starts at 13. "Spout13" already
    // holds that number, which is why the first new object has to be Spout14.
    std::string objects;
    for (int i = 0; i < 11; ++i)
    {
        objects += object("box" + std::to_string(i), "/Zorrit/Objects/t_box.hs", {0, 0}, {});
    }
    objects += object("Spout13", "/Zorrit/Objects/t_spout.hs", {4, 4}, {{"Type", "spout"}});
    Editor* editor = open(addLevel("many", objects));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->mObjectData.size(), 12u);
    // The view is moved off the origin so that the position check below can tell the camera's
    // centre from a default of (0, 0).
    editor->mCameraPos = Vector2(3.0f, -2.0f);

    const struct
    {
        const char* file;
        const char* name;
        int type;
    } cases[] = {
        {"/Zorrit/Objects/t_spout.hs", "Spout14", Zorrit::IOT_SPOUT},
        {"/Zorrit/Objects/t_spout.hs", "Spout15", Zorrit::IOT_SPOUT},
        {"/Zorrit/Objects/t_star.hs", "Rarer16", Zorrit::IOT_STAR_SEED},
        {"/Zorrit/Objects/t_generator.hs", "Generator17", Zorrit::IOT_GENERATOR},
        {"/Zorrit/Objects/t_door.hs", "Door18", Zorrit::IOT_DOOR},
        {"/Zorrit/Objects/t_ray.hs", "Object19", Zorrit::IOT_PLAIN}, // not in the editor's table
        {"/Zorrit/Objects/t_box.hs", "Object20", Zorrit::IOT_PLAIN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor->addObject(c.file);
        frame();
        // New records go to the end of the list. The reference is taken afresh for each case
        // because adding a record may move the ones already there.
        const Editor::ObjectData& record = editor->mObjectData.back();
        ASSERT_NE(record.mObject, nullptr);
        EXPECT_EQ(std::string(record.mObject->getName()), c.name);
        EXPECT_EQ(record.mObject->mType, c.type);
        EXPECT_EQ(record.mObject->getWorldPosition(), Vector2(3.0f, -2.0f));
        // The previous case left its own object selected, so this also shows that adding one drops
        // the old selection.
        EXPECT_EQ(selectedNames(editor), std::set<std::string>{c.name}) << "the new object alone is selected";
        EXPECT_EQ(record.mProperties["Filename"].asString(), c.file);
    }
    // Every record of the spout file has the defaults, the loaded one too,
    // and keys it lacked are filled in; its own "Type" stays.
    for (const char* name : {"Spout13", "Spout14", "Spout15"})
    {
        // Spout13 came from the level without ParticlesPerSecond and gets its 9 when the first new
        // spout of the same file is added.
        const Editor::ObjectData* record = editor->_getObject(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(record->mDefaultProperties.keyExists("ParticlesPerSecond")) << name;
        EXPECT_EQ(record->mProperties["ParticlesPerSecond"].asString(), "9") << name;
    }
    // The file's default is "Spout" and the level wrote "spout". The level's spelling must
    // survive, since defaults fill in missing keys and do not replace those present.
    EXPECT_EQ(editor->_getObject("Spout13")->mProperties["Type"].asString(), "spout");
    // Outside the sibling content nothing is made.
    const std::size_t count = editor->mObjectData.size();
    // A path in another folder, a path that begins in the right folder but climbs out with "..",
    // and a path in the right folder with no file behind it.
    for (const char* bad : {"/Objects/platform.hs", "/Zorrit/../Objects/platform.hs", "/Zorrit/Objects/none.hs"})
    {
        editor->addObject(bad);
        frame();
        EXPECT_EQ(editor->mObjectData.size(), count) << bad;
    }
}

// ---------------------------------------------------------------- editing

TEST_F(EditorScreen, TapsSelectTheTopmostVisibleObjectAndItsGroup)
{
    // A covers x from -1 to 1 and B from -0.5 to 1.5, so a tap at x = 0.2 lies in both. C and D
    // stand well apart from them and from each other.
    Editor* editor = openBoxes({{0, 0}, {0.5f, 0}, {10, 10}, {-10, -10}});
    ASSERT_NE(editor, nullptr);
    Zorrit::InteractiveObject* a = find(editor, "A");
    Zorrit::InteractiveObject* b = find(editor, "B");
    Zorrit::InteractiveObject* c = find(editor, "C");
    Zorrit::InteractiveObject* d = find(editor, "D");
    EXPECT_FALSE(enabled(editor, Editor::W_DELETE)) << "disabled when the layout loads";

    // A and B overlap: the later record (B) is on top.
    tapAt({0.2f, 0.0f});
    EXPECT_EQ(selectedNames(editor), std::set<std::string>{"B"});
    EXPECT_EQ(label(editor), "B [1]");
    EXPECT_TRUE(enabled(editor, Editor::W_DELETE));
    EXPECT_TRUE(enabled(editor, Editor::W_GHOST));
    EXPECT_TRUE(enabled(editor, Editor::W_TO_END));
    EXPECT_TRUE(enabled(editor, Editor::W_EDIT_OBJECT));
    // Grouping needs at least two objects, so one selected object leaves this button off. It comes
    // on after the next tap, while the two buttons that work on a single object go off.
    EXPECT_FALSE(enabled(editor, Editor::W_GROUP));
    // A tap adds to the selection.
    tapAt({10, 10});
    EXPECT_EQ(selectedNames(editor), (std::set<std::string>{"B", "C"}));
    EXPECT_TRUE(enabled(editor, Editor::W_GROUP));
    EXPECT_TRUE(enabled(editor, Editor::W_TRACK));
    EXPECT_FALSE(enabled(editor, Editor::W_TO_END));
    EXPECT_FALSE(enabled(editor, Editor::W_EDIT_OBJECT));
    // Empty ground clears it.
    tapAt({5, -15});
    // The count in the label changes its meaning with the selection: "B [1]" above counts selected
    // objects, while "No Selection [4]" below counts the records.
    EXPECT_TRUE(editor->mSelection.empty());
    EXPECT_FALSE(enabled(editor, Editor::W_DELETE));
    EXPECT_EQ(label(editor), "No Selection [4]");

    // Grouped: a tap on one selects the group, a second tap leaves only it.
    editor->mGroups = {{c, d}};
    tapAt({10, 10});
    EXPECT_EQ(selectedNames(editor), (std::set<std::string>{"C", "D"}));
    tapAt({10, 10});
    EXPECT_EQ(selectedNames(editor), std::set<std::string>{"C"});

    // Ghosts are not hit: the tap finds A under B.
    editor->selectObject(nullptr, true);
    // Hidden by setting the flag straight on the record, so this checks the hit test without going
    // through the ghost button, which would also change the selection.
    editor->_getObjectData(b)->mVisible = false;
    tapAt({0.2f, 0.0f});
    EXPECT_EQ(selectedNames(editor), std::set<std::string>{"A"});
    // A hint starts the walk below it and wraps once.
    editor->_getObjectData(b)->mVisible = true;
    editor->selectObject(nullptr, true);
    // The walk goes from the top record down. Starting below B, the next box under the point is A.
    EXPECT_TRUE(editor->selectObject(Vector2(0.2f, 0.0f), b));
    EXPECT_EQ(selectedNames(editor), std::set<std::string>{"A"});
    editor->selectObject(nullptr, true);
    // Below A there is nothing, so the walk wraps to the top, passes D and C, which are not under
    // the point, and ends at B.
    EXPECT_TRUE(editor->selectObject(Vector2(0.2f, 0.0f), a));
    EXPECT_EQ(selectedNames(editor), std::set<std::string>{"B"});
}

TEST_F(EditorScreen, DraggingMovesTheSelectionAndSnapsItsCentreToHalfCells)
{
    // The pair's centre starts at (3, 2), which belongs to neither box. Snapping the centre and
    // snapping each box therefore give different places.
    Editor* editor = openBoxes({{2, 2}, {4, 2}});
    ASSERT_NE(editor, nullptr);
    Zorrit::InteractiveObject* a = find(editor, "A");
    Zorrit::InteractiveObject* b = find(editor, "B");
    // Cells of 1 x 1: half cells of 0.5.
    editor->mWorld->mGrid->mCellWidthAbs = 1.0f;
    // The level's own cells are 0.8 units, which would snap to steps of 0.4. Cells of 1 keep the
    // expected numbers round.
    editor->mWorld->mGrid->mCellHeightAbs = 1.0f;
    editor->_toggleSnap();
    ASSERT_TRUE(editor->mSnap);
    editor->selectObject(a, true);
    editor->selectObject(b, true);
    // Finger down on A (its centre), then a drag that would put the pair's
    // centre (3, 2) at (0.26, -0.74).
    const Vector2 from = toScreen({2, 2});
    // The drag moves everything by (-2.74, -2.74), which takes the centre from (3, 2) to (0.26,
    // -0.74). The nearest half cells are 0.5 and -0.5. Cutting off instead of rounding would give
    // 0 for x, and rounding down would give -1 for y.
    const Vector2 to = toScreen(Vector2(2, 2) + Vector2(0.26f - 3.0f, -0.74f - 2.0f));
    touchDown(from);
    touchMove(to, from);
    const Vector2 centre = (a->getWorldPosition() + b->getWorldPosition()) * 0.5f;
    EXPECT_NEAR(centre.x, 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, -0.5f, 1e-3f);
    EXPECT_NEAR(b->getWorldPosition().x - a->getWorldPosition().x, 2.0f, 1e-3f) << "the pair keeps its shape";
    touchUp(to);

    // Without snap each object keeps its offset from the finger.
    editor->_toggleSnap();
    // Read again because the snapped drag has moved A: its place is now one unit left of the
    // pair's centre.
    const Vector2 start = a->getWorldPosition();
    touchDown(toScreen(start));
    // 1.13 and 0.37 are not multiples of half a cell, so any snapping still at work would show in
    // the two checks below.
    touchMove(toScreen(start + Vector2(1.13f, 0.37f)), toScreen(start));
    EXPECT_NEAR(a->getWorldPosition().x, start.x + 1.13f, 1e-3f);
    EXPECT_NEAR(a->getWorldPosition().y, start.y + 0.37f, 1e-3f);
    touchUp(toScreen(start + Vector2(1.13f, 0.37f)));
}

TEST_F(EditorScreen, TwoFingersTurnBySnappedStepsAndPinchTheView)
{
    // The boxes lie evenly about the origin, so the pair turns about (0, 0) and the expected
    // positions are plain sine and cosine.
    Editor* editor = openBoxes({{-6, 0}, {6, 0}});
    ASSERT_NE(editor, nullptr);
    Zorrit::InteractiveObject* a = find(editor, "A");
    Zorrit::InteractiveObject* b = find(editor, "B");
    editor->_toggleSnap();
    // A two-finger event that turns the finger line by `degrees`
    // counterclockwise on the screen (clockwise in the world).
    const auto turn = [&](float degrees) {
        // The first event puts one finger at (100, 300), and the second event leaves it there
        // while the other finger moves from (200, 300) along a circle of 100 points round it. The
        // distance between the fingers does not change, so the gesture holds a turn and no pinch.
        GameKit::CanvasGesture g;
        g.mKind = 1;
        g.mCurrent = g.mPrevious = Vector2(100, 300);
        editor->_handleCanvasEvent(g);
        g.mKind = 5;
        g.mSecondPrevious = Vector2(200, 300);
        // The sine is subtracted because screen y grows downwards; adding it would turn the line
        // the other way.
        g.mSecondCurrent = Vector2(100 + 100 * std::cos(degrees * DEG), 300 - 100 * std::sin(degrees * DEG));
        editor->_handleCanvasEvent(g);
    };
    // Turns of one object snap its final angle to steps of 5 degrees: 0 + 7 gives 5, but 2 + 7 = 9
    // gives 10. The third row turns the fingers by 120 degrees and expects 90, and the last shows
    // that negative turns mirror positive ones.
    const struct
    {
        float start;
        float fingers;
        float result;
    } singles[] = {{0, 7, 5}, {2, 7, 10}, {0, 120, 90}, {0, -7, -5}};
    for (const auto& c : singles)
    {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.fingers));
        editor->selectObject(nullptr, true);
        // The angle is set while nothing is selected, so the selection made next begins from it
        // and not from the result of the previous row.
        a->setLocalAngle(c.start * DEG);
        editor->selectObject(a, true);
        turn(c.fingers);
        EXPECT_NEAR(a->getWorldAngle() / DEG, c.result, 1e-2f);
    }
    // In a group each object turns 5 degrees from its own start, about the
    // pair's centre.
    editor->selectObject(nullptr, true);
    a->setLocalAngle(2 * DEG);
    b->setLocalAngle(0);
    editor->selectObject(a, true);
    editor->selectObject(b, true);
    turn(7);
    // With two objects the turn itself is snapped, 7 to 5, and then added to each start: 2 + 5 = 7
    // for A and 0 + 5 = 5 for B. Snapping A's final angle as in the single case would have given
    // 10.
    EXPECT_NEAR(a->getWorldAngle() / DEG, 7, 1e-2f);
    EXPECT_NEAR(b->getWorldAngle() / DEG, 5, 1e-2f);
    // B starts at (6, 0), so 5 degrees about the origin put it near (5.977, 0.523).
    EXPECT_NEAR(b->getWorldPosition().x, 6 * std::cos(5 * DEG), 1e-3f);
    EXPECT_NEAR(b->getWorldPosition().y, 6 * std::sin(5 * DEG), 1e-3f);

    // Nothing selected: a 10 % pinch changes the width 10 % and keeps the
    // aspect; one finger pans.
    editor->selectObject(nullptr, true);
    const Vector2 size = editor->mCameraSize;
    // The fingers go from 100 to 132 points apart. Those 32 points are a tenth of the 320 point
    // screen width, so the view narrows from 64 to 57.6 units. Their midpoint stays at x = 150, so
    // nothing in the gesture asks for a pan.
    GameKit::CanvasGesture pinch;
    pinch.mKind = 5;
    pinch.mPrevious = Vector2(100, 200);
    pinch.mSecondPrevious = Vector2(200, 200);
    pinch.mCurrent = Vector2(84, 200);
    pinch.mSecondCurrent = Vector2(216, 200);
    editor->_handleCanvasEvent(pinch);
    EXPECT_FLOAT_EQ(editor->mCameraSize.x, size.x * 0.9f);
    EXPECT_FLOAT_EQ(editor->mCameraSize.y / editor->mCameraSize.x, 480.0f / 320.0f);
    // Read after the pinch, so the pan below is measured from wherever the view stands now.
    const Vector2 view = editor->mCameraPos;
    touchDown({100, 100});
    // Raw screen points, as toScreen() no longer fits the zoomed view. The finger goes right, so
    // the camera has to go left for the level to stay under it.
    touchMove({132, 100}, {100, 100});
    EXPECT_LT(editor->mCameraPos.x, view.x) << "the level follows the finger";
    touchUp({132, 100});
    // While a paste or a track is laid the canvas does nothing.
    editor->mEditMode = Editor::EM_PASTE;
    const Vector2 held = editor->mCameraPos;
    touchDown({100, 100});
    touchMove({200, 100}, {100, 100});
    touchUp({200, 100});
    // Compared exactly, since a drag of 100 points would have moved the view clearly.
    EXPECT_EQ(editor->mCameraPos, held);
}

TEST_F(EditorScreen, GhostsGroupsOrderAndSelectAll)
{
    Editor* editor = openBoxes({{0, 0}, {5, 0}, {10, 0}});
    ASSERT_NE(editor, nullptr);
    Zorrit::InteractiveObject* a = find(editor, "A");
    Zorrit::InteractiveObject* b = find(editor, "B");
    Zorrit::InteractiveObject* c = find(editor, "C");

    // Group A and B, then select A, B and C: the whole group is selected, so
    // the button ungroups and groups nothing new.
    editor->selectObject(a, true);
    editor->selectObject(b, true);
    editor->_toggleGroup();
    ASSERT_EQ(editor->mGroups.size(), 1u);
    // A and B are still selected at this point, so C joins them and the selection is larger than
    // the group.
    editor->selectObject(c, true);
    editor->_toggleGroup();
    EXPECT_TRUE(editor->mGroups.empty());

    // Draw order: C to the front of the records and of the world's list.
    editor->selectObject(nullptr, true);
    editor->selectObject(c, true);
    editor->_moveSelectionInOrder(false);
    EXPECT_EQ(editor->mObjectData.front().mObject, c);
    // The editor's records and the world's list must keep the same order. The records decide which
    // object a tap finds, so a mismatch would let the tap and the drawing disagree.
    EXPECT_EQ(editor->mWorld->mObjects.front(), c);
    editor->_moveSelectionInOrder(true);
    EXPECT_EQ(editor->mObjectData.back().mObject, c);

    // Ghost the selection; select-all skips ghosts; with everything ghosted
    // the selection is empty and the label counts the records.
    editor->_toggleGhost();
    EXPECT_FALSE(editor->_getObjectData(c)->mVisible);
    EXPECT_TRUE(editor->mSelection.empty());
    editor->selectAll();
    // C is still hidden from the step above, so two of the three records can be selected.
    EXPECT_EQ(selectedNames(editor), (std::set<std::string>{"A", "B"}));
    // This hides A and B as well, which leaves no visible object for the next select-all.
    editor->_toggleGhost();
    editor->selectAll();
    EXPECT_TRUE(editor->mSelection.empty());
    EXPECT_EQ(label(editor), "No Selection [3]");
    // With nothing selected the button shows every ghost again.
    editor->_toggleGhost();
    editor->selectAll();
    // The selection was empty when the button was used, so it worked on the hidden objects as a
    // whole and C, hidden on its own earlier, is back too.
    EXPECT_EQ(editor->mSelection.size(), 3u);
}

// Deleting objects others point at: nothing keeps a pointer to them (run it
// under the sanitizer build too).
TEST_F(EditorScreen, DeletingLinkedObjectsLeavesNoReferenceBehind)
{
    // The level holds the links a file can make: the drain to two spouts and a generator, the
    // generator to a door, and the switch to a door and a spout. Door2 and the converter come in
    // without links, for the editor to connect below.
    const std::string objects =
        object("pour", "/Zorrit/Objects/spout.hs", {-8, 16}, {{"Type", "spout"}}) +
        object("s2", "/Zorrit/Objects/spout.hs", {-4, 16}, {{"Type", "spout"}}) +
        object("drain", "/Zorrit/Objects/basic_drain.hs", {0, 0},
               {{"Type", "spout"},
                {"SpoutType", "drain"},
                {"ConnectedSpout0", "pour"},
                {"ConnectedSpout1", "s2"},
                {"ConnectedGenerator0", "gen"}}) +
        object("gen", "/Zorrit/Objects/generator.hs", {8, 0}, {{"Type", "generator"}, {"ConnectedDoor0", "door"}}) +
        object("door", "/Zorrit/Objects/door.hs", {8, -10}, {{"Type", "door"}}) +
        object("door2", "/Zorrit/Objects/door.hs", {12, -10}, {{"Type", "door"}}) +
        object("conv", "/Zorrit/Objects/fluid_converter.hs", {-12, 0}, {{"Type", "fluidconverter"}}) +
        object("lever", "/Zorrit/Objects/switch.hs", {-8, -10},
               {{"Type", "switch"}, {"ConnectedObject0", "door"}, {"ConnectedObject1", "pour"}});
    Editor* editor = open(addLevel("linked", objects));
    ASSERT_NE(editor, nullptr);
    auto* drain = dynamic_cast<Zorrit::Spout*>(find(editor, "drain"));
    auto* pour = dynamic_cast<Zorrit::Spout*>(find(editor, "pour"));
    auto* generator = dynamic_cast<Zorrit::Generator*>(find(editor, "gen"));
    auto* door = dynamic_cast<Zorrit::Door*>(find(editor, "door"));
    auto* door2 = dynamic_cast<Zorrit::Door*>(find(editor, "door2"));
    auto* lever = dynamic_cast<Zorrit::Switch*>(find(editor, "lever"));
    Zorrit::InteractiveObject* converter = find(editor, "conv");
    // Checked together before any link is made, because the pointers are followed from here on
    // without further tests.
    ASSERT_TRUE(drain && pour && generator && door && door2 && lever && converter);
    // Links the editor makes: the second door to the generator, the converter
    // to the source spout.
    editor->selectObject(door2, true);
    editor->selectObject(generator, true);
    editor->_toggleLink();
    editor->selectObject(nullptr, true);
    editor->selectObject(pour, true);
    editor->selectObject(converter, true);
    editor->_toggleLink();
    // These checks show that each link exists before anything is deleted. Otherwise the checks for
    // its absence further down would prove nothing.
    ASSERT_TRUE(drain->hasGenerator(generator));
    ASSERT_TRUE(door->hasGenerator(generator));
    ASSERT_TRUE(door2->hasGenerator(generator));
    // Cast to the common base so that both sides have one pointer type to compare.
    ASSERT_EQ(static_cast<Zorrit::InteractiveObject*>(pour->mFluidConverter), converter);

    // The generator goes: no door or spout lists it.
    editor->selectObject(nullptr, true);
    // Selected by a tap and deleted through the button's event, the way a user would do it. The
    // later deletions call removeObject() straight.
    tapAt({8, 0});
    ASSERT_EQ(selectedNames(editor), std::set<std::string>{"gen"});
    editor->handleEvent(Editor::W_DELETE, Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ(find(editor, "gen"), nullptr);
    // The generator is gone by now. Its old pointer serves as a value to look for and must not be
    // followed; the same goes for the door below.
    EXPECT_FALSE(drain->hasGenerator(generator));
    EXPECT_TRUE(drain->mGenerators.empty());
    EXPECT_TRUE(door->getGenerators().empty());
    EXPECT_TRUE(door2->getGenerators().empty());

    // A door goes: the switch forgets it and its record's name.
    editor->removeObject(door);
    EXPECT_EQ(lever->mConnectedObjects.count(door), 0u);
    // The switch keeps live pointers while its record keeps names, and both have to lose the door.
    // "pour" has not been deleted yet, so it stays.
    EXPECT_EQ(editor->_getObject("lever")->mConnectedObjects, std::set<std::string>{"pour"});
    // The converter goes: its spout loses it.
    editor->removeObject(converter);
    EXPECT_EQ(pour->mFluidConverter, nullptr);
    // A source spout goes: the drain's remaining link is re-weighted to 1/n.
    editor->removeObject(pour);
    const Editor::ObjectData* drainRecord = editor->_getObject("drain");
    // The drain began with two sources and has one left, so n is 1 and the weight is 1 / 1.
    ASSERT_EQ(drainRecord->mSpoutConnections.size(), 1u);
    EXPECT_EQ(drainRecord->mSpoutConnections[0].mConnectedName, "s2");
    EXPECT_FLOAT_EQ(drainRecord->mSpoutConnections[0].mProbability, 1.0f);
    // The switch controlled the door and this spout. Both have been deleted, so its live list is
    // now empty.
    EXPECT_TRUE(lever->mConnectedObjects.empty());
    for (Zorrit::InteractiveObject* listed : editor->mWorld->mObjects)
    {
        EXPECT_NE(std::string(listed->getName()), "pour");
    }
    // An object without a record, and none, change nothing.
    const std::size_t count = editor->mObjectData.size();
    editor->removeObject(nullptr);
    EXPECT_EQ(editor->mObjectData.size(), count);
    // Drawing the rest with everything selected follows no stale link.
    editor->selectAll();
    // Selected objects have their link lines drawn, so this makes the drawing walk the links that
    // remain.
    drawFrame();
}

TEST_F(EditorScreen, BackActsOnceAndCarriesTheFolders)
{
    // The folder path travels as a count and numbered keys. The editor has to read it, hold it and
    // hand the same keys on when it leaves.
    PropertyList list;
    list.setValueForKey("FolderSize", Property(2));
    list.setValueForKey("Folder0", Property(std::string("Quarry")));
    list.setValueForKey("Folder1", Property(std::string("Deep")));
    Editor* editor = open(addLevel("back", object("A", "/Zorrit/Objects/t_box.hs", {0, 0}, {})), list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mFolders, (std::vector<std::string>{"Quarry", "Deep"}));
    editor->backKeyPressed();
    // A second press while the first is still being carried out. It must not push another browser.
    editor->backKeyPressed();
    // A second of frames gives the change of screen time to finish before the top screen is looked
    // at.
    run(1.0f);
    auto* browser = dynamic_cast<Testing::RecordingScreen*>(top());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->mName, unsigned(Zorrit::SID_EditorLevelSelect));
    EXPECT_EQ(browser->mProperties["EditMode"].asInt(), 1);
    EXPECT_EQ(browser->mProperties["FolderSize"].asInt(), 2);
    EXPECT_EQ(browser->mProperties["Folder1"].asString(), "Deep");
    int pushes = 0;
    // The journal is filled by the recording screens, so each "enter" line stands for one of them
    // being shown. Two would mean that the second press had counted.
    for (const std::string& line : mJournal)
    {
        pushes += line.find("enter") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(pushes, 1);
}

TEST_F(EditorScreen, AToolbarStepSlidesTheRowsAndFadesOnlyAtTheEnds)
{
    Editor* editor = openBoxes({{0, 0}});
    ASSERT_NE(editor, nullptr);
    // A distance of zero would let the slide check below pass without anything having moved.
    ASSERT_NE(editor->mSlideDistance, 0.0f);
    Widget* palette = editor->getWidgetManager()->getWidget(Editor::W_PALETTE);
    auto* forward = dynamic_cast<Widget_PushButton*>(editor->getWidgetManager()->getWidget(Editor::W_STEP_FORWARD));
    auto* back = dynamic_cast<Widget_PushButton*>(editor->getWidgetManager()->getWidget(Editor::W_STEP_BACK));
    ASSERT_TRUE(palette && forward && back);
    // Kept from before the first step, because a fade works on the button's normal colour and
    // would change it.
    const Color forwardColour = forward->mNormalColor;
    const Color backColour = back->mNormalColor;
    const float y = palette->getWorldPosition().y;
    // 1 to 2: the rows slide by one row, nothing fades.
    editor->handleEvent(Editor::W_STEP_FORWARD, Widget::WidgetActionRet(), forward);
    run(0.3f);
    EXPECT_EQ(editor->mToolbarStep, 2);
    // Measured against the place noted before the step, so it checks the direction as well as the
    // length of the slide.
    EXPECT_NEAR(palette->getWorldPosition().y - y, editor->mSlideDistance, 0.01f);
    EXPECT_EQ(forward->mNormalColor, forwardColour);
    EXPECT_EQ(back->mNormalColor, backColour);
    EXPECT_TRUE(forward->mVisible);
    // On to the last step: the forward button fades out and hides.
    editor->handleEvent(Editor::W_STEP_FORWARD, Widget::WidgetActionRet(), forward);
    run(0.3f);
    EXPECT_EQ(editor->mToolbarStep, 3);
    EXPECT_FALSE(forward->mVisible);
    // Hidden and fully transparent: the fade has run to its end and not merely been cut off by
    // hiding the button.
    EXPECT_EQ(forward->mNormalColor.a, 0);
}

// ---------------------------------------------------------------- links, copies, tracks

TEST_F(EditorScreen, LinksToggleForTheTablesPairsOnly)
{
    const std::string objects =
        object("d", "/Zorrit/Objects/basic_drain.hs", {0, 0}, {{"Type", "spout"}, {"SpoutType", "drain"}}) +
        object("s1", "/Zorrit/Objects/spout.hs", {-8, 16}, {{"Type", "spout"}}) +
        object("s2", "/Zorrit/Objects/spout.hs", {-4, 16}, {{"Type", "spout"}}) +
        object("s3", "/Zorrit/Objects/touch_spout.hs", {0, 16}, {{"Type", "spout"}, {"SpoutType", "touchspout"}}) +
        object("g", "/Zorrit/Objects/generator.hs", {8, 0}, {{"Type", "generator"}}) +
        object("door", "/Zorrit/Objects/door.hs", {8, -10}, {{"Type", "door"}}) +
        object("w", "/Zorrit/Objects/switch.hs", {-8, -10}, {{"Type", "switch"}}) +
        object("box", "/Zorrit/Objects/t_box.hs", {-12, -4}, {});
    Editor* editor = open(addLevel("links", objects));
    ASSERT_NE(editor, nullptr);
    // Starts from an empty selection, selects the two in the order given and reports whether the
    // link button is on. The pair stays selected, so a _toggleLink() right after it works on this
    // pair; the calls below that ignore the result use it for that.
    const auto pick = [&](const char* x, const char* y) {
        editor->selectObject(nullptr, true);
        editor->selectObject(find(editor, x), true);
        editor->selectObject(find(editor, y), true);
        return enabled(editor, Editor::W_LINK);
    };
    // Some pairs are given with the names turned round, since the order of selection must not
    // decide whether two objects can be linked.
    const struct
    {
        const char* a;
        const char* b;
        bool linkable;
    } pairs[] = {
        {"d", "s1", true},   {"s1", "d", true},   {"w", "box", true}, {"door", "g", true},    {"d", "g", true},
        {"s1", "s2", false}, {"d", "box", false}, {"s1", "g", false}, {"door", "box", false},
    };
    for (const auto& p : pairs)
    {
        EXPECT_EQ(pick(p.a, p.b), p.linkable) << p.a << " + " << p.b;
    }
    // A drain linked to three sources: 1/3 each; unlinking one leaves 0.5.
    for (const char* source : {"s1", "s2", "s3"})
    {
        // The weights are shared out again with every new link: 1, then 1/2 each, then 1/3 each.
        pick("d", source);
        editor->_toggleLink();
    }
    const Editor::ObjectData* drain = editor->_getObject("d");
    ASSERT_EQ(drain->mSpoutConnections.size(), 3u);
    for (const auto& connection : drain->mSpoutConnections)
    {
        EXPECT_FLOAT_EQ(connection.mProbability, 1.0f / 3.0f);
    }
    // Selected the other way round from when the link was made, and it still has to find the
    // drain's connection and take it away. s1 and s3 remain with half each.
    pick("s2", "d");
    editor->_toggleLink();
    ASSERT_EQ(drain->mSpoutConnections.size(), 2u);
    EXPECT_FLOAT_EQ(drain->mSpoutConnections[1].mProbability, 0.5f);
    // The switch names what it controls; twice takes it back.
    pick("box", "w");
    editor->_toggleLink();
    EXPECT_EQ(editor->_getObject("w")->mConnectedObjects, std::set<std::string>{"box"});
    editor->_toggleLink();
    EXPECT_TRUE(editor->_getObject("w")->mConnectedObjects.empty());
    // Door and generator, both ways round.
    auto* door = dynamic_cast<Zorrit::Door*>(find(editor, "door"));
    auto* generator = dynamic_cast<Zorrit::Generator*>(find(editor, "g"));
    pick("g", "door");
    editor->_toggleLink();
    EXPECT_TRUE(door->hasGenerator(generator));
    // The link is held on both sides, the door's generators and the generator's doors, so both are
    // checked when it is made and again when it is taken back.
    EXPECT_EQ(generator->mDoors, std::vector<Zorrit::Door*>{door});
    editor->_toggleLink();
    EXPECT_FALSE(door->hasGenerator(generator));
    EXPECT_TRUE(generator->mDoors.empty());
}

TEST_F(EditorScreen, PasteCopiesFourRightAndFourDownWithAnglesAndProperties)
{
    // A has its own weight and angle. A copy made from the file's defaults alone would show 1 and
    // 0 instead of 7 and 30 degrees.
    const std::string objects =
        object("A", "/Zorrit/Objects/t_box.hs", {0, 0}, {{"Weight", "7"}, {"Angle", "30"}}) +
        object("B", "/Zorrit/Objects/t_box.hs", {5, 2}, {}) +
        object("C", "/Zorrit/Objects/t_spout.hs", {-5, 3}, {{"Type", "spout"}, {"ParticlesPerSecond", "4"}});
    Editor* editor = open(addLevel("paste", objects));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Noted before pasting, because afterwards the selection holds the copies and not the objects
    // they came from.
    std::map<std::string, Vector2> positions;
    for (const auto& entry : editor->mSelection)
    {
        positions[entry.first->getName()] = entry.first->getWorldPosition();
    }
    editor->handleEvent(Editor::W_PASTE, Widget::WidgetActionRet(), nullptr);
    frame();
    EXPECT_EQ(editor->mEditMode, Editor::EM_NORMAL);
    ASSERT_EQ(editor->mObjectData.size(), 6u);
    ASSERT_EQ(editor->mSelection.size(), 3u) << "the copies end up selected";
    // The three originals keep records 0 to 2 and the copies are added behind them.
    for (std::size_t i = 3; i < 6; ++i)
    {
        const Editor::ObjectData& copy = editor->mObjectData[i];
        EXPECT_EQ(editor->mSelection.count(copy.mObject), 1u);
        // Which object it copies: the one 4 left and 4 up.
        const Vector2 at = copy.mObject->getWorldPosition() - GameKit::PASTE_OFFSET;
        std::string source;
        for (const auto& [name, position] : positions)
        {
            // The copies have new names, so each is matched by its place: one at (4, -4) came from
            // A at (0, 0). The three originals stand at different points, so one match is possible
            // at most.
            if ((position - at).length() < 1e-3f)
            {
                source = name;
            }
        }
        // Stops the test here if nothing matched, as the record looked up by this name is followed
        // straight away.
        ASSERT_FALSE(source.empty()) << copy.mObject->getName();
        const Editor::ObjectData* original = editor->_getObject(source);
        EXPECT_EQ(copy.mFilename, original->mFilename);
        EXPECT_NEAR(copy.mObject->getWorldAngle(), original->mObject->getWorldAngle(), 1e-5f);
        EXPECT_EQ(copy.mProperties["Weight"].asString(), original->mProperties["Weight"].asString());
    }
    // Nothing selected: nothing to copy, the canvas stays live.
    editor->selectObject(nullptr, true);
    // With an empty selection the editor must not stay in paste mode, because the canvas ignores
    // touches there.
    editor->_paste();
    EXPECT_EQ(editor->mEditMode, Editor::EM_NORMAL);
    EXPECT_EQ(editor->mObjectData.size(), 6u);
}

TEST_F(EditorScreen, TracksLayPiecesAtTheRoundedCountAndGuardEqualEnds)
{
    // The shipped piece is 4 cells (3.2 units) wide: L = 3.1.
    const float L = 3.2f - 0.1f;
    // The distance between the ends is given in piece lengths and rounded to the nearest count:
    // 2.6 gives 3 and 2.4 gives 2. In the last row both ends lie on one point, and the count is
    // held at 1.
    const struct
    {
        float pieces;
        int count;
    } cases[] = {{2.6f, 3}, {2.4f, 2}, {0.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pieces);
        closeAll();
        // For 2.6 pieces B starts at -10 + 2.6 x 3.1 = -1.94, which is not a whole number of
        // pieces from A.
        Editor* editor = openBoxes({{-10, -5}, {-10 + c.pieces * L, -5}});
        ASSERT_NE(editor, nullptr);
        Zorrit::InteractiveObject* a = find(editor, "A");
        Zorrit::InteractiveObject* b = find(editor, "B");
        editor->selectObject(a, true);
        editor->selectObject(b, true);
        editor->handleEvent(Editor::W_TRACK, Widget::WidgetActionRet(), nullptr);
        frame();
        EXPECT_EQ(editor->mEditMode, Editor::EM_NORMAL);
        ASSERT_EQ(editor->mSequencePositions.size(), std::size_t(c.count));
        // count - 1 pieces (one when the count is 1), L apart from the start.
        const std::size_t pieces = c.count > 1 ? std::size_t(c.count - 1) : 1u;
        ASSERT_EQ(editor->mObjectData.size(), 2u + pieces);
        for (std::size_t k = 0; k < pieces; ++k)
        {
            // Records 0 and 1 are the two boxes, so the track pieces begin at 2.
            const Zorrit::InteractiveObject* piece = editor->mObjectData[2 + k].mObject;
            EXPECT_EQ(editor->mObjectData[2 + k].mFilename, "/Zorrit/Objects/path_locking_mid.hs");
            EXPECT_NEAR(piece->getWorldPosition().x, -10 + L * float(k + 1), 1e-3f);
            EXPECT_NEAR(piece->getWorldPosition().y, -5, 1e-3f);
            // Two ends on one point have no direction between them. Dividing by that zero length
            // would give an angle that is not a number, which is what this guards against.
            EXPECT_TRUE(std::isfinite(piece->getWorldAngle()));
        }
        if (c.count > 1)
        {
            EXPECT_NEAR(b->getWorldPosition().x, -10 + L * float(c.count), 1e-3f) << "the far end is pulled on";
        }
        EXPECT_TRUE(std::isfinite(a->getWorldAngle()));
        EXPECT_TRUE(std::isfinite(b->getWorldAngle()));
    }
}

// ---------------------------------------------------------------- drawing

TEST_F(EditorScreen, ALinkLineIsDrawnBetweenTwoLinkedObjects)
{
    // The boxes are 24 units apart, so the screen's centre lies far from both and can get its red
    // from the line alone.
    const std::string objects =
        object("d", "/Zorrit/Objects/t_box.hs", {-12, 0}, {{"Type", "spout"}, {"SpoutType", "drain"}}) +
        object("s", "/Zorrit/Objects/t_box.hs", {12, 0}, {{"Type", "spout"}});
    Editor* editor = open(addLevel("line", objects));
    ASSERT_NE(editor, nullptr);
    Editor::ObjectData* drain = editor->_getObject("d");
    ASSERT_NE(drain, nullptr);
    // The connection is written straight into the record, so this checks the drawing from records
    // without depending on the link button.
    drain->mSpoutConnections.push_back(Editor::SpoutConnection{"s", 1.0f});
    const Vector2 middle = toScreen({0, 0});
    // Nothing is selected in this first frame, so it shows the background without a link line.
    drawFrame();
    const Testing::Rgba before = readSurface().atFromTop(int(middle.x), int(middle.y));
    editor->selectObject(find(editor, "d"), false);
    drawFrame();
    const Testing::Rgba after = readSurface().atFromTop(int(middle.x), int(middle.y));
    // Wide limits instead of exact values, so a line blended with what lies behind it still counts
    // as red.
    EXPECT_GT(after.r, 150) << "red line: " << after << ", before " << before;
    EXPECT_LT(after.g, 80) << after;
    EXPECT_LT(after.b, 80) << after;
    EXPECT_NE(before, after);
}

TEST_F(EditorScreen, HighlightBoxesShowTheirColoursExactlyAroundTheBounds)
{
    Editor* editor = openBoxes({{0, 0}, {6, 0}});
    ASSERT_NE(editor, nullptr);
    // 20 points a unit, so a bar 0.2 thick covers 4 pixels.
    editor->mCameraPos = Vector2(0.0f, 0.0f);
    // 320 points over 16 units and 480 over 24 both give 20 points a unit, so the scale is the
    // same in both directions.
    editor->mCameraSize = Vector2(16.0f, 24.0f);
    // The same mapping as toScreen(), but for 20 points a unit instead of 5.
    const auto pixel = [](const Vector2& world) { return Vector2(160.0f + 20.0f * world.x, 240.0f - 20.0f * world.y); };
    // A group colour whose channels are neither 0 nor 255: a box that took
    // anything but its colour would show it.
    const Color purple(188, 69, 238, 255);
    Zorrit::InteractiveObject* a = find(editor, "A");
    Zorrit::InteractiveObject* b = find(editor, "B");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    editor->mGroupColors = {purple};
    // B alone in a group with the one colour set above, while A stays outside and shows the
    // default green. One frame so tests both colours.
    editor->mGroups = {{b}};
    editor->selectAll();
    ASSERT_EQ(editor->mSelection.size(), 2u);
    // The second frame: the first leaves the blending the shell would have.
    drawFrame();
    drawFrame();
    const Testing::PixelImage image = readSurface();
    // An offset of 1 is the edge of the bounds, so 1.25 lies a little outside, on the bar. For a
    // box of half size 1 that is 0.25 units or 5 pixels from the edge. The smaller second numbers
    // move the sample along the bar.
    struct Case
    {
        const char* where;
        Zorrit::InteractiveObject* object;
        Vector2 offset; // from the centre of the bounds, in halves of their size
        Color colour;
    };
    const Case cases[] = {
        {"A's top bar", a, {0.0f, 1.25f}, Color::Green},     {"A's left bar", a, {-1.25f, 0.0f}, Color::Green},
        {"A's bottom bar", a, {0.6f, -1.25f}, Color::Green}, {"B's right bar", b, {1.25f, 0.5f}, purple},
        {"B's top bar", b, {-0.5f, 1.25f}, purple},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        const AABB& bounds = c.object->mAABB;
        // Taken from the object's real bounds, so the sample points follow the box even if its
        // size changes.
        const Vector2 half = (bounds.mMax - bounds.mMin) * 0.5f;
        const Vector2 at = pixel(bounds.getCenter() + Vector2(c.offset.x * half.x, c.offset.y * half.y));
        const Testing::Rgba seen = image.atFromTop(int(at.x), int(at.y));
        EXPECT_EQ(seen.r, c.colour.r) << seen;
        EXPECT_EQ(seen.g, c.colour.g) << seen;
        EXPECT_EQ(seen.b, c.colour.b) << seen;
    }
    // Inside the box, away from the bars, nothing of the box is drawn.
    const Vector2 inside = pixel(a->mAABB.getCenter() + Vector2(0.0f, 0.8f));
    // 0.8 above A's centre is still within the box's half height of 1. Pure green here would mean
    // that the highlight was filled and not drawn as four bars.
    const Testing::Rgba seen = image.atFromTop(int(inside.x), int(inside.y));
    EXPECT_FALSE(seen.r == 0 && seen.g == 255 && seen.b == 0) << seen;
}

} // namespace
} // namespace ZorritTest
