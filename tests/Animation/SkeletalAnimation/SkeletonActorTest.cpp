/*
 * Runs skeleton actors against the puppet fixture and animation descriptions served from memory. A
 * test creates an actor under its own id through the CharacterManager singleton, loads the
 * skeleton and the description, then reads the parsed data or steps playback with update() and
 * watches names, events and file reads. Files answer during the load call, so results are checked
 * right after it. The file and character managers are shared by the whole process, which is why
 * tests remove their actor at the end and the fixture takes its file handler out again.
 */
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletonActorCueAnimationTrack.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "Utilities/Random.h"
#include "support/HeadlessGLTest.h"
#include "support/MemoryFileHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// The test puppet has the skeleton animations "wave" (one second) and
// "grow"; this description names them and chains them through groups.
const char* const Description = R"(<AnimationList>
  <Scenes><Scene name="stage"/><Scene name="street"/><Scene name="home"/></Scenes>
  <Groups>
    <Group name="idle"><NextAnimationGroup name="growing" loops="0" probability="1"/></Group>
    <Group name="None"/>
    <Group name="growing"><NextAnimationGroup name="None"/></Group>
    <Group name="still"><NextAnimationGroup name="idle" probability="0"/></Group>
  </Groups>
  <Animations>
    <Animation name="Wave" armatureName="wave" canCrossFade="0">
      <Scenes><Scene name="stage"/></Scenes>
      <Groups><Group name="idle"/><Group name="still"/></Groups>
      <Events>
        <Event type="began"><SoundAction soundFile="/Audio/chime.wav"/></Event>
        <Event type="Marker|FINISHED" time="0.5"><EmitterAction emitterIndex="0" active="1" numParticles="3"/></Event>
        <Event type="stopped"><EmitterAction emitterIndex="5" active="1"/></Event>
      </Events>
    </Animation>
    <Animation name="NoArmature"/>
    <Animation name="Grow" armatureName="grow" canCrossFade="0">
      <Groups><Group name="growing"/></Groups>
      <Events><Event type="stopped"><SoundAction soundFile="/Audio/stop.wav"/></Event></Events>
    </Animation>
  </Animations>
  <Emitters><Emitter path="/Particles/spark.emitter" baseNode="arm"/></Emitters>
</AnimationList>)";

// Records playback events from the skeleton's own animation manager. They carry the skeleton's
// animation names ("wave", "grow"), not the description's names ("Wave", "Grow") that the actor
// reports as current.
struct Heard
{
    std::vector<std::pair<std::string, int>> events;
    void onEvent(void* data)
    {
        auto* p = static_cast<AnimationEventParameters*>(data);
        events.emplace_back(p->animation->getName(), p->eventType);
    }
    // Matches name and type exactly, including case; how often or in what order the event came
    // does not matter.
    bool has(const std::string& name, int type) const
    {
        for (const auto& e : events)
        {
            if (e.first == name && e.second == type)
            {
                return true;
            }
        }
        return false;
    }
};

class SkeletonActorTest : public Testing::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        GraphicsGL::resetState();
        ScreenCoord::setScreen(Vector2(64.0f, 64.0f), Vector2(0.0f, 0.0f));
        mFixtures.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mFixtures);
        mMemory.setFile("/Animations/puppet.xml", Description);
        mMemory.setFile(
            "/Particles/spark.emitter",
            R"(<Emitter maxParticles="10"><Particles><ParticlesPerSecond min="10"/><LifeTime min="1"/></Particles></Emitter>)");
        // A fixed seed makes whatever is drawn from the global generator repeat from run to run.
        Kestovar::Random::global().setSeed(7);
    }
    void TearDown() override
    {
        // The file manager was given the address of a member, so the handler has to be taken out
        // before the fixture is destroyed.
        FileManager::getInstancePtr()->removeFileHandler(&mFixtures);
        HeadlessGLTest::TearDown();
    }

    // The id must be free: creating an actor under a taken id gives null, and the result is used
    // here without a check. The test that asks for the actor removes it by the same id.
    SkeletonActor* makeActor(int id)
    {
        SkeletonActor* actor = CharacterManager::getInstancePtr()->createSkeletonActorWithID(id);
        actor->loadSkeletonWithAnimationDescriptions("puppet", "/Skeletons/puppet.skeleton", "/Animations/puppet.xml");
        return actor;
    }

    FileManager::FH_StandardFileSystem mFixtures;
    KestovarTest::MemoryFileHandler mMemory{10};
};

