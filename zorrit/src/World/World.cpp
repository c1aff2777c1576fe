/*
 * Builds and tears down the state that a level's world runs on, and supplies its fixed tables. The
 * constructor fills the material tables, makes the sound callbacks, sizes the sound lists and only
 * then requests the sounds, which arrive through the _got methods. Each of those turns a group
 * number into a list slot or a member, so the order of delivery does not matter. The destructor
 * detaches the callbacks before it deletes the objects. The static functions give the terrain
 * rules, the effect pictures by position and the object kind for a type name.
 */
#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "World/GameState.h"

#include "Sound/SoundManager.h"
#include "Utilities/StringHelper.h"
#include "Utilities/ValueTweaker.h"

#include <algorithm>
#include <cctype>

namespace Zorrit
{

using Kestovar::SharedPtr;
using Kestovar::SoundEffectInstance;
using Kestovar::SoundManager;
using namespace ZC;

namespace
{

// The objects-file "Type" of each kind, by kind number; the plain kind has
// none of its own.
constexpr const char* kTypeNames[World::NUM_OBJECT_KINDS] = {"algaehider",
                                                             "",
                                                             "bomb",
                                                             "collectible",
                                                             "door",
                                                             "fan",
                                                             "floater",
                                                             "fluidconverter",
                                                             "generator",
                                                             "icyhot",
                                                             "portal",
                                                             "spout",
                                                             "star",
                                                             "switch",
                                                             "temperatureball",
                                                             "temperatureray",
                                                             "waterballoon",
                                                             "mirror",
                                                             "mirror_stopper",
                                                             "grate",
                                                             "pipe",
                                                             "puffkinvacuum"};

// The position of a group in its array is its slot in the matching sound, timer and count lists:
// group 71 is spout slot 1. Reordering an array moves the slots.
constexpr int kSpoutGroups[] = {70, 71, 72};
constexpr int kFanGroups[] = {250, 260};
constexpr int kRayGroups[] = {320, 321};

// Fills the terrain rules once for terrainPolicy. The edges table is indexed by edge kind first
// and material second, and each entry is a set of materials.
GameKit::TerrainMaterialPolicy makeTerrainPolicy()
{
    using GameKit::allBut;
    using GameKit::materialSet;
    GameKit::TerrainMaterialPolicy policy;
    policy.openSides = materialSet({MT_EMPTY, MT_ALGAE});
    policy.loose = materialSet({MT_EMPTY, MT_ALGAE, MT_COAL});
    policy.cornerRules = materialSet({MT_DIRT, MT_ROCK, MT_ICE});
    policy.lonely = materialSet({MT_ALGAE, MT_COAL});
    policy.rockClass = materialSet({MT_ROCK});
    policy.softMaterial = MT_DIRT;
    const GameKit::MaterialSet open = materialSet({MT_EMPTY, MT_ALGAE});
    auto& edges = policy.edges;
    // Writes one material's three sets. A material without a call below keeps what the policy
    // starts with. Algae gets 0 for smoothing and collision, so only its outline names a material.
    const auto set = [&edges](int material, GameKit::MaterialSet smoothing, GameKit::MaterialSet outline,
                              GameKit::MaterialSet collision) {
        edges[GameKit::EDGE_SMOOTHING][material] = smoothing;
        edges[GameKit::EDGE_OUTLINE][material] = outline;
        edges[GameKit::EDGE_COLLISION][material] = collision;
    };
    const GameKit::MaterialSet dirtEdges = materialSet({MT_EMPTY, MT_ALGAE, MT_COAL});
    set(MT_DIRT, dirtEdges, dirtEdges, open);
    set(MT_ROCK, allBut(MT_ROCK), materialSet({MT_EMPTY, MT_DIRT, MT_ALGAE, MT_COAL}), open);
    const GameKit::MaterialSet iceEdges = materialSet({MT_EMPTY, MT_DIRT, MT_ROCK, MT_ALGAE, MT_COAL});
    set(MT_ICE, iceEdges, iceEdges, open);
    set(MT_COAL, allBut(MT_COAL), allBut(MT_COAL), open);
    set(MT_SOLID, allBut(MT_SOLID), allBut(MT_SOLID), open);
    set(MT_ALGAE, 0, materialSet({MT_EMPTY}), 0);
    // Copied by position, so the order matters and smoothingLengths must have room for all seven.
    const int lengths[] = {0, 5, 1, 1, 1, 1, 2};
    std::copy(std::begin(lengths), std::end(lengths), policy.smoothingLengths);
    return policy;
}

// N is taken from the array, so a group added to it is searched without further change. Group 260
// gives 1 among the fan groups; an unknown group gives -1, which callers must test before
// indexing.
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

// Made on the first call and shared by all worlds, so the reference stays valid after any one
// World is gone.
const GameKit::TerrainMaterialPolicy& World::terrainPolicy()
{
    static const GameKit::TerrainMaterialPolicy policy = makeTerrainPolicy();
    return policy;
}

// A picture is known by its position, counted from 0: the dig pictures take 0 to 12 and the rock
// pictures 13 to 22. A name put in the middle shifts all those after it, so new ones belong at the
// end.
const std::vector<std::string>& World::effectTextureNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        const std::string folder = "/Zorrit/Textures/";
        // Numbers start at 1 and include the last, so a last of 5 adds five names.
        const auto numbered = [&](const std::string& prefix, int last) {
            for (int n = 1; n <= last; ++n)
            {
                list.push_back(folder + prefix + std::to_string(n) + ".png");
            }
        };
        const auto single = [&](const char* name) { list.push_back(folder + name); };
        numbered("part_dig_", 13);
        numbered("part_rock_", 10);
        numbered("part_pipe_", 9);
        single("part_exit.png");
        numbered("part_explode_", 3);
        single("part_smoke_white.png");
        numbered("part_spray_", 10);
        single("part_gnome_dead.png");
        single("part_gnome_dead_circle.png");
        single("part_gnome_dead_spiral.png");
        single("obj_pulse.png");
        single("part_smoke.png");
        single("part_smoke_2.png");
        numbered("part_frost_", 5);
        numbered("part_ice_shard_", 2);
        // These fill positions 60 to 67. The repeats must stay, since dropping one would move the
        // sparkles from 68 and everything behind them.
        for (const char* name :
             {"part_frost_2.png", "part_cold_bubble_2.png", "part_smoke_white.png", "part_hot_bubble_2.png",
              "part_smoke_2.png", "part_cold_bubble_2.png", "part_smoke_2.png", "part_hot_bubble_2.png"})
        {
            single(name);
        }
        numbered("part_sparkle_", 3);
        // Beyond the level's own list: the coal sparks (71, 72), the icy-hot
        // device's puff (73-75), its mist, drip and glint (76-78).
        numbered("part_coal_spark_", 2);
        numbered("part_icyhot_puff_", 3);
        single("part_icyhot_mist.png");
        single("part_icyhot_drip.png");
        single("part_icyhot_glint.png");
        return list;
    }();
    return names;
}

