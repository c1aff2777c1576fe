// The world's frame: touches routed to objects or to digging, the fixed step
// (fluids, collisions, objects and their retirement, decorations, looping
// sounds) and the frame's closing work (sparkles, re-meshing).

#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "World/GameState.h"

#include "GameKit/LoopTimer.h"
#include "GameKit/RibbonStep.h"
#include "GameKit/TouchOwnership.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::SoundEffectInstance;
using Kestovar::Vector2;

namespace
{

// How the sibling's objects take touches.
struct SiblingTouchRules
{
    // A collectible takes touches just when its reveal state is 2, whatever mInteractive says;
    // preUpdate tests mInteractive again before handing it a touch.
    bool takesTouch(const InteractiveObject* o, const Vector2&) const
    {
        if (o->mType == IOT_COLLECTIBLE)
        {
            return o->getRevealState() == 2;
        }
        return o->mInteractive;
    }
    bool interactive(const InteractiveObject* o) const { return o->mInteractive; }
    const Kestovar::AABB& bounds(const InteractiveObject* o) const { return o->mAABB; }
    bool contains(const InteractiveObject* o, const Vector2& p) const
    {
        int shape = -1;
        return o->contains(p, shape);
    }
    float distance(const InteractiveObject* o, const Vector2& p) const
    {
        // Starts over 1400 units away, so if getClosestPoint leaves point unset the object counts
        // as far out of reach.
        Vector2 point = p + Vector2(1000.0f, 1000.0f);
        Vector2 normal = Vector2::UnitY;
        o->getClosestPoint(p, point, normal);
        return (point - p).length();
    }
    float slop(InteractiveObject* o) const { return o->getTouchRadiusSlop(); }
};

} // namespace

// --- Touches -------------------------------------------------------------------

int World::_getTouchOwnerForPos(const Vector2& position, InteractiveObject*& object)
{
    return GameKit::findTouchOwner(mObjects, position, INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS, SiblingTouchRules{},
                                   object);
}

std::vector<int> World::_clearMaterialInCapsule(const Vector2& a, const Vector2& b)
{
    return _clearMaterialInCapsule(a, b, mIsBonusLevel ? TOUCH_RADIUS_BONUS : TOUCH_RADIUS, mDiggableMaterials, false,
                                   true);
}

// Digs, then keeps track of who digs dirt: the first finger to clear dirt takes mDigTouchId and
// holds it until it is lifted. Ice or rock alone changes nothing about the id.
void World::_digForFinger(int finger, const Vector2& a, const Vector2& b, int downsAndMoves)
{
    const std::vector<int> cleared = _clearMaterialInCapsule(a, b);
    if (std::find(cleared.begin(), cleared.end(), int(MT_DIRT)) == cleared.end())
    {
        return;
    }
    if (mDigTouchId == -1)
    {
        mDigTouchId = finger;
    }
    else if (mDigTouchId != finger && downsAndMoves > 1)
    {
        // Another finger clears dirt while the first still holds the id. The count asks for at
        // least two downs or moves in this frame: if finger 3 rests after digging and finger 5
        // moves once, the count is 1 and nothing is reported; if both move, it is 2.
        Kestovar::AchievementManager::getInstancePtr()->reportAchievement("ACH_EFFICIENT_CUT", 100.0f, true);
    }
    mIsDigging = true;
}

void World::setAccelerometer(const Vector2& gravity)
{
    if (mFluids)
    {
        mFluids->mGravityDirection = gravity;
    }
}

