/*
 * Advances one particle by a damped Verlet step: the displacement since the last step carries on,
 * acceleration is added, and velocity is derived from the positions; timeStep must not be zero.
 */
#include "Graphics/Particles/VerletIntegrator.h"

namespace Kestovar
{

void VerletIntegrator::integrateParticle(Vector2& position, Vector2& previousPosition, Vector2& velocity,
                                         const Vector2& acceleration, const float& timeStep) const
{
    const Vector2 delta = position - previousPosition;
    const Vector2 p0 = position;
    position = position + delta * (1.0f - mDamping);
    previousPosition = p0;
    position = position + (acceleration * timeStep) * timeStep;
    velocity = (position - previousPosition) / timeStep;
}

} // namespace Kestovar
