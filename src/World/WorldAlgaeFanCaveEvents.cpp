// What the world does when its devices report: collectibles found, icicles
// condensing steam, dirty walls crumbling, algae eaten and burned, fans
// turning on and off and blowing wind ribbons, mystery caves announced,
// reached and puffing, and the second character eating its food.

#include "World/World.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Collectible.h"
#include "Interactive/DirtyWall.h"
#include "Interactive/Fan.h"
#include "Interactive/IcyHot.h"
#include "Interactive/MysteryCave.h"
#include "Interactive/Spout.h"
#include "World/WorldEffectParticles.h"

#include "GameKit/FanMotion.h"

#include "Animation/AnimationTypes.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::r10001;
using WorldEffects::randomDegree;
using WorldEffects::randomSpin;

namespace
{

// Radians in one degree, pi / 180, so 90 * DEGREES is about 1.5708.
constexpr float DEGREES = 0.017453292f;

// The droplet's spin: 30-59 degrees a step (in radians), either way.
float dropletSpin()
{
    return randomSpin(30, 30);
}

// 90-179 degrees a step (in radians), either way.
float smokeSpin()
{
    return randomSpin(90, 90);
}

} // namespace

// --- Collectibles ------------------------------------------------------------------------

void World::_collectibleCollected(void* params)
{
    const auto* record = static_cast<const CollectibleCallbackParameters*>(params);
    Collectible* item = record->mObject;
    if (item == nullptr)
    {
        return;
    }
    // The burst fields are filled before the callback test, so a burst is set up whether or not a
    // listener is registered.
    mCollectibleBurstDelay = 2;
    mCollectibleBurstPos = item->getWorldPosition();
    if (mCollectibleCallback)
    {
        CollectibleNotificationParameters collected;
        collected.mID = item->mCollectibleID;
        collected.mGhost = item->isGhost();
        collected.mPosition = item->getWorldPosition();
        collected.mSize = item->getSpriteWorldSize();
        collected.mFood = item->mVexleyMode;
        // The notification lives on this stack frame, so its address is good only until invoke
        // returns.
        mCollectibleCallback->invoke(&collected);
    }
}

// --- Icicles -----------------------------------------------------------------------------

void World::_icyHotStateChangeCallback(void* params)
{
    const auto* record = static_cast<const IcyHotCallbackParameters*>(params);
    if (record->mState != 1 || !mSplashParticles)
    {
        return;
    }
    const Vector2 p = record->mPosition;
    // Separate statements fix the order of the random draws. As arguments of one constructor call
    // their order would be unspecified.
    const float ux = r10001();
    const float uy = r10001();
    const Vector2 at(p.x + 0.0001f * ux - 0.5f, p.y);
    // Same x and a slightly larger y than the spawn point, so the implied first step runs straight
    // toward smaller y. A draw of 5000 gives a step of 0.03.
    const Vector2 previous(at.x, p.y + 0.02f + 0.000002f * uy);
    const float size = 3.0f + 0.0001f * r10001();
    // v is kept because the fade time below reuses it: 0.975 + 0.000015 * v is always 1.5 times
    // the lifetime. With v = 5000 the lifetime is 0.7 and the fade 1.05. Change both formulas
    // together.
    const float v = r10001();
    const float lifetime = 0.65f + 0.00001f * v;
    const float spin = smokeSpin();
    const int texture = 46 + int(Kestovar::Random::global().next() % 3);
    const float angle = float(Kestovar::Random::global().next() % 360) * DEGREES;
    if (Kestovar::Particle* frost =
            addEffect(*mSplashParticles, at, previous, angle, Vector2(size, size), lifetime, spin, texture))
    {
        frost->useGravity = false;
        frost->fadeOutTime = 0.975f + 0.000015f * v;
    }
}

// --- Dirty walls -------------------------------------------------------------------------

