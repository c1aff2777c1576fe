/*
 * Loads skeletons from fixture files, from strings and from files in memory, and checks their
 * nodes, playback, drawing and failure paths. A load answers through a callback into Arrivals,
 * which owns the skeletons, while fromText() builds one directly from XML without the file
 * manager. Tests about timing switch the memory handler to deferred answers and release them by
 * hand, so that loads overlap or outlive their skeleton. The fixture sets up the GL state and the
 * file handler, and its teardown drops the skeletons before the atlas and the context they draw
 * with.
 */
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/Animation.h"
#include "Animation/NodeAnimationTrack.h"
#include "Animation/SkeletalAnimation/Bone.h"
#include "Animation/SpriteAnimationTrack.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Math/CurveManager.h"
#include "Utilities/Logger.h"
#include "support/HeadlessGLTest.h"
#include "support/MemoryFileHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// A quarter turn in radians, which is the arm's angle at rest and the end of its swing in "wave".
constexpr float kHalfPi = 1.5707964f;
const char* const kPuppet = "/Skeletons/puppet.skeleton";
const char* const kAtlas = "/Sprites/counter.imagelist";

// The colour tools/spritegen gives frame i of the counter atlas.
Rgba frameColour(int i)
{
    // Frame 0 is (20, 240, 60) and frame 9 is (227, 69, 200). The red channel fits a byte up to
    // frame 10, where it reaches 250.
    return Rgba{uint8_t(20 + 23 * i), uint8_t(240 - 19 * i), uint8_t((i % 2) ? 200 : 60), 255};
}

// Collects what skeleton loads hand over; owns the skeletons.
struct Arrivals
{
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    int calls = 0;

    void on(void* data)
    {
        ++calls;
        // The callback's data points to a skeleton pointer, and ownership is taken here. A failed
        // load hands over null, which is stored too, so the list grows by one with each call.
        skeletons.emplace_back(*static_cast<Skeleton**>(data));
    }
    SharedPtr<Callback> callback()
    {
        // The callback is bound to this object's address, so it must stay where it is until the
        // load has answered.
        return static_pointer_cast<Callback>(
            SharedPtr<MemberCallback<Arrivals>>(new MemberCallback<Arrivals>(this, &Arrivals::on)));
    }
};

// Builds a skeleton straight from text, or gives null if the content is refused. The XML tree is
// freed once the skeleton is built, and the caller owns the result.
std::unique_ptr<Skeleton> fromText(const std::string& text)
{
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(text.data(), text.size(), "Skeleton", doc);
    std::unique_ptr<Skeleton> skeleton(Skeleton::createFromXmlNode(root));
    if (doc)
    {
        xmlFreeDoc(doc);
    }
    return skeleton;
}

// A headless context with a screen projection, the fixtures readable through
// the file manager, and the atlas dropped after each test (its texture lives
// in the test's context).
class SkeletonTest : public HeadlessGLTest
{
protected:
    SkeletonTest() : HeadlessGLTest(64, 64) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp() ends only that function, so this one has to return
        // by itself before it makes GL calls.
        if (HasFatalFailure())
        {
            return;
        }
        // The log threshold is shared by the whole process. It is raised because many tests load
        // bad content on purpose, and TearDown() puts the old value back.
        mSaved = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal;
        GraphicsGL::resetState();
        ScreenCoord::setScreen(Vector2(64.0f, 64.0f), Vector2(0.0f, 0.0f));
        SpriteBatch::setDefaultProjectionMatrix();
        // This multiplies onto the current matrix, so it comes after the call that sets the
        // projection.
        glTranslatef(0.0f, 0.0f, -0.11f);
        // These factors are for premultiplied alpha: the source is added as it is, and what lies
        // below is scaled by one minus the source's alpha.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        mFixtures.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mFixtures);
    }

    void TearDown() override
    {
        // The skeletons go first, as their sprites use the atlas, and both go before the base
        // class takes down the context.
        mArrivals.skeletons.clear();
        TextureManager::getManager()->unloadTextureAtlas(kAtlas);
        FileManager::getInstancePtr()->removeFileHandler(&mFixtures);
        Logger::mMinimalSeverityToLog = mSaved;
        // Checked after each test: a load that was started must have been answered and taken off
        // the list.
        EXPECT_TRUE(Skeleton::getPendingLoads().empty());
        HeadlessGLTest::TearDown();
    }

    // Loads the puppet and expects exactly one answer before the call returns. The pointer is
    // borrowed from mArrivals and dies when its list is cleared; it is null if the load failed, so
    // callers assert on it first.
    Skeleton* puppet(const Vector2& position = Vector2(32.0f, 32.0f))
    {
        const int before = mArrivals.calls;
        Skeleton::loadSkeletonWithCallback(kPuppet, mArrivals.callback(), position, 0.0f, Vector2(1.0f, 1.0f), "hero");
        EXPECT_EQ(mArrivals.calls, before + 1);
        return mArrivals.skeletons.empty() ? nullptr : mArrivals.skeletons.back().get();
    }

    FileManager::FH_StandardFileSystem mFixtures;
    Arrivals mArrivals;
    int mSaved = 0;
};

