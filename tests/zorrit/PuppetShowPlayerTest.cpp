// The shared ".ps" player with the sibling game's options: loading one child
// of the root per update, the layer, buffer, firing-window, parallax and
// viewport rules, visibility cues and camera moves given by height.

#include "GameKit/ParallaxPuppetShow.h"

#include "support/engine/MemoryFileHandler.h"
#include "support/host/HeadlessGLTest.h"
#include "support/host/PngWriter.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/PlatformManager.h"

#include <GLES/gl.h>

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;
using namespace Kestovar::Testing;
using GameKit::ParallaxPuppetShow;

namespace
{

ParallaxPuppetShow::Options siblingOptions()
{
    ParallaxPuppetShow::Options options;
    options.nodeByNode = true;
    options.visibilityCues = true;
    options.animationCuesFromStart = true;
    options.cameraMoveHeights = true;
    options.sceneCameras = true;
    return options;
}

class SiblingPuppetShow : public HeadlessGLTest
{
protected:
    SiblingPuppetShow() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
            return;
        GraphicsGL::resetState();
        GraphicsGL::setViewport(0, 0, 320, 480); // what the shell sets; the buffer puts it back
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        mFiles.setFile("/T/red.png", encodePNG(solidRGBA(4, 4, 255, 0, 0, 255), 4, 4));
        mFiles.setFile("/T/green.png", encodePNG(solidRGBA(4, 4, 0, 255, 0, 255), 4, 4));
    }
    void TearDown() override
    {
        // Textures belong to this test's context.
        TextureManager::getManager()->memoryWarning(true);
        HeadlessGLTest::TearDown();
    }

    void load(ParallaxPuppetShow& show, const std::string& body)
    {
        mFiles.setFile("/PuppetShows/test.ps", "<?xml version=\"1.0\"?>\n<PuppetShow>" + body + "</PuppetShow>\n");
        show.setOptions(siblingOptions());
        show.init("/PuppetShows/test.ps");
    }

    static std::string sprite(const std::string& name, float depth = 0.0f, const std::string& extra = "")
    {
        return "<Element type=\"sprite\" name=\"" + name + "\" pos=\"0 0\" depth=\"" + std::to_string(depth) +
               "\" spriteImage=\"/T/red.png\" size=\"10 -10\" " + extra + "/>";
    }

    MemoryFileHandler mFiles;
};

// Every child of the root takes one update, text between elements included;
// the first is read as the file arrives, and a start given while loading
// runs the moment the last child has been read.
TEST_F(SiblingPuppetShow, LoadsOneChildOfTheRootPerUpdateAndKeepsAnEarlyStart)
{
    // Children: text, Scene, text, Elements, text, AnimationCues, text = 7.
    ParallaxPuppetShow show;
    load(show, "\n<Scene><Duration value=\"5\"/></Scene>\n<Elements>" + sprite("a") +
                   "</Elements>\n"
                   "<ColorCues><Cue time=\"0.1\" element=\"a\" color=\"1 2 3\"/></ColorCues>\n");
    show.start();
    int updates = 0;
    while (!show.isLoaded() && updates < 20)
    {
        EXPECT_FALSE(show.isPlaying());
        EXPECT_TRUE(show.update(0.5f));
        EXPECT_EQ(show.getShowTime(), 0.0f) << "loading does not move the clock";
        ++updates;
    }
    EXPECT_EQ(updates, 6) << "seven children, the first read inside init";
    EXPECT_TRUE(show.isPlaying()) << "the early start ran when loading ended";
    EXPECT_EQ(show.getDuration(), 5.0f);
    show.update(0.25f);
    EXPECT_EQ(static_cast<const Sprite*>(show.findElement("a")->node)->getColor(), Color(1, 2, 3, 255));
}

