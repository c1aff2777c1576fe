// What the world does when its objects report: the terrain an object clears
// or stamps once it has loaded, the spout fluid flags, track objects for
// motor paths, the wiring of portals, doors, generators and spouts once all
// objects have loaded, the spouts' records, the element counts the rules
// object asks for, and the one-time achievement check.
//
// Adding a kind's records: a handler `_<kind>StateChangeCallback(void*)`
// here (declared in World.h) that casts the record of the kind's own layout,
// installed by the kind's case in createObject (WorldObjectsFile.cpp); what
// the kind changes when it has loaded goes in _objectLoaded, by its type id.

#include "World/World.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Door.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Pipe.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "Interactive/TemperatureRay.h"
#include "Interactive/WaterBalloon.h"
#include "Progress/GameSettings.h"
#include "World/GameState.h"

#include "GameKit/ObjectWiring.h"

#include "Achievements/AchievementManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::Vector2;

// Reacts to reports from the level's objects and answers what the level still holds for the rules.
// Each finished object lowers mPendingLoads after changing the terrain or the fluid flags; the
// last object from the file also triggers the wiring, which may add doors and so raise the count
// again. Motor paths add track objects in the same way, and the level ends loading when the count
// reaches zero. The queries further down work from the fluid sets, the object list and the flags
// set while loading. The counter here numbers the tracks and is not reset between levels, so their
// names do not repeat.
int World::sAutotrackCounter = 0;

namespace
{

// Matched as parts of an object's file name, so the folder does not matter. The first entry has no
// extension and fits longer names too.
constexpr const char* DRAIN_FILES[] = {"basic_drain", "broken_pipe.hs", "broken_pipe_vexley.hs"};
constexpr const char* DOOR_FILE = "/Zorrit/Objects/door.hs";
constexpr float kSpoutSoundTime = 0.3f;
constexpr float kVacuumSoundTime = 0.25f;
// A source that never runs out, in the element counts.
constexpr int kEndless = 999;

// A silent disc: dirt only, no dust or sound.
Vector2 discAbove(const InteractiveObject& object, float distance)
{
    // The scale is passed as the length of the scale vector, so a scale of (1, 1) arrives as about
    // 1.41, not 1.
    return GameKit::pointAboveObject(object.getWorldPosition(), object.getLocalAngle(), object.getWorldScale().length(),
                                     distance);
}

// A switch is a flip switch unless its "SwitchType" names another kind.
bool isFlipSwitch(const InteractiveObject& o)
{
    const Kestovar::Property* type = o.mProperties.getValueForKey("SwitchType");
    if (type == nullptr)
    {
        return true;
    }
    const std::string text = Kestovar::StringHelper::toLower(type->asString());
    // The value is accepted as a word in either case or as the number 0; other text means a
    // different kind of switch.
    return text == "flip" || text == "0";
}

} // namespace

// --- Objects that have loaded ------------------------------------------------------

void World::interactiveObjectLoaded(void* params)
{
    auto* finished = static_cast<InteractiveObject::InitFinishedParameters*>(params);
    // A failed object skips the terrain changes but still lowers both counters below. Otherwise
    // one bad object would keep the level from finishing.
    if (!finished->mSuccess)
    {
        Kestovar::Logger::printf(LOG_CHANNEL, Kestovar::Logger::Warn, "%s: object \"%s\" keeps its defaults: %s\n",
                                 mMetaFilePath.c_str(), finished->mObject->getName(), finished->mError.c_str());
    }
    else
    {
        _objectLoaded(finished->mObject);
    }
    if (mPendingLoads > 0)
    {
        --mPendingLoads;
    }
    // Portal doors report through this same callback, but only after the wiring, so mObjectsWired
    // keeps them out of the count of file objects.
    if (!mObjectsWired && mPendingObjectFiles > 0)
    {
        mPendingObjectFiles -= 1;
        if (mPendingObjectFiles == 0)
        {
            // Has to run before the check below, because wiring raises mPendingLoads for the
            // doors. With two doors still loading the count is 2 and the check returns; the other
            // way round the level would be reported without them.
            _wireObjects();
        }
    }
    _levelDoneLoadingCheck();
}

