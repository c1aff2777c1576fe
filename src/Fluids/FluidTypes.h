#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "GameKit/FluidTypes.h"
#include "Graphics/Particles/FluidParticleSet.h"
#include "Utilities/Vector2.h"
#include "World/GameConstants.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ondrel
{

using GameKit::DampedParticle;
using GameKit::FluidCollisionCallbackParameters;
using GameKit::FluidCollisionRecord;
using GameKit::NeighborList;
using GameKit::ParticleDescription;

// One pair of particles closer than the interaction radius in the last step.
// A has the lower fluid type, or the same type and the lower slot.
struct FluidPair
{
    ParticleDescription mA;
    ParticleDescription mB;
    float mStiffness = 0.0f;
    float mNearStiffness = 0.0f;
    float mRestDensity = 0.0f;
    float mDistance = 0.0f;
    // 1 - mDistance / H
    float mQ = 0.0f;
    // Unit vector from A to B.
    Kestovar::Vector2 mNormal;
};

// A reaction between two fluid types: collects the contacts of a step and
// hands them to its callback.
class CollisionBehavior : public GameKit::CollisionBehavior
{
public:
    CollisionBehavior() = default;
    CollisionBehavior(int kind, const Kestovar::SharedPtr<Kestovar::Callback>& callback)
        : GameKit::CollisionBehavior(callback), mKind(kind)
    {
    }

    // 1: A becomes B, 2: B becomes A, 4: contaminated water against lava,
    // 0: any other. The simulation does not consult it.
    int mKind = 0;
    int mFromType = -1;
    int mToType = -1;
};

// One fluid type of a level: its parameters and its particle pool.
struct Fluid
{
    OndrelConstants::FluidDescription mDescription;
    std::unique_ptr<Kestovar::FluidParticleSet> mParticles;
    // Set once a particle of this fluid was added or converted into; never
    // cleared.
    bool mUsed = false;
};

} // namespace Ondrel
