// The devices the world makes and hears besides the goal and puzzle kinds:
// fans (the fan loops and the wind ribbons), grates, pipes (set off by
// explosions at their ends, and the tracks of objects on motor paths),
// algae hiders (the algae they seed at load) and vacuum tubes (bodies caught
// by the trigger, told to the rules object).

#include "World/World.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Fan.h"
#include "Interactive/Grate.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Pipe.h"
#include "Interactive/PuffkinVacuum.h"
#include "World/GameState.h"

#include "GameKit/FanMotion.h"

#include "Utilities/Random.h"

#include <algorithm>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

// Builds fans, grates, pipes, algae hiders and vacuum tubes and handles what they report back.
// Devices of a kind share one callback object per slot, created on first use and bound to the
// handler given then; later calls return the same one. The handlers cast their void pointer to the
// record type of the sending device, then switch fan loops, spawn wind ribbons or tell mGameState.
// The remaining methods act on objects directly: seeding algae for a hider, setting off pipes near
// an explosion and fitting a track to another object's motor path.
Kestovar::SharedPtr<Kestovar::Callback> deviceCallback(Kestovar::SharedPtr<DetachableCallback<World>>& slot,
                                                       World* world, void (World::*handler)(void*))
{
    if (!slot)
    {
        slot = Kestovar::SharedPtr<DetachableCallback<World>>(new DetachableCallback<World>(world, handler));
    }
    return Kestovar::static_pointer_cast<Kestovar::Callback>(slot);
}

float randomFraction(Random& random, float scale)
{
    // The remainder is 0 to 10000, so a scale of 0.0001 covers 0 to 1 inclusive, and 0.0000999
    // stops at 0.999.
    return float(random.next() % 10001) * scale;
}

} // namespace

// Returns a newly allocated object, or null for a kind not handled here, so the caller must check
// the result.
InteractiveObject* World::_createDeviceObject(const ObjectEntry& entry, const Vector2& size)
{
    const Vector2& at = entry.mPosition;
    switch (entry.mKind)
    {
        case KIND_FAN: {
            auto* fan = new Fan(at, entry.mAngle, size);
            fan->mStateCallback = deviceCallback(mFanStateCallback, this, &World::_fanCallback);
            fan->mParticleCallback = deviceCallback(mFanParticleCallback, this, &World::_fanParticleCallback);
            return fan;
        }
        case KIND_GRATE: return new Grate(at, entry.mAngle, size);
        case KIND_PIPE: return new Pipe(at, entry.mAngle, size);
        case KIND_ALGAE_HIDER: {
            auto* hider = new AlgaeHider(at, entry.mAngle, size);
            hider->mStateCallback = deviceCallback(mAlgaeHiderCallback, this, &World::_algaeHiderCallback);
            return hider;
        }
        case KIND_PUFFKIN_VACUUM: {
            auto* tube = new PuffkinVacuum(at, entry.mAngle, size);
            tube->mTriggerCallback = deviceCallback(mPuffkinVacuumCallback, this, &World::_puffkinVacuumCallback);
            return tube;
        }
        default: return nullptr;
    }
}

void World::_installVacuumCallbacks(InteractiveObject* object)
{
    // Uses the same slots as the fans, so objects with a vacuum report to the same handlers and
    // share the fan counts and timers.
    object->mFanCallback = deviceCallback(mFanStateCallback, this, &World::_fanCallback);
    object->mFanParticleCallback = deviceCallback(mFanParticleCallback, this, &World::_fanParticleCallback);
}

// --- Fans -----------------------------------------------------------------------------------

void World::_fanCallback(void* params)
{
    const auto* record = static_cast<const InteractiveObject::VacuumCallbackParameters*>(params);
    const int i = record->mValue;
    // The index comes from the sender and must fit both the timers and the counts. mFanSounds may
    // be shorter, in which case a null sound is passed on.
    if (i < 0 || size_t(i) >= mFanSoundTimers.size() || size_t(i) >= mFanCounts.size())
    {
        return;
    }
    GameKit::switchFanLoop(record->mOn, mFanSoundTimers[size_t(i)], mFanCounts[size_t(i)],
                           size_t(i) < mFanSounds.size() ? mFanSounds[size_t(i)]
                                                         : Kestovar::SharedPtr<Kestovar::SoundEffectInstance>(),
                           FAN_ACTIVATE_LENGTH);
}

