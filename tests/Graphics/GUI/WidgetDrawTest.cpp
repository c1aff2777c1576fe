/*
 * Checks which widgets drawAll and drawLayerRange ask to draw, in which order, and how customize
 * mode changes the choice. Probes from addDrawn note each draw in the shared mJournal, so clearing
 * it before a call leaves just that call's draws to compare.
 */
#include "Graphics/SpriteBatch.h"
#include "WidgetScript.h"

#include <cmath>
#include <set>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// Which widgets the manager asks to draw; no GL is touched, since the probes
// draw nothing into the batch.
class WidgetDrawTest : public WidgetManagerTestBase
{
protected:
    ProbeWidget* addDrawn(int id, const std::string& label, Vector2 position, int layer)
    {
        ProbeWidget* widget = addProbe(id, label, position, Vector2(40, 40), 0);
        widget->setLayer(layer);
        widget->mRecordDraws = true;
        return widget;
    }

    SpriteBatch mBatch;
};

TEST_F(WidgetDrawTest, VisibleWidgetsOnTheScreenDrawNewestFirst)
{
    // Positions are centres and half the size is 20, so B's box ends at x = 0 and still counts as
    // on the screen, while C's ends at -1 and is left out.
    addDrawn(1, "A", Vector2(100, 100), 0);
    addDrawn(2, "B", Vector2(-20, 100), 1); // its box touches the left edge
    addDrawn(3, "C", Vector2(-21, 100), 1); // just off the screen
    addDrawn(4, "D", Vector2(160, 500), 2); // overlaps the bottom
    ProbeWidget* hidden = addDrawn(5, "E", Vector2(50, 50), 0);
    hidden->mVisible = false;

    mManager->drawAll(mBatch);
    EXPECT_EQ((WidgetJournal{"D:draw", "B:draw", "A:draw"}), mJournal);

    // Both bounds are inclusive and -1 leaves that end open: {1, -1} drops only A on layer 0, {-1,
    // 1} drops only D on layer 2.
    struct Case
    {
        int lowest, highest;
        WidgetJournal expected;
    } cases[] = {
        {-1, -1, {"D:draw", "B:draw", "A:draw"}},
        {1, -1, {"D:draw", "B:draw"}},
        {-1, 1, {"B:draw", "A:draw"}},
        {1, 1, {"B:draw"}},
        {3, 4, {}},
    };
    for (const Case& c : cases)
    {
        mJournal.clear();
        mManager->drawLayerRange(mBatch, c.lowest, c.highest);
        EXPECT_EQ(c.expected, mJournal) << c.lowest << ".." << c.highest;
    }

    // Disabled managers still draw.
    mManager->mEnabled = false;
    mJournal.clear();
    mManager->drawAll(mBatch);
    EXPECT_EQ(3u, mJournal.size());
}

TEST_F(WidgetDrawTest, CustomizeModeJigglesMovableWidgetsUntilOneIsGrabbed)
{
    ProbeWidget* movable = addDrawn(1, "A", Vector2(100, 100), 0);
    ProbeWidget* offScreen = addDrawn(2, "B", Vector2(-500, 100), 0);
    ProbeWidget* fixed = addDrawn(3, "C", Vector2(-500, 200), 0);
    fixed->mMovable = false;
    mManager->mCustomizeMode = true;

    // Allowed lengths of the jiggle offset in hundredths, so an offset of length 0.36 counts as
    // 36.
    const std::set<int> radii = {0, 4, 32, 36, 64, 68, 96, 100};
    for (int frame = 0; frame < 20; ++frame)
    {
        mJournal.clear();
        mManager->drawAll(mBatch);
        // Jiggling widgets draw without the screen test; the fixed one is off screen.
        EXPECT_EQ((WidgetJournal{"B:draw", "A:draw"}), mJournal);
        // Rounding absorbs float error; cutting off 35.9999 would give 35, which is not in the
        // set.
        const int radius = static_cast<int>(std::lround(movable->mDrawOffset.length() * 100.0f));
        EXPECT_TRUE(radii.count(radius)) << radius;
    }
    EXPECT_EQ(Vector2(), fixed->mDrawOffset);

    // Grabbing A ends the jiggling for every widget. B at x = -500 is subject to the screen test
    // again and drops out, while A keeps the draw offset it had at that moment.
    run("down 1 100 100; update");
    const Vector2 kept = movable->mDrawOffset;
    mJournal.clear();
    mManager->drawAll(mBatch);
    EXPECT_EQ(WidgetJournal{"A:draw"}, mJournal);
    EXPECT_EQ(kept, movable->mDrawOffset);
    (void)offScreen;
}

} // namespace
