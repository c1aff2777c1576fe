// The spout: its kinds and properties, the queue, the mouth test, pouring,
// the inlet's hand-over to outlets and generators, and the particlinator.

#include "Interactive/Spout.h"

#include "Fluids/Fluids.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Generator.h"
#include "Interactive/WaterBalloon.h"
#include "World/World.h"

#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"
#include "GameKit/SpoutEmission.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::SoundManager;
using Kestovar::Vector2;

namespace
{

// Both values are in radians: the valve opens to 135 degrees at 270 degrees a second, so a full
// swing takes half a second.
constexpr float kValveOpenAngle = 2.3561945f;
constexpr float kValveSpeed = 4.712389f;
// Seconds the shoot animations go on after the latest particles were queued.
constexpr float kShootTime = 0.5f;

// value x rand() / 2^31, negated when a second rand() % 100 is at most 49.
float randomSpread(float value)
{
    // Both numbers are drawn even when value is 0, so a spout without spread still advances the
    // global sequence that _passOn rolls from.
    Random& random = Random::global();
    float spread = value * random.fraction();
    if (random.next() % 100 <= 49)
    {
        spread = -spread;
    }
    return spread;
}

// One "%i" integer: decimal, hexadecimal after 0x, octal after a leading 0;
// false when the word is not a whole number.
bool readAutoBase(const std::string& text, int& out)
{
    // strtol sets errno only on failure, so an old error must be cleared first. Base 0 reads
    // "0x10" as 16 and "010" as 8, while "12x" and an empty word fail the test on end.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != '\0' || errno != 0 || value < -2147483647L || value > 2147483647L)
    {
        return false;
    }
    out = int(value);
    return true;
}

bool isPlaying(Kestovar::Sprite* sprite, const std::string& animation)
{
    const auto& current = sprite->getCurrentAnimation();
    return current && current->getName() == animation && current->isPlaying();
}

} // namespace

// Case does not matter, and a word that matches none of the four names makes an inlet.
Spout::SpoutType Spout::typeFromText(const std::string& text)
{
    const std::string lower = Kestovar::StringHelper::toLower(text);
    if (lower == "openspout")
    {
        return SPOUT_OPEN;
    }
    if (lower == "touchspout")
    {
        return SPOUT_TOUCH;
    }
    if (lower == "drain")
    {
        return SPOUT_DRAIN;
    }
    if (lower == "particlinator")
    {
        return SPOUT_PARTICLINATOR;
    }
    return SPOUT_INLET;
}

Spout::Spout(const Vector2& position, float angle, const Vector2& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, true, false), mFluids(fluids)
{
    mType = IOT_SPOUT;
    // The callback holds a plain pointer to this spout. It is made here because setProperties
    // hands it to the drain sprite and to the particlinator sprites.
    mPieceEventCallback = Kestovar::SharedPtr<Kestovar::Callback>(
        new Kestovar::MemberCallback<Spout>(this, &Spout::_particlinatorSpriteCallback));
}

Kestovar::Sprite* Spout::_sprite(int index) const
{
    // Indices come from the level's properties: only real sprites count.
    return index >= 0 && size_t(index) < mForegroundSprites.size() ? mForegroundSprites[size_t(index)].mSprite
                                                                   : nullptr;
}

Spout::~Spout()
{
    // A balloon hanging on the mouth must not keep a gone spout.
    if (mBalloon != nullptr && mBalloon->mSpout == this)
    {
        mBalloon->mSpout = nullptr;
    }
}

