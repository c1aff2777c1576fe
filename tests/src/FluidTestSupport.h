#pragma once

#include "Fluids/Fluids.h"

#include <memory>
#include <vector>

namespace FluidTest
{

using namespace Ondrel;
using namespace Ondrel::OndrelConstants;
using Kestovar::Vector2;

constexpr float kStep = PhysicsUpdateRate;

// Collects what a collision behaviour hands out: every record and how many
// dispatches there were.
struct ContactProbe
{
    std::vector<FluidCollisionRecord> records;
    int dispatches = 0;

    void record(void* data)
    {
        const auto* params = static_cast<FluidCollisionCallbackParameters*>(data);
        records.insert(records.end(), params->mRecords.begin(), params->mRecords.end());
        ++dispatches;
    }

    // A behaviour for (typeA, typeB) that reports to this probe.
    void attach(Fluids& fluids, int typeA, int typeB)
    {
        auto* callback = new Kestovar::MemberCallback<ContactProbe>(this, &ContactProbe::record);
        fluids.addCollisionBehavior(typeA, typeB,
                                    new CollisionBehavior(0, Kestovar::SharedPtr<Kestovar::Callback>(callback)));
    }
};

// A 20 x 20 level; gravity off unless a test turns it on.
inline std::unique_ptr<Fluids> makeFluids(bool gravity = false, int maxParticles = NUM_PARTICLES)
{
    auto fluids = std::make_unique<Fluids>(maxParticles, Kestovar::AABB(Vector2(0.0f, 0.0f), Vector2(20.0f, 20.0f)));
    if (!gravity)
    {
        fluids->mGravityDirection = Vector2(0.0f, 0.0f);
    }
    return fluids;
}

inline int add(Fluids& fluids, int type, Vector2 position, float temperature = 60.0f)
{
    return fluids.addParticle(type, fluids.mFluids[size_t(type)].mDescription.mMass, position, temperature);
}

inline Kestovar::FluidParticle& particle(Fluids& fluids, int type, int slot)
{
    return fluids.getParticlesForFluid(type)->mParticles[size_t(slot)];
}

inline int listedCount(const Fluids& fluids)
{
    int count = 0;
    for (const auto& list : fluids.mCellParticles.mData)
    {
        count += int(list.size());
    }
    return count;
}

// Converts A into B's fluid, and now and then adds a particle, as reactions do.
struct Reactor
{
    Fluids* fluids = nullptr;
    int calls = 0;
    void react(void* data)
    {
        for (const auto& r : static_cast<FluidCollisionCallbackParameters*>(data)->mRecords)
        {
            if (!fluids->isParticleCurrent(r.mA))
            {
                continue;
            }
            if (++calls % 3 == 0)
            {
                fluids->removeParticle(r.mA);
                add(*fluids, FT_MUD, r.mContact);
            }
            else
            {
                fluids->changeParticleToFluidType(r.mB.mFluidType, r.mA);
            }
        }
    }
};

} // namespace FluidTest
