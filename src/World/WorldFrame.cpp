// The world's frame: touches queued by the owner screen and routed to objects
// or to digging, the fixed-step update, the frame's closing work, the tilt,
// stopping sounds, the graphics context and the one-time achievement.

#include "World/World.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Bomb.h"
#include "Interactive/IcyHot.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Progress/GameSettings.h"
#include "World/GameState.h"

#include "GameKit/RibbonStep.h"
#include "GameKit/TouchOwnership.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;

// --- Touches -----------------------------------------------------------------

void World::handleTouchDown(int touchId, const Vector2& position)
{
    mTouchQueue.push_back(TouchEvent{Kestovar::TOUCH_DOWN, touchId, position, position});
}

// Queues the move without acting on it; routing waits for preUpdate. The previous point is kept
// because a digging finger clears the whole capsule between the two points, while down and up
// events store the same point twice.
void World::handleTouchMoved(int touchId, const Vector2& position, const Vector2& previousPosition)
{
    mTouchQueue.push_back(TouchEvent{Kestovar::TOUCH_MOVED, touchId, position, previousPosition});
}

void World::handleTouchUp(int touchId, const Vector2& position)
{
    mTouchQueue.push_back(TouchEvent{Kestovar::TOUCH_UP, touchId, position, position});
}

// Hands the world's objects to GameKit::findTouchOwner, with Rules answering its questions about
// each one. preUpdate treats a result of 0 as no owner and lets the finger dig; otherwise it uses
// the object passed back through the reference.
int World::_getTouchOwnerForPos(const Vector2& position, InteractiveObject*& object)
{
    // How the main game's objects take touches: a collectible only once fully
    // uncovered, others by their "Interactive" flag, and a low-priority object
    // not while dirt lies under the finger.
    struct Rules
    {
        World& world;
        bool takesTouch(InteractiveObject* o, const Vector2& p) const
        {
            // A collectible is judged by its exposure alone, so it can be found here while its
            // mInteractive is false. preUpdate tests that flag again before passing the touch on.
            if (o->mType == IOT_COLLECTIBLE ? o->getExposed() != 2 : !o->mInteractive)
            {
                return false;
            }
            // A low-priority object gives way to digging: while dirt remains within TOUCH_RADIUS
            // of the finger it is no candidate, and if nothing else claims the spot the touch cuts
            // the dirt.
            return !(o->isLowTouchPriority() && world._isMaterialInCircle(p, TOUCH_RADIUS, MT_DIRT));
        }
        bool interactive(InteractiveObject* o) const { return o->mInteractive; }
        const Kestovar::AABB& bounds(InteractiveObject* o) const { return o->mBounds; }
        bool contains(InteractiveObject* o, const Vector2& p) const { return o->contains(p); }
        float distance(InteractiveObject* o, const Vector2& p) const
        {
            // Starts the answer about 1414 units away (1000 on both axes), so an object that
            // leaves the point unchanged measures as far out of reach rather than as touching the
            // finger.
            Vector2 point = p + Vector2(1000.0f, 1000.0f);
            Vector2 normal = Vector2::UnitY;
            o->getClosestPoint(p, point, normal);
            return (point - p).length();
        }
        float slop(InteractiveObject* o) const { return o->getTouchRadiusSlop(); }
    };
    return GameKit::findTouchOwner(mObjects, position, INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS, Rules{*this}, object);
}

// Clears the capsule from a to b, then does the stroke bookkeeping only if dirt was among the
// cleared materials. A touch down passes the same point twice, which makes the capsule a circle.
void World::_digForTouch(int touchId, const Vector2& a, const Vector2& b, int downsAndMoves)
{
    const std::vector<MaterialType>& cleared = _clearMaterialInCapsule(a, b);
    if (std::find(cleared.begin(), cleared.end(), MT_DIRT) == cleared.end())
    {
        return;
    }
    if (mDigTouchId == -1)
    {
        // The first finger to cut dirt becomes the digging finger and stays so until its own touch
        // up sets the id back to -1.
        mDigTouchId = touchId;
    }
    else if (touchId != mDigTouchId && downsAndMoves >= 2)
    {
        // Needs a second finger cutting dirt while the first still holds mDigTouchId, and two
        // downs or moves in this frame's queue. If fingers 1 and 2 both moved this frame the count
        // is 2 and finger 2's cut reports; if only finger 2 moved, the count is 1 and nothing is
        // reported.
        Kestovar::AchievementManager::getInstancePtr()->reportAchievement("ACH_EFFICIENT_CUT", 100.0f, true);
    }
    mStrokeDug = true;
}