void World::preUpdate(float dt)
{
    if (mFluids)
    {
        mFluids->updatePerFrame(dt);
    }
    if (mBlockDirtyFlags)
    {
        std::fill(mBlockDirtyFlags->mData.begin(), mBlockDirtyFlags->mData.end(), 0);
    }

    // Only events queued before this point are handled; count also bounds the erase at the end, so
    // touches queued by a handler wait for the next call.
    const size_t count = mTouchEvents.size();
    int downsAndMoves = 0;
    for (size_t i = 0; i < count; ++i)
    {
        downsAndMoves += mTouchEvents[i].mKind != 2 ? 1 : 0;
    }
    for (size_t i = 0; i < count; ++i)
    {
        // A copy: a handler may queue further touches.
        const TouchEvent event = mTouchEvents[i];
        const int finger = event.mFinger;
        if (event.mKind == 2)
        {
            if (mDigTouchId == finger)
            {
                mDigTouchId = -1;
            }
            auto found = mTouchOwners.find(finger);
            if (found == mTouchOwners.end())
            {
                continue;
            }
            if (found->second.mKind == 1 && found->second.mObject != nullptr)
            {
                found->second.mObject->handleTouchUp(event.mPosition);
            }
            // Erased by key, as the handler above may have changed the map and left found stale.
            mTouchOwners.erase(finger);
            // The loop is shared, so lifting one finger silences it for all; the next stroke of
            // another finger that clears something resumes it.
            GameKit::pauseLoopIfPlaying(mDigSound);
            // mIsDigging is shared as well: a lift counts one cut if any finger has cleared
            // something since the last lift that was counted.
            if (mIsDigging)
            {
                ++mCutCount;
                mIsDigging = false;
            }
        }
        else if (event.mKind == 1)
        {
            auto found = mTouchOwners.find(finger);
            if (found == mTouchOwners.end())
            {
                continue;
            }
            if (found->second.mKind == 1)
            {
                InteractiveObject* owner = found->second.mObject;
                if (owner == nullptr)
                {
                    continue;
                }
                // The owner hears of the move first, even one that leads off it. It then keeps the
                // finger if it is still the object found there, or if handleLostTouch returns
                // true.
                owner->handleTouchMoved(event.mPosition, event.mSecondPosition);
                InteractiveObject* answer = nullptr;
                const int k = _getTouchOwnerForPos(event.mPosition, answer);
                if (answer == owner || owner->handleLostTouch())
                {
                    continue;
                }
                TouchOwner& held = mTouchOwners[finger];
                if (k == 1 && answer->mInteractive)
                {
                    // The new owner gets no handleTouchDown, so it first hears of this finger with
                    // the next move or the lift.
                    held = TouchOwner{1, answer};
                }
                else
                {
                    held = TouchOwner{};
                }
            }
            else
            {
                // The event's second point is the older one, so the stroke runs from there to the
                // current position.
                _digForFinger(finger, event.mSecondPosition, event.mPosition, downsAndMoves);
            }
        }
        else
        {
            auto previous = mTouchOwners.find(finger);
            if (previous != mTouchOwners.end() && previous->second.mKind == 1 && previous->second.mObject != nullptr)
            {
                // A second down without an up in between: the old owner is released first, or it
                // would stay pressed once the entry is overwritten.
                previous->second.mObject->handleTouchUp(event.mPosition);
            }
            InteractiveObject* object = nullptr;
            TouchOwner owner;
            // An object found but not interactive swallows the down: it gets no call, and nothing
            // is dug under it by this event.
            if (_getTouchOwnerForPos(event.mPosition, object) == 1)
            {
                if (object->mInteractive)
                {
                    object->handleTouchDown(event.mPosition);
                    owner = TouchOwner{1, object};
                }
            }
            else
            {
                _digForFinger(finger, event.mPosition, event.mPosition, downsAndMoves);
            }
            mTouchOwners[finger] = owner;
        }
    }
    mTouchEvents.erase(mTouchEvents.begin(), mTouchEvents.begin() + std::ptrdiff_t(count));
}

// --- The fixed step ----------------------------------------------------------------

