#pragma once

#include "SceneGraph/DrawableNode.h"
#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <string>
#include <vector>

namespace Ondrel
{

class World;

// Type ids of the object kinds, stored in mType.
enum InteractiveObjectType
{
    IOT_PLAIN = 0,
    IOT_SPOUT = 1,
    IOT_STAR_SEED = 2,
    IOT_BOMB = 3,
    IOT_SWITCH = 4,
    IOT_COLLECTIBLE = 5,
    IOT_FLUID_CONVERTER = 6,
    IOT_ICY_HOT = 7,
    IOT_FLOATER = 9,
    IOT_WATER_BALLOON = 10,
    IOT_ALGAE_HIDER = 11,
    IOT_FAN = 12,
    IOT_Y_SWITCH = 13,
    IOT_MYSTERY_CAVE = 14
};

// The base of every object placed in a level. This holds what the world's
// terrain queries use of an object: its type, its world bounds and world
// shapes, and the ray test against them. The kinds, loading, motion, contact
// and drawing build on it.
class InteractiveObject : public Kestovar::DrawableNode
{
public:
    InteractiveObject() = default;
    ~InteractiveObject() override = default;

    void draw(Kestovar::SpriteBatch*) override {}

    // The nearest crossing of the segment from-to with an edge of the world
    // shapes (the vacuum shape and empty shapes left out): true with its
    // distance from `from` and the point, else false with the point `to` and
    // the distance |to - from|.
    bool rayIntersect(const Kestovar::Vector2& from, const Kestovar::Vector2& to, float& distance,
                      Kestovar::Vector2& point) const;

    World* mWorld = nullptr;
    std::string mFileName;
    int mType = IOT_PLAIN;
    // Set by a kind; the world deletes the object after that update.
    bool mRemoveMe = false;
    // Closed polygons in world space, and their bounds.
    std::vector<std::vector<Kestovar::Vector2>> mWorldShapes;
    Kestovar::AABB mBounds;
    // Index of the vacuum polygon in the shape lists, -1 for none.
    int mVacuumShape = -1;
};

} // namespace Ondrel
