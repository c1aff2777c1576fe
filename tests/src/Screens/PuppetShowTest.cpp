// The ".ps" player: its time-lines stepped at a fixed dt, the drawing layers,
// the camera rules, the file's bad entries, and a drawn frame read back.

#include "Drawing/ParallaxPuppetShow.h"

#include "support/game/GameScreenFixtures.h"
#include "support/host/PngWriter.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "SceneGraph/DrawableNode.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <map>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

constexpr float kShowStep = 0.25f;

class PuppetShowTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        mFiles.setFile("/T/red.png", encodePNG(solidRGBA(4, 4, 255, 0, 0, 255), 4, 4));
        mFiles.setFile("/T/green.png", encodePNG(solidRGBA(4, 4, 0, 255, 0, 255), 4, 4));
        mFiles.setFile("/T/tall.png", encodePNG(solidRGBA(8, 16, 0, 0, 255, 255), 8, 16));
    }

    // Loads a show from the text of its file; it has loaded when this returns.
    void load(ParallaxPuppetShow& show, const std::string& body)
    {
        mFiles.setFile("/PuppetShows/test.ps", "<?xml version=\"1.0\"?>\n<PuppetShow>\n" + body + "</PuppetShow>\n");
        show.init("/PuppetShows/test.ps");
    }

    static std::string sprite(const std::string& name, float depth = 0.0f, const std::string& extra = "")
    {
        return "<Element type=\"sprite\" name=\"" + name + "\" pos=\"0 0\" depth=\"" + std::to_string(depth) +
               "\" spriteImage=\"/T/red.png\" size=\"10 -10\" " + extra + "/>\n";
    }

    static Color colourOf(const ParallaxPuppetShow& show, const std::string& name)
    {
        return static_cast<const Sprite*>(show.findElement(name)->node)->getColor();
    }

    MemoryFileHandler mFiles;
};

// Colour cues mark when an entry fires: a cue fires in the update that
// takes the clock from below its time to at or past it, never at 0 or
// below, and cues with one time fire in file order.
TEST_F(PuppetShowTest, TimeLinesFireOnceTheClockPassesTheirTimeAndEqualTimesInFileOrder)
{
    struct Case
    {
        const char* element;
        float time;
        int firesInFrame; // 0: never
    };
    const Case cases[] = {
        {"at_zero", 0.0f, 0}, {"before_zero", -1.0f, 0}, {"reached_exactly", 0.25f, 1},
        {"between", 0.3f, 2}, {"late", 1.0f, 4},         {"after_end", 9.0f, 0},
    };
    std::string elements, cues;
    for (const Case& c : cases)
    {
        elements += sprite(c.element);
        cues += "<Cue time=\"" + std::to_string(c.time) + "\" element=\"" + c.element + "\" color=\"10 20 30\"/>\n";
    }
    // Two cues of one time on one element: the later in the file wins.
    elements += sprite("twice");
    cues +=
        "<Cue time=\"0.5\" element=\"twice\" color=\"1 1 1\"/><Cue time=\"0.5\" element=\"twice\" color=\"2 2 2\"/>";
    ParallaxPuppetShow show;
    load(show, "<Scene><Duration value=\"2\"/></Scene><Elements>" + elements + "</Elements><ColorCues>" + cues +
                   "</ColorCues>");
    ASSERT_TRUE(show.isLoaded());
    EXPECT_FALSE(show.update(kShowStep)) << "loaded, never started";
    show.start();

    std::map<std::string, int> firstChanged;
    for (int frame = 1; frame <= 8; ++frame)
    {
        show.update(kShowStep);
        for (const Case& c : cases)
        {
            if (colourOf(show, c.element) != Color::White && !firstChanged.count(c.element))
                firstChanged[c.element] = frame;
        }
        if (frame == 1)
        {
            EXPECT_EQ(colourOf(show, "twice"), Color::White);
        }
        if (frame == 2)
        {
            EXPECT_EQ(colourOf(show, "twice"), Color(2, 2, 2, 255));
        }
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(firstChanged.count(c.element) ? firstChanged[c.element] : 0, c.firesInFrame);
    }
}

// With a duration d the last update that plays is the one that passes d;
// without one the show plays on until its owner leaves.
TEST_F(PuppetShowTest, TheShowEndsInTheFramePastItsDurationOrNeverWithoutOne)
{
    ParallaxPuppetShow timed;
    load(timed, "<Scene><Duration value=\"1\"/></Scene>");
    timed.start();
    std::vector<bool> playing;
    for (int frame = 1; frame <= 6; ++frame)
        playing.push_back(timed.update(kShowStep));
    EXPECT_EQ(playing, (std::vector<bool>{true, true, true, true, true, false}))
        << "t = 1.0 is not past 1; t = 1.25 is, and that frame still reports true";

    ParallaxPuppetShow open;
    load(open, "<Scene><Duration value=\"0\"/></Scene>");
    open.start();
    for (int frame = 0; frame < 200; ++frame)
        ASSERT_TRUE(open.update(kShowStep)) << frame;
}

