// The sibling level editor's object palette (511) and object-file editor
// (510) on a real GL context, over the level editor (508) with a small
// text-map level; object files served from memory, the shipped layouts.

#include "ZorritScreenFixture.h"
#include "ZorritTextMap.h"

#include "Interactive/InteractiveObject.h"
#include "Interactive/Pipe.h"
#include "Interactive/PuffkinVacuum.h"
#include "Progress/GameSettings.h"
#include "Screens/Screen_Editor.h"
#include "Screens/Screen_EditorObjectEditor.h"
#include "Screens/Screen_EditorObjectSelect.h"
#include "Screens/ZorritPlatformMessages.h"
#include "World/World.h"

#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/Sprite.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Utilities/StringHelper.h"
#include "support/engine/LeftGLState.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/ShippedObjects.h"
#include "support/host/PngWriter.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ZorritTest
{
namespace
{

using Zorrit::Screen_Editor;
using Zorrit::Screen_EditorObjectSelect;
using Palette = Screen_EditorObjectSelect;
using Zorrit::Screen_EditorObjectEditor;
using Points = Screen_EditorObjectEditor;

// A box object file from `min` to `max` with these defaults.
std::string boxFile(Vector2 min, Vector2 max, const std::string& defaults = "")
{
    auto point = [](float x, float y) {
        return "<Point pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return "<?xml version=\"1.0\"?><InteractiveObject><Shapes><Shape>" + point(min.x, min.y) + point(min.x, max.y) +
           point(max.x, max.y) + point(max.x, min.y) + "</Shape></Shapes><DefaultProperties>" + defaults +
           "</DefaultProperties></InteractiveObject>";
}

std::string property(const std::string& name, const std::string& value)
{
    return "<Property name=\"" + name + "\" value=\"" + value + "\"/>";
}

class EditorObjects : public ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Zorrit::GameSettings::ContentBasePath = "";
        GraphicsGL::setViewport(0, 0, 320, 480);
        // An empty level of 40 x 60 cells with one box on it.
        std::string map;
        for (int row = 0; row < 60; ++row)
        {
            map += std::string(40, '.') + "\n";
        }
        Zorrit::LevelTextMap::Image image;
        std::string error;
        EXPECT_TRUE(Zorrit::LevelTextMap::parse(map, image, error)) << error;
        mFiles.setFile("/Zorrit/Levels/objects.png", Testing::encodePNG(image.rgba, image.width, image.height));
        mFiles.setFile("/Zorrit/Levels/objects.xml",
                       "<Objects><Object name=\"A\"><AbsoluteLocation value=\"0 0\"/><Properties>" +
                           property("Filename", "/Zorrit/Objects/p_a.hs") + "</Properties></Object></Objects>");
        for (const char* name : {"p_a", "p_b", "p_c", "p_d", "p_z"})
        {
            mFiles.setFile(std::string("/Zorrit/Objects/") + name + ".hs", boxFile({-5, -5}, {5, 5}));
        }
        mFiles.setFile("/Zorrit/Objects/p_hidden.hs",
                       boxFile({-5, -5}, {5, 5}, property("IgnoreInEditorObjectSelect", "1")));
        mFiles.setFile("/Zorrit/Objects/p_two.hs",
                       boxFile({-5, -5}, {5, 5}, property("IgnoreInEditorObjectSelect", "2")));
        mFiles.setFile("/Zorrit/Objects/p_wide.hs", boxFile({0, 0}, {57, 2}));
        mFiles.setFile("/Zorrit/Objects/p_pipe.hs", boxFile({-1, -1}, {1, 1}, property("Type", "pipe")));
        mFiles.setFile("/Zorrit/Objects/three.hs", kThreeShapes);
        mUserStore = std::filesystem::temp_directory_path() /
                     ("zorrit-editor-objects-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mUserStore);
        std::filesystem::create_directories(mUserStore);
        mSavedUserStore = Zorrit::GameSettings::UserStoreBasePath;
        Zorrit::GameSettings::UserStoreBasePath = mUserStore.string();
    }
    void TearDown() override
    {
        Zorrit::GameSettings::UserStoreBasePath = mSavedUserStore;
        std::filesystem::remove_all(mUserStore);
        Testing::resetScreenManager();
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        ZorritScreens::TearDown();
    }

    Screen_Editor* openEditor()
    {
        PropertyList list;
        list.setValueForKey("Level", Property(std::string("/Zorrit/Levels/objects.png")));
        push(Zorrit::SID_Editor, list);
        frame();
        auto* editor = dynamic_cast<Screen_Editor*>(top());
        EXPECT_TRUE(editor != nullptr && editor->mLoaded);
        return editor;
    }

    // The editor with the palette over it, its listing request answered by
    // these entries.
    Palette* openPalette(Screen_Editor* editor, const std::vector<std::string>& entries)
    {
        editor->_openPalette();
        frame();
        auto* palette = dynamic_cast<Palette*>(top());
        EXPECT_NE(palette, nullptr);
        const std::vector<SentMessage> requests = mMessages->withId(Zorrit::MID_ListDevFiles);
        EXPECT_EQ(requests.size(), 1u);
        if (palette == nullptr || requests.empty())
        {
            return palette;
        }
        EXPECT_EQ(requests.back().properties["extension"].asString(), "hs");
        EXPECT_EQ(requests.back().properties["dir"].asString(), "/Content/Zorrit/Objects");
        list(entries, GameKit::RequestTokens::tokenOf(requests.back().properties));
        return palette;
    }

    // A 504 listing; `token` 0 sends none.
    static void list(const std::vector<std::string>& entries, int token = 0)
    {
        Message reply(Zorrit::PLATFORM_MESSAGE_CATEGORY, Zorrit::MID_DevFileList);
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            reply.mProperties.setValueForKey(std::to_string(i), Property(entries[i]));
        }
        reply.mProperties.setValueForKey("count", Property(int(entries.size())));
        if (token != 0)
        {
            reply.mProperties.setValueForKey(GameKit::RequestTokens::KEY, Property(token));
        }
        BroadcastManager::getInstancePtr()->messageTx(reply);
    }

    static Vector2 screenOf(const Palette* palette, Vector2 world)
    {
        return Vector2((world.x - palette->mCameraPos.x + palette->mCameraSize.x / 2) / palette->mCameraSize.x * 320,
                       (palette->mCameraPos.y + palette->mCameraSize.y / 2 - world.y) / palette->mCameraSize.y * 480);
    }

    void drawFrame()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ScreenManager::draw(DM_All);
    }

    // The object editor pushed with these launch keys.
    Points* openPoints(const PropertyList& properties)
    {
        push(Zorrit::SID_EditorObjectEditor, properties);
        frame();
        auto* points = dynamic_cast<Points*>(top());
        EXPECT_NE(points, nullptr);
        return points;
    }
    Points* openObjectFile(const std::string& file)
    {
        PropertyList properties;
        properties.setValueForKey("Object", Property(file));
        return openPoints(properties);
    }
    // A tap or a one-finger move on the canvas (screen points).
    static void tapAt(Points* points, Vector2 at)
    {
        GameKit::CanvasGesture g;
        g.mKind = Widget_Canvas::CE_TAP;
        g.mCurrent = g.mPrevious = at;
        points->_handleCanvasEvent(g);
    }
    static void drag(Points* points, Vector2 from, Vector2 to)
    {
        GameKit::CanvasGesture g;
        g.mKind = Widget_Canvas::CE_DRAG;
        g.mHeld = true;
        g.mPrevious = from;
        g.mCurrent = to;
        points->_handleCanvasEvent(g);
    }
    static Vector2 screenOf(const Points* points, Vector2 world)
    {
        return Vector2((world.x - points->mCameraPos.x + points->mCameraSize.x / 2) / points->mCameraSize.x * 320,
                       (points->mCameraPos.y + points->mCameraSize.y / 2 - world.y) / points->mCameraSize.y * 480);
    }
    static bool enabled(Points* points, int id)
    {
        const Widget* w = points->getWidgetManager()->getWidget(id);
        return w != nullptr && w->mEnabled;
    }
    static std::string fileText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static constexpr const char* kThreeShapes =
        "<?xml version=\"1.0\"?>\n<InteractiveObject><Shapes>"
        "<Shape><Point pos=\"-1 -1\"/><Point pos=\"-1 1\"/><Point pos=\"1 1\"/><Point pos=\"1 -1\"/></Shape>"
        "<Shape><Point pos=\"0 2\"/><Point pos=\"2 -2\"/><Point pos=\"-2 -2\"/></Shape>"
        "<Shape><Point pos=\"3 3\"/><Point pos=\"4 3\"/><Point pos=\"4 4\"/></Shape></Shapes>"
        "<Sprites><Sprite shimmer=\"0.5\" filename=\"/Zorrit/Sprites/balloon.sprite\" pos=\"0 0\"><Glow/></Sprite>"
        "</Sprites><Comment text=\"dropped\"/>"
        "<DefaultProperties><Property name=\"Type\" value=\"plain\"/>"
        "<Property name=\"IgnoreVacuum\" value=\"1\"/></DefaultProperties></InteractiveObject>\n";

    Testing::MemoryFileHandler mFiles{5};
    std::filesystem::path mUserStore;
    std::string mSavedUserStore;
};