// The branches are tried in order and the first match wins, so the order is part of the behaviour.
// A spout whose file is one of the drain files is treated as a drain and sets no fluid flag, and
// mClearMaterialGrid counts only for objects that no earlier branch took.
void World::_objectLoaded(InteractiveObject* o)
{
    if (!mGrid)
    {
        return;
    }
    const std::vector<int> dirt = {MT_DIRT};
    const auto silentDisc = [&](const Vector2& at, int radius) {
        // A capsule with both ends at the same point is a disc. Only dirt is listed, so rock and
        // ice inside the radius stay.
        _clearMaterialInCapsule(at, at, float(radius), dirt, false, false);
    };
    // Kinds without a class of their own yet are plain objects: their kind
    // is the objects file's.
    int kind = o->mType;
    if (kind == IOT_PLAIN)
    {
        for (const ObjectEntry& entry : mObjectEntries)
        {
            // The loop has no early exit; an object without an entry keeps its plain kind.
            kind = entry.mObject == o ? entry.mKind : kind;
        }
    }
    const bool drainFile = std::any_of(std::begin(DRAIN_FILES), std::end(DRAIN_FILES),
                                       [o](const char* name) { return o->mFileName.find(name) != std::string::npos; });
    if (kind == IOT_STAR_SEED)
    {
        silentDisc(o->getWorldPosition(), RUBBER_RARER_CUT_RADIUS);
    }
    else if (drainFile)
    {
        // The file name alone does not prove the class, hence the checked cast. An object that is
        // no Spout, or one without mCutHole, clears nothing.
        const auto* drain = dynamic_cast<const Spout*>(o);
        if (drain != nullptr && drain->mCutHole)
        {
            silentDisc(discAbove(*o, 2.0f), DRAIN_CUT_RADIUS);
        }
    }
    else if (o->mType == IOT_ALGAE_HIDER)
    {
        _addAlgaeHiderAlgaeDots(static_cast<AlgaeHider*>(o));
    }
    else if (o->mType == IOT_SPOUT)
    {
        const auto* spout = static_cast<const Spout*>(o);
        const int f = spout->frontFluid();
        // The fluid number indexes the flag arrays below, so it is range checked first. A blocked
        // mouth sets no flag; updateSpoutFluids applies the same rule when it recounts.
        if (f >= 0 && f < NUM_FLUID_TYPES && !spout->mMouthBlocked)
        {
            if (spout->mSpoutType == Spout::SPOUT_TOUCH)
            {
                mTouchSpoutFluids[f] = true;
            }
            else if (spout->mSpoutType == Spout::SPOUT_OPEN && spout->mInfiniteParticles)
            {
                mInfiniteSpoutFluids[f] = true;
            }
        }
    }
    else if (kind == IOT_SWITCH && isFlipSwitch(*o))
    {
        silentDisc(discAbove(*o, 5.0f), SWITCH_CUT_RADIUS);
    }
    else if (o->mClearMaterialGrid)
    {
        // Despite the member's name, the cells under the shape are not emptied but set to
        // MT_SOLID, whatever they held before.
        _fillMaterialGridUsingObjectShape(o, MT_SOLID, true);
    }

    std::vector<Vector2> path;
    bool closed = false;
    // Asked for every kind of object, after the branches above. An object that moves along a path
    // gets a Pipe that shows the track.
    if (o->getMotorPath(path, closed))
    {
        auto* track =
            new Pipe(o->getLocalPosition(), o->getLocalAngle(), Vector2(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs));
        // Raised before init, because the finish callback lowers it again. If init reported at
        // once, a later increase would leave the count one too high and the level would not
        // finish.
        ++mPendingLoads;
        std::string name = "_autotrack" + std::to_string(sAutotrackCounter++);
        track->setName(name.substr(0, 47));
        track->mWorld = this;
        // Adding to mObjects can move its storage, so a loop over mObjects must not cause an
        // object to finish loading inside it.
        mObjects.push_back(track);
        Kestovar::PropertyList properties;
        properties.setValueForKey("ReferenceObject", std::string(o->getName()));
        // Made once and shared by the tracks. It is separate from the object callback, so a track
        // neither passes through _objectLoaded nor lowers mPendingObjectFiles.
        if (!mTrackLoadedCallback)
        {
            mTrackLoadedCallback = Kestovar::SharedPtr<DetachableCallback<World>>(
                new DetachableCallback<World>(this, &World::trackObjectLoaded));
        }
        track->init(o->mGravityScale > 0.0f ? "/Zorrit/Objects/obj_tracks_smooth.hs" : "/Zorrit/Objects/obj_tracks.hs",
                    properties, Kestovar::static_pointer_cast<Kestovar::Callback>(mTrackLoadedCallback));
    }
}

