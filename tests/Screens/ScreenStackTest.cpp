/*
 * Checks the order in which the screen manager applies queued changes, updates and draws its
 * screens, and runs transitions. Pushes, pops and swaps wait in a queue, which is applied at the
 * start of an update once a commit or a covering transition allows it. Screens, transitions and
 * callbacks record their calls in one journal, and most tests compare it as a whole, so an extra
 * call fails as surely as a missing one. The manager is static, so the fixture resets it around
 * each test. Screen 1 records as A, 2 as B and so on.
 */
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "support/engine/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

constexpr float kFrame = 1.0f / 60.0f;

// One row of a frame table: what the test does before the update, and the
// journal the update (with that action) must produce.
struct Frame
{
    // May be empty, for a frame in which only the update happens.
    std::function<void()> before;
    Journal expected;
};

class ScreenStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        // Some tests ask for screens or transitions that do not exist; this threshold lies above
        // Error and keeps those messages out of the output.
        Logger::mMinimalSeverityToLog = Logger::Error + 1;
        resetScreenManager();
        // The shared pointer owns the loader. The raw pointer is kept beside it so that a test can
        // set onCreate, which the Callback type does not offer.
        mLoader = SharedPtr<Callback>(mScreens = new RecordingScreenLoader(mJournal, {1, 2, 3, 4, 5}));
        ScreenManager::addScreenLoader(mLoader, 50);
    }

    void TearDown() override
    {
        resetScreenManager();
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // Pushes the screens and applies them at once, leaving the journal empty
    // and the flush method deferred, as after any applied change.
    void stack(std::initializer_list<unsigned int> names)
    {
        // The new screens go on top of whatever is already stacked; nothing is removed first.
        for (unsigned int name : names)
        {
            ScreenManager::pushScreen(name);
        }
        // Needed whenever an earlier flush has left the manager waiting for commits. On a freshly
        // reset manager the pushes would be applied without it.
        ScreenManager::commitScreenChanges();
        ScreenManager::update(kFrame);
        mJournal.clear();
    }

    void runFrames(const std::vector<Frame>& frames)
    {
        for (size_t i = 0; i < frames.size(); ++i)
        {
            // Cleared before the action and not after it, so that anything the action itself
            // causes counts towards this row.
            mJournal.clear();
            if (frames[i].before)
            {
                frames[i].before();
            }
            ScreenManager::update(kFrame);
            EXPECT_EQ(frames[i].expected, mJournal) << "frame " << i;
        }
    }

    // Spells the stack from the bottom to the top, so the last letter is the top screen.
    static std::string stackLetters()
    {
        std::string letters;
        for (GameScreen* screen : ScreenManager::mScreenStack)
        {
            letters += static_cast<RecordingScreen*>(screen)->mLetter;
        }
        return letters;
    }

    // The index counts from the bottom, so 0 is the lowest screen. The cast relies on the
    // recording loader having built the screen.
    RecordingScreen& screen(int index) { return *static_cast<RecordingScreen*>(ScreenManager::getScreenAt(index)); }

    Journal mJournal;
    RecordingScreenLoader* mScreens = nullptr;
    SharedPtr<Callback> mLoader;
    int mSavedSeverity = 0;
};

TEST_F(ScreenStackTest, PlainCommitsApplyAtTheStartOfTheNextUpdate)
{
    // In each row, queued changes are applied first, then screens are updated from the top down.
    // The screen that was on top hears beingStacked only after the new one has entered.
    runFrames({
        // At start-up the method is immediate: the first push needs no commit.
        {[] { ScreenManager::pushScreen(1); }, {"A:load", "A:enter", "A:update(top)"}},
        // After a flush changes wait for a commit.
        {[] { ScreenManager::pushScreen(2); }, {"A:update(top)"}},
        {[] { ScreenManager::commitScreenChanges(); },
         {"B:load", "B:enter", "A:beingStacked", "B:update(top)", "A:update"}},
        {[] {
             ScreenManager::popScreen(false);
             ScreenManager::commitScreenChanges();
         },
         {"B:exit", "B:deleted", "A:regainedTop", "A:update(top)"}},
        {nullptr, {"A:update(top)"}},
        // beginScreenChanges(SCM_Immediate) before queueing works like a commit.
        {[] {
             ScreenManager::beginScreenChanges(SCM_Immediate);
             ScreenManager::pushScreen(3);
         },
         {"C:load", "C:enter", "A:beingStacked", "C:update(top)", "A:update"}},
    });
    EXPECT_EQ("AC", stackLetters());
}

