#pragma once

namespace Kestovar
{

// Record handed to a particle set's update callback after each update. The
// set is the FluidParticleSet, ParticleSet or RibbonParticleSet that was
// stepped; the receiver knows which kind it registered with.
struct ParticleSetCallbackParameters
{
    void* mSet = nullptr;
};

} // namespace Kestovar