// Fits the track only if it loaded and is really a Pipe, since the cast after the test is
// unchecked. The count goes down either way.
void World::trackObjectLoaded(void* params)
{
    const auto* finished = static_cast<const InteractiveObject::InitFinishedParameters*>(params);
    if (finished->mSuccess && finished->mObject != nullptr && finished->mObject->mType == IOT_PIPE)
    {
        _fitTrack(static_cast<Pipe*>(finished->mObject));
    }
    if (mPendingLoads > 0)
    {
        --mPendingLoads;
    }
    _levelDoneLoadingCheck();
}

// Stamps a material on the cells whose centre lies inside the object's shapes. With overwrite
// false only empty cells are filled. An object without global shapes changes nothing.
void World::_fillMaterialGridUsingObjectShape(InteractiveObject* object, int material, bool overwrite)
{
    if (!mGrid || object->mGlobalShapes.empty())
    {
        return;
    }
    const GridCell a = mGrid->getCellForPos(Vector2(object->mAABB.mMin.x, object->mAABB.mMin.y));
    const GridCell b = mGrid->getCellForPos(Vector2(object->mAABB.mMax.x, object->mAABB.mMax.y));
    // Rows run downwards while world y runs upwards, so the box's lower corner has the larger row
    // number. With the grid's top at 50 and cells of 2, y -10 falls in row 30 and y 10 in row 20;
    // min and max put them in order.
    for (int y = std::max(a.mY, b.mY); y >= std::min(a.mY, b.mY); --y)
    {
        for (int x = std::min(a.mX, b.mX); x <= std::max(a.mX, b.mX); ++x)
        {
            MaterialInfo& info = mMaterialGrid->at(x, y);
            int shape = -1;
            if ((overwrite || info.mMaterial == MT_EMPTY) && object->contains(mGrid->getCellPos(GridCell{x, y}), shape))
            {
                info.mMaterial = uint8_t(material);
                info.mAbsorbCount = 0;
                // Dots left behind would no longer match the cell's material, and a leftover coal
                // dot would still count in heatingElementCount.
                mAlgaeDots.erase(GridCell{x, y});
                mCoalDots.erase(GridCell{x, y});
            }
        }
    }
}

