/*
 * Tests sprite animation from file to pixels: loading a sprite's XML, stepping its playback,
 * reporting events and drawing the current frame. Several tests take a sprite from the fixture,
 * which loads counter.sprite through a handler on the fixtures folder; a memory handler supplies
 * broken or late files instead. Playback is checked on an animation of ten frames at 10 a second,
 * so a time of 0.3 is frame 3. Loads that aren't deferred answer before they return. At the end
 * the sprite, its atlas and the file handler go, in that order, before the GL context does.
 */
#include "BatchTestSupport.h"
#include "FontTestSupport.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "SceneGraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

constexpr float kHalfPi = 1.5707963267948966f;
const char* const kAtlas = "/Sprites/counter.imagelist";

// The colour tools/spritegen gives frame i of the counter atlas.
Rgba frameColour(int i)
{
    // Frame 3 is (89, 183, 200) and frame 4 is (112, 164, 60), so neighbours differ in each colour
    // channel. Frame 9 still fits a byte with 227 and 69.
    return Rgba{uint8_t(20 + 23 * i), uint8_t(240 - 19 * i), uint8_t((i % 2) ? 200 : 60), 255};
}

// Collects events in order. The callbacks hold a pointer to the log, so the log has to be alive
// whenever one fires.
struct EventLog
{
    std::vector<std::pair<int, int>> events; // type, value

    SharedPtr<Callback> spriteCallback()
    {
        return SharedPtr<Callback>(new LambdaCallback([this](void* data) {
            auto* p = static_cast<Sprite::EventParameters*>(data);
            events.emplace_back(p->eventType, p->value);
        }));
    }
    SharedPtr<Callback> animationCallback()
    {
        return SharedPtr<Callback>(new LambdaCallback([this](void* data) {
            auto* p = static_cast<SpriteAnimation::EventParameters*>(data);
            events.emplace_back(p->eventType, p->value);
        }));
    }
};

struct SpriteLoadProbe
{
    int calls = 0;
    // Taken inside the callback, so it shows whether the animations were already there when the
    // load was reported.
    size_t animationsAtCall = 0;

    SharedPtr<Callback> callback()
    {
        return SharedPtr<Callback>(new LambdaCallback([this](void* data) {
            ++calls;
            // The data is the address of a Sprite pointer, not the sprite, hence the extra
            // dereference.
            animationsAtCall = (*static_cast<Sprite**>(data))->getAnimations().size();
        }));
    }
};

// A headless context, the test fixtures readable through the file manager, a
// memory handler in front of them, and the counter atlas dropped again after
// each test (its GL texture belongs to the test's context).
class SpriteTest : public BatchGLTest
{
protected:
    void SetUp() override
    {
        BatchGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFixtures.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mFixtures);
    }

    void TearDown() override
    {
        // The sprite's textures go while their GL context is still there.
        mSpriteOwner.reset();
        // Comes after the sprite is gone and before the context is, and keeps the next test from
        // finding an atlas whose texture died with this one.
        TextureManager::getManager()->unloadTextureAtlas(kAtlas);
        FileManager::getInstancePtr()->removeFileHandler(&mFixtures);
        BatchGLTest::TearDown();
    }

    // A sprite with the fixture's animations ("count", "styled", "still").
    Sprite& counter()
    {
        // The probe is a local that its callback points to, which works because this load answers
        // before it returns. The check is an EXPECT, as ASSERT can't be used in a function that
        // returns a value.
        SpriteLoadProbe probe;
        mSpriteOwner->loadFromXML("/Sprites/counter.sprite", probe.callback());
        EXPECT_EQ(probe.calls, 1);
        return *mSpriteOwner;
    }

    // Loads the sprite and hands out its looping ten-frame animation. Each call loads the file
    // again, so a test should call this or counter() once.
    SharedPtr<SpriteAnimation> count()
    {
        SharedPtr<SpriteAnimation> animation = counter().getAnimation("count");
        EXPECT_TRUE(animation);
        return animation;
    }

    FileManager::FH_StandardFileSystem mFixtures;
    MemoryFonts mMemory; // a memory file handler ahead of the fixtures
    std::unique_ptr<Sprite> mSpriteOwner{new Sprite("sprite", Vector2(0, 0), 0.0f, Vector2(1, 1), -1)};
};

