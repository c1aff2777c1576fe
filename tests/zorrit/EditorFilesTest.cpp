// The sibling level editor's files: the objects file and the companion file
// it writes into the user folder, the uploads it asks for, and the
// play-test, on text-map levels served from memory and a temporary user
// folder on disk.

#include "ZorritFixture.h"
#include "ZorritScreenFixture.h"
#include "ZorritTextMap.h"

#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Progress/GameSettings.h"
#include "Screens/Screen_Editor.h"
#include "Screens/Screen_Game.h"
#include "Screens/ZorritPlatformMessages.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Database/DatabaseManager.h"
#include "GameKit/LevelObjectsFile.h"
#include "GameKit/LevelObjectsWriter.h"
#include "GameKit/PlayTestFiles.h"
#include "Graphics/GUI/Widget_Label.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/TempDatabase.h"
#include "support/host/PngWriter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace ZorritTest
{
namespace
{

using Zorrit::Screen_Editor;
using Editor = Screen_Editor;
namespace fs = std::filesystem;

using Keys = std::vector<std::pair<std::string, std::string>>;

// Builds one "Object" element the way a level file holds it. std::to_string writes six decimals,
// so {1.5f, -2.25f} becomes "1.500000 -2.250000". "Filename" goes first and the other keys follow
// in the order given, so a test can hand them in unsorted and see the save sort them. Nothing is
// escaped: names and values must not hold quotes, ampersands or angle brackets.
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
    // The corners run from -1 to 1 on both axes, which gives the box its size. The defaults matter
    // to the save tests: a key whose value equals its default here can be left out of the saved
    // file, so changing a default changes which keys a test must expect.
    std::string text = "<?xml version=\"1.0\"?><InteractiveObject><Shapes><Shape><Point pos=\"-1 -1\"/>"
                       "<Point pos=\"-1 1\"/><Point pos=\"1 1\"/><Point pos=\"1 -1\"/></Shape></Shapes>"
                       "<Sprites/><DefaultProperties>";
    for (const auto& [key, value] : defaults)
    {
        text += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return text + "</DefaultProperties></InteractiveObject>";
}

// Reads in binary mode, so comparisons see the exact bytes, line ends included. A file that can't
// be opened gives an empty string and no error. Two failed reads therefore compare equal, and a
// test that compares two results has to check first that one of them holds something.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Fixture for the editor tests. Levels and definitions are served from mFiles, saves go to a
// temporary folder on disk (mUser), and upload requests are read back from mMessages. A test
// usually adds a level, opens it with open(), acts on the returned editor, and then looks at the
// saved files and the messages. Screens other than the editor are replaced by recording ones, so a
// test can see what was pushed without running them.
class EditorFiles : public ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be checked here before more is built on a half-made fixture.
        if (HasFatalFailure())
        {
            return;
        }
        Zorrit::GameSettings::ContentBasePath = "";
        GraphicsGL::setViewport(0, 0, 320, 480);
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and the real folder name can be read from the string only after the call. Each
        // test gets a new folder, so no test finds another's saved files.
        std::string folder = (fs::temp_directory_path() / "zorrit-editor-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        mUser = folder;
        Zorrit::GameSettings::UserStoreBasePath = mUser.string();
        // The two defaults serve the "VEXLEY_FOOD_2" object below: its "Colour" of "grey" equals
        // the default and is left out of the save, while its "Weight" of "3" differs from "1" and
        // is written.
        mFiles.setFile("/Zorrit/Objects/t_box.hs", definition({{"Colour", "grey"}, {"Weight", "1"}}));
        // "ParticlesPerSecond" defaults to 9 and the format test gives 12, so the key has to
        // appear in the save. "FluidType" and "NumberParticles" are given there with exactly these
        // defaults, to show that they are written all the same.
        mFiles.setFile("/Zorrit/Objects/t_spout.hs", definition({{"Type", "spout"},
                                                                 {"SpoutType", "openspout"},
                                                                 {"FluidType", "water"},
                                                                 {"NumberParticles", "-1"},
                                                                 {"ParticlesPerSecond", "9"}}));
        mFiles.setFile("/Zorrit/Objects/t_drain.hs", definition({{"Type", "spout"}, {"SpoutType", "drain"}}));
        mFiles.setFile("/Zorrit/Objects/t_star.hs", definition({{"Type", "star"}, {"StarType", "normal"}}));
        mFiles.setFile("/Zorrit/Objects/t_generator.hs", definition({{"Type", "generator"}}));
        mFiles.setFile("/Zorrit/Objects/t_door.hs", definition({{"Type", "door"}}));
        mFiles.setFile("/Zorrit/Objects/t_switch.hs", definition({{"Type", "switch"}}));
        mFiles.setFile("/Zorrit/Objects/tobbel_shower_head.hs", definition({}));
        // Screens with these ids are recorded instead of built. The play screen joins them unless
        // mPlayForReal is set, and the flag is read here once, so a derived fixture has to set it
        // before SetUp runs.
        std::vector<unsigned int> recorded = {Zorrit::SID_EditorLevelSelect, Zorrit::SID_EditorObjectEditor};
        if (!mPlayForReal)
        {
            recorded.push_back(Zorrit::SID_Game);
        }
        mRecordingLoader = new Testing::RecordingScreenLoader(mJournal, recorded);
        mRecording = SharedPtr<Callback>(mRecordingLoader);
        // The key just below the real loader's puts the recording loader ahead of it. The
        // play-test case depends on that order: it expects a RecordingScreen on top where the real
        // loader would have built the game screen.
        ScreenManager::addScreenLoader(mRecording, Zorrit::ScreenLoader::ORDER_KEY - 1);
        mPlayTestFiles = std::make_unique<GameKit::PlayTestFiles>(mUser.string());
        // The file manager is handed a plain pointer while mPlayTestFiles keeps the ownership. The
        // handler must therefore be taken out in TearDown, before the fixture's members are
        // destroyed.
        FileManager::getInstancePtr()->addFileHandler(GameKit::PlayTestFiles::PRIORITY, mPlayTestFiles.get());
    }
    void TearDown() override
    {
        // The screens go first, while the loader, the file handler and the folder they may still
        // use exist. The loader and the handler are taken out next, then the folder is deleted.
        // Deleting with an error code keeps a failure from throwing, and the base fixture is torn
        // down last because everything here was set up on top of it.
        Testing::resetScreenManager();
        ScreenManager::removeScreenLoader(mRecording);
        FileManager::getInstancePtr()->removeFileHandler(mPlayTestFiles.get());
        Zorrit::GameSettings::UserStoreBasePath.clear();
        std::error_code ec;
        fs::remove_all(mUser, ec);
        ZorritScreens::TearDown();
    }

    // "/Zorrit/Levels/<name>.png" (40 x 60 cells of air) with this objects
    // file and, when given, its companion file.
    std::string addLevel(const std::string& name, const std::string& objectsFile, const std::string& companion = "",
                         std::string map = "")
    {
        for (int row = 0; map.empty() && row < 60; ++row)
        {
            map += std::string(40, '.') + "\n";
        }
        Zorrit::LevelTextMap::Image image;
        std::string error;
        // The function returns a string, so an ASSERT, which returns without a value, can't be
        // used here. A map that does not parse is reported with the parser's message and the
        // function carries on.
        EXPECT_TRUE(Zorrit::LevelTextMap::parse(map, image, error)) << error;
        const std::string path = "/Zorrit/Levels/" + name + ".png";
        mFiles.setFile(path, Testing::encodePNG(image.rgba, image.width, image.height));
        mFiles.setFile("/Zorrit/Levels/" + name + ".xml", objectsFile);
        // An empty companion adds no file at all, so such a level has no ".editordata" entry from
        // this call. The name is shared by the three files and differs in the extension alone,
        // which is how the objects file and the companion belong to the image path that is
        // returned.
        if (!companion.empty())
        {
            mFiles.setFile("/Zorrit/Levels/" + name + ".editordata", companion);
        }
        return path;
    }
    // Wraps the elements in the "Objects" root. The tail takes what belongs after the objects,
    // such as the level's own "Properties" and its "Region" elements.
    std::string addLevelObjects(const std::string& name, const std::string& objects, const std::string& tail = "")
    {
        return addLevel(name, "<Objects>" + objects + tail + "</Objects>");
    }

    // Pushes the editor on the given level and runs one frame so that it is on top before it is
    // looked up. The list is taken by value, so adding "Level" leaves the caller's list as it was
    // and the same folders can be used for a second open. The checks here don't stop the test and
    // the result can be null, so callers assert on the pointer before they use it.
    Editor* open(const std::string& path, PropertyList list = PropertyList())
    {
        list.setValueForKey("Level", Property(path));
        push(Zorrit::SID_Editor, list);
        frame();
        auto* editor = dynamic_cast<Editor*>(top());
        EXPECT_NE(editor, nullptr);
        if (editor != nullptr)
        {
            EXPECT_TRUE(editor->mLoaded);
        }
        return editor;
    }
    // Takes down all screens so that the next open() starts with a new editor. Pointers to the
    // earlier editor and its objects must not be used after this; whatever a test wants to compare
    // later has to be copied out first.
    void closeAll()
    {
        ScreenManager::popAllScreens();
        ScreenManager::commitScreenChanges();
        frame();
    }
    // Where a save lands: the level's path repeated below the user folder. The upload folders are
    // no part of it, so a level uploaded under "World1/Cave" is still found directly in "Levels"
    // here.
    fs::path saved(const std::string& name) const { return mUser / "Zorrit" / "Levels" / name; }

    Testing::MemoryFileHandler mFiles{5};
    Testing::Journal mJournal;
    Testing::RecordingScreenLoader* mRecordingLoader = nullptr;
    SharedPtr<Callback> mRecording;
    std::unique_ptr<GameKit::PlayTestFiles> mPlayTestFiles;
    fs::path mUser;
    // The play screen is built for real (else it is recorded).
    bool mPlayForReal = false;
};

// ---------------------------------------------------------------- format

// One object, its file written out by hand from the format: the objects in
// an "Objects" root, the location with six decimals, the properties sorted
// by key, a default left out unless its key is always written, the angle in
// degrees, and the level properties and regions after the objects.
TEST_F(EditorFiles, OneObjectIsWrittenInTheObjectsFilesFormat)
{
    // The keys cover each case of the format. "SpoutType" equals its default and must vanish,
    // "FluidType" and "NumberParticles" equal theirs and must stay, "ParticlesPerSecond" is 12
    // against a default of 9 and stays, and "Note" has no default and stays. "Angle" is not given
    // at all, yet the save writes it as "0".
    const std::string level = addLevelObjects(
        "one",
        object("pour", "/Zorrit/Objects/t_spout.hs", {1.5f, -2.25f},
               {{"Type", "spout"},
                {"SpoutType", "openspout"},
                {"FluidType", "water"},
                {"NumberParticles", "-1"},
                {"ParticlesPerSecond", "12"},
                {"Note", "hand made"}}),
        "<Properties><Property name=\"Music\" value=\"calm\"/></Properties>"
        "<Region tlCell=\"1,2\" brCell=\"5,6\"><Properties><Property name=\"Wind\" value=\"0.5\"/></Properties>"
        "</Region>");
    Editor* editor = open(level);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->mObjectData.size(), 1u);
    ASSERT_TRUE(editor->saveAndUpload());

    // The whole file is compared as one string, so indentation, the order of keys and the final
    // line end are all part of the check. Any deliberate change to the writer's layout has to be
    // made here by hand too.
    const std::string expected = "<?xml version=\"1.0\"?>\n"
                                 "<Objects>\n"
                                 "  <Object name=\"pour\">\n"
                                 "    <AbsoluteLocation value=\"1.500000 -2.250000\"/>\n"
                                 "    <Properties>\n"
                                 "      <Property name=\"Angle\" value=\"0\"/>\n"
                                 "      <Property name=\"Filename\" value=\"/Zorrit/Objects/t_spout.hs\"/>\n"
                                 "      <Property name=\"FluidType\" value=\"water\"/>\n"
                                 "      <Property name=\"Note\" value=\"hand made\"/>\n"
                                 "      <Property name=\"NumberParticles\" value=\"-1\"/>\n"
                                 "      <Property name=\"ParticlesPerSecond\" value=\"12\"/>\n"
                                 "      <Property name=\"Type\" value=\"spout\"/>\n"
                                 "    </Properties>\n"
                                 "  </Object>\n"
                                 "  <Properties>\n"
                                 "    <Property name=\"Music\" value=\"calm\"/>\n"
                                 "  </Properties>\n"
                                 "  <Region tlCell=\"1,2\" brCell=\"5,6\">\n"
                                 "    <Properties>\n"
                                 "      <Property name=\"Wind\" value=\"0.5\"/>\n"
                                 "    </Properties>\n"
                                 "  </Region>\n"
                                 "</Objects>\n";
    EXPECT_EQ(readFile(saved("one.xml")), expected);
    EXPECT_FALSE(fs::exists(saved("one.editordata"))) << "no groups, no companion file";
    // One save of a level without groups asks for one upload: the source is the file on disk, the
    // destination a path relative to the content root. No folders were passed to open(), so the
    // file goes straight into "Levels".
    const auto uploads = mMessages->withId(Zorrit::MID_UploadDevFile);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].properties["src"].asString(), saved("one.xml").string());
    EXPECT_EQ(uploads[0].properties["dest"].asString(), "Content/Zorrit/Levels/one.xml");
}

