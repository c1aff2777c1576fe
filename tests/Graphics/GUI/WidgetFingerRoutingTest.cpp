#include "WidgetScript.h"

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// The two overlapping probes: priority, not order, decides who is offered
// a finger first.
class WidgetFingerRoutingTest : public TwoProbesTestBase
{
};

TEST_F(WidgetFingerRoutingTest, ATapBetweenTwoUpdatesIsAPressAndARelease)
{
    runScript({
        {"down 1 80 50; up 1", {"B:acceptDown1", "focus B DOWN", "B:releaseUp1", "focus B UP"}},
        {"update", {}},
        // Over both: the tap goes to the first in depth-first order that takes it.
        {"down 2 60 50; up 2", {"B:acceptDown2", "focus B DOWN", "B:releaseUp2", "focus B UP"}},
        // Outside every widget: nothing to tell.
        {"down 3 200 200; up 3", {}},
    });
    EXPECT_EQ(0, mManager->getFingerCount());
}

TEST_F(WidgetFingerRoutingTest, LowerPriorityNumberTakesOverAMovingFinger)
{
    runScript({
        {"down 1 80 50; update", {"B:acceptDown1", "focus B DOWN"}},
        {"update", {"B:releaseStayed1"}},
        {"move 1 60 50; update", {"A:acceptEntered1", "B:lost1", "focus B LOST", "focus A ENTERED"}},
        // Nothing has a lower number than A: it keeps the finger.
        {"move 1 40 50; update", {"A:releaseMoved1"}},
        {"up 1", {"A:releaseUp1", "focus A UP"}},
        // A new finger over both goes to the lower number.
        {"down 2 60 50; update", {"A:acceptDown2", "focus A DOWN"}},
        {"up 2", {"A:releaseUp2", "focus A UP"}},
    });
}

TEST_F(WidgetFingerRoutingTest, ADecliningWidgetIsPassedOver)
{
    a->mTakesDown = false;
    a->mTakesEntered = false;
    runScript({
        {"down 1 60 50; update", {"A:acceptDown1", "B:acceptDown1", "focus B DOWN"}},
        {"move 1 55 50; update", {"A:acceptEntered1", "B:releaseMoved1"}},
    });
}

TEST_F(WidgetFingerRoutingTest, SingleTouchIgnoresASecondFingerEntirely)
{
    runScript({
        {"down 1 80 50; update", {"B:acceptDown1", "focus B DOWN"}},
        {"down 2 40 50; update", {"B:releaseStayed1"}},
        {"move 2 45 50; up 2; update", {"B:releaseStayed1"}},
        {"up 1", {"B:releaseUp1", "focus B UP"}},
    });
    EXPECT_EQ(0, mManager->getFingerCount());
}

TEST_F(WidgetFingerRoutingTest, FingersEnterLeaveAndAreOfferedAgain)
{
    runScript({
        // Down outside everything: nobody is told, and it is never new again.
        {"down 1 200 50; update", {}},
        {"update", {}},
        {"move 1 80 50; update", {"B:acceptEntered1", "focus B ENTERED"}},
        {"move 1 200 50; update", {"B:releaseLeft1", "focus B LEFT"}},
        // Lifted without a widget and no longer new: nothing to tell.
        {"up 1", {}},
    });

    // A holder that gives up a moving finger inside its box is offered it
    // again in the same update.
    b->mReleasesMoved = true;
    runScript({
        {"down 2 80 50; update", {"B:acceptDown2", "focus B DOWN"}},
        {"move 2 85 50; update", {"B:releaseMoved2", "focus B MOVED", "B:acceptEntered2", "focus B ENTERED"}},
    });

    // Giving up a finger that stays.
    b->mReleasesStayed = true;
    runScript({{"update", {"B:releaseStayed2", "focus B STAYED"}}, {"update", {}}});
}

TEST_F(WidgetFingerRoutingTest, HiddenWidgetsGetNothingDisabledOnesGetEverything)
{
    mManager->mMultiTouch = true;
    a->mRecordUpdates = true;
    b->mRecordUpdates = true;
    b->mVisible = false;
    a->setEnabled(false);
    runScript({
        {"down 1 80 50; update", {"A:update"}},
        {"move 1 60 50; update", {"A:acceptEntered1", "focus A ENTERED", "A:update"}},
    });

    // The base widget takes no finger.
    auto* plain = new Widget(9, WT_LABEL, Vector2(200, 200), Vector2(50, 50), WO_Portrait, 0);
    mManager->addWidget(plain, 0);
    run("down 2 200 200; update");
    ASSERT_NE(nullptr, mManager->getFinger(2));
    EXPECT_EQ(nullptr, mManager->getFinger(2)->widget);
}

TEST_F(WidgetFingerRoutingTest, ARepeatedIdEndsTheOldFingerFirst)
{
    mManager->mMultiTouch = true;
    runScript({
        {"down 1 80 50; update", {"B:acceptDown1", "focus B DOWN"}},
        {"down 1 40 50", {"B:releaseUp1", "focus B UP"}},
        {"update", {"A:acceptDown1", "focus A DOWN"}},
        // An old finger without a widget is offered as new before it ends.
        {"down 3 80 50; down 3 200 200", {"B:acceptDown3", "focus B DOWN", "B:releaseUp3", "focus B UP"}},
        {"update", {"A:releaseStayed1"}},
    });
    EXPECT_EQ(2, mManager->getFingerCount());
}

TEST_F(WidgetFingerRoutingTest, MultiTouchRoutesEachFingerOnItsOwn)
{
    mManager->mMultiTouch = true;
    runScript({
        {"down 2 80 50; down 1 40 50; update", {"A:acceptDown1", "focus A DOWN", "B:acceptDown2", "focus B DOWN"}},
        {"up 1; up 2", {"A:releaseUp1", "focus A UP", "B:releaseUp2", "focus B UP"}},
    });
}

TEST_F(WidgetFingerRoutingTest, UpdatesReportEventsWithOneSharedRecord)
{
    a->mReports = true;
    b->mReports = true;
    runScript({{"update", {"event B id2 n1", "event A id1 n2"}}});
    b->mVisible = false;
    runScript({{"update", {"event A id1 n1"}}});
}

TEST_F(WidgetFingerRoutingTest, ADisabledManagerIgnoresTouchesAndUpdates)
{
    a->mRecordUpdates = true;
    mManager->mEnabled = false;
    runScript({{"down 1 40 50; update; up 1", {}}});
    EXPECT_EQ(0, mManager->getFingerCount());
    mManager->mEnabled = true;
    runScript({{"down 1 40 50; update", {"A:acceptDown1", "focus A DOWN", "A:update"}}});
}

TEST_F(WidgetFingerRoutingTest, ClearingFingersTellsHoldersAndResetsEveryWidget)
{
    mManager->mMultiTouch = true;
    b->mVisible = false;
    runScript({
        {"down 1 40 50; down 2 200 200; update", {"A:acceptDown1", "focus A DOWN"}},
    });
    mManager->_clearFingers();
    EXPECT_EQ((WidgetJournal{"A:lost1", "B:reset", "A:reset"}), mJournal);
    EXPECT_EQ(0, mManager->getFingerCount());
}

} // namespace