std::string World::portalDoorName(int n)
{
    return "PORTAL_DOOR_" + std::to_string(n);
}

// Upper and lower case are alike: "FluidConverter" becomes "fluidconverter" and gives 7. A type
// that is not in the table becomes the plain kind rather than an error.
int World::objectKindForType(const std::string& type)
{
    std::string lower = type;
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char may hold for non-ASCII letters.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (int kind = 0; kind < NUM_OBJECT_KINDS; ++kind)
    {
        if (kind != KIND_PLAIN && lower == kTypeNames[kind])
        {
            return kind;
        }
    }
    return KIND_PLAIN;
}

// The lists must have their full size before the requests go out, because the callbacks write into
// them by slot.
World::World(float cellSize, int maxGridWidth) : mCellSize(cellSize), mMaxGridWidth(maxGridWidth)
{
    _initLookupTables();

    // The order here gives the numbers passed to request below: 0 for single sounds, 1 for spouts,
    // 2 for fans and 3 for rays.
    void (World::*const methods[])(void*) = {&World::_gotOtherSE, &World::_gotSpoutSE, &World::_gotFanSE,
                                             &World::_gotLaserSE};
    for (auto method : methods)
    {
        mSoundCallbacks.push_back(SharedPtr<DetachableCallback<World>>(new DetachableCallback<World>(this, method)));
    }
    const auto request = [this](int group, int which) {
        SoundManager::getInstancePtr()->newSoundFromGroup(
            group, Kestovar::static_pointer_cast<Kestovar::Callback>(mSoundCallbacks[size_t(which)]),
            Kestovar::PropertyList());
    };
    // Each list keeps one slot per group whether or not the group delivers a
    // sound, so every slot stays where the frame looks for it.
    mSpoutSounds.assign(std::size(kSpoutGroups), SharedPtr<SoundEffectInstance>());
    mSpoutSoundTimers.assign(std::size(kSpoutGroups), 0.0f);
    mFanSounds.assign(std::size(kFanGroups), SharedPtr<SoundEffectInstance>());
    mFanSoundTimers.assign(std::size(kFanGroups), -1.0f);
    mFanCounts.assign(std::size(kFanGroups), 0);
    mRaySounds.assign(std::size(kRayGroups), SharedPtr<SoundEffectInstance>());
    mRayCounts.assign(std::size(kRayGroups), 0);
    // Groups 1, 113 and 261 share callback 0, which tells them apart by group number.
    request(1, 0);
    for (int group : kSpoutGroups)
    {
        request(group, 1);
    }
    request(113, 0);
    for (int group : kFanGroups)
    {
        request(group, 2);
    }
    request(261, 0);
    for (int group : kRayGroups)
    {
        request(group, 3);
    }

    // Scales so that mMaxGridWidth + 1 cells span one texture width. A cell size of 10 and a width
    // of 99 give 1 / (10 * 100) = 0.001 per unit. The minus sign turns the vertical direction
    // round. The cell size must not be 0.
    const float u = 1.0f / (mCellSize * float(mMaxGridWidth + 1));
    mTextureScale = Kestovar::Vector2(u, -u);
    mGameState = std::make_unique<GameState>(this);
}

