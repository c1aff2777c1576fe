#pragma once

// The records the main game's world keeps per cell, per touch and per link,
// and the ones its callbacks hand out. World derives from WorldRecords, so
// they read as World::MaterialInfo, World::CS_EDGE and so on.

#include "World/Grid.h"

#include "GameKit/TerrainDecorations.h"

#include "Screens/TouchKind.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <string>

namespace Ondrel
{

class InteractiveObject;

struct WorldRecords
{
    // One per grid cell.
    struct MaterialInfo
    {
        Kestovar::Vector2 mSegmentStart;
        Kestovar::Vector2 mSegmentEnd;
        // For a solid interior cell, y * columns + x of the nearest edge
        // cell; -1 when none is within reach.
        int mClosestEdgeIndex = 0;
        uint8_t mMaterial = 0;
        uint8_t mContactCount = 0;
        uint8_t mCollisionStatus = 0; // CollisionStatus
        uint8_t mCollisionLayers = 3; // mask of CollisionLayer
        // Edge masks: 1 up (row - 1), 2 right, 4 down, 8 left.
        uint8_t mSmoothEdges = 0;
        uint8_t mOutlineEdges = 0;
        uint8_t mCollisionEdges = 0;
    };

    struct TouchEvent
    {
        Kestovar::TouchKind mKind = Kestovar::TOUCH_DOWN;
        int mTouchId = 0;
        Kestovar::Vector2 mPosition;
        Kestovar::Vector2 mPreviousPosition;
    };

    struct TouchOwner
    {
        enum OwnerKind : int
        {
            OWNER_DIG = 0,    // the touch digs
            OWNER_OBJECT = 1, // an object owns it
        };
        OwnerKind mOwnerKind = OWNER_DIG;
        InteractiveObject* mObject = nullptr;
        float mValueA = 0.0f;
        float mValueB = 0.0f;
    };

    enum Direction
    {
        DIR_UP = 1,
        DIR_RIGHT = 2,
        DIR_DOWN = 4,
        DIR_LEFT = 8
    };

    enum EdgeTypeFlag
    {
        ETF_SMOOTHING = 0,
        ETF_OUTLINE = 1,
        ETF_COLLISION = 2
    };

    enum CollisionStatus
    {
        CS_OPEN = 0,
        CS_EDGE = 1,  // edge cell holding a segment
        CS_SOLID = 2, // solid cell without a segment
    };

    // The algae and coal decorations of terrain cells.
    using AlgaeDot = GameKit::AlgaeDot;
    using CoalDot = GameKit::CoalDot;

    struct RaycastResults
    {
        InteractiveObject* mObject = nullptr;
        int mHitMaterial = 0;
        Kestovar::Vector2 mPoint;
        float mDistance = 0.0f;
    };

    // What the ray cast's object filter receives; setting mSkip leaves the
    // object out.
    struct RaycastFilterParameters
    {
        InteractiveObject* mObject = nullptr;
        bool mSkip = false;
    };

    struct RegionInfo
    {
        GridCell mTopLeftCell;
        GridCell mBottomRightCell;
        Kestovar::PropertyList mRegionProperties;
    };

    struct WorldSpoutConnection
    {
        std::string mConnectedName;
        float mProbability = 1.0f;
        int mPort = 0; // YSwitchPort
    };

    struct SwitchAnimInfo
    {
        float mTime = 0.0f;
        int mPulses = 0;
    };

    // What mBombCallback receives: true for a bomb object's explosion, false
    // for contaminated water meeting lava.
    struct BombNotificationParameters
    {
        bool mFromObject = false;
    };

    // What mCollectibleCallback receives when the player finds a collectible
    // or one of the second character's food items.
    struct CollectibleNotificationParameters
    {
        int mID = -1;
        // Found on an earlier play: shown as a ghost, not a new find.
        bool mGhost = false;
        Kestovar::Vector2 mPosition;
        // The item sprite's size in world units.
        Kestovar::Vector2 mSize;
        bool mFood = false;
    };
};

} // namespace Ondrel
