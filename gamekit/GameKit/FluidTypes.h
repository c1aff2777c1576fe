#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <vector>

namespace GameKit
{

// Handle of one fluid particle: its fluid type and slot. mSerial is the
// slot's serial when the handle was made (0: not known), so a handle kept
// past the particle's removal is recognised once the slot holds another
// particle. Equality compares type and slot only.
struct ParticleDescription
{
    int mFluidType = 0;
    int mParticleIndex = 0;
    uint8_t mAlive = 0;
    uint32_t mSerial = 0;

    bool operator==(const ParticleDescription& o) const
    {
        return mFluidType == o.mFluidType && mParticleIndex == o.mParticleIndex;
    }
    bool operator!=(const ParticleDescription& o) const { return !(*this == o); }
};

// The cells around one cell (itself included), as indices x + y * columns.
struct NeighborList
{
    int mCount = 0;
    int mCells[9] = {};
};

// A fluid-versus-fluid contact: the two particles (A of the lower type, or
// of the same type and lower slot) and the point halfway between them.
struct FluidCollisionRecord
{
    ParticleDescription mA;
    ParticleDescription mB;
    Kestovar::Vector2 mContact;
};

// What a collision behaviour's callback receives: the contacts of one step,
// in the order they were found.
struct FluidCollisionCallbackParameters
{
    std::vector<FluidCollisionRecord> mRecords;
};

// A reaction between two fluid types: collects the contacts of a step and
// hands them to its callback.
class CollisionBehavior
{
public:
    CollisionBehavior() = default;
    explicit CollisionBehavior(const Kestovar::SharedPtr<Kestovar::Callback>& callback) : mCallback(callback) {}

    std::vector<FluidCollisionRecord> mRecords;
    Kestovar::SharedPtr<Kestovar::Callback> mCallback;

    // Record list handed to the callback; swapped with mRecords so that
    // dispatching allocates nothing once both have grown.
    FluidCollisionCallbackParameters mDispatch;
};

// A particle whose motion is being damped for a number of steps.
struct DampedParticle
{
    ParticleDescription mParticle;
    float mFactor = 1.0f;
    int mFramesLeft = 0;
};

} // namespace GameKit