void World::preUpdate(float)
{
    if (mFluids)
    {
        mFluids->updatePerFrame();
    }
    if (mVisBlockDirty)
    {
        std::fill(mVisBlockDirty->mData.begin(), mVisBlockDirty->mData.end(), 0);
    }

    // Fixes the number of events before the loops, so a handler that queues more touches cannot
    // lengthen this pass.
    const size_t count = mTouchQueue.size();
    // Counted ahead of the routing, so a dig by the first event already sees the total for the
    // whole frame and not a running count.
    int downsAndMoves = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (mTouchQueue[i].mKind == Kestovar::TOUCH_DOWN || mTouchQueue[i].mKind == Kestovar::TOUCH_MOVED)
        {
            ++downsAndMoves;
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        // A copy: an object's handler may queue further touches.
        const TouchEvent event = mTouchQueue[i];
        const int id = event.mTouchId;
        switch (event.mKind)
        {
            case Kestovar::TOUCH_DOWN: {
                // A down for an id that still owns an object means its up never arrived. The old
                // object gets a touch up first, at the new position, so that it is not left
                // pressed when the entry is overwritten below.
                auto previous = mTouchOwners.find(id);
                if (previous != mTouchOwners.end() && previous->second.mOwnerKind == TouchOwner::OWNER_OBJECT &&
                    previous->second.mObject != nullptr)
                {
                    previous->second.mObject->handleTouchUp(event.mPosition);
                }
                InteractiveObject* object = nullptr;
                TouchOwner owner;
                if (_getTouchOwnerForPos(event.mPosition, object) != 0)
                {
                    // A fully exposed collectible that is not interactive ends here: it gets no
                    // touch down, and because an owner was found the finger does not dig on this
                    // event either.
                    if (object->mInteractive)
                    {
                        object->handleTouchDown(event.mPosition);
                        owner.mOwnerKind = TouchOwner::OWNER_OBJECT;
                        owner.mObject = object;
                    }
                }
                else
                {
                    _digForTouch(id, event.mPosition, event.mPosition, downsAndMoves);
                }
                mTouchOwners[id] = owner;
                break;
            }
            case Kestovar::TOUCH_MOVED: {
                auto found = mTouchOwners.find(id);
                if (found == mTouchOwners.end())
                {
                    break;
                }
                if (found->second.mOwnerKind == TouchOwner::OWNER_OBJECT)
                {
                    InteractiveObject* owner = found->second.mObject;
                    // _forgetObject resets the entries of a deleted object, so the pointer has to
                    // be checked before use.
                    if (owner == nullptr)
                    {
                        break;
                    }
                    owner->handleTouchMoved(event.mPosition, event.mPreviousPosition);
                    // Looks up what lies under the finger after the owner has handled its move,
                    // since that handler may have moved things. Only the object is used; it stays
                    // null when nothing is found.
                    InteractiveObject* answer = nullptr;
                    _getTouchOwnerForPos(event.mPosition, answer);
                    // The finger stays with its owner while it is still over it, or when the owner
                    // answers handleLostTouch with true to keep a finger that has slid off.
                    if (answer == owner || owner->handleLostTouch())
                    {
                        break;
                    }
                    // The owner may have been forgotten meanwhile; look again.
                    found = mTouchOwners.find(id);
                    if (found == mTouchOwners.end())
                    {
                        break;
                    }
                    // A finger that slides from one object onto another interactive one changes
                    // hands. The new owner gets no touch down, only the moves and the up that
                    // follow.
                    if (answer != nullptr && answer->mInteractive)
                    {
                        found->second.mObject = answer;
                    }
                    else
                    {
                        found->second = TouchOwner();
                    }
                }
                else if (found->second.mOwnerKind == TouchOwner::OWNER_DIG)
                {
                    // Clearing from the previous point to the new one keeps the cut continuous
                    // when a fast finger jumps far between events.
                    _digForTouch(id, event.mPreviousPosition, event.mPosition, downsAndMoves);
                }
                break;
            }
            case Kestovar::TOUCH_UP: {
                // Done before the owner lookup, so the digging finger is released even if its id
                // has no entry.
                if (id == mDigTouchId)
                {
                    mDigTouchId = -1;
                }
                auto found = mTouchOwners.find(id);
                if (found == mTouchOwners.end())
                {
                    break;
                }
                if (found->second.mOwnerKind == TouchOwner::OWNER_OBJECT && found->second.mObject != nullptr)
                {
                    found->second.mObject->handleTouchUp(event.mPosition);
                }
                // Erased by id and not through the iterator, which stays correct even if the
                // object's touch up handler changed the map.
                mTouchOwners.erase(id);
                if (mDigLoopSound && mDigLoopSound->getState() == Kestovar::SoundEffectInstance::Playing)
                {
                    mDigLoopSound->pause();
                }
                // A stroke counts once, when a finger lifts, however many pieces of dirt it cut.
                // The flag is shared by the fingers: if two dig together, the first to lift counts
                // the stroke and the second counts another only if dirt was cut in between.
                if (mStrokeDug)
                {
                    mDigStrokes += 1;
                    mStrokeDug = false;
                }
                break;
            }
            default: break;
        }
    }
    // Also drops whatever the handlers queued during the loop, so those events do not reach the
    // next frame.
    mTouchQueue.clear();
}

