/*
 * Checks who receives a touch or accelerometer event, and in what form. Touch positions arrive as
 * fractions of the screen, are turned into pixels, and go to the first responder and then to the
 * screens from the top down until one consumes them. A running transition keeps touches from the
 * screens but not from the first responder. The fixture stacks screens A, B and C, with C on top,
 * and the receivers write to one journal that the tests compare in order.
 */
#include "Graphics/GUI/ScreenCoord.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "support/engine/ScreenFixtures.h"
#include <algorithm>

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

class ScreenInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Error + 1;
        mSavedScreen = ScreenCoord::sScreenSize;
        // With 320 by 480 pixels, the fraction (0.5, 0.25) becomes (160, 120).
        ScreenCoord::setScreen(Vector2(320, 480), Vector2());
        resetScreenManager();
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new RecordingScreenLoader(mJournal, {1, 2, 3})), 50);
        for (unsigned int name : {1u, 2u, 3u})
        {
            ScreenManager::pushScreen(name);
        }
        ScreenManager::update(0.0f);
        for (GameScreen* s : ScreenManager::mScreenStack)
        {
            // The cast holds because the loader registered above built these screens. With the
            // flag set, their journal entries carry the pixel positions.
            static_cast<RecordingScreen*>(s)->mRecordTouchPositions = true;
        }
        mJournal.clear();
    }

    void TearDown() override
    {
        // The manager's state is static and would otherwise carry over into the next test.
        resetScreenManager();
        ScreenCoord::sScreenSize = mSavedScreen;
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    RecordingScreen& screen(int index) { return *static_cast<RecordingScreen*>(ScreenManager::getScreenAt(index)); }

    // The first responder: records every event and handles those whose type
    // is in `handles`.
    struct FirstResponder : Callback
    {
        FirstResponder(Journal& j, std::vector<int> h) : journal(j), handles(std::move(h)) {}
        void invoke(void* data) override
        {
            auto* details = static_cast<TouchEventDetails*>(data);
            journal.push_back("first" + std::to_string(details->type) + "@" +
                              std::to_string(static_cast<int>(details->position.x)) + "," +
                              std::to_string(static_cast<int>(details->position.y)));
            // Decided anew for each event, so handling a down says nothing about the move and the
            // up that follow.
            details->handled = std::find(handles.begin(), handles.end(), details->type) != handles.end();
        }
        Journal& journal;
        std::vector<int> handles;
    };

    Journal mJournal;
    Vector2 mSavedScreen;
    int mSavedSeverity = 0;
};

TEST_F(ScreenInputTest, TouchesGoTopDownInPixelsUntilAScreenConsumesThem)
{
    // C now lets events through while B still consumes them, so A at the bottom gets none.
    screen(2).mConsumesInput = false;
    ScreenManager::touchDown(4, Vector2(0.5f, 0.25f));
    ScreenManager::touchMoved(4, Vector2(0.25f, 0.5f), Vector2(0.5f, 0.25f));
    ScreenManager::touchUp(4, Vector2(0.25f, 0.5f));
    EXPECT_EQ((Journal{"C:down4@160,120", "B:down4@160,120", "C:moved4@80,240<160,120", "B:moved4@80,240<160,120",
                       "C:up4@80,240", "B:up4@80,240"}),
              mJournal);

    mJournal.clear();
    ScreenManager::accelerometerChanged(0, -1, 0);
    EXPECT_EQ((Journal{"C:accel", "B:accel"}), mJournal);
}

TEST_F(ScreenInputTest, NoTouchReachesAScreenWhileATransitionRuns)
{
    ScriptedTransitionLoader transitions(mJournal, 100, 1);
    transitions.mPhases[100] = {TP_In, TP_Covered, TP_Out, TP_Out, TP_Finished};
    ScreenManager::mTouchFirstResponderCallback = SharedPtr<Callback>(new FirstResponder(mJournal, {}));
    ScreenManager::commitScreenChanges(100, 1.0f);
    mJournal.clear();

    // Frame by frame: a touch made before each update, then the update.
    for (int frame = 0; frame < 4; ++frame)
    {
        // The first touch comes before any update, so screens are cut off from the commit on. The
        // responder handles nothing, which leaves the transition as the reason that C gets no
        // touch; accelerometer events still pass.
        ScreenManager::touchDown(frame, Vector2(0, 0));
        ScreenManager::accelerometerChanged(0, -1, 0);
        EXPECT_EQ((Journal{"first0@0,0", "C:accel"}), mJournal) << "frame " << frame;
        mJournal.clear();
        ScreenManager::update(0.1f);
        mJournal.clear();
    }
    ScreenManager::update(0.1f); // reports finished and deletes the transition
    mJournal.clear();
    ScreenManager::touchDown(9, Vector2(0, 0));
    EXPECT_EQ((Journal{"first0@0,0", "C:down9@0,0"}), mJournal);
}

TEST_F(ScreenInputTest, AHandledEventStopsAtTheFirstResponderOnly)
{
    ScreenManager::mTouchFirstResponderCallback = SharedPtr<Callback>(new FirstResponder(mJournal, {0}));
    ScreenManager::touchDown(1, Vector2(1, 1));
    // C never saw the down, yet it gets the move and the up, because handling applies to one event
    // and not to the whole touch.
    ScreenManager::touchMoved(1, Vector2(0.5f, 0.5f), Vector2(1, 1));
    ScreenManager::touchUp(1, Vector2(0.5f, 0.5f));
    EXPECT_EQ(
        (Journal{"first0@320,480", "first1@160,240", "C:moved1@160,240<320,480", "first2@160,240", "C:up1@160,240"}),
        mJournal);
}

} // namespace
