#pragma once

#include "Interactive/ObjectWorld.h"
#include "World/ZC.h"

#include "GameKit/DefaultPropertiesParameters.h"
#include "GameKit/DetachableCallback.h"
#include "GameKit/FluidTypes.h"
#include "GameKit/ObjectLoadSequence.h"
#include "GameKit/VacuumCone.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "SceneGraph/Node.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/AABB.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace GameKit
{
struct ObjectDefinition;
} // namespace GameKit

namespace Kestovar
{
class Sprite;
class SpriteBatch;
class Texture;
struct BaseParticle;
} // namespace Kestovar

namespace Zorrit
{

class Fluids;
using GameKit::ParticleDescription;

// Type ids of the object kinds, stored in mType; the world and the rules
// object test them.
enum InteractiveObjectType
{
    IOT_ALGAE_HIDER = 0,
    IOT_PLAIN = 1,
    IOT_BOMB = 2,
    IOT_COLLECTIBLE = 3,
    IOT_DOOR = 4,
    IOT_FAN = 5,
    IOT_FLOATER = 6,
    IOT_FLUID_CONVERTER = 7,
    IOT_GENERATOR = 8,
    IOT_ICY_HOT = 9,
    IOT_PORTAL = 10,
    IOT_SPOUT = 11,
    IOT_STAR_SEED = 12,
    IOT_SWITCH = 13,
    IOT_TEMPERATURE_BALL = 14,
    IOT_TEMPERATURE_RAY = 15,
    IOT_WATER_BALLOON = 16,
    IOT_MIRROR = 17,
    IOT_MIRROR_STOPPER = 18,
    IOT_GRATE = 19,
    IOT_PIPE = 20,
    IOT_PUFFKIN_VACUUM = 21
};

// The base of every object a sibling level places, and itself the plain
// object: a scene node with closed polygons that push fluid out, sprites in
// a background and a foreground list (each drawn in one of three layers),
// motion (gravity, dragging, a rotation or path motor, a pin or a path
// constraint), a timer schedule and an optional vacuum cone.
//
// Life of an object: the world constructs it, sets mWorld and its name,
// installs its callbacks and calls init with the ".hs" file and the level's
// properties. The definition file and its sprites load asynchronously (or
// at once: both orders work); the load callback is invoked exactly once,
// with success or with an error, after which the world updates and draws
// the object. Deleting an object whose load is pending is safe: no answer
// reaches it afterwards.
//
// The behaviour is spread over files by concern:
//   InteractiveObject.cpp            construction, destruction, sounds, sprites
//   InteractiveObjectLoading.cpp     init, the definition file, default properties
//   InteractiveObjectProperties.cpp  setProperties, timers, pumps
//   InteractiveObjectMotion.cpp      update, dragging, motors, constraints
//   InteractiveObjectShapes.cpp      world shapes, geometric queries, particle contact
//   InteractiveObjectVacuum.cpp      the vacuum cone: build, occlusion, force
//   InteractiveObjectDrawing.cpp     the draw passes, the cone's wind, debug lines
//
// Every member is public: the world, the editor and the kinds read and write
// an object's state directly.
class InteractiveObject : public Kestovar::Node, public GameKit::ObjectLoadSequence, public GameKit::VacuumConeState
{
public:
    // --- Nested types ------------------------------------------------------

    // 0 the default (back) layer, 1 "mid", 2 "front"; a sprite is drawn only
    // in its own layer.
    using DrawLayer = int;
    static constexpr int NUM_DRAW_LAYERS = 3;

    struct SpriteInfo
    {
        Kestovar::Sprite* mSprite = nullptr; // owned by the object
        bool mLoaded = false;
        DrawLayer mLayer = 0;
    };

    struct PumpInfo
    {
        Kestovar::Node* mNode = nullptr; // owned by the object
    };

    struct TimerSetting
    {
        bool mOn = false;
        float mDuration = 0.0f; // seconds
    };

    enum MoveEase
    {
        MOVE_EASE_NONE = 0,
        MOVE_EASE_IN = 1,
        MOVE_EASE_OUT = 2,
        MOVE_EASE_BOTH = 3
    };

