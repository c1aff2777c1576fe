#pragma once

#include "Utilities/Vector2.h"

namespace Kestovar
{

// The physical record shared by every particle kind: motion, size, mass and
// life. Plain data; pools fill themselves with default records.
struct BaseParticle
{
    Vector2 position;
    // Position before the last step; position - previousPosition is the
    // displacement the next step carries forward.
    Vector2 previousPosition;
    // Displacement of the last step divided by its time step. Written by the
    // integrator, never read by it.
    Vector2 velocity;
    // Force accumulated by the owner since the last step; the pool turns it
    // into an acceleration during the step and clears it afterwards.
    Vector2 force;
    // Drawing size; the fluid writers use size.x as the diameter.
    Vector2 size{1.0f, 1.0f};
    float mass = 0.0f;
    // 1 / mass, or 0 for a particle of mass 0 (it then ignores forces).
    float inverseMass = 0.0f;
    // Seconds left; -1 never expires.
    float lifetime = -1.0f;
    bool alive = false;
    bool useGravity = false;

    // The inverse mass the pools store for a given mass: 1 / mass, except
    // that a mass of 0 gives 0 rather than infinity.
    static float inverseOf(float mass) { return mass != 0.0f ? 1.0f / mass : 0.0f; }

    // Makes the record a live particle under gravity with this mass (and its
    // inverse), motion and size. Lifetime and the rest are the pool's.
    void start(float startMass, const Vector2& startPosition, const Vector2& startPreviousPosition,
               const Vector2& startSize, const Vector2& startVelocity, const Vector2& startForce)
    {
        mass = startMass;
        inverseMass = inverseOf(startMass);
        position = startPosition;
        previousPosition = startPreviousPosition;
        velocity = startVelocity;
        force = startForce;
        size = startSize;
        alive = true;
        useGravity = true;
    }
};

} // namespace Kestovar