void Spout::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    bool ignoreVacuum = false;
    // The flag only ever switches the vacuum off; a false value does not switch it back on.
    if (in.readFlagOne("IgnoreVacuum", ignoreVacuum) && ignoreVacuum)
    {
        mVacuumKept = false;
    }

    std::string text;
    if (in.read("SpoutType", text))
    {
        // The type is read before the fluid because addParticles looks at both mSpoutType and
        // mActive. A touch spout starts shut and opens in handleTouchDown, while the other kinds
        // are active from the start.
        mSpoutType = typeFromText(text);
        mInteractive = mSpoutType == SPOUT_TOUCH;
        mActive = mSpoutType != SPOUT_TOUCH;
    }
    in.readDegrees("ExpulsionAngle", mExpulsionAngle);
    in.readDegrees("ExpulsionAngleVariation", mExpulsionAngleVariation);
    in.read("ParticleSpeed", mParticleSpeed, GameKit::PARTICLE_SPEED_RANGE);
    in.read("OffsetToMouth", mOffsetToMouth);
    in.read("OffsetVariation", mOffsetVariation);
    int noCutHole = 0;
    if (in.read("NoCutHole", noCutHole))
    {
        mCutHole = noCutHole == 0;
    }
    // The temperature must be known before the FluidType block below, which stores it in the queue
    // entries. Words other than hot and cold leave the setting as it was.
    if (in.read("FluidTemperature", text))
    {
        const std::string lower = Kestovar::StringHelper::toLower(text);
        if (lower == "hot")
        {
            mFluidTemperature = 1;
        }
        else if (lower == "cold")
        {
            mFluidTemperature = 2;
        }
    }
    if (in.read("FluidType", text))
    {
        const int fluid = int(stringToFluidType(text));
        const float temperature =
            mFluidTemperature == 1 ? TEMP_THRESHOLD : (mFluidTemperature == 2 ? -TEMP_THRESHOLD : 0.0f);
        // A missing NumberParticles leaves -1, which means an endless supply, as does a written
        // -1. A written 0 ends an endless supply and empties the queue, but leaves a finite queue
        // alone.
        int count = -1;
        in.read("NumberParticles", count, Kestovar::IntRange::atMost(GameKit::MAX_LEVEL_PARTICLE_COUNT));
        if (count >= 1)
        {
            addParticles(fluid, count, temperature);
        }
        else if (count == -1)
        {
            setInfiniteParticles(fluid, true, temperature);
        }
        else if (mInfiniteParticles)
        {
            setInfiniteParticles(fluid, false, temperature);
        }
    }
    in.read("ParticleQueueThreshold", mParticleQueueThreshold);
    in.read("ParticlesPerSecond", mParticlesPerSecond, GameKit::LEVEL_PARTICLE_COUNT_RANGE);
    bool goal = false;
    if (in.readFlag("Goal", goal))
    {
        mGoal = goal;
        in.read("GoalPreset", mGoalPreset);
        if (mGoalPreset == "Vexley")
        {
            if (Kestovar::Sprite* second = _sprite(1))
            {
                second->setVisible(false);
            }
        }
    }
    in.read("ValveIndex", mValveIndex);
    if (in.read("DrainSprite", mDrainSprite))
    {
        if (Kestovar::Sprite* drain = _sprite(mDrainSprite))
        {
            drain->setEventCallback(mPieceEventCallback);
        }
    }
    // A key that is present replaces its whole set, while a missing key keeps the fluids already
    // there.
    for (auto [key, set] : {std::pair<const char*, std::set<int>*>{"AllowedFluids", &mAllowedFluids},
                            std::pair<const char*, std::set<int>*>{"BlockedFluids", &mBlockedFluids}})
    {
        if (in.read(key, text))
        {
            set->clear();
            for (const std::string& word : splitWords(text))
            {
                set->insert(int(stringToFluidType(word)));
            }
        }
    }
    if (in.read("ParticlinatorSprites", text))
    {
        std::string idle;
        std::string shoot;
        std::string breaking;
        in.read("IdleAnimation", idle);
        in.read("ShootAnimation", shoot);
        in.read("BreakAnimation", breaking);
        const std::vector<std::string> idles = splitWords(idle);
        const std::vector<std::string> shoots = splitWords(shoot);
        const std::vector<std::string> breaks = splitWords(breaking);
        const std::vector<std::string> indices = splitWords(text);
        // The lists are matched by position, and a shorter animation list gives the remaining
        // pieces an empty name. A bad index is skipped without shifting the rest: for "3 x 5",
        // sprite 5 still takes the third word of each animation list.
        for (size_t i = 0; i < indices.size(); ++i)
        {
            int index = -1;
            Kestovar::Sprite* sprite = readAutoBase(indices[i], index) ? _sprite(index) : nullptr;
            if (sprite == nullptr)
            {
                Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Warn,
                                         "%s: particlinator sprite \"%s\" is not a sprite of the object\n",
                                         mFileName.c_str(), indices[i].c_str());
                continue;
            }
            ParticlinatorPiece piece;
            piece.mSpriteIndex = index;
            piece.mIdleAnimation = i < idles.size() ? idles[i] : std::string();
            piece.mShootAnimation = i < shoots.size() ? shoots[i] : std::string();
            piece.mBreakAnimation = i < breaks.size() ? breaks[i] : std::string();
            mParticlinatorPieces.push_back(piece);
            sprite->setEventCallback(mPieceEventCallback);
        }
    }
}

