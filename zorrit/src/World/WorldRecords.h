#pragma once

// The records the sibling world keeps per cell, per objects-file entry and
// link, for its pools, and the ones its callbacks hand out. World derives
// from WorldRecords, so they read as World::ObjectEntry, World::KIND_PLAIN
// and so on.

#include "GameKit/Grid.h"
#include "GameKit/TerrainDecorations.h"

#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <set>
#include <string>

namespace Zorrit
{

using GameKit::GridCell;

class InteractiveObject;

struct WorldRecords
{
    // One per grid cell. The field names the shared terrain code reads are
    // the same in both games.
    struct MaterialInfo
    {
        Kestovar::Vector2 mSegmentStart;
        Kestovar::Vector2 mSegmentEnd;
        // y * width + x of the nearest edge cell of an inside cell, -1 when
        // none is near.
        int32_t mClosestEdgeIndex = 0;
        uint8_t mSegmentMaterial = 0;
        uint8_t mMaterial = 0;
        uint8_t mAbsorbCount = 0;
        uint8_t mCollisionStatus = 0; // CollisionStatus
        // Edge masks: 1 up (row - 1), 2 right, 4 down, 8 left.
        uint8_t mSmoothEdges = 0;
        uint8_t mOutlineEdges = 0;
        uint8_t mCollisionEdges = 0;
    };

    enum CollisionStatus
    {
        CS_OPEN = 0,
        CS_EDGE = 1,   // a collision segment passes through the cell
        CS_INSIDE = 2, // solid, no segment
    };

    // The algae and coal decorations of terrain cells.
    using AlgaeDot = GameKit::AlgaeDot;
    using CoalDot = GameKit::CoalDot;

    struct RegionInfo
    {
        GridCell mTopLeft;
        GridCell mBottomRight;
        Kestovar::PropertyList mProperties;
    };

    // The object kinds by their objects-file "Type" (lower-cased).
    enum ObjectKind
    {
        KIND_ALGAE_HIDER = 0,
        KIND_PLAIN = 1,
        KIND_BOMB = 2,
        KIND_COLLECTIBLE = 3,
        KIND_DOOR = 4,
        KIND_FAN = 5,
        KIND_FLOATER = 6,
        KIND_FLUID_CONVERTER = 7,
        KIND_GENERATOR = 8,
        KIND_ICY_HOT = 9,
        KIND_PORTAL = 10,
        KIND_SPOUT = 11,
        KIND_STAR = 12,
        KIND_SWITCH = 13,
        KIND_TEMPERATURE_BALL = 14,
        KIND_TEMPERATURE_RAY = 15,
        KIND_WATER_BALLOON = 16,
        KIND_MIRROR = 17,
        KIND_MIRROR_STOPPER = 18,
        KIND_GRATE = 19,
        KIND_PIPE = 20,
        KIND_PUFFKIN_VACUUM = 21,
    };
    static constexpr int NUM_OBJECT_KINDS = 22;

    // What an "Object" element of the objects file asks for, once read.
    struct ObjectEntry
    {
        std::string mName;
        std::string mType; // lower-cased
        int mKind = KIND_PLAIN;
        Kestovar::Vector2 mPosition;
        float mAngle = 0.0f; // radians
        std::string mFile;
        Kestovar::PropertyList mProperties;
        // The object made for it; null while objects are not made (see
        // createObject) or when the entry was skipped.
        InteractiveObject* mObject = nullptr;
    };

    // A link between two named objects, collected while the file is read and
    // applied after its last element.
    enum LinkKind
    {
        LINK_SPOUT = 0,     // (object, spout, probability)
        LINK_OBJECT = 1,    // (switch, object)
        LINK_CONVERTER = 2, // (object, converter)
        LINK_FAN_DRAIN = 3, // (fan, spout)
        LINK_BALLOON = 4,   // (balloon, spout)
        LINK_GENERATOR = 5, // (spout or door, generator)
        LINK_DOOR = 6,      // (door, generator): a generator naming its door
    };
    struct ObjectLink
    {
        LinkKind mKind = LINK_OBJECT;
        std::string mFrom;
        std::string mTo;
        float mProbability = 1.0f;
        // Both names were found when the links were applied.
        bool mApplied = false;
    };

    // --- Pools (WorldPools.cpp) ---------------------------------------------

    enum TempChange
    {
        TC_HEAT = 0,
        TC_COOL = 1,
        TC_NEUTRALISE = 2,
    };
    enum PoolParticleMovement
    {
        PPM_RANDOM = 0,
        PPM_AWAY = 1,
        PPM_TOWARD = 2,
        PPM_TURN_LEFT = 3,
        PPM_TURN_RIGHT = 4,
        PPM_FOLLOW = 5,
    };
    // Which neighbours may join a pool.
    enum PoolRule
    {
        ConsiderPoolAny = 0,
        ConsiderPoolFreezing = 1,
        ConsiderPoolBoiling = 2,
    };
    using Pool = std::set<unsigned>;

    // What mCollectibleCallback receives when a collectible is collected.
    struct CollectibleCollectedParameters
    {
        std::string mCollectibleID;
        Kestovar::Vector2 mPosition;
        Kestovar::Vector2 mSize;
        Kestovar::Color mColor;
    };

    // The three pulses of a flip switch's connected objects.
    struct SwitchAnim
    {
        float mTimer = 0.0f;
        int mCount = 0;
    };
};

} // namespace Zorrit