TEST(SpriteAnimationText, PlaybackModesByName)
{
    struct Case
    {
        const char* text;
        SpriteAnimation::PlaybackMode mode;
    };
    // Case is ignored but the whole word has to match: looping is not loop. Text that matches
    // nothing, the empty one included, plays once instead of failing.
    const Case cases[] = {
        {"loop", SpriteAnimation::PLAYBACK_LOOP},
        {"LOOPS", SpriteAnimation::PLAYBACK_LOOP},
        {"Loop", SpriteAnimation::PLAYBACK_LOOP},
        {"pinpong", SpriteAnimation::PLAYBACK_PINGPONG},
        {"PinPong", SpriteAnimation::PLAYBACK_PINGPONG},
        {"PingPongs", SpriteAnimation::PLAYBACK_PINGPONG},
        // Files rely on this spelling playing once.
        {"pingpong", SpriteAnimation::PLAYBACK_ONCE},
        {"PINGPONG", SpriteAnimation::PLAYBACK_ONCE},
        {"once", SpriteAnimation::PLAYBACK_ONCE},
        {"", SpriteAnimation::PLAYBACK_ONCE},
        {"ping-pong", SpriteAnimation::PLAYBACK_ONCE},
        {"looping", SpriteAnimation::PLAYBACK_ONCE},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SpriteAnimation::playbackModeFromText(c.text), c.mode) << c.text;
    }
}

TEST_F(SpriteTest, ReadsAnimationsAndFramesFromTheFile)
{
    Sprite& sprite = counter();
    ASSERT_EQ(sprite.getAnimations().size(), 3u);
    EXPECT_EQ(sprite.getPendingLoads(), 0);

    const SharedPtr<SpriteAnimation> countAnimation = sprite.getAnimation("count");
    EXPECT_EQ(countAnimation->getPlaybackMode(), SpriteAnimation::PLAYBACK_LOOP);
    EXPECT_FLOAT_EQ(countAnimation->getFramesPerSecond(), 10.0f);
    // Ten frames at 10 a second last 10 / 10 = 1 second.
    EXPECT_FLOAT_EQ(countAnimation->getDuration(), 1.0f);
    EXPECT_EQ(countAnimation->getFrames().size(), 10u);
    EXPECT_EQ(countAnimation->getFrames()[3].texture->getFileName(), "counter/frame03.png");
    EXPECT_EQ(countAnimation->getFrames()[3].size, Vector2(16, 16));
    ASSERT_TRUE(countAnimation->getAtlasTexture());
    EXPECT_TRUE(countAnimation->getAtlasTexture()->hasGLTexture());

    const SharedPtr<SpriteAnimation> styled = sprite.getAnimation("styled");
    EXPECT_EQ(styled->getPlaybackMode(), SpriteAnimation::PLAYBACK_PINGPONG);
    EXPECT_EQ(styled->getLoopCount(), 3);
    EXPECT_EQ(styled->getLoopsRemaining(), 3);
    const std::vector<SpriteAnimation::AnimationFrame>& frames = styled->getFrames();
    ASSERT_EQ(frames.size(), 6u) << "repeat 2 gives three copies";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(frames[i].texture->getFileName(), "counter/frame01.png");
        EXPECT_EQ(frames[i].offset, Vector2(3, -2));
        EXPECT_EQ(frames[i].size, Vector2(32, 8));
    }
    EXPECT_FLOAT_EQ(frames[3].angle, kHalfPi) << "angleDeg wins over angleRad";
    EXPECT_FLOAT_EQ(frames[4].angle, 0.25f);
    EXPECT_EQ(frames[4].colour, Color(127, 0, 0, 127));
    EXPECT_EQ(frames[5].colour, Color(127, 127, 127, 127));
    // Six frames in 1.5 seconds are 4 a second, so the frame at index 3 begins at 0.75.
    EXPECT_FLOAT_EQ(styled->getDuration(), 1.5f);

    EXPECT_EQ(sprite.getAnimation("still")->getPlaybackMode(), SpriteAnimation::PLAYBACK_ONCE);
    EXPECT_FALSE(sprite.getAnimation("Notes"));
    EXPECT_FALSE(sprite.getAnimation("missing"));
    // The first animation added became current.
    ASSERT_TRUE(sprite.getCurrentAnimation());
}

