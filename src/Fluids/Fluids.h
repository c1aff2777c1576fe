#pragma once

#include "Fluids/FluidTypes.h"
#include "Fluids/FluidsRenderer.h"
#include "GameKit/FluidStep.h"
#include "GameKit/FluidsPhaseTimes.h"
#include "GameKit/FluidsSimd.h"
#include "Utilities/AABB.h"
#include "World/Grid.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace Ondrel
{

namespace FluidsSimd = GameKit::FluidsSimd;
using GameKit::FluidsPhaseTimer;
using GameKit::FluidsPhaseTimes;

// The fluid simulation of a level: five particle pools, one per fluid type,
// moved by double density relaxation over a uniform neighbour grid, with
// per-fluid gravity, viscosity, heat exchange, boiling, orphan ageing and
// drying. Contacts between fluids go to the registered collision behaviours.
//
// The engine's fluid particle carries the game's per-particle state in these
// fields: `mixAmount` is the dryness (0 wet .. 1 dry), `subType` the cement
// flag (0 or 1), `lifetime` the orphan timer, `temperature` the temperature.
//
// The simulation needs no graphics context; the renderer's resources are made
// only when drawing is asked for.
class Fluids
{
public:
    // How many pairs the pair list holds for each particle a full set of
    // pools can hold.
    static constexpr int PAIRS_PER_PARTICLE = 12;
    // Steps between two debug lines about particles met at the same point
    // (a second of play).
    static constexpr unsigned kStepsPerCoincidentLine = 60;

    Fluids(int maxParticles, const Kestovar::AABB& bounds);
    ~Fluids();
    Fluids(const Fluids&) = delete;
    Fluids& operator=(const Fluids&) = delete;

    // One simulation step; the world calls it with PhysicsUpdateRate. A step
    // of no time does nothing.
    void update(float dt);
    // Pushes pairs of the last step that overlap apart (positions only).
    void applyParticleConstraints();
    // Once per frame: shifts the first four history positions.
    void updatePerFrame();

    Kestovar::FluidParticleSet* getParticlesForFluid(int type);

    // Particle management. The add forms return the slot, or -1 when the
    // pool is full or the type unknown.
    int addParticle(int type, float mass, const Kestovar::Vector2& position, float temperature);
    int addParticle(int type, float mass, const Kestovar::Vector2& position, const Kestovar::Vector2& previousPosition,
                    float temperature, float dryness);
    void removeParticle(const ParticleDescription& particle);
    // Moves the particle into another fluid's pool, keeping its motion and
    // temperature; returns the new slot, or -1 (the old particle is removed
    // in either case). A handle whose particle is gone converts nothing.
    int changeParticleToFluidType(int newType, const ParticleDescription& particle);
    // The same after scaling the particle's motion by `damping`.
    void changeParticleToFluidTypeWithDamping(int newType, const ParticleDescription& particle, float damping);

    // True while the handle's particle is alive and still the one the handle
    // was made for.
    bool isParticleCurrent(const ParticleDescription& particle) const
    {
        if (!_validHandle(particle))
        {
            return false;
        }
        const Kestovar::FluidParticleSet& pool = *mPools[particle.mFluidType];
        return pool.mParticles[size_t(particle.mParticleIndex)].alive &&
               (particle.mSerial == 0 || particle.mSerial == pool.getSerial(particle.mParticleIndex));
    }
    // A handle for a live slot, carrying the slot's serial.
    ParticleDescription makeHandle(int type, int slot) const
    {
        const Kestovar::FluidParticleSet& pool = *mPools[type];
        ParticleDescription h;
        h.mFluidType = type;
        h.mParticleIndex = slot;
        h.mAlive = pool.mParticles[size_t(slot)].alive ? 1 : 0;
        h.mSerial = pool.getSerial(slot);
        return h;
    }

    // The handles stored for a cell (x + y * columns); empty for a cell
    // outside the grid.
    const std::vector<ParticleDescription>& getParticleListForFluidCell(const GridCell& cell) const;
    // The cells of the box's corners (truncated and clamped like
    // getCellForPos), as per-axis minimum and maximum.
    void getBoundaryFluidCellsForAABB(const Kestovar::AABB& box, GridCell& outMin, GridCell& outMax) const;

    // Takes ownership and answers for both (typeA, typeB) and (typeB, typeA).
    void addCollisionBehavior(int typeA, int typeB, CollisionBehavior* behavior);

    // The bit-pattern square root and inverse square root of the simulation.
    static float fastSqrt(float x) { return GameKit::fastSqrt(x); }
    static float fastInvSqrt(float x) { return GameKit::fastInvSqrt(x); }

    // Simulation state.
    std::vector<Fluid> mFluids;
    Kestovar::Vector2 mGravityDirection{0.0f, -1.0f};
    int mMaxParticles = 0;
    // The pairs of the last step, in the order they were found, four to a
    // block: each block holds pairs of one particle A (a run of A's pairs
    // takes as many blocks as it needs; lanes past the run's last pair name
    // no particle). Particles are named by their place in the step's packing.
    // getPair gives the full record of the n-th pair.
    struct PairBlocks
    {
        static constexpr int kLanes = 4;
        // Per block: A, and the number of the block's first pair.
        std::vector<int> mA;
        std::vector<unsigned> mFirstPair;
        // Which lanes may make a contact (bit per lane).
        std::vector<uint8_t> mContactLanes;
        // Per lane: B and the pair's quantities.
        std::vector<int> mB;
        std::vector<float> mDistance;
        std::vector<float> mQ;
        std::vector<float> mNormalX;
        std::vector<float> mNormalY;
        unsigned mBlockCount = 0;
        // The same pairs without gaps, A and B of pair n (the constraint
        // pass walks them one by one).
        std::vector<int> mListA;
        std::vector<int> mListB;
    };
    PairBlocks mPairs; // fixed capacity, see PAIRS_PER_PARTICLE
    unsigned mPairCount = 0;
    // Pair n of the last step (n < mPairCount), handles and A's fluid values
    // filled in.
    FluidPair getPair(unsigned n) const;
    std::vector<std::unique_ptr<CollisionBehavior>> mBehaviors;
    CollisionBehavior* mBehaviorTable[OndrelConstants::NUM_FLUID_TYPES][OndrelConstants::NUM_FLUID_TYPES] = {};

    // Drawing hooks, set by the world. The renderer (vertex buffers and
    // off-screen targets) builds its GL resources on the first draw and calls
    // these from there with a FluidDrawCallbackParameters; the simulation
    // never touches GL.
    Kestovar::SharedPtr<Kestovar::Callback> mBackgroundCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mRefractionColorCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mRefractionAlphaCallback;

    // Drawing (FluidsRendering.cpp). Per frame the owner screen calls
    // renderOffscreenTargets before the world draws (it draws nothing where
    // the renderer has no targets), and the world's fluid layer calls draw;
    // the view is the camera's centre and size.
    void renderOffscreenTargets(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& viewCentre,
                                const Kestovar::Vector2& viewSize);
    void draw(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& viewCentre, const Kestovar::Vector2& viewSize);
    void _drawDrawBuffer(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& viewCentre,
                         const Kestovar::Vector2& viewSize);
    // The passes over the draw buffer: into the targets, or into the current
    // framebuffer when there are none.
    void _renderPasses(Kestovar::SpriteBatch* batch, const Kestovar::Vector2& viewCentre,
                       const Kestovar::Vector2& viewSize);
    // Makes the renderer's GL objects again in the current context, freeing
    // the ones it held.
    void recreateGraphicsContext();
    // The renderer, made (with its GL objects) on first use.
    FluidsRenderer& _renderer();
    void _fillWriteBuffer();
    std::unique_ptr<FluidsRenderer> mRenderer;

    Kestovar::AABB mBounds;
    Grid mGrid;
    IndexGrid<NeighborList> mNeighborGrid;
    IndexGrid<std::vector<ParticleDescription>> mCellParticles;
    std::list<DampedParticle> mDampedParticles;

    // Tweakables (registered with the value tweaker under their names).
    Kestovar::Vector2 mGravity;   // "GRAVITY"
    float mCollisionDistance;     // "COLLISION_DISTANCE"
    float mGridH;                 // H the grid was last built with
    float mH;                     // "H_DISTANCE"
    float mHSqr;                  // "H_DISTANCE_SQR" (registered only)
    float mConstraintDistanceSqr; // (H x 0.5)^2 at construction
    float mConstraintDistance;
    float mSizeDensityMin; // "PARTICLE_SIZE_DENSITY_MIN"
    float mSizeDensityMax; // "PARTICLE_SIZE_DENSITY_MAX"
    bool mFadeTrails = true;

    // Steps in which the pair list filled up (further pairs of such a step
    // are skipped; gravity still reaches every particle).
    unsigned mPairListFullCount = 0;

    // Where the step adds up the time of its phases; none by default.
    FluidsPhaseTimes* mPhaseTimes = nullptr;

private:
    void _buildNeighborGrid();
    void _updateGrid();

    // The density pass (FluidsDensityPass.cpp): the particles are packed,
    // then the turns (live particles by fluid type, then slot) are taken in
    // batches: the search finds each turn's partners (FluidsSearch.cpp), the
    // pair quantities and densities are worked out block by block, and the
    // contacts of the batch are walked in the order they were found.
    void _densityPass();
    void _packParticles();
    void _prepareTypeRules();
    // Searches turns [firstTurn, endTurn) into the pair blocks and the
    // contact-only list; returns the turn after the last one searched, which
    // is the turn where the pair list filled when it did.
    int _searchTurns(int firstTurn, int endTurn);
    struct TurnRanges
    {
        int mStart[3];
        int mEnd[3];
        int mCount;
    };
    TurnRanges _turnRanges(int packedA) const;
    int _searchSteamPartners(int packedA, int* out);
    void _otherFluidsMetBySteam(int typeA, int lanes, int k, FluidsSimd::Floats d2, FluidsSimd::Ints typeB);
    bool _searchTurnUpToCapacity(int packedA);
    void _closeRun(int packedA, int count);
    void _pairQuantities(unsigned firstBlock, unsigned endBlock);
    void _sumDensities();
    // One debug line when particles met at (nearly) the same point, at most
    // one every kStepsPerCoincidentLine steps: a stacked pour meets such
    // pairs every step. Only counts; the step goes on as ever.
    void _reportCoincidentParticles();
    // Walks the contacts of turns [firstTurn, endTurn) in the order they were
    // found; returns the first turn in which a particle was removed, or -1.
    int _walkContacts(int firstTurn, int endTurn);
    // A during its turn's contacts.
    struct ContactState
    {
        ParticleDescription mHandle;
        float mTemperature = 0.0f;
        bool mProducedContact = false;
        bool mGone = false;
    };
    void _contact(ContactState& state, int packedA, int packedB, float distance, const Kestovar::Vector2& normal);
    // A's densities over the pairs found so far (the pass's own sums are
    // complete only at its end).
    void _partialDensity(int packed, float& density, float& nearDensity) const;

    void _applyPairForces(float dt);
    template <bool Checked>
    void _pressureAndViscosity(float dt);
    // Which packed particles are still the ones the pairs name (needed only
    // once a particle was removed since the pairs were found).
    void _markCurrentPacked();
    // Calls f(packed index, type, particle) for each live particle of the
    // last packing, walking the pools in slot order.
    template <typename F>
    void _forEachPacked(F f)
    {
        for (int t = 0; t < OndrelConstants::NUM_FLUID_TYPES; ++t)
        {
            Kestovar::FluidParticleSet& pool = *mPools[t];
            const int* packedOf = mPackedOf.data() + size_t(t) * size_t(mMaxParticles);
            for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
            {
                const int k = packedOf[i];
                if (k >= 0 && pool.mParticles[i].alive)
                {
                    f(k, t, pool.mParticles[i]);
                }
            }
        }
    }
    // Sum of the pools' removal counts: while it equals the value taken
    // when the pair list was built, every pair still names live particles.
    uint32_t _removalStamp() const;
    bool _pairsMayBeStale() const { return _removalStamp() != mPairStamp; }
    void _ageOrphans(float dt);
    void _dry(float dt);
    void _dispatchContacts();
    void _integrate(float dt);
    void _applyDamping();

    // Removal and conversion during the density pass leave the cell lists
    // alone (the pass is reading them) and queue the list work here.
    struct CellListChange
    {
        ParticleDescription mParticle;
        int mCell = -1;
        bool mInsert = false;
    };
    void _boil(const ParticleDescription& particle);
    int _convert(int newType, const ParticleDescription& particle, bool deferLists);
    void _applyCellListChanges();
    bool _validHandle(const ParticleDescription& particle) const
    {
        return unsigned(particle.mFluidType) < unsigned(OndrelConstants::NUM_FLUID_TYPES) &&
               unsigned(particle.mParticleIndex) < unsigned(mMaxParticles);
    }
    Kestovar::FluidParticle& _particle(const ParticleDescription& particle)
    {
        return mPoolData[particle.mFluidType][particle.mParticleIndex];
    }
    Kestovar::Vector2 _gravityForce(int type, float mass) const
    {
        return mGravityDirection * mGravity * mass * mFluids[size_t(type)].mDescription.mGravityScale;
    }

    // The pools of mFluids, by fluid type.
    Kestovar::FluidParticleSet* mPools[OndrelConstants::NUM_FLUID_TYPES] = {};
    // Their particle arrays (sized once at construction, never moved).
    Kestovar::FluidParticle* mPoolData[OndrelConstants::NUM_FLUID_TYPES] = {};

    // Entries past the end of the packing that the passes may read; the
    // first of them stands for "no particle" in the pair blocks.
    static constexpr size_t kPackedPadding = 8;
    // Per-step scratch of the density pass: the listed particles packed in
    // column order of their cells. Keys are type * mMaxParticles + slot.
    int mPackedCount = 0;
    std::vector<float> mPackedX; // NaN past the end
    std::vector<float> mPackedY;
    std::vector<int> mPackedKey;  // INT_MIN once the particle is gone
    std::vector<int> mPackedType; // one bit per fluid type, 1 << type
    std::vector<int> mPackedIndex;
    std::vector<uint32_t> mPackedSerial;
    std::vector<int> mPackedCellX;
    std::vector<int> mPackedCellY;
    // Whether any of the particle's pairs as A may make a contact.
    std::vector<uint8_t> mPackedContacts;
    std::vector<Kestovar::Vector2> mPackedPosition;
    std::vector<float> mPackedMass;
    // Temperatures while the pass exchanges heat (handed back at its end).
    std::vector<float> mPackedTemperature;
    // Density and near density sums, two floats per particle.
    std::vector<float> mPackedDensity;
    // [type * mMaxParticles + slot] -> packed index of the last packing, or -1
    std::vector<int> mPackedOf;
    std::vector<int> mCellStart;
    // The turns: packed indices of the listed particles by type, then slot;
    // the first pair block of each turn (one past the last turn included).
    std::vector<int> mTurns;
    int mTurnCount = 0;
    std::vector<unsigned> mTurnBlock;
    // Candidates that form no pair but may make a contact (steam meeting
    // the other fluids): partner B, and the first entry of each turn of the
    // batch being walked.
    std::vector<int> mContactOnly;
    std::vector<int> mTurnContactOnly;
    int mContactOnlyCount = 0;
    unsigned mPairCapacity = 0;
    // What each ordered pair of fluid types does, taken from the
    // descriptions and behaviours at the start of each pass.
    struct TypeRules
    {
        // Per A type, one bit per B type: contacts that can have an effect
        // (a behaviour or heat exchange), and those at any distance.
        int mContactTypes[OndrelConstants::NUM_FLUID_TYPES] = {};
        int mRangeTypes[OndrelConstants::NUM_FLUID_TYPES] = {};
        bool mSelfReacting[OndrelConstants::NUM_FLUID_TYPES][OndrelConstants::NUM_FLUID_TYPES] = {};
        bool mExchangesHeat[OndrelConstants::NUM_FLUID_TYPES][OndrelConstants::NUM_FLUID_TYPES] = {};
        float mHeatRate[OndrelConstants::NUM_FLUID_TYPES][OndrelConstants::NUM_FLUID_TYPES] = {};
        float mBoilTemperature[OndrelConstants::NUM_FLUID_TYPES] = {};
    };
    TypeRules mRules;
    // Where the walk of the contacts stands, for conversions made by
    // boiling: the turn, its key and the partner being met; and the
    // removals made during the pass.
    int mWalkTurn = 0;
    int mTurnKey = 0;
    int mWalkB = 0;
    uint32_t mRemovalsInPass = 0;
    // Particles made by boiling during the pass that still get their gravity
    // (their turn would come later).
    std::vector<ParticleDescription> mLateGravity;
    bool mPairListFull = false;

    // The pair loops work on copies of the particles' fields in packed order
    // (small and close together) and write the results back.
    std::vector<uint8_t> mPackedCurrent;
    // Density, near density and velocity (four floats per particle), then
    // viscosity and mass (two floats).
    std::vector<float> mWorkState;
    std::vector<float> mWorkViscosity;
    std::vector<Kestovar::Vector2> mWorkForce;
    std::vector<Kestovar::Vector2> mWorkPosition;
    std::vector<CellListChange> mCellListChanges;
    uint32_t mPairStamp = 0;
    bool mInDensityPass = false;
    bool mLoggedPairListFull = false;
    // Particles met at a distance of 1e-6 or less in this step; steps that
    // did since the last line; steps since the last line (or the first step).
    bool mMetCoincident = false;
    unsigned mCoincidentSteps = 0;
    unsigned mStepsSinceCoincidentLine = 0;
    bool mReportedCoincident = false;
};

} // namespace Ondrel
