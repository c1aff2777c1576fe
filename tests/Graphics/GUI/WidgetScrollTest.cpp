/*
 * Checks the offset arithmetic of the scrollable group, the scrollable set and the icon list:
 * bounds, dragging, easing to a target and picking by position. Small fixtures build a widget with
 * its content, and a FingerScript plays fingers and updates on it, with ticks supplying the runs
 * of updates that let a motion settle. Offsets are read directly from the widgets between runs,
 * since most of these tests care about position and not about reports. The remaining tests cover
 * slider linking, destroyed content and empty or degenerate layouts.
 */
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "WidgetFingerScript.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// The count must not be negative, as the cast would turn it into a huge size.
std::vector<Step> ticks(int count, float dt = 0.1f)
{
    return std::vector<Step>(static_cast<std::size_t>(count), tick(dt));
}

struct GroupFixture
{
    Widget_ScrollableGroup scroller{15, {160, 240}, {320, 300}};
    Widget_Group content{16, {160, 240}, {320, 900}};

    // The scroller is given the address of this fixture's own member, so the fixture must not be
    // copied or moved.
    GroupFixture() { scroller.setGroup(&content); }
};

TEST(ScrollableGroup, BoundsSnapOverscrollAndSpringBack)
{
    GroupFixture f;
    // The content is 900 high and the view 300, so it can travel (900 - 300) / 2 = 300 each way.
    EXPECT_EQ(f.scroller.mMaxOffset, Vector2(0, 300));
    EXPECT_EQ(f.scroller.mMinOffset, Vector2(0, -300));
    // The sign flips: direction -1 leads to the largest offset.
    f.scroller.snapTo(Vector2(0, -1));
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, 300.0f);

    FingerScript script(f.scroller);
    std::vector<bool> accepted;
    script.run({down({100, 100})}, &accepted);
    EXPECT_FALSE(accepted[0]); // left to the content
    script.run({enter({100, 100}, 1)}, &accepted);
    EXPECT_TRUE(accepted[1]);
    script.run({move({100, 140}, 1)});
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, 320.0f); // half the finger's motion
    // At half speed, twenty moves of 40 points would add 400 to the offset, but the overscroll
    // stops it at 480.
    for (int i = 0; i < 20; ++i)
    {
        script.run({move({100, 180.0f + 40.0f * i}, 1)});
    }
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, 480.0f); // no further than 200 past the bound

    script.run({up({100, 1000}, 1), tick(0.1f)});
    // The overshoot was 480 - 300 = 180, and one update of 0.1 seconds removes half of it. Further
    // updates end exactly on the bound, where the content sits at 240 + 300 = 540.
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, 390.0f);
    script.run(ticks(10));
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, 300.0f);
    EXPECT_FLOAT_EQ(f.content.getLocalPosition().y, 540.0f);
}

TEST(ScrollableGroup, ScriptedMoveEasesAndIgnoresFingers)
{
    GroupFixture f;
    f.scroller.snapTo(Vector2(0, -1));
    f.scroller.dollyTo(Vector2(0, 1), 0.25f);
    FingerScript script(f.scroller);
    // The offset runs from 300 to -300. After a third of the time it is a quarter of the way, at
    // 150, as a cosine ease gives: (1 - cos 60°) / 2 = 0.25. A linear move would be at 100. The
    // finger's 300 points must not show up in the offset.
    script.run({enter({100, 100}), tick(0.25f / 3.0f), move({100, 400})});
    EXPECT_NEAR(f.scroller.mOffset.y, 150.0f, 1e-3f);
    // The extra short tick makes sure that rounding in the three thirds cannot leave the move just
    // short of its end.
    script.run({tick(0.25f / 3.0f), tick(0.25f / 3.0f), tick(0.01f)});
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, -300.0f);
    EXPECT_FLOAT_EQ(f.scroller.mDollyTime, -1.0f);
}

TEST(ScrollableGroup, SnapToAMemberAndForgetADestroyedGroup)
{
    GroupFixture f;
    // The member lies 300 below the view's centre at y = 240, so an offset of -300 brings it to
    // the centre.
    Widget_Group member(42, {160, 540}, {10, 10});
    f.content.addWidget(&member);
    f.scroller.snapTo(42);
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, -300.0f);
    f.scroller.snapTo(43); // not a member: ignored
    EXPECT_FLOAT_EQ(f.scroller.mOffset.y, -300.0f);

    // The scroller has to forget the group on this call; the update that follows must cope with
    // having none.
    f.scroller.widgetDestroyed(&f.content);
    EXPECT_EQ(f.scroller.getGroup(), nullptr);
    Widget::WidgetActionRet result;
    EXPECT_FALSE(f.scroller.update(0.1f, result));
}

struct SetFixture
{
    Widget_ScrollableSet set{14, {160, 240}, {320, 480}};
    // The pages are owned here, and the set receives plain pointers. Holding them by unique_ptr
    // keeps those pointers valid when the vector grows.
    std::vector<std::unique_ptr<Widget_Group>> pages;

