/*
 * Sets the world up and takes it down again. The constructor fills the lookup tables, sizes the
 * sound lists and then requests sounds by group number; each answer comes back through one of five
 * handlers, which files the sound by its group and not by order of arrival. The callbacks behind
 * those requests can outlive the world, so the destructor detaches them before it frees anything.
 * Objects are deleted while the world's lists still exist, because forgetting an object goes
 * through those lists.
 */
#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"
#include "World/GameState.h"

#include "GameKit/TerrainStrips.h"
#include "Sound/SoundManager.h"
#include "Utilities/ValueTweaker.h"

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Color;
using Kestovar::SharedPtr;
using Kestovar::SoundEffectInstance;
using Kestovar::SoundManager;
using Kestovar::Vector2;

namespace
{

// The sound groups preloaded for each list, in slot order.
constexpr int kAlgaeGroups[] = {30, 31, 32};
constexpr int kMixGroups[] = {42, 43, 44}; // slots 2-4, by fluid type
constexpr int kSpoutGroups[] = {70, 71, 72, 73, 74};
constexpr int kFanGroups[] = {250, 260};

// Slot of `group` in a list of groups, -1 when it is not one of them.
template <size_t N>
int slotOf(const int (&groups)[N], int group)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (groups[i] == group)
        {
            return int(i);
        }
    }
    return -1;
}

} // namespace

// Members are built in the order the class declares them, so the rules object is made before
// mSpouts, mDucks and the others declared after it. Its constructor may keep the world pointer but
// must not read those members.
World::World(float cellSize, int maxWidthCells)
    : mCellSize(cellSize), mMaxWidthCells(maxWidthCells), mPlopHistory(5), mGameState(new GameState(this))
{
    _initLookupTables();
    mFillVerts.reserve(MATERIAL_FILL_MAX_VERTS);
    mEdgeVerts.reserve(MATERIAL_EDGE_MAX_VERTS);

    // The tweaker gets the addresses of members, with the world as owner. The destructor has to
    // remove the mappings by that same owner, or they would point into freed memory.
    Kestovar::ValueTweaker::mapTweakableValue("OUTLINE_THICKNESS_DIRT", &mOutlineThicknessDirt, this);
    Kestovar::ValueTweaker::mapTweakableValue("OUTLINE_THICKNESS_ROCK", &mOutlineThicknessRock, this);
    Kestovar::ValueTweaker::mapTweakableValue("OUTLINE_THICKNESS_ROCKHILIGHT", &mOutlineThicknessRockHilight, this);
    Kestovar::ValueTweaker::mapTweakableValue("OUTLINE_THICKNESS_ROCKSHADOW", &mOutlineThicknessRockShadow, this);
    Kestovar::ValueTweaker::mapTweakableValue("CELLS_PER_FROZEN_PARTICLE", &mCellsPerFrozenParticle, this);

    // The sound lists keep one slot per group whether or not the group
    // delivers a sound, so that every slot stays where the frame looks for it.
    mLoopSounds.assign(3, SharedPtr<SoundEffectInstance>());
    mLoopSoundPitches.assign(3, 1.0f);
    mLoopSoundTimers.assign(3, 0.0f);
    mReactionSounds.assign(NUM_FLUID_TYPES, SharedPtr<SoundEffectInstance>());
    mReactionSoundTimers.assign(NUM_FLUID_TYPES, 0.0f);
    mSpoutSounds.assign(NUM_FLUID_TYPES, SharedPtr<SoundEffectInstance>());
    mSpoutSoundTimers.assign(NUM_FLUID_TYPES, 0.0f);
    mFanSounds.assign(2, SharedPtr<SoundEffectInstance>());
    mFanSoundTimers.assign(2, -1.0f);
    mFanSoundStates.assign(2, 0);

    // The position in this array is the number that request takes as `which`: 0 other, 1 algae, 2
    // mix, 3 spout, 4 fan. A new order here needs new numbers in the calls below.
    void (World::*const methods[])(void*) = {&World::_gotOtherSE, &World::_gotAlgaeSE, &World::_gotMixSE,
                                             &World::_gotSpoutSE, &World::_gotFanSE};
    for (auto method : methods)
    {
        mSoundCallbacks.push_back(SharedPtr<DetachableCallback<World>>(new DetachableCallback<World>(this, method)));
    }
    // The lists above must have their full size before the first request, since the handlers index
    // them without a size check.
    const auto request = [this](int group, int which) {
        SoundManager::getInstancePtr()->newSoundFromGroup(
            group, Kestovar::static_pointer_cast<Kestovar::Callback>(mSoundCallbacks[size_t(which)]),
            Kestovar::PropertyList());
    };
    request(1, 0);
    request(285, 0);
    for (int group : kAlgaeGroups)
    {
        request(group, 1);
    }
    for (int group : kMixGroups)
    {
        request(group, 2);
    }
    for (int group : kSpoutGroups)
    {
        request(group, 3);
    }
    // Groups that belong to no list go to handler 0; each needs its own case in _gotOtherSE, or
    // its sound is dropped.
    for (int group : {113, 180, 201, 202})
    {
        request(group, 0);
    }
    for (int group : kFanGroups)
    {
        request(group, 4);
    }
    for (int group : {261, 271, 300, 301})
    {
        request(group, 0);
    }

    // For 127 cells U is 1/128 = 0.0078125, and V is the same with its sign turned.
    mTexScaleU = 1.0f / float(mMaxWidthCells + 1);
    mTexScaleV = -mTexScaleU;
}