void World::update(float dt)
{
    if (mFluids)
    {
        mFluids->update(dt);
        _catchFastParticles();
    }
    mElapsedTime += dt;
    if (mFluids)
    {
        // Constraints and collisions can undo each other's work, so they are run twice, with
        // collisions after constraints in both rounds: the particles are then left as the
        // collisions put them, and the objects are resolved against that.
        mFluids->applyParticleConstraints();
        _resolveParticleCollisions();
        mFluids->applyParticleConstraints();
        _resolveParticleCollisions();
        _resolveObjectCollisions();
    }

    // Objects update in order; those that ask to leave go after all have
    // run, the last noted first.
    mRetiring.clear();
    // The size is read anew on each pass and objects are taken by index, so an object's update may
    // append to mObjects; the newcomer is then updated in the same step.
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* object = mObjects[i];
        object->update(dt);
        if (object->mMarkedForRemoval)
        {
            mRetiring.push_back(object);
        }
    }
    // Popped before the call, since _retireObject also strikes the object from mRetiring. Retiring
    // at once during the loop above would shift the indices under it.
    while (!mRetiring.empty())
    {
        InteractiveObject* object = mRetiring.back();
        mRetiring.pop_back();
        _retireObject(object);
    }

    for (Kestovar::ParticleSet* set : {mEffectParticles.get(), mTopEffectParticles.get()})
    {
        if (set == nullptr)
        {
            continue;
        }
        set->updateParticles(dt);
        const int highest = int(set->mHighestIndex);
        for (int i = 0; i <= highest; ++i)
        {
            auto& p = set->mParticles[size_t(i)];
            if (p.alive && p.useGravity)
            {
                // Added after the set was stepped, so the pull acts in the next step. Particles
                // meant to float have useGravity cleared right after they are added.
                p.force.y += -10.0f;
            }
        }
    }
    if (mSparkParticles)
    {
        mSparkParticles->updateParticles(dt);
    }
    mTimeSinceWaterExit += dt;
    _updateDecorations(dt);
    _updateLoopSounds(dt);
    if (mGameState)
    {
        mGameState->update(dt);
    }
}

// Takes the object out of the scene graph and the lists here that name it, tells the others, then
// deletes it. The order matters: the lists must be clean before the notification, and the delete
// comes last because the others are still handed the pointer.
void World::_retireObject(InteractiveObject* object)
{
    if (Kestovar::PCSNode* parent = object->getParent())
    {
        parent->removeChild(object);
    }
    while (Kestovar::PCSNode* child = object->getFirstChild())
    {
        object->removeChild(child);
    }
    for (auto& [finger, owner] : mTouchOwners)
    {
        if (owner.mObject == object)
        {
            // The finger stays known but without an object, so its next move digs instead of
            // reaching a deleted one.
            owner = TouchOwner{};
        }
    }
    mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
    _forgetPuzzleObject(object);
    mIcyHots.erase(std::remove(mIcyHots.begin(), mIcyHots.end(), object), mIcyHots.end());
    // The lists of portals, seeds and goal spouts name objects too (an editor
    // deletes any object).
    const auto same = [object](const InteractiveObject* listed) { return listed == object; };
    mPortals.erase(std::remove_if(mPortals.begin(), mPortals.end(), same), mPortals.end());
    mStarSeeds.erase(std::remove(mStarSeeds.begin(), mStarSeeds.end(), object), mStarSeeds.end());
    mGoalLinkedSpouts.erase(std::remove_if(mGoalLinkedSpouts.begin(), mGoalLinkedSpouts.end(), same),
                            mGoalLinkedSpouts.end());
    if (object == static_cast<InteractiveObject*>(mBonusBalloon))
    {
        mBonusBalloon = nullptr;
    }
    if (object == mBonusVacuum)
    {
        mBonusVacuum = nullptr;
    }
    // An object retired later in this step must not be told about a gone one.
    mRetiring.erase(std::remove(mRetiring.begin(), mRetiring.end(), object), mRetiring.end());
    for (ObjectEntry& entry : mObjectEntries)
    {
        if (entry.mObject == object)
        {
            entry.mObject = nullptr;
        }
    }
    for (InteractiveObject* other : mObjects)
    {
        other->notifyObjectDestroyed(object);
    }
    delete object;
}