// Which records and keys are saved: the records the editor never saves, the
// keys written whatever their defaults, the links from the live objects
// (spout-generator from the spout, door-generator from the generator) and
// both kinds of path.
TEST_F(EditorFiles, SavedKeysCarryTheLinksAndPathsAndLeaveOutTheWorldsOwnRecords)
{
    // Fifteen objects, chosen so that each rule has a match and a near miss. "my_PORTAL_BOTTOM_1"
    // shows that the name part also counts in the middle of a name, "VEXLEY_FOOD_2" that a longer
    // name than "VEXLEY_FOOD" is still saved, and "shower" has a plain name and is left out for
    // its definition file. The lever lists "gen" before "door" so that the sorted order in the
    // result can't come from the input.
    const std::string objects =
        object("pour", "/Zorrit/Objects/t_spout.hs", {-8, 16}, {{"Type", "spout"}}) +
        object("s2", "/Zorrit/Objects/t_spout.hs", {-4, 16}, {{"Type", "spout"}, {"FluidType", "lava"}}) +
        object("drain", "/Zorrit/Objects/t_drain.hs", {0, 0},
               {{"Type", "spout"},
                {"SpoutType", "drain"},
                {"ConnectedSpout0", "pour"},
                {"ConnectedSpout1", "s2"},
                {"ConnectedSpoutProbability1", "0.25"},
                {"ConnectedGenerator0", "gen"},
                {"ConnectedGenerator1", "gen2"}}) +
        object("gen", "/Zorrit/Objects/t_generator.hs", {8, 0}, {{"Type", "generator"}, {"ConnectedDoor0", "door"}}) +
        object("gen2", "/Zorrit/Objects/t_generator.hs", {12, 0}, {{"Type", "generator"}}) +
        object("door", "/Zorrit/Objects/t_door.hs", {8, -10}, {{"Type", "door"}}) +
        object("lever", "/Zorrit/Objects/t_switch.hs", {-8, -10},
               {{"Type", "switch"}, {"ConnectedObject0", "gen"}, {"ConnectedObject1", "door"}}) +
        object("star", "/Zorrit/Objects/t_star.hs", {-12, -16}, {{"Type", "star"}, {"StarType", "normal"}}) +
        object("walker", "/Zorrit/Objects/t_box.hs", {-12, 4}, {{"PathPoints", "0 0,2 1,4 0"}}) +
        object("stepper", "/Zorrit/Objects/t_box.hs", {12, 4}, {{"PathPos0", "1 1"}, {"PathPos1", "3 2"}}) +
        object("PORTAL_DOOR_0", "/Zorrit/Objects/t_box.hs", {0, -16}, {}) +
        object("my_PORTAL_BOTTOM_1", "/Zorrit/Objects/t_box.hs", {2, -16}, {}) +
        object("VEXLEY_FOOD", "/Zorrit/Objects/t_box.hs", {4, -16}, {}) +
        object("shower", "/Zorrit/Objects/tobbel_shower_head.hs", {6, -16}, {}) +
        object("VEXLEY_FOOD_2", "/Zorrit/Objects/t_box.hs", {8, -16}, {{"Colour", "grey"}, {"Weight", "3"}});
    Editor* editor = open(addLevelObjects("links", objects));
    ASSERT_NE(editor, nullptr);
    // Checked before the save because the later test that "_autotrack0" is not in the file would
    // prove nothing if the world had never made that record.
    ASSERT_NE(editor->_getObject("_autotrack0"), nullptr) << "the world lays a track under the walker";
    ASSERT_TRUE(editor->saveAndUpload());

    GameKit::LevelObjectsDocument document;
    // The saved file is read back with the game's own reader and looked up by object name, so this
    // test depends on the content and not on the layout, which the format test covers.
    const std::string bytes = readFile(saved("links.xml"));
    ASSERT_TRUE(GameKit::readLevelObjectsFile(bytes.data(), bytes.size(), "links.xml", document));
    std::map<std::string, PropertyList> written;
    for (const auto& element : document.objects)
    {
        written[element.name] = element.properties;
    }
    // Fifteen objects were put in and four of them are never saved, which leaves 11. The generated
    // track is not among the fifteen and must not raise the number.
    EXPECT_EQ(written.size(), 11u);
    for (const char* name : {"PORTAL_DOOR_0", "my_PORTAL_BOTTOM_1", "VEXLEY_FOOD", "shower", "_autotrack0"})
    {
        EXPECT_EQ(written.count(name), 0u) << name << " is not saved";
    }

    // Each row checks one key of one object. Links are expected on one side only: "gen" names its
    // door, while "door" must not name the generator. "ConnectedSpoutProbability0" is not in the
    // level and still comes out as "1", the share of a connection that gives none. Path points are
    // written with eight decimals, unlike the six of a location.
    const struct
    {
        const char* object;
        const char* key;
        const char* value; // null: the key is not written
    } cases[] = {
        // Always written, even as their defaults; other defaults left out.
        {"pour", "Type", "spout"},
        {"pour", "FluidType", "water"},
        {"pour", "NumberParticles", "-1"},
        {"pour", "SpoutType", nullptr},
        {"pour", "ParticlesPerSecond", nullptr},
        {"s2", "FluidType", "lava"},
        {"star", "StarType", "normal"},
        {"VEXLEY_FOOD_2", "Colour", nullptr},
        {"VEXLEY_FOOD_2", "Weight", "3"},
        // Spout connections with their shares, numbered from 0.
        {"drain", "ConnectedSpout0", "pour"},
        {"drain", "ConnectedSpoutProbability0", "1"},
        {"drain", "ConnectedSpout1", "s2"},
        {"drain", "ConnectedSpoutProbability1", "0.25"},
        // The spout writes its generators; the generator its doors.
        {"drain", "ConnectedGenerator0", "gen"},
        {"drain", "ConnectedGenerator1", "gen2"},
        {"gen", "ConnectedDoor0", "door"},
        {"door", "ConnectedGenerator0", nullptr},
        {"gen2", "ConnectedDoor0", nullptr},
        // Switch targets in name order.
        {"lever", "ConnectedObject0", "door"},
        {"lever", "ConnectedObject1", "gen"},
        // A point list stays one value; "PathPos" keys stay keys.
        {"walker", "PathPoints", "0.00000000 0.00000000,2.00000000 1.00000000,4.00000000 0.00000000"},
        {"walker", "PathPos0", nullptr},
        {"stepper", "PathPos0", "1 1"},
        {"stepper", "PathPos1", "3 2"},
        {"stepper", "PathPoints", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " " + c.key);
        // This has to come before the lookup below: indexing the map with a name it lacks would
        // add an empty list, and a row expecting a key to be absent would then pass for an object
        // that was not saved at all.
        ASSERT_EQ(written.count(c.object), 1u);
        const PropertyList& keys = written[c.object];
        if (c.value == nullptr)
        {
            EXPECT_FALSE(keys.keyExists(c.key));
        }
        else
        {
            ASSERT_TRUE(keys.keyExists(c.key));
            EXPECT_EQ(keys[c.key].asString(), c.value);
        }
    }
}