void World::_fanParticleCallback(void* params)
{
    const auto* record = static_cast<const InteractiveObject::VacuumCallbackParameters*>(params);
    const InteractiveObject* o = record->mObject;
    const int flow = record->mValue;
    Random& random = Random::global();
    // Drawn before the checks, so even a rejected call advances the shared random sequence by two.
    const float c = randomFraction(random, 0.0000999f);
    const float t = randomFraction(random, 0.0001f);
    // The cast turns a negative shape index into a huge one, which fails the size test. Passing it
    // also proves the list is not empty, so mGlobalShapes[0] below exists.
    if (o == nullptr || !o->hasVacuum() || size_t(o->mVacuumShape) >= o->mGlobalShapes.size())
    {
        return;
    }
    Vector2 start;
    Vector2 end;
    if (!GameKit::fanRibbonEnds(o->mGlobalShapes[size_t(o->mVacuumShape)], o->mGlobalShapes[0], c, t, flow == 1, start,
                                end))
    {
        return;
    }
    const float q = GameKit::fanRibbonPace(o->mVacuumForce) + randomFraction(random, 0.0000001f);
    const float s = 0.45f + randomFraction(random, 0.00002f);
    // A faster pace gives a shorter life: with a frame of 0.02 and q of 0.05 this is 1.85 * 0.02 /
    // 0.05 = 0.74.
    const float lifetime = 1.85f * mLastDeltaTime / q;
    // On average one call in ten goes on to add a ribbon, and only for flow 0 or 1.
    if (random.next() % 10 != 0 || (flow != 0 && flow != 1))
    {
        return;
    }
    Kestovar::RibbonParticleSet<10>* ribbons = flow == 1 ? mRibbonsUnder.get() : mRibbonsOver.get();
    int slot = -1;
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // lifetimes. The second point lies behind start, away from end: start (0,0), end (10,0) and q
    // 0.1 give (-1,0).
    if (ribbons == nullptr || !(lifetime > 0.0f) ||
        !ribbons->addParticle(1.0f, start, start + (start - end) * q, 0.0f, Vector2(s, s), Vector2::Zero, Vector2::Zero,
                              lifetime, 0.0f, 36, slot))
    {
        return;
    }
    auto& ribbon = ribbons->mParticles[size_t(slot)];
    // Taken from the full lifetime, giving 0.5 to 0.6 of it, before flow 1 cuts the ribbon's own
    // lifetime to 0.625 of the full value.
    ribbon.fadeOutTime = lifetime * (0.5f + randomFraction(random, 0.00001f));
    if (flow == 1)
    {
        ribbon.lifetime = 0.625f * lifetime;
    }
    else
    {
        // Reuses the c that helped place the ribbon, so its curl is tied to its position rather
        // than drawn separately.
        ribbon.curlMode = c >= 0.5f ? 0 : 2;
    }
}

// --- Algae hiders and vacuum tubes ---------------------------------------------------------------

void World::_algaeHiderCallback(void*) {}