// --- The fixed step ------------------------------------------------------------

void World::update(float step)
{
    // Without fluids the whole step is skipped, including objects, timers and sounds.
    if (!mFluids)
    {
        return;
    }
    if (mMysteryLevel)
    {
        mMusicTimer += step;
        if (mMusicTimer > 7.5f)
        {
            Kestovar::SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
        }
    }
    mElapsedTime += step;

    // The fluids advance in slices of exactly PhysicsUpdateRate, whatever the length of the step,
    // and the remainder is carried over. With steps of 1.5 slices, the first runs one slice and
    // keeps 0.5, the next runs two and keeps none.
    mFluidStepAccumulator += step;
    while (mFluidStepAccumulator >= PhysicsUpdateRate)
    {
        mFluidStepAccumulator -= PhysicsUpdateRate;
        mFluids->update(PhysicsUpdateRate);
        _catchFastParticles();
        // Conversions are applied only after the fluid update has returned, and cleared within the
        // same slice so that none is applied twice.
        for (FluidCollisionCallbackParameters& conversion : mPendingConversions)
        {
            _fluidCollisionCallback_AtoB(&conversion);
        }
        mPendingConversions.clear();
    }

    // Pushing particles out of a collision can stretch their constraints, and restoring
    // constraints can push them back in. Alternating the two twice brings both closer to being
    // met. This runs once per step, not once per fluid slice.
    for (int pass = 0; pass < 2; ++pass)
    {
        mFluids->applyParticleConstraints();
        _resolveParticleCollisions();
    }
    _resolveObjectCollisions();
    _freezeFluids();

    _updateObjects(step);
    _updateEffectSets(step);

    mWaterExitTimer += step;
    // From 3 seconds on, each step holds both exit counts at zero until something sets the timer
    // back.
    if (mWaterExitTimer >= 3.0f)
    {
        mWaterExitsLeft = 0;
        mWaterExitsRight = 0;
    }

    _updateDecorations(step);
    _runEmitters(step);
    _updateSounds(step);
    mGameState->update(step);

    // Last: the screen changes end this world.
    if (mMysteryRevealPending)
    {
        // Cleared before the call because the world may be gone when it returns; no member may be
        // touched after it.
        mMysteryRevealPending = false;
        _leaveForMysteryVariant();
    }
}

