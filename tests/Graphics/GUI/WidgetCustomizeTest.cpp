#include "WidgetScript.h"

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

using WidgetCustomizeTest = WidgetManagerTestBase;

TEST_F(WidgetCustomizeTest, SnappingToTheAreaEdgesPerAxis)
{
    // A 40 x 20 widget in the area (0, 0) to (320, 480): margins 24 and 14.
    ProbeWidget* widget = addProbe(1, "A", Vector2(100, 100), Vector2(40, 20), 0);
    const AABB area(Vector2(0, 0), Vector2(320, 480));
    struct Case
    {
        int centreToEdge;
        Vector2 dropped;
        Vector2 placed;
    } cases[] = {
        {0, {30, 200}, {24, 200}},    // within 12 of the near edge
        {0, {40, 200}, {40, 200}},    // 16 away: stays
        {0, {36.9f, 200}, {24, 200}}, // 12.9 truncates to 12
        {0, {300, 470}, {296, 466}},  // far edges
        {0, {-50, -9}, {0, 0}},       // snapping comes first, then the clamp
        {0, {400, 600}, {320, 480}},  // the centre stays inside
        {1, {10, 470}, {0, 480}},     // centre to edge: no margin
        {1, {13, 200}, {13, 200}},
    };
    for (const Case& c : cases)
    {
        widget->mSnapCentreToEdge = c.centreToEdge;
        EXPECT_EQ(c.placed, mManager->_snapWidget(widget, c.dropped, area))
            << c.dropped.x << "," << c.dropped.y << " centre " << c.centreToEdge;
    }
}

TEST_F(WidgetCustomizeTest, FingersGrabAndDragMovableWidgets)
{
    ProbeWidget* fixed = addProbe(2, "F", Vector2(200, 100), Vector2(40, 40), 0);
    fixed->mMovable = false;
    ProbeWidget* widget = addProbe(1, "A", Vector2(100, 100), Vector2(40, 40), 0);
    widget->mRecordUpdates = true;
    mManager->mCustomizeMode = true;

    // No hooks, no updates, no events in customize mode.
    runScript({{"down 1 110 100; update", {}}});
    EXPECT_TRUE(mManager->mCustomizeChanged);
    EXPECT_EQ(widget, mManager->getFinger(1)->widget);

    struct Step
    {
        Vector2 finger;
        Vector2 position;
    } steps[] = {
        {{160, 240}, {150, 240}},                           // follows with the grab offset (10, 0)
        {{40, 240}, {24, 240}},                             // near the left edge: snaps
        {{40, 240}, {24, 240}},   {{310, 460}, {296, 456}}, // far edges
        {{500, 470}, {320, 470}},                           // too far to snap: clamped
    };
    for (const Step& step : steps)
    {
        mManager->touchMoved(1, step.finger, Vector2());
        mManager->update(0.0f);
        EXPECT_EQ(step.position, widget->getLocalPosition()) << step.finger.x << "," << step.finger.y;
    }
    // The finger stays moved, so the widget keeps following.
    EXPECT_EQ(FingerInfo::FS_Moved, mManager->getFinger(1)->state);

    // Lifting ends the finger as anywhere else.
    mManager->touchUp(1, Vector2());
    EXPECT_EQ((WidgetJournal{"A:releaseUp1", "focus A UP"}), mJournal);
    mJournal.clear();

    // A finger on a fixed widget grabs nothing and is tried again next time.
    run("down 2 200 100; update");
    EXPECT_EQ(FingerInfo::FS_New, mManager->getFinger(2)->state);
    EXPECT_EQ(nullptr, mManager->getFinger(2)->widget);
    EXPECT_EQ(WidgetJournal{}, mJournal);
}

TEST_F(WidgetCustomizeTest, TheMoveAreaLimitsTheDrag)
{
    ProbeWidget* widget = addProbe(1, "A", Vector2(100, 100), Vector2(20, 20), 0);
    widget->mMoveArea = AABB(Vector2(50, 50), Vector2(150, 150));
    mManager->mCustomizeMode = true;
    run("down 1 100 100; update; move 1 140 90; update");
    EXPECT_EQ(Vector2(136, 90), widget->getLocalPosition());
    run("move 1 300 20; update");
    EXPECT_EQ(Vector2(150, 50), widget->getLocalPosition());
}

TEST_F(WidgetCustomizeTest, ARemovedWidgetDropsItsGrab)
{
    ProbeWidget* widget = addProbe(1, "A", Vector2(100, 100), Vector2(40, 40), 0);
    mManager->mCustomizeMode = true;
    run("down 1 100 100; update");
    EXPECT_EQ(1u, mManager->mGrabOffsets.size());
    mManager->removeAndDestroyWidget(widget);
    EXPECT_TRUE(mManager->mGrabOffsets.empty());
    run("move 1 120 100; update; up 1");
    EXPECT_EQ(0, mManager->getFingerCount());
}

} // namespace