// --- The queue ---------------------------------------------------------------------

bool Spout::addParticles(int fluidType, int count, float temperature)
{
    if (mMarkedForRemoval)
    {
        return false;
    }
    // A particlinator takes particles whatever its state or queue length. For the other kinds the
    // length is tested before the batch goes in, so a queue of 9 with a threshold of 10 still
    // accepts 5 and ends at 14.
    if (mSpoutType != SPOUT_PARTICLINATOR &&
        (!mActive || int(mParticleQueue.size()) >= mParticleQueueThreshold || mMouthBlocked))
    {
        return false;
    }
    // Ooze destroys a particlinator: it counts as accepted but is never queued, and update stops
    // emitting. The removal and the explosion follow in _particlinatorSpriteCallback once the
    // break animation has stopped.
    if (mSpoutType == SPOUT_PARTICLINATOR && fluidType == FT_BLACK_OOZE)
    {
        _breakPieces(mParticlinatorPieces);
        mActive = false;
        return true;
    }
    if (mAddParticlesHook)
    {
        SpoutAddParticlesParameters record{this, fluidType, count};
        // The local copy keeps the callback alive even if the handler replaces mAddParticlesHook
        // during the call. The handler may change mCount in the record, and a count of 0 refuses
        // the particles.
        const Kestovar::SharedPtr<Kestovar::Callback> hook = mAddParticlesHook;
        hook->invoke(&record);
        count = record.mCount;
        if (count == 0)
        {
            return false;
        }
    }
    // A finite batch ends an endless supply. The single entry that stood for that supply has to
    // go, or it would pour as one extra particle.
    if (mInfiniteParticles)
    {
        mInfiniteParticles = false;
        mParticleQueue.clear();
    }
    // The hook can return a negative count, which would turn into a huge size without the max.
    mParticleQueue.insert(mParticleQueue.end(), size_t(std::max(count, 0)), QueueEntry{fluidType, temperature});
    if (count >= 1)
    {
        mShootTimer = kShootTime;
        if (mSpoutType == SPOUT_PARTICLINATOR && !mShootSoundPlayed)
        {
            mShootSoundPlayed = true;
            SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_FIRST_SHOT, 1.0f, 1.0f);
        }
    }
    return true;
}

// An endless supply is one entry that _emit reads again and again without removing it. Passing
// false just empties the queue, and the fluid and temperature are then unused.
void Spout::setInfiniteParticles(int fluidType, bool infinite, float temperature)
{
    mInfiniteParticles = infinite;
    mParticleQueue.clear();
    if (infinite)
    {
        mParticleQueue.push_back(QueueEntry{fluidType, temperature});
    }
}

// A blocked mouth gives -1 like an empty queue, so the result changes whenever _updateMouth
// changes the flag.
int Spout::currentFluid() const
{
    return mParticleQueue.empty() || mMouthBlocked ? -1 : mParticleQueue.front().mFluidType;
}

void Spout::addConnectedSpout(Spout* outlet, float probability)
{
    // Bands are inclusive ranges of whole percent, matched against the roll of 0 to 99 in _passOn.
    // Two outlets at 0.5 get 0 to 49 and 50 to 100, so every roll finds one of them.
    const int n = int(probability * 100.0f);
    Band band{0, n - 1};
    if (!mConnectedBands.empty())
    {
        const int high = mConnectedBands.back().second;
        band = Band{high + 1, high + 1 + n};
    }
    mConnectedSpouts.push_back(outlet);
    mConnectedBands.push_back(band);
    // A connected touch spout loses whatever its level properties queued, and from then on pours
    // what is handed to it.
    if (outlet->mSpoutType == SPOUT_TOUCH)
    {
        outlet->setInfiniteParticles(FT_WATER, false, 0.0f);
    }
}

