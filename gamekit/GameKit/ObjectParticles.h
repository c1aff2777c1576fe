#pragma once

// Fluid particles meeting an object, as both worlds find them once per step:
// templates over a game's fluids and object types.

#include "GameKit/FluidTypes.h"
#include "GameKit/Grid.h"

#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <vector>

namespace GameKit
{

// Every current particle of the fluid cells under `bounds` (the object's
// bounds, read as they change) that lies inside one of the object's shapes:
// hit(particle, shape). Each cell's list is copied into `scratch` before it
// is walked, since an object may convert the particles it is handed and so
// change the list.
template <class Fluids, class Object, class Hit>
void forParticlesInObject(Fluids& fluids, const Object& object, const Kestovar::AABB& bounds,
                          std::vector<ParticleDescription>& scratch, Hit&& hit)
{
    GridCell low;
    GridCell high;
    fluids.getBoundaryFluidCellsForAABB(bounds, low, high);
    for (int y = low.mY; y <= high.mY; ++y)
    {
        for (int x = low.mX; x <= high.mX; ++x)
        {
            scratch = fluids.getParticleListForFluidCell(GridCell{x, y});
            for (const ParticleDescription& listed : scratch)
            {
                if (!fluids.isParticleCurrent(listed))
                {
                    continue;
                }
                const Kestovar::Vector2 at =
                    fluids.getParticlesForFluid(listed.mFluidType)->mParticles[size_t(listed.mParticleIndex)].position;
                int shape = -1;
                if (!bounds.contains(at) || !object.contains(at, shape))
                {
                    continue;
                }
                hit(listed, shape);
            }
        }
    }
}

// Removes the listed particles, last listed first, and empties the list; a
// handle listed twice, or whose slot went meanwhile, removes nothing.
template <class Fluids>
void removeListedParticles(Fluids& fluids, std::vector<ParticleDescription>& listed)
{
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
    {
        if (fluids.isParticleCurrent(*it))
        {
            fluids.removeParticle(*it);
        }
    }
    listed.clear();
}

} // namespace GameKit