// Callbacks are held by shared pointers and can outlive the world, so they are detached while it
// still exists; otherwise a sound that loads late could call into a destroyed object.
World::~World()
{
    _cleanupVboVao();
    for (auto& callback : mSoundCallbacks)
    {
        callback->detach();
    }
    for (auto* callback : {&mObjectLoadedCallback, &mTrackLoadedCallback, &mSpoutStateCallback})
    {
        // These may never have been made, hence the test; the sound callbacks above always exist
        // after construction.
        if (*callback)
        {
            (*callback)->detach();
        }
    }
    for (auto* callback : {&mStarSeedStateCallback, &mStarChangeCallback, &mBombStateCallback, &mSwitchStateCallback,
                           &mCollectedCallback})
    {
        if (*callback)
        {
            (*callback)->detach();
        }
    }
    // Kept after the detaching, so that nothing the objects report while being deleted comes back
    // through those callbacks.
    _deleteObjects();
    Kestovar::ValueTweaker::removeMappingsForOwner(this);
}

// The tables are indexed by material number. Only 0, dirt, rock and ice are written, so another
// material that is to use them needs its own entries here.
void World::_initLookupTables()
{
    mDiggableMaterials = {MT_DIRT};
    using Kestovar::Color;
    using Kestovar::Vector2;
    mMaterialColors[0] = Color::White;
    mMaterialColors[MT_DIRT] = Color(140, 140, 140, 255);
    mMaterialColors[MT_ROCK] = Color(200, 200, 200, 255);
    mMaterialColors[MT_ICE] = Color::White;
    mRockMaskOffsets[0] = Vector2::Zero;
    mRockMaskOffsets[MT_DIRT] = Vector2(-7.2f, 6.0f);
    mRockMaskOffsets[MT_ROCK] = Vector2(12.0f, -8.0f);
    mRockMaskOffsets[MT_ICE] = Vector2::Zero;
    mRockMaskAngles[0] = 0.0f;
    mRockMaskAngles[MT_DIRT] = 0.00872665f;
    mRockMaskAngles[MT_ROCK] = -0.015708f;
    mRockMaskAngles[MT_ICE] = 0.0f;
    mOutlineWidths[0] = 0.0f;
    mOutlineWidths[MT_DIRT] = 0.9f;
    mOutlineWidths[MT_ROCK] = 0.85f;
    mOutlineWidths[MT_ICE] = 0.85f;
    // Room for the largest mesh is taken once, so filling up to these limits does not reallocate.
    mFillVerts.reserve(MATERIAL_FILL_MAX_VERTS);
    mEdgeVerts.reserve(MATERIAL_EDGE_MAX_VERTS);
}

// A level without the tag gives an empty string, not an error.
std::string World::getWorldlocationTag() const
{
    const Kestovar::Property* tag = mLevelProperties.getValueForKey("LevelTag");
    return tag != nullptr ? tag->asString() : std::string();
}

// The parameter must be a SoundInstanceLoadedParameters record. Groups not listed are dropped, so
// a new single sound needs a case here as well as a request in the constructor.
void World::_gotOtherSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    switch (loaded->mGroup)
    {
        case 1: mDigSound = loaded->mInstance; break;
        case 113: mSwitchSound = loaded->mInstance; break;
        case 261: mVacuumSound = loaded->mInstance; break;
        default: break;
    }
}

// The slot comes from the group, not from arrival order: if 72 arrives before 70, it still goes to
// slot 2 and slot 0 stays null until its own sound comes.
void World::_gotSpoutSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const int slot = slotOf(kSpoutGroups, loaded->mGroup);
    if (slot >= 0)
    {
        mSpoutSounds[size_t(slot)] = loaded->mInstance;
    }
}

// Group 250 fills slot 0 and 260 slot 1; group 261 goes to _gotOtherSE instead.
void World::_gotFanSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const int slot = slotOf(kFanGroups, loaded->mGroup);
    if (slot >= 0)
    {
        mFanSounds[size_t(slot)] = loaded->mInstance;
    }
}

// Serves the ray groups: 320 fills slot 0 of mRaySounds and 321 slot 1.
void World::_gotLaserSE(void* params)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(params);
    const int slot = slotOf(kRayGroups, loaded->mGroup);
    if (slot >= 0)
    {
        mRaySounds[size_t(slot)] = loaded->mInstance;
    }
}

} // namespace Zorrit