void Spout::addGenerator(Generator* generator)
{
    mGenerators.push_back(generator);
    // The filters travel both ways, and the order matters. A generator that allows steam makes the
    // spout block water, and the reverse; the spout's sets, including the blocks just derived, are
    // then copied over the generator's. An empty set is not copied, so the generator keeps its
    // own.
    if (!generator->mAllowedFluids.empty())
    {
        mBlockedFluids.clear();
        for (int fluid : generator->mAllowedFluids)
        {
            if (fluid == FT_STEAM)
            {
                mBlockedFluids.insert(FT_WATER);
            }
            else if (fluid == FT_WATER)
            {
                mBlockedFluids.insert(FT_STEAM);
            }
        }
    }
    if (!mAllowedFluids.empty())
    {
        generator->mAllowedFluids = mAllowedFluids;
    }
    if (!mBlockedFluids.empty())
    {
        generator->mBlockedFluids = mBlockedFluids;
    }
}

bool Spout::hasGenerator(Generator* generator) const
{
    return std::find(mGenerators.begin(), mGenerators.end(), generator) != mGenerators.end();
}

// This only drops the link and leaves the generator itself alive; false means it was not
// connected.
bool Spout::removeGenerator(Generator* generator)
{
    const auto found = std::find(mGenerators.begin(), mGenerators.end(), generator);
    if (found == mGenerators.end())
    {
        return false;
    }
    mGenerators.erase(found);
    return true;
}

// The spout holds plain pointers to all these objects, so each one must be dropped here before the
// object is gone.
void Spout::notifyObjectDestroyed(InteractiveObject* object)
{
    if (object == mFluidConverter)
    {
        mFluidConverter = nullptr;
    }
    if (object == mBalloon)
    {
        mBalloon = nullptr;
    }
    if (object->mType == IOT_SPOUT)
    {
        // Outlets and bands are parallel lists and must lose the same index. After an erase the
        // next outlet slides into place i, so i stays put. The other bands keep their ranges, so
        // rolls that fell in the erased one now reach no outlet.
        for (size_t i = 0; i < mConnectedSpouts.size();)
        {
            if (mConnectedSpouts[i] == object)
            {
                mConnectedSpouts.erase(mConnectedSpouts.begin() + long(i));
                mConnectedBands.erase(mConnectedBands.begin() + long(i));
            }
            else
            {
                ++i;
            }
        }
    }
    else if (object->mType == IOT_GENERATOR)
    {
        mGenerators.erase(std::remove(mGenerators.begin(), mGenerators.end(), object), mGenerators.end());
    }
}

// --- The step ------------------------------------------------------------------------

Vector2 Spout::_mouthOffset() const
{
    // The offset is in the spout's own frame, so it is scaled along its own axes first and turned
    // afterwards.
    const Vector2 scale = getWorldScale();
    return Kestovar::Node::rotate(Vector2(mOffsetToMouth.x * scale.x, mOffsetToMouth.y * scale.y), getWorldAngle());
}

Vector2 Spout::getWorldMouthPosition(float extra) const
{
    const Vector2 r = _mouthOffset();
    const float length = r.length();
    // The extra distance runs from the spout's origin out through the mouth. With a zero offset
    // there is no direction to follow: the guard avoids a division by zero and extra has no
    // effect.
    const Vector2 unit = length > 1e-8f ? r * (1.0f / length) : r;
    return getWorldPosition() + r + unit * extra;
}