void World::_wireObjects()
{
    // Set before the doors are started, so that a door reporting from within init cannot set off
    // the wiring a second time.
    mObjectsWired = true;
    // The portals' doors, numbered one after another over all portals.
    int number = 0;
    for (Portal* portal : mPortals)
    {
        portal->mDoorsGiven = true;
        for (Door* door : portal->mDoors)
        {
            // With two doors on the first portal, they get numbers 0 and 1 and the next portal
            // starts at 2. Changing the portal order therefore renames doors.
            door->setName(portalDoorName(number++));
            door->mWorld = this;
            // Counted before init for the same reason as the tracks: the finish callback takes the
            // count back.
            ++mPendingLoads;
            mObjects.push_back(door);
            if (!mObjectLoadedCallback)
            {
                mObjectLoadedCallback = Kestovar::SharedPtr<DetachableCallback<World>>(
                    new DetachableCallback<World>(this, &World::interactiveObjectLoaded));
            }
            door->init(DOOR_FILE, Kestovar::PropertyList(),
                       Kestovar::static_pointer_cast<Kestovar::Callback>(mObjectLoadedCallback));
        }
    }
    // A bonus level is won by its balloon: the first balloon and the first
    // vacuum tube are the ones the rules and the camera follow.
    if (mIsBonusLevel)
    {
        for (InteractiveObject* object : mObjects)
        {
            // The null tests keep the first match, as the loop runs on through the remaining
            // objects.
            if (mBonusBalloon == nullptr && object->mType == IOT_WATER_BALLOON)
            {
                mBonusBalloon = static_cast<WaterBalloon*>(object);
            }
            if (mBonusVacuum == nullptr && object->mType == IOT_PUFFKIN_VACUUM)
            {
                mBonusVacuum = object;
            }
        }
    }
    // Follows the door loop so that the doors already have their names and are in mObjects when
    // the links are resolved.
    _applyObjectLinks();
    // Portals take precedence even on a bonus level; the balloon is used only when there are none.
    // With neither, the rules object is not initialised.
    if (mGameState && !mPortals.empty())
    {
        mGameState->init(mPortals, mStarSeeds);
    }
    else if (mGameState && mBonusBalloon != nullptr)
    {
        mGameState->init(mBonusBalloon);
    }
}

// --- Spout records ---------------------------------------------------------------------

void World::_spoutStateChangeCallback(void* params)
{
    // Records that arrive while objects are still loading are dropped, so they cause no sound, no
    // spray and no notice to the rules.
    if (mPendingLoads > 0)
    {
        return;
    }
    const auto* record = static_cast<const Spout::SpoutCallbackParameters*>(params);
    const int f = record->mFluidType;
    if (record->mEvent == 1)
    {
        if (f >= 0 && f < NUM_FLUID_TYPES && !record->mMute)
        {
            if (size_t(f) < mSpoutSoundTimers.size())
            {
                float& timer = mSpoutSoundTimers[size_t(f)];
                // The sound starts only when its timer has run out, and each record sets the timer
                // back to 0.3. A steady pour therefore plays it once instead of once per particle.
                if (!(timer > 0.0f))
                {
                    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(80 + f, 1.0f, 1.0f);
                }
                timer = kSpoutSoundTime;
            }
            else
            {
                // A fluid without a timer slot plays its sound on each record. The sound group is
                // 80 plus the fluid number, so fluid 2 uses group 82.
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(80 + f, 1.0f, 1.0f);
            }
        }
        if (mEffectParticles)
        {
            // The remainder of 0 to 8 gives a value from 37 to 45.
            _sprayParticle(record->mPosition, int(37 + Random::global().next() % 9));
        }
        _converterPuff(record->mConverter);
        if (record->mVacuumKept && !record->mMute && f != FT_STEAM)
        {
            mVacuumSoundTimer = kVacuumSoundTime;
        }
    }
    // Reached for muted records and for events other than 1 as well, so the rules hear of activity
    // that makes no sound.
    if (mGameState)
    {
        mGameState->_notifySpoutActivity(record->mSpout);
    }
}

// Recounts one set of flags from nothing, because several spouts can share a fluid and one closing
// must not clear a flag another still supports. Any type other than SPOUT_TOUCH selects the
// endless spouts.
void World::updateSpoutFluids(int spoutType)
{
    bool* flags = spoutType == Spout::SPOUT_TOUCH ? mTouchSpoutFluids : mInfiniteSpoutFluids;
    std::fill(flags, flags + NUM_FLUID_TYPES, false);
    for (const InteractiveObject* object : mObjects)
    {
        if (object->mType != IOT_SPOUT)
        {
            continue;
        }
        const auto* spout = static_cast<const Spout*>(object);
        const bool counts = spoutType == Spout::SPOUT_TOUCH
                                ? spout->mSpoutType == Spout::SPOUT_TOUCH
                                : spout->mSpoutType == Spout::SPOUT_OPEN && spout->mInfiniteParticles;
        const int f = spout->frontFluid();
        if (counts && !spout->mMouthBlocked && f >= 0 && f < NUM_FLUID_TYPES)
        {
            flags[f] = true;
        }
    }
}

