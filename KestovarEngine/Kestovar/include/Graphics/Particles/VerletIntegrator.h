#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

// One damped position-Verlet step per call. The damping takes that fraction
// off the carried displacement each step; a negative value makes motion gain
// speed.
class VerletIntegrator
{
public:
    VerletIntegrator() = default;

    // Moves `position` by its last displacement times (1 - damping) plus
    // acceleration x timeStep^2, stores the old position in
    // `previousPosition` and the step's displacement / timeStep in
    // `velocity`. timeStep must not be 0.
    void integrateParticle(Vector2& position, Vector2& previousPosition, Vector2& velocity,
                           const Vector2& acceleration, const float& timeStep) const;

    float mDamping = 0.0001f;
};

} // namespace Kestovar