World::~World()
{
    // Detached first, so that a late answer does not reach a world that is being destroyed.
    for (auto& callback : mSoundCallbacks)
    {
        callback->detach();
    }
    if (mChompCallback)
    {
        mChompCallback->detach();
    }
    _deleteTerrainBuffers();
    _deleteObjects();
    Kestovar::ValueTweaker::removeMappingsForOwner(this);
}

// Builds one walk record for each of the 16 edge masks from the shared strip rules, then the
// outline looks. The turn sense is the same for every mask.
void World::_initLookupTables()
{
    for (int mask = 0; mask < 16; ++mask)
    {
        const GameKit::StripRule& row = GameKit::kStripRules[mask];
        EdgeWalkInfo& info = mEdgeWalkTable[mask];
        info.mNextDirection[0] = row.next[0];
        info.mNextDirection[1] = row.next[1];
        info.mTurnSense[0] = 0;
        info.mTurnSense[1] = 1;
        info.mCornerOffsetB = Vector2(row.cornerB[0], row.cornerB[1]);
        info.mCornerOffsetA = Vector2(row.cornerA[0], row.cornerA[1]);
        info.mRunEdges[0] = row.run[0];
        info.mRunEdges[1] = row.run[1];
    }
    const int runLimits[8] = {0, 5, 1, 1, 1, 5, 1, 2};
    std::copy(std::begin(runLimits), std::end(runLimits), mSmoothingRunLimits);

    // These entries are the storage behind the named thickness references that the constructor
    // hands to the tweaker, so running this again would overwrite tweaked values.
    mOutlineThickness[0] = 0.0f;
    mOutlineThickness[1] = 0.9f;
    mOutlineThickness[2] = 0.9f;
    mOutlineThickness[3] = 0.0f;
    mOutlineThickness[4] = 0.0f;
    // The mode is read once here; a later change shows in the outline colours only after another
    // call.
    const bool grey = GameSettings::greyscaleMode;
    mOutlineColors[0] = Color(0, 0, 0, 0);
    mOutlineColors[1] = grey ? Color(189, 189, 189, 255) : Color(240, 177, 121, 255);
    for (int m = 2; m <= 4; ++m)
    {
        mOutlineColors[m] = grey ? Color(56, 56, 56, 255) : Color(47, 47, 130, 255);
    }
}

void World::_deleteObjects()
{
    // Takes the last object afresh each round and holds no iterator, so changes to mObjects during
    // the clean-up do not upset the loop. The pointer leaves the list before the object is
    // deleted.
    while (!mObjects.empty())
    {
        InteractiveObject* object = mObjects.back();
        mObjects.pop_back();
        // No list of the world may keep it: the next level's update would
        // read it after it is gone.
        _forgetObject(object);
        // Nodes do not unlink themselves when destroyed. A parent deleted
        // later would walk a child list holding this object, and a child
        // deleted later its dangling parent: unlink both ways first.
        if (Kestovar::PCSNode* parent = object->getParent())
        {
            parent->removeChild(object);
        }
        // Each removal must bring up the next first child; the loop ends when none is left.
        while (Kestovar::PCSNode* child = object->getFirstChild())
        {
            object->removeChild(child);
        }
        delete object;
    }
    // Objects marked for removal are among those just deleted, so these pointers must go too.
    mObjectsToRemove.clear();
}

Vector2 World::_halfStep() const
{
    return Vector2(mGrid->mHalfCellWidth, -mGrid->mHalfCellHeight);
}

// The parameter is cast unchecked: it must be the sound manager's loaded record. Groups without a
// case are ignored.
void World::_gotOtherSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const SharedPtr<SoundEffectInstance>& sound = loaded->mInstance;
    switch (loaded->mGroup)
    {
        case 1: mDigLoopSound = sound; break;
        case 113: mSwitchSound = sound; break;
        case 180: mSteamHissSound = sound; break;
        // Both members share one instance, so stopping or changing the sound through one is heard
        // through the other.
        case 201:
            mBalloonLiquidSound = sound;
            mBalloonLoopSound = sound;
            break;
        case 202: mBalloonSteamSound = sound; break;
        case 261: mSpoutLoopSound = sound; break;
        case 271: mYSwitchLoopSound = sound; break;
        case 285: mRockScrapeSound = sound; break;
        case 300: mPlopBurstSound = sound; break;
        case 301: mPlopLoopSound = sound; break;
        default: break;
    }
}

void World::_gotAlgaeSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    // The slot follows from the group: 31 goes to slot 1 even when it arrives first. An unlisted
    // group gives -1 and is ignored.
    const int slot = slotOf(kAlgaeGroups, loaded->mGroup);
    if (slot >= 0)
    {
        mLoopSounds[size_t(slot)] = loaded->mInstance;
    }
}

void World::_gotMixSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const int slot = slotOf(kMixGroups, loaded->mGroup);
    if (slot >= 0)
    {
        // Reaction sounds are indexed by fluid type and the mix groups start at type 2: group 43
        // is slot 1 and lands at index 3. Indices 0 and 1 are not filled here.
        mReactionSounds[size_t(slot + 2)] = loaded->mInstance;
    }
}

void World::_gotSpoutSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const int slot = slotOf(kSpoutGroups, loaded->mGroup);
    if (slot >= 0)
    {
        // Here the slot is the fluid type itself, so group 72 lands at index 2.
        mSpoutSounds[size_t(slot)] = loaded->mInstance;
    }
}

void World::_gotFanSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const int slot = slotOf(kFanGroups, loaded->mGroup);
    if (slot >= 0)
    {
        // Slot 0 is the fan and slot 1 the drain, so group 260 fills the drain's place.
        mFanSounds[size_t(slot)] = loaded->mInstance;
    }
}

} // namespace Ondrel