// Updates the objects and deletes the finished ones afterwards. The walk goes by index and reads
// the size afresh, so an object appended by another's update is reached in the same pass. Nothing
// may shrink mObjects meanwhile, which is why deleteObject only notes its object while
// mUpdatingObjects is set.
void World::_updateObjects(float step)
{
    mObjectsToRemove.clear();
    mUpdatingObjects = true;
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* object = mObjects[i];
        object->update(step);
        if (object->mRemoveMe)
        {
            // An object that calls deleteObject on itself during its update is listed twice: once
            // there and once here, because mRemoveMe is then set.
            mObjectsToRemove.push_back(object);
        }
    }
    // Lowered before the deletions, so that a deleteObject call made during one of them destroys
    // directly and does not append to the list being walked below.
    mUpdatingObjects = false;
    // Last remembered first; an object remembered twice is gone the second
    // time.
    for (auto it = mObjectsToRemove.rbegin(); it != mObjectsToRemove.rend(); ++it)
    {
        _destroyObject(*it);
    }
    mObjectsToRemove.clear();
}

// Clears the world's references to the object but leaves it in mObjects. In the deferred path it
// runs twice for one object, from deleteObject and again from _destroyObject; the second time the
// lists hold nothing more to drop.
void World::_forgetObject(InteractiveObject* object)
{
    for (auto& entry : mTouchOwners)
    {
        if (entry.second.mObject == object)
        {
            // The entry is reset, not erased, so iterators into the map that preUpdate holds
            // across a handler call stay valid.
            entry.second = TouchOwner();
        }
    }
    // Generic because the lists hold different element types; each pointer is converted to
    // InteractiveObject before the addresses are compared.
    const auto drop = [object](auto& list) {
        list.erase(
            std::remove_if(list.begin(), list.end(), [object](InteractiveObject* listed) { return listed == object; }),
            list.end());
    };
    drop(mBombs);
    drop(mIcyHots);
    drop(mSwitches);
    drop(mSpouts);
    drop(mDucks);
    drop(mContaminatedDucks);
    drop(mSpecialDucks);
    // Erasing returns the following entry, so the loop advances in its body and not in its header.
    for (auto it = mSwitchAnims.begin(); it != mSwitchAnims.end();)
    {
        it = static_cast<InteractiveObject*>(it->first) == object ? mSwitchAnims.erase(it) : std::next(it);
    }
    if (mVexleyFood != nullptr && static_cast<InteractiveObject*>(mVexleyFood) == object)
    {
        mVexleyFood = nullptr;
    }
    _forgetObjectLinks(object);
}

// Deletes an object once: one that is no longer in mObjects is ignored, which makes a repeated
// request harmless. It is unlinked from the scene tree, forgotten by the world and taken off the
// list before the delete, so nothing in those places points to freed memory.
void World::_destroyObject(InteractiveObject* object)
{
    auto it = std::find(mObjects.begin(), mObjects.end(), object);
    if (it == mObjects.end())
    {
        return;
    }
    if (Kestovar::PCSNode* parent = object->getParent())
    {
        parent->removeChild(object);
    }
    // Children are detached, not deleted here. The first child is fetched again each round because
    // the removal changes the list.
    while (Kestovar::PCSNode* child = object->getFirstChild())
    {
        object->removeChild(child);
    }
    _forgetObject(object);
    mObjects.erase(it);
    // Read before the delete, since the object cannot be asked afterwards.
    const bool pending = object->isLoadPending();
    delete object;
    if (pending)
    {
        // Its load will not answer any more: the level stops waiting for it.
        mPendingObjectLoads -= 1;
        _levelDoneLoadingCheck();
    }
}

// Null and unknown pointers are ignored, and the list is searched by address before anything is
// read from the object. Outside the object pass the object is gone on return; during the pass it
// stays in mObjects until the end, so it may still be updated once if its turn has not come.
void World::deleteObject(InteractiveObject* object)
{
    if (object == nullptr || std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end())
    {
        return;
    }
    if (mUpdatingObjects)
    {
        // The object pass is walking the list: nothing refers to the object
        // any more, and the pass deletes it when it ends.
        _forgetObject(object);
        object->mRemoveMe = true;
        mObjectsToRemove.push_back(object);
        return;
    }
    _destroyObject(object);
}