// Checks the tree the files describe: the arm under the hip, the hand under the arm, and the nodes
// reachable by name. getNode() finds bones and sprites alike, while getBone() does not find a
// sprite.
TEST_F(SkeletonTest, LoadsBonesSpritesAndAnimationsFromItsFiles)
{
    Skeleton* s = puppet(Vector2(5.0f, 6.0f));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getName(), "hero");
    EXPECT_EQ(s->getTag(), Skeleton::NODE_TAG);
    EXPECT_EQ(s->getLocalPosition().x, 5.0f);
    ASSERT_NE(s->getBone("hip"), nullptr);
    ASSERT_NE(s->getBone("arm"), nullptr);
    EXPECT_EQ(s->getBone("arm")->getParent(), s->getBone("hip"));
    EXPECT_EQ(s->getBone("arm")->getSkeleton(), s);
    EXPECT_EQ(s->getBone("hip")->getTag(), Bone::NODE_TAG);
    // Degrees win over radians.
    EXPECT_FLOAT_EQ(s->getBone("arm")->getLocalAngle(), kHalfPi);
    EXPECT_EQ(s->getSprite("hand")->getParent(), s->getBone("arm"));
    EXPECT_EQ(s->getNode("arm"), s->getBone("arm"));
    EXPECT_EQ(s->getNode("body"), s->getSprite("body"));
    EXPECT_EQ(s->getNode("nobody"), nullptr);
    EXPECT_EQ(s->getBone("body"), nullptr);
    ASSERT_EQ(s->getSpritesByLayer().size(), 2u);
    // The sprites are ordered by local layer, lowest first, so the hand comes before the body.
    EXPECT_EQ(s->getSpritesByLayer().begin()->second, s->getSprite("hand"));
    EXPECT_EQ(s->getCurveCollectionPath(), "/Curves/puppet.bin");

    const auto& animations = s->getAnimationManager().getAnimations();
    ASSERT_EQ(animations.size(), 2u);
    Animation* wave = animations.at("wave");
    EXPECT_EQ(wave->getLength(), 1.0f);
    EXPECT_EQ(wave->getNodeTracks().size(), 2u);
    EXPECT_EQ(wave->getSpriteTracks().size(), 1u); // the track of a missing sprite is dropped
    EXPECT_EQ(wave->getFrameRate(), 30.0f);
    EXPECT_FALSE(wave->getSnapToFrameRate());
    EXPECT_TRUE(animations.at("grow")->getSnapToFrameRate());
    EXPECT_EQ(animations.at("grow")->getLength(), 2.0f);
}

