#pragma once

#include "Fluids/FluidsRenderer.h"

#include "Containers/Callback.h"
#include "GameKit/FluidStep.h"
#include "GameKit/FluidTypes.h"
#include "GameKit/Grid.h"
#include "Graphics/Particles/FluidParticleSet.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Utilities/AABB.h"
#include "Utilities/Random.h"
#include "World/ZC.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Kestovar
{
class SpriteBatch;
}

namespace Zorrit
{

using GameKit::CollisionBehavior;
using GameKit::DampedParticle;
using GameKit::FluidCollisionCallbackParameters;
using GameKit::FluidCollisionRecord;
using GameKit::Grid;
using GameKit::GridCell;
using GameKit::IndexGrid;
using GameKit::NeighborList;
using GameKit::ParticleDescription;

// One fluid kind of a level: its parameters and its particle set.
struct FluidInfo
{
    ZC::FluidDescription mDescription;
    std::unique_ptr<Kestovar::FluidParticleSet> mParticles;
    // Set whenever a particle of this kind is added or converted into;
    // never cleared.
    bool mParticlesAdded = false;
};

// Two particles closer than H in the last step; A is of the lower type, or
// of the same type and the lower slot. The pressure terms are A's kind's.
struct ParticlePair
{
    int mTypeA = 0;
    int mIndexA = 0;
    int mTypeB = 0;
    int mIndexB = 0;
    float mPressureStiffness = 0.0f;
    float mNearPressureStiffness = 0.0f;
    float mRestDensity = 0.0f;
    float mDistance = 0.0f;
    // 1 - mDistance / H
    float mQ = 0.0f;
    // Unit vector from A to B.
    Kestovar::Vector2 mNormal;
};

// The sibling game's particle fluids: steam, water and black ooze, each a
// particle set moved by double density relaxation over a uniform neighbour
// grid. Contacts between kinds go to the reaction behaviours (at most one
// record per particle per step), lonely ooze dies away, and a decorative
// bubble set rises from splashes and from resting fluid.
//
// Per-particle state in the engine's fluid particle: `lifetime` is the
// orphan timer, `temperature` the temperature (below 0 cold, above 0 hot;
// only ooze uses it).
//
// Every random choice comes from one source (the process-wide one unless
// another is set), so a seeded run repeats bit for bit.
class Fluids
{
public:
    static constexpr int MAX_PAIRS = 4800;
    static constexpr int MAX_BUBBLES = 100;
    static constexpr int NUM_BUBBLE_TEXTURES = 22;
    // Bubble kinds: steam 0, water 1, neutral ooze 2, cold ooze 3, hot ooze 4.
    static constexpr int NUM_BUBBLE_KINDS = 5;
    static const char* const BubbleTexturePaths[NUM_BUBBLE_TEXTURES];
    static constexpr int HISTORY_LENGTH = 8;

    Fluids(int capacity, const Kestovar::AABB& bounds);
    ~Fluids();
    Fluids(const Fluids&) = delete;
    Fluids& operator=(const Fluids&) = delete;

    // Adds a particle at rest (or moving by position - previousPosition per
    // step); returns its slot, or -1 when the kind's set is full or the type
    // unknown (nothing else changes then).
    int addParticle(int type, float mass, const Kestovar::Vector2& position, float temperature);
    int addParticle(int type, float mass, const Kestovar::Vector2& position, const Kestovar::Vector2& previousPosition,
                    float temperature);
    // Frees the slot and takes the handle out of its cell's list; a particle
    // already gone is left alone.
    void removeParticle(const ParticleDescription& particle);
    // Takes ownership; answers for (typeA, typeB) and (typeB, typeA).
    void addCollisionBehavior(int typeA, int typeB, CollisionBehavior* behavior);
    // Moves the particle into another kind, keeping its motion, size,
    // temperature, densities and cell; returns the new slot. When the new
    // kind is full the particle is only removed (-1).
    int changeParticleToFluidType(int newType, const ParticleDescription& particle);