void World::_dirtyWallStateChangeCallback(void* params)
{
    const auto* record = static_cast<const DirtyWallCallbackParameters*>(params);
    if (!mSplashParticles)
    {
        return;
    }
    const float w = record->mParticleArea.x;
    const float h = record->mParticleArea.y;
    const float ux = r10001();
    const float uy = r10001();
    // Picks a point in a w by h rectangle centred on zero. With w = 4 and ux = 2500, local.x is 1
    // - 2 = -1.
    const Vector2 local(0.0001f * ux * w - w / 2.0f, 0.0001f * uy * h - h / 2.0f);
    const float c = std::cos(record->mAngle);
    const float s = std::sin(record->mAngle);
    // Rotates the offset first and then adds the wall position, so the rectangle turns about its
    // own centre. At 90 degrees an offset of (1, 0) becomes (0, 1).
    const Vector2 at = record->mPosition + Vector2(local.x * c - local.y * s, local.x * s + local.y * c);
    const float size = 1.25f + 0.000125f * r10001();
    const float v = r10001();
    const float lifetime = 1.0f + 0.0001f * v;
    // Passing the same point as current and previous position gives the dirt no initial movement.
    if (Kestovar::Particle* dirt = addEffect(*mSplashParticles, at, at, 0.0f, Vector2(size, size), lifetime, 0.0f, 59))
    {
        dirt->useGravity = false;
        dirt->endSize = Vector2(2.0f * size, 2.0f * size);
        dirt->fadeOutTime = 0.25f * lifetime;
        dirt->startSize = Vector2::Zero;
        dirt->apexStartTime = 0.25f * lifetime;
        // This is 0.875 of the lifetime, written out through the same v. With v = 10000 the
        // lifetime is 2, the apex runs from 0.5 to 1.75 and the fade time is 0.5.
        dirt->apexEndTime = 0.875f + 0.0000875f * v;
        dirt->easeGrowth = true;
    }
}

// --- Algae hiders ------------------------------------------------------------------------

void World::_algaeHiderCallback(void* params)
{
    const auto* record = static_cast<const AlgaeHiderCallbackParameters*>(params);
    if (!mGrid)
    {
        return;
    }
    if (record->mReason == AH_ALGAE_REMOVED)
    {
        if (!isInsideGrid(record->mCell.mX, record->mCell.mY))
        {
            return;
        }
        _clearCell(record->mCell);
        // Each reported cell inside the grid is cleared, but sound and particles wait for a report
        // with mMore unset, so a run of removals pops once, at its last cell.
        if (!record->mMore)
        {
            // While the timer is still running, the pitch climbs by 0.001 a report: 1.0, 1.001,
            // 1.002. Once it has run out, the pitch restarts at 1.0. This test must come before
            // the timer is refilled below, or the pitch would never restart.
            mLoopSoundPitches[1] = mLoopSoundTimers[1] > 0.0f ? mLoopSoundPitches[1] + 0.001f : 1.0f;
            mLoopSoundTimers[1] = 0.25f;
            const Vector2 at = mGrid->getCellPos(record->mCell);
            _emitAlgaeEffect(AlgaeEffect::Pop, at);
            _emitAlgaeEffect(AlgaeEffect::PopSmoke, at);
        }
    }
    else if (record->mReason == AH_BURNED && record->mObject != nullptr)
    {
        const AlgaeHider& hider = *record->mObject;
        const Vector2 h = hider.getWorldPosition();
        const Kestovar::AABB& box = hider.mBounds;
        // Radius of the largest circle that fits the shorter side of the bounds: a 6 by 4 box
        // gives 2.
        const float r = 0.5f * std::min(box.mMax.x - box.mMin.x, box.mMax.y - box.mMin.y);
        // Rows count up as world y falls, so the low cell comes from the smallest x with the
        // largest y. Pairing the two minimums would put from.mY past to.mY, and the loop would not
        // run.
        const GridCell from = mGrid->getCellForPos(Vector2(box.mMin.x, box.mMax.y));
        const GridCell to = mGrid->getCellForPos(Vector2(box.mMax.x, box.mMin.y));
        for (int y = from.mY; y <= to.mY; ++y)
        {
            for (int x = from.mX; x <= to.mX; ++x)
            {
                const GridCell cell{x, y};
                const Vector2 c = mGrid->getCellPos(cell);
                // Splits the box by distance from the hider: cells beyond the radius are emptied,
                // and those within it turn to rock and burn.
                if ((c - h).length() > r)
                {
                    _clearCell(cell);
                    continue;
                }
                mMaterialInfo->at(x, y).mMaterial = MT_ROCK;
                mAlgaeDots.erase(cell);
                _flagCellForRedraw(cell);
                // The pitch rises per burned cell, not per report. Starting from silence, ten
                // cells in one burn take it from 1.0 to 1.45, since the timer set by the first
                // cell is still positive for the rest.
                mLoopSoundPitches[2] = mLoopSoundTimers[2] > 0.0f ? mLoopSoundPitches[2] + 0.05f : 1.0f;
                mLoopSoundTimers[2] = 1.0f;
                _emitAlgaeEffect(AlgaeEffect::Burn, c);
                _emitAlgaeEffect(AlgaeEffect::Smoke, c);
                // The second call draws its own angle, size, spin and texture, so the two puffs on
                // a cell differ.
                _emitAlgaeEffect(AlgaeEffect::Smoke, c);
            }
        }
    }
}