// ---------------------------------------------------------------- round trip

// A level with groups, links, a path, a turned object, level properties and
// a region: saved into the user folder and uploaded under its folders,
// saved again byte for byte, then loaded back from the saved files into the
// same records, whose save is the same bytes again.
TEST_F(EditorFiles, ASavedLevelLoadsBackIntoTheSameRecordsAndSavesTheSameBytes)
{
    // The set holds each kind of data that a save turns into text and a load turns back: an angle
    // of 30 degrees, links through a spout, a generator and a door, a point list, a location with
    // fractions and a value that differs from its default. Something lost or rounded on the way
    // would show as different bytes or a different record.
    const std::string objects =
        object("pour", "/Zorrit/Objects/t_spout.hs", {-8, 16}, {{"Type", "spout"}, {"Angle", "30"}}) +
        object(
            "drain", "/Zorrit/Objects/t_drain.hs", {0, 0},
            {{"Type", "spout"}, {"SpoutType", "drain"}, {"ConnectedSpout0", "pour"}, {"ConnectedGenerator0", "gen"}}) +
        object("gen", "/Zorrit/Objects/t_generator.hs", {8, 0}, {{"Type", "generator"}, {"ConnectedDoor0", "door"}}) +
        object("door", "/Zorrit/Objects/t_door.hs", {8, -10}, {{"Type", "door"}}) +
        object("walker", "/Zorrit/Objects/t_box.hs", {-12, 4}, {{"PathPoints", "0 0,2 1"}}) +
        object("box", "/Zorrit/Objects/t_box.hs", {3.25f, -7.5f}, {{"Weight", "2"}});
    // The groups are listed against record order; they keep the file's order.
    const std::string companion = "<LevelData><Groups><Group><Object name=\"box\"/><Object name=\"pour\"/></Group>"
                                  "<Group><Object name=\"door\"/><Object name=\"gen\"/></Group></Groups></LevelData>";
    const std::string tail = "<Properties><Property name=\"Music\" value=\"calm\"/></Properties>"
                             "<Region tlCell=\"1,2\" brCell=\"5,6\"><Properties/></Region>";
    const std::string level = addLevel("trip", "<Objects>" + objects + tail + "</Objects>", companion);
    // "FolderSize" gives the number of "Folder" keys that follow, counted from 0. The two names
    // become "World1/Cave" in the upload destination, between "Levels" and the file name.
    PropertyList folders;
    folders.setValueForKey("FolderSize", Property(2));
    folders.setValueForKey("Folder0", Property("World1"));
    folders.setValueForKey("Folder1", Property("Cave"));
    Editor* editor = open(level, folders);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->mGroups.size(), 2u);

    ASSERT_TRUE(editor->saveAndUpload());
    const std::string first = readFile(saved("trip.xml"));
    const std::string firstGroups = readFile(saved("trip.editordata"));
    EXPECT_NE(firstGroups.find("<Group>\n      <Object name=\"box\"/>\n      <Object name=\"pour\"/>"),
              std::string::npos)
        << "members in the file's order:\n"
        << firstGroups;
    // The objects file is sent first and the companion second. The messages are read before the
    // second save so that the count of 2 belongs to one save.
    const auto uploads = mMessages->withId(Zorrit::MID_UploadDevFile);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].properties["src"].asString(), saved("trip.xml").string());
    EXPECT_EQ(uploads[0].properties["dest"].asString(), "Content/Zorrit/Levels/World1/Cave/trip.xml");
    EXPECT_EQ(uploads[1].properties["src"].asString(), saved("trip.editordata").string());
    EXPECT_EQ(uploads[1].properties["dest"].asString(), "Content/Zorrit/Levels/World1/Cave/trip.editordata");

    // Saving twice from the same editor shows that a save leaves nothing behind in the records
    // that would change the next one, which a reload could hide.
    ASSERT_TRUE(editor->saveAndUpload());
    EXPECT_EQ(readFile(saved("trip.xml")), first);
    EXPECT_EQ(readFile(saved("trip.editordata")), firstGroups);

    // What the editor holds of each record, to compare with the reloaded one.
    const auto summary = [](Editor* e) {
        // Turns the records and groups into plain strings, in their order. The live objects of two
        // editors have different addresses and the first editor is gone by the time of the
        // comparison, so names and values are compared in place of pointers.
        std::vector<std::string> lines;
        for (const Editor::ObjectData& record : e->mObjectData)
        {
            std::string line = std::string(record.mObject->getName()) + " " + record.mFilename + " @" +
                               GameKit::locationText(record.mObject->getWorldPosition());
            for (const auto& [key, value] : record.mProperties)
            {
                line += " " + key + "=" + value.asString();
            }
            for (const auto& connection : record.mSpoutConnections)
            {
                line += " spout:" + connection.mConnectedName + "/" + std::to_string(connection.mProbability);
            }
            for (const Vector2& point : record.mPath)
            {
                line += " path:" + GameKit::locationText(point);
            }
            lines.push_back(line);
        }
        for (const auto& group : GameKit::groupNames(e->mGroups))
        {
            std::string line = "group";
            for (const std::string& name : group)
            {
                line += " " + name;
            }
            lines.push_back(line);
        }
        return lines;
    };
    // Has to stand after a save and before closeAll(): the save stores "Angle" in the records,
    // which the reloaded ones will hold as well, and afterwards this editor can no longer be read.
    const std::vector<std::string> before = summary(editor);

    closeAll();
    // The saved bytes replace the level's original files under the same name, so the second editor
    // is built from the saved text and not from the text written above.
    addLevel("trip", first, firstGroups);
    Editor* again = open(level, folders);
    ASSERT_NE(again, nullptr);
    // The reloaded file holds the "Angle" the first save stored.
    EXPECT_EQ(summary(again), before);
    // The summary compares names and stored values; this checks that the link was also resolved
    // again to the live generator object in the new world.
    auto* drain = dynamic_cast<Zorrit::Spout*>(again->_getObject("drain")->mObject);
    ASSERT_NE(drain, nullptr);
    ASSERT_EQ(drain->mGenerators.size(), 1u);
    EXPECT_EQ(std::string(drain->mGenerators[0]->getName()), "gen");
    ASSERT_TRUE(again->saveAndUpload());
    EXPECT_EQ(readFile(saved("trip.xml")), first);
    EXPECT_EQ(readFile(saved("trip.editordata")), firstGroups);

    // Groups dissolved: the saved companion goes too, or a reload (which
    // reads the user folder's files first) would bring the groups back.
    again->mGroups.clear();
    ASSERT_TRUE(again->saveAndUpload());
    EXPECT_FALSE(fs::exists(saved("trip.editordata"))) << "the stale companion is removed";
}

