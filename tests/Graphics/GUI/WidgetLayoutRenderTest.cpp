/*
 * Loads widget layouts into a WidgetManager and checks both the fields of the widgets and the
 * pixels they draw on a 320 x 480 surface. The fixture serves a folder of real files through the
 * shared FileManager, and its load() hands back the flags that the loader reported. Two tests read
 * a layout and inspect widgets by id, while the slider test builds its widget directly, without
 * the manager. Drawing keeps one order: clear the surface, start a batch, draw, flush, then read
 * the pixels back.
 */
#include "../BatchTestSupport.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_MovingTextBox.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

class FixtureLayoutTest : public BatchGLTest
{
protected:
    FixtureLayoutTest() : BatchGLTest(320, 480) {}

    void SetUp() override
    {
        BatchGLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked for here. TearDown still runs after this early return, with mManager empty.
        if (HasFatalFailure())
        {
            return;
        }
        ScreenCoord::setScreen(Vector2(320, 480), Vector2(51.2f, 76.8f));
        mFixtures.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mFixtures);
        mManager = std::make_unique<WidgetManager>(&mHandler, Vector2(320, 480));
    }

    void TearDown() override
    {
        // The manager goes first, while the handler, the textures and the base fixture's set-up
        // still exist. The FileManager holds a plain pointer to mFixtures, so that must be removed
        // before the member is destroyed.
        mManager.reset();
        TextureManager::getManager()->memoryWarning(true);
        FileManager::getInstancePtr()->removeFileHandler(&mFixtures);
        BatchGLTest::TearDown();
    }

    // The callback writes into a vector local to this call, so the load has to be answered before
    // the function returns. One flag in the result means one answer.
    std::vector<bool> load(const std::string& path)
    {
        std::vector<bool> flags;
        WidgetHelper::loadWidgetsXML(path, mManager.get(), SharedPtr<Callback>(new FlagCallback(flags)));
        return flags;
    }

    FileManager::FH_StandardFileSystem mFixtures;
    NullWidgetHandler mHandler;
    std::unique_ptr<WidgetManager> mManager;
};

TEST_F(FixtureLayoutTest, BuildsEveryKindFromBaseAndPrototypesAndDraws)
{
    ASSERT_EQ(load("/Layouts/widgets_all.xml"), std::vector<bool>{true});

    const std::map<int, WidgetType> kinds = {
        {1, WT_PUSH_BUTTON},
        {2, WT_TIMED_BUTTON},
        {3, WT_SPINNER},
        {4, WT_COLOR_PICKER},
        {5, WT_LABEL},
        {6, WT_CANVAS},
        {8, WT_TOGGLE},
        {9, WT_SLIDER},
        {11, WT_PROGRESS_BAR},
        {12, WT_MOVING_TEXT_BOX},
        {13, WT_SLIDEWHEEL},
        {14, WT_SCROLLABLE_SET},
        {15, WT_SCROLLABLE_GROUP},
        {16, WT_GROUP},
        {17, WT_FINGER_CATCHER},
        {20, WT_CLASSIC_CONTROLS},
        {21, WT_ICON_LIST},
        {22, WT_LABEL},
        {30, WT_GROUP},
    };
    for (const auto& [id, kind] : kinds)
    {
        Widget* widget = mManager->getWidget(id);
        ASSERT_NE(widget, nullptr) << id;
        EXPECT_EQ(widget->mWidgetType, kind) << id;
    }
    // These ids must have no widget after the load, although the load as a whole reports success.
    for (int id : {7, 23, 24})
    {
        EXPECT_EQ(mManager->getWidget(id), nullptr) << id;
    }

    // The static_casts from here on rely on the loop above, which has checked the kind stored
    // under each of these ids.
    auto* label = static_cast<Widget_Label*>(mManager->getWidget(5));
    EXPECT_EQ(label->getText(), "Override");
    EXPECT_EQ(label->getLocalPosition(), Vector2(160, 48));
    Widget* button = mManager->getWidget(1);
    EXPECT_EQ(button->mBaseSize, Vector2(80, 40));
    EXPECT_EQ(button->getLocalPosition(), Vector2(60, 60));
    EXPECT_EQ(button->getTag(), 2);
    EXPECT_EQ(mManager->getWidget(22)->getLocalPosition(), Vector2(120, 60));
    EXPECT_EQ(mManager->getWidget(22)->getLayer(), 3);
    EXPECT_EQ(mManager->getWidget(20)->getTag(), 0);
    EXPECT_EQ(mManager->getWidget(20)->getLayer(), 1);
    EXPECT_EQ(mManager->getWidget(20)->mOrientation, WO_LandscapeOther);
    EXPECT_EQ(mManager->getWidget(6)->getLocalPosition(), Vector2(160, 420));
    EXPECT_FLOAT_EQ(static_cast<Widget_Canvas*>(mManager->getWidget(6))->mTapDuration, 0.3f);
    EXPECT_TRUE(static_cast<Widget_Toggle*>(mManager->getWidget(8))->mOn);
    EXPECT_EQ(static_cast<Widget_Toggle*>(mManager->getWidget(8))->mTextLayout, 0);
    EXPECT_EQ(static_cast<Widget_Slider*>(mManager->getWidget(9))->mStepCount, 10);
    EXPECT_EQ(static_cast<Widget_ProgressBar*>(mManager->getWidget(11))->mFillMode, Widget_ProgressBar::FM_REPEAT);
    EXPECT_EQ(static_cast<Widget_MovingTextBox*>(mManager->getWidget(12))->mDirection, Widget_MovingTextBox::TMD_UP);
    auto* icons = static_cast<Widget_IconList*>(mManager->getWidget(21));
    EXPECT_EQ(icons->mIcons.size(), 3u);
    // The width is two edges of 6, two gaps of 4 and three icons of 30: 12 + 8 + 90 = 110.
    EXPECT_EQ(icons->getSize(), Vector2(6 * 2 + 2 * 4 + 3 * 30, 48));
    EXPECT_EQ(icons->getLocalPosition(), Vector2(80, 400));
    EXPECT_EQ(mManager->getWidget(17)->getTag(), 9);

    mManager->update(1.0f / 60.0f);
    // Opaque black is what an untouched pixel reads as, which the last check at (5, 470) depends
    // on.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SpriteBatch batch;
    batch.start();
    mManager->drawAll(batch);
    batch.flush();
    const PixelImage image = readSurface();
    // The button is 80 x 40 around (60, 60), so this samples its centre. The label's sample lies 8
    // points above its centre at (160, 48).
    EXPECT_EQ(image.atFromTop(60, 60), (Rgba{255, 0, 0, 255}));      // push button, red
    EXPECT_EQ(image.atFromTop(160, 40), (Rgba{0, 0, 255, 255}));     // label background from the base layout
    EXPECT_EQ(image.atFromTop(260, 60), (Rgba{0, 0, 255, 255}));     // timed button, inactive texture
    EXPECT_EQ(image.atFromTop(60, 140), (Rgba{255, 255, 255, 255})); // spinner knob
    EXPECT_EQ(image.atFromTop(5, 470), (Rgba{0, 0, 0, 255}));        // nothing drawn there
}