// ---------------------------------------------------------------- palette

// 10-unit boxes in a 64-unit view: four to a row from x = -28, the fifth on
// a new row; a file marked 1 leaves no gap, one marked 2 shows; only the file
// name of an entry counts.
TEST_F(EditorObjects, ThePaletteLaysTheListedFilesOutInRows)
{
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Palette* palette = openPalette(editor, {"sub/dir/p_a.hs", "p_b.hs", "p_hidden.hs",
                                            "/Content/Zorrit/Objects/p_two.hs", "p_c.hs", "p_d.hs", "..", "p_gone.hs"});
    ASSERT_NE(palette, nullptr);
    EXPECT_FLOAT_EQ(palette->mCameraSize.x, 64.0f);
    EXPECT_FLOAT_EQ(palette->mCameraSize.y, 96.0f);
    std::map<std::string, Vector2> corners; // left, top
    for (const auto& [path, preview] : palette->mPreviews)
    {
        corners[path] = Vector2(preview->mAABB.mMin.x, preview->mAABB.mMax.y);
    }
    const std::map<std::string, Vector2> expected = {
        {"/Zorrit/Objects/p_a.hs", {-28, 40}},   {"/Zorrit/Objects/p_b.hs", {-14, 40}},
        {"/Zorrit/Objects/p_two.hs", {0, 40}},   {"/Zorrit/Objects/p_c.hs", {14, 40}},
        {"/Zorrit/Objects/p_d.hs", {-28, 22}},   // 4 below the row's bottom (30), then 4 more
        {"/Zorrit/Objects/p_gone.hs", {-24, 0}}, // missing: an empty box, a 4-unit step
    };
    ASSERT_EQ(corners.size(), expected.size());
    for (const auto& [path, corner] : expected)
    {
        ASSERT_EQ(corners.count(path), 1u) << path;
        if (path != "/Zorrit/Objects/p_gone.hs")
        {
            EXPECT_NEAR(corners[path].x, corner.x, 1e-4f) << path;
            EXPECT_NEAR(corners[path].y, corner.y, 1e-4f) << path;
        }
    }
    drawFrame(); // the previews in view, their boxes and the back button

    // Back closes the palette once, the editor is on top again.
    palette->backKeyPressed();
    palette->backKeyPressed();
    frame();
    EXPECT_EQ(top(), editor);
}