// Whatever is wrong with the file, the load callback has to come exactly once. A faulty animation
// is dropped, and a good neighbour stays whether it comes before or after it.
TEST_F(SpriteTest, BadFilesStillFinishTheirLoad)
{
    // A valid animation to set beside the bad ones; if it goes missing, one bad entry has spoiled
    // the rest of the file.
    const std::string good = "<Animation name=\"ok\" playbackMode=\"loop\" fps=\"5\" loopCount=\"-1\" "
                             "textureBasePath=\"counter/\" atlas=\"/Sprites/counter.imagelist\">"
                             "<Frame name=\"frame00.png\"/></Animation>";
    struct Case
    {
        const char* what;
        std::string xml; // empty: no such file
        std::vector<std::string> animations;
    };
    const Case cases[] = {
        {"missing file", "", {}},
        {"not XML", "<<<", {}},
        {"another root", "<Sprites>" + good + "</Sprites>", {}},
        {"no animations", "<Sprite/>", {}},
        {"animation without fps",
         "<Sprite>" + good +
             "<Animation name=\"bad\" playbackMode=\"loop\" loopCount=\"1\" textureBasePath=\"\" atlas=\"x\"/>"
             "</Sprite>",
         {"ok"}},
        {"zero fps",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"0\" loopCount=\"1\" textureBasePath=\"\" "
         "atlas=\"/Sprites/counter.imagelist\"/>" +
             good + "</Sprite>",
         {"ok"}},
        {"frame without name",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"5\" loopCount=\"1\" textureBasePath=\"\" "
         "atlas=\"/Sprites/counter.imagelist\"><Frame/></Animation></Sprite>",
         {}},
        {"absurd repeat",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"5\" loopCount=\"1\" textureBasePath=\"\" "
         "atlas=\"/Sprites/counter.imagelist\"><Frame name=\"a\" repeat=\"2000000000\"/></Animation></Sprite>",
         {}},
        {"fractional loop count",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"5\" loopCount=\"2.5\" textureBasePath=\"\" "
         "atlas=\"/Sprites/counter.imagelist\"/>" +
             good + "</Sprite>",
         {"ok"}},
        {"frame angle that is not a number",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"5\" loopCount=\"1\" textureBasePath=\"\" "
         "atlas=\"/Sprites/counter.imagelist\"><Frame name=\"a\" angleDeg=\"nan\"/></Animation>" +
             good + "</Sprite>",
         {"ok"}},
        {"frame scale with three numbers",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"5\" loopCount=\"1\" textureBasePath=\"\" "
         "atlas=\"/Sprites/counter.imagelist\"><Frame name=\"a\" scale=\"1 1 1\"/></Animation>" +
             good + "</Sprite>",
         {"ok"}},
        {"extreme numbers load and play",
         "<Sprite><Animation name=\"big\" playbackMode=\"loop\" fps=\"1e30\" loopCount=\"-1\" "
         "textureBasePath=\"counter/\" atlas=\"/Sprites/counter.imagelist\">"
         "<Frame name=\"frame00.png\" alphaPercent=\"1e30\" repeat=\"3\"/></Animation></Sprite>",
         {"big"}},
        {"missing atlas",
         "<Sprite><Animation name=\"bad\" playbackMode=\"loop\" fps=\"5\" loopCount=\"1\" textureBasePath=\"\" "
         "atlas=\"/Sprites/none.imagelist\"><Frame name=\"a\"/></Animation>" +
             good + "</Sprite>",
         {"ok"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.xml.empty())
            mMemory.handler().removeFile("/Sprites/bad.sprite");
        else
            mMemory.handler().setFile("/Sprites/bad.sprite", c.xml);
        Sprite sprite("bad", Vector2(0, 0), 0.0f, Vector2(1, 1), -1);
        SpriteLoadProbe probe;
        sprite.loadFromXML("/Sprites/bad.sprite", probe.callback());
        EXPECT_EQ(probe.calls, 1);
        std::vector<std::string> names;
        for (const auto& entry : sprite.getAnimations())
        {
            names.push_back(entry.first);
        }
        EXPECT_EQ(names, c.animations);
        // Playing whatever there is does no harm.
        for (const auto& entry : sprite.getAnimations())
        {
            sprite.playAnimation(entry.first, 1e20f);
            // At 1e30 frames a second the animation called big lasts a few 1e-30 seconds, so this
            // step runs past its end some 1e28 times over. Wrapping by repeated subtraction would
            // not finish.
            sprite.update(0.1f);
            EXPECT_LE(entry.second->getCurrentFrameIndex(), int(entry.second->getFrames().size()));
            for (const auto& frame : entry.second->getFrames())
            {
                // The percentage of 1e30 has to be held to full strength: converting such a number
                // to an integer unchecked is undefined in C++.
                EXPECT_EQ(frame.colour, Color(255, 255, 255, 255));
            }
        }
    }
}

TEST_F(SpriteTest, LoadsThatAnswerLaterFinishOnceAfterTheLast)
{
    const std::string sprite = "<Sprite>"
                               "<Animation name=\"a\" playbackMode=\"loop\" fps=\"5\" loopCount=\"-1\" "
                               "textureBasePath=\"counter/\" atlas=\"/Sprites/counter.imagelist\">"
                               "<Frame name=\"frame00.png\"/></Animation>"
                               "<Animation name=\"b\" playbackMode=\"loop\" fps=\"5\" loopCount=\"-1\" "
                               "textureBasePath=\"counter/\" atlas=\"/Sprites/counter.imagelist\">"
                               "<Frame name=\"frame01.png\"/></Animation>"
                               "</Sprite>";
    mMemory.handler().setFile("/Sprites/late.sprite", sprite);
    // From here on the handler holds its answers until answerAll is called.
    mMemory.handler().setDeferred(true);

    Sprite later("later", Vector2(0, 0), 0.0f, Vector2(1, 1), -1);
    SpriteLoadProbe probe;
    later.loadFromXML("/Sprites/late.sprite", probe.callback());
    EXPECT_EQ(probe.calls, 0) << "nothing is told before the file arrives";
    mMemory.answerAll();
    // One call for the whole file, not one for each animation, and it comes once both are in
    // place.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.animationsAtCall, 2u);

    // A sprite that dies before its file arrives is simply forgotten.
    auto* gone = new Sprite("gone", Vector2(0, 0), 0.0f, Vector2(1, 1), -1);
    SpriteLoadProbe goneProbe;
    gone->loadFromXML("/Sprites/late.sprite", goneProbe.callback());
    // Deleted while its load is pending. The answer below must reach neither the sprite nor its
    // callback, so the probe stays at 0.
    delete gone;
    mMemory.answerAll();
    EXPECT_EQ(goneProbe.calls, 0);
}

// One update of a frame script: the time step and what the update should leave.
struct Step
{
    float dt;
    // What update returns: 0 for nothing, 4 when a once animation finishes, 8 for a wrap or a
    // turn, 32 for a marker.
    int result;
    float time;
    int frame;
    // 1 plays forwards, -1 backwards.
    int direction;
};

TEST_F(SpriteTest, PlaybackFollowsItsModeAndLoopCountsNeverEndIt)
{
    using SA = SpriteAnimation;
    struct Case
    {
        const char* what;
        SA::PlaybackMode mode;
        int loops;
        float offset;
        std::vector<Step> steps;
    };
    // Each frame lasts 0.1. A loop keeps the remainder: 0.5 + 0.55 = 1.05 becomes 0.05. Once stops
    // at 1.0, where the frame index is held at 9 instead of 10. Ping-pong doesn't show the end
    // frame twice: 0.95 + 0.1 is 0.05 past the end and goes back from 0.9, giving 0.85; later 0.05
    // - 0.1 is 0.05 before the start and goes on from 0.1, giving 0.15.
    const Case cases[] = {
        {"loop wraps", SA::PLAYBACK_LOOP, -1, 0.0f, {{0.5f, 0, 0.5f, 5, 1}, {0.55f, 8, 0.05f, 0, 1}}},
        {"loop without a count never ends",
         SA::PLAYBACK_LOOP,
         0,
         0.0f,
         {{1.0f, 8, 0.0f, 0, 1}, {1.0f, 8, 0.0f, 0, 1}, {1.0f, 8, 0.0f, 0, 1}}},
        {"once finishes on its last frame",
         SA::PLAYBACK_ONCE,
         -1,
         0.0f,
         {{0.6f, 0, 0.6f, 6, 1}, {0.4f, 4, 1.0f, 9, 1}, {0.1f, 0, 1.0f, 9, 1}}},
        {"ping-pong turns at the end and the start",
         SA::PLAYBACK_PINGPONG,
         -1,
         0.95f,
         {{0.1f, 8, 0.85f, 8, -1}, {0.8f, 0, 0.05f, 0, -1}, {0.1f, 8, 0.15f, 1, 1}}},
        // Loop counts are kept for callers: they never end looping.
        {"a loop count of 2 goes on looping",
         SA::PLAYBACK_LOOP,
         2,
         0.0f,
         {{1.0f, 8, 0.0f, 0, 1}, {0.5f, 0, 0.5f, 5, 1}, {0.5f, 8, 0.0f, 0, 1}, {1.0f, 8, 0.0f, 0, 1}}},
        {"a ping-pong count of 1 goes on turning",
         SA::PLAYBACK_PINGPONG,
         1,
         0.0f,
         {{1.0f, 8, 0.9f, 9, -1}, {1.0f, 8, 0.2f, 2, 1}, {0.95f, 8, 0.75f, 7, -1}}},
    };
    SharedPtr<SpriteAnimation> animation = count();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one animation, and stop rewinds it so that nothing carries over from the
        // case before.
        animation->stop();
        animation->play(c.offset, c.mode, c.loops);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            int value = -1;
            EXPECT_EQ(animation->update(s.dt, value), s.result);
            EXPECT_NEAR(animation->getCurrentTime(), s.time, 1e-5f);
            EXPECT_EQ(animation->getCurrentFrameIndex(), s.frame);
            EXPECT_EQ(animation->getDirection(), s.direction);
            // Even a once animation that has finished still counts as playing; it just reports
            // nothing more.
            EXPECT_TRUE(animation->isPlaying());
            EXPECT_EQ(animation->getLoopsRemaining(), c.loops);
        }
    }

    // Starting offsets pick the nearest frame within a thousandth.
    struct OffsetCase
    {
        float offset;
        int frame;
    };
    // 0.29995 is within 0.001 of 0.3 and so picks frame 3, while 0.29 stays on frame 2. The
    // tolerance keeps a small rounding error from landing one frame early. Offsets outside the
    // animation are held to its ends: -1 gives 0 and 5 gives 9.
    for (const OffsetCase& c : {OffsetCase{0.3f, 3}, OffsetCase{0.29995f, 3}, OffsetCase{0.29f, 2},
                                OffsetCase{-1.0f, 0}, OffsetCase{0.05f, 0}, OffsetCase{5.0f, 9}})
    {
        animation->play(c.offset);
        EXPECT_EQ(animation->getCurrentFrameIndex(), c.frame) << c.offset;
    }

    // Not playing, or without frames: nothing moves.
    animation->stop();
    int value = -1;
    EXPECT_EQ(animation->update(0.5f, value), 0);
    EXPECT_EQ(animation->getCurrentTime(), 0.0f);
    SpriteAnimation empty;
    empty.play(0.0f);
    EXPECT_EQ(empty.update(0.5f, value), 0);
}