TEST_F(ScreenStackTest, PropertiesReachTheScreenBeforeItEnters)
{
    stack({1});
    PropertyList properties;
    properties.setValueForKey("level", 7);
    // The properties are copied at this call, so the change below must not reach the queued push.
    ScreenManager::pushScreen(2, properties);
    properties.setValueForKey("level", 8); // the queue holds its own copy
    ScreenManager::commitScreenChanges();
    ScreenManager::update(kFrame);
    EXPECT_EQ(7, screen(1).mProperties["level"].asInt());
}

TEST_F(ScreenStackTest, TransitionCommitAppliesTheQueueWhileTheScreenIsCovered)
{
    ScriptedTransitionLoader transitions(mJournal, 100, 10);
    // One entry per update of the transition. The phases show up in the journal as 1 for In, 2 for
    // Covered, 3 for Out and 4 for Finished.
    transitions.mPhases[100] = {TP_In, TP_In, TP_Covered, TP_Out, TP_Out, TP_Finished};
    stack({1, 2});

    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(3);
    ScreenManager::commitScreenChanges(100, 0.5f);
    // Setup runs inside the commit itself, before any update.
    EXPECT_EQ(Journal{"T100:setup"}, mJournal);
    EXPECT_TRUE(ScreenManager::isTransitioning());

    // Screens are told of a phase only when it changes, so the second row has no phase entries.
    // The queue is not applied in the update that reports covered but at the start of the next
    // one, which is why B and A still update in the third row.
    runFrames({
        {nullptr, {"B:update(top)", "A:update", "T100:update1", "B:phase1", "A:phase1"}},
        {nullptr, {"B:update(top)", "A:update", "T100:update1"}},
        {nullptr, {"B:update(top)", "A:update", "T100:update2", "B:phase2", "A:phase2"}},
        // The old screens leave from the top down; the one uncovered by a
        // removal regains the top just before it leaves too; the new screen
        // enters last.
        {nullptr,
         {"B:exit", "B:deleted", "A:regainedTop", "A:exit", "A:deleted", "C:load", "C:enter", "C:update(top)",
          "T100:update3", "C:phase3"}},
        {nullptr, {"C:update(top)", "T100:update3"}},
        {nullptr, {"C:update(top)", "T100:update4", "C:phase4", "T100:deleted"}},
        {nullptr, {"C:update(top)"}},
    });
    EXPECT_FALSE(ScreenManager::isTransitioning());
    // The phase stays at Finished once the transition is gone. The first report of the next
    // transition therefore differs from it and is announced, as the last row shows.
    EXPECT_EQ(static_cast<unsigned int>(TP_Finished), ScreenManager::mCurrentTransitionPhase);

    // The next transition's first report is announced again.
    ScreenManager::commitScreenChanges(101, 0.5f);
    runFrames({{nullptr, {"C:update(top)", "T101:update1", "C:phase1"}}});
}