// The objects with a picture of their own show the shipped picture over
// their outlines, spanning its units whatever the picture's size: the star
// tinted blue, the two tubes light in the middle between darker walls.
// Without the file a preview would show its outline on the dark backdrop, or
// a plain quad.
TEST_F(EditorObjects, ThePreviewsWithAPictureOfTheirOwnShowIt)
{
    struct Case
    {
        const char* entry;
        Vector2 span;
        bool tinted;
    };
    const Case cases[] = {
        {"star_platinum.hs", {6, 6}, true},
        {"tube_new.hs", {8, 8}, false},
        {"puffkin_vacuum_tube.hs", {8, 8}, false},
    };
    std::vector<std::string> entries;
    for (const Case& c : cases)
    {
        // Boxes as wide as the widest picture, so no picture reaches into
        // another's box.
        mFiles.setFile(std::string("/Zorrit/Objects/") + c.entry, boxFile({-4, -4}, {4, 4}));
        entries.push_back(c.entry);
    }
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Palette* palette = openPalette(editor, entries);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->mPreviews.size(), std::size(cases));
    drawFrame();
    const Testing::PixelImage image = readSurface();
    auto pixel = [&](Vector2 world) {
        const Vector2 at = screenOf(palette, world);
        return image.atFromTop(int(at.x), int(at.y));
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const Zorrit::InteractiveObject* preview = palette->mPreviews[std::string("/Zorrit/Objects/") + c.entry];
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->mForegroundSprites.size(), 1u);
        const Sprite* sprite = preview->mForegroundSprites[0].mSprite;
        ASSERT_NE(sprite, nullptr);
        const Vector2 world = sprite->getCurrentSize() * sprite->getWorldScale();
        EXPECT_NEAR(std::fabs(world.x), c.span.x, 1e-3f);
        EXPECT_NEAR(std::fabs(world.y), c.span.y, 1e-3f);

        const Vector2 centre = (preview->mAABB.mMin + preview->mAABB.mMax) * 0.5f;
        const Testing::Rgba middle = pixel(centre);
        if (c.tinted)
        {
            EXPECT_GT(middle.b, 200) << middle;
            EXPECT_LT(middle.r, 40) << middle;
            EXPECT_LT(middle.g, 40) << middle;
            continue;
        }
        EXPECT_GT(std::min({middle.r, middle.g, middle.b}), 150) << middle;
        // The wall: the picture's outer eighth, 3.6 of the 4 units out.
        const Testing::Rgba wall = pixel(centre - Vector2(3.6f, 0.0f));
        EXPECT_GT(middle.r + middle.g + middle.b, wall.r + wall.g + wall.b + 150) << middle << " " << wall;
    }
}