TEST_F(PuppetShowTest, DepthsAndBiasesGiveTheDrawingLayers)
{
    struct Case
    {
        std::vector<float> depths;
        std::vector<int> biases;
        std::vector<int> layers;
    };
    const Case cases[] = {
        {{-1.5f, 0.0f}, {0, 0}, {-50, 100}},
        {{-0.5f, 0.0f, 0.3f}, {0, 0, 0}, {-50, 0, 30}},
        {{-0.5f, 0.0f, 0.3f}, {5, -3, 2}, {-45, -3, 32}},
        {{-2.25f, 1.0f}, {0, 0}, {-25, 300}},
    };
    for (const Case& c : cases)
    {
        std::string elements;
        for (size_t i = 0; i < c.depths.size(); ++i)
            elements +=
                sprite("e" + std::to_string(i), c.depths[i], "layer_bias=\"" + std::to_string(c.biases[i]) + "\"");
        ParallaxPuppetShow show;
        load(show, "<Elements>" + elements + "</Elements>");
        ASSERT_TRUE(show.isLoaded());
        for (size_t i = 0; i < c.depths.size(); ++i)
        {
            SCOPED_TRACE(std::to_string(c.depths[0]) + " element " + std::to_string(i));
            EXPECT_EQ(show.findElement("e" + std::to_string(i))->node->getLayer(), c.layers[i]);
        }
    }
}