void World::_updateDecorations(float dt)
{
    Random& random = Random::global();
    for (auto& [cell, dot] : mAlgaeDots)
    {
        // A new dot grows over its first half second.
        if (dot.mAnimTime < 0.5f)
        {
            dot.mAnimTime += dt;
            if (mAlgaeGrowCurve)
            {
                dot.mSize = dot.mBaseSize * mAlgaeGrowCurve->evaluate(2.0f * dot.mAnimTime);
            }
        }
        // Sway and growth share this clock, which gains mAnimSpeed on top of the dt above. The
        // amount is per step and not scaled by dt, so the pace of the sway relies on the step
        // being fixed.
        dot.mAnimTime += dot.mAnimSpeed;
        // The curve serves just as a switch here; the sway itself is a sine of 0.75 either side of
        // the base angle.
        if (mAlgaeRockCurve)
        {
            dot.mAngle = dot.mBaseAngle + 0.75f * std::sin(dot.mAnimTime);
        }
    }

    for (auto& [cell, dot] : mCoalDots)
    {
        // A coal dot gives off one particle in about 400 steps. The previous position lies 0.025
        // below the dot, so it rises, and with gravity off it is not pulled back.
        if (random.next() % 400 == 0 && mEffectParticles)
        {
            const float s = 0.5f + float(random.next() % 10001) * 0.000025f;
            const float life = 3.0f + float(random.next() % 10001) * 0.0001f;
            const Vector2 offset(-0.015f + float(random.next() % 10001) * 0.000003f, -0.025f);
            const float angle = float(random.next() % 360);
            float spin = float(90 + random.next() % 90) * Kestovar::kPi / 180.0f;
            if (random.next() % 2 == 0)
            {
                spin = -spin;
            }
            const int texture = 71 + int(random.next() % 2);
            int slot = -1;
            if (mEffectParticles->addParticle(1.0f, dot.mPosition, dot.mPosition + offset, angle, Vector2(s, s),
                                              Vector2::Zero, Vector2::Zero, life, spin, texture, slot))
            {
                mEffectParticles->mParticles[size_t(slot)].useGravity = false;
            }
            if (mSparkParticles)
            {
                // A glow for the same particle: same start and offset, so they set off together,
                // 15 times its size shrinking to 6 times, with a life 0.25 seconds shorter. For s
                // = 0.6 the size goes from 9 to 3.6.
                const float glowAngle = float(random.next() % 360);
                if (mSparkParticles->addParticle(1.0f, dot.mPosition, dot.mPosition + offset, glowAngle,
                                                 Vector2(15.0f * s, 15.0f * s), Vector2::Zero, Vector2::Zero,
                                                 life - 0.25f, 0.0f, 0, slot))
                {
                    mSparkParticles->mParticles[size_t(slot)].endSize = Vector2(6.0f * s, 6.0f * s);
                }
            }
        }
        GameKit::stepCoalGlow(dot, dt);
        const size_t k = mCoalGlowColors.size();
        if (k >= 2)
        {
            // The k colours divide the phase range of 2.5 into k - 1 equal segments. With 6
            // colours a segment is 0.5, so phase 1.2 gives i = 2 and f = 0.4: 40 percent of the
            // way from colour 2 to colour 3. The cap at k - 2 keeps i + 1 inside the list when the
            // phase reaches 2.5.
            const float segment = 2.5f / float(k - 1);
            const size_t i = std::min(k - 2, size_t(dot.mGlowPhase / segment));
            const float f = std::min(1.0f, std::fmod(dot.mGlowPhase, segment) / segment);
            const Kestovar::Color& a = mCoalGlowColors[i];
            const Kestovar::Color& b = mCoalGlowColors[i + 1];
            auto mix = [f](float x, float y) { return x + f * (y - x); };
            dot.mGlowColor = Kestovar::Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
        }
    }

    _updateIcyHotEffects();

    if (mCollectibleFlash > 0)
    {
        // Counts steps, not seconds: set to 3, it bursts on the third step and then rests at -1,
        // so one flash gives one burst.
        --mCollectibleFlash;
        if (mCollectibleFlash < 1)
        {
            mCollectibleFlash = -1;
            _ringBurst(10, 0.8f, mCollectiblePos);
        }
    }
    _updatePuzzleEffects(dt);
}