// The palette's own previews of the shipped objects load their object files
// (a missing file leaves an empty box with no shape), and the editor adds
// each file as the kind its "Type" names: the balloon a water balloon, the
// platinum star a seed, the tube a smooth pipe and the vacuum tube a tube
// whose trigger is one of its shapes.
TEST_F(EditorObjects, ThePalettesOwnPreviewsLoadTheShippedObjectsAndAddThemAsTheirKinds)
{
    struct Case
    {
        const char* entry;
        int type;
    };
    const Case cases[] = {
        {"balloon.hs", Zorrit::IOT_WATER_BALLOON}, {"star_platinum.hs", Zorrit::IOT_STAR_SEED},
        {"tube_new.hs", Zorrit::IOT_PIPE},         {"puffkin_vacuum_tube.hs", Zorrit::IOT_PUFFKIN_VACUUM},
        {"spout.hs", Zorrit::IOT_SPOUT},           {"generator.hs", Zorrit::IOT_GENERATOR},
        {"vacuum_fan.hs", Zorrit::IOT_FAN},
    };
    std::vector<std::string> entries;
    for (const Case& c : cases)
    {
        entries.push_back(c.entry);
    }
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Palette* palette = openPalette(editor, entries);
    ASSERT_NE(palette, nullptr);
    frame();
    ASSERT_EQ(palette->mPreviews.size(), std::size(cases));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const Zorrit::InteractiveObject* preview = palette->mPreviews[std::string("/Zorrit/Objects/") + c.entry];
        ASSERT_NE(preview, nullptr);
        ASSERT_FALSE(preview->mShapes.empty()) << "the object file did not load";
        EXPECT_GE(preview->mShapes[0].size(), 3u);
    }
    drawFrame();
    palette->backKeyPressed();
    frame();
    ASSERT_EQ(top(), editor);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const std::size_t records = editor->mObjectData.size();
        editor->addObject(std::string("/Zorrit/Objects/") + c.entry);
        frame();
        ASSERT_EQ(editor->mObjectData.size(), records + 1);
        const Zorrit::InteractiveObject* added = editor->mObjectData.back().mObject;
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->mType, c.type);
        ASSERT_FALSE(added->mShapes.empty());
        if (const auto* pipe = dynamic_cast<const Zorrit::Pipe*>(added))
        {
            EXPECT_EQ(pipe->mPipeType, Zorrit::Pipe::PIPE_SMOOTH);
        }
        if (const auto* tube = dynamic_cast<const Zorrit::PuffkinVacuum*>(added))
        {
            ASSERT_GE(tube->mTriggerShapeIndex, 0);
            EXPECT_LT(std::size_t(tube->mTriggerShapeIndex), tube->mShapes.size());
        }
    }
}

// Every object file the shipped levels use names, in its defaults, the kind
// the levels give it: a pick from the palette is placed, saved and played as
// the shipped levels' objects are.
TEST(EditorShippedObjects, EveryObjectFileNamesTheKindTheShippedLevelsGiveIt)
{
    const std::string content = KESTOVAR_CONTENT_DIR;
    const auto levels = Testing::levelObjectTypes(content + "/Zorrit/Levels");
    ASSERT_GT(levels.size(), 10u);
    for (const auto& [file, types] : levels)
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(content + file));
        ASSERT_EQ(types.size(), 1u) << "the levels give the file one kind";
        EXPECT_EQ(StringHelper::toLower(Testing::objectFileDefault(content + file, "Type")), *types.begin());
    }
}

// A tap in an overlap picks the path that sorts first; the level editor adds
// an object of that file and the palette closes. A tap on nothing leaves it
// open.
TEST_F(EditorObjects, ATapGivesThePathThatSortsFirstToTheEditor)
{
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    const std::size_t records = editor->mObjectData.size();
    Palette* palette = openPalette(editor, {"p_z.hs", "p_wide.hs"});
    ASSERT_NE(palette, nullptr);
    // A second listing lays out again from the top left, over the first:
    // p_b now covers p_z, and p_wide, listed again, replaces its preview.
    list({"p_b.hs", "p_wide.hs"});
    ASSERT_EQ(palette->mPreviews.size(), 3u);
    const AABB& wide = palette->mPreviews["/Zorrit/Objects/p_wide.hs"]->mAABB;
    EXPECT_NEAR(wide.mMin.x, -28.0f, 1e-4f) << "its own row";
    EXPECT_NEAR(wide.mMin.y, 20.0f, 1e-4f);

    palette->_pick(screenOf(palette, Vector2(30, -40)));
    frame();
    EXPECT_EQ(top(), palette) << "a tap on nothing";
    EXPECT_EQ(editor->mObjectData.size(), records);

    palette->_pick(screenOf(palette, Vector2(-23, 35)));
    frame();
    EXPECT_EQ(top(), editor);
    ASSERT_EQ(editor->mObjectData.size(), records + 1);
    EXPECT_EQ(editor->mObjectData.back().mFilename, "/Zorrit/Objects/p_b.hs");
}

// A flick moves the view by the same step each update, decaying by 0.95;
// a touch stops it.
TEST_F(EditorObjects, AFlickDecaysAndATouchStopsIt)
{
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Palette* palette = openPalette(editor, {"p_a.hs"});
    ASSERT_NE(palette, nullptr);
    ScreenManager::touchDown(0, Vector2(160, 200) / ScreenCoord::sScreenSize);
    frame();
    float y = palette->mCameraPos.y;
    ScreenManager::touchMoved(0, Vector2(160, 248) / ScreenCoord::sScreenSize,
                              Vector2(160, 200) / ScreenCoord::sScreenSize);
    // 48 points down on a 480-point screen: a tenth of the 96-unit view a
    // step, the first in the update that reports the move.
    float step = 9.6f;
    for (int i = 0; i < 4; ++i)
    {
        frame();
        if (i == 0)
        {
            ScreenManager::touchUp(0, Vector2(160, 248) / ScreenCoord::sScreenSize);
        }
        EXPECT_NEAR(palette->mCameraPos.y - y, step, 1e-4f) << "update " << i;
        y = palette->mCameraPos.y;
        step *= 0.95f;
    }
    ScreenManager::touchDown(1, Vector2(100, 100) / ScreenCoord::sScreenSize);
    EXPECT_EQ(palette->mScrollVelocity, Vector2(0, 0));
    frame();
    EXPECT_EQ(palette->mCameraPos.y, y);
    EXPECT_EQ(palette->mCameraPos.x, 0.0f);
}

