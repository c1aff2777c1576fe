#pragma once

#include "Fluids/FluidTypes.h"
#include "World/DetachableCallback.h"

#include "GameKit/DefaultPropertiesParameters.h"
#include "GameKit/ObjectLoadSequence.h"
#include "GameKit/VacuumCone.h"
#include "World/GameConstants.h"
#include "World/Grid.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "SceneGraph/DrawableNode.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/AABB.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

namespace Kestovar
{
class Sprite;
class SpriteBatch;
class Texture;
struct BaseParticle;
} // namespace Kestovar

namespace GameKit
{
struct ObjectDefinition;
} // namespace GameKit

namespace Ondrel
{

class Fluids;
class World;
using GameKit::ObjectDefinition;

// Type ids of the object kinds, stored in mType.
enum InteractiveObjectType
{
    IOT_PLAIN = 0, // also the dirty wall
    IOT_SPOUT = 1,
    IOT_STAR_SEED = 2,
    IOT_BOMB = 3,
    IOT_SWITCH = 4,
    IOT_COLLECTIBLE = 5,
    IOT_FLUID_CONVERTER = 6,
    IOT_ICY_HOT = 7,
    // 8 is not used.
    IOT_FLOATER = 9,
    IOT_WATER_BALLOON = 10,
    IOT_ALGAE_HIDER = 11,
    IOT_FAN = 12,
    IOT_Y_SWITCH = 13,
    IOT_MYSTERY_CAVE = 14
};

// Why a water balloon reports: pops (0-2, 6-8), fills and detaching (3-5).
enum WaterBalloonCollisionReason
{
    WBCR_TAPPED = 0,
    WBCR_STRETCHED = 1,
    WBCR_LAVA = 2,
    WBCR_FILLED = 3,
    WBCR_FILLED_ON_SPOUT = 4,
    WBCR_DETACHED = 5,
    WBCR_KILL_RADIUS = 6,
    WBCR_TERRAIN = 7,
    WBCR_OBJECT = 8
};

// The base of every object placed in a level, and itself a usable object: a
// scene node with closed polygons that push fluid out, sprites in a
// background and a main list, motion (gravity, dragging, a rotation or path
// motor, a pin or a path constraint) and an optional vacuum cone that pulls
// or blows particles.
//
// Life of an object: the world constructs it, assigns a kind's state-change
// callback, sets mWorld and calls init with the ".hs" file and the level's
// properties for it. The file and the sprites load asynchronously (or at
// once: both orders work); the init-finished callback is invoked exactly
// once, with success or with an error, after which the world updates and
// draws the object. Deleting an object whose load is pending is safe: no
// answer reaches it afterwards (the owner gives back the pending count it
// holds for it, see World::_discardObject).
//
// Virtual operations a kind may override, in the order of the table of
// slots (0-8 are Node's and DrawableNode's: destructor, setLocalPosition,
// setLocalScale, setLocalAngle, the three offsets, setLayer):
//    9 draw(batch)                      -> draw(batch, false, 0.2)
//   10 setProperties(list)              applies property keys (kinds call the base first)
//   11 isLowTouchPriority()             false
//   12 update(dt)                       motion, motor, constraints, shapes, vacuum
//   13 drawBackground(batch, dbg, w)    background sprites and the wind zone
//   14 draw(batch, dbg, w)              main sprites
//   15 drawForeground(batch, dbg, w)    nothing
//   16 particleHasCollided(...)         consume = false, push the particle out
//   17 handleTouchDown(p)               drag start
//   18 handleTouchMoved(p, previous)    drag
//   19 handleTouchUp(p)                 drag end
//   20 handleLostTouch()                true: the object keeps a touch that leaves it
//   21 getTouchRadiusSlop()             INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS (4.5)
//   22 _initFromXML(doc, root)          nothing; kinds read their own elements
//   23 _initFinished()                  nothing; kinds finish their set-up
//   24 _spriteHasLoaded(sprite)         nothing
//   25 _updateGlobalShape(force)        world shapes and bounds
// Kinds add their own virtuals after these.
//
// The behaviour is spread over files by concern:
//   InteractiveObject.cpp            construction, destruction, sounds, conversions
//   InteractiveObjectLoading.cpp     init, the definition file, sprites, default properties
//   InteractiveObjectProperties.cpp  setProperties
//   InteractiveObjectMotion.cpp      update, dragging, motors, constraints
//   InteractiveObjectShapes.cpp      world shapes, geometric queries, particle contact
//   InteractiveObjectVacuum.cpp      the vacuum cone: build, occlusion, force
//   InteractiveObjectDrawing.cpp     the three draw passes, wind zone, debug bars
//
// Every member is public: the world, the editors and the kinds read and
// write an object's state directly. A kind that overrides one of the two
// draw overloads brings the other in with `using InteractiveObject::draw;`.
class InteractiveObject : public Kestovar::DrawableNode,
                          public GameKit::ObjectLoadSequence,
                          public GameKit::VacuumConeState
{
public:
    // --- Nested types ------------------------------------------------------

    struct SpriteInfo
    {
        Kestovar::Sprite* mSprite = nullptr; // owned by the object
        bool mLoaded = false;
        std::string mStartAnimation;
    };

    // One entry of the vacuum's on/off schedule.
    struct TimerSetting
    {
        bool mOn = false;
        float mDuration = 0.0f; // seconds
    };

    enum MoveEase
    {
        MOVE_EASE_NONE = 0, // linear
        MOVE_EASE_IN = 1,
        MOVE_EASE_OUT = 2,
        MOVE_EASE_BOTH = 3
    };

    // Which level variant the object belongs to.
    enum PlatinumType
    {
        PLATINUM_NORMAL = 1,
        PLATINUM_PLATINUM = 2,
        PLATINUM_BOTH = 3
    };

    enum ConstraintType
    {
        CONSTRAINT_NONE = 0,
        CONSTRAINT_PATH = 1,
        CONSTRAINT_PIN = 2
    };

    // How a motor answers the switches that drive it (setMotorOn).
    enum SwitchBehavior
    {
        SWITCH_PLAIN = 0,   // switches turn the motor on and off
        SWITCH_PAUSE = 2,   // the motor runs until a switch is on
        SWITCH_REVERSE = 3, // a switch reverses the rotation
        SWITCH_GRAVITY = 4  // the rotation swings between the base angle and a limit
    };

    // mVacuumShape while a vacuum is requested but not built yet.
    static constexpr int VACUUM_REQUESTED = 999;

    // What the init-finished callback receives. mSuccess is false when the
    // definition file could not be used (missing, not XML, another root, no
    // "Sprites", a refused path): then nothing of it was applied and
    // _initFinished did not run. mError says what went wrong (also logged).
    struct InitFinishedParameters
    {
        InteractiveObject* mObject = nullptr;
        bool mSuccess = true;
        std::string mError;
    };

    // What a getDefaultProperties callback receives.
    using DefaultPropertiesParameters = GameKit::DefaultPropertiesParameters;

    // --- Construction and loading (InteractiveObject.cpp, InteractiveObjectLoading.cpp)

    // Places the object, records where it starts and asks for the looping
    // motor sound (group 110). Kinds pass their own `active` and
    // `interactive`.
    explicit InteractiveObject(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                               const Kestovar::Vector2& scale = Kestovar::Vector2::One, bool active = true,
                               bool interactive = false);
    ~InteractiveObject() override;
    InteractiveObject(const InteractiveObject&) = delete;
    InteractiveObject& operator=(const InteractiveObject&) = delete;

    // Loads the definition file (a content path under "/Objects/"), its
    // sprites and properties: the file's defaults first, then
    // `levelProperties` over them. `initFinished` (may be null) is invoked
    // exactly once, possibly before init returns. Call once per object.
    void init(const std::string& fileName, const Kestovar::PropertyList& levelProperties,
              Kestovar::SharedPtr<Kestovar::Callback> initFinished);

    // Level editor: reads the default properties of a definition file and
    // hands them to `callback` (DefaultPropertiesParameters), once per call.
    // A later request for the same file replaces the callback.
    static void getDefaultProperties(const std::string& fileName, Kestovar::SharedPtr<Kestovar::Callback> callback);

    // Gives the object a sprite (which it owns from then on) at a position
    // relative to it, an angle in radians and a size in world units, in the
    // main list or the background list; the sprite becomes the node's first
    // child.
    void addSprite(Kestovar::Sprite* sprite, const Kestovar::Vector2& position, float angle,
                   const Kestovar::Vector2& size, bool main, const std::string& startAnimation);

    static MoveEase strToMoveEase(const std::string& text);
    static PlatinumType strToPlatinumType(const std::string& text);
    static std::string platinumTypeToStr(int type);

    // --- Node ----------------------------------------------------------------

    void setLocalPosition(const Kestovar::Vector2& position) override;
    void setLocalScale(const Kestovar::Vector2& scale) override;
    void setLocalAngle(const float& angle) override;

    // --- Virtual interface (slots 9-25) ---------------------------------------

    void draw(Kestovar::SpriteBatch* batch) override;
    virtual void setProperties(const Kestovar::PropertyList& properties);
    virtual bool isLowTouchPriority() { return false; }
    virtual void update(float dt);
    virtual void drawBackground(Kestovar::SpriteBatch* batch, bool debug, float width);
    virtual void draw(Kestovar::SpriteBatch* batch, bool debug, float width);
    virtual void drawForeground(Kestovar::SpriteBatch*, bool, float) {}
    // A fluid particle inside world polygon `shape`; a kind that takes the
    // particle sets `consume` and the world removes it.
    virtual void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume);
    virtual void handleTouchDown(const Kestovar::Vector2& position);
    virtual void handleTouchMoved(const Kestovar::Vector2& position, const Kestovar::Vector2& previous);
    virtual void handleTouchUp(const Kestovar::Vector2& position);
    virtual bool handleLostTouch() { return true; }
    virtual float getTouchRadiusSlop() { return OndrelConstants::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS; }
    // Called once, after the whole file was read and before the level's
    // properties are applied; the document lives only during the call.
    virtual void _initFromXML(xmlDocPtr, xmlNodePtr) {}
    // Called once, when shapes, vacuum and sprites are ready, just before
    // the init-finished callback (not after a failed load).
    virtual void _initFinished() {}
    // Called once per sprite that has loaded.
    virtual void _spriteHasLoaded(Kestovar::Sprite*) {}
    // Brings the world shapes and bounds up to date when the object moved
    // (or always, with `force`).
    virtual void _updateGlobalShape(bool force);

