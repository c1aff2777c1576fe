/*
 * Runs a whole fluid step on a Fluids object with plain nested loops, working directly on its
 * pools, cell lists and behaviours. update files particles into cells, finds pairs and densities,
 * adds pressure and viscosity, handles orphans and drying, dispatches contacts and then
 * integrates. The pairs it finds are kept for applyConstraints, which therefore has to follow an
 * update. While the density pass walks the cell lists, inPass makes removals and boiling queue
 * their list edits, which are applied when the pass ends.
 */
#include "FluidsReferenceStep.h"

#include <algorithm>

namespace FluidTest
{

using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;

namespace
{

// Looks only at type and slot, both of which must be in range, and returns whoever occupies the
// slot now. Callers holding a handle that may be old check it with isParticleCurrent or the
// serial.
FluidParticle& at(Fluids& fluids, const ParticleDescription& h)
{
    return fluids.getParticlesForFluid(h.mFluidType)->mParticles[size_t(h.mParticleIndex)];
}

// Erases the first match and keeps the order of the others, which matters because the density pass
// visits neighbours in list order. A missing entry is ignored.
void removeFromList(std::vector<ParticleDescription>& list, const ParticleDescription& h)
{
    const auto it = std::find(list.begin(), list.end(), h);
    if (it != list.end())
    {
        list.erase(it);
    }
}

} // namespace

// Frees the slot and takes the particle out of its cell list. A handle whose serial no longer
// matches does nothing, so removing twice or removing a reused slot is harmless.
void ReferenceStep::remove(Fluids& fluids, const ParticleDescription& h)
{
    FluidParticle& p = at(fluids, h);
    if (h.mSerial != fluids.getParticlesForFluid(h.mFluidType)->getSerial(h.mParticleIndex))
    {
        return;
    }
    fluids.getParticlesForFluid(h.mFluidType)->removeParticle(h.mParticleIndex);
    if (p.cellIndex >= 0)
    {
        // The density pass may be iterating over this very list, and erasing from it would
        // invalidate the iterator, so the edit is queued instead.
        if (inPass)
        {
            listChanges.push_back({h, p.cellIndex, false});
        }
        else
        {
            removeFromList(fluids.mCellParticles[p.cellIndex], h);
        }
    }
    // Marks the slot as unfiled, so nothing later looks for it in a cell list.
    p.cellIndex = -1;
}

// Replaces a particle with one of the fluid it boils into, or just removes it when mBoilInto is
// negative. The new particle is created before the old one is freed, so the old values can still
// be read.
void ReferenceStep::boil(Fluids& fluids, const ParticleDescription& h)
{
    const int into = fluids.mFluids[size_t(h.mFluidType)].mDescription.mBoilInto;
    if (into < 0)
    {
        remove(fluids, h);
        return;
    }
    // The same handle can arrive again from a later neighbour in the pass; without this check it
    // would create a second particle.
    if (!fluids.isParticleCurrent(h))
    {
        return;
    }
    Fluid& target = fluids.mFluids[size_t(into)];
    target.mUsed = true;
    FluidParticle& old = at(fluids, h);
    int slot = -1;
    // When the target pool is full this fails, and the particle is still removed below, so it is
    // lost.
    if (target.mParticles->addParticle(target.mDescription.mMass, old.position, old.previousPosition, old.size,
                                       old.velocity, old.force, slot))
    {
        FluidParticle& p = target.mParticles->mParticles[size_t(slot)];
        // These fields are not among addParticle's arguments, so they are copied by hand. The
        // densities hold what the pass has summed so far.
        p.temperature = old.temperature;
        p.density = old.density;
        p.nearDensity = old.nearDensity;
        p.cellIndex = old.cellIndex;
        // Dryness is kept only by fluids that dry.
        p.mixAmount = target.mDescription.mDryingRate > 0.0f ? old.mixAmount : 0.0f;
        p.subType = 0;
        const ParticleDescription made = fluids.makeHandle(into, slot);
        // Remembered so that the pass does not treat the new particle as a centre if its loop
        // reaches the new slot.
        madeInPass.push_back(made);
        if (old.cellIndex >= 0)
        {
            listChanges.push_back({h, old.cellIndex, false});
            listChanges.push_back({made, old.cellIndex, true});
            // The removal is already queued above; clearing the cell keeps remove from queueing it
            // a second time.
            old.cellIndex = -1;
        }
    }
    remove(fluids, h);
}

// Rebuilds the pairs and sums densities, and in the same walk records contacts, exchanges heat and
// boils particles. Each live particle must already be filed, since its cellIndex selects the
// neighbour cells.
void ReferenceStep::densityPass(Fluids& fluids)
{
    pairs.clear();
    listChanges.clear();
    madeInPass.clear();
    inPass = true;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        for (FluidParticle& p : fluids.getParticlesForFluid(t)->mParticles)
        {
            p.density = 0.0f;
            p.nearDensity = 0.0f;
        }
    }
    // The limit covers all fluids together, so a crowded fluid can use up room that another would
    // have needed.
    const size_t capacity = size_t(fluids.mMaxParticles) * NUM_FLUID_TYPES * Fluids::PAIRS_PER_PARTICLE;
    bool full = false;
    for (int ta = 0; ta < NUM_FLUID_TYPES; ++ta)
    {
        const FluidDescription& da = fluids.mFluids[size_t(ta)].mDescription;
        FluidParticleSet& poolA = *fluids.getParticlesForFluid(ta);
        // Both bounds are read again on each turn, so particles that boiling adds to this pool can
        // come up later in the loop. The size test also covers an empty pool.
        for (uint32_t ia = 0; ia <= poolA.mHighestIndex && ia < poolA.mParticles.size(); ++ia)
        {
            FluidParticle& a = poolA.mParticles[ia];
            if (!a.alive)
            {
                continue;
            }
            // Applied before any skip, so a full pair list does not cost a particle its gravity.
            a.force -= fluids.mGravityDirection * fluids.mGravity * a.mass * da.mGravityScale;
            const ParticleDescription ha = fluids.makeHandle(ta, int(ia));
            if (full || std::find(madeInPass.begin(), madeInPass.end(), ha) != madeInPass.end())
            {
                continue;
            }
            bool produced = false;
            const NeighborList& neighbors = fluids.mNeighborGrid[a.cellIndex];
            for (int n = 0; n < neighbors.mCount && !full; ++n)
            {
                for (const ParticleDescription& listed : fluids.mCellParticles[neighbors.mCells[n]])
                {
                    const int tb = listed.mFluidType;
                    // Visits each pair once, from the lower type or, within a type, from the lower
                    // slot: slots 3 and 5 meet only when 3 is the centre. It also skips the
                    // particle itself and entries that went stale during this pass.
                    if (tb < ta || (tb == ta && listed.mParticleIndex <= int(ia)) || !fluids.isParticleCurrent(listed))
                    {
                        continue;
                    }
                    FluidParticle& b = at(fluids, listed);
                    const ParticleDescription hb = fluids.makeHandle(tb, listed.mParticleIndex);
                    const FluidDescription& db = fluids.mFluids[size_t(tb)].mDescription;
                    const Vector2 diff = b.position - a.position;
                    const float d2 = diff.lengthSquared();
                    // Written as a negated test so that a distance that is not a number is
                    // rejected too.
                    if (!(d2 < da.mInteractionRadiusSqr))
                    {
                        continue;
                    }
                    const float d = Fluids::fastSqrt(d2);
                    // Avoids dividing by zero when two particles coincide. The normal is then
                    // practically zero, so such a pair gets no push.
                    const Vector2 normal = d > 1e-8f ? diff / d : diff;
                    // Checked before contacts and heat, so a full list ends those for the rest of
                    // the pass as well.
                    if (pairs.size() >= capacity)
                    {
                        full = true;
                        break;
                    }
                    // Steam meeting another fluid makes no pair and no density, but it still goes
                    // on to the contact and heat code.
                    if (ta != FT_STEAM || tb == FT_STEAM)
                    {
                        // The weight falls from 1 at zero distance to 0 at mH. With d = mH / 4, q
                        // is 0.75, adding 0.5625 to both densities and about 0.42 to both near
                        // densities.
                        const float q = 1.0f - d / fluids.mH;
                        pairs.push_back({ha, hb, d, q, normal});
                        const float q2 = q * q;
                        const float q3 = q2 * q;
                        a.density += q2;
                        b.density += q2;
                        a.nearDensity += q3;
                        b.nearDensity += q3;
                    }
                    if (ta == tb && !db.mSelfReacts)
                    {
                        continue;
                    }
                    if (d >= fluids.mCollisionDistance && !da.mReactsAtRange && !db.mReactsAtRange)
                    {
                        continue;
                    }
                    const bool self = ta == tb && db.mSelfReacts;
                    // After one contact with another fluid, the centre ignores further neighbours
                    // of that kind for both records and heat. Only pairs within a fluid that
                    // reacts with itself are exempt.
                    if (produced && !self)
                    {
                        continue;
                    }
                    if (CollisionBehavior* behavior = fluids.mBehaviorTable[ta][tb])
                    {
                        // The contact point is the midpoint between the two particles.
                        behavior->mRecords.push_back({ha, hb, a.position + normal * d * 0.5f});
                        if (!self)
                        {
                            produced = true;
                        }
                    }
                    if (ta == FT_STEAM && tb != FT_MUD)
                    {
                        continue;
                    }
                    // The rate is the mean of both fluids, and what one side gains the other
                    // loses. With rates 0.02 and 0.04 and temperatures 60 and 160, delta is 3,
                    // giving 63 and 157.
                    const float rate = (da.mHeatTransfer + db.mHeatTransfer) * 0.5f;
                    const float delta = (b.temperature - a.temperature) * rate;
                    a.temperature += delta;
                    b.temperature -= delta;
                    if (a.temperature >= da.mBoilTemperature)
                    {
                        boil(fluids, ha);
                    }
                    if (b.temperature >= db.mBoilTemperature)
                    {
                        boil(fluids, hb);
                    }
                }
            }
        }
    }
    // Has to be cleared before the orphan check in update, whose removals must edit the lists
    // directly.
    inPass = false;
    // Applied in the order recorded, so a boiled particle leaves its cell before its replacement
    // joins it.
    for (const ListChange& change : listChanges)
    {
        auto& list = fluids.mCellParticles[change.cell];
        if (!change.insert)
        {
            removeFromList(list, change.particle);
        }
        else if (fluids.isParticleCurrent(change.particle) && at(fluids, change.particle).cellIndex == change.cell)
        {
            list.push_back(change.particle);
        }
    }
}