// A new pipe picked from the palette has its course drawn at once: the
// object editor replaces the palette in path mode over the level.
TEST_F(EditorObjects, ANewPipeOpensItsCourseInPlaceOfThePalette)
{
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Palette* palette = openPalette(editor, {"p_pipe.hs"});
    ASSERT_NE(palette, nullptr);
    const AABB box = palette->mPreviews["/Zorrit/Objects/p_pipe.hs"]->mAABB;
    palette->_pick(screenOf(palette, (box.mMin + box.mMax) * 0.5f));
    frame();
    auto* points = dynamic_cast<Points*>(top());
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->mPathMode);
    ASSERT_NE(points->mObject, nullptr);
    EXPECT_EQ(points->mObject, editor->mObjectData.back().mObject);
    ASSERT_EQ(points->mPathPoints.size(), 2u);
    EXPECT_EQ(points->mPathPoints[0], editor->mCameraPos - Vector2(1.5f, 0.0f));
    EXPECT_FALSE(editor->mHideWhenCovered);
    EXPECT_EQ(ScreenManager::getScreenWithName(Zorrit::SID_EditorObjectSelect), nullptr);

    // The level follows the object editor's view.
    points->mCameraPos = Vector2(3, 4);
    frame();
    EXPECT_EQ(editor->mCameraPos, Vector2(3, 4));
}

// ---------------------------------------------------------------- object editor

// A file of three shapes: shape 0 is edited, the others drawn grey; the view
// is 12 units wide; the save writes the shapes in order, the sprites as read
// and the defaults in byte-wise key order, and asks for the upload.
TEST_F(EditorObjects, AnObjectFileOpensAndIsSavedBack)
{
    Points* points = openObjectFile("/Zorrit/Objects/three.hs");
    ASSERT_NE(points, nullptr);
    ASSERT_NE(points->mObject, nullptr);
    EXPECT_EQ(points->mSelectedShape, 0);
    ASSERT_NE(points->points(), nullptr);
    EXPECT_EQ(points->points()->size(), 4u);
    EXPECT_EQ(points->mCameraPos, Vector2(0, 0));
    EXPECT_FLOAT_EQ(points->mCameraSize.x, 12.0f);
    EXPECT_FLOAT_EQ(points->mCameraSize.y, 18.0f);
    drawFrame();
    // 320 / 12 points a unit, centred on (160, 240): shape 0's right edge
    // red, shape 2's lower edge grey and wider; the backdrop stays behind.
    const Testing::PixelImage image = readSurface();
    const Testing::Rgba selected = image.atFromTop(186, 240);
    const Testing::Rgba other = image.atFromTop(253, 160);
    EXPECT_GT(selected.r, 150) << selected;
    EXPECT_LT(selected.g, 60) << selected;
    EXPECT_GT(other.r, 80) << other;
    EXPECT_EQ(other.r, other.g) << other;
    EXPECT_EQ(other.g, other.b) << other;
    EXPECT_EQ(image.atFromTop(253, 156), image.atFromTop(253, 130)) << "0.1 units is under 3 points";

    points->mObject->mShapes[1][0] = Vector2(0, 2.5f);
    points->handleEvent(Points::W_SAVE, Widget::WidgetActionRet(), nullptr);
    const std::filesystem::path saved = mUserStore / "Zorrit/Objects/three.hs";
    const std::string expected = R"(<?xml version="1.0"?>
<InteractiveObject>
  <Shapes>
    <Shape>
      <Point pos="-1.000000 -1.000000"/>
      <Point pos="-1.000000 1.000000"/>
      <Point pos="1.000000 1.000000"/>
      <Point pos="1.000000 -1.000000"/>
    </Shape>
    <Shape>
      <Point pos="0.000000 2.500000"/>
      <Point pos="2.000000 -2.000000"/>
      <Point pos="-2.000000 -2.000000"/>
    </Shape>
    <Shape>
      <Point pos="3.000000 3.000000"/>
      <Point pos="4.000000 3.000000"/>
      <Point pos="4.000000 4.000000"/>
    </Shape>
  </Shapes>
  <Sprites>
    <Sprite shimmer="0.5" filename="/Zorrit/Sprites/balloon.sprite" pos="0 0"/>
  </Sprites>
  <DefaultProperties>
    <Property name="IgnoreVacuum" value="1"/>
    <Property name="Type" value="plain"/>
  </DefaultProperties>
</InteractiveObject>
)";
    EXPECT_EQ(fileText(saved), expected);
    const std::vector<SentMessage> uploads = mMessages->withId(Zorrit::MID_UploadDevFile);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].properties["src"].asString(), saved.string());
    EXPECT_EQ(uploads[0].properties["dest"].asString(), "Content/Zorrit/Objects/three.hs");

    // A write that fails asks for no upload.
    Zorrit::GameSettings::UserStoreBasePath = (mUserStore / "Zorrit/Objects/three.hs").string();
    EXPECT_FALSE(points->_saveAndUpload());
    EXPECT_EQ(mMessages->withId(Zorrit::MID_UploadDevFile).size(), 1u);
}

