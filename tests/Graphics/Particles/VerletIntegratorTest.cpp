/*
 * Checks a position-based integration step. The new position is the old one plus the damped
 * displacement since the previous position plus acceleration times dt squared; the old position
 * then becomes the previous one. Velocity is an output, the distance moved divided by dt. One test
 * checks results worked out by hand, another repeats the formula operation by operation, and the
 * last fixes the default damping.
 */
#include "Graphics/Particles/VerletIntegrator.h"

#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

TEST(VerletIntegrator, OneStepMovesByCarriedDisplacementAndAcceleration)
{
    struct Case
    {
        const char* name;
        float damping;
        Vector2 position;
        Vector2 previous;
        Vector2 acceleration;
        float dt;
        Vector2 expectedPosition;
        Vector2 expectedVelocity;
    };
    const float dt = 0.5f;
    const Case cases[] = {
        // No force, no damping: the displacement carries over unchanged.
        {"coasting", 0.0f, {3.0f, 4.0f}, {2.0f, 2.0f}, {0.0f, 0.0f}, dt, {4.0f, 6.0f}, {2.0f, 4.0f}},
        // At rest under acceleration a: moves a t^2, reports a t.
        {"from rest", 0.0f, {1.0f, 1.0f}, {1.0f, 1.0f}, {4.0f, -8.0f}, dt, {2.0f, -1.0f}, {2.0f, -4.0f}},
        // Damping 0.01 keeps 99% of the displacement.
        {"damped", 0.01f, {10.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, {19.9f, 0.0f}, {9.9f, 0.0f}},
        // Negative damping makes motion gain speed.
        {"negative damping", -0.02f, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, {2.02f, 0.0f}, {1.02f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VerletIntegrator integrator;
        integrator.mDamping = c.damping;
        Vector2 position = c.position;
        Vector2 previous = c.previous;
        // A value no case expects: the step has to overwrite the velocity without reading it.
        Vector2 velocity{99.0f, 99.0f};
        integrator.integrateParticle(position, previous, velocity, c.acceleration, c.dt);
        EXPECT_NEAR(position.x, c.expectedPosition.x, 1e-5f);
        EXPECT_NEAR(position.y, c.expectedPosition.y, 1e-5f);
        EXPECT_EQ(previous, c.position);
        EXPECT_NEAR(velocity.x, c.expectedVelocity.x, 1e-4f);
        EXPECT_NEAR(velocity.y, c.expectedVelocity.y, 1e-4f);
    }
}

// The step must round exactly like the plain formula, one operation at a
// time, so that simulations replay identically from build to build.
TEST(VerletIntegrator, StepRoundsLikeThePlainFormula)
{
    struct Case
    {
        float damping;
        Vector2 position;
        Vector2 previous;
        Vector2 acceleration;
        float dt;
    };
    // Very large and very small coordinates, close previous positions and uneven time steps make
    // the rounding depend on the order of operations.
    const Case cases[] = {
        {0.0001f, {12.345678f, -0.1f}, {12.3456f, -0.1000003f}, {0.3f, -9.81f}, 1.0f / 60.0f},
        {0.01f, {-431.7f, 88.125f}, {-431.69f, 88.2f}, {1e-3f, 7.5f}, 1.0f / 30.0f},
        {-0.02f, {1e-7f, 3e5f}, {-2e-7f, 2.9999994e5f}, {-123.4f, 0.0f}, 0.0123f},
    };
    for (const Case& c : cases)
    {
        const Vector2 delta = c.position - c.previous;
        Vector2 expected = c.position + delta * (1.0f - c.damping);
        // Multiplied by dt twice, after the damped displacement has been added. Computing dt * dt
        // first, or summing in another order, can change the last bit.
        expected = expected + (c.acceleration * c.dt) * c.dt;
        // Taken from the rounded new position, not from the displacement and acceleration, which
        // could round differently.
        const Vector2 expectedVelocity = (expected - c.position) / c.dt;

        VerletIntegrator integrator;
        integrator.mDamping = c.damping;
        Vector2 position = c.position;
        Vector2 previous = c.previous;
        Vector2 velocity;
        integrator.integrateParticle(position, previous, velocity, c.acceleration, c.dt);
        EXPECT_EQ(position, expected);
        EXPECT_EQ(previous, c.position);
        EXPECT_EQ(velocity, expectedVelocity);
    }
}

// Damping applies per step, not per second, so the loss grows with the step rate: 60 steps at
// 0.0001 keep about 99.4% of the motion.
TEST(VerletIntegrator, DefaultDampingIsSmall)
{
    EXPECT_FLOAT_EQ(VerletIntegrator().mDamping, 0.0001f);
}

} // namespace