TEST_F(ScreenStackTest, PopAllRemovesTheScreensOnTheStackWhenItIsApplied)
{
    stack({1});
    // The push before the pop-all is applied first and leaves with the rest.
    runFrames({{[] {
                    // The queue runs strictly in order: B enters on top of A, then the pop-all
                    // takes B and A, and C enters an empty stack.
                    ScreenManager::pushScreen(2);
                    ScreenManager::popAllScreens();
                    ScreenManager::pushScreen(3);
                    ScreenManager::commitScreenChanges();
                },
                {"B:load", "B:enter", "A:beingStacked", "B:exit", "B:deleted", "A:regainedTop", "A:exit", "A:deleted",
                 "C:load", "C:enter", "C:update(top)"}}});
    EXPECT_EQ("C", stackLetters());
}

TEST_F(ScreenStackTest, PopsRespectPoppableUnlessForced)
{
    stack({1, 2});
    // B now stays when popped without force. The flush still calls regainedTop on it in the first
    // row, although it never lost the top.
    screen(1).mPoppable = false;
    auto popAndCommit = [](bool force) {
        // The inner function copies the flag, as the outer call has returned by the time runFrames
        // invokes it.
        return [force] {
            ScreenManager::popScreen(force);
            ScreenManager::commitScreenChanges();
        };
    };
    runFrames({
        {popAndCommit(false), {"B:regainedTop", "B:update(top)", "A:update"}},
        {popAndCommit(true), {"B:exit", "B:deleted", "A:regainedTop", "A:update(top)"}},
        {popAndCommit(false), {"A:exit", "A:deleted"}},
        // An empty stack: nothing to pop, nothing to call.
        {popAndCommit(true), {}},
    });
    EXPECT_TRUE(ScreenManager::mScreenStack.empty());
    // With an empty stack peekTop gives null, so a caller must check before using the result.
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
}