TEST_F(FixtureLayoutTest, IconsStopAtTheFirstMissingIndex)
{
    TextureManager::getManager(); // textures come from the fixture folder
    Kestovar::Testing::MemoryFileHandler files(5);
    files.setFile("/Data/icons.xml",
                  "<Widgets texturePath=\"/Textures/\"><Widget type=\"WT_ICON_LIST\" id=\"1\" iconSize=\"0 0 20 20\" "
                  "iconsPerRow=\"2\" icon0=\"widget_red.png\" icon1=\"widget_green.png\" "
                  "icon3=\"widget_blue.png\"/></Widgets>");
    // The numbering skips icon2, so reading ends after icon0 and icon1, and icon3 is not picked up
    // even though it is present. The load still succeeds.
    ASSERT_EQ(load("/Data/icons.xml"), std::vector<bool>{true});
    auto* list = static_cast<Widget_IconList*>(mManager->getWidget(1));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->mIcons.size(), 2u);
    EXPECT_EQ(list->mIcons[1].id, 1);
}

// A slider's marker: the handle's picture tinted at the marked step, drawn
// only while the index is one of the slider's steps.
TEST_F(FixtureLayoutTest, ASliderMarksOneStepInTheMarkersColour)
{
    struct Case
    {
        int index;
        // Step n stands at 60 + 50 * n: index 3 gives 210, index 1 gives 110 and index 5 would
        // give 310. For -1 the value is only a place to probe, where the bare track must show.
        float markX; // where the mark would stand
        bool drawn;
    };
    // Track 200 long from x = 60 to 260 (widget 220 wide, handle 20), four
    // steps 50 apart; the handle rests at 60.
    const Case cases[] = {{3, 210.0f, true}, {1, 110.0f, true}, {-1, 210.0f, false}, {5, 310.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        Widget_Slider slider(9, {160, 100}, {220, 40});
        slider.mBGTexture = solidTexture(60, 60, 60, 255);
        slider.mHandleTexture = solidTexture(255, 255, 255, 255);
        slider.setHandleSize({20, 40});
        slider.mStepCount = 4;
        slider.setMarker(c.index, Color(255, 0, 0, 255));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start();
        slider.draw(&batch);
        batch.flush();
        const PixelImage image = readSurface();
        EXPECT_EQ(image.atFromTop(60, 100), (Rgba{255, 255, 255, 255})) << "the handle";
        // The widget ends at x = 160 + 110 = 270, so the place for index 5 is off the track and
        // has no track colour to compare with. That case is covered by the two other pixel checks.
        if (c.markX < 270.0f)
        {
            EXPECT_EQ(image.atFromTop(static_cast<int>(c.markX), 100),
                      c.drawn ? (Rgba{255, 0, 0, 255}) : (Rgba{60, 60, 60, 255}));
        }
        // x = 135 lies between the steps at 110 and 160. A mark 20 wide at 110 reaches only to
        // 120, so the track must be visible here in every case.
        EXPECT_EQ(image.atFromTop(135, 100), (Rgba{60, 60, 60, 255})) << "the track between steps";
    }
}

} // namespace