// Builds the particle for all four algae effects. Burn and Pop start at rest because previous
// stays equal to at, while the two smokes get a first step toward larger y. Without
// mEffectParticles nothing is drawn, and no random number is used up.
void World::_emitAlgaeEffect(AlgaeEffect effect, const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    const float angle = randomDegree();
    Vector2 previous = at;
    if (effect == AlgaeEffect::Smoke || effect == AlgaeEffect::PopSmoke)
    {
        // A draw of 5000 puts the previous point 0.1875 below the spawn point, so the smoke starts
        // by rising that far.
        previous = at + Vector2(0.0f, 0.0000075f * r10001() - 0.225f);
    }
    // Only Smoke gets the larger base size and the faster spin. PopSmoke shares its textures and
    // rise but keeps the size and spin of the others.
    const float base = effect == AlgaeEffect::Smoke ? 3.0f : 2.0f;
    const float size = base + 0.0002f * r10001();
    const float lifetime = 0.6f + 0.00001f * r10001();
    const float spin = effect == AlgaeEffect::Smoke ? smokeSpin() : dropletSpin();
    int texture = 23;
    switch (effect)
    {
        case AlgaeEffect::Burn: texture = 24; break;
        case AlgaeEffect::Pop: texture = 23; break;
        case AlgaeEffect::Smoke:
        case AlgaeEffect::PopSmoke: texture = 25 + int(Kestovar::Random::global().next() % 3); break;
    }
    addEffect(*mEffectParticles, at, previous, angle, Vector2(size, size), lifetime, spin, texture);
}

void World::_vexleyChompAnimationCallback(void* params)
{
    const auto* event = static_cast<const Kestovar::AnimationEventParameters*>(params);
    // Only a marker event with value 0 counts as a bite; every other animation event is ignored.
    if (event == nullptr || event->eventType != Kestovar::AET_Marker || event->value != 0)
    {
        return;
    }
    // The first algae hider in mObjects order is the one eaten, one for each marker. With none
    // left, the bite does nothing.
    auto found = std::find_if(mObjects.begin(), mObjects.end(),
                              [](const InteractiveObject* o) { return o->mType == IOT_ALGAE_HIDER; });
    if (found == mObjects.end())
    {
        return;
    }
    InteractiveObject* food = *found;
    // Read while the food still exists, since the object is deleted at the end and must not be
    // touched after that.
    const Vector2 at = food->getWorldPosition();
    if (mEffectParticles)
    {
        for (int i = 0; i < 5; ++i)
        {
            const float angle = randomDegree();
            const float dx = r10001();
            const float dy = r10001();
            const Vector2 previous = at + Vector2(0.00002f * dx - 0.1f, 0.00002f * dy - 0.1f);
            const float size = 0.5f + 0.00005f * r10001();
            const float lifetime = 0.9f + 0.00002f * r10001();
            addEffect(*mEffectParticles, at, previous, angle, Vector2(size, size), lifetime, 0.0f, 30);
        }
    }
    // deleteObject also forgets it as the food.
    deleteObject(food);
}

// --- Fans --------------------------------------------------------------------------------

