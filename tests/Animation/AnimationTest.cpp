/*
 * Tests single animations and their tracks: time, loops and ping-pong, markers, cues, frame
 * snapping, blending, and curves that load late. Most animations come from a helper whose curve
 * gives back its own time, so the driven float shows which time was applied. Many tests update an
 * animation directly and read the returned event bits, while others go through the manager to see
 * what its listeners are told. Tables of steps carry state from one row to the next, so their
 * order matters.
 */
#include "Animation/AnimationCueAnimationTrack.h"
#include "Animation/NodeAnimationTrack.h"
#include "Animation/NumericAnimationTrack.h"
#include "Animation/SkeletonActorCueAnimationTrack.h"
#include "IO/FileManager.h"
#include "Math/CurveManager.h"
#include "SceneGraph/Node.h"

#include "AnimationTestSupport.h"
#include "support/engine/MemoryFileHandler.h"

#include <cmath>

using namespace Kestovar::Testing;

namespace
{

class AnimationTest : public QuietLogs
{
protected:
    // An animation of `length` seconds driving mValue from 0 up to length.
    Animation* ramp(const std::string& name, float length)
    {
        // The callback belongs to the fixture's log, so all animations made here write to one
        // shared list. Tests rely on that to see the order of events across animations.
        Animation*& a = mManager.createAnimation(name);
        auto* track = new NumericAnimationTrack();
        track->setCurve(line({{0.0f, 0.0f}, {length, length}}));
        track->setTarget(&mValue);
        a->addNumericTrack(track);
        a->setEventCallback(mLog.callback());
        return a;
    }

