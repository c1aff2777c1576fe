/*
 * Checks how the animation manager moves from one animation to the next: cross-fades, fades of an
 * animation into itself, interrupted fades and the events that listeners hear. Most animations
 * here drive a float and a node from constant or linear curves, so each expected number is a
 * weighted sum that can be worked out by hand. A test starts or fades animations by name and then
 * steps the manager with chosen time steps, some of which deliberately run past the end of a fade.
 * The second fixture uses two nodes to cover fades in which only one side drives a property.
 */
#include "Animation/AnimationCueAnimationTrack.h"
#include "Animation/NodeAnimationTrack.h"
#include "Animation/NumericAnimationTrack.h"
#include "SceneGraph/Node.h"

#include "AnimationTestSupport.h"

#include <algorithm>

using namespace Kestovar::Testing;

namespace
{

class AnimationManagerTest : public QuietLogs
{
protected:
    // Drives mValue and the node's x position from the curve.
    Animation* make(const std::string& name, SharedPtr<Curve> curve)
    {
        // One curve feeds both the numeric track and the node's x, so a test can check that the
        // two kinds of track blend alike. The y curve is a constant 0.
        Animation*& a = mManager.createAnimation(name);
        auto* numeric = new NumericAnimationTrack();
        numeric->setCurve(curve);
        numeric->setTarget(&mValue);
        a->addNumericTrack(numeric);
        auto* node = new NodeAnimationTrack(&mNode);
        node->setCurve(NodeTrackLocalPos(), curve, line({{0.0f, 0.0f}}));
        a->addNodeTrack(node);
        return a;
    }