void World::_fanCallback(void* params)
{
    const auto* record = static_cast<const FanCallbackParameters*>(params);
    // Slot 1 belongs to drains and slot 0 to other fans, in the state, timer and sound arrays
    // alike.
    const size_t i = record->mIsDrain != 0 ? 1 : 0;
    if (i >= mFanSoundStates.size() || i >= mFanSoundTimers.size())
    {
        return;
    }
    // State and timer slots are required, but the sound is optional: a missing one is passed as an
    // empty pointer, and the switch still goes ahead.
    GameKit::switchFanLoop(record->mOn, mFanSoundTimers[i], mFanSoundStates[i],
                           i < mFanSounds.size() ? mFanSounds[i] : Kestovar::SharedPtr<Kestovar::SoundEffectInstance>(),
                           FAN_ACTIVATE_LENGTH);
}

void World::_fanParticleCallback(void* params)
{
    const auto* record = static_cast<const FanParticleCallbackParameters*>(params);
    const InteractiveObject* source = record->mSource;
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    // Shape 0 is used as the mouth.
    if (source == nullptr || source->mVacuumShape < 0 || size_t(source->mVacuumShape) >= source->mWorldShapes.size() ||
        source->mWorldShapes.empty())
    {
        return;
    }
    const std::vector<Vector2>& vacuum = source->mWorldShapes[size_t(source->mVacuumShape)];
    const std::vector<Vector2>& mouth = source->mWorldShapes[0];
    if (vacuum.size() < 4 || mouth.size() < 2)
    {
        return;
    }
    const bool drain = record->mIsDrain != 0;
    // The slightly smaller factor keeps c below 1 where t reaches it: a draw of 10000 gives 0.999
    // and 1. c is used again below to choose the curl.
    const float c = 0.0000999f * r10001();
    const float t = 0.0001f * r10001();
    Vector2 start;
    Vector2 end;
    GameKit::fanRibbonEnds(vacuum, mouth, c, t, drain, start, end);

    const float a = GameKit::fanRibbonPace(source->mVacuumForce) + 0.0000001f * r10001();
    const float z = 0.45f + 0.00002f * r10001();
    // Only a roll divisible by ten goes on to make a ribbon. The rolls above are spent either way,
    // so moving this test up would change the random sequence.
    if (Kestovar::Random::global().next() % 10 != 0)
    {
        return;
    }
    Kestovar::RibbonParticleSet<10>* set = drain ? mWindRibbonsDown.get() : mWindRibbonsUp.get();
    // a is a divisor just below, so it must be positive. The negated form also rejects NaN, which
    // a <= 0 would let through.
    if (set == nullptr || !(a > 0.0f))
    {
        return;
    }
    // At a share a of the span per frame, crossing takes 1 / a frames, and the ribbon lives 1.85
    // times that. With a = 0.01 and a 1/60 second frame, that is about 3.1 seconds.
    const float lifetime = 1.85f * mLastFrameTime / a;
    int slot = -1;
    // The previous point lies behind start, away from end, so the first step is (end - start) * a.
    if (!set->addParticle(1.0f, start, start + (start - end) * a, 0.0f, Vector2(z, z), Vector2::Zero, Vector2::Zero,
                          lifetime, 0.0f, 30, slot))
    {
        return;
    }
    Kestovar::RibbonParticle<10>& ribbon = set->mParticles[size_t(slot)];
    ribbon.fadeOutTime = lifetime * (0.5f + 0.00001f * r10001());
    if (drain)
    {
        // The fade time was set from the full lifetime and is not shortened here, so a drain
        // ribbon's fade covers a larger share of its life: half becomes 0.8.
        ribbon.lifetime *= 0.625f;
    }
    else
    {
        ribbon.curlMode = c >= 0.5f ? 0 : 2;
    }
}

// --- Mystery caves -----------------------------------------------------------------------

