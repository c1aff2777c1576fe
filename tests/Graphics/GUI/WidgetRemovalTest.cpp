/*
 * Runs finger commands against two overlapping probes and removes widgets either between script
 * rows or from inside the handler's focus and event callbacks. The callbacks are installed before
 * the script runs, because the manager calls them while it is still working through a command.
 * What the manager did is read from the shared journal, where the order of entries counts as much
 * as their presence. A missing entry is evidence as well: it shows that a removed widget was not
 * called again.
 */
#include "WidgetScript.h"

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// Widgets removed while fingers, grabs or other widgets still point at them,
// including from inside the manager's own calls. Run under the address
// sanitizer build these also prove that nothing reads a freed widget.
class WidgetRemovalTest : public TwoProbesTestBase
{
};

// The touch at x = 80 lies in B alone. After B is gone the finger record remains with a null
// widget, and moving to x = 60, inside A, makes A take it as an entering finger.
TEST_F(WidgetRemovalTest, AFingerOutlivesTheWidgetThatHeldIt)
{
    runScript({{"down 1 80 50; update", {"B:acceptDown1", "focus B DOWN"}}});
    mManager->removeAndDestroyWidget(b);
    EXPECT_EQ(WidgetJournal{"B:deleted"}, mJournal);
    ASSERT_NE(nullptr, mManager->getFinger(1));
    EXPECT_EQ(nullptr, mManager->getFinger(1)->widget);
    runScript({
        {"update", {}},
        {"move 1 60 50; update", {"A:acceptEntered1", "focus A ENTERED"}},
        {"up 1", {"A:releaseUp1", "focus A UP"}},
    });
}

TEST_F(WidgetRemovalTest, OtherWidgetsHearOfARemovedWidget)
{
    a->mPartner = b;
    ProbeWidget* child = new ProbeWidget(3, "C", Vector2(0, 0), Vector2(10, 10), mJournal);
    child->mManager = mManager.get();
    b->addChild(child);
    a->mPartner = child;

    // A's partner is the child C, not B itself, so the notice has to cover widgets nested in the
    // removed one. C goes first, A hears of it and clears its pointer, and B goes last.
    mManager->removeAndDestroyWidget(b);
    EXPECT_EQ((WidgetJournal{"C:deleted", "A:partnerGone", "B:deleted"}), mJournal);
    EXPECT_EQ(nullptr, a->mPartner);
    EXPECT_EQ(a, mManager->getWidget(1));
    EXPECT_EQ(nullptr, mManager->getWidget(3));
}

TEST_F(WidgetRemovalTest, AHandlerMayDestroyEveryWidgetDuringAnUpdate)
{
    mManager->mMultiTouch = true;
    mHandler.onFocus = [this](Widget*, FocusEvent event) {
        if (event == FE_FINGER_DOWN)
        {
            mManager->clearAndDestroyAllWidgets();
        }
    };
    // With this set, an update of A would leave an event entry, so its absence from the rows below
    // shows that A was not updated after the handler destroyed it.
    a->mReports = true;
    runScript({
        // Finger 1 goes to A; the handler then destroys A and B, so finger 2
        // finds nobody and no widget is updated.
        {"down 1 40 50; down 2 80 50; update", {"A:acceptDown1", "focus A DOWN", "B:deleted", "A:deleted"}},
        {"move 1 45 50; move 2 60 50; update", {}},
        {"up 1; up 2", {}},
    });
    EXPECT_EQ(0, mManager->getFingerCount());
}

TEST_F(WidgetRemovalTest, AHandlerMayDestroyTheWidgetThatReported)
{
    a->mReports = true;
    b->mReports = true;
    // B is updated before A and disappears in the middle of that pass; A must still get its turn
    // in the same update.
    mHandler.onEvent = [this](int id, const Widget::WidgetActionRet&) {
        if (id == 2)
        {
            mManager->removeAndDestroyWidget(mManager->getWidget(2));
        }
    };
    runScript({{"update", {"event B id2 n1", "B:deleted", "event A id1 n2"}}, {"update", {"event A id1 n1"}}});
}

TEST_F(WidgetRemovalTest, AHandlerMayClearTheFingersDuringAnUpdate)
{
    mManager->mMultiTouch = true;
    // Finger 2 is already down when the handler clears the fingers during finger 1's press, so B
    // never gets to accept it. The later lifts refer to fingers that no longer exist and leave no
    // entry.
    mHandler.onFocus = [this](Widget*, FocusEvent event) {
        if (event == FE_FINGER_DOWN)
        {
            mManager->_clearFingers();
        }
    };
    runScript({
        {"down 1 40 50; down 2 80 50; update", {"A:acceptDown1", "focus A DOWN", "A:lost1", "B:reset", "A:reset"}},
        {"update; up 1; up 2", {}},
    });
    EXPECT_EQ(0, mManager->getFingerCount());
}

TEST_F(WidgetRemovalTest, AHandlerMayRemoveAWidgetDuringATakeover)
{
    // B is destroyed between its own loss of the finger and A's entered event. The takeover must
    // still finish, and A must receive the later lift.
    mHandler.onFocus = [this](Widget* widget, FocusEvent event) {
        if (event == FE_FINGER_LOST)
        {
            mManager->removeAndDestroyWidget(widget);
        }
    };
    runScript({
        {"down 1 80 50; update", {"B:acceptDown1", "focus B DOWN"}},
        {"move 1 60 50; update", {"A:acceptEntered1", "B:lost1", "focus B LOST", "B:deleted", "focus A ENTERED"}},
        {"up 1", {"A:releaseUp1", "focus A UP"}},
    });
}

TEST_F(WidgetRemovalTest, ATapWhoseWidgetGoesOnPressEndsQuietly)
{
    mHandler.onFocus = [this](Widget* widget, FocusEvent event) {
        if (event == FE_FINGER_DOWN)
        {
            mManager->removeAndDestroyWidget(widget);
        }
    };
    // There is no update command in this row, yet the press still reaches B. The lift then finds
    // no widget, so no release is recorded.
    runScript({{"down 1 80 50; up 1", {"B:acceptDown1", "focus B DOWN", "B:deleted"}}});
    EXPECT_EQ(0, mManager->getFingerCount());
}

TEST_F(WidgetRemovalTest, DestroyingTheManagerTellsNoWidget)
{
    runScript({{"down 1 80 50; update", {"B:acceptDown1", "focus B DOWN"}}});
    a->mPartner = b;
    // A has a partner and B holds a finger, yet neither a partnerGone nor a lost entry may appear.
    // TearDown resets the pointer again, which does nothing once it is empty.
    mManager.reset();
    EXPECT_EQ((WidgetJournal{"B:deleted", "A:deleted"}), mJournal);
}

} // namespace
