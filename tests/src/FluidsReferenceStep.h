#pragma once

#include "FluidTestSupport.h"

#include <vector>

namespace FluidTest
{

// One fluid step done the plain way, on the public state of a Fluids: the
// cell lists walked as they stand, every handle looked up in its pool, every
// sum taken pair by pair in the order the pairs were found. The simulation's
// own step must find the same pairs, contacts, boils and temperatures, and
// the same densities, forces and positions up to the rounding of other
// summation orders.
//
// What it follows beyond the plain description of the step:
// - removals and conversions during the density pass change the cell lists
//   only once the pass is over: a particle that boiled away is met by no later
//   turn, and one made by boiling gets its gravity if its turn comes but
//   meets nobody in the step it was made;
// - a particle that boils during its own turn goes on meeting the rest of its
//   partners;
// - a handle whose particle is gone converts nothing, and the passes after
//   the density pass skip pairs naming a particle that is gone;
// - when the pair list fills, the particles still get their gravity.
struct ReferenceStep
{
    struct Pair
    {
        ParticleDescription a;
        ParticleDescription b;
        float distance = 0.0f;
        float q = 0.0f;
        Vector2 normal;
    };
    std::vector<Pair> pairs;

    // One update(dt), done on `fluids` by hand (its own update is never
    // called).
    void update(Fluids& fluids, float dt);
    // applyParticleConstraints, on the pairs of the last update.
    void applyConstraints(Fluids& fluids) const;

private:
    void densityPass(Fluids& fluids);
    void boil(Fluids& fluids, const ParticleDescription& particle);
    void remove(Fluids& fluids, const ParticleDescription& particle);

    struct ListChange
    {
        ParticleDescription particle;
        int cell;
        bool insert;
    };
    std::vector<ListChange> listChanges;
    // Particles made by boiling in this pass (they meet nobody).
    std::vector<ParticleDescription> madeInPass;
    bool inPass = false;
};

} // namespace FluidTest