// Steps the effect sets. Gravity is added as a force after a set's update, so it takes effect from
// the next one.
void World::_updateEffectSets(float step)
{
    const auto fall = [](Kestovar::ParticleSet& set, float gravity) {
        // mHighestIndex is the last slot in use, hence the inclusive bound; slots below it may be
        // dead and are skipped.
        for (int i = 0; i <= set.mHighestIndex; ++i)
        {
            Kestovar::Particle& p = set.mParticles[size_t(i)];
            if (p.alive && p.useGravity)
            {
                p.force.y += gravity;
            }
        }
    };
    if (mEffectParticles)
    {
        // The time scale slows this set alone: at 2 it advances half a step and gets a gravity of
        // -5 instead of -10. The scale must not be zero.
        mEffectParticles->updateParticles(step / mEffectTimeScale);
        fall(*mEffectParticles, -10.0f / mEffectTimeScale);
    }
    for (Kestovar::ParticleSet* set : {mSplashParticles.get(), mForegroundParticles.get()})
    {
        if (set != nullptr)
        {
            set->updateParticles(step);
            fall(*set, -10.0f);
        }
    }
    if (mRefractionParticles)
    {
        mRefractionParticles->updateParticles(step);
    }
}

void World::_updateDecorations(float step)
{
    for (auto& entry : mAlgaeDots)
    {
        AlgaeDot& dot = entry.second;
        // mAnimTime has two uses. Up to 0.5 it counts seconds while the dot pops in, and after
        // that it is the phase of the rocking.
        if (dot.mAnimTime < 0.5f)
        {
            dot.mAnimTime += step;
            if (mPopCurve)
            {
                // Doubling the time maps the half second onto a curve input of 0 to 1; at 0.25
                // seconds the curve is read at 0.5.
                dot.mSize = dot.mBaseSize * mPopCurve->evaluate(2.0f * dot.mAnimTime);
            }
        }
        else
        {
            // Advances by the dot's own speed per step, not by seconds, so the rocking rate
            // depends on how often this is called.
            dot.mAnimTime += dot.mAnimSpeed;
            if (mRockingCurve)
            {
                dot.mAngle = dot.mBaseAngle + 0.75f * std::sin(dot.mAnimTime);
            }
        }
    }

    const int colours = int(mEmberColors.size());
    for (auto& entry : mCoalDots)
    {
        CoalDot& dot = entry.second;
        _emitEmber(dot);
        GameKit::stepCoalGlow(dot, step);
        // A blend needs two colours, and the division below needs a count other than one. With
        // fewer, the dot still emits and its glow still steps, but its colour stays as it was.
        if (colours < 2)
        {
            continue;
        }
        // Divides a phase range of 2.5 evenly among the colour pairs. With 6 colours each pair
        // spans 0.5, so phase 1.2 gives k = 2, a rest of 0.2 and t = 0.4: 40 percent of the way
        // from colour 2 to colour 3.
        const float length = 2.5f / float(colours - 1);
        // The cap keeps k + 1 inside the list at the very end: with 6 colours phase 2.5 would give
        // 5 and is held at 4, where t comes out near 1 and shows the last colour.
        const int k = std::min(int(dot.mGlowPhase / length), colours - 2);
        float rest = dot.mGlowPhase;
        while (rest > length)
        {
            rest -= length;
        }
        const float t = rest > 0.0f ? std::clamp(rest / length, 0.0f, 1.0f) : 0.0f;
        const Kestovar::Color& from = mEmberColors[size_t(k)];
        const Kestovar::Color& to = mEmberColors[size_t(k + 1)];
        const auto channel = [t](int a, int b) { return a + int(t * float(b - a)); };
        dot.mGlowColor =
            Kestovar::Color(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a));
    }
}

// --- After the steps -----------------------------------------------------------

void World::postUpdate(float dt)
{
    if (mCharacter != nullptr)
    {
        mCharacter->update(dt);
    }
    _updateRibbons(dt);
    mLastFrameTime = dt;
    createPolygonsForGrid();
}