    enum ConstraintMode
    {
        CONSTRAINT_NONE = 0,
        CONSTRAINT_PATH = 1,
        CONSTRAINT_PIN = 2
    };

    enum SwitchBehavior
    {
        SWITCH_DEFAULT = 0,
        SWITCH_PAUSE = 2,
        SWITCH_REVERSE = 3,
        SWITCH_GRAVITY = 4
    };

    // mVacuumShape while a cone is requested but not built yet.
    static constexpr int VACUUM_REQUESTED = 999;

    // What the load callback receives. mSuccess is false when the definition
    // file could not be used (missing, not XML, another root, a refused
    // path): then nothing of it was applied and _initFinished did not run.
    // mError says what went wrong (also logged).
    struct InitFinishedParameters
    {
        InteractiveObject* mObject = nullptr;
        bool mSuccess = true;
        std::string mError;
    };

    // What a getDefaultProperties callback receives.
    using DefaultPropertiesParameters = GameKit::DefaultPropertiesParameters;

    // What the vacuum state callback (mFanCallback) receives when "VacuumOn"
    // switches the cone on, and the particle callback every step the cone is
    // on (mOn unused there).
    struct VacuumCallbackParameters
    {
        InteractiveObject* mObject = nullptr;
        int mValue = 1;
        bool mOn = true;
    };

    // --- Construction and loading --------------------------------------------

    explicit InteractiveObject(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                               const Kestovar::Vector2& scale = Kestovar::Vector2::One, bool active = true,
                               bool interactive = false);
    ~InteractiveObject() override;
    InteractiveObject(const InteractiveObject&) = delete;
    InteractiveObject& operator=(const InteractiveObject&) = delete;

    // Loads the definition file (a content path under "/Zorrit/Objects/"),
    // its sprites and properties: the file's defaults first, then
    // `levelProperties` over them. `initFinished` (may be null) is invoked
    // exactly once (InitFinishedParameters), possibly before init returns.
    void init(const std::string& fileName, const Kestovar::PropertyList& levelProperties,
              Kestovar::SharedPtr<Kestovar::Callback> initFinished);

    // Level editor: reads the default properties of a definition file and
    // hands them to `callback` (DefaultPropertiesParameters). Every request
    // is answered once, also when several ask for one file at the same time.
    static void getDefaultProperties(const std::string& fileName, Kestovar::SharedPtr<Kestovar::Callback> callback);

    // Gives the object a sprite (owned from then on) at a position relative
    // to it, an angle in radians and a size in world units, in the
    // foreground or the background list and a draw layer; the sprite becomes
    // the node's first child.
    void addSprite(Kestovar::Sprite* sprite, const Kestovar::Vector2& position, float angle,
                   const Kestovar::Vector2& scale, bool foreground, DrawLayer layer);
    void removeAllSprites();
    // Rebuilds the world shapes after the local shapes were edited.
    void updateShapes();
    bool getMotorPath(std::vector<Kestovar::Vector2>& path, bool& closed) const;

    static MoveEase strToMoveEase(const std::string& text);
    // The words of a property's text, split at white space.
    static std::vector<std::string> splitWords(const std::string& text);

    // --- Virtual interface ------------------------------------------------------