void World::_mysteryCaveStateChangeCallback(void* params)
{
    const auto* record = static_cast<const MysteryCaveCallbackParameters*>(params);
    switch (record->mState)
    {
        case MysteryCaveCallbackParameters::ANNOUNCED: {
            const MysteryCave* cave = record->mObject;
            // A material type of -1 means there is nothing to paint, and must be caught here
            // because the uint8_t cast below would turn it into 255.
            if (cave == nullptr || !mGrid || !_isPresent(cave) || cave->mMaterialType == -1 || !cave->mBounds.mValid)
            {
                return;
            }
            GridCell low = mGrid->getCellForPos(Vector2(cave->mBounds.mMin.x, cave->mBounds.mMax.y));
            GridCell high = mGrid->getCellForPos(Vector2(cave->mBounds.mMax.x, cave->mBounds.mMin.y));
            // Widens the block by one cell on each side, then clamps it to the grid so that the
            // material lookups stay in range. The shape test below discards the surplus cells.
            low = GridCell{std::max(0, low.mX - 1), std::max(0, low.mY - 1)};
            high = GridCell{std::min(mGrid->mCellsX - 1, high.mX + 1), std::min(mGrid->mCellsY - 1, high.mY + 1)};
            for (int x = low.mX; x <= high.mX; ++x)
            {
                for (int y = low.mY; y <= high.mY; ++y)
                {
                    const GridCell cell{x, y};
                    if (!cave->shapeContains(mGrid->getCellPos(cell), 0))
                    {
                        continue;
                    }
                    mMaterialInfo->at(x, y).mMaterial = uint8_t(cave->mMaterialType);
                    _flagCellForRedraw(cell);
                }
            }
            break;
        }
        case MysteryCaveCallbackParameters::FIRST_REACHED:
            // Reaching one cave reveals every spout and mystery cave in the world, not just the
            // one that reported.
            for (InteractiveObject* object : mObjects)
            {
                if (object->mType == IOT_SPOUT)
                {
                    static_cast<Spout*>(object)->mRevealing = true;
                }
                else if (object->mType == IOT_MYSTERY_CAVE)
                {
                    static_cast<MysteryCave*>(object)->mRevealed = true;
                }
            }
            Kestovar::SoundManager::getInstancePtr()->playSoundSpecific(290, 0, 1.0f);
            break;
        case MysteryCaveCallbackParameters::PUFF:
        case MysteryCaveCallbackParameters::SPARKLE: _emitCaveParticle(*record); break;
        default: break;
    }
}

void World::_emitCaveParticle(const MysteryCaveCallbackParameters& record)
{
    const bool puff = record.mState == MysteryCaveCallbackParameters::PUFF;
    Kestovar::ParticleSet* set = puff ? mEffectParticles.get() : mForegroundParticles.get();
    if (set == nullptr || !mGrid)
    {
        return;
    }
    const Vector2 cellSize(mGrid->mCellWidth, mGrid->mCellHeight);
    const float ox = r10001();
    const float oy = r10001();
    // Spreads the spawn point up to two cells either way on each axis, scaled by cell size. A draw
    // of 7500 lands one cell to the positive side.
    const Vector2 at = record.mPosition + Vector2(0.0004f * ox - 2.0f, 0.0004f * oy - 2.0f) * cellSize;
    const float d = (puff ? 0.000002f : 0.000004f) * r10001();
    // A puff leaves in a random direction, 10000 being a full turn, while a sparkle follows the
    // angle in the record. A puff therefore uses one more random draw.
    const float b = puff ? 0.0006283185f * r10001() : record.mAngle;
    const Vector2 previous = at - Vector2(std::cos(b), std::sin(b)) * d;
    const float angle = randomDegree();
    const float lifetime = 2.5f + 0.00025f * r10001();
    const float spin = 0.0004f * r10001() - 2.0f;
    if (Kestovar::Particle* p =
            addEffect(*set, at, previous, angle, Vector2(0.8f, 0.8f), lifetime, spin, puff ? 57 : 58))
    {
        p->useGravity = false;
        p->endSize = Vector2::Zero;
        p->fadeOutTime = 0.0f;
        p->startSize = Vector2::Zero;
        // Both apex times are equal, so the particle grows from nothing to full size in the first
        // fifth of its life and shrinks back at once. For a lifetime of 2.5 the peak is at 0.5.
        p->apexStartTime = 0.2f * lifetime;
        p->apexEndTime = 0.2f * lifetime;
    }
}

} // namespace Ondrel