void Spout::_updateMouth()
{
    auto* world = dynamic_cast<World*>(mWorld);
    // Only pouring kinds test their surroundings. An inlet must leave here with its flag
    // untouched, because _passOn uses mMouthBlocked to remember that ooze has clogged it.
    if ((mSpoutType != SPOUT_OPEN && mSpoutType != SPOUT_TOUCH) || world == nullptr || !world->mGrid)
    {
        return;
    }
    const bool was = mMouthBlocked;
    mMouthBlocked = false;
    const Vector2 mouth = getWorldMouthPosition(0.0f);
    const float w = world->mGrid->mCellWidth;
    const float h = world->mGrid->mCellHeight;
    // The mouth's cell and its eight neighbours are sampled one cell apart, and the first one that
    // is not empty settles it.
    for (int i = -1; i <= 1 && !mMouthBlocked; ++i)
    {
        for (int j = -1; j <= 1 && !mMouthBlocked; ++j)
        {
            mMouthBlocked = world->getMaterialForPosition(mouth + Vector2(float(i) * w, float(j) * h)) != MT_EMPTY;
        }
    }
    // The world is told only when the state flips, not on every step. An open spout with a finite
    // queue does not report the change.
    if (was != mMouthBlocked)
    {
        if (mSpoutType == SPOUT_TOUCH)
        {
            world->updateSpoutFluids(SPOUT_TOUCH);
        }
        else if (mInfiniteParticles)
        {
            world->updateSpoutFluids(SPOUT_OPEN);
        }
    }
}

void Spout::update(float dt)
{
    InteractiveObject::update(dt);
    // With timers, the current one decides mActive anew on every step, so a value set elsewhere
    // lasts only until here. This has to come before the emission test below.
    if (mSpoutType == SPOUT_OPEN && !mTimers.empty())
    {
        mActive = mTimers[size_t(mTimerIndex)].mOn;
    }
    _updateMouth();
    if (mActive && !mMouthBlocked)
    {
        _emit(dt);
    }

    if (mSpoutType == SPOUT_PARTICLINATOR)
    {
        const bool shooting = mShootTimer > 0.0f;
        if (shooting)
        {
            mShootTimer -= dt;
        }
        for (const ParticlinatorPiece& piece : mParticlinatorPieces)
        {
            Kestovar::Sprite* sprite = _sprite(piece.mSpriteIndex);
            // The timer has already been lowered, so the step that uses it up goes back to idle. A
            // running break animation is never interrupted, because its end is what triggers the
            // removal.
            const std::string& animation = mShootTimer > 0.0f ? piece.mShootAnimation : piece.mIdleAnimation;
            if (sprite != nullptr && !animation.empty() && !isPlaying(sprite, piece.mBreakAnimation) &&
                !isPlaying(sprite, animation))
            {
                sprite->playAnimation(animation);
            }
        }
    }

    if (Kestovar::Sprite* valve = _sprite(mValveIndex))
    {
        const float target = mActive ? kValveOpenAngle : 0.0f;
        const float angle = valve->getLocalAngle();
        // The step is clamped to the target, so the valve never overshoots. At 60 steps a second
        // it turns about 0.0785 radians each time and is fully open after 30 steps.
        const float step = kValveSpeed * dt;
        valve->setLocalAngle(angle < target ? std::min(target, angle + step) : std::max(target, angle - step));
    }
}