TEST_F(EditorObjects, OnlyObjectFilesInsideTheObjectsFolderAreWritten)
{
    const struct
    {
        const char* path;
        bool editable;
    } cases[] = {
        {"/Zorrit/Objects/three.hs", true},          {"/Zorrit/Objects/sub/three.hs", true},
        {"/Zorrit/Objects/../Data/three.hs", false}, {"/Zorrit/Objects/./three.hs", false},
        {"/Zorrit/Objects//three.hs", false},        {"/Zorrit/Objects/three.hsx", false},
        {"/Zorrit/Objects/three.HS", false},         {"/Zorrit/Objects/three.hs.bak", false},
        {"/Zorrit/Levels/three.hs", false},          {"Zorrit/Objects/three.hs", false},
        {"/Zorrit/Objects/a\\b.hs", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Zorrit::editableObjectFile(c.path), c.editable) << c.path;
    }
}

// Taps select within 50 screen points (12 units on 320 points: 26.7 a
// unit) and deselect a selected point; one finger snaps moved points to 0.1
// in object mode; with nothing selected it pans and two fingers zoom.
TEST_F(EditorObjects, TapsSelectAndOneFingerMovesOrPans)
{
    Points* points = openObjectFile("/Zorrit/Objects/three.hs");
    ASSERT_NE(points, nullptr);
    const Vector2 corner = screenOf(points, Vector2(1, 1)); // point 2
    tapAt(points, corner + Vector2(50, 0));
    EXPECT_TRUE(points->mSelectedPoints.empty()) << "50 points away";
    tapAt(points, corner + Vector2(49, 0));
    EXPECT_EQ(points->mSelectedPoints, std::set<int>{2});
    EXPECT_TRUE(enabled(points, Points::W_ADD_POINT));
    EXPECT_TRUE(enabled(points, Points::W_DELETE_POINTS));
    tapAt(points, corner);
    EXPECT_TRUE(points->mSelectedPoints.empty()) << "a tap on a selected point";
    EXPECT_FALSE(enabled(points, Points::W_ADD_POINT));

    // (1, 1) dragged by (-0.74, -1.34) lands on (0.26, -0.34), snapped (0.3, -0.3).
    tapAt(points, corner);
    points->handleEvent(Points::W_SNAP, Widget::WidgetActionRet(), nullptr);
    const float unit = 320.0f / 12.0f;
    drag(points, corner, corner + Vector2(1, 0)); // the first move only starts
    EXPECT_EQ(points->points()->at(2), Vector2(1, 1));
    drag(points, corner, corner + Vector2(-0.74f * unit, 1.34f * unit));
    EXPECT_NEAR(points->points()->at(2).x, 0.3f, 1e-5f);
    EXPECT_NEAR(points->points()->at(2).y, -0.3f, 1e-5f);
    drawFrame(); // with the cross-hair of the gesture

    // Nothing selected: the view follows the finger; two fingers zoom about
    // the view's centre.
    points->mSelectedPoints.clear();
    drag(points, Vector2(100, 100), Vector2(100 + unit, 100));
    EXPECT_NEAR(points->mCameraPos.x, -1.0f, 1e-4f);
    GameKit::CanvasGesture pinch;
    pinch.mKind = Widget_Canvas::CE_PINCH;
    pinch.mPrevious = pinch.mCurrent = Vector2(100, 200);
    pinch.mSecondPrevious = Vector2(132, 200);
    pinch.mSecondCurrent = Vector2(164, 200);
    points->_handleCanvasEvent(pinch);
    EXPECT_NEAR(points->mCameraSize.x, 12.0f - 12.0f * 32.0f / 320.0f, 1e-4f);
    EXPECT_NEAR(points->mCameraSize.y, points->mCameraSize.x * 1.5f, 1e-4f);
    EXPECT_NEAR(points->mCameraPos.x, -1.0f, 1e-4f);
}

