/*
 * Drives a Camera, and a CameraController on top of it, with fixed time steps and compares the
 * resulting position and size with values worked out by hand. Nothing here waits for real time: a
 * test starts a move, a zoom or a shake, calls update with a chosen step and reads the view back.
 * The camera tests and the controller tests share one static, ScreenCoord::sScreenSize, which is
 * pinned to 480 by 320 because zoom heights are derived from it. Exact comparisons are used where
 * a run must land on its end, and tolerances where a value on the way is sampled. The last fixture
 * needs a headless GL context, since it reads the projection matrix back from GL.
 */
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"

#include "support/host/HeadlessGLTest.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Kestovar;

namespace
{

constexpr float Frame = 1.0f / 60.0f;

// Pins the screen at 480 by 320, an aspect of 3:2, so that a zoom to width 12 gives height 12 *
// 320 / 480 = 8. The size is static and outlives the test, hence the save and restore around each
// one.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedScreen = ScreenCoord::sScreenSize;
        ScreenCoord::sScreenSize = Vector2(480.0f, 320.0f);
    }
    void TearDown() override { ScreenCoord::sScreenSize = mSavedScreen; }

    // Updates until the camera is idle; returns the number of updates.
    static int runToIdle(Camera& camera, float dt, int limit = 10000)
    {
        // The limit keeps a camera that never becomes idle from hanging the test. In that case the
        // limit itself is returned and the caller's checks on the end state are left to report it.
        int frames = 0;
        while (!camera.isIdle() && frames < limit)
        {
            camera.update(dt);
            ++frames;
        }
        return frames;
    }

    Vector2 mSavedScreen;
};

// Compares each step with weight w = 0.5 - 0.5 * cos(pi * t) for a run of 1 s. At t = 0.5 the
// cosine is 0 and w is 0.5, so the camera should be near (50, -25).
TEST_F(CameraTest, EasedDollyFollowsTheCosineCurveAndEndsExactlyOnTarget)
{
    Camera camera(Vector2(0.0f, 0.0f), Vector2(480.0f, 320.0f));
    const Vector2 target(100.0f, -50.0f);
    camera.dollyToPosition(target, 1.0f);

    float elapsed = 0.0f;
    int frames = 0;
    while (!camera.isIdle() && frames < 200)
    {
        camera.update(Frame);
        elapsed += Frame;
        ++frames;
        // The curve holds only inside the run. Past 1 s the cosine would turn back towards the
        // start while the camera stays on its target, so the last step is left to the exact check
        // after the loop.
        if (!camera.isIdle() && elapsed < 1.0f)
        {
            const float w = static_cast<float>(0.5 - 0.5 * std::cos(3.1415927 * elapsed));
            EXPECT_NEAR(camera.getPosition().x, 100.0f * w, 0.01f) << "frame " << frames;
            EXPECT_NEAR(camera.getPosition().y, -50.0f * w, 0.01f) << "frame " << frames;
        }
    }
    EXPECT_TRUE(camera.isIdle());
    // Sixty steps of 1/60 s make one second, but the rounded sum can fall just short of it and
    // need another update, so a small range is accepted.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 62);
    EXPECT_EQ(camera.getPosition(), target);
}