TEST_F(SpriteTest, MarkersReportOncePerPass)
{
    SharedPtr<SpriteAnimation> animation = count();
    animation->addMarkerEvent(0.5f, 7);
    animation->play(0.0f);
    struct MarkerStep
    {
        float dt;
        int result;
        int value;
    };
    // The times run 0.4, 0.5, 0.8, 0.0 after the wrap, 0.5 and 0.9: the marker is reported at 0.5
    // in both passes and stays silent in between.
    const MarkerStep steps[] = {
        {0.4f, 0, -1}, {0.1f, 32, 7}, {0.3f, 0, -1}, {0.2f, 8, -1}, {0.5f, 32, 7}, {0.4f, 0, -1},
    };
    for (const MarkerStep& s : steps)
    {
        // The value is written when a marker is reported, so -1 has to survive the other steps,
        // the wrap included.
        int value = -1;
        EXPECT_EQ(animation->update(s.dt, value), s.result);
        EXPECT_EQ(value, s.value);
    }

    // A marker at 0 is reported by the update that wraps, instead of 8; two
    // markers passed at once come one update apart.
    animation->addMarkerEvent(0.0f, 3);
    animation->addMarkerEvent(0.2f, 4);
    animation->play(0.95f);
    int value = -1;
    // 0.95 + 0.1 wraps to 0.05 and passes the marker at 0. An update returns a single code, so the
    // marker's 32 takes the place of the wrap's 8.
    EXPECT_EQ(animation->update(0.1f, value), 32);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(animation->update(0.3f, value), 32);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(animation->update(0.3f, value), 32);
    EXPECT_EQ(value, 7);
}