TEST_F(SkeletonActorTest, DescriptionGivesScenesGroupsAndAnimationsTheirBits)
{
    SkeletonActor* actor = makeActor(1);
    ASSERT_TRUE(actor->isLoaded());
    ASSERT_NE(actor->getSkeleton(), nullptr);
    // Scenes get one bit each in the order they are declared: 1, 2, 4. A set of scenes is then the
    // OR of its members' bits.
    EXPECT_EQ(actor->getSceneBit("stage"), 1);
    EXPECT_EQ(actor->getSceneBit("street"), 2);
    EXPECT_EQ(actor->getSceneBit("home"), 4);
    EXPECT_EQ(actor->getGroupBit("idle"), 1);
    // "None" has no bit and uses none up. Though it is declared second, "growing" still gets 2,
    // and "still" after it gets 4.
    EXPECT_EQ(actor->getGroupBit("None"), 0);
    EXPECT_EQ(actor->getGroupBit("growing"), 2);
    EXPECT_EQ(actor->getArmatureNameForAnimation("Grow"), "grow") << "an animation without armature shifts nothing";
    EXPECT_EQ(actor->getArmatureNameForAnimation("NoArmature"), "");
    const SkeletonActor::AnimationData* wave = actor->getAnimationData("Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->scenes, 1);
    // Wave is in "idle" (1) and "still" (4), so its mask is 5; the scene mask above holds "stage"
    // alone.
    EXPECT_EQ(wave->groups, 1 | 4);
    // The description says "Marker|FINISHED": the type is split at the bar and matched without
    // regard to case, and the event is filed under both types.
    ASSERT_EQ(wave->events.count(AET_Marker), 1u);
    ASSERT_EQ(wave->events.count(AET_Finished), 1u);
    // Wave has one event with a time, and it is given marker number 0.
    EXPECT_EQ(wave->events.at(AET_Marker)[0]->marker, 0);
    ASSERT_EQ(actor->getEmitters().size(), 1u);
    // The emitter hangs from the node its baseNode names, so it moves with the arm.
    EXPECT_STREQ(actor->getEmitters()[0]->getParent()->getName(), "arm");
    EXPECT_TRUE(CharacterManager::getInstancePtr()->removeSkeletonActorWithID(1));
}

// Follows one chain from start to end: Wave is picked from "idle", its marker and finish events
// arrive, "growing" brings in Grow, and "None" ends the chain.
TEST_F(SkeletonActorTest, ActorChainsGroupsPlaysItsSoundAndReportsEvents)
{
    SkeletonActor* actor = makeActor(2);
    ASSERT_TRUE(actor->init(Vector2(10.0f, 10.0f), "stage", Vector2(1.0f, 1.0f), false));
    Heard heard;
    // The listener is keyed by the address of a local and calls back into it, so the actor is
    // removed at the end of the test while heard still exists.
    actor->getSkeleton()->getAnimationManager().mListeners[&heard] =
        SharedPtr<Callback>(new MemberCallback<Heard>(&heard, &Heard::onEvent));

    // The count is taken before playing, so that a read made while loading cannot satisfy the
    // check below. The sound is not among the files set on mMemory, so the count covers requests,
    // not successful reads.
    const int chimeReads = mMemory.readCount("/Audio/chime.wav");
    // Wave is the one animation in "idle", so the choice from the group has a single possible
    // result.
    ASSERT_TRUE(actor->playAnimationFromGroup("idle", APM_Once, 0, false));
    EXPECT_EQ(actor->getCurrentAnimationName(), "Wave");
    EXPECT_TRUE(actor->isCurrentAnimationMemberOfGroup("idle"));
    EXPECT_GT(mMemory.readCount("/Audio/chime.wav"), chimeReads) << "the began action asked for its sound";

    ParticleEmitter* emitter = actor->getEmitters()[0];
    EXPECT_FALSE(emitter->isActive());
    // Forty steps of 0.05 s make 2 s, twice the length of Wave. The limit keeps the loop from
    // running on if the chain never happens, and the name check stops it once Grow takes over.
    for (int i = 0; i < 40 && actor->getCurrentAnimationName() == "Wave"; ++i)
    {
        actor->update(0.05f);
        if (heard.has("wave", AET_Marker))
        {
            // The emitter's state is checked only while Wave is still current, as the step that
            // reports the marker could also be one that has moved on to the next animation.
            EXPECT_TRUE(emitter->isActive() || actor->getCurrentAnimationName() != "Wave")
                << "the marker event switched the emitter on";
        }
    }
    EXPECT_TRUE(heard.has("wave", AET_Marker));
    EXPECT_TRUE(heard.has("wave", AET_Finished));
    EXPECT_EQ(actor->getCurrentAnimationName(), "Grow") << "idle chains to growing";
    EXPECT_TRUE(heard.has("grow", AET_Played));

    // 200 steps of 0.05 s are 10 s, far more than the 2 s Grow lasts, so its end is well past by
    // the time the name is read.
    for (int i = 0; i < 200; ++i)
    {
        actor->update(0.05f);
    }
    EXPECT_EQ(actor->getCurrentAnimationName(), "Grow") << "growing chains to None: the chain ends";
    EXPECT_TRUE(CharacterManager::getInstancePtr()->removeSkeletonActorWithID(2));
}

// "stopped" actions are filed under their event type, but no animation
// reports that event: replacing a playing animation or finishing one runs
// none of them.
TEST_F(SkeletonActorTest, StoppedActionsAreFiledButNeverRun)
{
    SkeletonActor* actor = makeActor(3);
    // The empty scene name lets both Wave, which is tied to "stage", and Grow, which names no
    // scene, be played below.
    actor->init(Vector2(), "", Vector2(1.0f, 1.0f), false);
    const SkeletonActor::AnimationData* grow = actor->getAnimationData("Grow");
    ASSERT_NE(grow, nullptr);
    ASSERT_EQ(grow->events.count(SkeletonActor::EVENT_STOPPED), 1u);
    EXPECT_EQ(grow->events.at(SkeletonActor::EVENT_STOPPED).size(), 1u);

    // Grow is set to loop and is only 0.1 s in when Wave is asked for, so it is replaced in
    // mid-play and does not finish by itself.
    ASSERT_TRUE(actor->playAnimation("Grow", 0.0f, APM_Loop, -1, false));
    actor->update(0.1f);
    ASSERT_TRUE(actor->playAnimation("Wave", 0.0f, APM_Once, 0, false));
    EXPECT_EQ(mMemory.readCount("/Audio/stop.wav"), 0) << "the replaced Grow's stopped action did not run";
    EXPECT_EQ(actor->getCurrentAnimationName(), "Wave");

    // Wave finishing chains on; its stopped action does not run either.
    for (int i = 0; i < 40 && actor->getCurrentAnimationName() == "Wave"; ++i)
    {
        actor->update(0.05f);
    }
    EXPECT_EQ(actor->getCurrentAnimationName(), "Grow");
    // Grow is current again, this time through the chain and not by a direct call, and is replaced
    // once more; the count must still be 0.
    ASSERT_TRUE(actor->playAnimation("Wave", 0.0f, APM_Once, 0, false));
    EXPECT_EQ(mMemory.readCount("/Audio/stop.wav"), 0);
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(3);
}

// A refused request returns false and changes nothing: no animation becomes current in place of an
// unknown one.
TEST_F(SkeletonActorTest, UnknownNamesAndWeightlessChoicesAreRefusedQuietly)
{
    SkeletonActor* actor = makeActor(4);
    actor->init(Vector2(), "", Vector2(1.0f, 1.0f), false);
    EXPECT_FALSE(actor->playAnimation("Nobody", 0.0f, APM_Once, 0, false));
    EXPECT_EQ(actor->getCurrentAnimationName(), "") << "no animation 0 played in its place";
    EXPECT_FALSE(actor->playAnimationFromGroup("nogroup", APM_Once, 0, false));
    // A scene the description does not declare makes init() fail, unlike the empty name, which
    // stands for no particular scene.
    EXPECT_FALSE(actor->init(Vector2(), "moon", Vector2(1.0f, 1.0f), false));

    // 4 is the bit of "still": "idle" has 1, "growing" has 2 and "None" takes none.
    const std::vector<SkeletonActor::AnimationGroupData>* still = actor->getNextGroups(4);
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(still->size(), 1u);
    // The written 0 is kept and not replaced by the default of 1, so the entry exists but carries
    // no weight in a choice.
    EXPECT_EQ((*still)[0].probability, 0);
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(4);
}

// apply() takes a position on the track, not a time step. 0.05 lies before both events, 0.2 has
// passed the start at 0.1, and 0.4 has passed the pause at 0.3.
TEST_F(SkeletonActorTest, CueTrackPlaysAndPausesTheActor)
{
    SkeletonActor* actor = makeActor(5);
    actor->init(Vector2(), "", Vector2(1.0f, 1.0f), false);
    SkeletonActorCueAnimationTrack track(actor);
    track.addAnimationEvent(0.1f, "Grow", APM_Loop, -1, false, false, SkeletonActor::ASS_Never, 0.0f);
    track.addAnimationPauseEvent(0.3f);
    track.apply(0.05f);
    // An empty name means that nothing has been played yet.
    EXPECT_EQ(actor->getCurrentAnimationName(), "");
    track.apply(0.2f);
    EXPECT_EQ(actor->getCurrentAnimationName(), "Grow");
    EXPECT_TRUE(actor->getSkeleton()->getAnimationManager().isCurrentAnimationPlaying());
    track.apply(0.4f);
    EXPECT_FALSE(actor->getSkeleton()->getAnimationManager().isCurrentAnimationPlaying());
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(5);
}

TEST_F(SkeletonActorTest, PropsAreNamedScaledHungAndShownByScene)
{
    // Four props cover the cases: one on a bone with a scale, one without a sprite, one without a
    // name, and one that is both a scene and a skeleton prop but names no bone.
    mMemory.setFile("/Animations/props.xml", R"(<AnimationList>
  <Scenes><Scene name="stage"/><Scene name="street"/></Scenes>
  <Animations><Animation name="Wave" armatureName="wave"/></Animations>
  <Props>
    <Prop name="hat" sprite="/Sprites/puppet_body.sprite" type="skeleton" bone="arm" relativeScale="2 3"/>
    <Prop name="broken"/>
    <Prop sprite="/Sprites/puppet_hand.sprite" type="scene" scenes="street"/>
    <Prop name="sign" sprite="/Sprites/puppet_hand.sprite" type="scene|skeleton" scenes="stage|street"/>
  </Props>
</AnimationList>)");
    SkeletonActor* actor = CharacterManager::getInstancePtr()->createSkeletonActorWithID(6);
    actor->loadSkeletonWithAnimationDescriptions("puppet", "/Skeletons/puppet.skeleton", "/Animations/props.xml");
    const std::map<std::string, SkeletonActor::Prop*>& props = actor->getProps();
    // "broken" has no sprite and is left out, so three of the four remain.
    ASSERT_EQ(props.size(), 3u);
    // The number counts from zero and includes the dropped element: hat is 0, broken is 1, and the
    // nameless prop is 2.
    ASSERT_EQ(props.count("prop2"), 1u) << "named by its place among the Prop elements";
    const SkeletonActor::Prop* hat = props.at("hat");
    // The scale is written "2 3" and its y arrives negated. A prop without a relativeScale keeps
    // 1, 1, as prop2 shows below.
    EXPECT_EQ(hat->sprite->getLocalScale(), Vector2(2.0f, -3.0f));
    EXPECT_STREQ(hat->sprite->getParent()->getName(), "arm");
    EXPECT_EQ(props.at("prop2")->sprite->getLocalScale(), Vector2(1.0f, 1.0f));
    // With no bone given, the prop hangs from the node called "puppet", the name passed to the
    // load.
    EXPECT_STREQ(props.at("sign")->sprite->getParent()->getName(), "puppet");

    actor->init(Vector2(), "stage", Vector2(1.0f, 1.0f), false);
    // Of the two props with scenes, prop2 belongs to "street" alone, so "stage" shows just the
    // sign.
    EXPECT_EQ(actor->getShownProps().size(), 1u);
    EXPECT_EQ(actor->getShownProps().count("sign"), 1u);
    // Calling init() again replaces the shown set. The empty scene name does not filter, so prop2
    // joins the sign.
    actor->init(Vector2(), "", Vector2(1.0f, 1.0f), false);
    EXPECT_EQ(actor->getShownProps().size(), 2u) << "every prop with a scene; the hat has none";
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(6);
}

// Values that are not whole or finite numbers, or vectors of two numbers, are
// refused (logged) and the entry keeps its default.
TEST_F(SkeletonActorTest, RefusedDescriptionValuesKeepTheirDefaults)
{
    // Each bad value fails for one reason: "2x", "3.5" and "1e3" are not whole numbers, "nan" and
    // "inf" are not finite, "2" and "1 x" are not pairs of numbers. Valid values stand beside
    // them, to show that a refusal does not spread to its neighbours.
    mMemory.setFile("/Animations/bad.xml", R"(<AnimationList>
  <Groups>
    <Group name="idle"><NextAnimationGroup name="idle" loops="2x" probability="nan"/></Group>
  </Groups>
  <Animations>
    <Animation name="Wave" armatureName="wave" canCrossFade="0.5">
      <Groups><Group name="idle"/></Groups>
      <Events><Event type="began">
        <AnimationAction animation="Wave" isSpecific="1" playOffset="inf" loops="3.5"/>
        <EmitterAction emitterIndex="0" numParticles="1e3"/>
      </Event></Events>
    </Animation>
  </Animations>
  <Props>
    <Prop name="hat" sprite="/Sprites/puppet_body.sprite" relativeScale="2" relativePos="1 x" relativeAngle="nan"/>
  </Props>
  <Emitters><Emitter path="/Particles/spark.emitter"><EmitterZone position="1 2" radius="-inf"/></Emitter></Emitters>
</AnimationList>)");
    SkeletonActor* actor = CharacterManager::getInstancePtr()->createSkeletonActorWithID(7);
    actor->loadSkeletonWithAnimationDescriptions("puppet", "/Skeletons/puppet.skeleton", "/Animations/bad.xml");

    const std::vector<SkeletonActor::AnimationGroupData>* next = actor->getNextGroups(actor->getGroupBit("idle"));
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->size(), 1u);
    // The defaults are 0 loops and a probability of 1, so a next group with a refused probability
    // can still be chosen.
    EXPECT_EQ((*next)[0].loops, 0);
    EXPECT_EQ((*next)[0].probability, 1);

    const SkeletonActor::AnimationData* wave = actor->getAnimationData("Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_FALSE(wave->crossFadeAllowed) << "a refused \"canCrossFade\" is not 1";
    // "began" in the description is filed under AET_Played, and its actions keep their order in
    // the file. The casts below rely on that order: the animation action comes first and the
    // emitter action second.
    const auto& began = wave->events.at(AET_Played);
    ASSERT_EQ(began.size(), 2u);
    const auto* play = static_cast<const SkeletonActor::AnimationActionData*>(began[0].get());
    EXPECT_TRUE(play->specific);
    EXPECT_EQ(play->playOffset, 0.0f);
    EXPECT_EQ(play->loops, 0);
    const auto* emit = static_cast<const SkeletonActor::EmitterActionData*>(began[1].get());
    // -2 is the count an emitter action holds when no usable number was given.
    EXPECT_EQ(emit->particleCount, -2);

    const SkeletonActor::Prop* hat = actor->getProps().at("hat");
    EXPECT_EQ(hat->sprite->getLocalScale(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(hat->sprite->getLocalAngle(), 0.0f);
    ASSERT_EQ(actor->getEmitters().size(), 1u);
    // The zone's position is valid, but its refused radius drops the whole zone; the emitter
    // itself stays.
    EXPECT_TRUE(actor->getEmitters()[0]->mZones.empty()) << "a zone with a refused value is left out";
    CharacterManager::getInstancePtr()->removeSkeletonActorWithID(7);
}

TEST_F(SkeletonActorTest, CharacterManagerKeepsOneActorPerId)
{
    CharacterManager* manager = CharacterManager::getInstancePtr();
    SkeletonActor* first = manager->createSkeletonActorWithID(9);
    ASSERT_NE(first, nullptr);
    // A second request for a taken id gives null and leaves the first actor in place, as the
    // lookup below confirms.
    EXPECT_EQ(manager->createSkeletonActorWithID(9), nullptr);
    EXPECT_EQ(manager->getSkeletonActorWithID(9), first);
    EXPECT_TRUE(manager->removeSkeletonActorWithID(9));
    // Removal reports whether there was an actor to remove, so repeating it is harmless and
    // returns false.
    EXPECT_FALSE(manager->removeSkeletonActorWithID(9));
    EXPECT_EQ(manager->getSkeletonActorWithID(9), nullptr);
}

} // namespace