// A change that would leave the stack empty brings the home screen, with its
// properties, in the same update: no frame is drawn without a screen. A
// change that leaves a screen of its own, a home no loader builds, and no
// home at all leave it be.
TEST_F(ScreenStackTest, AChangeThatWouldLeaveNoScreenBringsTheHomeScreen)
{
    PropertyList home;
    home.setValueForKey("from", 1);
    // The home column is the screen to fall back on, and 0 stands for none. In the second case B
    // arrives in the same flush as the pop-all, so the stack does not end up empty and the home is
    // not used.
    const struct
    {
        const char* name;
        unsigned int home;
        std::function<void()> change;
        Journal expected;
        std::string stack;
    } cases[] = {
        {"the last screen's pop",
         3,
         [] { ScreenManager::popScreen(false); },
         {"A:exit", "A:deleted", "C:load", "C:enter", "C:update(top)"},
         "C"},
        {"a pop-all with a push",
         3,
         [] {
             ScreenManager::popAllScreens();
             ScreenManager::pushScreen(2);
         },
         {"A:exit", "A:deleted", "B:load", "B:enter", "B:update(top)"},
         "B"},
        {"a home no loader builds", 99, [] { ScreenManager::popScreen(false); }, {"A:exit", "A:deleted"}, ""},
        {"no home", 0, [] { ScreenManager::popScreen(false); }, {"A:exit", "A:deleted"}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset manager, so neither the screens nor the home of the case
        // before can decide the outcome.
        resetScreenManager();
        ScreenManager::addScreenLoader(mLoader, 50);
        stack({1});
        ScreenManager::setHomeScreen(c.home, home);
        // Taking the case by reference is fine here, since the action runs before runFrames
        // returns.
        runFrames({{[&c] {
                        c.change();
                        ScreenManager::commitScreenChanges();
                    },
                    c.expected}});
        EXPECT_EQ(c.stack, stackLetters());
        // C is the home screen in the one case that ends with it, so its properties can be checked
        // only there.
        if (c.stack == "C")
        {
            EXPECT_EQ(1, screen(0).mProperties["from"].asInt());
        }
    }
    // A reset forgets the home.
    ScreenManager::reset();
    EXPECT_EQ(0u, ScreenManager::getHomeScreen());
}

TEST_F(ScreenStackTest, SwapEntersTheNewScreenBeforeTheOldOneLeaves)
{
    // A is told beingStacked in the cases with two screens, even though it was already below B:
    // the swap puts a new screen on top of it.
    struct Case
    {
        std::vector<unsigned int> before;
        Journal expected;
        std::string after;
    } cases[] = {
        {{1}, {"C:load", "C:enter", "A:exit", "A:deleted", "C:update(top)"}, "C"},
        {{1, 2}, {"C:load", "C:enter", "B:exit", "B:deleted", "A:beingStacked", "C:update(top)", "A:update"}, "AC"},
        // A non-poppable top is swapped all the same.
        {{1, 2}, {"C:load", "C:enter", "B:exit", "B:deleted", "A:beingStacked", "C:update(top)", "A:update"}, "AC"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        resetScreenManager();
        ScreenManager::addScreenLoader(mLoader, 50);
        for (unsigned int name : cases[i].before)
        {
            ScreenManager::pushScreen(name);
        }
        ScreenManager::commitScreenChanges();
        ScreenManager::update(kFrame);
        // The flag is set only once the screens exist, and just for the third case; its expected
        // journal equals the second's, which shows that a swap does not ask whether the top may be
        // popped.
        if (i == 2)
        {
            ScreenManager::peekTop()->mPoppable = false;
        }
        mJournal.clear();
        ScreenManager::swapScreen(3, PropertyList());
        ScreenManager::commitScreenChanges();
        ScreenManager::update(kFrame);
        EXPECT_EQ(cases[i].expected, mJournal) << "case " << i;
        EXPECT_EQ(cases[i].after, stackLetters()) << "case " << i;
    }
}

TEST_F(ScreenStackTest, SerialsTellAScreenFromOneAtTheSameAddress)
{
    stack({1});
    GameScreen* first = ScreenManager::peekTop();
    const unsigned int serial = ScreenManager::getScreenSerial(first);
    EXPECT_NE(0u, serial);
    // A swap builds the new screen while the old one still exists, so the two cannot share an
    // address here, and the lookup of the old pointer below has to give 0.
    ScreenManager::swapScreen(2, PropertyList());
    ScreenManager::commitScreenChanges();
    ScreenManager::update(kFrame);
    // The screen is already deleted, so the lookup may use the pointer only as a value to compare
    // with those on the stack.
    EXPECT_EQ(0u, ScreenManager::getScreenSerial(first)); // gone (its address may be reused)
    const unsigned int second = ScreenManager::getScreenSerial(ScreenManager::peekTop());
    EXPECT_NE(0u, second);
    EXPECT_NE(serial, second);
}

TEST_F(ScreenStackTest, UpdatesStopBelowAScreenThatSaysSoButDrawingDoesNot)
{
    stack({1, 2, 3});
    // The flag belongs to B in the middle: B is still updated, and only A below it is left out.
    screen(1).mUpdateScreensBelow = false;
    ScreenManager::update(kFrame);
    EXPECT_EQ((Journal{"C:update(top)", "B:update"}), mJournal);
    mJournal.clear();
    ScreenManager::draw(DM_Screens);
    // Drawing goes from the bottom up, the reverse of updating, so that the top screen is painted
    // last.
    EXPECT_EQ((Journal{"A:draw0", "B:draw0", "C:draw0"}), mJournal);
}

// A screen stays in view under screens that leave the screens below in view
// (a question over a result, a message over that question), and only there.
TEST_F(ScreenStackTest, AScreenIsInViewUnderScreensThatShowTheScreensBelow)
{
    const struct
    {
        const char* shows;  // per screen from the bottom: 's' shows the screens below, '-' covers them
        const char* inView; // per screen from the bottom: 'v' in view
    } cases[] = {
        {"-", "v"},     {"--", "-v"},   {"-s", "vv"},       {"--s", "-vv"},
        {"-ss", "vvv"}, {"-s-", "--v"}, {"--s-s", "---vv"}, {"s-", "-v"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shows);
        resetScreenManager();
        ScreenManager::addScreenLoader(mLoader, 50);
        const std::string shows = c.shows;
        // The loader builds screens 1 to 5, which is just enough for the longest string in the
        // table.
        for (size_t i = 0; i < shows.size(); ++i)
            ScreenManager::pushScreen(1 + unsigned(i));
        ScreenManager::commitScreenChanges();
        ScreenManager::update(kFrame);
        // Ends the test if a push was lost, as the loops below index the stack by the length of
        // the string.
        ASSERT_EQ(ScreenManager::mScreenStack.size(), shows.size());
        std::string seen;
        for (size_t i = 0; i < shows.size(); ++i)
            screen(int(i)).mShowsScreensBelow = shows[i] == 's';
        // Only the screens above a screen decide whether it is in view. In "--s-s" the top shows
        // the fourth, but the fourth covers the three below it, and the third one's own 's' does
        // not help it: "---vv".
        for (size_t i = 0; i < shows.size(); ++i)
            seen += ScreenManager::isInView(&screen(int(i))) ? 'v' : '-';
        EXPECT_EQ(seen, c.inView);
    }
    // A screen that is not on the stack is not seen.
    Journal aside;
    // Built by hand with its own journal and never pushed, while the stack still holds the screens
    // of the last case.
    RecordingScreen alone(9, aside);
    EXPECT_FALSE(ScreenManager::isInView(&alone));
}

TEST_F(ScreenStackTest, DrawGoesLayerByLayerThenTransitionsThenCallbacks)
{
    ScriptedTransitionLoader transitions(mJournal, 100, 10);
    stack({1, 2});
    ScreenManager::mLayerCount = 2;
    struct Recorder : Callback
    {
        Recorder(Journal& j, std::string t) : journal(j), text(std::move(t)) {}
        // Records whether any data was passed; the draw callbacks get a null pointer, unlike the
        // update callbacks, which get the elapsed time.
        void invoke(void* data) override { journal.push_back(text + (data ? ":data" : ":null")); }
        Journal& journal;
        std::string text;
    };
    ScreenManager::mPreDrawCallback = SharedPtr<Callback>(new Recorder(mJournal, "pre"));
    ScreenManager::mPostDrawCallback = SharedPtr<Callback>(new Recorder(mJournal, "post"));
    // Transitions are drawn in reverse, 101 before 100, so the first one in the list ends up on
    // top.
    ScreenManager::commitScreenChanges(std::vector<unsigned int>{100, 101}, 1.0f);
    mJournal.clear();

    struct Case
    {
        // A set of bits that picks the parts to draw. The parts keep their order whatever the
        // combination, and 0 draws nothing, callbacks included.
        int mode;
        Journal expected;
    } cases[] = {
        {DM_All, {"pre:null", "A:draw0", "B:draw0", "A:draw1", "B:draw1", "T101:draw", "T100:draw", "post:null"}},
        {DM_Screens, {"A:draw0", "B:draw0", "A:draw1", "B:draw1"}},
        {DM_Transitions | DM_PostDrawCallback, {"T101:draw", "T100:draw", "post:null"}},
        {0, {}},
    };
    for (const Case& c : cases)
    {
        mJournal.clear();
        ScreenManager::draw(c.mode);
        EXPECT_EQ(c.expected, mJournal) << "mode " << c.mode;
    }
}

TEST_F(ScreenStackTest, OnlyTheFirstOfSeveralTransitionsDrivesTheStack)
{
    ScriptedTransitionLoader transitions(mJournal, 100, 10);
    transitions.mPhases[100] = {TP_In, TP_Covered, TP_Out, TP_Finished};
    // This one reports finished from its first update on. It neither announces a phase nor ends
    // the run: it keeps being updated and is deleted together with 100, once that one finishes.
    transitions.mPhases[101] = {TP_Finished};
    stack({1});
    ScreenManager::pushScreen(2);
    // 7 is known to no loader: skipped.
    ScreenManager::commitScreenChanges(std::vector<unsigned int>{100, 7, 101}, 1.0f);
    // Only 100 and 101 became transitions, and the rows below depend on exactly these two.
    ASSERT_EQ(2u, ScreenManager::mTransitions.size());
    runFrames({
        {nullptr, {"A:update(top)", "T100:update1", "T101:update4", "A:phase1"}},
        {nullptr, {"A:update(top)", "T100:update2", "T101:update4", "A:phase2"}},
        {nullptr,
         {"B:load", "B:enter", "A:beingStacked", "B:update(top)", "A:update", "T100:update3", "T101:update4",
          "B:phase3", "A:phase3"}},
        {nullptr,
         {"B:update(top)", "A:update", "T100:update4", "T101:update4", "B:phase4", "A:phase4", "T101:deleted",
          "T100:deleted"}},
    });
}

TEST_F(ScreenStackTest, UnknownTransitionLeavesTheQueueWaitingForTheNextCommit)
{
    stack({1});
    // With no transition to cover the screen, the first commit applies nothing, but B stays
    // queued. The plain commit in the second row then brings it in without another push.
    runFrames({
        {[] {
             ScreenManager::pushScreen(2);
             ScreenManager::commitScreenChanges(77, 0.5f);
         },
         {"A:update(top)"}},
        {[] { ScreenManager::commitScreenChanges(); },
         {"B:load", "B:enter", "A:beingStacked", "B:update(top)", "A:update"}},
    });
}

TEST_F(ScreenStackTest, AHoldingTopScreenFreezesTransitionsUntilReady)
{
    ScriptedTransitionLoader transitions(mJournal, 100, 10);
    stack({1});
    // While the top screen holds, the transition is not even updated, so none of its time passes.
    // The screen itself goes on being updated, which gives it the chance to become ready.
    screen(0).mHoldsTransition = true;
    ScreenManager::commitScreenChanges(100, 0.5f);
    runFrames({
        {nullptr, {"A:update(top)"}},
        {nullptr, {"A:update(top)"}},
        {[this] { screen(0).mReadyForTransition = true; }, {"A:update(top)", "T100:update1", "A:phase1"}},
    });
}

TEST_F(ScreenStackTest, ChangesQueuedDuringAFlushAreAppliedByThatFlush)
{
    // A's enter queues B and commits; C's exit (when swapped) queues D.
    mScreens->onCreate = [](RecordingScreen& s) {
        // The hook is installed when the screen is made, before it enters, and only on A.
        if (s.mLetter == "A")
        {
            // Runs in the middle of the flush that brings A in. The flush picks up the new entry
            // too, so B arrives in the same update, and A hears beingStacked before its first
            // update.
            s.mActions["enter"] = [](RecordingScreen&) {
                ScreenManager::pushScreen(2);
                ScreenManager::commitScreenChanges();
            };
        }
    };
    runFrames({
        {[] { ScreenManager::pushScreen(1); },
         {"A:load", "A:enter", "B:load", "B:enter", "A:beingStacked", "B:update(top)", "A:update"}},
        // The commit made during the flush has no further effect.
        {[] { ScreenManager::pushScreen(3); }, {"B:update(top)", "A:update"}},
    });
    EXPECT_EQ("AB", stackLetters());
    // C is still waiting for a commit, so the commit that A made did not carry over to later
    // changes.
    EXPECT_EQ(1u, ScreenManager::mPrepList.size());
}

TEST_F(ScreenStackTest, ScreensThatNoLoaderMakesAreSkipped)
{
    stack({1});
    // Screen 99 is dropped when the queue is applied, and the push of B behind it goes ahead as
    // usual.
    ScreenManager::pushScreen(99);
    ScreenManager::pushScreen(2);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(kFrame);
    EXPECT_EQ("AB", stackLetters());

    // With no loader at all, requests are dropped when made.
    ScreenManager::removeScreenLoader(mLoader);
    ScreenManager::pushScreen(3);
    ScreenManager::swapScreen(3, PropertyList());
    // Checked without an update in between: with no loader registered, neither the push nor the
    // swap got into the queue.
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
}

// A loader that knows screen 7 but cannot build it answers the manager's
// question without building; the recording loader ignores the question and
// builds, and the screen it built is the one pushed.
struct AnsweringLoader : Callback
{
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        // A probe asks whether the screen could be built and expects only the flag as an answer.
        // This loader never sets a screen, so an actual request for 7 gets nothing from it.
        if (request->name == 7 && request->probe)
        {
            request->buildable = false;
        }
    }
};

TEST_F(ScreenStackTest, AQueueThatPopsEverythingForAScreenNoLoaderBuildsIsRefusedWhole)
{
    struct Case
    {
        std::function<void()> queue;
        std::string stackAfter;
        bool refused;
        const char* named = "";
    };
    // A queue with a pop-all is refused as a whole if any screen it asks for cannot be built, even
    // when another one could be, as with 3 and 99. Applied in part, it could leave the stack empty
    // or without a screen that was asked for.
    const Case cases[] = {
        {[] {
             ScreenManager::popAllScreens();
             ScreenManager::pushScreen(7);
         },
         "AB", true, "[7]"},
        {[] {
             ScreenManager::popAllScreens();
             ScreenManager::pushScreen(3);
             ScreenManager::pushScreen(99);
         },
         "AB", true, "[99]"},
        {[] {
             ScreenManager::popAllScreens();
             ScreenManager::swapScreen(99, PropertyList());
         },
         "AB", true, "[99]"},
        // Without a pop of every screen a missing screen is only skipped.
        {[] {
             ScreenManager::popScreen(true);
             ScreenManager::pushScreen(99);
         },
         "A", false},
        {[] {
             ScreenManager::popAllScreens();
             ScreenManager::pushScreen(3);
             ScreenManager::pushScreen(4);
         },
         "CD", false},
    };
    for (const Case& c : cases)
    {
        resetScreenManager();
        ScreenManager::addScreenLoader(mLoader, 50);
        // Key 10 puts this loader ahead of the recording one at 50, so its answer about 7 comes
        // first.
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new AnsweringLoader()), 10);
        stack({1, 2});
        // Lets errors through just for the change under test, since the refusal is recognised by
        // its message on stderr. The level goes back up once the text has been captured.
        Logger::mMinimalSeverityToLog = Logger::Error;
        ::testing::internal::CaptureStderr();
        c.queue();
        ScreenManager::commitScreenChanges();
        ScreenManager::update(kFrame);
        const std::string log = ::testing::internal::GetCapturedStderr();
        Logger::mMinimalSeverityToLog = Logger::Error + 1;
        SCOPED_TRACE(c.stackAfter);
        EXPECT_EQ(c.stackAfter, stackLetters());
        // Holds for both outcomes: a refused queue is thrown away and does not wait for a later
        // commit.
        EXPECT_TRUE(ScreenManager::mPrepList.empty());
        if (c.refused)
        {
            // The journal was emptied when the stack was set up, so an exit of B in it could come
            // only from this change.
            EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "B:exit"), 0) << "nothing was popped";
            EXPECT_NE(log.find("Screen change refused"), std::string::npos) << log;
            EXPECT_NE(log.find(c.named), std::string::npos) << log;
        }
        else
        {
            EXPECT_EQ(log.find("Screen change refused"), std::string::npos) << log;
        }
    }
}