void Spout::_emit(float dt)
{
    const int owed = GameKit::takeWholeParticles(mEmitAccumulator, float(mParticlesPerSecond), dt);
    const bool pours = mSpoutType == SPOUT_OPEN || mSpoutType == SPOUT_TOUCH;
    for (int n = 0; n < owed && !mParticleQueue.empty(); ++n)
    {
        // Only open and touch spouts make fluid. The other kinds skip to the end of the loop and
        // just use up their entries at the same rate.
        if (pours)
        {
            if (mFluids == nullptr)
            {
                break;
            }
            const QueueEntry entry = mParticleQueue.front();
            const Vector2 r = _mouthOffset();
            if (mBalloon != nullptr)
            {
                // The balloon on the mouth takes the particle; none is made.
                const int fluid = mFluidConverter != nullptr ? mFluidConverter->currentFluidType() : entry.mFluidType;
                _report(getWorldPosition() + r, fluid, entry.mTemperature);
                mBalloon->addFluidParticles(fluid, 1);
                // The entry is removed here because the continue skips the removal at the end of
                // the loop. An endless supply must keep its only entry.
                if (!mInfiniteParticles)
                {
                    mParticleQueue.pop_front();
                }
                continue;
            }
            // The angle spread d turns only the direction of flight. The sideways shift s runs
            // along the unit vector at right angles to the unspread aim b, so the particle starts
            // somewhere across the width of the mouth.
            const float d = randomSpread(mExpulsionAngleVariation);
            const float b = getWorldAngle() + mExpulsionAngle;
            const float a = b + d;
            const float s = randomSpread(mOffsetVariation);
            Vector2 side(-std::sin(b), std::cos(b));
            const float length = side.length();
            if (length > 1e-8f)
            {
                side = side * (1.0f / length);
            }
            const Vector2 p = getWorldPosition() + r + side * s;
            GameKit::clearSpoutMouth(*mFluids, mRecentParticles.mData, mRecentParticles.mCount, p, H_DISTANCE_SQR);
            // A bound converter decides what pours.
            const int fluid = mFluidConverter != nullptr ? mFluidConverter->currentFluidType() : entry.mFluidType;
            // The type has to be in range before it indexes FluidDescriptions. An entry that gives
            // no valid fluid is dropped so that it cannot hold up the queue.
            if (fluid < 0 || fluid >= NUM_FLUID_TYPES)
            {
                mParticleQueue.pop_front();
                continue;
            }
            // The launch speed is expressed through the previous position: a speed of 60 with a
            // step of 1/60 s puts it one unit behind p, against the flight direction.
            const Vector2 previous = p - Vector2(std::cos(a), std::sin(a)) * (mParticleSpeed * dt);
            const int slot =
                mFluids->addParticle(fluid, FluidDescriptions[fluid].mass, p, previous, entry.mTemperature);
            if (slot < 0)
            {
                // No room in the fluids: the entry waits for the next step.
                break;
            }
            // A handle is kept rather than the bare slot, and later emissions pass these handles
            // to clearSpoutMouth.
            mRecentParticles.push(mFluids->makeHandle(fluid, slot));
            _report(getWorldPosition() + r, fluid, entry.mTemperature);
        }
        if (!mInfiniteParticles)
        {
            mParticleQueue.pop_front();
        }
    }
}

void Spout::_report(const Vector2& position, int fluid, float temperature)
{
    // Without a listener nothing is built. The record is on the stack, so a handler may use it
    // only during the call, and the local copy of the callback survives a handler that replaces
    // the member.
    if (!mStateChangeCallback)
    {
        return;
    }
    SpoutCallbackParameters record;
    record.mSpout = this;
    record.mEvent = 1;
    record.mPosition = position;
    record.mFluidType = fluid;
    record.mTemperature = temperature;
    record.mMute = mMute;
    record.mVacuumKept = mVacuumKept;
    record.mConverter = mFluidConverter;
    const Kestovar::SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
    callback->invoke(&record);
}

// --- Contact -------------------------------------------------------------------------

void Spout::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    // A shut spout and the vacuum shape act as plain walls. Past this test a drain swallows
    // everything, an inlet only what _passOn could hand over, and the remaining kinds collide as
    // usual.
    if (!mActive || shape == mVacuumShape)
    {
        _handleCollision(fluids, particle, shape);
        return;
    }
    if (mSpoutType == SPOUT_DRAIN)
    {
        consume = true;
        return;
    }
    if (mSpoutType == SPOUT_INLET)
    {
        consume = _passOn(fluids, particle);
        return;
    }
    _handleCollision(fluids, particle, shape);
}