    AnimationManager mManager;
    Node mNode{"node", 0};
    float mValue = 0.0f;
};

TEST_F(AnimationManagerTest, CrossFadeBlendsLinearlyThenHandsOver)
{
    Animation* a = make("A", line({{0.0f, 10.0f}, {4.0f, 10.0f}}));
    Animation* b = make("B", line({{0.0f, 20.0f}, {4.0f, 20.0f}}));
    EventLog listener;
    mManager.mListeners[&listener] = listener.callback();
    mManager.playAnimation("A", APM_Loop, -1);
    mManager.update(0.1f);
    // With a single animation playing at full weight the value is exactly the curve's, the
    // baseline for the blend below.
    EXPECT_EQ(mValue, 10.0f);

    mManager.crossFade("B", 0.0f, 0.5f, APM_Loop, -1);
    EXPECT_EQ(mManager.getCurrentAnimation(), b);
    EXPECT_EQ(mManager.getPreviousAnimation(), a);
    EXPECT_TRUE(a->isFadingOut());
    // The incoming animation adds its share on top of what the outgoing one has just written, so
    // the outgoing one has to be applied first.
    EXPECT_EQ(b->getBlendMode(), ABM_Add);
    mManager.update(0.25f);
    // Halfway through the 0.5 s fade both weights are 0.5, giving 0.5 * 10 + 0.5 * 20 = 15.
    EXPECT_FLOAT_EQ(mValue, 15.0f);
    EXPECT_FLOAT_EQ(mNode.getLocalPosition().x, 15.0f);

    // The update that ends the fade moves nothing and reports nothing.
    mManager.update(0.3f);
    EXPECT_EQ(mManager.getPreviousAnimation(), nullptr);
    EXPECT_EQ(b->getBlendMode(), ABM_Replace);
    EXPECT_FLOAT_EQ(mValue, 15.0f);
    const float aTime = a->getTime();
    mManager.update(0.1f);
    EXPECT_EQ(mValue, 20.0f);
    // The outgoing animation's clock has stopped, so the manager no longer updates it once the
    // fade is over.
    EXPECT_EQ(a->getTime(), aTime);
    EXPECT_EQ(listener.types(), (std::vector<int>{AET_Played, AET_Played}));
}

// One animation object cannot stand at two times at once, so fading it into itself needs a copy
// for the incoming side. The original becomes the current animation again when the fade ends.
TEST_F(AnimationManagerTest, CrossFadeIntoItselfPlaysACopyThenContinuesFromIt)
{
    Animation* a = make("A", line({{0.0f, 0.0f}, {2.0f, 20.0f}}));
    mManager.playAnimation("A", APM_Loop, -1);
    mManager.update(1.0f);
    EXPECT_EQ(mValue, 10.0f);

    mManager.crossFade("A", 0.5f, 0.5f, APM_Loop, -1);
    EXPECT_TRUE(mManager.isCurrentAPrivateCopy());
    EXPECT_NE(mManager.getCurrentAnimation(), a);
    EXPECT_EQ(mManager.getPreviousAnimation(), a);
    mManager.update(0.25f);
    // Fading out at 1.25 s with weight 0.5, the copy at 0.75 s with 0.5.
    EXPECT_FLOAT_EQ(mValue, 0.5f * 12.5f + 0.5f * 7.5f);

    // A second fade into itself while the copy runs keeps that copy.
    Animation* copy = mManager.getCurrentAnimation();
    mManager.crossFade("A", 0.5f, 0.5f, APM_Loop, -1);
    EXPECT_EQ(mManager.getCurrentAnimation(), copy);
    EXPECT_NEAR(a->getTime(), 0.75f, 1e-6f); // took the copy's state

    mManager.update(0.25f);
    mManager.update(0.3f);
    EXPECT_FALSE(mManager.isCurrentAPrivateCopy());
    // The copy restarted at 0.5 s and the first update took it to 0.75 s. The second only ended
    // the fade, so the original takes over at 0.75 s, and the next 0.25 s brings it to 1.0 s and
    // the value 10.
    EXPECT_EQ(mManager.getCurrentAnimation(), a);
    EXPECT_EQ(a->getBlendMode(), ABM_Replace);
    EXPECT_FALSE(a->isFadingOut());
    EXPECT_NEAR(a->getTime(), 0.75f, 1e-6f);
    mManager.update(0.25f);
    EXPECT_FLOAT_EQ(mValue, 10.0f);
}

TEST_F(AnimationManagerTest, PlayingDuringAFadeEndsIt)
{
    Animation* a = make("A", line({{0.0f, 10.0f}, {1.0f, 10.0f}}));
    make("B", line({{0.0f, 20.0f}, {1.0f, 20.0f}}));
    mManager.playAnimation("A", APM_Loop, -1);
    mManager.crossFade("B", 0.0f, 1.0f, APM_Loop, -1);
    // A is still fading out here, so this reverses a running fade instead of starting from a
    // settled animation.
    mManager.crossFade("A", 0.0f, 1.0f, APM_Loop, -1); // back again: a fade from B to A
    mManager.playAnimation("A", APM_Once, 0);
    EXPECT_EQ(mManager.getPreviousAnimation(), nullptr);
    EXPECT_FALSE(mManager.isCurrentAPrivateCopy());
    // As the incoming side of a fade A was adding. It has to be set back to replacing, or it would
    // pile its value on top of the old one at each update.
    EXPECT_EQ(a->getBlendMode(), ABM_Replace);
    mManager.update(0.5f);
    EXPECT_EQ(mValue, 10.0f);
}

// With nothing to fade from, the call falls back to a plain play from time 0, and the test expects
// two played events for it. A fade from a running animation adds only one.
TEST_F(AnimationManagerTest, CrossFadeWithoutACurrentAnimationJustPlays)
{
    make("A", line({{0.0f, 3.0f}, {1.0f, 3.0f}}));
    EventLog listener;
    mManager.mListeners[&listener] = listener.callback();
    mManager.crossFade("A", 0.7f, 0.5f, APM_Once, 0);
    EXPECT_EQ(mManager.getPreviousAnimation(), nullptr);
    EXPECT_EQ(mManager.getCurrentAnimation()->getTime(), 0.0f); // the offset is not used
    EXPECT_EQ(listener.types(), (std::vector<int>{AET_Played, AET_Played}));
}

// An unknown name must leave both the running animation and the fade state alone, instead of
// stopping the one to start nothing.
TEST_F(AnimationManagerTest, UnknownNamesChangeNothing)
{
    Animation* a = make("A", line({{0.0f, 3.0f}, {1.0f, 3.0f}}));
    mManager.playAnimation("A", APM_Loop, -1);
    mManager.playAnimation("nope", APM_Loop, -1);
    mManager.crossFade("nope", 0.0f, 0.5f, APM_Loop, -1);
    EXPECT_EQ(mManager.getAnimation("nope"), nullptr);
    EXPECT_EQ(mManager.getCurrentAnimation(), a);
    EXPECT_EQ(mManager.getPreviousAnimation(), nullptr);
}

TEST_F(AnimationManagerTest, ACueInsideAFadingCopyCanEndTheFade)
{
    // The copy's own cue starts another animation while the copy is being
    // updated: the copy goes, but only once its update is over.
    Animation* a = make("A", line({{0.0f, 0.0f}, {2.0f, 20.0f}}));
    make("B", line({{0.0f, 5.0f}, {1.0f, 5.0f}}));
    auto* cue = new AnimationCueAnimationTrack(&mManager);
    cue->addAnimationEvent(0.1f, "B", APM_Loop, -1);
    a->addAnimationCueTrack(cue);

    // The original starts at 0.5 s, already past the cue at 0.1 s, while the copy starts at 0.
    // Only the copy can therefore reach the cue during the next update.
    mManager.playAnimation("A", 0.5f, APM_Loop, -1);
    mManager.crossFade("A", 0.0f, 1.0f, APM_Loop, -1);
    ASSERT_TRUE(mManager.isCurrentAPrivateCopy());
    mManager.update(0.2f);
    EXPECT_FALSE(mManager.isCurrentAPrivateCopy());
    EXPECT_EQ(mManager.getCurrentAnimation()->getName(), "B");
    // The cue's play call ends the fade in the middle of the update, so neither the copy nor the
    // fading original is left.
    EXPECT_EQ(mManager.getPreviousAnimation(), nullptr);
    mManager.update(0.1f);
    EXPECT_EQ(mValue, 5.0f);
}

TEST_F(AnimationManagerTest, ListenersHearLoopsAndFinishesOfTheCurrentAnimation)
{
    make("A", line({{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EventLog first;
    EventLog second;
    mManager.mListeners[&first] = first.callback();
    mManager.mListeners[&second] = second.callback();
    // One extra pass is allowed. The first update wraps at 1.0 s to 0.1 s and reports a loop; the
    // last one passes the end again with no passes left and finishes.
    mManager.playAnimation("A", APM_Loop, 1);
    mManager.update(1.1f);
    mManager.pauseCurrentAnimation();
    EXPECT_FALSE(mManager.isCurrentAnimationPlaying());
    // A paused animation ignores even a step of several lengths. Resuming reports a second played
    // event and keeps the loop count.
    mManager.update(5.0f);
    mManager.playCurrentAnimation();
    mManager.update(1.0f);
    const std::vector<int> expected = {AET_Played, AET_Looped, AET_Paused, AET_Played, AET_Finished};
    EXPECT_EQ(first.types(), expected);
    EXPECT_EQ(second.types(), expected);
}

// Two bones: an idle animation drives the hip's scale and the arm's angle,
// a fidget drives only the arm, the way a character's timeout animations do.
class OneSidedFadeTest : public QuietLogs
{
protected:
    // The base SetUp has to be called by hand, because this override hides it.
    void SetUp() override
    {
        QuietLogs::SetUp();
        Animation*& idle = mManager.createAnimation("Idle");
        auto* hip = new NodeAnimationTrack(&mHip);
        hip->setCurve(NodeTrackLocalScale(), line({{0.0f, 2.0f}, {1.0f, 2.0f}}), line({{0.0f, 2.0f}, {1.0f, 2.0f}}));
        idle->addNodeTrack(hip);
        auto* idleArm = new NodeAnimationTrack(&mArm);
        idleArm->setCurve(NodeTrackLocalAngle(), line({{0.0f, 0.2f}, {1.0f, 0.2f}}));
        idle->addNodeTrack(idleArm);

        Animation*& fidget = mManager.createAnimation("Fidget");
        auto* fidgetArm = new NodeAnimationTrack(&mArm);
        fidgetArm->setCurve(NodeTrackLocalAngle(), line({{0.0f, 0.6f}, {1.0f, 0.6f}}));
        fidget->addNodeTrack(fidgetArm);
    }

    AnimationManager mManager;
    Node mHip{"hip", 0};
    Node mArm{"arm", 0};
};

TEST_F(OneSidedFadeTest, ATrackOnlyOneSideDrivesKeepsThePoseTheFadeBeganFrom)
{
    mManager.playAnimation("Idle", APM_Loop, -1);
    mManager.update(0.1f);
    ASSERT_FLOAT_EQ(mHip.getLocalScale().x, 2.0f);

    // Into the fidget: the arm blends, the hip holds the idle pose.
    mManager.crossFade("Fidget", 0.0f, 0.5f, APM_Loop, -1);
    mManager.update(0.25f);
    // The arm has a track on both sides: 0.5 * 0.2 + 0.5 * 0.6 = 0.4.
    EXPECT_FLOAT_EQ(mArm.getLocalAngle(), 0.4f);
    // Weighting the idle's scale alone would shrink the hip to 0.5 * 2 = 1, so the missing share
    // is filled with the pose held when the fade began.
    EXPECT_FLOAT_EQ(mHip.getLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(mHip.getLocalScale().y, 2.0f);
    mManager.update(0.2f);
    EXPECT_FLOAT_EQ(mHip.getLocalScale().x, 2.0f);

    // Out of it again: the hip, driven by the incoming idle alone, starts
    // from where it stands instead of adding onto it.
    mManager.update(0.1f); // ends the fade
    mManager.update(0.1f);
    // No fidget track touches the hip, so it can be moved by hand. A start at 1 makes it differ
    // from the idle's 2, and the blend becomes visible.
    mHip.setLocalScale(Vector2(1.0f, 1.0f));
    mManager.crossFade("Idle", 0.0f, 0.5f, APM_Loop, -1);
    mManager.update(0.25f);
    // Half of the starting 1 plus half of the idle's 2 is 1.5. At 0.375 s the weight is 0.75,
    // giving 0.25 * 1 + 0.75 * 2 = 1.75.
    EXPECT_FLOAT_EQ(mHip.getLocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(mArm.getLocalAngle(), 0.4f);
    mManager.update(0.125f);
    EXPECT_FLOAT_EQ(mHip.getLocalScale().x, 1.75f);
}

// Repeats the fade in both directions, so a small error in each round would build up and show.
TEST_F(OneSidedFadeTest, FadesBackAndForthNeitherShrinkNorGrowABone)
{
    mManager.playAnimation("Idle", APM_Loop, -1);
    mManager.update(0.1f);
    float smallest = 2.0f;
    float largest = 2.0f;
    for (int round = 0; round < 6; ++round)
    {
        mManager.crossFade(round % 2 == 0 ? "Fidget" : "Idle", 0.0f, 0.5f, APM_Loop, -1);
        // Forty frames of 1/60 s are about 0.67 s, so each 0.5 s fade completes and its animation
        // runs alone before the next begins.
        for (int frame = 0; frame < 40; ++frame)
        {
            mManager.update(1.0f / 60.0f);
            // Both extremes start at the idle's scale and are taken over every frame and both
            // axes, so even a one-frame dip or jump is caught.
            smallest = std::min(smallest, std::min(mHip.getLocalScale().x, mHip.getLocalScale().y));
            largest = std::max(largest, std::max(mHip.getLocalScale().x, mHip.getLocalScale().y));
        }
    }
    EXPECT_NEAR(smallest, 2.0f, 1e-4f);
    EXPECT_NEAR(largest, 2.0f, 1e-4f);
}

} // namespace