// Runs the stages in a fixed order: filing comes first because the density pass needs valid cells,
// and integration last because it uses the forces gathered before it.
void ReferenceStep::update(Fluids& fluids, float dt)
{
    // Grid update.
    const int columns = fluids.mGrid.mCellsX;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidParticleSet& pool = *fluids.getParticlesForFluid(t);
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            const GridCell cell = fluids.mGrid.getCellForPos(p.position);
            const int index = cell.mX + cell.mY * columns;
            if (index != p.cellIndex)
            {
                // An unfiled particle, with cellIndex -1, has no list to leave.
                if (p.cellIndex >= 0)
                {
                    removeFromList(fluids.mCellParticles[p.cellIndex], ParticleDescription{t, int(i), 1, 0});
                }
                p.cellIndex = index;
                fluids.mCellParticles[index].push_back(fluids.makeHandle(t, int(i)));
            }
        }
    }

    densityPass(fluids);

    // Pressure, then viscosity, pair by pair; pairs naming a particle that is
    // gone push nothing.
    const auto live = [&fluids](const Pair& pair) {
        return fluids.isParticleCurrent(pair.a) && fluids.isParticleCurrent(pair.b);
    };
    for (const Pair& pair : pairs)
    {
        if (!live(pair))
        {
            continue;
        }
        FluidParticle& a = at(fluids, pair.a);
        FluidParticle& b = at(fluids, pair.b);
        const FluidDescription& da = fluids.mFluids[size_t(pair.a.mFluidType)].mDescription;
        // Here d is the pressure, not a distance. With q 0.5, stiffness 10, densities 3 and 3, and
        // rest density 2, the first term is 10; near stiffness 20 and near densities 1 and 1 add
        // another 10. Each particle is pushed with half of 20. Below rest density the first term
        // turns negative and pulls them together.
        const float d = pair.q * da.mStiffness * (a.density + b.density - 2.0f * da.mRestDensity) +
                        pair.q * pair.q * da.mNearStiffness * (a.nearDensity + b.nearDensity);
        a.force -= pair.normal * d * 0.5f;
        b.force += pair.normal * d * 0.5f;
    }
    for (const Pair& pair : pairs)
    {
        if (!live(pair))
        {
            continue;
        }
        FluidParticle& a = at(fluids, pair.a);
        FluidParticle& b = at(fluids, pair.b);
        // Viscosity acts only on particles moving broadly the same way; opposed, perpendicular or
        // resting ones are left alone.
        if (!(a.velocity.dot(b.velocity) > 0.0f))
        {
            continue;
        }
        const Vector2 average = (a.velocity + b.velocity) / 2.0f;
        for (auto [p, h] : {std::pair{&a, &pair.a}, std::pair{&b, &pair.b}})
        {
            const FluidDescription& desc = fluids.mFluids[size_t(h->mFluidType)].mDescription;
            // Blends from wet to dry by dryness: wet 1, dry 5 and mixAmount 0.25 give 2. Each side
            // uses its own fluid, so the two pulls may differ.
            const float viscosity = desc.mViscosityWet + (desc.mViscosityDry - desc.mViscosityWet) * p->mixAmount;
            p->force += (average - p->velocity) * pair.q * viscosity * p->mass * (0.5f / dt);
        }
    }

    // Orphans and drying.
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& desc = fluids.mFluids[size_t(t)].mDescription;
        FluidParticleSet& pool = *fluids.getParticlesForFluid(t);
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            // An orphan density above 999 turns the orphan check off for that fluid.
            if (!p.alive || !(desc.mOrphanDensity <= 999.0f))
            {
                continue;
            }
            // Being dense enough or fast enough restarts the clock, so only an uninterrupted spell
            // as a slow, isolated particle leads to removal.
            if (p.density > desc.mOrphanDensity || p.velocity.lengthSquared() > desc.mOrphanSpeedSqr)
            {
                p.lifetime = 0.0f;
                continue;
            }
            p.lifetime += dt;
            if (p.lifetime >= desc.mOrphanLifetime)
            {
                remove(fluids, fluids.makeHandle(t, int(i)));
            }
        }
        // A separate loop, because the one above skips ahead for fluids without an orphan check
        // and those must dry as well. Dryness stops at 1.
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (p.alive)
            {
                p.mixAmount = std::min(1.0f, p.mixAmount + desc.mDryingRate * dt);
            }
        }
    }

    // Contacts.
    for (auto& behavior : fluids.mBehaviors)
    {
        if (behavior->mRecords.empty())
        {
            continue;
        }
        // Records are cleared below even without a callback, so they cannot pile up from step to
        // step.
        if (behavior->mCallback)
        {
            FluidCollisionCallbackParameters params;
            params.mRecords = behavior->mRecords;
            behavior->mCallback->invoke(&params);
        }
        behavior->mRecords.clear();
    }

    // Integration and sizes.
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidParticleSet& pool = *fluids.getParticlesForFluid(t);
        if (pool.mLiveCount <= 0)
        {
            continue;
        }
        pool.updateParticles(dt);
        const FluidDescription& desc = fluids.mFluids[size_t(t)].mDescription;
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            // Maps density to a size between the fluid's limits, capped at the top. With a range
            // from 1 to 5, density 3 gives 0.5, halfway between mSizeMin and mSizeMax.
            const float s = std::min(1.0f, (p.density - fluids.mSizeDensityMin) /
                                               (fluids.mSizeDensityMax - fluids.mSizeDensityMin));
            const float size = desc.mSizeMin + (desc.mSizeMax - desc.mSizeMin) * s;
            p.size = Vector2(size, size);
        }
    }
}