void World::_updateIcyHotEffects()
{
    Random& random = Random::global();
    // Gives 0 to 10000, not 0 to 1; the factors at the calls include the scaling, so unit() *
    // 0.00009f spans 0 to 0.9.
    const auto unit = [&random]() { return float(random.next() % 10001); };
    // A spin of `low` to `low` + `spread` degrees a second, either way.
    const auto spin = [&random](int low, int spread) {
        const float degrees = float(low + random.next() % spread);
        const float radians = degrees * Kestovar::kPi / 180.0f;
        return random.next() % 2 == 0 ? -radians : radians;
    };
    for (InteractiveObject* device : mIcyHots)
    {
        // Placed over the device's glow, by fractions of its size.
        const Vector2 origin = device->getWorldPosition();
        const Vector2 glow = device->getSpriteWorldSizeAt(0);
        const auto place = [&](float fx, float fy) { return Vector2(origin.x + glow.x * fx, origin.y + glow.y * fy); };
        // Returns null when the set takes no particle, in which case slot must not be used.
        const auto add = [](Kestovar::ParticleSet& set, const Vector2& at, const Vector2& previous, float angle,
                            float size, float life, float angularVelocity, int texture) {
            int slot = -1;
            if (!set.addParticle(1.0f, at, previous, angle, Vector2(size, size), Vector2::Zero, Vector2::Zero, life,
                                 angularVelocity, texture, slot))
            {
                return static_cast<Kestovar::Particle*>(nullptr);
            }
            Kestovar::Particle* particle = &set.mParticles[size_t(slot)];
            particle->useGravity = false;
            return particle;
        };

        // A drip that sinks slowly from the device.
        if (random.next() % 50 == 0 && mEffectParticles)
        {
            const float fx = -0.45f + unit() * 0.00009f;
            const float fy = -0.35f + unit() * 0.00006f;
            const Vector2 at = place(fx, fy);
            const float size = 0.5f + unit() * 0.000025f;
            const float life = 6.0f + unit() * 0.0002f;
            add(*mEffectParticles, at, at + Vector2(0.0f, 0.01f), 0.0f, size, life, 0.0f, 77);
        }
        // A glint that turns where it appears.
        if (random.next() % 300 == 0 && mTopEffectParticles)
        {
            const float fx = -0.35f + unit() * 0.00007f;
            const float fy = -0.35f + unit() * 0.00005f;
            const Vector2 at = place(fx, fy);
            const float angle = float(random.next() % 360);
            const float size = 2.5f + unit() * 0.000025f;
            const float life = 1.0f + unit() * 0.00005f;
            add(*mTopEffectParticles, at, at, angle, size, life, spin(135, 45), 78);
        }
        // Mist that sinks and fades out over most of its long life.
        if (random.next() % 13 == 0 && mTopEffectParticles)
        {
            const float fx = -0.35f + unit() * 0.00007f;
            const float fy = -0.3f + unit() * 0.00004f;
            const Vector2 at = place(fx, fy);
            const float size = 3.0f + unit() * 0.00015f;
            // One draw feeds both times, which keeps fadeOutTime at three times the life: r = 5000
            // gives a life of 10 and a fade time of 30.
            const float r = unit();
            if (Kestovar::Particle* mist =
                    add(*mTopEffectParticles, at, at + Vector2(0.0f, 0.01f), 0.0f, size, 8.0f + r * 0.0004f, 0.0f, 76))
            {
                mist->fadeOutTime = 24.0f + r * 0.0012f;
            }
        }
    }
}

void World::_ringBurst(int count, float radius, const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        // With a count of 10 the particles head out 36 degrees apart. All start at the same point;
        // the radius is the length of their first step outwards, so it sets the speed of the burst
        // and not the size of a starting ring.
        const float a = 2.0f * Kestovar::kPi * float(i) / float(count);
        const Vector2 back(std::cos(a) * radius, std::sin(a) * radius);
        int slot = -1;
        mEffectParticles->addParticle(1.0f, at, at - back, 180.0f, Vector2(2.5f, 2.5f), Vector2::Zero, Vector2::Zero,
                                      0.6f, 0.0f, 36, slot);
    }
}