    explicit SetFixture(int count)
    {
        set.setDistanceBetween(200.0f);
        for (int i = 0; i < count; ++i)
        {
            pages.push_back(std::make_unique<Widget_Group>(100 + i, Vector2(0, 0), Vector2(200, 400)));
            set.addGroup(pages.back().get());
        }
    }
};

TEST(ScrollableSet, DragPicksTheNearestPageAndEasesOntoIt)
{
    SetFixture f(3);
    // Pages start at the set's own x of 160 and follow at the distance of 200.
    EXPECT_EQ(f.set.mGroupBaseX, (std::vector<int32_t>{160, 360, 560}));
    FingerScript script(f.set);
    // The down gives the finger its position first, so that the enter starts with equal last and
    // current positions and adds no jump. The drag of -260 is 1.3 pages, and the nearest page is
    // 1.
    script.run({down({300, 100}), enter({300, 100}), move({40, 100})});
    EXPECT_FLOAT_EQ(f.set.mOffset, -260.0f);
    EXPECT_EQ(f.set.getCurrentIndex(), 1);
    // A quarter of the remaining 60 points is covered in this update: -260 becomes -245. The rest
    // settles on -200, which puts page 1 at 360 - 200 = 160.
    script.run({up({40, 100}), tick(0.1f)});
    EXPECT_FLOAT_EQ(f.set.mOffset, -245.0f);
    script.run(ticks(40));
    EXPECT_FLOAT_EQ(f.set.mOffset, -200.0f);
    EXPECT_EQ(f.set.getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(f.pages[1]->getLocalPosition().x, 160.0f);
}

TEST(ScrollableSet, FlickTurnsOnePageAndSpringsBackAtTheEnd)
{
    struct Case
    {
        const char* name;
        int start;
        float motion;
        int page;
    };
    // Twenty points is far below half a page, so the nearest page would still be the starting one;
    // the page turns because of the flick. At either end there is no page to turn to and the set
    // returns.
    const Case cases[] = {
        {"flick left from page 1", 1, -20, 2},
        {"flick right from page 1", 1, 20, 0},
        {"flick left on the last page", 2, -20, 2},
        {"flick right on the first page", 0, 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetFixture f(3);
        f.set.setIndex(c.start);
        FingerScript script(f.set);
        script.run({down({300, 100}), enter({300, 100}), move({300 + c.motion, 100}), tick(0.1f), up({280, 100})});
        script.run(ticks(60));
        EXPECT_EQ(f.set.getCurrentIndex(), c.page);
        EXPECT_FLOAT_EQ(f.set.mOffset, -200.0f * c.page);
    }
}

TEST(ScrollableSet, ScriptedPageChangeHoldsThenEases)
{
    SetFixture f(3);
    f.set.dollyFromTo(0, 2, 2.0f);
    FingerScript script(f.set);
    std::vector<float> offsets;
    // The offset is still 0 after three updates (0.75 seconds), has left it after the fourth and
    // is close to -400 after the eleventh (2.75 seconds). The current index changes later than the
    // offset, on the twelfth update.
    for (int i = 0; i < 12; ++i)
    {
        script.run({tick(0.25f)});
        offsets.push_back(f.set.mOffset);
        if (i < 11)
        {
            EXPECT_EQ(f.set.getCurrentIndex(), 0) << i;
        }
    }
    EXPECT_FLOAT_EQ(offsets[0], 0.0f);
    EXPECT_FLOAT_EQ(offsets[2], 0.0f);
    EXPECT_LT(offsets[3], 0.0f);
    EXPECT_NEAR(offsets[10], -400.0f, 1e-3f);
    EXPECT_EQ(f.set.getCurrentIndex(), 2);
    EXPECT_EQ(f.set.mDollyTarget, -1);
}

TEST(ScrollableSet, LinkedSliderShowsAndSetsThePage)
{
    SetFixture f(5);
    Widget_Slider slider(9, {160, 400}, {220, 40});
    slider.setHandleSize({20, 40});
    f.set.linkSlider(&slider);
    EXPECT_FLOAT_EQ(slider.mSlideStep, 0.0025f);
    // Five pages leave four steps between them, so a slider value of 0.5 means page 2.
    EXPECT_EQ(slider.mStepCount, 4);
    slider.setValue(0.5f);
    f.set.sliderMoved(&slider);
    EXPECT_EQ(f.set.getCurrentIndex(), 2);
    // One slide step is worth 0.0025 * 800 = 2 points of travel, which the tolerance covers.
    EXPECT_NEAR(f.set.mOffset, -400.0f, 2.5f);

    // A slider that was never linked must not change the page.
    Widget_Slider stranger(10, {0, 0}, {100, 10});
    f.set.sliderMoved(&stranger);
    EXPECT_EQ(f.set.getCurrentIndex(), 2);

    f.set.widgetDestroyed(&slider);
    EXPECT_EQ(f.set.mLinkedSlider, nullptr);
    f.set.setIndex(4); // no slider left to update
    EXPECT_EQ(f.set.getCurrentIndex(), 4);
}

TEST(ScrollableSet, FewerThanTwoPagesAndDestroyedPagesAreSafe)
{
    for (int count : {0, 1})
    {
        SCOPED_TRACE(count);
        SetFixture f(count);
        Widget_Slider slider(9, {160, 400}, {220, 40});
        const float step = slider.mSlideStep;
        // With fewer than two pages there is no distance for the slider to cover, so its slide
        // step stays as it was and the step count is 0.
        f.set.linkSlider(&slider);
        EXPECT_FLOAT_EQ(slider.mSlideStep, step);
        EXPECT_EQ(slider.mStepCount, 0);
        // Both targets lie beyond the existing pages; the index must stay 0 and the offset must
        // remain a finite number.
        f.set.setIndex(3);
        f.set.dollyTo(2, 0.5f);
        FingerScript script(f.set);
        script.run(ticks(10));
        slider.setValue(0.5f);
        f.set.sliderMoved(&slider);
        EXPECT_EQ(f.set.getCurrentIndex(), 0);
        EXPECT_TRUE(std::isfinite(f.set.mOffset));
    }
    SetFixture f(3);
    f.set.setIndex(2);
    // The current page is also the last one, so the index has to drop from 2 to 1 along with the
    // count.
    f.set.widgetDestroyed(f.pages[2].get());
    EXPECT_EQ(f.set.getCount(), 2);
    EXPECT_EQ(f.set.getCurrentIndex(), 1);
    FingerScript script(f.set);
    script.run(ticks(3));
}

// 3 icons per row, 40 x 40 icons, padding 10, edge 5, 100 high; centred at
// (100, 100), so the first icon is centred at (50, 75).
Widget_IconList makeIconList(int icons)
{
    Widget_IconList list(5, {100, 100}, {10, 10});
    list.setIconListSizes({40, 40}, 3, 100, 5, 10);
    for (int i = 0; i < icons; ++i)
    {
        // Ids start at 10 so that an icon's id cannot be mistaken for its index: icon 4 has id 14.
        list.addIcon("icon" + std::to_string(i) + ".png", 10 + i);
    }
    return list;
}

TEST(IconList, MinimumOffsetFromTheRows)
{
    Widget_IconList list = makeIconList(7);
    // The width follows from the layout and replaces the one passed to the constructor: 3 * 40 + 2
    // * 10 + 2 * 5 = 150.
    EXPECT_EQ(list.getSize(), Vector2(150, 100));
    // Seven icons need three rows. A row takes 40 + 10 and the edges 2 * 5, so the content is 160
    // high and can scroll by 100 - 160 = -60. A single row fits, which leaves 0.
    EXPECT_FLOAT_EQ(list.mMinOffset, -60.0f);
    EXPECT_FLOAT_EQ(makeIconList(3).mMinOffset, 0.0f);

    Widget_IconList degenerate(5, {100, 100}, {10, 10});
    // Zero icons per row and zero sizes would be divisors in the row and position arithmetic; the
    // list must answer with no scrolling and no icon.
    degenerate.setIconListSizes({0, 0}, 0, 100, 0, 0);
    degenerate.addIcon("a.png", 1);
    EXPECT_FLOAT_EQ(degenerate.mMinOffset, 0.0f);
    EXPECT_EQ(degenerate._iconFromPos({0, 0}), -1);
}

TEST(IconList, ATapWithoutMovingChoosesTheIconOnce)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> ids; // -1 nothing
        int lastSelected;
    };
    // Icon centres are 50 apart, so (100, 125) is column 1 of row 1, index 4 and id 14. An icon is
    // reported in the first update after the lift and not again, while the last selection remains.
    // A single point of movement already cancels the choice. At (150, 200) there is no icon, as
    // the third row holds just the seventh icon, in its first column.
    const Case cases[] = {
        {"tap the first icon", {down({50, 75}), tick(), up({50, 75}), tick(), tick()}, {-1, 10, -1}, 0},
        {"tap the fifth icon", {down({100, 125}), up({100, 125}), tick()}, {14}, 4},
        {"moved by one point", {down({50, 75}), move({50, 76}), up({50, 76}), tick()}, {-1}, -1},
        {"tap below the last icon", {down({150, 200}), up({150, 200}), tick()}, {-1}, -1},
        {"slid off", {down({50, 75}), leave({500, 75}), tick()}, {-1}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_IconList list = makeIconList(7);
        FingerScript script(list);
        const auto reports = script.run(c.steps);
        ASSERT_EQ(reports.size(), c.ids.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
        {
            EXPECT_EQ(reports[i].fired ? reports[i].result.valInt1 : -1, c.ids[i]) << "update " << i;
        }
        EXPECT_EQ(list.mLastSelected, c.lastSelected);
        // Lifting and sliding off must both release the finger, or the list would keep pointing at
        // one it no longer holds.
        EXPECT_EQ(list.mFinger, nullptr);
    }
}

} // namespace