    AnimationManager mManager;
    EventLog mLog;
    float mValue = -1.0f;
};

// A loop count of 1 means two passes in all: one wrap, then the finish.
TEST_F(AnimationTest, LoopCountIsExtraPasses)
{
    Animation* a = ramp("a", 2.0f);
    EXPECT_EQ(a->getLength(), 2.0f);
    a->play(APM_Loop, 0.0f, 1, ABM_Replace);
    struct Step
    {
        float dt;
        unsigned bits;
        float time;
        bool playing;
    };
    // The second step reaches 2.05 s and wraps to 0.05 s. The fourth reaches 2.05 s again with no
    // loops left, so the time is not wrapped, and the last step changes nothing.
    const Step steps[] = {
        {1.0f, 0, 1.0f, true},   {1.05f, AET_Looped, 0.05f, true},
        {1.0f, 0, 1.05f, true},  {1.0f, AET_Finished, 2.05f, false},
        {1.0f, 0, 2.05f, false},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(a->update(s.dt, 1.0f, false), s.bits) << s.dt;
        EXPECT_NEAR(a->getTime(), s.time, 1e-5f);
        EXPECT_EQ(a->isPlaying(), s.playing);
    }
    // Finished past the end: the tracks hold the curve's end value.
    EXPECT_EQ(mValue, 2.0f);
    EXPECT_EQ(a->getLoopsDone(), 1);
    EXPECT_EQ(mLog.types(), (std::vector<int>{AET_Played, AET_Looped, AET_Finished}));
}

// Turning round at the end reports nothing; only the return to zero counts as a loop.
TEST_F(AnimationTest, PingPongBouncesSilentlyAndRestartsAtZero)
{
    Animation* a = ramp("p", 1.0f);
    a->addMarker(0.5f, 7);
    a->play(APM_PingPong, 0.0f, -1, ABM_Replace);
    struct Step
    {
        float dt;
        unsigned bits;
        float time;
        bool forward;
    };
    // From 0.75, a step of 0.5 reaches 1.25 and is reflected to 0.75 going back. The third step
    // passes the marker at 0.5 unreported, and the fourth reaches -0.25, which is reflected to
    // 0.25 going forward as a loop.
    const Step steps[] = {
        {0.75f, AET_Marker, 0.75f, true}, {0.5f, 0, 0.75f, false},         {0.5f, 0, 0.25f, false},
        {0.5f, AET_Looped, 0.25f, true},  {0.5f, AET_Marker, 0.75f, true}, {0.5f, 0, 0.75f, false},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(a->update(s.dt, 1.0f, false), s.bits) << s.dt;
        EXPECT_NEAR(a->getTime(), s.time, 1e-5f);
        EXPECT_EQ(a->isForward(), s.forward);
    }
    EXPECT_NEAR(mValue, 0.75f, 1e-5f);

    // A restart keeps the direction; with no loops left the return to zero
    // finishes it, and markers are not met on the way back.
    a->play(APM_PingPong, 0.6f, 0, ABM_Replace);
    // The table ended going backwards and the restart keeps that, so the time falls from 0.6 to
    // 0.35. The next step passes zero with no loops left and finishes.
    EXPECT_EQ(a->update(0.25f, 1.0f, false), 0u);
    EXPECT_EQ(a->update(0.5f, 1.0f, false), unsigned(AET_Finished));
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(AnimationTest, MarkersAtOneTimeAreAllReportedInOrder)
{
    Animation* a = ramp("m", 1.0f);
    // The markers are added out of time order, and two share one time. They must be reported by
    // time, with equal times in the order they were added: 3, then 1, then 2.
    a->addMarker(0.5f, 1);
    a->addMarker(0.3f, 3);
    a->addMarker(0.5f, 2);
    EventLog listener;
    mManager.mListeners[&listener] = listener.callback();
    mManager.playAnimation("m", APM_Once, 0);
    mManager.update(0.4f);
    mManager.update(0.2f);
    // Each entry is the animation's name, the marker's number or -1 for other events, and the
    // event type.
    const std::vector<EventLog::Entry> expected = {
        {"m", -1, AET_Played}, {"m", 3, AET_Marker}, {"m", 1, AET_Marker}, {"m", 2, AET_Marker}};
    EXPECT_EQ(listener.entries, expected);
    // Marker 3 was reached in the earlier update and is no longer listed, so the list starts
    // afresh at each update.
    EXPECT_EQ(a->getMarkersReachedThisUpdate(), (std::vector<int>{1, 2}));
}

TEST_F(AnimationTest, PlayingFromAnOffsetSkipsWhatLiesBeforeIt)
{
    Animation* a = ramp("o", 2.0f);
    ramp("at05", 5.0f);
    ramp("at10", 5.0f);
    a->addMarker(1.0f, 4);
    auto* cue = new AnimationCueAnimationTrack(&mManager);
    cue->addAnimationEvent(0.5f, "at05", APM_Once, 0);
    cue->addAnimationEvent(1.0f, "at10", APM_Once, 0);
    a->addAnimationCueTrack(cue);
    EventLog listener;
    mManager.mListeners[&listener] = listener.callback();

    a->play(APM_Once, 1.0f, 0, ABM_Replace);
    // The cue at 0.5 s lies before the offset and counts as already fired. The cue and marker
    // exactly at 1.0 s are still ahead, and the next small step reaches both.
    EXPECT_EQ(cue->getLastFiredEvent(), 0);
    EXPECT_EQ(a->getLastReachedMarker(), -1);
    EXPECT_EQ(a->update(0.01f, 1.0f, false), unsigned(AET_Marker));
    EXPECT_EQ(cue->getLastFiredEvent(), 1);
    const std::vector<EventLog::Entry> own = {{"o", -1, AET_Played}, {"o", 4, AET_Marker}, {"at10", -1, AET_Played}};
    EXPECT_EQ(mLog.entries, own);
    // The first animation was played directly and not through the manager, so the manager's
    // listener hears only the one its cue started.
    const std::vector<EventLog::Entry> started = {{"at10", -1, AET_Played}};
    EXPECT_EQ(listener.entries, started);
    EXPECT_EQ(mManager.getCurrentAnimation()->getName(), "at10");
}

TEST_F(AnimationTest, SnappingAppliesTimeOnFrameBoundaries)
{
    Animation* a = ramp("s", 2.0f);
    a->setFrameRate(10.0f);
    a->setSnapToFrameRate(true);
    a->play(APM_Once, 0.0f, 0, ABM_Replace);
    a->update(0.16f, 1.0f, false);
    EXPECT_NEAR(a->getTime(), 0.16f, 1e-6f);
    // At 10 frames a second 0.16 s is applied as 0.1 s. The step goes down to the frame already
    // reached and not to the nearest, which would be 0.2 s.
    EXPECT_NEAR(a->getAppliedTime(), 0.1f, 1e-6f);
    EXPECT_NEAR(mValue, 0.1f, 1e-6f);
    // A frame rate of 0 cannot snap: the time is applied as it is.
    a->setFrameRate(0.0f);
    a->update(0.1f, 1.0f, false);
    // The running time was kept unrounded while snapping, so 0.16 + 0.1 is applied as 0.26.
    EXPECT_NEAR(mValue, 0.26f, 1e-6f);
}

// Covers float and integer targets with replacing or adding, a weight, and screen space, which
// flips the sign of the curve's value.
TEST_F(AnimationTest, NumericTracksSetOrAddWeightedValues)
{
    struct Case
    {
        bool isInt;
        AnimationBlendMode blend;
        float weight;
        bool screenSpace;
        float start;
        float expected;
    };
    // The curve gives 7.5 throughout.
    const Case cases[] = {
        {false, ABM_Replace, 1.0f, false, 3.0f, 7.5f}, {false, ABM_Replace, 0.5f, true, 3.0f, -3.75f},
        {false, ABM_Add, 0.5f, false, 3.0f, 6.75f},    {true, ABM_Replace, 1.0f, false, 3.0f, 7.0f},
        {true, ABM_Replace, 1.0f, true, 3.0f, -7.0f},  {true, ABM_Add, 0.5f, false, 3.0f, 6.0f},
        {true, ABM_Add, 1.0f, true, 3.0f, -4.0f},
    };
    for (const Case& c : cases)
    {
        NumericAnimationTrack track;
        track.setCurve(line({{0.0f, 7.5f}}));
        float f = c.start;
        int i = static_cast<int>(c.start);
        // The pointer's type selects the integer or float target, so the track must be given the
        // matching variable.
        if (c.isInt)
        {
            track.setTarget(&i);
        }
        else
        {
            track.setTarget(&f);
        }
        track.apply(c.blend, 0.3f, c.weight, 1.0f, c.screenSpace);
        EXPECT_EQ(c.isInt ? static_cast<float>(i) : f, c.expected)
            << c.isInt << " " << c.blend << " " << c.weight << " " << c.screenSpace;
    }
}

TEST_F(AnimationTest, NodeTracksWrapAnglesAndDriveTheNode)
{
    struct Case
    {
        float curve;
        float wrapped;
    };
    // Angles are brought into the range above minus pi up to and including pi: 7 loses one full
    // turn, 10 loses two and -20 gains three. Minus pi itself is expected to come out as plus pi.
    const Case cases[] = {{7.0f, 0.7168145f},       {10.0f, -2.566371f}, {-3.1415927f, 3.1415927f},
                          {3.1415927f, 3.1415927f}, {0.5f, 0.5f},        {-20.0f, -1.1504440f}};
    for (const Case& c : cases)
    {
        Node node("n", 0);
        NodeAnimationTrack track(&node);
        track.setCurve(NodeTrackLocalAngle(), line({{0.0f, c.curve}}));
        track.apply(ABM_Replace, 0.0f, 1.0f, 1.0f, true);
        // The sign is flipped for screen space after wrapping, so the expected value is the
        // wrapped angle negated.
        EXPECT_NEAR(node.getLocalAngle(), -c.wrapped, 1e-5f) << "screen space " << c.curve;
    }

    Node node("n", 0);
    NodeAnimationTrack track(&node);
    track.setCurve(NodeTrackLocalPos(), line({{0.0f, 0.0f}, {2.0f, 4.0f}}), line({{0.0f, 1.0f}, {3.0f, 1.0f}}));
    track.setCurve(NodeTrackLocalScale(), line({{0.0f, 2.0f}}), line({{0.0f, 3.0f}}));
    // The longest curve counts, here the y position's 3 s and not the x position's 2 s.
    EXPECT_EQ(track.getLength(), 3.0f);
    EXPECT_EQ(track.getCurveSet(), NodeAnimationTrack::CURVES_POSITION | NodeAnimationTrack::CURVES_SCALE);
    track.apply(ABM_Replace, 1.0f, 0.5f, 1.0f, false);
    // At 1 s the x curve gives 2, and a weight of 0.5 makes it 1. The adding pass below uses full
    // weight, so x becomes 1 + 2 = 3 and the y scale 1.5 + 3 = 4.5.
    EXPECT_EQ(node.getLocalPosition().x, 1.0f);
    EXPECT_EQ(node.getLocalPosition().y, 0.5f);
    EXPECT_EQ(node.getLocalScale().x, 1.0f);
    track.apply(ABM_Add, 1.0f, 1.0f, 1.0f, false);
    EXPECT_EQ(node.getLocalPosition().x, 3.0f);
    EXPECT_EQ(node.getLocalScale().y, 4.5f);
}

TEST_F(AnimationTest, CurvesArrivingLaterRaiseTheLengths)
{
    MemoryFileHandler handler;
    // With answers deferred, a load returns before its curve exists, which is why the length is
    // still 0 below.
    handler.setDeferred(true);
    handler.setFile(
        "/anim-test/x.xml",
        R"(<Curve type="linear"><Keys><Key position="0" value="0"/><Key position="4" value="8"/></Keys></Curve>)");
    handler.setFile(
        "/anim-test/n.xml",
        R"(<Curve type="linear"><Keys><Key position="0" value="0"/><Key position="6" value="6"/></Keys></Curve>)");

    Node node("n", 0);
    Animation* a = mManager.createAnimation("late");
    auto* nodeTrack = new NodeAnimationTrack(&node);
    nodeTrack->loadCurve(NodeTrackLocalPos(), "/anim-test/x.xml", "/anim-test/x.xml");
    a->addNodeTrack(nodeTrack);
    auto* numeric = new NumericAnimationTrack();
    numeric->loadCurve("/anim-test/n.xml");
    numeric->setTarget(&mValue);
    a->addNumericTrack(numeric);
    EXPECT_EQ(a->getLength(), 0.0f);

    // A track that is gone before its curve arrives is not written to.
    auto* doomed = new Animation("doomed", nullptr);
    auto* doomedTrack = new NodeAnimationTrack(&node);
    doomedTrack->loadCurve(NodeTrackLocalAngle(), "/anim-test/x.xml");
    doomed->addNodeTrack(doomedTrack);
    delete doomed;

    handler.answerPending();
    EXPECT_EQ(nodeTrack->getLength(), 4.0f);
    // The length has to reach the owning animation when curves arrive later, and it takes the
    // longer of 4 s and 6 s.
    EXPECT_EQ(a->getLength(), 6.0f);
    mManager.playAnimation("late", 2.0f, APM_Once, 0);
    // Starting at 2 s applies the tracks at once, with no update needed. The x curve rises to 8
    // over 4 s, so it gives 4 there.
    EXPECT_EQ(node.getLocalPosition().x, 4.0f);
    EXPECT_EQ(mValue, 2.0f);
}

// Stands in for a skeleton actor.
class FakeActor : public SkeletonActorCueTarget
{
public:
    bool playAnimation(const std::string& name, AnimationSoundState soundState, float playOffset,
                       AnimationPlaybackMode mode, int loops, bool crossFade) override
    {
        // Plays are only written down and do not touch the actor's manager. Its own animation
        // therefore stays current, and changes to its playing state come from pauses.
        plays.push_back(name + "/" + std::to_string(soundState) + "/" + std::to_string(playOffset) + "/" +
                        std::to_string(mode) + "/" + std::to_string(loops) + "/" + (crossFade ? "x" : "-"));
        return true;
    }
    AnimationManager* getSkeletonAnimationManager() override { return &manager; }

    std::vector<std::string> plays;
    AnimationManager manager;
};

TEST_F(AnimationTest, ActorCueTracksPlayAndPauseTheActor)
{
    FakeActor actor;
    Animation* walk = actor.manager.createAnimation("walk");
    walk->addNumericTrack(new NumericAnimationTrack());
    // The track has no curve and gives no length, so the length is raised by hand.
    walk->raiseLength(10.0f);
    actor.manager.playAnimation("walk", APM_Loop, -1);

    Animation* scene = ramp("scene", 1.0f);
    auto* cues = new SkeletonActorCueAnimationTrack(&actor);
    // The first flag asks for a pause after the start and the second for a cross-fade, as the
    // expected record and the last check show.
    cues->addAnimationEvent(0.1f, "wave", APM_Loop, 2, false, true, SkeletonActorCueTarget::ASS_UntilRepeated, 0.5f);
    cues->addAnimationPauseEvent(0.2f);
    cues->addAnimationEvent(0.3f, "bow", APM_Once, 0, true, false, SkeletonActorCueTarget::ASS_Never, 0.0f);
    scene->addSkeletonActorCueTrack(cues);
    EXPECT_EQ(scene->getLength(), 1.0f);

    scene->play(APM_Once, 0.0f, 0, ABM_Replace);
    scene->update(0.15f, 1.0f, false);
    ASSERT_EQ(actor.plays.size(), 1u);
    EXPECT_EQ(actor.plays[0], "wave/2/0.500000/1/2/x");
    EXPECT_TRUE(actor.manager.isCurrentAnimationPlaying());
    // The scene moves from 0.15 s to 0.25 s and passes the pause event at 0.2 s.
    scene->update(0.1f, 1.0f, false);
    EXPECT_FALSE(actor.manager.isCurrentAnimationPlaying());
    // Resumed by hand, so the pause checked at the end can only come from the last cue.
    actor.manager.playCurrentAnimation();
    scene->update(0.5f, 1.0f, false);
    EXPECT_EQ(actor.plays.size(), 2u);
    EXPECT_FALSE(actor.manager.isCurrentAnimationPlaying()); // paused after start
}

} // namespace