    virtual void setProperties(const Kestovar::PropertyList& properties);
    virtual void update(float dt);
    virtual void drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width);
    virtual void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width);
    // A fluid particle inside world polygon `shape`; a kind that takes the
    // particle sets `consume` and the world removes it.
    virtual void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume);
    virtual void objectHasCollided(int, InteractiveObject*) {}
    virtual void handleTouchDown(const Kestovar::Vector2& position);
    virtual void handleTouchMoved(const Kestovar::Vector2& position, const Kestovar::Vector2& previous);
    virtual void handleTouchUp(const Kestovar::Vector2& position);
    virtual bool handleLostTouch() { return true; }
    virtual float getTouchRadiusSlop() { return ZC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS; }
    // How far a collectible is uncovered: 0 buried, 1 partly, 2 fully. Only
    // a fully uncovered collectible takes touches.
    virtual int getRevealState() const { return 2; }
    virtual bool shouldOccludeVacuums() { return true; }
    virtual void notifyObjectDestroyed(InteractiveObject*) {}
    // Called once, after the whole file was read and before the level's
    // properties are applied; the document lives only during the call.
    virtual void _initFromXML(xmlDocPtr, xmlNodePtr) {}
    // Called once the object is fully loaded, before the load callback (not
    // after a failed load).
    virtual void _initFinished() {}
    virtual void _spriteHasLoaded(Kestovar::Sprite*) {}
    virtual void _updateGlobalShape(bool force);

    // --- Motion (InteractiveObjectMotion.cpp) ------------------------------------

    // One motor-on or motor-off request (counted: several switches may drive
    // one object); also switches the vacuum.
    void setMotorOn(bool on);
    void stopSounds();
    void addTimeQueueEntry(bool on, float duration);
    void _inferMotorPosition();
    void _applyCommand(int index, bool wait);
    void _goNextMotorCommand();
    void _updateMotor(float dt);
    void _applyConstraints();
    int _pathSegmentCount() const;

    // --- Shapes and contact (InteractiveObjectShapes.cpp) -------------------------

    static void _transformVertices(const std::vector<Kestovar::Vector2>& local, const Kestovar::Vector2& position,
                                   float angle, const Kestovar::Vector2& scale, std::vector<Kestovar::Vector2>& out);
    bool contains(const Kestovar::Vector2& point, int& shape) const;
    bool shapeContains(const Kestovar::Vector2& point, int shape) const;
    static float getClosestPointOnEdge(const Kestovar::Vector2& point, const std::vector<Kestovar::Vector2>& shape,
                                       int edge, Kestovar::Vector2& closest, Kestovar::Vector2& normal, float& t);
    float getClosestPointOnShape(const Kestovar::Vector2& point, int shape, Kestovar::Vector2& closest,
                                 Kestovar::Vector2& normal, int& edge, float& t) const;
    float getClosestPointOnShape(const Kestovar::Vector2& point, int shape, Kestovar::Vector2& closest,
                                 Kestovar::Vector2& normal) const;
    float getClosestPoint(const Kestovar::Vector2& point, Kestovar::Vector2& closest, Kestovar::Vector2& normal) const;
    Kestovar::Vector2 getShapePointNormal(int shape, int point) const;
    bool rayIntersect(const Kestovar::Vector2& from, const Kestovar::Vector2& to, float& distance,
                      Kestovar::Vector2& hit, Kestovar::Vector2& normal, bool skipVacuum) const;
    Kestovar::Vector2 getSpriteWorldSizeAt(int index) const;
    void _handleCollision(Fluids* fluids, const ParticleDescription& particle, int shape);
    bool hasVacuum() const { return mVacuumShape >= 0 && mVacuumShape != VACUUM_REQUESTED; }

    // --- Vacuum (InteractiveObjectVacuum.cpp) --------------------------------------

    void _buildVaccuum();
    void _updateVacuum();
    void applyVacuumForce(Kestovar::BaseParticle& particle);
    void vacuumRaycastFilterCallback(void* params);
    // The next cone's first occlusion countdown (0-4, then 0 again).
    static int sVacuumSlotCounter;

    // --- Drawing (InteractiveObjectDrawing.cpp) ------------------------------------

    void drawVacuum(Kestovar::SpriteBatch* batch);
    void debugDrawShapes(Kestovar::SpriteBatch* batch, const Kestovar::Color& colour, float width);
    void debugDrawShape(int shape, Kestovar::SpriteBatch* batch, const Kestovar::Color& colour, float width);
    void debugDrawConstraints(Kestovar::SpriteBatch* batch, float width);
    void debugDrawAABB(Kestovar::SpriteBatch* batch, const Kestovar::Color& colour, float thickness);

    // --- Loading internals -------------------------------------------------------------

    void _initFileLoaded(void* params);
    void _spriteLoaded(void* params);
    void _gotSE(void* params);
    void _applyDefinition(const GameKit::ObjectDefinition& definition);

    // --- Data (defaults of the constructor) ---------------------------------------------

    std::string mFileName;
    std::string mParentName;
    ObjectWorld* mWorld = nullptr;
    Kestovar::PropertyList mProperties;
    int mType = IOT_PLAIN;
    bool mMarkedForRemoval = false;
    std::vector<std::vector<Kestovar::Vector2>> mShapes;
    std::vector<std::vector<Kestovar::Vector2>> mGlobalShapes;
    bool mInteractive;
    bool mActive;
    bool mDraggable = false;
    Kestovar::Vector2 mDragOffset;
    Kestovar::Vector2 mDragTarget;
    bool mDragging = false;
    bool mDragMoved = false;
    Kestovar::Vector2 mVelocity;
    float mAngularVelocity = 0.0f;
    Kestovar::Vector2 mLastWorldPosition;
    float mLastAngle = 0.0f;
    float mGravityScale = 0.0f;
    Kestovar::Vector2 mGravityDirection{0.0f, -1.0f};
    Kestovar::AABB mAABB;
    float mVelDamping = 0.99f;
    float mOmegaDamping = 0.99f;
    std::vector<SpriteInfo> mBackgroundSprites;
    std::vector<SpriteInfo> mForegroundSprites;
    bool mIgnoreInEditorObjectSelect = false;
    int mConstraintMode = CONSTRAINT_NONE;
    int mMotorOnCount = 0;
    bool mMotorRunning = false;
    bool mMotorPingPong = false;
    int mMotorIndex = -1;
    std::vector<float> mMotorMoveSpeeds;
    std::vector<float> mMotorWaitTimes;
    std::vector<float> mMotorTurnSpeeds;
    std::vector<float> mMotorWaitTurns;
    bool mMotorWaiting = false;
    float mMotorProgress = 0.0f;
    float mMotorRate = 1.0f;
    Kestovar::Vector2 mMotorFrom;
    Kestovar::Vector2 mMotorTo;
    float mMotorFromAngle = 0.0f;
    float mMotorToAngle = 0.0f;
    int mMotorDirection = 1;
    int mGearIndex = -1;
    std::vector<Kestovar::Vector2> mPath;
    bool mPathClosed = false;
    bool mPulse = true;
    Kestovar::Vector2 mPinPosition;
    Kestovar::Vector2 mPinOffset;
    float mPinRestAngle = 0.0f;
    float mPinAngle = 0.0f;
    float mPinMinAngle = -1.5707964f;
    float mPinMaxAngle = 1.5707964f;
    float mMaxDragVelocity = ZC::INTERACTIVE_OBJECT_MAX_DRAG_VEL;
    std::vector<PumpInfo> mPumps;
    std::vector<PumpInfo> mBackgroundPumps;
    float mElapsedTime = 0.0f;
    std::vector<TimerSetting> mTimers;
    int mTimerIndex = 0;
    float mTimerClock = 0.0f;
    Kestovar::SharedPtr<Kestovar::Callback> mInitFinishedCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mFanCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mFanParticleCallback;
    float mRotationSpeed = 0.0f;
    float mRotationFactor = 1.0f;
    float mRestAngle = 0.0f;
    float mMaxRelativeAngle = 0.0f;
    int mSwitchBehavior = SWITCH_DEFAULT;
    bool mClearMaterialGrid = false;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mMotorSound;
    bool mMute = false;
    bool mFluidsCollide = true;
    bool mPopsBalloons = false;
    std::set<int> mTouchSprites;

    // Requests that may be answered after the object is gone.
    Kestovar::SharedPtr<GameKit::DetachableCallback<InteractiveObject>> mFileReadCallback;
    Kestovar::SharedPtr<GameKit::DetachableCallback<InteractiveObject>> mSpriteLoadedCallback;
    Kestovar::SharedPtr<GameKit::DetachableCallback<InteractiveObject>> mSoundCallback;

    // The world transform the world shapes were last built with.
    Kestovar::Vector2 mShapePosition;
    float mShapeAngle = 0.0f;
    Kestovar::Vector2 mShapeScale;
    bool mShapesBuilt = false;

    // Every caller waiting for the default properties of a file, by path.
    static std::map<std::string, std::vector<Kestovar::SharedPtr<Kestovar::Callback>>> mPropertiesCallbacks;
};

} // namespace Zorrit
