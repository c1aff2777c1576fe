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
        Vector2 velocity{99.0f, 99.0f};
        integrator.integrateParticle(position, previous, velocity, c.acceleration, c.dt);
        EXPECT_NEAR(position.x, c.expectedPosition.x, 1e-5f);
        EXPECT_NEAR(position.y, c.expectedPosition.y, 1e-5f);
        EXPECT_EQ(previous, c.position);
        EXPECT_NEAR(velocity.x, c.expectedVelocity.x, 1e-4f);
        EXPECT_NEAR(velocity.y, c.expectedVelocity.y, 1e-4f);
    }
}

TEST(VerletIntegrator, DefaultDampingIsSmall)
{
    EXPECT_FLOAT_EQ(VerletIntegrator().mDamping, 0.0001f);
}

} // namespace