    // --- What the world asks of some kinds (by mType); nothing by default -----

    // A goal item that an explosion reaches dies.
    virtual void killMe() {}
    // A goal item follows the tilt in bonus levels (angle in radians).
    virtual void followTilt(float) {}
    // A bomb is set off (at once when `immediate`).
    virtual void setToExplode(bool) {}
    // A water balloon pops (WaterBalloonCollisionReason).
    virtual void doPop(int) {}
    // A momentary switch that a floating body presses at that point.
    virtual void triggerMomentary(const Kestovar::Vector2&) {}
    // A teleporting goal item gliding to its next stop (floaters collide
    // with it only then).
    virtual bool isGlidingToWaypoint() const { return false; }
    // A collectible learns how far it is uncovered: 0 buried, 1 partly, 2
    // fully; only a fully uncovered one takes touches.
    virtual void setExposed(int) {}
    virtual int getExposed() const { return 0; }
    // An algae hider takes an algae cell while it has room (false: full).
    virtual bool addAlgae(const GridCell&) { return false; }
    virtual int getAlgaeCount() const { return 0; }
    // A spout appends the particles it takes at its end.
    virtual void pickFinalParticles(std::vector<ParticleDescription>&) {}
    // A fluid converter's conversion in force (fluid and dryness), and every
    // fluid it can give; other objects give water.
    virtual void getCurrentConversion(int& fluidType, float& dryness) const
    {
        fluidType = OndrelConstants::FT_WATER;
        dryness = 0.0f;
    }
    virtual void getConversionFluids(std::vector<int>& fluids) const { fluids.assign(1, OndrelConstants::FT_WATER); }
    // The fluid a converter gives now.
    virtual int getConverterOutputFluid() const
    {
        int fluid = OndrelConstants::FT_WATER;
        float dryness = 0.0f;
        getCurrentConversion(fluid, dryness);
        return fluid;
    }
    // A water balloon takes particles from the spout it hangs on and tells
    // which fluids it holds.
    virtual void addFluidParticles(int, float, int) {}
    virtual bool containsFluidType(int) const { return false; }