TEST_F(SkeletonTest, BonesFollowTheirCurves)
{
    Skeleton* s = puppet();
    ASSERT_NE(s, nullptr);
    AnimationManager& manager = s->getAnimationManager();
    manager.playAnimation("wave", APM_Once, 0);
    Sprite* hand = s->getSprite("hand");
    // The sprite's animation is already set before the first update(), so starting "wave" applies
    // the event at its beginning.
    ASSERT_TRUE(hand->getCurrentAnimation());
    EXPECT_EQ(hand->getCurrentAnimation()->getName(), "open");
    EXPECT_EQ(hand->getCurrentAnimation()->getPlaybackMode(), SpriteAnimation::PLAYBACK_LOOP);

    struct Step
    {
        float dt;
        float hipX;
        float armAngle;
        const char* handAnimation;
        bool handPlaying;
    };
    // The dt values add up to 0.25, 0.5 and 1.1 s. The hip moves 20 units in the one-second
    // animation, so x is 5, 10 and then 20, and the arm turns by the same fractions of a quarter
    // turn.
    const Step steps[] = {
        {0.25f, 5.0f, kHalfPi * 0.25f, "open", true},
        {0.25f, 10.0f, kHalfPi * 0.5f, "closed", false},
        {0.6f, 20.0f, kHalfPi, "closed", false}, // finished past the end: end values
    };
    for (const Step& step : steps)
    {
        s->update(step.dt);
        SCOPED_TRACE(step.hipX);
        const Bone* hip = s->getBone("hip");
        const Bone* arm = s->getBone("arm");
        EXPECT_NEAR(hip->getLocalPosition().x, step.hipX, 1e-4f);
        // The skeleton stands at x 32 and the arm sits 8 units from the hip, so after the first
        // step the hip is at 37 and the arm at 45.
        EXPECT_NEAR(hip->getWorldPosition().x, 32.0f + step.hipX, 1e-4f);
        EXPECT_NEAR(arm->getWorldPosition().x, 32.0f + step.hipX + 8.0f, 1e-4f);
        EXPECT_NEAR(arm->getWorldAngle(), step.armAngle, 1e-5f);
        // The hand's own angle is a quarter turn back, which is added to the arm's world angle.
        EXPECT_NEAR(hand->getWorldAngle(), step.armAngle - kHalfPi, 1e-5f);
        EXPECT_EQ(hand->getCurrentAnimation()->getName(), step.handAnimation);
        EXPECT_EQ(hand->getCurrentAnimation()->isPlaying(), step.handPlaying);
    }
    // The event that forced loop mode gave the mode back when it ended.
    EXPECT_EQ(hand->getAnimation("open")->getPlaybackMode(), SpriteAnimation::PLAYBACK_ONCE);
    EXPECT_FALSE(manager.isCurrentAnimationPlaying());

    // Snapped to 4 frames a second: 0.3 s applies as 0.25 s.
    manager.playAnimation("grow", APM_Once, 0);
    // 0.3 s times 4 is 1.2 frames, of which one whole frame counts: 1 / 4 = 0.25 s.
    s->update(0.3f);
    EXPECT_NEAR(s->getSprite("body")->getLocalScale().x, 1.125f, 1e-5f);
}