bool Spout::_passOn(Fluids* fluids, const ParticleDescription& particle)
{
    // A stale handle names no particle: nothing to pass on.
    if (fluids == nullptr || !fluids->isParticleCurrent(particle))
    {
        return false;
    }
    // The temperature is read from the live particle so that it travels along to the outlet or
    // generator. The index is valid only because the handle was checked above.
    const float temperature =
        fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)].temperature;
    bool consume = false;
    if (particle.mFluidType == FT_BLACK_OOZE && mVacuumKept)
    {
        // The first ooze clogs the inlet, breaks its pieces and reports the fan as off. Later ooze
        // finds the flag set and is swallowed without repeating any of that.
        if (!mMouthBlocked)
        {
            mMouthBlocked = true;
            _breakPieces(mParticlinatorPieces);
            mVacuumOn = false;
            if (mFanCallback)
            {
                VacuumCallbackParameters state;
                state.mObject = this;
                state.mValue = 1;
                state.mOn = false;
                const Kestovar::SharedPtr<Kestovar::Callback> callback = mFanCallback;
                callback->invoke(&state);
            }
        }
        consume = true;
    }

    // The reported point is (0, -k) turned by the spout's angle: at angle 0 it lies k from the
    // origin towards negative y.
    const float b = getLocalAngle();
    const float k = getLocalScale().y;
    const Vector2 at = getWorldPosition() + Vector2(k * std::sin(b), -k * std::cos(b));
    // One roll picks at most one outlet for this particle, and a roll outside all bands picks
    // none.
    const int e = Random::global().next() % 100;
    const int type = mFluidConverter != nullptr ? mFluidConverter->currentFluidType() : particle.mFluidType;
    for (size_t i = 0; i < mConnectedSpouts.size(); ++i)
    {
        if (e < mConnectedBands[i].first || e > mConnectedBands[i].second)
        {
            continue;
        }
        // A refusal by the chosen outlet ends the attempt: no other outlet and no generator is
        // tried. The result may still be true here, for ooze swallowed above.
        if (!mConnectedSpouts[i]->addParticles(type, 1, temperature))
        {
            return consume;
        }
        _report(at, -1, 0.0f);
        consume = true;
        break;
    }
    // Only the first connected generator is offered the particle, with the converter's fluid type
    // if one is bound.
    if (!mGenerators.empty() && mGenerators.front()->addParticles(type, 1, temperature) != 0)
    {
        _report(at, -1, 0.0f);
        consume = true;
    }
    return consume;
}

// --- The particlinator -----------------------------------------------------------------

void Spout::_breakPieces(const std::vector<ParticlinatorPiece>& pieces)
{
    for (const ParticlinatorPiece& piece : pieces)
    {
        Kestovar::Sprite* sprite = _sprite(piece.mSpriteIndex);
        // A piece that is already breaking is left alone, since starting the animation again would
        // put off the stop event that removes the spout.
        if (sprite != nullptr && !piece.mBreakAnimation.empty() && !isPlaying(sprite, piece.mBreakAnimation))
        {
            sprite->playAnimation(piece.mBreakAnimation);
        }
    }
}

void Spout::_particlinatorSpriteCallback(void* params)
{
    const auto* event = static_cast<Kestovar::Sprite::EventParameters*>(params);
    // All pieces share this callback, but only the end of the first piece's break animation
    // counts.
    if (event == nullptr || event->eventType != Kestovar::SpriteAnimation::EVENT_STOPPED ||
        mParticlinatorPieces.empty() || !event->animation ||
        event->animation->getName() != mParticlinatorPieces.front().mBreakAnimation || mMarkedForRemoval)
    {
        return;
    }
    // The mark is set before the explosion, so further stop events return early and addParticles
    // refuses from now on.
    mMarkedForRemoval = true;
    if (auto* world = dynamic_cast<World*>(mWorld))
    {
        // The longer side of the bounding box sizes the explosion: a box of 3 by 5 passes 5.
        const Vector2 extent = mAABB.mMax - mAABB.mMin;
        world->goExplosion(getWorldMouthPosition(0.0f), std::max(extent.x, extent.y), 4000.0f, true, false);
    }
}

// --- Touches -------------------------------------------------------------------------

void Spout::handleTouchDown(const Vector2&)
{
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_TOUCH_DOWN, 1.0f, 1.0f);
    mActive = true;
}

// Letting go only clears mActive. The queue is kept, so the next touch goes on with what is left.
void Spout::handleTouchUp(const Vector2&)
{
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_TOUCH_UP, 1.0f, 1.0f);
    mActive = false;
}

} // namespace Zorrit