// --- What the level still has -------------------------------------------------------------

bool World::hasLiveParticles(int type) const
{
    // The type is range checked before it is used as an index, so callers may pass a negative
    // fluid number and get false.
    if (!mFluids || type < 0 || type >= NUM_FLUID_TYPES || !mFluids->mFluids[size_t(type)].mParticlesAdded)
    {
        return false;
    }
    const Kestovar::FluidParticleSet* set = mFluids->mFluids[size_t(type)].mParticles.get();
    return set != nullptr && set->mLiveCount > 0;
}

// True for an endless open spout of this fluid or for a spout pouring it now. Touch spouts at rest
// are not counted; hasOrCanProduce adds them through their flags.
bool World::hasSpoutFluidType(int type) const
{
    if (type < 0 || type >= NUM_FLUID_TYPES)
    {
        return false;
    }
    if (mInfiniteSpoutFluids[type])
    {
        return true;
    }
    return std::any_of(mObjects.begin(), mObjects.end(), [type](const InteractiveObject* o) {
        return o->mType == IOT_SPOUT && static_cast<const Spout*>(o)->currentFluid() == type;
    });
}

bool World::anySpoutPours() const
{
    return std::any_of(mObjects.begin(), mObjects.end(), [](const InteractiveObject* o) {
        return o->mType == IOT_SPOUT && static_cast<const Spout*>(o)->currentFluid() >= 0;
    });
}

// Tests what is there or pours first, then what could be made. It looks at the present moment
// only, so the answer can change as fluid is used up.
bool World::hasOrCanProduce(int type) const
{
    if (type < 0 || type >= NUM_FLUID_TYPES)
    {
        return false;
    }
    if (hasLiveParticles(type) || mTouchSpoutFluids[type] || hasSpoutFluidType(type))
    {
        return true;
    }
    // A converter needs something to convert, so its output counts only while some fluid still has
    // live particles.
    if (mConverterFluids[type])
    {
        for (int t = 0; t < NUM_FLUID_TYPES; ++t)
        {
            if (hasLiveParticles(t))
            {
                return true;
            }
        }
    }
    const std::vector<Generator*> all = generators();
    // Only the next fluid in each generator's queue is considered; one further back does not count
    // yet.
    return std::any_of(all.begin(), all.end(), [type](const Generator* g) { return g->nextFluidInQueue() == type; });
}

std::vector<Generator*> World::generators() const
{
    std::vector<Generator*> out;
    for (InteractiveObject* object : mObjects)
    {
        if (object->mType == IOT_GENERATOR)
        {
            out.push_back(static_cast<Generator*>(object));
        }
    }
    return out;
}