// Two fingers turn the selected points about their centre in 5-degree steps
// with snap on, or, under the rotation lock, scale them about the origin.
TEST_F(EditorObjects, TwoFingersTurnOrScaleTheSelectedPoints)
{
    Points* points = openObjectFile("/Zorrit/Objects/three.hs");
    ASSERT_NE(points, nullptr);
    const auto pinch = [&](Vector2 second, Vector2 secondBefore) {
        GameKit::CanvasGesture g;
        g.mKind = Widget_Canvas::CE_PINCH;
        g.mHeld = true;
        g.mPrevious = g.mCurrent = Vector2(100, 200);
        g.mSecondPrevious = secondBefore;
        g.mSecondCurrent = second;
        points->_handleCanvasEvent(g);
    };
    const float degree = 0.017453292f;
    *points->points() = {{1, 0}, {3, 0}, {-1, -1}};
    points->mSelectedPoints = {0, 1};
    points->handleEvent(Points::W_SNAP, Widget::WidgetActionRet(), nullptr);
    pinch(Vector2(200, 200), Vector2(200, 200)); // starts the turn
    EXPECT_EQ(points->points()->at(1), Vector2(3, 0));
    // The second finger goes 7 degrees clockwise on the screen: the points
    // turn 5 degrees the same way about (2, 0).
    pinch(Vector2(100 + 100 * std::cos(7 * degree), 200 + 100 * std::sin(7 * degree)), Vector2(200, 200));
    const Vector2 arm = points->points()->at(1) - Vector2(2, 0);
    EXPECT_NEAR(std::atan2(arm.y, arm.x), -5 * degree, 1e-4f);
    EXPECT_NEAR(points->mRotation, -7 * degree, 1e-4f) << "the sum goes on unrounded";
    EXPECT_EQ(points->points()->at(2), Vector2(-1, -1)) << "not selected";

    // A tap ends the gesture; under the rotation lock spreading the fingers
    // by a tenth of the screen adds 12 x 0.1 x 0.1 to the scale each event.
    points->handleEvent(Points::W_SNAP, Widget::WidgetActionRet(), nullptr);
    points->handleEvent(Points::W_ROTATION_LOCK, Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(points->mRotationLock);
    tapAt(points, Vector2(300, 20));
    *points->points() = {{1, 0}, {3, 0}, {-1, -1}};
    pinch(Vector2(200, 200), Vector2(200, 200));
    for (int i = 0; i < 8; ++i)
    {
        pinch(Vector2(232 + 32 * float(i), 200), Vector2(200 + 32 * float(i), 200));
    }
    EXPECT_NEAR(points->mScale, 1.0f + 8 * 0.12f, 1e-4f);
    EXPECT_NEAR(points->points()->at(0).x, points->mScale, 1e-4f) << "about the origin";
    EXPECT_NEAR(points->points()->at(1).x, 3 * points->mScale, 1e-4f);
    EXPECT_EQ(points->points()->at(0).y, 0.0f);
}

// The point buttons follow the selection; the last point and the last shape
// are never deleted.
TEST_F(EditorObjects, ThePointButtonsAndTheLastPointOrShape)
{
    Points* points = openObjectFile("/Zorrit/Objects/three.hs");
    ASSERT_NE(points, nullptr);
    EXPECT_FALSE(enabled(points, Points::W_ADD_POINT));
    EXPECT_FALSE(enabled(points, Points::W_DELETE_POINTS));
    const struct
    {
        std::vector<Vector2> list;
        std::set<int> selected;
        bool curve;
        bool add;
        bool remove;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1}, false, true, true},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1, 2}, false, false, true},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 1, 2, 3}, false, false, false},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}, false, false, false},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {3}, true, true, true},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0}, true, true, true},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1}, true, false, true},
    };
    for (const auto& c : cases)
    {
        *points->points() = c.list;
        points->mPathIsCurve = c.curve;
        points->mSelectedPoints = c.selected;
        points->_selectionUpdated();
        EXPECT_EQ(enabled(points, Points::W_ADD_POINT), c.add) << c.selected.size() << " curve " << c.curve;
        EXPECT_EQ(enabled(points, Points::W_DELETE_POINTS), c.remove) << c.selected.size() << " curve " << c.curve;
    }
    points->mPathIsCurve = false;

    // All selected: nothing goes. One point left: it stays.
    points->mSelectedPoints = {0, 1, 2, 3};
    points->_deletePoints();
    EXPECT_EQ(points->points()->size(), 4u);
    *points->points() = {Vector2(1, 1)};
    points->mSelectedPoints = {0};
    points->_deletePoints();
    EXPECT_EQ(points->points()->size(), 1u);
    // Adding to it nudges the new point off: (1, 1) gives (6, 6), selected.
    points->_addPoint();
    ASSERT_EQ(points->points()->size(), 2u);
    EXPECT_EQ(points->points()->at(1), Vector2(6, 6));
    EXPECT_EQ(points->mSelectedPoints, std::set<int>{1});

    // Three shapes: delete down to one, then the buttons go off and the
    // last shape stays; the next shape wraps; a new shape is a triangle.
    points->_nextShape();
    points->_nextShape();
    points->_nextShape();
    EXPECT_EQ(points->mSelectedShape, 0) << "wraps to 0";
    points->_deleteShape();
    EXPECT_EQ(points->mSelectedShape, 0);
    EXPECT_TRUE(enabled(points, Points::W_DELETE_SHAPE));
    points->_deleteShape();
    EXPECT_EQ(points->mObject->mShapes.size(), 1u);
    EXPECT_FALSE(enabled(points, Points::W_DELETE_SHAPE));
    EXPECT_FALSE(enabled(points, Points::W_NEXT_SHAPE));
    points->_deleteShape();
    EXPECT_EQ(points->mObject->mShapes.size(), 1u) << "the last shape stays";
    points->_addShape();
    EXPECT_EQ(points->mSelectedShape, 1);
    EXPECT_EQ(*points->points(), (std::vector<Vector2>{{0, 2}, {2, -2}, {-2, -2}}));
    EXPECT_TRUE(enabled(points, Points::W_DELETE_SHAPE));
}