// Pushes apart pairs that are closer than the constraint distance, using the pairs of the last
// update but the current positions. Each correction is visible to later pairs, and repeated calls
// go on from there. Pairs with a stale end are skipped.
void ReferenceStep::applyConstraints(Fluids& fluids) const
{
    for (const Pair& pair : pairs)
    {
        if (!fluids.isParticleCurrent(pair.a) || !fluids.isParticleCurrent(pair.b))
        {
            continue;
        }
        FluidParticle& a = at(fluids, pair.a);
        FluidParticle& b = at(fluids, pair.b);
        const Vector2 diff = b.position - a.position;
        const float d2 = diff.lengthSquared();
        // The mass test prevents a division by zero in the split below.
        if (!(d2 < fluids.mConstraintDistanceSqr) || !(a.mass + b.mass > 0.0f))
        {
            continue;
        }
        const float d = Fluids::fastSqrt(d2);
        const Vector2 normal = d > 1e-8f ? diff / d : diff;
        const float push = (fluids.mConstraintDistance - d) * CONSTRAINT_RESOLUTION_FACTOR;
        // The lighter particle moves further: with masses 1 for a and 3 for b, a takes 0.75 of the
        // push and b 0.25.
        const float r = b.mass / (a.mass + b.mass);
        a.position -= normal * push * r;
        b.position += normal * push * (1.0f - r);
    }
}

} // namespace FluidTest