TEST_F(SkeletonTest, DrawsItsSpritesInLayerOrder)
{
    Skeleton* s = puppet();
    ASSERT_NE(s, nullptr);
    // The layer is passed on to both sprites, which leaves them equal there, so their local layers
    // decide which one is on top.
    s->setLayer(3);
    EXPECT_EQ(s->getSprite("body")->getLayer(), 3);
    EXPECT_EQ(s->getSprite("hand")->getLayer(), 3);

    SpriteBatch batch;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    batch.start();
    s->draw(&batch);
    // The batch has to be flushed before the surface is read back.
    batch.flush();
    const PixelImage image = readSurface();
    // Body: 16 x 16 at (32, 32); hand: at (40, 32), declared later but on a
    // lower local layer, so the body covers it where they overlap.
    EXPECT_EQ(image.atFromTop(28, 32), frameColour(0));
    EXPECT_EQ(image.atFromTop(36, 32), frameColour(0));
    EXPECT_EQ(image.atFromTop(44, 32), frameColour(9));
    EXPECT_EQ(image.atFromTop(52, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(36, 20), (Rgba{0, 0, 0, 255}));
}

// A track fires an event once the time reaches it, with a small tolerance, and starts the sprite
// animation as far in as the event is late.
TEST_F(SkeletonTest, SpriteTracksFireOnTimeAndMakeUpForLateness)
{
    Skeleton* s = puppet();
    ASSERT_NE(s, nullptr);
    Sprite* hand = s->getSprite("hand");
    struct Case
    {
        float time;
        bool fires;
        float spriteTime; // how late: added to the play offset
    };
    // The event is at 1.0. 0.99998 is still too early, while 0.99999 counts as reached. At 1.2 the
    // event is 0.2 late, and with the play offset of 0.1 the sprite animation stands at 0.3.
    const Case cases[] = {{0.99998f, false, 0.0f}, {0.99999f, true, 0.0f}, {1.2f, true, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        // The sprite's "open" animation is the same object in each case, so it is stopped first;
        // otherwise the playing check could pass on what the previous case left.
        hand->getAnimation("open")->stop();
        SpriteAnimationTrack track(hand);
        track.addSpriteAnimationEvent(1.0f, "open", false, 0.1f, false);
        track.apply(c.time);
        // The result is an index into the events in the order they were added, with -1 for none
        // fired yet.
        EXPECT_EQ(track.getLastFiredEvent(), c.fires ? 0 : -1);
        if (c.fires)
        {
            ASSERT_TRUE(track.getCurrentSpriteAnimation());
            EXPECT_NEAR(track.getCurrentSpriteAnimation()->getCurrentTime(), c.spriteTime + 0.1f, 1e-4f);
            EXPECT_TRUE(track.getCurrentSpriteAnimation()->isPlaying());
        }
    }

    // Events the sprite lacks play nothing; later events still fire.
    SpriteAnimationTrack track(hand);
    track.addSpriteAnimationEvent(0.0f, "no such animation", false, 0.0f, true);
    track.addSpriteAnimationEvent(0.0f, "no such animation", false, 0.0f, false);
    track.addSpriteAnimationEvent(0.5f, "closed", false, 0.0f, true);
    track.apply(1.0f);
    // One apply() passes all three events, so the last index is 2 although the first two found no
    // animation.
    EXPECT_EQ(track.getLastFiredEvent(), 2);
    ASSERT_TRUE(track.getCurrentSpriteAnimation());
    EXPECT_EQ(track.getCurrentSpriteAnimation()->getName(), "closed");
    EXPECT_FALSE(track.getCurrentSpriteAnimation()->isPlaying());
}

TEST_F(SkeletonTest, ColourScreenSpaceAndLayer)
{
    Skeleton* s = puppet();
    ASSERT_NE(s, nullptr);
    const Color grey(100, 110, 120, 255);
    s->setColor(grey);
    EXPECT_EQ(s->getSprite("hand")->getColor(), grey);
    s->setScreenSpace(true);
    // The repeated call must change nothing: a second flip would bring y back to 1.
    s->setScreenSpace(true);
    EXPECT_EQ(s->getLocalScale().y, -1.0f); // flipped once
    EXPECT_TRUE(s->getAnimationManager().getScreenSpace());
    EXPECT_TRUE(s->getSprite("body")->isScreenSpace());
    s->setScreenSpace(false);
    EXPECT_EQ(s->getLocalScale().y, -1.0f); // not flipped back
    EXPECT_FALSE(s->getSprite("body")->isScreenSpace());
}

TEST_F(SkeletonTest, DestroyingTheSkeletonUnloadsItsCurves)
{
    Skeleton* s = puppet();
    ASSERT_NE(s, nullptr);
    // Checked before the skeleton goes, so that the curve's absence afterwards shows that it was
    // unloaded and not that it was never there.
    EXPECT_TRUE(CurveManager::getManager()->hasCurve("puppet_hip_x"));
    // The list holds the owning pointers, so clearing it destroys the skeleton; s must not be used
    // after this.
    mArrivals.skeletons.clear();
    EXPECT_FALSE(CurveManager::getManager()->hasCurve("puppet_hip_x"));
}

// A failed load still answers, exactly once and with null, so a caller waiting for the callback is
// not left hanging.
TEST_F(SkeletonTest, LoadsThatFailAnswerOnceAndLeaveNothingBehind)
{
    KestovarTest::MemoryFileHandler memory(5);
    // One file has the wrong root element and the other has a sprite outside a bone. The missing
    // path is not set at all, so the three cases fail at reading, at the root and at the content
    // rules.
    memory.setFile("/bad/root.skeleton", "<Sprite/>");
    memory.setFile("/bad/rule.skeleton", "<Skeleton name='x'><Sprite name='loose'/></Skeleton>");
    for (const char* path : {"/bad/missing.skeleton", "/bad/root.skeleton", "/bad/rule.skeleton"})
    {
        SCOPED_TRACE(path);
        // Both the list and the counter are reset, so each path is judged by its own answer.
        mArrivals.skeletons.clear();
        mArrivals.calls = 0;
        Skeleton::loadSkeletonWithCallback(path, mArrivals.callback(), Vector2(), 0.0f, Vector2(1, 1), "x");
        EXPECT_EQ(mArrivals.calls, 1);
        ASSERT_EQ(mArrivals.skeletons.size(), 1u);
        EXPECT_EQ(mArrivals.skeletons[0], nullptr);
        EXPECT_TRUE(Skeleton::getPendingLoads().empty());
    }
}

TEST_F(SkeletonTest, LoadsOfOnePathWaitingTogetherGetOwnSkeletons)
{
    KestovarTest::MemoryFileHandler memory(5);
    memory.setFile("/mem/s.skeleton", "<Skeleton name='file'><Bone name='b'/></Skeleton>");
    // Answers are held back until answerPending(), which keeps all three loads waiting at the same
    // time.
    memory.setDeferred(true);
    for (const char* name : {"first", "second", "third"})
    {
        Skeleton::loadSkeletonWithCallback("/mem/s.skeleton", mArrivals.callback(), Vector2(), 0.0f, Vector2(1, 1),
                                           name);
    }
    std::vector<std::string> keys;
    for (const auto& entry : Skeleton::getPendingLoads())
    {
        keys.push_back(entry.first);
    }
    // A path that is already waiting gets a number appended to its key, so that a later load does
    // not displace an earlier one.
    EXPECT_EQ(keys, (std::vector<std::string>{"/mem/s.skeleton", "/mem/s.skeleton1", "/mem/s.skeleton2"}));
    memory.answerPending();
    ASSERT_EQ(mArrivals.skeletons.size(), 3u);
    // The name passed with each load wins over the "file" written in the XML, and the answers come
    // in the order of the requests.
    EXPECT_STREQ(mArrivals.skeletons[0]->getName(), "first");
    EXPECT_STREQ(mArrivals.skeletons[1]->getName(), "second");
    EXPECT_STREQ(mArrivals.skeletons[2]->getName(), "third");
    EXPECT_NE(mArrivals.skeletons[0].get(), mArrivals.skeletons[1].get());
}

// Names of bones and of sprites must be given and unique, sprites must sit inside a bone, and no
// two sprites may share a local layer.
TEST_F(SkeletonTest, ContentThatBreaksTheRulesIsRefused)
{
    struct Case
    {
        const char* what;
        const char* xml;
        bool accepted;
    };
    // The first case is valid and shows that an unknown element such as Other is passed over. Each
    // of the others breaks one rule, so a failure points to that rule.
    const Case cases[] = {
        {"plain", "<Skeleton name='s'><Bone name='a'><Bone name='b'/></Bone><Other/></Skeleton>", true},
        {"no skeleton name", "<Skeleton><Bone name='a'/></Skeleton>", false},
        {"bone without name", "<Skeleton name='s'><Bone/></Skeleton>", false},
        {"bone name twice", "<Skeleton name='s'><Bone name='a'/><Bone name='a'/></Skeleton>", false},
        {"sprite outside a bone", "<Skeleton name='s'><Sprite name='x'/></Skeleton>", false},
        {"sprite name twice",
         "<Skeleton name='s'><Bone name='a'><Sprite name='x' localLayer='1'/><Sprite name='x' localLayer='2'/>"
         "</Bone></Skeleton>",
         false},
        {"local layer twice",
         "<Skeleton name='s'><Bone name='a'><Sprite name='x' localLayer='1'/><Sprite name='y' localLayer='1'/>"
         "</Bone></Skeleton>",
         false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(fromText(c.xml) != nullptr, c.accepted) << c.what;
    }
    // A null node is refused as well, which is what allows fromText() to pass on the root without
    // checking it.
    EXPECT_EQ(Skeleton::createFromXmlNode(nullptr), nullptr);
}

// Placements and layers that are not finite numbers, whole numbers or pairs
// are refused (logged) and leave the node's own values.
TEST_F(SkeletonTest, RefusedPlacementsLeaveTheNodesValues)
{
    // "nan 1" is not finite, "2" and "1 2 3" have the wrong count of numbers, and "x" and "3x" are
    // not numbers throughout. The skeleton is still built, unlike when a name or layer rule is
    // broken.
    auto s = fromText("<Skeleton name='s'><Bone name='a' localPos='nan 1' localScale='2' localAngleDeg='x' "
                      "localAngleRad='1'><Sprite name='p' localLayer='3x' localPos='1 2 3'/></Bone></Skeleton>");
    ASSERT_NE(s, nullptr);
    Bone* a = s->getBone("a");
    EXPECT_EQ(a->getLocalPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(a->getLocalScale(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(a->getLocalAngle(), 0.0f) << "a refused angle in degrees still wins over radians";
    // The refused layer "3x" leaves the sprite on local layer 0, where the map files it.
    ASSERT_EQ(s->getSpritesByLayer().count(0), 1u);
    EXPECT_EQ(s->getSprite("p")->getLocalPosition(), Vector2(0.0f, 0.0f));
}

TEST_F(SkeletonTest, AnimationFilesThatBreakTheRulesStopAtTheBadAnimation)
{
    KestovarTest::MemoryFileHandler memory(5);
    // "bad" names a node the skeleton does not have. "good" before it is kept, while "after" is
    // valid but is no longer reached.
    memory.setFile("/mem/anims.xml", R"(<Animations>
        <Animation name="good" fps="10" forceFPS="no"><NodeAnimationTrack node="a" angleRelCurvePath="c"/></Animation>
        <Animation name="bad" fps="10" forceFPS="no"><NodeAnimationTrack node="missing"/></Animation>
        <Animation name="after" fps="10" forceFPS="no"/>
        </Animations>)");
    // A position curve for x without one for y is refused, although the node exists.
    memory.setFile("/mem/pair.xml", R"(<Animations>
        <Animation name="x only" fps="10" forceFPS="no"><NodeAnimationTrack node="a" posXRelCurvePath="c"/></Animation>
        </Animations>)");
    // The root has to be Animations; a single Animation at the top is not accepted.
    memory.setFile("/mem/wrong.xml", "<Animation name='top'/>");
    struct Case
    {
        const char* file;
        std::vector<std::string> animations;
    };
    const Case cases[] = {
        {"/mem/anims.xml", {"good"}}, {"/mem/pair.xml", {}}, {"/mem/wrong.xml", {}}, {"/mem/none.xml", {}}};
    for (const Case& c : cases)
    {
        // A new skeleton for each file, so that no animation is carried over from the case before.
        auto s = fromText("<Skeleton name='s'><Bone name='a'/></Skeleton>");
        ASSERT_NE(s, nullptr);
        s->loadAnimationsFromXml(c.file);
        std::vector<std::string> names;
        for (const auto& entry : s->getAnimationManager().getAnimations())
        {
            names.push_back(entry.first);
        }
        EXPECT_EQ(names, c.animations) << c.file;
    }
}

// An answer that arrives for a skeleton that has gone builds nothing: the
// curve its track names is never asked for, while the same kind of answer for
// a skeleton that lives builds its animation, whose track asks for its curve.
TEST_F(SkeletonTest, AnAnimationFileAnsweringAfterTheSkeletonHasGoneIsDropped)
{
    KestovarTest::MemoryFileHandler memory(5);
    const char* const kCurve = R"(<Curve type="linear"><Keys><Key position="0" value="0"/></Keys></Curve>)";
    // The two files differ only in the curve path they name, so the read counts tell which
    // skeleton's animations were built.
    for (const std::string who : {"gone", "kept"})
    {
        memory.setFile("/mem/" + who + ".xml", "<Animations><Animation name='a' fps='1' forceFPS='no'>"
                                               "<NodeAnimationTrack node='a' angleRelCurvePath='/mem/" +
                                                   who + "_curve.xml'/></Animation></Animations>");
        memory.setFile("/mem/" + who + "_curve.xml", kCurve);
    }
    // Turned on after the files are in place. The skeletons below come from text and do not wait
    // for it; their animation files do.
    memory.setDeferred(true);
    auto gone = fromText("<Skeleton name='s'><Bone name='a'/></Skeleton>");
    auto kept = fromText("<Skeleton name='s'><Bone name='a'/></Skeleton>");
    gone->loadAnimationsFromXml("/mem/gone.xml");
    kept->loadAnimationsFromXml("/mem/kept.xml");
    // The skeleton is destroyed while the answer to its animation file is still outstanding.
    gone.reset();
    memory.answerPending();
    memory.answerPending(); // the curve the kept skeleton's track asked for

    // The curve is asked for when its track is built, so a count of 0 shows that no track was
    // built for the skeleton that had gone.
    EXPECT_EQ(memory.readCount("/mem/gone_curve.xml"), 0);
    EXPECT_EQ(memory.readCount("/mem/kept_curve.xml"), 1);
    EXPECT_EQ(kept->getAnimationManager().getAnimations().count("a"), 1u);
    // Nothing is left waiting: the first round answered both animation files and the second the
    // one curve.
    EXPECT_EQ(memory.pendingCount(), 0u);
}

} // namespace