TEST_F(ScreenStackTest, LoadersAreAskedInKeyOrderAndRemovedOneAtATime)
{
    auto* early = new RecordingScreenLoader(mJournal, {1});
    // Replaces the usual letter, so that the screen tells which loader built it.
    early->onCreate = [](RecordingScreen& s) { s.mLetter = "early"; };
    SharedPtr<Callback> earlyLoader(early);
    auto* same = new RecordingScreenLoader(mJournal, {1, 2});
    same->onCreate = [](RecordingScreen& s) { s.mLetter = "same" + std::to_string(s.mName); };
    SharedPtr<Callback> sameKey(same);

    ScreenManager::addScreenLoader(sameKey, 50); // after mLoader: equal keys keep their order
    // The same loader goes in twice, ahead of the others and behind them, which gives four entries
    // in all.
    ScreenManager::addScreenLoader(earlyLoader, 10);
    ScreenManager::addScreenLoader(earlyLoader, 60);
    stack({1});
    EXPECT_EQ("early", screen(0).mLetter);

    ScreenManager::removeScreenLoader(earlyLoader); // the key-10 entry only
    ScreenManager::removeScreenLoader(mLoader);
    // What remains is the second loader at 50 and the early one at 60. Screen 1 is known to both,
    // so the one at 50 now builds it.
    EXPECT_EQ(2u, ScreenManager::mLoaderFunctions.size());
    // Added on top of the early screen 1, so the stack holds that one, same1 and same2, with two
    // screens of the same name.
    stack({1, 2});
    EXPECT_EQ("same1", screen(1).mLetter);
    EXPECT_EQ("same2", screen(2).mLetter);

    // The first from the bottom.
    EXPECT_EQ(&screen(0), ScreenManager::getScreenWithName(1));
    EXPECT_EQ(&screen(2), ScreenManager::getScreenWithName(2));
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(9));
}