TEST_F(SpriteTest, EventsReachTheAnimationAndTheSprite)
{
    Sprite& sprite = counter();
    EventLog animationLog, spriteLog;
    SharedPtr<SpriteAnimation> animation = sprite.getAnimation("still");
    animation->setEventCallback(animationLog.animationCallback());
    sprite.setEventCallback(spriteLog.spriteCallback());

    ASSERT_EQ(sprite.playAnimation("still"), animation);
    EXPECT_EQ(sprite.getCurrentAnimation(), animation);
    sprite.playAnimation("still", 0.0f);
    sprite.update(0.5f);
    sprite.update(0.6f); // reaches the end of a once animation: finished
    sprite.update(0.6f); // nothing more
    animation->pause();
    animation->pause();
    sprite.playAnimation("still");
    animation->stop();
    animation->stop();

    using P = std::pair<int, int>;
    // The animation reports play, pause, play and stop. Playing while already playing, repeating
    // pause or stop, and reaching the end add nothing here. Pausing works after the end because a
    // finished animation still counts as playing.
    EXPECT_EQ(animationLog.events, (std::vector<P>{{1, -1}, {2, -1}, {1, -1}, {4, -1}}));
    // The sprite reports its three playAnimation calls, and the 4 between them is the finish seen
    // in update. Pause and stop made on the animation itself don't show up here.
    EXPECT_EQ(spriteLog.events, (std::vector<P>{{1, -1}, {1, -1}, {4, -1}, {1, -1}}));

    // A name without animation changes nothing.
    EXPECT_FALSE(sprite.playAnimation("nothing"));
    EXPECT_FALSE(sprite.setAnimation("nothing"));
    EXPECT_EQ(sprite.getCurrentAnimation(), animation);

    // stop rewinds and restores the loop count.
    SharedPtr<SpriteAnimation> styled = sprite.playAnimation("styled", 0.5f, SpriteAnimation::PLAYBACK_LOOP, 9);
    EXPECT_EQ(styled->getLoopsRemaining(), 9);
    styled->stop();
    // The 9 was for that play alone; 3 is the count read from the file.
    EXPECT_EQ(styled->getLoopsRemaining(), 3);
    EXPECT_EQ(styled->getCurrentTime(), 0.0f);
    EXPECT_EQ(styled->getCurrentFrameIndex(), 0);
}