namespace
{

// The ooze slots, up to the highest live one, whose temperature passes the
// test (a freed slot counts with the temperature it last had).
template <class Test>
int oozeSlots(const Fluids* fluids, Test test)
{
    if (fluids == nullptr)
    {
        return 0;
    }
    const Kestovar::FluidParticleSet* set = fluids->mFluids[FT_BLACK_OOZE].mParticles.get();
    if (set == nullptr)
    {
        return 0;
    }
    // Starting at -1 makes the counting loop below run zero times when no slot is live. With slots
    // of temperature 1 (live), -1 (freed), 2 (live) and 3 (freed), the highest is 2, so a test for
    // heat gives 2 and a test for cold gives 1.
    int highest = -1;
    for (size_t i = 0; i < set->mParticles.size(); ++i)
    {
        if (set->mParticles[i].alive)
        {
            highest = int(i);
        }
    }
    int count = 0;
    for (int i = 0; i <= highest; ++i)
    {
        count += test(set->mParticles[size_t(i)].temperature) ? 1 : 0;
    }
    return count;
}

// The spout term of the element counts for spouts of temperature kind `kind`
// (1 hot, 2 cold).
int spoutElements(const std::vector<InteractiveObject*>& objects, int kind)
{
    int count = 0;
    for (const InteractiveObject* object : objects)
    {
        if (object->mType != IOT_SPOUT)
        {
            continue;
        }
        const auto* spout = static_cast<const Spout*>(object);
        if (spout->mFluidTemperature != kind)
        {
            continue;
        }
        // A touch spout counts once whatever its fluid, while other spouts count only with ooze at
        // the front. One touch spout and one endless open ooze spout of the same kind give 1 + 999
        // = 1000.
        if (spout->mSpoutType == Spout::SPOUT_TOUCH)
        {
            count += 1;
        }
        else if (spout->frontFluid() == FT_BLACK_OOZE)
        {
            count += spout->mSpoutType == Spout::SPOUT_OPEN && spout->mInfiniteParticles ? kEndless : 1;
        }
    }
    return count;
}

// The ray term for rays of temperature kind `kind`: one that shines counts
// once; a touch ray that is off can be switched on at any time, so it never
// runs out; a one-shot ray that has fired counts no more.
int rayElements(const std::vector<InteractiveObject*>& objects, int kind)
{
    int count = 0;
    for (const InteractiveObject* object : objects)
    {
        if (object->mType != IOT_TEMPERATURE_RAY)
        {
            continue;
        }
        const auto* ray = static_cast<const TemperatureRay*>(object);
        if (ray->mTemperatureType != kind)
        {
            continue;
        }
        // Being active is tested first, so a touch ray counts 1 while it shines and 999 once it is
        // off.
        if (ray->mActive)
        {
            count += 1;
        }
        else if (ray->mBeamType == TemperatureRay::BEAM_TOUCH)
        {
            count += kEndless;
        }
    }
    return count;
}

} // namespace

int World::coolingElementCount() const
{
    // The sum mixes single items with the 999 used for endless sources, so it is not an exact
    // number of objects. Ooze at exactly 0 is neither cold nor hot and appears in neither count.
    // Frozen cells are counted one by one.
    return int(mIcyHots.size()) + temperatureBallCount(true) + rayElements(mObjects, TemperatureRay::TT_COLD) +
           oozeSlots(mFluids.get(), [](float t) { return t < 0.0f; }) + spoutElements(mObjects, 2) +
           int(mFrozenCells.size());
}

int World::heatingElementCount() const
{
    // The hot counterpart, with coal dots in place of icy hots and frozen cells.
    return int(mCoalDots.size()) + temperatureBallCount(false) + rayElements(mObjects, TemperatureRay::TT_HOT) +
           oozeSlots(mFluids.get(), [](float t) { return t > 0.0f; }) + spoutElements(mObjects, 1);
}

// --- Achievements -------------------------------------------------------------------------

void World::checkOneTimeAchievements()
{
    // Holds only while the cut count is exactly 1, so a check made after a second cut comes too
    // late. The count returns to 0 when a level's grid is built, and the flag prevents a second
    // report.
    if (GameSettings::currentStoryline == 1000 && !mConfidenceReported && mCutCount == 1 &&
        GameSettings::currentLevelPackIndex == SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX &&
        GameSettings::currentLevelIndex == SINGLECUT_ACHIEVEMENT_LEVEL_INDEX)
    {
        Kestovar::AchievementManager::getInstancePtr()->reportAchievement("ACH_CONFIDENCE", 100.0f, true);
        mConfidenceReported = true;
    }
}

Kestovar::Vector2 World::getPortalPosition() const
{
    // Without portals the result is (-1, -1), which is also a possible place in a world centred on
    // zero. Callers that need to know must test mPortals themselves, as _createHero does.
    return mPortals.empty() ? Kestovar::Vector2(-1.0f, -1.0f) : mPortals.front()->getWorldPosition();
}

} // namespace Zorrit