// Works in two passes: empty cells inside the hider's shape first, then, if fewer than mAlgaeCount
// were placed, the nearest empty cells around its centre.
void World::_addAlgaeHiderAlgaeDots(AlgaeHider* hider)
{
    if (!mGrid)
    {
        return;
    }
    const int target = hider->mAlgaeCount;
    int placed = 0;
    const auto seed = [this](const GridCell& cell) {
        MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
        // Marking the cell as algae also stops the searches for MT_EMPTY from offering it again.
        info.mMaterial = MT_ALGAE;
        info.mAbsorbCount = 0;
        _addAlgaeDot(cell);
    };
    const GridCell a = mGrid->getCellForPos(hider->mAABB.mMin);
    const GridCell b = mGrid->getCellForPos(hider->mAABB.mMax);
    // Taking min and max of the corners makes the scan work whichever corner has the larger cell
    // index. Rows run from the highest y down.
    for (int y = std::max(a.mY, b.mY); y >= std::min(a.mY, b.mY); --y)
    {
        for (int x = std::min(a.mX, b.mX); x <= std::max(a.mX, b.mX); ++x)
        {
            const GridCell cell{x, y};
            int shape = -1;
            if (mMaterialGrid->at(x, y).mMaterial != MT_EMPTY || !hider->contains(mGrid->getCellPos(cell), shape))
            {
                continue;
            }
            // The hider is asked before the cell is changed, so a refused cell stays empty.
            if (!hider->addAlgae(cell))
            {
                // A refusal sets the count to the target so that the second pass is skipped; the
                // break itself leaves only the current row.
                placed = target;
                break;
            }
            seed(cell);
            ++placed;
        }
    }
    const GridCell centre = mGrid->getCellForPos((hider->mAABB.mMin + hider->mAABB.mMax) * 0.5f);
    while (placed < target)
    {
        const GridCell found = _getClosestGridCell(centre, 20, MT_EMPTY);
        // Getting the centre back is taken as no usable cell found, and together with a refusal it
        // ends the loop short of the target.
        if (found == centre || !hider->addAlgae(found))
        {
            break;
        }
        seed(found);
        ++placed;
    }
}

void World::_puffkinVacuumCallback(void* params)
{
    const auto* record = static_cast<const PuffkinVacuum::PuffkinVacuumCallbackParameters*>(params);
    if (mGameState)
    {
        mGameState->_notifyBalloonVacuumImpact(record->mVacuum, record->mObject);
    }
}

// --- Pipes ------------------------------------------------------------------------------------------------

void World::_explosionHitsDevices(const Vector2& position, float radius, InteractiveObject* source, bool pipes,
                                  bool spouts)
{
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* o = mObjects[i];
        if (o == source || o->mMarkedForRemoval)
        {
            continue;
        }
        if (pipes && o->mType == IOT_PIPE)
        {
            // Each end within reach sets the pipe off there.
            auto* pipe = static_cast<Pipe*>(o);
            // The path ends are moved to world space before measuring. With ends at (0,0) and
            // (4,0), a blast at (1,0) and radius 3, the distances are 1 and 3, so both ends go
            // off.
            for (const float t : {0.0f, 1.0f})
            {
                const Vector2 end = pipe->transformPoint(pipe->_interpPosition(t));
                if ((end - position).length() <= radius)
                {
                    pipe->explode(end);
                }
            }
        }
        else if (spouts && o->mType == IOT_SPOUT && (o->getWorldPosition() - position).length() <= radius)
        {
            // Only marked, not erased, so the indexes of this loop stay valid; the test at its top
            // makes later explosions skip the spout.
            o->mMarkedForRemoval = true;
        }
    }
}

void World::_fitTrack(Pipe* track)
{
    const Kestovar::Property* reference = track->mProperties.getValueForKey("ReferenceObject");
    if (reference == nullptr)
    {
        return;
    }
    const std::string name = reference->asString();
    for (InteractiveObject* o : mObjects)
    {
        std::vector<Vector2> path;
        bool closed = false;
        // The track itself is excluded, and so is a namesake without a motor path. The loop does
        // not stop at a match, so with several the last one decides the shape.
        if (o == track || name != o->getName() || !o->getMotorPath(path, closed))
        {
            continue;
        }
        if (closed && !path.empty())
        {
            // Repeating the first point closes the loop: A, B, C becomes A, B, C, A. It is added
            // before the conversion below so that the copy is converted too.
            path.push_back(path.front());
        }
        for (Vector2& point : path)
        {
            // Moves the points into the track's own space, which both updates below receive,
            // keeping collision and visuals on one path.
            point = track->inverseTransformPoint(point);
        }
        track->updateCollisionByPath(path);
        track->updateVisualsByPath(path);
    }
}

} // namespace Zorrit
