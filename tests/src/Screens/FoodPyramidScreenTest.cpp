// The food pyramid on the galleries' test database: nine rows of items giving
// a third pyramid row with the piece under it moved down, new items written
// viewed and popped in after the glide, the pop-in's scales, the dialogue of
// an item, a count that is not a multiple of three, and a render of a found
// item and a missing one.

#include "GalleryTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_FoodPyramid.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Math/CurveManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;

namespace
{

// Shared fixture for the pyramid tests. Each test opens the screen on the test database through
// openPyramid() and then checks widgets by id, database rows, the message log or rendered pixels.
// Item widgets have id 400 plus the FoodInfo ID, so item 7 is widget 407. Changes to the database
// have to come before openPyramid(), because opening the screen already builds the rows and writes
// the viewed flags.
class FoodPyramidScreenTest : public Testing::GalleryTest
{
protected:
    Screen_FoodPyramid* openPyramid()
    {
        open(ST_FoodPyramid);
        return topAs<Screen_FoodPyramid>();
    }
};

TEST_F(FoodPyramidScreenTest, NineItemsMakeAThirdRowUnderTheSecond)
{
    Screen_FoodPyramid* screen = openPyramid();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_VEXLEY);
    EXPECT_EQ(screen->getRowCount(), 3);
    const Widget* second = widget(102);
    const Widget* third = widget(103);
    ASSERT_NE(third, nullptr);
    const float h = second->getSize().y;
    // Rows are stacked one pixel closer than the piece is tall, so neighbouring pieces overlap by
    // that pixel.
    EXPECT_NEAR(third->getWorldPosition().y - second->getWorldPosition().y, h - 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(third->getWorldPosition().x, second->getWorldPosition().x);
    // The table under the rows moved down by one row step (0.64 x 480 in the
    // layout, row 1 at 0.5 x 480).
    EXPECT_NEAR(widget(199)->getWorldPosition().y - second->getWorldPosition().y, 0.14f * 480.0f + h - 1.0f, 0.05f);
    // IDs 0 to 8 fill three rows of three, which makes 408 the last item widget.
    EXPECT_NE(widget(408), nullptr);
    EXPECT_EQ(widget(409), nullptr);
    EXPECT_EQ(dynamic_cast<const Widget_Label*>(widget(302))->getText(), TextManager::getString("DAIRY"));
}

TEST_F(FoodPyramidScreenTest, NewItemsAreWrittenViewedAndPopInAfterTheGlide)
{
    Screen_FoodPyramid* screen = openPyramid();
    ASSERT_NE(screen, nullptr);
    // Items 1 and 7 are the new ones here, as the pop list below shows. Items 2, 4 and 6 stay
    // unviewed.
    EXPECT_EQ(scalar("SELECT group_concat(ID) FROM FoodInfo WHERE HasViewed = 1"), "0,1,3,5,7,8");
    EXPECT_EQ(screen->getPopWidgetIds(), (std::vector<int>{401, 407}));
    const auto* scroller = dynamic_cast<const Widget_ScrollableGroup*>(widget(2001));
    ASSERT_NE(scroller, nullptr);
    EXPECT_NE(scroller->mDollyTime, -1.0f) << "item 7 is below the first rows";
    const auto* item = dynamic_cast<const Widget_PushButton*>(widget(407));
    EXPECT_FALSE(item->mEnabled);
    EXPECT_EQ(item->mDisabledColor, Color(25, 25, 25, 255));
    // The direct curve request below is checked for null straight away, with no callback to wait
    // on, so the screen must have loaded the curve already.
    ASSERT_TRUE(screen->isPopCurveLoaded());

    SharedPtr<Curve> curve;
    CurveManager::getManager()->getCurve(&curve, "/Curves/one_to_one_bounce_fade.xml", SharedPtr<Callback>());
    ASSERT_FALSE(curve.isNull());
    // After these two seconds the pop timer still holds its full starting value, so the glide has
    // not used up any of the pop-in's time.
    run(2.0f);
    // The pop-in waits 0.3125 s, then its first frame enables the items.
    EXPECT_FLOAT_EQ(screen->getPopTimer(), Screen_FoodPyramid::POP_SECONDS);
    // The second condition ends the loop if the pop-in finishes without enabling the item; the
    // assertion after it then fails instead of the test hanging.
    while (!item->mEnabled && !screen->getPopWidgetIds().empty())
    {
        frame();
    }
    ASSERT_TRUE(item->mEnabled);
    // The timer counts down, so the time into the run is POP_RUN_SECONDS minus its value, and the
    // curve is read at 0.8 times that. On the first enabled frame at most one STEP has passed.
    const float first = (Screen_FoodPyramid::POP_RUN_SECONDS - screen->getPopTimer()) * 0.8f;
    EXPECT_LT(first, 0.8f * STEP + 1e-4f);
    const Vector2 expectedFirst = Screen_FoodPyramid::popScale(curve->evaluate(first));
    EXPECT_NEAR(item->getLocalScale().x, expectedFirst.x, 1e-5f);
    EXPECT_NEAR(item->getLocalScale().y, expectedFirst.y, 1e-5f);
    Vector2 last = item->getLocalScale();
    while (!screen->getPopWidgetIds().empty())
    {
        // The scale is read before the frame is advanced, so after the loop it holds the value
        // from just before the list emptied, which should be close to full size.
        last = item->getLocalScale();
        frame();
    }
    EXPECT_NEAR(last.x, 1.0f, 0.02f);
    EXPECT_NEAR(last.y, 1.0f, 0.02f);
}

TEST_F(FoodPyramidScreenTest, ThePopInScaleSquashesOneWayAndStretchesTheOther)
{
    struct Case
    {
        float v;
        Vector2 scale;
    };
    // Width is 0.65 + 0.35v and height 1.35 - 0.35v, so the two always add up to 2. At v = 1.4
    // that gives 0.65 + 0.49 = 1.14 and 1.35 - 0.49 = 0.86, which covers a curve that overshoots
    // 1.
    for (const Case& c : {Case{0.0f, {0.65f, 1.35f}}, Case{1.0f, {1.0f, 1.0f}}, Case{1.4f, {1.14f, 0.86f}}})
    {
        const Vector2 scale = Screen_FoodPyramid::popScale(c.v);
        EXPECT_NEAR(scale.x, c.scale.x, 1e-5f) << c.v;
        EXPECT_NEAR(scale.y, c.scale.y, 1e-5f) << c.v;
    }
}

TEST_F(FoodPyramidScreenTest, AFoundItemOpensItsDialogueOnceAndAMissingOneShowsItsOutline)
{
    Screen_FoodPyramid* screen = openPyramid();
    ASSERT_NE(screen, nullptr);
    const auto* missing = dynamic_cast<const Widget_PushButton*>(widget(402));
    EXPECT_FALSE(missing->mEnabled);
    // Messages logged while the screen opened must not count towards the single event expected
    // below.
    mLog.clear();
    // Both items are found, but only the first press may act: one event is logged and it names
    // item 5, not item 0.
    screen->handleEvent(405, Widget::WidgetActionRet(), widget(405));
    screen->handleEvent(400, Widget::WidgetActionRet(), widget(400));
    ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
    EXPECT_EQ(mLog.last(MID_AnalyticsEvent)->properties["button_pressed"].asString(),
              TextManager::getString("FOOD_DESCRIPTION_5"));
    frame(0.0f);
    EXPECT_EQ(top()->mName, static_cast<unsigned int>(ST_Dialogue));
}

TEST_F(FoodPyramidScreenTest, ItemsThatDoNotFillARowAreLeftOut)
{
    // Eight items give 8 / 3 = 2 full rows, so items 6 and 7 get no widget.
    ASSERT_TRUE(sql("DELETE FROM FoodInfo WHERE ID = 8"));
    Testing::ScopedQuietLogs quiet;
    Screen_FoodPyramid* screen = openPyramid();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getRowCount(), 2);
    EXPECT_EQ(widget(103), nullptr);
    EXPECT_EQ(widget(406), nullptr);
    // Item 7 is new but not shown, so it must stay unviewed and can still pop in once its row is
    // complete.
    EXPECT_EQ(scalar("SELECT HasViewed FROM FoodInfo WHERE ID = 7"), "0");
}

TEST_F(FoodPyramidScreenTest, TheRenderShowsAFoundItemAndAMissingOne)
{
    ASSERT_NE(openPyramid(), nullptr);
    drawFrame();
    const Testing::PixelImage image = readSurface();
    // The apple (item 0) in red; the cheese (item 2) as a grey outline.
    const Vector2 apple = widget(400)->getWorldPosition();
    const Vector2 cheese = widget(402)->getWorldPosition();
    const Testing::Rgba red = image.atFromTop(static_cast<int>(apple.x), static_cast<int>(apple.y) + 4);
    const Testing::Rgba outline = image.atFromTop(static_cast<int>(cheese.x) + 10, static_cast<int>(cheese.y) + 6);
    // The margins separate a strong red from a near grey: (200, 40, 40) passes the first check and
    // would fail the second, while (90, 90, 90) does the opposite.
    EXPECT_GT(red.r, red.g + 100);
    EXPECT_LT(outline.r, outline.g + 40) << "no colour of its own";
}

} // namespace