    Kestovar::FluidParticleSet* getParticlesForFluid(int type);
    // The handles listed for a cell (clamped into the grid).
    std::vector<ParticleDescription>& getParticleListForFluidCell(const GridCell& cell);
    // The cells of the box's corners, clamped, as per-axis minimum and
    // maximum.
    void getBoundaryFluidCellsForAABB(const Kestovar::AABB& box, GridCell& low, GridCell& high) const;

    // One step (the world calls it with PhysicsUpdateRate); no time, no step.
    void update(float dt);
    // Pushes the pairs of the last step that overlap apart (positions only).
    void applyParticleConstraints();
    // Once per rendered frame: history, bubble forces, ambient bubbles and
    // the bubble set's step.
    void updatePerFrame(float dt);

    static float fastSqrt(float x) { return GameKit::fastSqrt(x); }
    // The bubble kind of a fluid particle: its type for steam and water; for
    // ooze 3 when cold, 2 when neutral, 4 when hot.
    static int bubbleKindOf(int type, float temperature);

    bool isParticleCurrent(const ParticleDescription& particle) const;

    // --- Drawing (FluidsDrawing.cpp) -----------------------------------------

    // What the drawing callbacks receive.
    struct DrawCallbackParameters
    {
        Kestovar::SpriteBatch* mBatch = nullptr;
        Kestovar::Vector2 mCameraPosition;
        Kestovar::Vector2 mCameraSize;
    };
    // Every fluid kind as ribbons through its recent positions, then the
    // bubbles. From memory class 128 steam and water go through the fluid
    // target with the refraction of the background; below it all six passes
    // go straight into the frame. The GL objects are made on the first call.
    void draw(Kestovar::SpriteBatch& batch, const Kestovar::Vector2& cameraPosition,
              const Kestovar::Vector2& cameraSize);
    // Draws the slice of one kind as last filled.
    void renderOffscreenTargets(int type, Kestovar::SpriteBatch& batch, const Kestovar::Vector2& cameraPosition,
                                const Kestovar::Vector2& cameraSize);
    // The targets again (the screen size or the memory class changed).
    void recreateFluidRTTs();
    // After the graphics context was rebuilt: the old GL names are freed
    // and the buffer and targets made again.
    void recreateGraphicsContext();
    // Fills the slice of one kind for a pass (0 base, 1 overlay) and sends
    // it to the buffer; a kind without live particles gets no vertices.
    void _fillSlice(int type, int pass);
    // The history length of the ribbons by the frame-rate setting and the
    // memory class, for three-colour kinds or the others.
    int _historyLength(bool threeColour) const;
    FluidsRenderer& _renderer();

    std::unique_ptr<FluidsRenderer> mRenderer;
    // Set by the world: its water background (drawn into the background
    // target), and two that draw nothing.
    Kestovar::SharedPtr<Kestovar::Callback> mBackgroundCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mRefractionColorCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mRefractionAlphaCallback;
    ParticleDescription makeHandle(int type, int slot) const;

    // Simulation state.
    int mCapacity = 0;
    Kestovar::AABB mBounds;
    std::vector<FluidInfo> mFluids;
    Grid mGrid;
    IndexGrid<NeighborList> mNeighborGrid;
    IndexGrid<std::vector<ParticleDescription>> mCellParticles;
    Kestovar::Vector2 mGravityDirection{0.0f, -1.0f};
    std::list<DampedParticle> mDampedParticles;

    // Tweakables (registered with the value tweaker under their names). A
    // new H or collision distance that is not a positive finite number is
    // refused at the next step and the old value comes back.
    Kestovar::Vector2 mGravity;   // "GRAVITY"
    float mCollisionDistance;     // "COLLISION_DISTANCE"
    float mH;                     // "H_DISTANCE"
    float mHSqr;                  // "H_DISTANCE_SQR"
    float mGridH;                 // H the grid was last built for
    float mConstraintDistance;    // 0.5 H at construction
    float mConstraintDistanceSqr; // its square
    float mSizeDensityMin;        // "PARTICLE_SIZE_DENSITY_MIN"
    float mSizeDensityMax;        // "PARTICLE_SIZE_DENSITY_MAX"