    // --- Motion (InteractiveObjectMotion.cpp) ---------------------------------

    // A switch turns the motor on or off (counted: several switches may
    // drive one object); also switches the vacuum.
    void setMotorOn(bool on);
    // Pauses the motor sound (another screen covers the play screen).
    void stopSounds();
    void _applyConstraints();
    void _inferMotorPosition();
    void _updateMotor(float dt);
    void _goNextMotorCommand();
    void _applyCommand(int index, bool waiting);

    // --- Shapes and contact (InteractiveObjectShapes.cpp) ---------------------

    static void _transformVertices(const std::vector<Kestovar::Vector2>& local, const Kestovar::Vector2& position,
                                   float angle, const Kestovar::Vector2& scale, std::vector<Kestovar::Vector2>& out);
    // Rebuilds the world shapes after the local shapes were edited.
    void updateShapes();
    // The first world polygon holding the point (vacuum included); -1 and
    // false for none.
    bool contains(const Kestovar::Vector2& point, int& shape) const;
    bool contains(const Kestovar::Vector2& point) const
    {
        int shape = -1;
        return contains(point, shape);
    }
    // Winding-number test of one world polygon; false for an empty one.
    bool shapeContains(const Kestovar::Vector2& point, int shape) const;
    static float getClosestPointOnEdge(const Kestovar::Vector2& point, const std::vector<Kestovar::Vector2>& polygon,
                                       int edge, Kestovar::Vector2& closest, Kestovar::Vector2& normal, float& t);
    float getClosestPointOnEdge(const Kestovar::Vector2& point, int shape, int edge, Kestovar::Vector2& closest,
                                Kestovar::Vector2& normal, float& t) const;
    // Distance to the nearest edge of one world polygon, with its closest
    // point and left normal (and edge index and parameter); 1000 and zero
    // outputs for an empty polygon.
    float getClosestPointOnShape(const Kestovar::Vector2& point, int shape, Kestovar::Vector2& closest,
                                 Kestovar::Vector2& normal) const;
    float getClosestPointOnShape(const Kestovar::Vector2& point, int shape, Kestovar::Vector2& closest,
                                 Kestovar::Vector2& normal, int& edge) const;
    float getClosestPointOnShape(const Kestovar::Vector2& point, int shape, Kestovar::Vector2& closest,
                                 Kestovar::Vector2& normal, int& edge, float& t) const;
    // The same over every world polygon; 1000 without any.
    float getClosestPoint(const Kestovar::Vector2& point, Kestovar::Vector2& closest, Kestovar::Vector2& normal) const;
    // The nearest crossing of the segment from-to with an edge of the world
    // shapes (the vacuum shape and empty shapes left out): true with its
    // distance from `from` and the point, else false with the point `to` and
    // the distance |to - from|.
    bool rayIntersect(const Kestovar::Vector2& from, const Kestovar::Vector2& to, float& distance,
                      Kestovar::Vector2& point) const;
    // Whether a local point of either object, placed at its world position,
    // lies inside the other.
    bool intersects(const InteractiveObject* other) const;
    // The vertex normal of a world polygon's point.
    Kestovar::Vector2 getShapePointNormal(int shape, int point) const;
    // Pushes a particle inside a shape back to its surface with a weak
    // bounce (or applies the vacuum, for the vacuum polygon).
    void _handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape);

    // --- Vacuum (InteractiveObjectVacuum.cpp) ----------------------------------

    void _buildVaccuum();
    void _updateVacuum();
    // Pulls (or blows) a particle relative to the vacuum's centre line.
    void applyVacuumForce(Kestovar::BaseParticle& particle);
    // The world ray cast's object filter (World::RaycastFilterParameters).
    void vacuumRaycastFilterCallback(void* params);
    // The next vacuum's first occlusion countdown (0-4, then 0 again).
    static int sNextVacuumPhase;

    // --- Drawing (InteractiveObjectDrawing.cpp) --------------------------------

    void debugDrawShapes(Kestovar::SpriteBatch* batch, const Kestovar::Color& colour, float width);
    void debugDrawShape(int shape, Kestovar::SpriteBatch* batch, const Kestovar::Color& colour, float width);
    void debugDrawConstraints(Kestovar::SpriteBatch* batch, float width);
    void debugDrawAABB(Kestovar::SpriteBatch* batch, const Kestovar::Color& colour, float width);
    // World size of a sprite: background sprites first, then main sprites;
    // zero for an index beyond them.
    Kestovar::Vector2 getSpriteWorldSizeAt(int index) const;
    virtual void _updateSpriteTransforms() {}

    // --- Loading internals ------------------------------------------------------

    void _initFileLoaded(void* params);
    void _spriteLoaded(void* params);
    void _gotSE(void* params);
    // Applies the definition read from the file (shapes, sprites, defaults).
    void _applyDefinition(const ObjectDefinition& definition);
    // Number of segments of the path: n - 1 open, n closed, 0 without points.
    int _pathSegmentCount() const;
    const Kestovar::Vector2& _pathPoint(int index) const;

    // --- Data --------------------------------------------------------------------

    // Identity, ownership and loading.
    std::string mFileName;
    std::string mParentName;
    World* mWorld = nullptr;
    Kestovar::PropertyList mProperties; // every key applied by setProperties, merged
    int mType = IOT_PLAIN;
    bool mRemoveMe = false;
    bool mActive;
    bool mInteractive;
    // Loading: mPendingLoads and mLoadState (GameKit::ObjectLoadSequence).
    Kestovar::SharedPtr<Kestovar::Callback> mInitFinishedCallback;
    // Requests that may be answered after the object is gone.
    Kestovar::SharedPtr<DetachableCallback<InteractiveObject>> mFileReadCallback;
    Kestovar::SharedPtr<DetachableCallback<InteractiveObject>> mSpriteLoadedCallback;
    Kestovar::SharedPtr<DetachableCallback<InteractiveObject>> mSoundCallback;
    static std::map<std::string, Kestovar::SharedPtr<Kestovar::Callback>> mPropertiesCallbacks;

    // Shapes and bounds: closed polygons in object space and in world space
    // (equal counts, same order; the vacuum polygon, when built, is last).
    std::vector<std::vector<Kestovar::Vector2>> mLocalShapes;
    std::vector<std::vector<Kestovar::Vector2>> mWorldShapes;
    bool mTransformDirty = true;
    Kestovar::AABB mBounds;
    // The world transform the world shapes were last built with.
    Kestovar::Vector2 mShapePosition;
    float mShapeAngle = 0.0f;
    Kestovar::Vector2 mShapeScale;
    // The vacuum polygon kept its shortened arc while the object moved; it
    // is placed again at the next occlusion pass.
    bool mVacuumShapeStale = false;

    // Sprites, each list in file order.
    std::vector<SpriteInfo> mBackgroundSprites;
    std::vector<SpriteInfo> mSprites;

    // Motion.
    bool mDraggable = false;
    bool mDragging = false;
    bool mDragMoved = false;
    Kestovar::Vector2 mDragOffset;
    Kestovar::Vector2 mDragTarget;
    float mMaxDragVelocity = OndrelConstants::INTERACTIVE_OBJECT_MAX_DRAG_VEL;
    Kestovar::Vector2 mVelocity;
    float mAngularVelocity = 0.0f;
    float mVelocityDamping = 0.99f;
    float mAngularDamping = 0.99f;
    float mGravityScale = 0.0f;
    // Unit direction of gravity for the object; the tilt sets it in bonus
    // levels.
    Kestovar::Vector2 mGravityDirection{0.0f, -1.0f};
    Kestovar::Vector2 mPrevPosition;
    float mPrevAngle = 0.0f;
    Kestovar::Vector2 mImpactPosition;
    int mConstraintType = CONSTRAINT_NONE;

    // Pin (angles in radians).
    Kestovar::Vector2 mPinPosition;
    Kestovar::Vector2 mPinToObject;
    float mPinAngle = 0.0f;
    float mPinAngleOffset = 0.0f;
    float mPinMinAngle = 0.0f;
    float mPinMaxAngle = 0.0f;

    // Path (world space).
    std::vector<Kestovar::Vector2> mPathPoints;
    bool mPathIsClosed = false;

    // Motor. The per-command lists hold one entry per path point plus one;
    // angles and turn rates in radians.
    bool mMotorOn = false;
    bool mMotorPingPong = false;
    int mMotorOnRequests = 0;
    int mMotorCommand = -1;
    bool mMotorWaiting = false;
    float mMotorProgress = 0.0f;
    float mMotorProgressRate = 1.0f;
    int mMotorEase = MOVE_EASE_NONE;
    Kestovar::Vector2 mMotorFrom;
    Kestovar::Vector2 mMotorTo;
    float mMotorAngleFrom = 0.0f;
    float mMotorAngleTo = 0.0f;
    int mMotorDirection = 1;
    std::vector<float> mMotorMoveSpeeds;
    std::vector<int> mMotorEases;
    std::vector<float> mMotorWaitTimes;
    std::vector<float> mMotorTurnSpeeds;
    std::vector<float> mMotorWaitTurns;
    int mGearIndex = -1;

    // Rotation motor.
    float mRotationSpeed = 0.0f; // radians per second
    float mRotationDirection = 1.0f;
    float mBaseAngle = 0.0f;
    float mMaxRelativeAngle = 0.0f;
    int mSwitchBehavior = SWITCH_PLAIN;

    // The looping motor sound (group 110), null until delivered.
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSound;
    bool mMute = false;

    // Vacuum: the cone's shared state is GameKit::VacuumConeState (mVacuumShape
    // is VACUUM_REQUESTED until built); this game also sets the cone's least
    // arc steps and which materials its rays pass through.
    int mVacuumNumRaycasts = 10;
    float mLifeTime = 0.0f;
    std::vector<OndrelConstants::MaterialType> mVacuumPassThrough{OndrelConstants::MT_ALGAE};

    // The vacuum's on/off schedule.
    std::vector<TimerSetting> mTimers;
    int mTimerIndex = 0;
    float mTimerElapsed = 0.0f;

    // Flags other parts read.
    bool mPulse = true;
    bool mClearMaterialGrid = false;
    bool mFluidsCollide = true;
    bool mPopsBalloons = false;
    bool mIgnoreInEditorSelect = false;
    int mPlatinumType = PLATINUM_BOTH;
};

} // namespace Ondrel