TEST_F(PuppetShowTest, TheCameraSizeComesFromSizeElseHeightElseWidth)
{
    // The phone's 320 x 480 points.
    struct Case
    {
        const char* attributes;
        Vector2 size;
    };
    const Case cases[] = {
        {"size=\"100 50\" height=\"960\" width=\"10\"", Vector2(100, 50)},
        {"height=\"960\" width=\"10\"", Vector2(640, 960)},
        {"width=\"160\"", Vector2(160, 240)},
        {"", Vector2(320, 480)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ParallaxPuppetShow show;
        load(show, std::string("<Scene><Camera pos=\"5 -7\" ") + c.attributes + "/></Scene>");
        EXPECT_EQ(show.getCamera().getPosition(), Vector2(5, -7));
        EXPECT_EQ(show.getCamera().getSize(), c.size);
    }
}

// A move without widths keeps the size; one with only a start width jumps to
// it and zooms back to the size the camera had.
TEST_F(PuppetShowTest, CameraMovesKeepOrChangeTheSizeByTheirWidths)
{
    ParallaxPuppetShow show;
    load(show, "<CameraMoves>"
               "<CameraMove time=\"0.25\" startPos=\"0 0\" endPos=\"100 0\" duration=\"1\"/>"
               "<CameraMove time=\"2\" startPos=\"0 0\" startWidth=\"640\" duration=\"1\"/>"
               "</CameraMoves>");
    show.start();
    show.update(kShowStep);
    EXPECT_EQ(show.getCamera().getSize(), Vector2(320, 480));
    for (int i = 0; i < 6; ++i)
        show.update(kShowStep);
    EXPECT_EQ(show.getCamera().getPosition(), Vector2(100, 0)) << "the first move is over";
    EXPECT_EQ(show.getCamera().getSize(), Vector2(320, 480));

    show.update(kShowStep); // t = 2: the second move fires
    EXPECT_EQ(show.getCamera().getPosition(), Vector2(0, 0)) << "placed at its start at once";
    EXPECT_GT(show.getCamera().getSize().x, 320.0f) << "jumped wide";
    for (int i = 0; i < 8; ++i)
        show.update(kShowStep);
    EXPECT_EQ(show.getCamera().getSize(), Vector2(320, 480)) << "zoomed back";
    EXPECT_EQ(show.getCamera().getPosition(), Vector2(0, 0)) << "no end position: it stays";
}

// With "CameraCurves" the camera follows the curves and the camera-move
// time-line never acts; the show waits for its curves before it loads.
TEST_F(PuppetShowTest, CameraCurvesWinOverCameraMoves)
{
    const std::string curve =
        "<Curve type=\"linear\"><PreLoop value=\"Constant\"/><PostLoop value=\"Constant\"/><Keys>";
    mFiles.setFile("/Curves/px.xml",
                   curve + "<Key position=\"0\" value=\"0\"/><Key position=\"2\" value=\"200\"/></Keys></Curve>");
    mFiles.setFile("/Curves/py.xml",
                   curve + "<Key position=\"0\" value=\"10\"/><Key position=\"2\" value=\"10\"/></Keys></Curve>");
    mFiles.setFile("/Curves/ph.xml",
                   curve + "<Key position=\"0\" value=\"240\"/><Key position=\"2\" value=\"960\"/></Keys></Curve>");
    ParallaxPuppetShow show;
    load(show, "<Scene><Camera pos=\"0 0\"/><CameraCurves pos_x=\"/Curves/px.xml\" pos_y=\"/Curves/py.xml\" "
               "height=\"/Curves/ph.xml\"/></Scene>"
               "<CameraMoves><CameraMove time=\"0.25\" startPos=\"-500 -500\" endPos=\"-600 -600\" startWidth=\"10\" "
               "duration=\"0.5\"/></CameraMoves>");
    ASSERT_TRUE(show.hasCameraCurves());
    if (!show.isLoaded())
        show.update(0.0f); // the curves' arrival is checked again by the update
    ASSERT_TRUE(show.isLoaded());
    show.start();
    for (int i = 0; i < 4; ++i)
        show.update(kShowStep);
    EXPECT_NEAR(show.getCamera().getPosition().x, 100.0f, 0.01f);
    EXPECT_NEAR(show.getCamera().getPosition().y, 10.0f, 0.01f);
    EXPECT_NEAR(show.getCamera().getSize().y, 600.0f, 0.01f);
    EXPECT_NEAR(show.getCamera().getSize().x, 400.0f, 0.01f) << "the screen's aspect";
}

TEST_F(PuppetShowTest, TypeNamesMapToElementKindsAndTransitionNumbers)
{
    const std::pair<const char*, int> transitions[] = {{"FADE", 1}, {"Wipe", 0},  {"block", 2},
                                                       {"iris", 1}, {"wipes", 1}, {"", 1}};
    for (const auto& [text, type] : transitions)
        EXPECT_EQ(ParallaxPuppetShow::_stringToTransitionType(text), type) << text;
    const std::pair<const char*, int> elements[] = {{"skeleton", 1}, {"SKELETON", 1}, {"Skeleton", 1},
                                                    {"sprite", 0},   {"skel", 0},     {"", 0}};
    for (const auto& [text, type] : elements)
        EXPECT_EQ(ParallaxPuppetShow::_stringToElementType(text), type) << text;

    ParallaxPuppetShow show;
    load(show, "<Transitions><Transition time=\"1\" type=\"Block\" duration=\"2\"><Property name=\"color\" "
               "value=\"255 0 0 255\"/></Transition></Transitions>");
    ASSERT_EQ(show.getTransitions().size(), 1u);
    const ParallaxPuppetShow::TransitionData& read = show.getTransitions().begin()->second;
    EXPECT_EQ(read.type, 2);
    EXPECT_FLOAT_EQ(read.duration, 2.0f);
    EXPECT_EQ(read.properties["color"].asString(), "255 0 0 255");
}

// Entries that cannot be played are left out with a log line; the rest of
// the show loads and plays.
TEST_F(PuppetShowTest, BadEntriesAreSkippedAndTheShowStillLoads)
{
    ScopedQuietLogs quiet;
    ParallaxPuppetShow show;
    load(show, "<Scene><Camera size=\"1 1\"/><Duration/></Scene>"
               "<Elements>" +
                   sprite("good") +
                   "<Element type=\"sprite\" name=\"no_file\" pos=\"0 0\"/>"
                   "<Element type=\"sprite\" pos=\"0 0\" spriteImage=\"/T/red.png\"/>"
                   "<Element type=\"skeleton\" name=\"no_skeleton_file\" pos=\"0 0\"/>"
                   "<Element type=\"skeleton\" name=\"missing\" pos=\"0 0\" skeletonFile=\"/Skeletons/none.skeleton\"/>"
                   "</Elements>"
                   "<CameraMoves><CameraMove startPos=\"0 0\" duration=\"1\"/>"
                   "<CameraMove time=\"1\" startPos=\"0 0\" duration=\"1\"/></CameraMoves>"
                   "<Transitions><Transition time=\"1\" duration=\"1\"/></Transitions>"
                   "<Choreography><ElementAnimation name=\"walk\" element=\"good\">"
                   "<Movement time=\"1\" startPos=\"0 0\" endPos=\"5 0\" duration=\"1\"/>"
                   "<Movement time=\"1.5\" startPos=\"5 0\" endPos=\"9 0\" duration=\"1\"/>"
                   "<Movement time=\"3\" startPos=\"5 0\" endPos=\"9 0\" duration=\"0\"/>"
                   "<Movement time=\"4\" startPos=\"5 0\" duration=\"1\"/>"
                   "<SkeletonAnimation time=\"0\" anim=\"Walk\" mode=\"1\"/>"
                   "</ElementAnimation>"
                   "<ElementAnimation name=\"ghost\" element=\"nobody\"/></Choreography>"
                   "<AnimationCues><Cue time=\"1\" name=\"walk\"/><Cue time=\"0.5\" element=\"good\" name=\"walk\"/>"
                   "<Cue time=\"0.75\" element=\"nobody\" name=\"walk\"/></AnimationCues>"
                   "<ColorCues><Cue time=\"1\" element=\"good\"/></ColorCues>");
    ASSERT_TRUE(show.isLoaded()) << "a skeleton that does not load still counts down";
    EXPECT_EQ(show.getPendingLoads(), 0);
    EXPECT_EQ(show.getElements().size(), 2u) << "good, and the skeleton that did not load";
    EXPECT_EQ(show.findElement("missing")->node, nullptr);
    EXPECT_EQ(show.getCameraMoves().size(), 1u);
    EXPECT_TRUE(show.getTransitions().empty());
    EXPECT_EQ(show.getAnimationCues().size(), 2u) << "a cue for a missing element waits to do nothing";
    EXPECT_TRUE(show.getColorCues().empty());
    EXPECT_EQ(show.getCamera().getSize(), Vector2(320, 480)) << "a camera without a position is left out";

    // Only the first movement was kept: the element reaches (5, 0) and stays.
    show.start();
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(show.update(kShowStep));
    EXPECT_EQ(show.findElement("good")->node->getLocalPosition(), Vector2(5, 0));
}

// `start` before the file has arrived starts the show when it loads.
TEST_F(PuppetShowTest, StartBeforeLoadingStartsTheShowWhenItLoads)
{
    mFiles.setDeferred(true);
    ParallaxPuppetShow show;
    load(show, "<Scene><Duration value=\"5\"/></Scene>");
    show.start();
    EXPECT_FALSE(show.isLoaded());
    EXPECT_TRUE(show.update(kShowStep)) << "loading counts as playing";
    EXPECT_FLOAT_EQ(show.getShowTime(), 0.0f);
    mFiles.answerPending();
    ASSERT_TRUE(show.isLoaded());
    EXPECT_TRUE(show.isPlaying());
    show.update(kShowStep);
    EXPECT_FLOAT_EQ(show.getShowTime(), kShowStep);
}

TEST_F(PuppetShowTest, AFileThatIsNoShowNeverLoads)
{
    ScopedQuietLogs quiet;
    mFiles.setFile("/PuppetShows/bad.ps", "<?xml version=\"1.0\"?><Show/>");
    ParallaxPuppetShow show;
    show.init("/PuppetShows/bad.ps");
    show.start();
    EXPECT_FALSE(show.isLoaded());
    EXPECT_EQ(show.getPendingLoads(), 1);
    EXPECT_TRUE(show.update(kShowStep));
}

// An element is drawn at p + (p − c) × depth: panning the camera moves the
// element at depth 0.5 half as far again as the one at depth 0.
TEST_F(PuppetShowTest, APannedCameraMovesEachElementByItsDepth)
{
    ParallaxPuppetShow show;
    load(show,
         "<Scene><Camera pos=\"0 0\" height=\"480\"/></Scene><Elements>"
         "<Element type=\"sprite\" name=\"near\" pos=\"60 0\" depth=\"0\" spriteImage=\"/T/red.png\" size=\"20 -20\"/>"
         "<Element type=\"sprite\" name=\"far\" pos=\"-60 0\" depth=\"0.5\" spriteImage=\"/T/green.png\" "
         "size=\"20 -20\"/></Elements>");
    ASSERT_TRUE(show.isLoaded());
    show.start();
    show.update(0.0f);

    auto drawn = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        show.draw();
        return readPixels(0, 0, 320, 480);
    };
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    // The centre row; x from the screen's left edge (the camera's centre is 160).
    PixelImage before = drawn();
    EXPECT_EQ(before.atFromTop(160 + 60, 240), red);
    EXPECT_EQ(before.atFromTop(160 - 90, 240), green) << "-60 + (-60 - 0) x 0.5";

    ASSERT_TRUE(show.getCamera().changePosition(Vector2(40, 0)));
    PixelImage after = drawn();
    EXPECT_EQ(after.atFromTop(160 + 20, 240), red) << "60 - 40";
    EXPECT_EQ(after.atFromTop(160 + 60, 240), Rgba({0, 0, 0, 255}));
    EXPECT_EQ(after.atFromTop(160 - 150, 240), green) << "-60 + (-100 x 0.5) - 40";
}

} // namespace