// Path mode: the points are read up to the first missing "PathPoint"; snap
// is 1; a course handed back is re-centred on the object, which moves so the
// course stays where it was drawn.
TEST_F(EditorObjects, APathIsReadUntilAGapAndHandedBackRecentred)
{
    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Zorrit::InteractiveObject* object = editor->getObjectByName("A");
    ASSERT_NE(object, nullptr);
    object->setLocalAngle(0.5f);
    const Vector2 before = object->getWorldPosition();
    const Vector2 image = object->transformPoint(Vector2(4, 0));

    PropertyList gap;
    gap.setValueForKey("PathMode", Property(1));
    gap.setValueForKey("ObjectName", Property(std::string("A")));
    gap.setValueForKey("PathPoint0", Property(Vector2(0, 0)));
    gap.setValueForKey("PathPoint2", Property(Vector2(8, 0)));
    gap.setValueForKey("CamPos", Property(Vector2(2, 3)));
    gap.setValueForKey("CamSize", Property(Vector2(40, 60)));
    Points* points = openPoints(gap);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->mPathPoints.size(), 1u);
    EXPECT_EQ(points->mCameraPos, Vector2(2, 3)) << "the given view is kept";
    EXPECT_EQ(points->mCameraSize, Vector2(40, 60));
    EXPECT_EQ(points->mSnapStep, Vector2(1, 1));
    EXPECT_FALSE(points->getWidgetManager()->getWidget(Points::W_SAVE)->mVisible);
    points->mSnap = true;
    EXPECT_EQ(points->_snapPosition(Vector2(2.5f, -2.5f)), Vector2(3, -3));
    points->backKeyPressed();
    frame();

    PropertyList course;
    course.setValueForKey("PathMode", Property(1));
    course.setValueForKey("ObjectName", Property(std::string("A")));
    course.setValueForKey("RecalculateCenter", Property(1));
    course.setValueForKey("PathPoint0", Property(Vector2(0, 0)));
    course.setValueForKey("PathPoint1", Property(Vector2(4, 0)));
    course.setValueForKey("PathPoint2", Property(Vector2(8, 0)));
    points = openPoints(course);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->mObject, object);
    drawFrame();
    points->backKeyPressed();
    points->backKeyPressed();
    frame();
    EXPECT_EQ(top(), editor);
    const Screen_Editor::ObjectData* record = editor->_getObject("A");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mPath, (std::vector<Vector2>{{-4, 0}, {0, 0}, {4, 0}}));
    const Vector2 moved = object->getWorldPosition() - before;
    EXPECT_NEAR(moved.x, (image - before).x, 1e-4f);
    EXPECT_NEAR(moved.y, (image - before).y, 1e-4f);

    // A position-only path is edited unturned and the angle comes back.
    PropertyList unturned;
    unturned.setValueForKey("PathMode", Property(1));
    unturned.setValueForKey("ObjectName", Property(std::string("A")));
    unturned.setValueForKey("PositionOnlyPath", Property(1));
    unturned.setValueForKey("DrawObjectGhostsAtPoints", Property(1));
    unturned.setValueForKey("PathIsCurve", Property(1));
    for (int i = 0; i < 7; ++i)
    {
        unturned.setValueForKey("PathPoint" + std::to_string(i), Property(Vector2(float(i), float(i % 2))));
    }
    points = openPoints(unturned);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(object->getLocalAngle(), 0.0f);
    EXPECT_TRUE(points->mPathIsCurve);
    drawFrame(); // ghosts at the points, two curve segments
    points->backKeyPressed();
    frame();
    EXPECT_FLOAT_EQ(object->getLocalAngle(), 0.5f);
    EXPECT_EQ(record->mPath.size(), 7u);
}

// ---------------------------------------------------------------- drawing state

// Each editor screen sets up the GL state it draws with: its first frame
// after a screen that left another blending or texture environment is the
// frame it draws after one of its own. The clear is grey, so that what a
// blending does with what lies below shows.
TEST_F(EditorObjects, EachScreenDrawsAlikeWhateverStateTheLastScreenLeft)
{
    const auto draw = [this] {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ScreenManager::draw(DM_All);
        return readSurface();
    };
    const auto expectAlike = [&](const char* screen) {
        draw();
        const Testing::PixelImage own = draw();
        for (const Testing::LeftGLState& state : Testing::leftGLStates())
        {
            Testing::leaveGLState(state);
            EXPECT_EQ(draw().countDiffering(own, 2), 0) << screen << " after " << state.name;
        }
    };

    Screen_Editor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    expectAlike("the level editor");
    ASSERT_NE(openPalette(editor, {"p_a.hs", "p_wide.hs", "three.hs"}), nullptr);
    expectAlike("the palette over it");
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    frame();
    ASSERT_NE(openObjectFile("/Zorrit/Objects/three.hs"), nullptr);
    expectAlike("the object editor");
}

} // namespace
} // namespace ZorritTest