TEST_F(ScreenStackTest, BackKeyAndUpdateCallbacks)
{
    stack({1, 2});
    struct Elapsed : Callback
    {
        Elapsed(Journal& j, std::string t) : journal(j), text(std::move(t)) {}
        void invoke(void* data) override
        {
            // The data points to the elapsed seconds, written here as whole milliseconds: 0.25
            // becomes 250.
            journal.push_back(text + std::to_string(static_cast<int>(*static_cast<float*>(data) * 1000.0f)));
        }
        Journal& journal;
        std::string text;
    };
    ScreenManager::mPreUpdateCallback = SharedPtr<Callback>(new Elapsed(mJournal, "pre"));
    ScreenManager::mPostUpdateCallback = SharedPtr<Callback>(new Elapsed(mJournal, "post"));
    // The next update passes the key to the top screen only, before any screen is updated, and
    // clears the flag.
    ScreenManager::mBackKeyPressed = true;
    ScreenManager::update(0.25f);
    EXPECT_EQ((Journal{"pre250", "B:back", "B:update(top)", "A:update", "post250"}), mJournal);
    EXPECT_FALSE(ScreenManager::mBackKeyPressed);
}

TEST_F(ScreenStackTest, ACallbackMayClearItselfWhileItRuns)
{
    // Static because a local struct cannot use the ordinary local variables of the function around
    // it. Both are therefore set again below.
    static bool destroyed;
    static bool destroyedDuringCall;
    destroyed = false;
    // Starts as true so that the test also fails if the callback is never invoked.
    destroyedDuringCall = true;
    struct SelfClearing : Callback
    {
        ~SelfClearing() override { destroyed = true; }
        void invoke(void*) override
        {
            // Drops the manager's own reference while the object is still running. The update has
            // to hold another one during the call, or the callback would be destroyed under its
            // own feet.
            ScreenManager::mPreUpdateCallback = SharedPtr<Callback>();
            destroyedDuringCall = destroyed;
        }
    };
    ScreenManager::mPreUpdateCallback = SharedPtr<Callback>(new SelfClearing);
    ScreenManager::update(kFrame);
    EXPECT_FALSE(destroyedDuringCall);
    // The reference held for the call must be gone by the end of the update, or the callback would
    // linger after it was cleared.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(ScreenManager::mPreUpdateCallback.isNull());
}

} // namespace