void World::_updateLoopSounds(float dt)
{
    for (size_t i = 0; i < mSpoutSoundTimers.size() && i < mSpoutSounds.size(); ++i)
    {
        GameKit::runLoopTimer(mSpoutSounds[i], mSpoutSoundTimers[i], dt);
    }
    GameKit::runLoopTimer(mVacuumSound, mVacuumSoundTimer, dt);

    // Fans: loop 0 fades out over FAN_ACTIVATE_LENGTH after the last fan
    // stops and fades in while fans run; loop 1 follows loop 0's volume.
    const float f = FAN_ACTIVATE_LENGTH;
    float t0 = 0.0f;
    bool loop0Idle = true;
    // Loop 0 must come first, since loop 1 takes its volume from t0; the bounds leave out a loop
    // that lacks a timer, a sound or a count.
    for (size_t i = 0; i < 2 && i < mFanSoundTimers.size() && i < mFanSounds.size() && i < mFanCounts.size(); ++i)
    {
        float& timer = mFanSoundTimers[i];
        const Kestovar::SharedPtr<SoundEffectInstance>& sound = mFanSounds[i];
        // A timer of -1 marks a loop that has faded out. Nothing in this function leaves that
        // state, so whoever starts a fan has to reset the timer.
        if (timer == -1.0f)
        {
            GameKit::pauseLoopIfPlaying(sound);
            continue;
        }
        if (mFanCounts[i] == 0)
        {
            if (timer < f)
            {
                timer += dt;
            }
            if (timer >= f)
            {
                timer = -1.0f;
            }
        }
        else if (timer > 0.0f)
        {
            // With fans running the timer falls back to 0 from wherever the fade had got to, so a
            // fan restarted midway swells up instead of jumping to full volume.
            timer = std::max(0.0f, timer - dt);
        }
        if (i == 0)
        {
            t0 = timer;
            loop0Idle = false;
        }
        GameKit::startOrResumeLoop(sound);
        if (sound)
        {
            if (i == 0)
            {
                sound->setVolume(std::clamp(1.0f - t0 / f, 0.0f, 1.0f));
            }
            else
            {
                // Loop 1 rises as loop 0 falls: 0.4 while loop 0 is at full volume, 0.7 at t0 = f
                // / 2, and 1 when loop 0 is off.
                sound->setVolume(loop0Idle ? 1.0f : 0.4f + 0.6f * t0 / f);
            }
        }
    }

    for (size_t i = 0; i < mRaySounds.size() && i < mRayCounts.size(); ++i)
    {
        if (mRayCounts[i] >= 1 && mRaySounds[i])
        {
            // Falls from 1 to 0.5 over the first five seconds of mElapsedTime, passing 0.75 at 2.5
            // seconds, and stays there. The time is the world's, not that of the ray.
            mRaySounds[i]->setVolume(1.0f - 0.5f * std::min(1.0f, mElapsedTime * 0.2f));
            GameKit::startOrResumeLoop(mRaySounds[i]);
        }
    }
}

// --- The frame's close -----------------------------------------------------------------

void World::postUpdate(float dt)
{
    _checkRayCrossings();
    if (mHero != nullptr)
    {
        mHero->update(dt);
    }
    // The ribbons over the fluids roll up at the end of their life, those
    // under them wave to the end; only live ribbons are stepped.
    if (mRibbonsOver)
    {
        GameKit::stepRibbons(*mRibbonsOver, dt, GameKit::RibbonSteps{true, false}, Random::global());
    }
    if (mRibbonsUnder)
    {
        GameKit::stepRibbons(*mRibbonsUnder, dt, GameKit::RibbonSteps{false, false}, Random::global());
    }
    if (!mFrozenCells.empty() && mGrid)
    {
        mIceSparkleTimer -= dt;
        if (mIceSparkleTimer < 0.0f)
        {
            mIceSparkleTimer = 0.25f;
            Random& random = Random::global();
            // Tried up to four times a second, with odds growing by 0.005 a frozen cell: up to 10
            // cells give 0.05, 100 give 0.5, and from 200 on a sparkle is all but certain.
            const float chance = std::max(0.05f, std::min(1.0f, 0.005f * float(mFrozenCells.size())));
            if (float(random.next() % 10001) * 0.0001f < chance && mTopEffectParticles)
            {
                auto it = mFrozenCells.begin();
                std::advance(it, std::ptrdiff_t(random.next() % mFrozenCells.size()));
                const Vector2 at = mGrid->getCellPos(it->first);
                const float angle = float(random.next() % 10001) * 0.036f;
                const float life = 1.0f + float(random.next() % 10001) * 0.00003f;
                const float spin = -3.0f + float(random.next() % 10001) * 0.0006f;
                const int texture = 68 + int(random.next() % 3);
                int slot = -1;
                if (mTopEffectParticles->addParticle(1.0f, at, at, angle, Vector2(4.0f, -4.0f), Vector2::Zero,
                                                     Vector2::Zero, life, spin, texture, slot))
                {
                    auto& p = mTopEffectParticles->mParticles[size_t(slot)];
                    p.useGravity = false;
                    p.fadeOutTime = 1.2f;
                }
            }
        }
    }
    mLastDeltaTime = dt;
    if (mGrid)
    {
        // Last in this call, so that cells changed by the frame's touches and steps are meshed
        // together once.
        createPolygonsForGrid();
    }
}

} // namespace Zorrit