TEST_F(CameraTest, EveryKindOfRunLandsExactlyOnItsEndWhateverTheStep)
{
    struct Case
    {
        const char* name;
        float dt;
        float duration;
    };
    const Case cases[] = {
        {"sixty frames per second", Frame, 1.0f},
        {"a step that overshoots by most of a frame", 0.3f, 1.0f},
        {"a step longer than the run", 5.0f, 1.0f},
        {"no duration at all", Frame, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera eased(Vector2(1.0f, 2.0f), Vector2(30.0f, 20.0f));
        eased.dollyToPosition(Vector2(7.3f, -11.1f), c.duration);
        runToIdle(eased, c.dt);
        EXPECT_EQ(eased.getPosition(), Vector2(7.3f, -11.1f));

        Camera linear(Vector2(1.0f, 2.0f), Vector2(30.0f, 20.0f));
        linear.linearDollyToPosition(Vector2(-3.7f, 9.9f), c.duration);
        runToIdle(linear, c.dt);
        EXPECT_EQ(linear.getPosition(), Vector2(-3.7f, 9.9f));

        Camera zoom(Vector2(1.0f, 2.0f), Vector2(30.0f, 20.0f));
        zoom.zoomToWidth(12.0f, c.duration);
        runToIdle(zoom, c.dt);
        // Only the width is given; the height 8 comes from the 480 by 320 screen. The position is
        // checked as well because a zoom must leave it alone.
        EXPECT_EQ(zoom.getSize(), Vector2(12.0f, 8.0f));
        EXPECT_EQ(zoom.getPosition(), Vector2(1.0f, 2.0f));
    }
}

// A quarter of the time must give a quarter of the way, 2.5 of 10. The eased curve would give only
// about 1.46 there, so this sample tells the two kinds of move apart.
TEST_F(CameraTest, LinearDollyMovesAtConstantSpeed)
{
    Camera camera;
    camera.linearDollyToPosition(Vector2(10.0f, 0.0f), 1.0f);
    camera.update(0.25f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 2.5f);
    camera.update(0.25f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 5.0f);
}

TEST_F(CameraTest, ZoomToWidthKeepsTheScreenAspect)
{
    Camera camera(Vector2(0.0f, 0.0f), Vector2(480.0f, 320.0f));
    camera.zoomToWidth(12.0f, 2.0f);
    camera.update(1.0f); // halfway: eased weight 0.5
    // Width and height are blended with the same weight: at 0.5 the view is 246 by 164, halfway
    // between 480 by 320 and 12 by 8.
    EXPECT_NEAR(camera.getSize().x, (480.0f + 12.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(camera.getSize().y, (320.0f + 8.0f) / 2.0f, 1e-3f);
    camera.endAnimations(true);
    EXPECT_EQ(camera.getSize(), Vector2(12.0f, 8.0f));
}

// The setters report through their return value whether they took effect, and a refused call must
// leave position and size as they were. Two notions of busy are kept apart: a shake makes the
// camera refuse changes, yet isAnimating stays false until a dolly joins it.
TEST_F(CameraTest, DirectChangesAreRefusedWhileAnythingRunsEvenAShake)
{
    Camera camera(Vector2(5.0f, 5.0f), Vector2(10.0f, 10.0f));
    EXPECT_TRUE(camera.setPosition(Vector2(1.0f, 1.0f)));
    EXPECT_TRUE(camera.changePosition(Vector2(1.0f, 0.0f)));
    EXPECT_TRUE(camera.setSize(Vector2(4.0f, 4.0f)));
    // changePosition adds to the position: (1, 1) plus (1, 0) gives (2, 1).
    EXPECT_EQ(camera.getPosition(), Vector2(2.0f, 1.0f));

    camera.shake(1.0f, 3.0f, 1.0f);
    EXPECT_FALSE(camera.isAnimating()) << "a shake alone is not a move";
    EXPECT_FALSE(camera.setPosition(Vector2(9.0f, 9.0f)));
    EXPECT_FALSE(camera.setSize(Vector2(9.0f, 9.0f)));
    EXPECT_FALSE(camera.changePosition(Vector2(9.0f, 9.0f)));
    EXPECT_EQ(camera.getPosition(), Vector2(2.0f, 1.0f));
    EXPECT_EQ(camera.getSize(), Vector2(4.0f, 4.0f));

    camera.dollyToPosition(Vector2(0.0f, 0.0f), 1.0f);
    EXPECT_TRUE(camera.isAnimating());
}

TEST_F(CameraTest, ShakeMovesOnlyVerticallyAndReturnsToItsOrigin)
{
    Camera camera(Vector2(3.0f, 4.0f), Vector2(10.0f, 10.0f));
    camera.shake(2.0f, 3.0f, 0.5f);
    // Both extremes begin at the origin's y of 4, so their difference measures the full swing even
    // if the shake went to one side only.
    float lowest = 4.0f;
    float highest = 4.0f;
    int frames = 0;
    while (!camera.isIdle() && frames < 100)
    {
        camera.update(Frame);
        EXPECT_EQ(camera.getPosition().x, 3.0f);
        lowest = std::fmin(lowest, camera.getPosition().y);
        highest = std::fmax(highest, camera.getPosition().y);
        ++frames;
    }
    EXPECT_TRUE(camera.isIdle());
    EXPECT_GT(highest - lowest, 1.0f) << "the shake visibly moved the view";
    EXPECT_NEAR(camera.getPosition().y, 4.0f, 1e-4f);
}

TEST_F(CameraTest, HalfShakeStartsAtItsMidpointAndReturnsToItsOrigin)
{
    Camera camera(Vector2(0.0f, 10.0f), Vector2(10.0f, 10.0f));
    camera.halfShake(1.5f, 4.0f, 0.5f);
    // Duration 1 s starting 0.5 s in: the remaining half runs for 0.5 s.
    const int frames = runToIdle(camera, Frame);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_NEAR(camera.getPosition().y, 10.0f, 1e-4f);
}

// One call must finish whatever is running: a shake goes back to where it began, while a dolly and
// a zoom that run side by side each jump to their own target.
TEST_F(CameraTest, EndAnimationsImmediatelyPutsEveryKindAtItsEnd)
{
    Camera camera(Vector2(0.0f, 0.0f), Vector2(480.0f, 320.0f));
    camera.shake(3.0f, 2.0f, 1.0f);
    camera.update(0.1f);
    EXPECT_NE(camera.getPosition().y, 0.0f);
    camera.endAnimations(true);
    EXPECT_EQ(camera.getPosition(), Vector2(0.0f, 0.0f)) << "back at the shake origin";
    EXPECT_TRUE(camera.isIdle());

    camera.dollyToPosition(Vector2(5.0f, 6.0f), 3.0f);
    camera.zoomToWidth(12.0f, 3.0f);
    camera.update(0.5f);
    camera.endAnimations(true);
    EXPECT_EQ(camera.getPosition(), Vector2(5.0f, 6.0f));
    EXPECT_EQ(camera.getSize(), Vector2(12.0f, 8.0f));

    camera.linearDollyToPosition(Vector2(-1.0f, -2.0f), 3.0f);
    // Ended before a single update, the move must still arrive at its target.
    camera.endAnimations(true);
    EXPECT_EQ(camera.getPosition(), Vector2(-1.0f, -2.0f));
    EXPECT_FALSE(camera.isAnimating());
}

// Passing false speeds the run up instead of cutting it short. After 1 s of 2 the camera is at 50;
// with factor 4 an update of 0.125 s counts as 0.5 s, which makes 1.5 s of 2 and puts it at 75.
// The factor must fall back to 1 once the camera is idle, or the next move would be hurried too.
TEST_F(CameraTest, HurriedAnimationsFinishInAQuarterOfTheirRemainingTime)
{
    Camera camera;
    camera.linearDollyToPosition(Vector2(100.0f, 0.0f), 2.0f);
    camera.update(1.0f); // 1 s left
    camera.endAnimations(false);
    EXPECT_EQ(camera.getSpeedFactor(), 4.0f);
    camera.update(0.125f); // half of the remaining quarter second
    EXPECT_FLOAT_EQ(camera.getPosition().x, 75.0f);
    const int frames = runToIdle(camera, 0.125f);
    EXPECT_LE(frames, 2);
    EXPECT_EQ(camera.getPosition(), Vector2(100.0f, 0.0f));
    EXPECT_EQ(camera.getSpeedFactor(), 1.0f);

    camera.linearDollyToPosition(Vector2(0.0f, 0.0f), 1.0f);
    camera.update(0.5f);
    // Half of a 1 s run from 100 to 0 is 50. With the factor still at 4 the move would already be
    // over and x would be 0.
    EXPECT_FLOAT_EQ(camera.getPosition().x, 50.0f) << "a later animation runs at normal speed";
}

TEST_F(CameraTest, ClearAnimationsStopsWhereTheCameraIs)
{
    Camera camera;
    camera.linearDollyToPosition(Vector2(10.0f, 0.0f), 1.0f);
    camera.update(0.5f);
    camera.clearAnimations();
    EXPECT_TRUE(camera.isIdle());
    EXPECT_FLOAT_EQ(camera.getPosition().x, 5.0f);
    // A further update shows that nothing was left pending: the remaining half of the move is
    // dropped, not paused.
    camera.update(0.5f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 5.0f);
}

TEST_F(CameraTest, WorldSizeToScreenSizeScalesByTheView)
{
    Camera camera(Vector2(0.0f, 0.0f), Vector2(12.0f, 8.0f));
    // The screen is 480 by 320 and the view 12 by 8, so one world unit is 40 pixels on both axes
    // and (1, 2) becomes (40, 80).
    EXPECT_EQ(camera.worldSizeToScreenSize(Vector2(1.0f, 2.0f)), Vector2(40.0f, 80.0f));
}

class CameraControllerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first so that the screen size is in place, and the camera gets its
        // view before the controller is bound to it.
        CameraTest::SetUp();
        mCamera = Camera(Vector2(0.0f, 0.0f), Vector2(480.0f, 320.0f));
        mController.initCamera(&mCamera);
    }

    // The camera is updated before the controller, so a move that the controller starts in one
    // step only begins to advance in the next. The timings expected below depend on this order.
    void step(float dt)
    {
        mCamera.update(dt);
        mController.update(dt);
    }

    Camera mCamera;
    CameraController mController;
};

// The arguments after position and size are the duration, the wait before and the wait after, here
// 2, 1 and 0.5 s. The controller must report that it is animating throughout, waits included,
// although the camera itself moves only in the middle part.
TEST_F(CameraControllerTest, QueuedMoveWaitsMovesAndWaitsAgain)
{
    mController.queueMovement(Vector2(100.0f, 0.0f), Vector2(12.0f, 0.0f), 2.0f, 1.0f, 0.5f, false);
    const float dt = 0.05f;
    float time = 0.0f;
    // -1 marks an event not seen yet. Each time is recorded once, at the first step that shows the
    // change, which is why the checks allow three steps, 0.15 s, of slack.
    float moveStarted = -1.0f;
    float moveEnded = -1.0f;
    float removed = -1.0f;
    while (time < 10.0f && removed < 0.0f)
    {
        EXPECT_TRUE(mController.isAnimating()) << "at " << time;
        step(dt);
        time += dt;
        if (moveStarted < 0.0f && mCamera.isAnimating())
        {
            moveStarted = time;
        }
        if (moveStarted >= 0.0f && moveEnded < 0.0f && !mCamera.isAnimating())
        {
            moveEnded = time;
        }
        if (mController.getQueuedCount() == 0)
        {
            removed = time;
        }
    }
    ASSERT_GE(removed, 0.0f);
    EXPECT_FALSE(mController.isAnimating());
    EXPECT_NEAR(moveStarted, 1.0f, 3 * dt);
    EXPECT_NEAR(moveEnded - moveStarted, 2.0f, 3 * dt);
    EXPECT_NEAR(removed - moveEnded, 0.5f, 3 * dt);
    EXPECT_EQ(mCamera.getPosition(), Vector2(100.0f, 0.0f));
    EXPECT_EQ(mCamera.getSize(), Vector2(12.0f, 8.0f));
}

TEST_F(CameraControllerTest, MovesRunInQueueOrderAndLinearMovesAreLinear)
{
    mController.queueMovement(Vector2(10.0f, 0.0f), Vector2(480.0f, 0.0f), 1.0f, 0.0f, 0.0f, true);
    mController.queueMovement(Vector2(10.0f, 20.0f), Vector2(240.0f, 0.0f), 1.0f, 0.0f, 0.0f, false);
    step(0.1f); // starts the first move
    step(0.5f);
    // The first step of 0.1 s only starts the move and does not count towards it. The 0.5 s step
    // then covers half of 10, giving 5; had the first counted, x would be 6.
    EXPECT_FLOAT_EQ(mCamera.getPosition().x, 5.0f);
    EXPECT_EQ(mCamera.getPosition().y, 0.0f);
    for (int i = 0; i < 100 && mController.isAnimating(); ++i)
    {
        step(0.1f);
    }
    EXPECT_FALSE(mController.isAnimating());
    EXPECT_EQ(mCamera.getPosition(), Vector2(10.0f, 20.0f));
    EXPECT_EQ(mCamera.getSize(), Vector2(240.0f, 160.0f));
}

// A negative wait before the move marks it as already started, so the camera is never sent off.
// The entry still sits out its wait of 0.3 s, and the queue is empty after four updates of 0.1 s.
TEST_F(CameraControllerTest, AMoveMarkedStartedNeverMovesTheCamera)
{
    mController.queueMovement(Vector2(100.0f, 100.0f), Vector2(12.0f, 0.0f), 1.0f, -1.0f, 0.3f, false);
    int updates = 0;
    while (mController.isAnimating() && updates < 100)
    {
        step(0.1f);
        EXPECT_FALSE(mCamera.isAnimating());
        ++updates;
    }
    EXPECT_FALSE(mController.isAnimating());
    EXPECT_EQ(mCamera.getPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(updates, 4);
}

// The view to return to is the one the camera had before the first queued move, (0, 0) at 480 by
// 320, not the start of the move in progress, which would be (50, 0). Restoring also empties the
// queue.
TEST_F(CameraControllerTest, RestoreOrigReturnsToTheStartingView)
{
    mController.queueMovement(Vector2(50.0f, 0.0f), Vector2(24.0f, 0.0f), 0.5f, 0.0f, 0.0f, false);
    mController.queueMovement(Vector2(80.0f, 10.0f), Vector2(48.0f, 0.0f), 0.5f, 0.0f, 0.0f, false);
    for (int i = 0; i < 12; ++i)
    {
        step(0.1f);
    }
    EXPECT_NE(mCamera.getPosition(), Vector2(0.0f, 0.0f));
    mController.restoreOrig();
    EXPECT_FALSE(mController.isAnimating());
    EXPECT_EQ(mController.getQueuedCount(), 0u);
    EXPECT_EQ(mCamera.getPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(mCamera.getSize(), Vector2(480.0f, 320.0f));
}

TEST_F(CameraControllerTest, ClearQueueAndSetMovement)
{
    mController.queueMovement(Vector2(50.0f, 0.0f), Vector2(24.0f, 0.0f), 1.0f, 0.0f, 0.0f, false);
    step(0.1f);
    mController.setMovement(Vector2(1.0f, 1.0f), Vector2(2.0f, 2.0f));
    EXPECT_NE(mCamera.getPosition(), Vector2(1.0f, 1.0f)) << "refused while the camera moves";
    mController.clearQueue();
    EXPECT_FALSE(mController.isAnimating());
    // Works at once after clearQueue, which shows that clearing stops the camera's running move as
    // well as the entries. The size is taken as given, 2 by 2, with no adjustment to the screen
    // aspect.
    mController.setMovement(Vector2(1.0f, 1.0f), Vector2(2.0f, 2.0f));
    EXPECT_EQ(mCamera.getPosition(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(mCamera.getSize(), Vector2(2.0f, 2.0f));
}

class CameraViewportTest : public Testing::HeadlessGLTest
{
protected:
    CameraViewportTest() : HeadlessGLTest(48, 32) {}
};

TEST_F(CameraViewportTest, ProjectionsMapTheViewEdgesToTheClipEdges)
{
    // This fixture does not derive from CameraTest, so the shared screen size is saved and
    // restored by hand. The checks below are all EXPECT, which lets the test reach the restoring
    // line even when one fails.
    const Vector2 savedScreen = ScreenCoord::sScreenSize;
    ScreenCoord::sScreenSize = Vector2(480.0f, 320.0f);

    // Applies the current GL projection to a point with z 0 and w 1. GL stores matrices by column,
    // so m[12] and m[13] hold the translation. The matrix is read on each call, which lets the
    // same helper measure both projections.
    auto project = [](float x, float y) {
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        return Vector2(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]);
    };

    // The position is the centre of the view: 12 by 8 around (10, 20) spans x from 4 to 16 and y
    // from 16 to 24, the corners projected below.
    Camera camera(Vector2(10.0f, 20.0f), Vector2(12.0f, 8.0f));
    camera.updateViewport();
    const Vector2 lowerLeft = project(4.0f, 16.0f);
    const Vector2 upperRight = project(16.0f, 24.0f);
    EXPECT_NEAR(lowerLeft.x, -1.0f, 1e-5f);
    EXPECT_NEAR(lowerLeft.y, -1.0f, 1e-5f);
    EXPECT_NEAR(upperRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(upperRight.y, 1.0f, 1e-5f);

    Camera::restoreViewport();
    const Vector2 topLeft = project(0.0f, 0.0f);
    const Vector2 bottomRight = project(480.0f, 320.0f);
    EXPECT_NEAR(topLeft.x, -1.0f, 1e-5f);
    EXPECT_NEAR(topLeft.y, 1.0f, 1e-5f) << "screen y grows downward";
    EXPECT_NEAR(bottomRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bottomRight.y, -1.0f, 1e-5f);

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Code that runs afterwards expects to change the modelview matrix, so the projection must not
    // stay selected.
    EXPECT_EQ(mode, GL_MODELVIEW);
    ScreenCoord::sScreenSize = savedScreen;
}

} // namespace