TEST_F(SpriteTest, DrawsItsCurrentFrameWhereTheNodeIs)
{
    Sprite& sprite = counter();
    Node parent("parent", -1);
    // The parent is a local and the sprite belongs to the fixture, so the child has to be removed
    // again before the parent goes out of scope.
    parent.addChild(&sprite);
    parent.setLocalPosition(Vector2(20, 20));
    parent.setLocalScale(Vector2(2, 2));
    // The parent's scale applies to the child's position: 20 + 2 * 6 = 32.
    sprite.setLocalPosition(Vector2(6, 6)); // world (32, 32)
    sprite.setLayer(3);
    sprite.playAnimation("count", 0.3f); // frame 3

    // Clears first, so that a picture can't show what an earlier call drew; otherwise the hidden
    // sprite below would still be seen.
    auto render = [&]() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SpriteBatch batch;
        batch.start();
        sprite.draw(&batch);
        batch.flush();
        return readSurface();
    };
    PixelImage image = render();
    EXPECT_EQ(image.atFromTop(32, 32), frameColour(3));
    // 16 x 16 frame times the world scale 2: 32 x 32 around (32, 32).
    EXPECT_EQ(image.atFromTop(17, 17), frameColour(3));
    // The square runs from 16 to 48. The probes at 17 and 46 lie inside it and those at 14 and 50
    // outside, clear of the edge itself.
    EXPECT_EQ(image.atFromTop(46, 46), frameColour(3));
    EXPECT_EQ(image.atFromTop(14, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(50, 32), (Rgba{0, 0, 0, 255}));

    // Updating moves to the next frame; the sprite's colour tints it.
    sprite.update(0.1f);
    sprite.setColor(Color(255, 0, 255, 255));
    image = render();
    const Rgba four = frameColour(4);
    // The time is 0.4, so frame 4, (112, 164, 60), times a tint of (255, 0, 255) gives (112, 0,
    // 60).
    EXPECT_EQ(image.atFromTop(32, 32), (Rgba{four.r, 0, four.b, 255}));

    sprite.setVisible(false);
    image = render();
    EXPECT_EQ(image.atFromTop(32, 32), (Rgba{0, 0, 0, 255}));
    parent.removeChild(&sprite);
}