    // The pairs of the last step, in the order they were found: pair n is
    // pairAt(n), n below mPairCount.
    ParticlePair pairAt(int n) const;
    int mPairCount = 0;
    // Steps whose density pass ended at the pair cap.
    unsigned mListFullSteps = 0;

    std::vector<std::unique_ptr<CollisionBehavior>> mBehaviors;
    CollisionBehavior* mBehaviorTable[ZC::NUM_FLUID_TYPES][ZC::NUM_FLUID_TYPES] = {};

    // Bubbles: the set, the textures (loaded by the drawing), the texture
    // indices of each kind in order, the kind of each texture, and per
    // bubble slot whether it wobbles.
    Kestovar::ParticleSet mBubbles;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mBubbleTextures;
    std::vector<int> mBubbleKindTextures[NUM_BUBBLE_KINDS];
    int mTextureKind[NUM_BUBBLE_TEXTURES] = {};
    std::vector<uint8_t> mBubbleWobbles;
    int mBubbleSpawnCounter = 0;

    // Where random choices come from; never null.
    Kestovar::Random* mRandom = &Kestovar::Random::global();

private:
    bool _validHandle(const ParticleDescription& particle) const
    {
        return unsigned(particle.mFluidType) < unsigned(ZC::NUM_FLUID_TYPES) &&
               unsigned(particle.mParticleIndex) < unsigned(mCapacity);
    }
    void _checkTweaks();
    void _buildGrid();
    void _packParticles();
    void _densityPass();
    // The pair work of particle j of kind i; false once the pair list is
    // full.
    bool _pairsOf(int i, int j);
    void _splashBubble(const Kestovar::FluidParticle& a, const Kestovar::FluidParticle& b, int kindOfA, int typeA);
    void _pressureAndViscosity(float dt);
    void _integrate(float dt);
    void _bubbleForces();
    void _ambientBubbles(float dt);
    int _bubbleTexture(int kind, int first, int last);
    int _addBubble(int texture, const Kestovar::Vector2& position, const Kestovar::Vector2& previousPosition, float s,
                   float lifetime);

    // Reaction flags of the step, per kind and slot.
    std::vector<uint8_t> mRecorded[ZC::NUM_FLUID_TYPES];
    // Scratch of the constraint pass: positions and masses by
    // type * capacity + slot, and the pairs as such keys.
    std::vector<Kestovar::Vector2> mWorkPosition;
    std::vector<float> mWorkMass;
    // Scratch of the density pass: the listed particles packed cell by cell
    // (cell c's are the places mCellStart[c] up to mCellEnd[c]), and where
    // each key went.
    std::vector<int> mCellStart;
    std::vector<int> mCellEnd;
    std::vector<float> mPackedX;
    std::vector<float> mPackedY;
    std::vector<float> mPackedVX;
    std::vector<float> mPackedVY;
    std::vector<float> mPackedTemperature;
    std::vector<float> mPackedDensity;
    std::vector<float> mPackedNearDensity;
    std::vector<int> mPackedKey;
    std::vector<int> mPackedType;
    std::vector<int> mPackedOf;
    std::vector<Kestovar::Vector2> mPackedForce;
    std::vector<float> mPackedMass;
    int mPackedCount = 0;
    // The pairs as packed places.
    std::vector<int> mPairPackedA;
    std::vector<int> mPairPackedB;
    Kestovar::FluidParticle& _packedParticle(int m)
    {
        const int type = mPackedType[size_t(m)];
        const int slot = mPackedKey[size_t(m)] - type * mCapacity;
        return mFluids[size_t(type)].mParticles->mParticles[size_t(slot)];
    }
    // The pairs as keys, and their distance, q and unit vector from A to B.
    std::vector<int> mPairKeyA;
    std::vector<int> mPairKeyB;
    std::vector<float> mPairDistance;
    std::vector<float> mPairQ;
    std::vector<float> mPairNormalX;
    std::vector<float> mPairNormalY;
    float mLastCollisionDistance;
};

} // namespace Zorrit
