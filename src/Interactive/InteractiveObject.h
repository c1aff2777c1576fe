#pragma once

#include "FluidTypes.h"
#include "GameConstants.h"
#include "Grid.h"

#include "SceneGraph/DrawableNode.h"
#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <string>
#include <vector>

namespace Ondrel
{

class Fluids;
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

// Why a water balloon pops (the fill and detach reasons, 3-5, report the
// balloon's other states).
enum WaterBalloonCollisionReason
{
    WBCR_TAPPED = 0,
    WBCR_STRETCHED = 1,
    WBCR_LAVA = 2,
    WBCR_KILL_RADIUS = 6,
    WBCR_TERRAIN = 7,
    WBCR_OBJECT = 8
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

    // Winding-number test of one world polygon; false for an empty one.
    bool shapeContains(const Kestovar::Vector2& point, int shape) const;
    // The first world polygon holding the point (its index in `shape`, -1
    // for none).
    bool contains(const Kestovar::Vector2& point, int& shape) const;
    bool contains(const Kestovar::Vector2& point) const
    {
        int shape = -1;
        return contains(point, shape);
    }
    // The nearest point on any world polygon's edges and the edge's left
    // normal; returns its distance, 1000 (outputs zero) without polygons.
    float getClosestPoint(const Kestovar::Vector2& point, Kestovar::Vector2& closest, Kestovar::Vector2& normal) const;

    // --- What the world's frame asks of every object --------------------------

    // Called once per world step.
    virtual void update(float) {}
    // A touch on soil near a low-priority object digs instead.
    virtual bool isLowTouchPriority() { return false; }
    // A fluid particle inside world polygon `shape`; setting `consume` makes
    // the world remove the particle.
    virtual void particleHasCollided(Fluids*, const ParticleDescription&, int, bool& consume) { consume = false; }
    // Touches the object owns.
    virtual void handleTouchDown(const Kestovar::Vector2&) {}
    virtual void handleTouchMoved(const Kestovar::Vector2&, const Kestovar::Vector2&) {}
    virtual void handleTouchUp(const Kestovar::Vector2&) {}
    // A touch of the object's moved off it: true keeps the touch.
    virtual bool handleLostTouch() { return true; }
    // How far from its edges the object still takes a touch.
    virtual float getTouchRadiusSlop() { return OndrelConstants::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS; }
    virtual void stopSounds() {}
    // The world size of sprite `index`; zero where there is none.
    virtual Kestovar::Vector2 getSpriteWorldSize(int) const { return Kestovar::Vector2::Zero; }

    // --- What the world asks of some kinds (by mType); nothing by default -----

    // A goal item that an explosion reaches dies.
    virtual void killMe() {}
    // A goal item follows the tilt in bonus levels (angle in radians).
    virtual void followTilt(float) {}
    // A bomb is set off (at once when `immediate`).
    virtual void setToExplode(bool) {}
    // A water balloon pops (WaterBalloonCollisionReason).
    virtual void doPop(int) {}
    // A collectible learns how far it is uncovered: 0 buried, 1 partly, 2
    // fully; only a fully uncovered one takes touches.
    virtual void setExposed(int) {}
    virtual int getExposed() const { return 0; }
    // An algae hider takes an algae cell while it has room (false: full).
    virtual bool addAlgae(const GridCell&) { return false; }
    virtual int getAlgaeCount() const { return 0; }
    // A spout appends the particles it takes at its end.
    virtual void pickFinalParticles(std::vector<ParticleDescription>&) {}
    // The fluid a converter gives now.
    virtual int getConverterOutputFluid() const { return OndrelConstants::FT_WATER; }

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
    // Touches reach the object (a collectible takes them once uncovered).
    bool mInteractive = false;
    // Fluid particles inside the object are handed to particleHasCollided.
    bool mFluidsCollide = true;
    // A switch's pulse also shows on the object.
    bool mPulse = true;
    // Unit direction of gravity for the object; the tilt sets it in bonus
    // levels.
    Kestovar::Vector2 mGravityDirection{0.0f, -1.0f};
};

} // namespace Ondrel