// Every shipped level survives the editor: saved, opened again from what was
// saved and saved once more, it gives the same bytes, so no key, link, path
// or object changes or goes missing from one save to the next.
TEST_F(EditorFiles, EveryShippedLevelSavesTheSameBytesAfterAReload)
{
    std::vector<fs::path> maps;
    // Takes the text maps of the real content folder, and of those the ones with an objects file
    // beside them, since a map alone gives nothing to save.
    for (const auto& entry : fs::directory_iterator(std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Levels"))
    {
        if (entry.path().extension() == ".txt" && fs::exists(fs::path(entry.path()).replace_extension(".xml")))
        {
            maps.push_back(entry.path());
        }
    }
    // A directory is listed in no fixed order, so sorting makes the levels run in the same order
    // everywhere.
    std::sort(maps.begin(), maps.end());
    // Without this check a wrong or empty content folder would give no levels, and the loop below
    // would pass without testing anything.
    ASSERT_GT(maps.size(), 20u);
    // Opens a level in a new editor and returns the bytes of its save, or an empty string when it
    // did not open, opened read only or could not be written. It calls saveLevel() with a path at
    // the top of the user folder, so nothing is uploaded. No companion file is passed in, so
    // groups are not part of this check.
    const auto saveOf = [&](const std::string& name, const std::string& map, const std::string& objects) {
        closeAll();
        Editor* editor = open(addLevel(name, objects, "", map));
        const fs::path path = mUser / (name + ".xml");
        bool companion = false;
        const bool saved =
            editor != nullptr && editor->mReadOnly.reason().empty() && editor->saveLevel(path.string(), companion);
        return saved ? readFile(path) : std::string();
    };
    for (const fs::path& map : maps)
    {
        SCOPED_TRACE(map.stem().string());
        const std::string text = readFile(map);
        // The shipped file itself is not compared, since it need not be laid out as the editor
        // writes it. The first save is the reference: it is fed in as the objects file of a second
        // level with the same map, under another name, and that level's save must match it.
        const std::string first =
            saveOf("first_" + map.stem().string(), text, readFile(fs::path(map).replace_extension(".xml")));
        // A failed save gives an empty string, and two failures would otherwise count as equal.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(saveOf("again_" + map.stem().string(), text, first), first);
    }
}

// ---------------------------------------------------------------- refusals

// Nothing is uploaded when a file was not written, and nothing is written or
// uploaded when the level's folders would lead out of the levels folder.
TEST_F(EditorFiles, AFailedOrRefusedSaveSendsNoUpload)
{
    const std::string level = addLevelObjects("plain", object("box", "/Zorrit/Objects/t_box.hs", {0, 0}, {}));
    // Two causes of failure are covered. The first five cases are refused for their folder names,
    // the last has no folders and fails in the writing itself. "World1/../.." is given as a single
    // name, so a check that only compares a whole name with ".." would not catch it.
    const struct
    {
        const char* name;
        std::vector<std::string> folders;
        bool blockUserFolder;
    } cases[] = {
        {"parent folder", {"World1", ".."}, false},
        {"nested path", {"World1/../.."}, false},
        {"absolute folder", {"/etc"}, false},
        {"current folder", {"."}, false},
        {"empty folder", {""}, false},
        {"user folder is a file", {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        closeAll();
        // Clears what the previous case left, because the blocking case needs the name "Zorrit"
        // free to create a plain file there. With a file in that place, the folders for the save
        // can't be created.
        fs::remove_all(mUser / "Zorrit");
        if (c.blockUserFolder)
        {
            std::ofstream(mUser / "Zorrit") << "not a folder";
        }
        PropertyList list;
        list.setValueForKey("FolderSize", Property(static_cast<int>(c.folders.size())));
        for (std::size_t i = 0; i < c.folders.size(); ++i)
        {
            list.setValueForKey("Folder" + std::to_string(i), Property(c.folders[i]));
        }
        Editor* editor = open(level, list);
        ASSERT_NE(editor, nullptr);
        // Drops whatever was sent while the level opened, so that the check below sees the
        // messages of the save alone.
        mMessages->sent.clear();
        EXPECT_FALSE(editor->saveAndUpload());
        EXPECT_TRUE(mMessages->withId(Zorrit::MID_UploadDevFile).empty());
        // In the last case "Zorrit" is a file, so the path leads through something that is not a
        // folder. fs::exists() answers false for that and does not throw.
        EXPECT_FALSE(fs::exists(saved("plain.xml")));
        fs::remove_all(mUser / "Zorrit");
    }
}

// A level that did not load (its image, or an objects file that is there but
// is not one) opens read only with the reason shown: Save and play-test are
// refused with a message, nothing is written or uploaded, and the real file
// stays as it was. A level without an objects file yet is a new level, and
// saves.
TEST_F(EditorFiles, ALevelThatDidNotLoadIsReadOnly)
{
    // The last two rows are the ones to keep apart: a level without an image can't be edited,
    // while one without an objects file is new and can. The first two rows show that an objects
    // file which exists but can't be used is not treated as a new level, since saving would then
    // overwrite it.
    const struct
    {
        const char* what;
        const char* objects; // nullptr: none
        bool image;
        bool readOnly;
    } cases[] = {
        {"an objects file that does not parse", "<Objects><Object name=\"A\">", true, true},
        {"an objects file of another root", "<Other/>", true, true},
        {"no level image", "<Objects/>", false, true},
        {"no objects file yet", nullptr, true, false},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        closeAll();
        fs::remove_all(mUser / "Zorrit");
        // The play-test's file lies at the top of the user folder, outside "Zorrit", so it needs
        // its own removal. One left by an earlier case would make the check on it meaningless.
        fs::remove(mUser / "metaTemp.xml");
        // Each case gets a name of its own, "loaded0", "loaded1" and so on, so the files that an
        // earlier case put into mFiles can't be picked up by a later one.
        const std::string name = "loaded" + std::to_string(index++);
        const std::string objects = "/Zorrit/Levels/" + name + ".xml";
        std::string level = "/Zorrit/Levels/" + name + ".png";
        // addLevel() writes an objects file in any case, even an empty one. That is why the file
        // is put right afterwards: set again for a row that has one, removed for a row that has
        // none. Without the removal the last row would test an empty file and not an absent one.
        if (c.image)
        {
            level = addLevel(name, c.objects != nullptr ? c.objects : "");
        }
        if (c.objects != nullptr)
        {
            mFiles.setFile(objects, c.objects);
        }
        else
        {
            mFiles.removeFile(objects);
        }
        Editor* editor = open(level);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mReadOnly.reason().empty(), !c.readOnly) << editor->mReadOnly.reason();

        mMessages->sent.clear();
        // Both calls run in each case, the play-test last, because the status text checked below
        // has to be the one of the latest refusal. For the level that can be saved, the expected
        // single upload comes from the save; the play-test adds none.
        EXPECT_EQ(editor->saveAndUpload(), !c.readOnly);
        EXPECT_EQ(editor->playTest(), !c.readOnly);
        EXPECT_EQ(fs::exists(saved(name + ".xml")), !c.readOnly);
        EXPECT_EQ(fs::exists(mUser / "metaTemp.xml"), !c.readOnly);
        EXPECT_EQ(mMessages->withId(Zorrit::MID_UploadDevFile).size(), c.readOnly ? 0u : 1u);
        if (c.readOnly)
        {
            const auto* status =
                dynamic_cast<const Widget_Label*>(editor->getWidgetManager()->getWidget(Editor::W_STATUS));
            ASSERT_NE(status, nullptr);
            EXPECT_TRUE(status->mVisible);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the text begins with these words. The reason may stand anywhere in it.
            EXPECT_EQ(status->getText().rfind("Play-test refused", 0), 0u) << status->getText();
            EXPECT_NE(status->getText().find(editor->mReadOnly.reason()), std::string::npos) << status->getText();
        }
    }
}

// An object whose definition file is missing keeps every key the level gave
// it, and is saved with all of them: nothing of it is lost.
TEST_F(EditorFiles, AnObjectWithoutItsDefinitionIsSavedWithEveryKeyItWasReadWith)
{
    // No file is registered for "t_gone.hs", so there are no defaults to compare the keys with and
    // none can be dropped as equal to one. The box beside it is an ordinary object, and the level
    // as a whole must stay open for saving.
    const std::string level = addLevelObjects(
        "lost", object("lost", "/Zorrit/Objects/t_gone.hs", {2, 3}, {{"Type", "spout"}, {"FluidType", "lava"}}) +
                    object("box", "/Zorrit/Objects/t_box.hs", {0, 0}, {}));
    Editor* editor = open(level);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->mReadOnly.reason().empty());
    ASSERT_TRUE(editor->saveAndUpload());
    // The local name hides the fixture's saved() method, so the method has to be called through
    // this.
    const std::string saved = readFile(this->saved("lost.xml"));
    const std::size_t at = saved.find("<Object name=\"lost\">");
    ASSERT_NE(at, std::string::npos) << saved;
    // Cuts out the text of this one object, so a match can't come from the box. Were the closing
    // tag absent, the length would be far too large and substr() would stop at the end of the
    // text.
    const std::string element = saved.substr(at, saved.find("</Object>", at) - at);
    for (const char* property : {"name=\"Filename\" value=\"/Zorrit/Objects/t_gone.hs\"",
                                 "name=\"Type\" value=\"spout\"", "name=\"FluidType\" value=\"lava\""})
    {
        EXPECT_NE(element.find(property), std::string::npos) << property << "\n" << element;
    }
}

// ---------------------------------------------------------------- play-test

// The play-test saves the level as it stands into "metaTemp.xml" and pushes
// the play screen with the editor's keys over the editor.
TEST_F(EditorFiles, PlayTestSavesTheTemporaryFileAndPushesThePlayScreen)
{
    const std::string level = addLevelObjects("wip", object("box", "/Zorrit/Objects/t_box.hs", {0, 0}, {}));
    Editor* editor = open(level);
    ASSERT_NE(editor, nullptr);
    // Something has to be selected first, or the check below that the play-test clears the
    // selection would pass on its own.
    editor->selectAll();
    ASSERT_FALSE(editor->mSelection.empty());
    // Goes through the button's event and not through playTest(), so the link between the widget
    // and the action is tested too. The frame after it brings the pushed screen to the top.
    editor->handleEvent(Editor::W_PLAY_TEST, Widget::WidgetActionRet(), nullptr);
    frame();

    const std::string meta = (mUser / "metaTemp.xml").string();
    EXPECT_TRUE(fs::exists(meta));
    EXPECT_TRUE(editor->mSelection.empty());
    EXPECT_TRUE(editor->mHideWhenCovered);
    auto* play = dynamic_cast<Testing::RecordingScreen*>(top());
    ASSERT_NE(play, nullptr);
    const PropertyList& keys = play->mProperties;
    // The count guards against additional keys, as the checks below look at exactly these seven.
    // "Name" is the level's file name without its extension, in capitals: "wip" becomes "WIP".
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys["Level"].asString(), level);
    EXPECT_EQ(keys["CameraSize"].asVector2(), Vector2(64.0f, 96.0f));
    EXPECT_EQ(keys["CameraPos"].asVector2(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(keys["PackName"].asString(), "");
    EXPECT_EQ(keys["Name"].asString(), "WIP");
    EXPECT_EQ(keys["CameFromEditor"].asInt(), 1);
    EXPECT_EQ(keys["MetaFile"].asString(), meta);
    EXPECT_TRUE(mMessages->withId(Zorrit::MID_UploadDevFile).empty()) << "a play-test uploads nothing";
}

// The play screen for real, over the sibling test database.
class EditorPlayTest : public EditorFiles
{
protected:
    // Set in the constructor because EditorFiles::SetUp() reads the flag when it chooses which
    // screens to record; setting it in the SetUp below would be too late if done after the base
    // call.
    EditorPlayTest() { mPlayForReal = true; }
    void SetUp() override
    {
        EditorFiles::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        resetSiblingState();
        // The test works on a copy, so whatever the game writes while it plays stays out of the
        // fixture database that other tests use. Overwriting is allowed because a file may already
        // exist at the temporary path.
        fs::copy_file(ZORRIT_FIXTURE_DB, mDb.path(), fs::copy_options::overwrite_existing);
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
        ASSERT_TRUE(DatabaseManager::openDatabase(mShared.path(), DatabaseManager::MAIN_GAME_DATABASE_KEY));
        Zorrit::GameSettings::musicOn = false;
    }
    void TearDown() override
    {
        // The screens are closed before the hero's actor is removed and the databases are shut,
        // since a running game may use both. The base TearDown comes last and deletes the folder
        // with the play-test's file.
        Testing::resetScreenManager();
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(Zorrit::World::HERO_ACTOR);
        DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        EditorFiles::TearDown();
    }

    Testing::TempDatabase mDb;
    Testing::TempDatabase mShared{"CREATE TABLE Settings (Name TEXT PRIMARY KEY NOT NULL, Value INTEGER);"
                                  "CREATE TABLE LevelInfo (PackName TEXT, TimesFinished INTEGER, Stars INTEGER);"};
};

// Like object(), but places the object by column and row of the level grid. There is no argument
// for the definition file, so the keys have to include "Filename" themselves.
std::string cellObject(const std::string& name, int column, int row, const Keys& keys)
{
    std::string out = "<Object name=\"" + name + "\"><GridLocation value=\"" + std::to_string(column) + "," +
                      std::to_string(row) + "\"/><Properties>";
    for (const auto& [key, value] : keys)
    {
        out += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return out + "</Properties></Object>";
}

// The level is played from what the editor holds, not from its file: its
// spout is moved over the drain in the editor before the play-test. The win
// shows the fluid score, and back returns to the editor with its records.
TEST_F(EditorPlayTest, APlayTestIsWonAndReturnsToTheEditor)
{
    // A level of 24 by 24 cells: air in the first 22 rows and solid cells in rows 22 and 23, which
    // form the floor. Handing this map to addLevel() replaces its default one.
    std::string map;
    for (int row = 0; row < 24; ++row)
    {
        map += std::string(24, row >= 22 ? '#' : '.') + "\n";
    }
    // The spout starts far from the drain, pouring nothing into it.
    const std::string objects =
        "<Objects>" +
        cellObject("pour", 2, 3,
                   {{"Type", "spout"},
                    {"Filename", "/Zorrit/Objects/spout.hs"},
                    {"FluidType", "water"},
                    {"NumberParticles", "0"},
                    {"ParticlesPerSecond", "10"}}) +
        cellObject("drain", 8, 14,
                   {{"Type", "spout"},
                    {"Filename", "/Zorrit/Objects/basic_drain.hs"},
                    {"NoCutHole", "1"},
                    {"ConnectedGenerator0", "gen"}}) +
        cellObject("gen", 20, 4,
                   {{"Type", "generator"},
                    {"Filename", "/Zorrit/Objects/generator.hs"},
                    {"AllowedFluids", "water"},
                    {"ConnectedDoor0", "PORTAL_DOOR_0"}}) +
        cellObject("portal", 20, 12,
                   {{"Type", "portal"}, {"Filename", "/Zorrit/Objects/portal.hs"}, {"NumberDoors", "1"}}) +
        "</Objects>";
    const std::string level = addLevel("goal", objects, "", map);
    Editor* editor = open(level);
    ASSERT_NE(editor, nullptr);
    Editor::ObjectData* pour = editor->_getObject("pour");
    Editor::ObjectData* drain = editor->_getObject("drain");
    ASSERT_NE(pour, nullptr);
    ASSERT_NE(drain, nullptr);
    // The file says 0 and the editor's record now says -1. A play-test that read the level's own
    // file would pour nothing and never be won, so the win proves that the editor's state was
    // played.
    pour->mProperties.setValueForKey("NumberParticles", Property(-1));
    // Eleven cells is the distance between the spout's row 3 and the drain's row 14, so the spout
    // stays at about its old height and mainly moves sideways until it is above the drain.
    const Vector2 over =
        drain->mObject->getWorldPosition() + Vector2(0.0f, 11.0f * editor->mWorld->mGrid->mCellHeightAbs);
    pour->mObject->setLocalPosition(over);
    // Setting the local position alone is not enough: this brings the object's shape in the world
    // in line with the new place before the level is saved from it.
    pour->mObject->_updateGlobalShape(true);
    const std::size_t records = editor->mObjectData.size();

    ASSERT_TRUE(editor->playTest());
    frame();
    auto* play = dynamic_cast<Zorrit::Screen_Game*>(top());
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->mCameFromEditor);
    bool won = false;
    // Gives the fluid at most 1200 frames to reach the drain and open the way, and stops at the
    // frame of the win. The limit turns a level that can't be won into a failed test and not an
    // endless one.
    for (int i = 0; i < 20 * 60 && !won; ++i)
    {
        frame();
        won = play->mWon;
    }
    ASSERT_TRUE(won);
    ASSERT_EQ(play->mWorld->mMetaFilePath, (mUser / "metaTemp.xml").string());
    // The results follow the win with a delay, so up to 240 more frames are allowed, and a further
    // second after that before the title is read.
    for (int i = 0; i < 4 * 60 && !play->mResultsPushed; ++i)
    {
        frame();
    }
    run(1.0f);
    auto* title = dynamic_cast<Widget_Label*>(play->getWidgetManager()->getWidget(Zorrit::Screen_Game::HUD_TITLE));
    ASSERT_NE(title, nullptr);
    // The title shows the goal of 20 plus whatever flowed in beyond it, so an overflow of 5 would
    // read "LEVEL WON! (25/20)". The overflow is taken from the game because the amount is not
    // fixed in advance.
    const int overflow = play->mWorld->mGameState->getGoalOverflow();
    EXPECT_EQ(title->getText(), "LEVEL WON! (" + std::to_string(overflow + 20) + "/20)");

    play->backKeyPressed();
    frame();
    frame();
    // The same editor object must come back, not a newly loaded one. It stayed below the game the
    // whole time, which is why the pointer is still valid and the moved spout, never saved to the
    // level's own file, is still at its new place.
    ASSERT_EQ(top(), editor);
    EXPECT_TRUE(editor->mOnTop);
    EXPECT_EQ(editor->mObjectData.size(), records);
    EXPECT_EQ(editor->_getObject("pour")->mObject->getWorldPosition(), over);
}

} // namespace
} // namespace ZorritTest