TEST_F(SpriteTest, ProjectsFramesThroughTheNodeTransform)
{
    Sprite& sprite = counter();
    Node parent("parent", -1);
    parent.addChild(&sprite);
    parent.setLocalAngle(kHalfPi);
    parent.setLocalScale(Vector2(2, 2));
    sprite.playAnimation("styled"); // frame 0: offset (3, -2), size 32 x 8, angle 0

    EXPECT_EQ(sprite.getCurrentSize(), Vector2(32, 8));
    const Vector2 offset = sprite.getCurrentFrameOffset();
    // The offset, unlike the size above, goes through the parent's transform. Scaled, (3, -2)
    // becomes (6, -4); a quarter turn takes (x, y) to (-y, x), so (4, 6).
    EXPECT_NEAR(offset.x, 4.0f, 1e-4f);
    EXPECT_NEAR(offset.y, 6.0f, 1e-4f);

    const SpriteAnimation& animation = *sprite.getCurrentAnimation();
    Vector2 position, size;
    float angle = 0.0f;
    Rect rect;
    animation.projectCurrentFrame(Vector2(10, 10), 0.5f, Vector2(2, 3), position, angle, size, rect, false);
    EXPECT_EQ(size, Vector2(64, 24));
    EXPECT_FLOAT_EQ(angle, 0.5f);
    const Texture& frame = *animation.getFrames()[0].texture;
    EXPECT_EQ(rect, Rect(frame.minU_, frame.minV_, frame.maxU_ - frame.minU_, frame.maxV_ - frame.minV_));

    // In screen space the frame's own angle turns the other way.
    sprite.getCurrentAnimation()->play(0.8f); // frame 3: angle pi/2
    animation.projectCurrentFrame(Vector2(0, 0), 1.0f, Vector2(1, 1), position, angle, size, rect, true);
    EXPECT_FLOAT_EQ(angle, 1.0f - kHalfPi);
    parent.removeChild(&sprite);
}

TEST_F(SpriteTest, ATextureSpriteIsOneStillFrame)
{
    SharedPtr<Texture> texture = solidTexture(10, 200, 30, 255);
    // The size goes into the frame and not into the node: 12 x 6 is the current size while the
    // scale stays 1.
    Sprite sprite("still", texture, Vector2(20, 40), Vector2(12, 6), 0.0f, "show", 4);
    EXPECT_EQ(sprite.getLocalScale(), Vector2(1, 1));
    ASSERT_TRUE(sprite.getCurrentAnimation());
    EXPECT_EQ(sprite.getCurrentAnimation()->getName(), "show");
    EXPECT_EQ(sprite.getCurrentSize(), Vector2(12, 6));

    // Looping a still picture wraps once a second, not on every update.
    EventLog log;
    sprite.setEventCallback(log.spriteCallback());
    sprite.playAnimation("show");
    // Ten steps of 0.05 are half a second, short of the one-second wrap.
    for (int i = 0; i < 10; ++i)
    {
        sprite.update(0.05f);
    }
    EXPECT_EQ(log.events.size(), 1u) << "only the play event";

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SpriteBatch batch;
    batch.start();
    sprite.draw(&batch);
    batch.flush();
    const PixelImage image = readSurface();
    EXPECT_EQ(image.atFromTop(20, 40), (Rgba{10, 200, 30, 255}));
    // Exactly 12 x 6 pixels: a picture of another size or with blurred edges would change the
    // count of this exact colour.
    EXPECT_EQ(image.count(Rgba{10, 200, 30, 255}), 72);
}

} // namespace