TEST_F(SiblingPuppetShow, AFileThatIsNotAShowFailsAndNeverLoads)
{
    ParallaxPuppetShow show;
    mFiles.setFile("/PuppetShows/bad.ps", "<NotAShow/>");
    show.setOptions(siblingOptions());
    show.init("/PuppetShows/bad.ps");
    EXPECT_TRUE(show.hasFailed());
    EXPECT_TRUE(show.update(0.1f));
    EXPECT_FALSE(show.isLoaded());
}

TEST(SiblingPuppetShowRules, LayersFromDepths)
{
    // Depths −2.5, 0 and 1: the offset is 2, the layers −50, 200 and 300.
    struct Case
    {
        float depth;
        int bias;
        int layer;
    };
    const Case cases[] = {{-2.5f, 0, -50}, {0.0f, 0, 200}, {1.0f, 0, 300}, {1.0f, 7, 307}};
    for (const Case& c : cases)
        EXPECT_EQ(ParallaxPuppetShow::layerForDepth(c.depth, -2.5f, c.bias), c.layer) << c.depth;
    // No negative depth: no offset (the minimum starts from 1000).
    EXPECT_EQ(ParallaxPuppetShow::layerForDepth(0.5f, 0.5f, 0), 50);
}

TEST(SiblingPuppetShowRules, RenderBufferSizes)
{
    struct Case
    {
        ParallaxPuppetShow::RenderBufferRequest request;
        float scale;
        int width, height;
    };
    const Case cases[] = {
        {{0.5f, 0.0f, ParallaxPuppetShow::aspectFromText("2:1")}, 2.0f, 320, 160},
        {{0.0f, 0.25f, 2.0f}, 1.0f, 240, 120},
        {{0.0f, 0.0f, 1.0f}, 2.0f, 320, 480}, // the screen, without the display scale
    };
    for (const Case& c : cases)
    {
        int w = 0, h = 0;
        EXPECT_TRUE(ParallaxPuppetShow::renderBufferSize(c.request, Vector2(320.0f, 480.0f), c.scale, w, h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    EXPECT_FLOAT_EQ(ParallaxPuppetShow::aspectFromText("4:3"), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(ParallaxPuppetShow::aspectFromText("x:y"), 1.0f);
    EXPECT_FLOAT_EQ(ParallaxPuppetShow::aspectFromText("1.5"), 1.5f);
}

TEST(SiblingPuppetShowRules, ParallaxAndQuadViewport)
{
    const Vector2 moved = ParallaxPuppetShow::parallaxPosition(Vector2(10.0f, 0.0f), Vector2::Zero, 0.5f);
    EXPECT_EQ(moved, Vector2(15.0f, 0.0f));
    EXPECT_EQ(ParallaxPuppetShow::parallaxPosition(Vector2(10.0f, 0.0f), Vector2::Zero, 0.0f), Vector2(10.0f, 0.0f));

    struct Case
    {
        int w, h;
        Vector2 camera;
        int vw, vh;
        float u, v;
    };
    const Case cases[] = {
        {512, 256, Vector2(400.0f, 300.0f), 341, 256, 2.0f / 3.0f, 1.0f}, // 4:3 into 2:1: the height limits
        {512, 512, Vector2(200.0f, 100.0f), 512, 256, 1.0f, 0.5f},        // 2:1 into a square: the width limits
    };
    for (const Case& c : cases)
    {
        const auto viewport = ParallaxPuppetShow::quadViewport(c.w, c.h, c.camera);
        EXPECT_EQ(viewport.width, c.vw);
        EXPECT_EQ(viewport.height, c.vh);
        EXPECT_NEAR(viewport.u, c.u, 1e-3f);
        EXPECT_NEAR(viewport.v, c.v, 1e-6f);
    }
    // A move with only a height keeps the camera's aspect.
    EXPECT_EQ(ParallaxPuppetShow::sizeForHeight(Vector2(200.0f, 100.0f), 50.0f), Vector2(100.0f, 50.0f));
    EXPECT_EQ(ParallaxPuppetShow::sizeForHeight(Vector2(200.0f, 100.0f), -1.0f), Vector2(200.0f, 100.0f));
}

// Colour and visibility cues fire when prev < t <= now; animation cues also
// at prev == t, so one at 0 plays on the first update.
TEST_F(SiblingPuppetShow, FiringWindowsAndVisibilityCues)
{
    ParallaxPuppetShow show;
    load(show, "<Scene><Camera pos=\"0 0\" size=\"200 100\"/><Duration value=\"10\"/></Scene><Elements>" +
                   sprite("at_zero") + sprite("hidden") + sprite("anim") +
                   "</Elements><Choreography><ElementAnimation name=\"go\" element=\"anim\">"
                   "<Movement time=\"0\" startPos=\"5 5\" endPos=\"5 5\" duration=\"1\"/></ElementAnimation>"
                   "</Choreography><AnimationCues><Cue time=\"0\" element=\"anim\" name=\"go\"/></AnimationCues>"
                   "<ColorCues><Cue time=\"0\" element=\"at_zero\" color=\"1 1 1\"/></ColorCues>"
                   "<VisibilityCues><Cue time=\"0.5\" element=\"hidden\" visible=\"no\"/>"
                   "<Cue time=\"0\" element=\"at_zero\" visible=\"no\"/></VisibilityCues>");
    for (int i = 0; i < 10 && !show.isLoaded(); ++i)
        show.update(0.0f);
    ASSERT_TRUE(show.isLoaded());
    show.start();
    EXPECT_TRUE(show.update(0.25f));
    EXPECT_EQ(show.findElement("anim")->node->getLocalPosition(), Vector2(5.0f, 5.0f)) << "cue at 0 played";
    EXPECT_EQ(static_cast<const Sprite*>(show.findElement("at_zero")->node)->getColor(), Color::White);
    EXPECT_TRUE(show.findElement("at_zero")->visible);
    EXPECT_TRUE(show.findElement("hidden")->visible);
    show.update(0.25f);
    EXPECT_FALSE(show.findElement("hidden")->visible) << "reached exactly at 0.5";

    // "Duration" 10: the update passing 10 still returns true, the next false.
    EXPECT_TRUE(show.update(9.4f));
    EXPECT_TRUE(show.isPlaying());
    EXPECT_TRUE(show.update(0.2f));
    EXPECT_FALSE(show.isPlaying());
    EXPECT_FALSE(show.update(0.1f));
}

// Cameras by name: a move names its camera and, given only a height, keeps
// the camera's aspect at both ends; the render buffer comes from the screen
// width and the display scale; a lost context makes it again at its size.
TEST_F(SiblingPuppetShow, NamedCamerasMovesAndTheRenderBuffer)
{
    PlatformManager* platform = PlatformManager::getInstancePtr();
    const float oldScale = platform->getScreenScale();
    platform->setScreenScale(2.0f);
    ParallaxPuppetShow show;
    load(show, "<Scene><Camera name=\"MAIN\" pos=\"0 0\" height=\"480\" isMainCamera=\"\"/>"
               "<Camera name=\"SIDE\" pos=\"5 5\" size=\"200 100\"/>"
               "<RenderBuffer sizeByScreenWidthPercent=\"0.5\" aspect=\"2:1\"/></Scene>"
               "<CameraMoves><CameraMove time=\"0.1\" cameraName=\"SIDE\" startPos=\"7 8\" startHeight=\"50\" "
               "duration=\"100\"/><CameraMove time=\"0.1\" cameraName=\"NONE\" startPos=\"1 1\" duration=\"1\"/>"
               "</CameraMoves>");
    platform->setScreenScale(oldScale);
    for (int i = 0; i < 5 && !show.isLoaded(); ++i)
        show.update(0.0f);
    ASSERT_TRUE(show.isLoaded());
    ASSERT_NE(show.getMainCamera(), nullptr);
    EXPECT_EQ(show.getMainCamera()->getSize(), Vector2(320.0f, 480.0f));
    ASSERT_FALSE(show.getRenderBuffer().isNull());
    EXPECT_EQ(show.getRenderBuffer()->size_.x, 320.0f);
    EXPECT_EQ(show.getRenderBuffer()->size_.y, 160.0f);

    show.start();
    // The move fires at 0.1 and sets the start at once; over its 100 s the
    // first hundredth hardly moves it.
    show.update(0.1f);
    const Camera& side = show.getSceneCameras().at("SIDE").camera;
    EXPECT_NEAR(side.getSize().x, 100.0f, 0.5f);
    EXPECT_NEAR(side.getSize().y, 50.0f, 0.5f);
    EXPECT_NEAR(side.getPosition().x, 7.0f, 0.01f);
    EXPECT_NEAR(side.getPosition().y, 8.0f, 0.01f);

    show.recreateGraphicsContext();
    EXPECT_EQ(show.getRenderBuffer()->size_.x, 320.0f);
    ParallaxPuppetShow bare;
    bare.recreateGraphicsContext();
    ASSERT_FALSE(bare.getRenderBuffer().isNull());
    EXPECT_EQ(bare.getRenderBuffer()->size_.x, 512.0f);
    EXPECT_EQ(bare.getRenderBuffer()->size_.y, 512.0f);
}

// A frame read back: the sprite at depth 0.5 is drawn half as far again from
// the camera, a hidden element is not drawn, and the camera quad shows what
// the other camera sees where its points put it.
TEST_F(SiblingPuppetShow, DrawsTheParallaxAndTheCameraQuad)
{
    ParallaxPuppetShow show;
    load(show, "<Scene><Camera name=\"CAMERA\" pos=\"0 0\" size=\"320 480\" isMainCamera=\"1\"/>"
               "<Camera name=\"SIDE\" pos=\"1000 0\" size=\"100 100\"/>"
               "<RenderBuffer sizeByScreenWidthPercent=\"0.5\" aspect=\"1\"/></Scene><Elements>"
               "<Element type=\"sprite\" name=\"near\" pos=\"20 100\" depth=\"0.5\" spriteImage=\"/T/red.png\" "
               "size=\"20 -20\"/>"
               "<Element type=\"sprite\" name=\"ghost\" pos=\"-100 100\" visible=\"no\" "
               "spriteImage=\"/T/red.png\" size=\"20 -20\"/>"
               "<Element type=\"sprite\" name=\"scenery\" pos=\"1000 0\" spriteImage=\"/T/green.png\" "
               "size=\"100 -100\"/>"
               "<Element type=\"camera_quad\" name=\"window\" camera=\"SIDE\" "
               "quadPoints=\"-120 -160;-20 -160;-120 -60;-20 -60\"/></Elements>");
    for (int i = 0; i < 5 && !show.isLoaded(); ++i)
        show.update(0.0f);
    ASSERT_TRUE(show.isLoaded());
    show.start();
    show.update(0.0f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    show.draw();
    const PixelImage image = readPixels(0, 0, 320, 480);
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba black{0, 0, 0, 255};
    ASSERT_FALSE(show.getRenderBuffer().isNull());
    EXPECT_TRUE(static_cast<const RenderTexture2D*>(show.getRenderBuffer().get())->isComplete());
    // Screen x = 160 + world x, screen y from the top = 240 − world y.
    EXPECT_EQ(image.atFromTop(160 + 37, 240 - 150), red) << "(20, 100) + ((20, 100) − 0) × 0.5 = (30, 150), ±10";
    EXPECT_EQ(image.atFromTop(160 + 12, 140), black) << "where it would be without parallax";
    EXPECT_EQ(image.atFromTop(160 - 100, 140), black) << "hidden";
    EXPECT_EQ(image.atFromTop(160 - 70, 240 + 110), green) << "the quad's middle";
    EXPECT_EQ(image.atFromTop(160 - 115, 240 + 65), green) << "near a corner";
    EXPECT_EQ(image.atFromTop(160 - 130, 240 + 110), black) << "left of the quad";
    EXPECT_EQ(image.atFromTop(160 - 10, 240 + 110), black) << "right of the quad";
}

} // namespace