void World::_updateRibbons(float dt)
{
    // The rising ribbons curl at the end of their life, the falling ones wave
    // to the end; both step every slot in use while one ribbon lives.
    Kestovar::Random& random = Kestovar::Random::global();
    if (mWindRibbonsUp)
    {
        GameKit::stepRibbons(*mWindRibbonsUp, dt, GameKit::RibbonSteps{true, true}, random);
    }
    if (mWindRibbonsDown)
    {
        GameKit::stepRibbons(*mWindRibbonsDown, dt, GameKit::RibbonSteps{false, true}, random);
    }
}

// --- Tilt, sounds, context, achievements ----------------------------------------

void World::setAccelerometer(const Vector2& tilt)
{
    // The fluids get the tilt with its length intact; the objects below get only its direction.
    if (mFluids)
    {
        mFluids->mGravityDirection = tilt;
    }
    // Only bonus levels that are not mystery levels turn their objects with the device.
    if (!mBonusLevel || mMysteryLevel)
    {
        return;
    }
    // The quarter turn makes straight down the zero angle: a tilt of (0, -1) gives about 0 and (1,
    // 0) gives about 1.57.
    const float angle = float(std::atan2(tilt.y, tilt.x)) + 1.5707963705062866f;
    const float length = tilt.length();
    // A tilt of almost no length is passed on as it is, which avoids dividing by zero.
    const Vector2 direction = length > 1e-8f ? tilt * (1.0f / length) : tilt;
    for (InteractiveObject* object : mObjects)
    {
        if (object->mType == IOT_STAR_SEED)
        {
            object->followTilt(angle);
        }
    }
    for (InteractiveObject* object : mObjects)
    {
        object->mGravityDirection = direction;
    }
}

void World::stopSounds()
{
    const auto stop = [](const Kestovar::SharedPtr<Kestovar::SoundEffectInstance>& sound) {
        if (sound)
        {
            sound->stop();
        }
    };
    stop(mDigLoopSound);
    stop(mRockScrapeSound);
    for (size_t i = 0; i < mLoopSounds.size(); ++i)
    {
        stop(mLoopSounds[i]);
        // Reset even when the slot holds no sound, unlike the reaction timers below. The timer
        // list must be at least as long as the sound list.
        mLoopSoundTimers[i] = 0.0f;
    }
    for (size_t i = 0; i < mReactionSounds.size(); ++i)
    {
        if (mReactionSounds[i])
        {
            mReactionSounds[i]->stop();
            mReactionSoundTimers[i] = 0.0f;
        }
    }
    for (size_t i = 0; i < mSpoutSounds.size(); ++i)
    {
        stop(mSpoutSounds[i]);
        mSpoutSoundTimers[i] = 0.0f;
    }
    for (const auto& sound : mFanSounds)
    {
        stop(sound);
    }
    stop(mSteamHissSound);
    stop(mSpoutLoopSound);
    stop(mBalloonLoopSound);
    stop(mYSwitchLoopSound);
    stop(mSwitchSound);
    for (InteractiveObject* object : mObjects)
    {
        object->stopSounds();
    }
    stop(mGameState->mFlowSound);
}

void World::recreateGraphicsContext()
{
    // The fluids first: they free their old objects before the terrain makes
    // new ones, so no name they free can be one the terrain has just taken.
    if (mFluids)
    {
        mFluids->recreateGraphicsContext();
    }
    // The terrain's old buffers are forgotten before new ones are made; in the other order the new
    // ones would be lost. The polygons come last because they need the new buffers.
    _forgetTerrainBuffers();
    _initializeMaterialVBOs();
    rebuildPolygonsForGrid();
}

void World::checkOneTimeAchievements()
{
    // Requires exactly one finished stroke. preUpdate counts a stroke when the finger lifts, so a
    // cut still in progress is not included. The flag limits the report to once per world.
    if (GameSettings::currentStoryline != 1 && !mConfidenceReported && mDigStrokes == 1 &&
        GameSettings::currentLevelPackIndex == SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX &&
        GameSettings::currentLevelIndex == SINGLECUT_ACHIEVEMENT_LEVEL_INDEX)
    {
        Kestovar::AchievementManager::getInstancePtr()->reportAchievement("ACH_CONFIDENCE", 100.0f, true);
        mConfidenceReported = true;
    }
}

} // namespace Ondrel
